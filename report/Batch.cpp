/*
 * Builds the one-line messages that explain a refused batch. Quoted makes a text from the input
 * fit to stand inside such a message, and Refusal::Text puts the place in the file before the
 * finished message.
 */
#include "Batch.h"

#include <charconv>

#include "report/DecimalText.h"
#include "report/TextEncoding.h"

namespace brv::report {
namespace {

constexpr std::size_t QuotedCharacters = 64;

// \xHH for one byte's worth, \uHHHH for the rest.
void AppendEscape(char32_t c, std::string& out) {
    const int width = c < 0x80 ? 2 : 4;
    out += c < 0x80 ? "\\x" : "\\u";
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(c), 16).ptr;
    out.append(static_cast<std::size_t>(width) - static_cast<std::size_t>(end - digits), '0');
    out.append(digits, end);
}

}  // namespace

std::string Refusal::Text() const {
    std::string out = File;
    out += ':';
    out += DecimalText(Line);
    if (Cell != 0) {
        out += ':';
        out += DecimalText(Cell);
    }
    out += ": ";
    out += Message;
    return out;
}

std::string Quoted(std::string_view utf8) {
    std::u32string characters;
    DecodeUtf8(utf8, characters);
    std::string out = "\"";
    std::size_t count = 0;
    for (const char32_t c : characters) {
        // The limit counts decoded characters, not bytes or escapes. A text of exactly 64 is kept
        // whole; the 65th character triggers the cut.
        if (count++ == QuotedCharacters) return out + "\"...";
        switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
                    AppendEscape(c, out);
                else
                    AppendUtf8(c, out);
        }
    }
    return out + "\"";
}

}  // namespace brv::report
