/*
 * Presents a batch read from a file as numbered input fields with text and colour, and turns the
 * outcome of checking them into a refusal. TextOf decides which fields exist, and Text, ReadText
 * and Enabled follow it. GateRefusal reads the colours that SetColor stored, so it has to run
 * after the fields were checked.
 */
#include "BatchFields.h"

#include <algorithm>

#include "input/ReadInputs.h"
#include "report/DecimalText.h"
#include "report/TextEncoding.h"

namespace brv::report {
namespace {

int SizeCount(const BatchInput& batch) { return static_cast<int>(batch.Sizes.size()); }

// A size without a recorded place is reported at the batch's first line, with cell 0 for no
// particular cell.
Location SizeAt(const BatchInput& batch, std::size_t index) {
    return index < batch.SizesAt.size() ? batch.SizesAt[index] : Location{batch.Line, 0};
}

}  // namespace

BatchFields::BatchFields(const BatchInput& batch) : batch_(batch) { colors_.fill(clWindow); }

// Sizes are fields 1 to n, and null means the batch has no such field: with 15 sizes, field 16 is
// disabled and reads as empty.
const std::string* BatchFields::TextOf(int field) const {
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

// Clearing matters because the caller may pass a string that still holds another field's text.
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

// A number outside the array is ignored here and reads back as clWindow in Color, so neither
// touches memory beyond colors_.
void BatchFields::SetColor(int field, TColor color) {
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

// A code of 0 means the text was a number; another value is the character position quoted in the
// message. Size k has its code in slot k, the limits in slots 26 and 27. The first failure found
// is returned, and nullopt if the numbers are good.
std::optional<Refusal> FirstBadNumber(const BatchInput& batch, const ParseCodes& codes) {
    struct Candidate {
        std::size_t Slot;
        const std::string* Text;
        Location At;
        std::string Name;
    };
    const auto refuse = [&batch](const Candidate& c, std::int32_t code) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + std::string.
        std::string message = c.Name;
        if (c.Text->empty()) {
            message += " is empty";
        } else {
            message += ' ';
            message += Quoted(*c.Text);
            message += " is not a number at character ";
            message += DecimalText(code);
        }
        return Refusal{batch.File, c.At.Line, c.At.Cell, std::move(message)};
    };
    // Dmin and Dmax come before the sizes in a row; a column's come from options.
    const Candidate limits[] = {
        {26, &batch.LowerLimit, batch.LowerLimitAt, batch.LowerLimitAt.Cell == 0 ? "--dmin" : "Dmin"},
        {27, &batch.UpperLimit, batch.UpperLimitAt, batch.UpperLimitAt.Cell == 0 ? "--dmax" : "Dmax"},
    };
    // Cell 0 marks a limit that came from an option, so the message names --dmin instead of Dmin.
    for (const Candidate& c : limits)
        if (codes[c.Slot] != 0) return refuse(c, codes[c.Slot]);
    const std::size_t n = std::min<std::size_t>(batch.Sizes.size(), MaxSizes);
    for (std::size_t k = 1; k <= n; ++k) {
        if (codes[k] == 0) continue;
        std::string name = "D";
        name += DecimalText(k);
        return refuse({k, &batch.Sizes[k - 1], SizeAt(batch, k - 1), std::move(name)}, codes[k]);
    }
    return std::nullopt;
}

// The identification is judged by its field's colour, not by its text, and comes before the
// numbers: a batch with both faults is refused for the identification.
std::optional<Refusal> GateRefusal(const BatchFields& fields, const ParseCodes& codes) {
    const BatchInput& batch = fields.Batch();
    if (fields.Color(IdentificationField) == InvalidFieldColor) {
        const Location at = batch.IdentificationAt;
        return Refusal{batch.File, at.Line, at.Cell, at.Cell == 0 ? "--id is empty" : "the identification is empty"};
    }
    return FirstBadNumber(batch, codes);
}

}  // namespace brv::report
