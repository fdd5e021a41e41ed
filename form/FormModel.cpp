#include "FormModel.h"

#include <algorithm>

#include "calc/Calculate.h"
#include "common/Numerals.h"
#include "form/FieldHints.h"
#include "form/Layout.h"
#include "form/Messages.h"
#include "form/PastedLines.h"
#include "input/ReadInputs.h"

namespace brv::form {
namespace {

// Undo keeps this many pastes and opened batches.
constexpr std::size_t UndoSteps = 20;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

std::string FieldControl(int field) { return Named("Edit", field); }

}  // namespace

void FormModel::FieldChanged(int /*field*/) { ClearResults(); }

void FormModel::CheckBoxToggled(int box) {
    // Each change below fires this handler again for the box it changes.
    ClearResults();
    if (view_.Checked(box)) {
        for (int j = FirstOptionalField; j <= box; ++j) {
            view_.SetChecked(j, true);
            view_.SetEnabled(j, true);
            Paint(j, clWhite);
        }
    } else {
        for (int j = box; j <= MostSizes; ++j) {
            view_.SetChecked(j, false);
            view_.SetEnabled(j, false);
            Paint(j, clBtnFace);
            view_.SetText(j, {});
        }
    }
}

void FormModel::ClearResults() {
    SetResultsShown(false);
    view_.ClearChart();
    // What a calculation shows is what the layout hides until then: the result
    // labels, the chart's captions and its symbol picture.
    for (const Control& control : Controls)
        if (control.Hidden) view_.Hide(control.Name);
}

void FormModel::SetResultsShown(bool shown) {
    if (resultsShown_ == shown) return;
    resultsShown_ = shown;
    view_.ResultsShownChanged(shown);
}

void FormModel::Calculate(Canvas& chart, const std::string& decimalSeparator) {
    SetResultsShown(false);
    brv::Calculate(state_, fields_, chart, view_, decimalSeparator);
    // Reached only when no fault ended the calculation. The gate of the
    // reading: every number field read is a number and the identification is not empty.
    const bool numbers = std::all_of(state_.ParseCodes.begin(), state_.ParseCodes.end(), [](std::int32_t code) { return code == 0; });
    SetResultsShown(numbers && view_.Color(IdentificationField) != InvalidFieldColor);
}

void FormModel::EnterPressed(int field) {
    if (field <= MostSizes) {
        int k = field + 1;
        while (k <= MostSizes && !view_.Enabled(k)) ++k;
        view_.Focus(FieldControl(k <= MostSizes ? k : LowerLimitField));
    } else if (field == LowerLimitField) {
        view_.Focus(FieldControl(UpperLimitField));
    } else if (field == UpperLimitField) {
        view_.Focus(FieldControl(IdentificationField));
    } else {
        view_.Focus("BitBtn1");
    }
}

bool FormModel::Paste(int field, std::u32string_view text) {
    if (!HasLineBreak(text)) return false;
    const std::vector<std::u32string> lines = PastedLines(text);
    if (lines.size() == 1 || field > MostSizes) {
        // One cell, or a field that takes one value: the line breaks go.
        std::u32string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? U" " : U"") + lines[i];
        view_.InsertText(field, joined);
        return true;
    }
    // A column in D1 is the batch: exactly its sizes, the rows after it off.
    // Lower, it fills this field and those below it, one line each. A column
    // that does not fit changes nothing: no line is dropped without a word.
    const int count = static_cast<int>(lines.size());
    if (const std::string why = WhyColumnDoesNotFit(field, count); !why.empty()) {
        view_.ShowMessage(why);
        return true;
    }
    RememberInputs();
    const int last = field + count - 1;
    if (field == 1)
        SetSampleSize(count);
    else if (!view_.Enabled(last))
        view_.SetChecked(last, true);
    for (int k = field; k <= last; ++k) view_.SetText(k, lines[At(k - field)]);
    return true;
}

bool FormModel::Open(const FieldTexts& texts) {
    const std::size_t n = texts.Sizes.size();
    if (n < static_cast<std::size_t>(FewestSizes) || n > static_cast<std::size_t>(MostSizes)) return false;
    RememberInputs();
    ApplyFields(texts);
    return true;
}

void FormModel::SetSampleSize(int n) {
    // The cascade switches rows off after n and on up to n, as clicks on the boxes would.
    if (n < MostSizes) view_.SetChecked(n + 1, false);
    if (n >= FirstOptionalField) view_.SetChecked(n, true);
}

void FormModel::ApplyFields(const FieldTexts& texts) {
    const int n = static_cast<int>(texts.Sizes.size());
    SetSampleSize(n);
    for (int field = 1; field <= n; ++field) view_.SetText(field, texts.Sizes[At(field - 1)]);
    view_.SetText(LowerLimitField, texts.LowerLimit);
    view_.SetText(UpperLimitField, texts.UpperLimit);
    view_.SetText(IdentificationField, texts.Identification);
}

FieldTexts FormModel::Fields() const {
    FieldTexts texts;
    texts.Identification = view_.Text(IdentificationField);
    texts.LowerLimit = view_.Text(LowerLimitField);
    texts.UpperLimit = view_.Text(UpperLimitField);
    for (int field = 1; field <= MostSizes && view_.Enabled(field); ++field) texts.Sizes.push_back(view_.Text(field));
    return texts;
}

void FormModel::RememberInputs() {
    Inputs inputs;
    for (int field = 1; field <= UpperLimitField; ++field) {
        inputs.Texts[At(field)] = view_.Text(field);
        inputs.Tips[At(field)] = view_.Tip(field);
        inputs.Colors[At(field)] = view_.Color(field);
    }
    while (inputs.RowsOn < MostSizes - FewestSizes && view_.Checked(FirstOptionalField + inputs.RowsOn)) ++inputs.RowsOn;
    if (undo_.size() == UndoSteps) undo_.erase(undo_.begin());
    undo_.push_back(std::move(inputs));
}

bool FormModel::Undo() {
    if (undo_.empty()) return false;
    const Inputs inputs = std::move(undo_.back());
    undo_.pop_back();
    // Rows first: the cascade empties the rows it switches off and paints the fields it touches.
    SetSampleSize(FewestSizes + inputs.RowsOn);
    for (int field = 1; field <= UpperLimitField; ++field) {
        if (view_.Enabled(field)) view_.SetText(field, inputs.Texts[At(field)]);
        view_.SetColor(field, inputs.Colors[At(field)]);
        view_.SetTip(field, inputs.Tips[At(field)]);
    }
    return true;
}

void FormModel::Paint(int field, TColor color) {
    view_.SetColor(field, color);
    view_.SetTip(field, color == InvalidFieldColor ? WhyInvalid(field) : std::string());
}

std::string FormModel::WhyInvalid(int field) const {
    if (field == IdentificationField) return EmptyIdentificationHint();
    // The reading has stored the field's position before painting it; slots 26 and 27 are Dmin and Dmax.
    const int slot = field < IdentificationField ? field : field - 1;
    return NumberHint(view_.Text(field), state_.ParseCodes[At(slot)]);
}

std::string WhyColumnDoesNotFit(int field, int lines) {
    const std::string name = FieldName(field);
    std::string why = "Вставлений у поле ";
    why += name;
    why += " стовпчик має ";
    why += Counted(lines, "рядок", "рядки", "рядків");
    if (field == 1) {
        // A column in D1 is the whole batch.
        if (lines >= FewestSizes && lines <= MostSizes) return {};
        why += ", а вибірка — це від ";
        why += DecimalText(FewestSizes);
        why += " до ";
        why += DecimalText(MostSizes);
        why += " розмірів";
    } else {
        const int room = MostSizes - field + 1;
        if (lines <= room) return {};
        if (room == 1) {
            why += ", а поле ";
            why += name;
            why += " останнє";
        } else {
            why += ", а від ";
            why += name;
            why += " до ";
            why += FieldName(MostSizes);
            why += " лише ";
            why += Counted(room, "поле", "поля", "полів");
        }
    }
    why += ". Нічого не змінено.";
    return why;
}

}  // namespace brv::form
