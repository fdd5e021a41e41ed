#include "VisibleText.h"

#include <algorithm>

#include "common/Utf8.h"

namespace brv {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += HexDigits[(value >> shift) & 15];
}

}  // namespace

std::size_t Utf8CharacterAt(std::string_view text, char32_t& code) {
    if (text.empty()) return 0;
    const Utf8Char c = FirstUtf8Char(text.data(), text.size());
    code = c.Code;
    return c.Length > 0 ? static_cast<std::size_t>(c.Length) : 0;
}

bool ActsInsteadOfShowing(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case 0x061C:  // Arabic letter mark
        case 0x200E:  // left-to-right mark
        case 0x200F:  // right-to-left mark
        case 0x2028:  // line separator
        case 0x2029:  // paragraph separator
            return true;
        default:
            return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    }
}

void AppendCharacterEscape(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += "\\x";
        AppendHex(out, static_cast<unsigned>(c), 2);
    } else {
        out += "\\u";
        AppendHex(out, static_cast<unsigned>(c), 4);
    }
}

void AppendVisible(std::string& out, std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
        out.append(text);  // the sizes and most names: nothing to escape
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        const std::size_t length = Utf8CharacterAt(text.substr(i), code);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(text[i]), 2);
            ++i;
            continue;
        }
        if (ActsInsteadOfShowing(code))
            AppendCharacterEscape(code, out);
        else
            out.append(text.substr(i, length));
        i += length;
    }
}

std::string Visible(std::string_view text) {
    std::string out;
    AppendVisible(out, text);
    return out;
}

}  // namespace brv
