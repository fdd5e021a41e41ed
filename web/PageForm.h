#pragma once
// The page's form: the fields, check boxes and result controls with their
// states, and the chart's pixels, as the form's model (form/FormModel) and the
// core see them through FormView, InputFields and ResultView. The rules are
// the model's; this class keeps what the page shows and tells the page what
// changed (Surface), and turns what the user did into the model's events.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Canvas.h"
#include "form/FontClass.h"
#include "form/FormModel.h"
#include "form/FormView.h"
#include "form/Utf8.h"
#include "input/ReadInputs.h"

namespace brv::web {

constexpr int FieldCount = UpperLimitField, FirstCheck = FirstOptionalField, LastCheck = LastOptionalField;
// The page speaks Ukrainian: its numbers take the Ukrainian regional decimal separator.
constexpr std::string_view DecimalSeparator = ",";

// What the page shows, told after each change of the form.
class Surface {
public:
    virtual ~Surface() = default;
    // `text` is null when the field's text is as the page last showed or the user typed it:
    // a field may hold megabytes, which are not handed over again for a change of colour.
    virtual void ShowField(int field, const std::string* text, bool enabled, std::uint32_t argb, const std::string& tip) = 0;
    virtual void ShowCheck(int number, bool checked) = 0;
    virtual void ShowControl(const std::string& name, const std::string& caption, int left, int top, int width, bool visible) = 0;
    virtual void ShowChart(const Canvas& canvas) = 0;
};

class PageForm : public form::FormView {
public:
    explicit PageForm(Surface& surface);

    // What the user did; each returns after the handlers it fires have run.
    void TypeText(int field, std::string_view utf8);
    void ClickCheck(int number, bool checked);
    // The button: an empty string, or the error box's text for a fault.
    std::string Calculate();
    // A text pasted into `field`. Typed: no line break, the field takes it
    // as the browser pastes it. Insert: `out` goes in at the caret (one line,
    // or a field that takes one value: the line breaks become blanks). Done:
    // the column went in, or `out` says why nothing changed.
    enum class PasteOutcome { Typed, Insert, Done };
    PasteOutcome Paste(int field, std::string_view utf8, std::string& out);
    // The control Enter moves to from `field`: "Edit5", "BitBtn1".
    std::string Enter(int field);
    // The batch of an opened file, as one step to undo.
    void Open(const form::FieldTexts& texts) { model_.Open(texts); }
    bool Undo() { return model_.Undo(); }

    bool ResultsShown() const { return model_.ResultsShown(); }
    // The results as the window copies them: "name<TAB>value" rows.
    std::string ResultsText() const;
    form::FieldTexts Fields() const { return model_.Fields(); }
    // Whether the fields or the optional rows differ from how the page opened:
    // measurements a reload would lose.
    bool HoldsInput() const;
    // The result control of that name (a label or a picture), as the page shows it.
    struct Result {
        std::string Caption;
        int Left, Top, Width;
        bool Visible;
        brv::FontClass Size;
        bool Dirty = false;
        bool Measured = false;  // Width is the caption's own
    };
    const Result& ResultControl(std::string_view name) const { return Control(name); }
    std::string FieldText(int field) const;

    // Shows what changed since the last flush.
    void Flush();

    // The chart for the screen's pixels: `scale` device pixels a layout pixel
    // (the browser's device pixel ratio times the chart's own scaling).
    void SetChartScale(double scale);
    // The chart at the window's pixels, whatever the screen's scale: what is saved and copied.
    Canvas WindowChart() const;

    // InputFields
    std::u32string Text(int field) const override { return fields_[Slot(field)].Text; }
    bool Enabled(int field) const override { return fields_[Slot(field)].Enabled; }
    TColor Color(int field) const override { return fields_[Slot(field)].Color; }
    void SetColor(int field, TColor color) override;

    // ResultView
    void SetCaption(std::string_view control, const std::string& caption) override;
    int Left(std::string_view control) const override;
    int Width(std::string_view control) const override;
    void SetLeft(std::string_view control, int left) override;
    void SetTop(std::string_view control, int top) override;
    void Show(std::string_view control) override;

    // FormView
    void SetText(int field, const std::u32string& text) override;
    void InsertText(int field, const std::u32string& text) override;
    void SetEnabled(int field, bool enabled) override;
    std::string Tip(int field) const override { return fields_[Slot(field)].Tip; }
    void SetTip(int field, const std::string& tip) override;
    bool Checked(int box) const override { return checks_[static_cast<std::size_t>(box)]; }
    void SetChecked(int box, bool checked) override;
    void Focus(std::string_view control) override { focus_ = control; }
    void Hide(std::string_view control) override;
    void ClearChart() override;
    void ResultsShownChanged(bool) override {}
    void ShowMessage(const std::string& text) override { message_ = text; }

private:
    struct Field {
        std::u32string Text;
        bool Enabled = true;
        TColor Color = clWindow;
        std::string Tip;
        bool Dirty = true;
        bool TextDirty = true;
    };
    static std::size_t Slot(int field) { return static_cast<std::size_t>(field - 1); }
    Result& Control(std::string_view name);
    const Result& Control(std::string_view name) const;

    Surface& surface_;
    std::array<Field, FieldCount> fields_;
    std::array<bool, LastCheck + 1> checks_{};
    std::array<bool, LastCheck + 1> checksDirty_{};
    std::vector<std::pair<std::string, Result>> results_;
    mutable std::size_t lastControl_ = 0;  // the core sets several properties of one control in a row
    Canvas canvas_;
    bool chartDirty_ = true;
    form::FormModel model_{*this};
    // What the model asked for during the user's last action.
    std::string focus_, message_;
    std::u32string insert_;
    bool inserted_ = false;
};

// Text helpers shared by the form and the binding.
using form::FromUtf8;
using form::ToUtf8;

}  // namespace brv::web
