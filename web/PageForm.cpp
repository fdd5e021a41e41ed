#include "PageForm.h"

#include <algorithm>

#include "calc/Calculate.h"
#include "common/FloatError.h"
#include "input/ReadInputs.h"
#include "stats/Capability.h"
#include "stats/CapabilityText.h"
#include "web/PageText.h"

namespace brv::web {
namespace {

constexpr int LastSizeField = 25;

// The controls a change of the inputs hides again (the window's ResultLabels and Image4).
constexpr const char* ResultControls[] = {"z0",      "z1",      "z2",      "z3",      "z4",      "z5",      "z6",      "z7",
                                          "z8",      "z9",      "z10",     "Label79", "Label80", "Label81", "Label82", "Label84",
                                          "Label85", "Label86", "Label87", "Label95", "Label99", "Image4"};

}  // namespace

std::u32string FromUtf8(std::string_view utf8) {
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) text += NextCodePoint(utf8, i);
    return text;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

PageForm::PageForm(Surface& surface) : surface_(surface), canvas_(form::ChartImageWidth, form::ChartImageHeight) {
    for (const form::Control& c : form::Controls) {
        if (c.Kind == form::ControlKind::Edit) fields_[Slot(std::stoi(std::string(c.Name.substr(4))))].Text = FromUtf8(c.Caption);
        if (c.Kind == form::ControlKind::Label)
            results_.push_back(
                {std::string(c.Name), {std::string(c.Caption), c.Left, c.Top, CaptionWidth(c.Font, c.Caption), !c.Hidden, c.Font}});
        if (c.Kind == form::ControlKind::Picture)
            results_.push_back({std::string(c.Name), {"", c.Left, c.Top, c.Width, !c.Hidden, c.Font}});
    }
    checks_.fill(true);
    checksDirty_.fill(true);
    canvas_.FillRect(0, 0, canvas_.Width(), canvas_.Height());
}

void PageForm::TypeText(int field, std::string_view utf8) { SetText(field, FromUtf8(utf8)); }

void PageForm::ClickCheck(int number, bool checked) { SetChecked(number, checked); }

void PageForm::SetText(int field, std::u32string text) {
    Field& f = fields_[Slot(field)];
    if (f.Text == text) return;
    f.Text = std::move(text);
    f.Dirty = true;
    FieldChanged();
}

void PageForm::SetChecked(int number, bool checked) {
    if (checks_[static_cast<std::size_t>(number)] == checked) return;
    checks_[static_cast<std::size_t>(number)] = checked;
    checksDirty_[static_cast<std::size_t>(number)] = true;
    CheckBoxClick(number - 15);
}

void PageForm::SetEnabled(int field, bool enabled) {
    Field& f = fields_[Slot(field)];
    f.Dirty |= f.Enabled != enabled;
    f.Enabled = enabled;
}

void PageForm::SetColor(int field, TColor color) {
    Field& f = fields_[Slot(field)];
    f.Color = color;
    // The tip belongs to the red state: it says why, and goes with it.
    f.Tip = color == InvalidFieldColor ? WhyInvalid(field) : std::string();
    f.Dirty = true;
}

std::string PageForm::WhyInvalid(int field) const {
    if (field == IdentificationField) return EmptyIdentificationHint();
    // The reading has stored the field's position before painting it; slots 26 and 27 are Dmin and Dmax.
    const int slot = field < IdentificationField ? field : field - 1;
    return NumberHint(Text(field), state_.ParseCodes[static_cast<std::size_t>(slot)]);
}

void PageForm::FieldChanged() { ClearResults(); }

void PageForm::CheckBoxClick(int k) {
    ClearResults();
    if (checks_[static_cast<std::size_t>(15 + k)]) {
        for (int j = 1; j <= k; ++j) {
            SetChecked(15 + j, true);
            SetEnabled(15 + j, true);
            SetColor(15 + j, clWhite);
        }
    } else {
        for (int j = k; j <= 10; ++j) {
            SetChecked(15 + j, false);
            SetEnabled(15 + j, false);
            SetColor(15 + j, clBtnFace);
            SetText(15 + j, U"");
        }
    }
}

void PageForm::ClearResults() {
    resultsShown_ = false;
    canvas_.FillRect(0, 0, canvas_.Width(), canvas_.Height());
    chartDirty_ = true;
    for (const char* name : ResultControls) {
        Result& r = Control(name);
        r.Dirty |= r.Visible;
        r.Visible = false;
    }
}

std::string PageForm::Calculate() {
    resultsShown_ = false;
    chartDirty_ = true;
    try {
        brv::Calculate(state_, *this, canvas_, *this, ",");
    } catch (const FloatError& error) {
        std::string message = error.what();
        // A full stop is appended when the text ends in a character sorting after it, as a letter does.
        if (!message.empty() && message.back() > '.') message += '.';
        return message;
    }
    const bool numbers = std::all_of(state_.ParseCodes.begin(), state_.ParseCodes.end(), [](std::int32_t code) { return code == 0; });
    resultsShown_ = numbers && Color(IdentificationField) != InvalidFieldColor;
    return {};
}

void PageForm::SetSampleSize(int n) {
    // The cascade switches rows off after n and on up to n, as clicks on the boxes would.
    if (n < LastSizeField) SetChecked(n + 1, false);
    if (n >= FirstCheck) SetChecked(n, true);
}

PageForm::PasteOutcome PageForm::Paste(int field, std::string_view utf8, std::string& message) {
    message.clear();
    const std::u32string text = FromUtf8(utf8);
    if (text.find_first_of(U"\r\n") == std::u32string::npos) return PasteOutcome::Typed;
    const std::vector<std::u32string> lines = PastedLines(text);
    const int count = static_cast<int>(lines.size());
    if (count == 1 || field > LastSizeField) {
        std::u32string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) joined += U' ';
            joined += lines[i];
        }
        message = ToUtf8(joined);
        return PasteOutcome::Insert;
    }
    // A column in D1 is the batch: exactly its sizes, the rows after it off.
    // Lower, it fills this field and those below it, one line each. A column
    // that does not fit changes nothing: no line is dropped without a word.
    message = WhyColumnDoesNotFit(field, count);
    if (!message.empty()) return PasteOutcome::Done;
    RememberInputs();
    const int last = field + count - 1;
    if (field == 1)
        SetSampleSize(count);
    else if (!Enabled(last))
        SetChecked(last, true);
    for (int k = field; k <= last; ++k) SetText(k, lines[static_cast<std::size_t>(k - field)]);
    return PasteOutcome::Done;
}

std::string PageForm::NextAfter(int field) const {
    if (field <= LastSizeField) {
        int k = field + 1;
        while (k <= LastSizeField && !Enabled(k)) ++k;
        return "Edit" + std::to_string(k <= LastSizeField ? k : LowerLimitField);
    }
    if (field == LowerLimitField) return "Edit" + std::to_string(UpperLimitField);
    if (field == UpperLimitField) return "Edit" + std::to_string(IdentificationField);
    return "BitBtn1";
}

void PageForm::ApplyBatch(const std::vector<std::string>& sizes, const std::string& lower, const std::string& upper,
                          const std::string& identification) {
    const int n = static_cast<int>(sizes.size());
    RememberInputs();
    SetSampleSize(n);
    for (int field = 1; field <= n; ++field) SetText(field, FromUtf8(sizes[static_cast<std::size_t>(field - 1)]));
    SetText(LowerLimitField, FromUtf8(lower));
    SetText(UpperLimitField, FromUtf8(upper));
    SetText(IdentificationField, FromUtf8(identification));
}

void PageForm::RememberInputs() {
    constexpr std::size_t UndoSteps = 20;
    Inputs inputs;
    for (int field = 1; field <= FieldCount; ++field) {
        const Field& f = fields_[Slot(field)];
        inputs.Texts[Slot(field)] = f.Text;
        inputs.Tips[Slot(field)] = f.Tip;
        inputs.Colors[Slot(field)] = f.Color;
    }
    while (inputs.RowsOn < LastCheck - FirstCheck + 1 && checks_[static_cast<std::size_t>(FirstCheck + inputs.RowsOn)]) ++inputs.RowsOn;
    if (undo_.size() == UndoSteps) undo_.erase(undo_.begin());
    undo_.push_back(std::move(inputs));
}

bool PageForm::Undo() {
    if (undo_.empty()) return false;
    const Inputs inputs = std::move(undo_.back());
    undo_.pop_back();
    // Rows first: the cascade empties the rows it switches off and paints the fields it touches.
    SetSampleSize(FirstCheck - 1 + inputs.RowsOn);
    for (int field = 1; field <= FieldCount; ++field) {
        if (Enabled(field)) SetText(field, inputs.Texts[Slot(field)]);
        Field& f = fields_[Slot(field)];
        f.Color = inputs.Colors[Slot(field)];
        f.Tip = inputs.Tips[Slot(field)];
        f.Dirty = true;
    }
    return true;
}

std::string PageForm::FieldText(int field) const { return ToUtf8(Text(field)); }

std::string PageForm::ResultsText() const {
    std::string text;
    const auto row = [&text](std::string_view name, std::string_view value) { text.append(name).append("\t").append(value).append("\n"); };
    row(FieldName(IdentificationField), OneCell(FieldText(IdentificationField)));
    row("n", std::to_string(state_.SampleSize));
    for (int field = 1; field <= LastSizeField && Enabled(field); ++field)
        row(FieldName(field) + ", мм", TypedNumber(FieldText(field), ","));
    row("Dmin, мм", TypedNumber(FieldText(LowerLimitField), ","));
    row("Dmax, мм", TypedNumber(FieldText(UpperLimitField), ","));
    row("Поле допуску T, мм", CaptionNumber(Control("Label95").Caption));
    row("Середнє арифметичне значення, мм", CaptionNumber(Control("Label79").Caption));
    row("Середньоквадратичне відхилення S, мм", CaptionNumber(Control("Label80").Caption));
    row("Поле розсіювання 6S, мм", CaptionNumber(Control("Label81").Caption));
    const Capability capability = ComputeCapability(state_);
    for (const TextRow& r : CapabilityRows(capability, ",")) row(r.Name, r.Value);
    row("Висновок", VerdictLine(capability, ","));
    return text;
}

PageForm::Result& PageForm::Control(std::string_view name) {
    return const_cast<Result&>(static_cast<const PageForm&>(*this).Control(name));
}

const PageForm::Result& PageForm::Control(std::string_view name) const {
    for (const auto& [n, r] : results_)
        if (n == name) return r;
    // The core reaches controls by name; a name the layout lacks is a fault of the program, never of the input.
    std::abort();
}

void PageForm::SetCaption(std::string_view control, const std::string& caption) {
    Result& r = Control(control);
    r.Caption = caption;
    r.Width = CaptionWidth(r.Size, caption);
    r.Dirty = true;
}

int PageForm::Left(std::string_view control) const {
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
        surface_.ShowField(field, ToUtf8(f.Text), f.Enabled, ColorToArgb(f.Color), f.Tip);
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
