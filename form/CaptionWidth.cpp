#include "CaptionWidth.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace brv::form {
namespace {

struct GlyphWidths {
    char32_t Code;
    std::uint8_t Font;  // 0 the layout font, 1 its fallback
    std::uint16_t Glyph;
    std::int32_t Advance[3];  // 1/64 px at 11, 13 and 16 px
};
struct KerningPair {
    std::uint32_t Pair;  // left glyph << 16 | right glyph
    std::int32_t Value;  // font units
};

#include "FontWidths.inc"

std::size_t SizeIndex(FontClass size) { return size == FontClass::Small ? 0 : size == FontClass::Medium ? 1 : 2; }

const GlyphWidths* Find(char32_t c) {
    const auto it =
        std::lower_bound(std::begin(Glyphs), std::end(Glyphs), c, [](const GlyphWidths& g, char32_t code) { return g.Code < code; });
    return it != std::end(Glyphs) && it->Code == c ? &*it : nullptr;
}

// The kerning between two glyphs of the layout font, in font units.
std::int32_t Kerning(std::uint32_t left, std::uint32_t right) {
    const std::uint32_t pair = left << 16 | right;
    const auto it = std::lower_bound(std::begin(KerningPairs), std::end(KerningPairs), pair,
                                     [](const KerningPair& k, std::uint32_t p) { return k.Pair < p; });
    return it != std::end(KerningPairs) && it->Pair == pair ? it->Value : 0;
}

// Font units to 1/64 px as the shaper scales positions: a 16.16 multiplier
// of the font's scale (the size in 1/64 px) per unit, rounded half up.
std::int64_t ScaledKerning(std::int32_t units, FontClass size) {
    const std::int64_t scale = std::int64_t{PixelSize(size)} * 64;
    const std::int64_t multiplier = (scale << 16) / LayoutUnitsPerEm;
    return (units * multiplier + 32768) >> 16;
}

}  // namespace

int CaptionWidth(std::u32string_view caption, FontClass size) {
    const std::size_t column = SizeIndex(size);
    std::int64_t width = 0;  // 1/64 px
    const GlyphWidths* previous = nullptr;
    for (char32_t c : caption) {
        const GlyphWidths* glyph = Find(c);
        if (!glyph) {
            width += MissingGlyphAdvance[column];
            previous = nullptr;
            continue;
        }
        width += glyph->Advance[column];
        // Kerning applies within a run of the layout font.
        if (previous && previous->Font == 0 && glyph->Font == 0) width += ScaledKerning(Kerning(previous->Glyph, glyph->Glyph), size);
        previous = glyph;
    }
    return static_cast<int>((width + 32) >> 6);
}

int CaptionWidth(std::string_view caption, FontClass size) {
    std::u32string text;
    for (std::size_t i = 0; i < caption.size();) {
        const auto byte = static_cast<unsigned char>(caption[i]);
        const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < caption.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(caption[i + static_cast<std::size_t>(k)]) & 0x3F);
        text += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return CaptionWidth(text, size);
}

}  // namespace brv::form
