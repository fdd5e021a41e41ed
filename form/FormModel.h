#pragma once
// The window's event rules, free of any toolkit: the sample-size cascade of
// the optional rows, the result reset on every change, the calculation, the
// Enter rule, column paste, and undo of a paste or an opened file. A front-end
// forwards its events here and implements FormView; the model drives it back
// through that interface only.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/CalcState.h"
#include "form/FormView.h"

namespace brv {
class Canvas;
}

namespace brv::form {

// The sizes of a batch, then its identification and limit sizes, as texts.
struct FieldTexts {
    std::vector<std::u32string> Sizes;
    std::u32string Identification, LowerLimit, UpperLimit;
};

class FormModel {
public:
    // The view must outlive the model.
    explicit FormModel(FormView& view) : view_(view) {}

    // Event handlers.
    // A field's text changed, by the user or by code.
    void FieldChanged(int field);
    // A check box of the optional rows (16..25) changed state, by the user or by code.
    void CheckBoxToggled(int box);
    // The calculate button. A floating-point fault leaves the model as it was
    // when the fault arose and goes on to the caller, which reports it.
    void Calculate(Canvas& chart, const std::string& decimalSeparator);
    // Enter in a field: the focus moves on to the next field in use, from the
    // last size field to Dmin, then Dmax, the identification and the button.
    void EnterPressed(int field);
    // A paste of `text` into `field`. False when the text is a single line,
    // which the field takes as typed; a column fills fields or is refused
    // with a message, changing nothing.
    bool Paste(int field, std::u32string_view text);
    // Sets the fields and the optional rows from an opened batch, as one step
    // to undo. A batch of fewer than FewestSizes or more than MostSizes sizes
    // has no place in the window: false, and nothing changes.
    bool Open(const FieldTexts& texts);
    // Puts back every field and check box as they were before the last column
    // paste or opened batch not yet undone; false when there is none.
    bool Undo();
    bool CanUndo() const { return !undo_.empty(); }

    // Wipes the chart and hides every result label and the chart's symbol picture.
    void ClearResults();
    // The size fields in use and the other three fields.
    FieldTexts Fields() const;

    bool ResultsShown() const { return resultsShown_; }
    const CalcState& State() const { return state_; }

private:
    // Switches the optional rows on up to D`n` and off after it, through the cascade.
    void SetSampleSize(int n);
    // Sets the fields and the optional rows through the change handlers, as
    // typing would; the batch has from FewestSizes to MostSizes sizes.
    void ApplyFields(const FieldTexts& texts);
    void SetResultsShown(bool shown);
    void RememberInputs();
    // Paints a field; a red field's tip says why it is red, and goes with the red.
    void Paint(int field, TColor color);
    std::string WhyInvalid(int field) const;

    // The fields as the calculation reads and paints them: through Paint.
    class PaintedFields : public InputFields {
    public:
        explicit PaintedFields(FormModel& model) : model_(model) {}
        std::u32string Text(int field) const override { return model_.view_.Text(field); }
        void ReadText(int field, std::u32string& text) const override { model_.view_.ReadText(field, text); }
        bool Enabled(int field) const override { return model_.view_.Enabled(field); }
        TColor Color(int field) const override { return model_.view_.Color(field); }
        void SetColor(int field, TColor color) override { model_.Paint(field, color); }

    private:
        FormModel& model_;
    };

    FormView& view_;
    PaintedFields fields_{*this};
    CalcState state_;
    bool resultsShown_ = false;
    // What a user gave the window: the texts, colours and tips of fields
    // 1..28 (slot 0 unused) and how many optional rows are on.
    struct Inputs {
        std::array<std::u32string, 29> Texts;
        std::array<std::string, 29> Tips;
        std::array<TColor, 29> Colors{};
        int RowsOn = 0;
    };
    std::vector<Inputs> undo_;  // the last step at the back
};

// Why a column of `lines` lines cannot go into size field `field` (UTF-8), or
// an empty string when it fits.
std::string WhyColumnDoesNotFit(int field, int lines);

}  // namespace brv::form
