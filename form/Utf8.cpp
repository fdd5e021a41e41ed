#include "Utf8.h"

#include "files/TextEncoding.h"

namespace brv::form {
namespace {

// One character of UTF-8 at `i`, moving `i` past it; U+FFFD for a broken one.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) > s.size()) return U'\uFFFD';
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if ((byte(i) & 0xC0) != 0x80) return U'\uFFFD';
        c = c << 6 | (byte(i++) & 0x3F);
    }
    return c;
}

}  // namespace

std::u32string FromUtf8(std::string_view utf8) {
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) text += NextCodePoint(utf8, i);
    return text;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) files::AppendUtf8(c, out);
    return out;
}

}  // namespace brv::form
