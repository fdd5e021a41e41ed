#pragma once
#include <string>
#include <string_view>

#include "common/Checked.h"

namespace brv {

// Fixed notation with at most 8 significant digits and exactly `decimals`
// digits after the separator; half away from zero at the last kept digit;
// zero without sign; scientific form ("1,2345679E008") when the value has
// more than 8 integer digits, the exponent padded to `decimals` digits.
std::string FormatFixed(Extended value, int decimals, std::string_view separator);

}  // namespace brv
