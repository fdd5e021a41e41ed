#include "CaptionWidth.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "files/TextEncoding.h"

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
    files::DecodeUtf8(caption, text);
    return CaptionWidth(text, size);
}

}  // namespace brv::form
