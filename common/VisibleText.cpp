/*
 * Makes text printable by walking it one UTF-8 character at a time. AppendVisible gets the next
 * character from Utf8CharacterAt and copies it, or passes it to AppendCharacterEscape when
 * ActsInsteadOfShowing picks it out. A length of 0 marks a byte that starts no character.
 */
#include "VisibleText.h"

#include <algorithm>

#include "common/Numerals.h"
#include "common/Utf8.h"

namespace brv {

std::size_t Utf8CharacterAt(std::string_view text, char32_t& code) {
    if (text.empty()) return 0;
    const Utf8Char c = FirstUtf8Char(text.data(), text.size());
    code = c.Code;
    // A character cut short by the end of the text (-1) becomes 0 too, so callers have one failure
    // case.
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
        AppendHex(out, c, 2, HexCase::Lower);
    } else {
        out += "\\u";
        AppendHex(out, c, 4, HexCase::Lower);
    }
}

void AppendVisible(std::string& out, std::string_view text) {
    // Bytes from 0x80 up fail this test whether char is signed (negative) or unsigned (above
    // 0x7F).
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
            AppendHex(out, static_cast<unsigned char>(text[i]), 2, HexCase::Lower);
            // Only one byte is passed over, so E2 80 41 gives \xe2, \x80 and then a plain A.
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
