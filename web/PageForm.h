#pragma once
// The window's form without widgets: the fields, check boxes and result
// controls with their states, the calculation state and the chart's pixels,
// and the window's event rules over them (the row cascade with its handlers
// re-entered by the changes they make, the result reset on every change,
// Enter, a pasted column, the copied results). The page shows what it holds
// and tells it what the user did; it reaches the core through InputFields
// and ResultView as the window does.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/ResultView.h"
#include "form/Layout.h"
#include "input/InputFields.h"
#include "web/CaptionWidth.h"

namespace brv::web {

constexpr int FieldCount = 28, FirstCheck = 16, LastCheck = 25;

// What the page shows, told after each change of the form.
class Surface {
public:
    virtual ~Surface() = default;
    virtual void ShowField(int field, const std::string& text, bool enabled, std::uint32_t argb, const std::string& tip) = 0;
    virtual void ShowCheck(int number, bool checked) = 0;
    virtual void ShowControl(const std::string& name, const std::string& caption, int left, int top, int width, bool visible) = 0;
    virtual void ShowChart(const Canvas& canvas) = 0;
};

class PageForm : public InputFields, public ResultView {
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
    // The field or control Enter moves to from `field`: "Edit5", "BitBtn1".
    std::string NextAfter(int field) const;
    // The batch of an opened file: sample size, sizes, limits, identification.
    void ApplyBatch(const std::vector<std::string>& sizes, const std::string& lower, const std::string& upper,
                    const std::string& identification);

    // Puts back every field and check box as they were before the last column
    // pasted or file opened not yet undone; false when there is none.
    bool Undo();

    bool ResultsShown() const { return resultsShown_; }
    // The results as the window copies them: "name<TAB>value" rows.
    std::string ResultsText() const;
    std::string FieldText(int field) const;
    bool FieldEnabled(int field) const { return fields_[Slot(field)].Enabled; }
    const Canvas& Chart() const { return canvas_; }

    // Shows what changed since the last flush.
    void Flush();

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

private:
    struct Field {
        std::u32string Text;
        bool Enabled = true;
        TColor Color = clWindow;
        std::string Tip;
        bool Dirty = true;
    };
    struct Result {
        std::string Caption;
        int Left, Top, Width;
        bool Visible;
        FontClass Size;
        bool Dirty = false;
    };

    static std::size_t Slot(int field) { return static_cast<std::size_t>(field - 1); }
    Result& Control(std::string_view name);
    const Result& Control(std::string_view name) const;
    // The code's own changes fire the handlers as the window's controls do: only on a real change.
    void SetText(int field, std::u32string text);
    void SetChecked(int number, bool checked);
    void SetEnabled(int field, bool enabled);
    void FieldChanged();
    void CheckBoxClick(int k);
    void ClearResults();
    void SetSampleSize(int n);
    std::string WhyInvalid(int field) const;
    // The inputs as they are, kept as one step for Undo before a change of many fields.
    void RememberInputs();

    Surface& surface_;
    std::array<Field, FieldCount> fields_;
    std::array<bool, LastCheck + 1> checks_{};
    std::array<bool, LastCheck + 1> checksDirty_{};
    std::vector<std::pair<std::string, Result>> results_;
    CalcState state_;
    Canvas canvas_;
    bool chartDirty_ = true;
    struct Inputs {
        std::array<std::u32string, FieldCount> Texts;
        std::array<std::string, FieldCount> Tips;
        std::array<TColor, FieldCount> Colors{};
        int RowsOn = 0;
    };
    std::vector<Inputs> undo_;  // the last step at the back
    bool resultsShown_ = false;
};

// Text helpers shared by the form and the binding.
std::u32string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

}  // namespace brv::web
