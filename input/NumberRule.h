#pragma once
#include <cstdint>
#include <string_view>

#include "common/Checked.h"

namespace brv {

struct ParsedNumber {
    Extended Value = 0;         // 0 for a text that is not a number
    std::int32_t Position = 0;  // 0, or the 1-based position of the first wrong character
};

// Reads a text by the number rule: [blanks][sign]mantissa[exponent], '.' as
// the only decimal mark. Each element of the text is one typed character.
// The value may be infinite when the digits overflow even the extended range;
// storing it then raises the overflow.
ParsedNumber ParseNumber(std::u32string_view text);

}  // namespace brv
