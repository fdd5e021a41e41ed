#pragma once
#include <cstdint>
#include <string>

#include "common/CalcState.h"
#include "input/InputFields.h"

namespace brv {

constexpr int IdentificationField = 26;
constexpr int LowerLimitField = 27;
constexpr int UpperLimitField = 28;
constexpr int FirstOptionalField = FewestSizes + 1;
constexpr int LastOptionalField = MostSizes;

// The name of a field in files, messages and for screen readers: "D1".."D25",
// "Ідентифікаційні дані користувача", "Dmin", "Dmax".
std::string FieldName(int field);

// Paints a field InvalidFieldColor for a non-zero code, clWindow for 0.
void MarkInputField(InputFields& fields, int field, std::int32_t code);

// Reads one number field (',' taken as '.') into target and slot, then paints it.
// Storing a value beyond the double range raises Overflow before the paint.
void ReadField(InputFields& fields, int field, double& target, std::int32_t& slot);

// The input step of a calculation; true when every field read is a number and
// the identification text is not empty.
bool ReadInputs(CalcState& state, InputFields& fields);

// The number of the highest enabled optional field, or FewestSizes when none is.
std::int32_t SampleSizeRule(const InputFields& fields);

}  // namespace brv
