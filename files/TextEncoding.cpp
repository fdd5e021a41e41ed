#include "TextEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace brv::files {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Windows-1251, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> Windows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// Letters of the Ukrainian and Russian alphabets by case, other letters, and
// everything else (digits, punctuation, symbols, U+FFFD), which ends a word.
enum class LetterKind { NotALetter, Other, Capital, Small };

LetterKind KindOf(char32_t c) {
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? LetterKind::Other : LetterKind::NotALetter;
    if (c >= 0x0410 && c <= 0x042F) return LetterKind::Capital;
    if (c >= 0x0430 && c <= 0x044F) return LetterKind::Small;
    switch (c) {
        case 0x0401:  // Ё
        case 0x0404:  // Є
        case 0x0406:  // І
        case 0x0407:  // Ї
        case 0x0490:  // Ґ
            return LetterKind::Capital;
        case 0x0451:
        case 0x0454:
        case 0x0456:
        case 0x0457:
        case 0x0491:
            return LetterKind::Small;
        case 0x00AA:  // ª
        case 0x00B5:  // µ
        case 0x00BA:  // º
            return LetterKind::Other;
        case 0x00D7:  // ×
        case 0x00F7:  // ÷
            return LetterKind::NotALetter;
        default:
            break;
    }
    // Latin-1 symbols, general punctuation up to the miscellaneous symbols and
    // arrows, CJK punctuation, and the specials (U+FFFD) are no letters.
    if (c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE00 && c <= 0xFFFF))
        return LetterKind::NotALetter;
    return LetterKind::Other;
}

}  // namespace

std::size_t CyrillicWordLetters(std::u32string_view text) {
    std::size_t letters = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (KindOf(text[i]) == LetterKind::NotALetter) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool allCapital = true, smallAfterFirst = true, cyrillic = true;
        for (; i < text.size(); ++i) {
            const LetterKind kind = KindOf(text[i]);
            if (kind == LetterKind::NotALetter) break;
            cyrillic = cyrillic && kind != LetterKind::Other;
            allCapital = allCapital && kind == LetterKind::Capital;
            if (i > start) smallAfterFirst = smallAfterFirst && kind == LetterKind::Small;
        }
        const std::size_t length = i - start;
        // Read as Windows-1251, a Latin-1 character in UTF-8 is a capital and
        // what follows it: "±" gives "В±", "ø" gives "Гё". Words of a capital
        // and one small letter, and single letters running into a symbol,
        // are what such misreadings make, not words.
        const bool capitalized = smallAfterFirst && KindOf(text[start]) == LetterKind::Capital;
        const bool stuckToSymbol = length == 1 && i < text.size() && text[i] >= 0x80;
        if (cyrillic && (allCapital || smallAfterFirst) && !(capitalized && length == 2) && !stuckToSymbol) letters += length;
    }
    return letters;
}

std::size_t AsciiPrefix(const char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

std::size_t ValidUtf8Prefix(std::string_view text) {
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        i += AsciiPrefix(bytes + i, size - i);
        if (i == size) break;
        const int length = Utf8Length(bytes + i, size - i);
        if (length <= 0) break;
        i += static_cast<std::size_t>(length);
    }
    return i;
}

char32_t Windows1251Char(unsigned char byte) { return byte < 0x80 ? char32_t{byte} : char32_t{Windows1251High[byte - 0x80u]}; }

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWindows1251AsUtf8(std::string_view bytes, std::string& out) {
    // Mostly digits and separators: ASCII goes over in runs.
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ascii = i;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        out.append(bytes.data() + i, ascii - i);
        if (ascii == bytes.size()) break;
        AppendUtf8(Windows1251Char(static_cast<unsigned char>(bytes[ascii])), out);
        i = ascii + 1;
    }
}

void DecodeUtf8(std::string_view utf8, std::u32string& out) {
    // Never more characters than bytes: write in place, then cut to length.
    out.resize(utf8.size());
    char32_t* put = out.data();
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {  // digits and separators, mostly
            *put++ = static_cast<unsigned char>(utf8[i++]);
            continue;
        }
        const Utf8Char c = FirstUtf8Char(utf8.data() + i, size - i);
        *put++ = c.Length > 0 ? c.Code : Replacement;
        i += c.Length > 0 ? static_cast<std::size_t>(c.Length) : 1;
    }
    out.resize(static_cast<std::size_t>(put - out.data()));
}

}  // namespace brv::files
