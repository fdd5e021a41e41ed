#pragma once
// The one UTF-8 decoder of the program, strict as the standard is: no
// overlong forms, no surrogates, nothing above U+10FFFF. Everything that
// reads UTF-8 (the batch reader, the form's texts, caption widths, the text
// shown on a terminal or in a report) takes its characters from here.
#include <cstddef>

namespace brv {

// The well-formed UTF-8 character at the start of bytes (size > 0): its
// length, 1 to 4, and its code point. Length 0 when the first byte starts
// none (a continuation byte, an overlong form, a surrogate, beyond U+10FFFF),
// -1 when the bytes are a good start cut short by their end.
struct Utf8Char {
    int Length;
    char32_t Code;
};

inline Utf8Char FirstUtf8Char(const char* bytes, std::size_t size) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x80) return {1, b};
    // The lead byte gives the number of continuation bytes, the bits it
    // carries, and the bounds of the first continuation byte: narrower after
    // E0 and F0 (no overlong forms), ED (no surrogates) and F4 (nothing above U+10FFFF).
    int extra = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        code = b & 0x0Fu;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        code = b & 0x07u;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return {0, 0};
    }
    for (int k = 1; k <= extra; ++k) {
        if (static_cast<std::size_t>(k) >= size) return {-1, 0};
        const auto next = static_cast<unsigned char>(bytes[k]);
        if (next < low || next > high) return {0, 0};
        low = 0x80;
        high = 0xBF;
        code = code << 6 | (next & 0x3Fu);
    }
    return {extra + 1, code};
}

}  // namespace brv
