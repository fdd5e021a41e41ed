/*
 * Presents a batch as numbered fields with text, colour and place, and turns the outcome of
 * reading them into a refusal. TextOf maps a field number to the batch's string, and Text,
 * ReadText and Enabled all rest on it. Colours set through SetColor are kept here, and GateRefusal
 * looks at the identification's colour before it goes through the parse codes. It therefore has to
 * run after the fields are read.
 */
#include "BatchFields.h"

#include <algorithm>

#include "files/TextEncoding.h"
#include "input/ReadInputs.h"

namespace brv::files {
namespace {

int SizeCount(const BatchInput& batch) { return static_cast<int>(batch.Sizes.size()); }

Location SizeAt(const BatchInput& batch, std::size_t index) {
    // A size without a recorded place is reported at the batch's first line, with no cell.
    return index < batch.SizesAt.size() ? batch.SizesAt[index] : Location{batch.Line, 0};
}

}  // namespace

BatchFields::BatchFields(const BatchInput& batch) : batch_(batch) { colors_.fill(clWindow); }

const std::string* BatchFields::TextOf(int field) const {
    // Field numbers are 1-based, so field 1 is Sizes[0]; with 15 sizes, field 16 is not a size of
    // this batch.
    if (field >= 1 && field <= SizeCount(batch_)) return &batch_.Sizes[static_cast<std::size_t>(field - 1)];
    switch (field) {
        case IdentificationField:
            return &batch_.Identification;
        case LowerLimitField:
            return &batch_.LowerLimit;
        case UpperLimitField:
            return &batch_.UpperLimit;
        default:
            return nullptr;
    }
}

std::u32string BatchFields::Text(int field) const {
    std::u32string text;
    ReadText(field, text);
    return text;
}

void BatchFields::ReadText(int field, std::u32string& text) const {
    if (const std::string* utf8 = TextOf(field))
        DecodeUtf8(*utf8, text);
    else
        text.clear();
}

bool BatchFields::Enabled(int field) const { return TextOf(field) != nullptr; }

TColor BatchFields::Color(int field) const {
    return field >= 1 && field <= UpperLimitField ? colors_[static_cast<std::size_t>(field)] : clWindow;
}

void BatchFields::SetColor(int field, TColor color) {
    // A field number out of range is ignored here, and Color answers clWindow for it.
    if (field >= 1 && field <= UpperLimitField) colors_[static_cast<std::size_t>(field)] = color;
}

Location BatchFields::Where(int field) const {
    if (field >= 1 && field <= SizeCount(batch_)) return SizeAt(batch_, static_cast<std::size_t>(field - 1));
    switch (field) {
        case IdentificationField:
            return batch_.IdentificationAt;
        case LowerLimitField:
            return batch_.LowerLimitAt;
        case UpperLimitField:
            return batch_.UpperLimitAt;
        default:
            return {batch_.Line, 0};
    }
}

// Slot k of codes belongs to size k, and 0 means no complaint. Only the first bad field is
// reported: lower limit, upper limit, then the sizes in order.
std::optional<Refusal> FirstBadNumber(const BatchInput& batch, const ParseCodes& codes) {
    const auto refuse = [&batch](int field, const std::string& text, Location at, std::int32_t code) {
        Refusal refusal;
        // An empty text is reported as FieldEmpty whatever its code says, though Value still
        // carries the code.
        refusal.Kind = text.empty() ? Code::FieldEmpty : Code::NotANumber;
        refusal.File = batch.File;
        refusal.Line = at.Line;
        refusal.Cell = at.Cell;
        refusal.Field = field;
        refusal.Text = text;
        refusal.Value = code;
        return refusal;
    };
    // Dmin and Dmax come before the sizes in a row; a column's come from options.
    // Their codes are kept in the slots after the sizes.
    if (codes[MostSizes + 1] != 0) return refuse(LowerLimitField, batch.LowerLimit, batch.LowerLimitAt, codes[MostSizes + 1]);
    if (codes[MostSizes + 2] != 0) return refuse(UpperLimitField, batch.UpperLimit, batch.UpperLimitAt, codes[MostSizes + 2]);
    // Stops at the sizes present, and at MostSizes because the slots after that hold the limits'
    // codes.
    const std::size_t n = std::min<std::size_t>(batch.Sizes.size(), MostSizes);
    for (std::size_t k = 1; k <= n; ++k)
        if (codes[k] != 0) return refuse(static_cast<int>(k), batch.Sizes[k - 1], SizeAt(batch, k - 1), codes[k]);
    return std::nullopt;
}

std::optional<Refusal> GateRefusal(const BatchFields& fields, const ParseCodes& codes) {
    const BatchInput& batch = fields.Batch();
    if (fields.Color(IdentificationField) == InvalidFieldColor) {
        Refusal refusal;
        refusal.Kind = Code::IdentificationEmpty;
        refusal.File = batch.File;
        refusal.Line = batch.IdentificationAt.Line;
        refusal.Cell = batch.IdentificationAt.Cell;
        return refusal;
    }
    // An empty result means only that neither check found a reason, not that the batch was
    // accepted.
    return FirstBadNumber(batch, codes);
}

}  // namespace brv::files
