/*
 * Holds the state of the page's form (field texts, check boxes, result captions and the chart
 * canvas) between the user's actions and the calculation model. What the user does enters through
 * calls such as TypeText, ClickCheck, Paste and Calculate, which pass it to the model. The model
 * answers through setters such as SetText, SetCaption and Hide, which change the stored state and
 * mark it dirty but draw nothing. Flush then hands the marked items to the Surface, so a caller
 * has to run it after an action for the page to show the outcome.
 */
#include "PageForm.h"

#include <algorithm>

#include "chart/Grafika.h"
#include "common/FloatError.h"
#include "form/CaptionWidth.h"
#include "form/ErrorBox.h"
#include "form/FieldMeasurements.h"
#include "form/Layout.h"
#include "form/ResultsText.h"
#include "input/ReadInputs.h"

namespace brv::web {

PageForm::PageForm(Surface& surface) : surface_(surface), canvas_(Canvas::ForScreen(form::ChartImageWidth, form::ChartImageHeight, 1)) {
    for (const form::Control& c : form::Controls) {
        // The field number is what follows the four letters of the name: "Edit12" gives 12. An
        // edit control named without a number would make stoi throw here.
        if (c.Kind == form::ControlKind::Edit) fields_[Slot(std::stoi(std::string(c.Name.substr(4))))].Text = FromUtf8(c.Caption);
        // A label's starting width is measured from its caption, by the same rule LayoutJson uses,
        // so the page and this state begin in agreement.
        if (c.Kind == form::ControlKind::Label)
            results_.push_back(
                {std::string(c.Name),
                 {std::string(c.Caption), c.Left, c.Top, form::CaptionWidth(c.Caption, c.Font), !c.Hidden, c.Font, false, true}});
        if (c.Kind == form::ControlKind::Picture)
            results_.push_back({std::string(c.Name), {"", c.Left, c.Top, c.Width, !c.Hidden, c.Font}});
    }
    // The layout JSON carries no check states, so every box starts marked and the first Flush
    // sends them.
    checks_.fill(true);
    checksDirty_.fill(true);
    canvas_.FillRect(0, 0, canvas_.Width(), canvas_.Height());
}

void PageForm::TypeText(int field, std::string_view utf8) {
    // The page's field already shows the text: only the model is told.
    Field& f = fields_[Slot(field)];
    // The conversion finishes before the field is touched, so running out of memory here leaves
    // the old text in place, as brv_type reports.
    std::u32string text = FromUtf8(utf8);
    if (f.Text == text) return;
    f.Text = std::move(text);
    model_.FieldChanged(field);
}

// Leaves checksDirty_ alone because the page's box has already changed; SetChecked, for changes
// made by the model, marks it.
void PageForm::ClickCheck(int number, bool checked) {
    if (Checked(number) == checked) return;
    checks_[static_cast<std::size_t>(number)] = checked;
    model_.CheckBoxToggled(number);
}

std::string PageForm::Calculate() {
    // The core draws on the chart whatever step the calculation ends at.
    chartDirty_ = true;
    // Only a FloatError becomes text for the error box; any other exception goes on to the caller.
    // An empty return means no such error.
    try {
        model_.Calculate(canvas_, std::string(DecimalSeparator));
    } catch (const FloatError& error) {
        return form::ErrorBoxText(error.what());
    }
    return {};
}

// The model replies through members rather than a return value, so both are reset first; otherwise
// the last paste's message or insertion could be reported again. On Typed, out is left unchanged.
PageForm::PasteOutcome PageForm::Paste(int field, std::string_view utf8, std::string& out) {
    message_.clear();
    inserted_ = false;
    if (!model_.Paste(field, FromUtf8(utf8))) return PasteOutcome::Typed;
    if (inserted_) {
        out = ToUtf8(insert_);
        return PasteOutcome::Insert;
    }
    out = message_;
    return PasteOutcome::Done;
}

std::string PageForm::Enter(int field) {
    focus_.clear();
    model_.EnterPressed(field);
    return focus_;
}

// The new text is stored before the model is told, so a handler that reads the field sees it, and
// one that sets the same text again stops at the comparison.
void PageForm::SetText(int field, const std::u32string& text) {
    Field& f = fields_[Slot(field)];
    if (f.Text == text) return;
    f.Text = text;
    f.Dirty = f.TextDirty = true;
    // As a field's change event fires for a change made by code.
    model_.FieldChanged(field);
}

void PageForm::InsertText(int, const std::u32string& text) {
    // The page puts it in at the caret and then tells the change as typing.
    insert_ = text;
    inserted_ = true;
}

void PageForm::SetChecked(int box, bool checked) {
    if (Checked(box) == checked) return;
    checks_[static_cast<std::size_t>(box)] = checked;
    checksDirty_[static_cast<std::size_t>(box)] = true;
    model_.CheckBoxToggled(box);
}

void PageForm::SetEnabled(int field, bool enabled) {
    Field& f = fields_[Slot(field)];
    // The comparison must come before the assignment, and |= keeps an earlier mark: a field
    // disabled and enabled again before a Flush is still sent, once, with its final state.
    f.Dirty |= f.Enabled != enabled;
    f.Enabled = enabled;
}

void PageForm::SetColor(int field, TColor color) {
    // Only the colour: the model sets the tip that goes with it.
    Field& f = fields_[Slot(field)];
    f.Dirty |= f.Color != color;
    f.Color = color;
}

void PageForm::SetTip(int field, const std::string& tip) {
    Field& f = fields_[Slot(field)];
    f.Tip = tip;
    f.Dirty = true;
}

void PageForm::Hide(std::string_view control) {
    Result& r = Control(control);
    r.Dirty |= r.Visible;
    r.Visible = false;
}

void PageForm::ClearChart() {
    canvas_.FillRect(0, 0, canvas_.Width(), canvas_.Height());
    chartDirty_ = true;
}

void PageForm::SetChartScale(double scale) {
    if (scale == canvas_.Scale()) return;
    Redraw(canvas_, scale);
    chartDirty_ = true;
}

// Redraws a copy at scale 1, so the saved chart does not depend on the screen's scale and the
// page's own canvas keeps its resolution.
Canvas PageForm::WindowChart() const {
    Canvas chart = canvas_;
    if (chart.Scale() != 1) Redraw(chart, 1);
    return chart;
}

std::string PageForm::FieldText(int field) const { return ToUtf8(Text(field)); }

std::string PageForm::ResultsText() const {
    form::ResultCaptions captions;
    for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = Control(form::ResultValueNames[i]).Caption;
    return form::ResultsText(form::ToMeasurements(model_.Fields()), model_.State(), captions, DecimalSeparator);
}

// Input means a difference from the constructor's state: a text other than the layout's caption,
// or an unchecked box. Typing a text and then restoring the caption counts as none.
bool PageForm::HoldsInput() const {
    for (const form::Control& c : form::Controls)
        if (c.Kind == form::ControlKind::Edit && fields_[Slot(std::stoi(std::string(c.Name.substr(4))))].Text != FromUtf8(c.Caption))
            return true;
    return std::any_of(checks_.begin() + FirstCheck, checks_.end(), [](bool checked) { return !checked; });
}

PageForm::Result& PageForm::Control(std::string_view name) {
    return const_cast<Result&>(static_cast<const PageForm&>(*this).Control(name));
}

const PageForm::Result& PageForm::Control(std::string_view name) const {
    // Tries the control found last before scanning, as calls often come in runs for one name. The
    // name is compared again, so an outdated index only costs a scan.
    if (lastControl_ < results_.size() && results_[lastControl_].first == name) return results_[lastControl_].second;
    for (std::size_t i = 0; i < results_.size(); ++i)
        if (results_[i].first == name) {
            lastControl_ = i;
            return results_[i].second;
        }
    // The core reaches controls by name; a name the layout lacks is a fault of the program, never of the input.
    std::abort();
}

void PageForm::SetCaption(std::string_view control, const std::string& caption) {
    Result& r = Control(control);
    // Every calculation sets the captions again, mostly to the same texts.
    if (r.Measured && r.Caption == caption) return;
    r.Caption = caption;
    // Measured at once rather than in Flush, so a Width call straight after already gives the new
    // caption's width.
    r.Width = form::CaptionWidth(caption, r.Size);
    r.Measured = true;
    r.Dirty = true;
}

int PageForm::Left(std::string_view control) const {
    // The chart image is answered from the layout constants because results_ holds only labels and
    // pictures, and Control aborts on other names.
    if (control == "Image3") return form::ChartImageLeft;
    return Control(control).Left;
}

int PageForm::Width(std::string_view control) const {
    if (control == "Image3") return form::ChartImageWidth;
    return Control(control).Width;
}

void PageForm::SetLeft(std::string_view control, int left) {
    Result& r = Control(control);
    r.Left = left;
    r.Dirty = true;
}

void PageForm::SetTop(std::string_view control, int top) {
    Result& r = Control(control);
    r.Top = top;
    r.Dirty = true;
}

void PageForm::Show(std::string_view control) {
    Result& r = Control(control);
    r.Visible = true;
    r.Dirty = true;
}

void PageForm::Flush() {
    for (int field = 1; field <= FieldCount; ++field) {
        Field& f = fields_[Slot(field)];
        if (!f.Dirty) continue;
        f.Dirty = false;
        // The text goes out only when code changed it; for a new colour or tip alone the Surface
        // gets null and the page's text stays. The pointer is to a local, valid only during the
        // call.
        const std::string text = f.TextDirty ? ToUtf8(f.Text) : std::string();
        surface_.ShowField(field, f.TextDirty ? &text : nullptr, f.Enabled, ColorToArgb(f.Color), f.Tip);
        f.TextDirty = false;
    }
    for (int number = FirstCheck; number <= LastCheck; ++number) {
        if (!checksDirty_[static_cast<std::size_t>(number)]) continue;
        checksDirty_[static_cast<std::size_t>(number)] = false;
        surface_.ShowCheck(number, checks_[static_cast<std::size_t>(number)]);
    }
    for (auto& [name, r] : results_) {
        if (!r.Dirty) continue;
        r.Dirty = false;
        surface_.ShowControl(name, r.Caption, r.Left, r.Top, r.Width, r.Visible);
    }
    if (chartDirty_) {
        chartDirty_ = false;
        surface_.ShowChart(canvas_);
    }
}

}  // namespace brv::web
