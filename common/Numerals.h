#pragma once
// Whole numbers as text (counts, line and cell numbers, byte values): always
// plain ASCII digits, whatever the locale.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>

namespace brv {

template <std::integral Integer>
void AppendDecimal(std::string& out, Integer value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

template <std::integral Integer>
std::string DecimalText(Integer value) {
    std::string text;
    AppendDecimal(text, value);
    return text;
}

enum class HexCase { Lower, Upper };

// Appends `value` in hexadecimal digits, at least `digits` of them ("0b9").
inline void AppendHex(std::string& out, std::uint64_t value, int digits, HexCase letters) {
    char text[16];
    const char* const end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    const auto length = static_cast<int>(end - text);
    if (length < digits) out.append(static_cast<std::size_t>(digits - length), '0');
    for (const char* c = text; c != end; ++c) out += letters == HexCase::Upper && *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c;
}

// "0xB9", "0x00D8": "0x" and upper-case hexadecimal digits, at least `digits` of them.
inline std::string HexText(std::uint64_t value, int digits) {
    std::string out = "0x";
    AppendHex(out, value, digits, HexCase::Upper);
    return out;
}

}  // namespace brv
