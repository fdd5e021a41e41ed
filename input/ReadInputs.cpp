/*
 * Turns the edit boxes' texts into the numbers of a CalcState. ReadInputs visits the fields in a
 * fixed order, number fields through ReadField, and afterwards judges the whole from the recorded
 * codes and the colour of the identification box. SampleSizeRule works apart from it: ReadInputs
 * does not set the sample size.
 */
#include "ReadInputs.h"

#include <algorithm>

#include "common/Numerals.h"
#include "input/NumberRule.h"

namespace brv {

void MarkInputField(InputFields& fields, int field, std::int32_t code) { fields.SetColor(field, code != 0 ? InvalidFieldColor : clWindow); }

void ReadField(InputFields& fields, int field, double& target, std::int32_t& slot) {
    thread_local std::u32string text;
    fields.ReadText(field, text);
    std::replace(text.begin(), text.end(), U',', U'.');
    const ParsedNumber parsed = ParseNumber(text);
    // Set before StoreDouble, which may raise. For "20,7o" the text becomes "20.7o", parsing stops
    // at index 4, and slot gets 5 while target gets 0.
    slot = parsed.Position;
    target = StoreDouble(parsed.Value);
    MarkInputField(fields, field, slot);
}

bool ReadInputs(CalcState& state, InputFields& fields) {
    // Disabled fields are skipped below, so a code left from an earlier run would still count in
    // the sum.
    state.ParseCodes.fill(0);
    thread_local std::u32string identification;
    fields.ReadText(IdentificationField, identification);
    fields.SetColor(IdentificationField, identification.empty() ? InvalidFieldColor : clWindow);
    for (int k = 1; k < FirstOptionalField; ++k) ReadField(fields, k, state.Sizes[k], state.ParseCodes[k]);
    for (int k = FirstOptionalField; k <= LastOptionalField; ++k) {
        if (fields.Enabled(k))
            ReadField(fields, k, state.Sizes[k], state.ParseCodes[k]);
        else
            state.Sizes[k] = 0;
    }
    // The identification, field 26, has no parse code, so the limits' slots lie one below their
    // field numbers.
    ReadField(fields, LowerLimitField, state.LowerLimit, state.ParseCodes[26]);
    ReadField(fields, UpperLimitField, state.UpperLimit, state.ParseCodes[27]);

    // Codes are never negative; a 64-bit sum cannot wrap back to 0.
    std::int64_t sum = 0;
    for (int slot = 1; slot <= NumberFields; ++slot) sum += state.ParseCodes[slot];
    // An empty identification is known here only by its colour, so Color must return what SetColor
    // stored.
    return sum == 0 && fields.Color(IdentificationField) != InvalidFieldColor;
}

std::string FieldName(int field) {
    switch (field) {
        case IdentificationField:
            return "Ідентифікаційні дані користувача";
        case LowerLimitField:
            return "Dmin";
        case UpperLimitField:
            return "Dmax";
        default:
            std::string name = "D";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "D" + std::string
            name += DecimalText(field);
            return name;
    }
}

std::int32_t SampleSizeRule(const InputFields& fields) {
    std::int32_t sampleSize = FewestSizes;
    // The highest enabled field decides even across gaps: with only field 18 enabled the result is
    // 18.
    for (int k = FirstOptionalField; k <= LastOptionalField; ++k)
        if (fields.Enabled(k)) sampleSize = k;
    return sampleSize;
}

}  // namespace brv
