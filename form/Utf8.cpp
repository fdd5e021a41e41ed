/*
 * Converts through the files codec: decoding hands over the whole text, encoding appends one code
 * point at a time.
 */
#include "Utf8.h"

#include "files/TextEncoding.h"

namespace brv::form {

std::u32string FromUtf8(std::string_view utf8) {
    std::u32string text;
    files::DecodeUtf8(utf8, text);
    return text;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) files::AppendUtf8(c, out);
    return out;
}

}  // namespace brv::form
