#pragma once
// Whole numbers as text (line and cell numbers, counts): always plain ASCII
// digits, whatever the locale.
#include <charconv>
#include <concepts>
#include <string>

namespace brv::report {

template <std::integral Integer>
std::string DecimalText(Integer value) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace brv::report
