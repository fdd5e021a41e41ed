// Writes the caption width table of the layout font: for every character the
// layout font or its fallback has, the advance at each layout font size as
// FreeType scales it for unhinted text (26.6 fixed point), and the layout
// font's kerning pairs in font units.
//
// Usage: brv-font-widths LAYOUT.ttf FALLBACK.ttf OUTPUT.inc
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int PixelSizes[] = {11, 13, 16};  // FontClass Small, Medium, Large

std::string Decimal(long long n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

struct Font {
    FT_Face Face = nullptr;
    // The unhinted advance of `glyph` at `pixels`, in 1/64 px.
    long Advance(FT_UInt glyph, int pixels) const {
        if (FT_Set_Char_Size(Face, pixels * 64, pixels * 64, 72, 72) || FT_Load_Glyph(Face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            return -1;
        // 16.16 to 26.6, truncated, as the text engine takes design advances.
        return Face->glyph->linearHoriAdvance >> 10;
    }
};

// The pairs of the 'kern' table's horizontal format-0 subtables, by glyph pair
// (left << 16 | right), in font units. Read here rather than through FreeType,
// which stops at a subtable's 16-bit length field: a large table overflows it,
// and text shaping reads every pair the pair count gives.
std::map<unsigned long, long> KerningTable(FT_Face face) {
    std::map<unsigned long, long> pairs;
    FT_ULong size = 0;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('k', 'e', 'r', 'n'), 0, nullptr, &size) || size < 4) return pairs;
    std::vector<unsigned char> table(size);
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('k', 'e', 'r', 'n'), 0, table.data(), &size)) return pairs;
    const auto u16 = [&](std::size_t at) -> unsigned { return at + 2 <= table.size() ? unsigned(table[at]) << 8 | table[at + 1] : 0u; };
    if (u16(0) != 0) return pairs;  // the Windows form: version 0
    const unsigned subtables = u16(2);
    std::size_t at = 4;
    for (unsigned t = 0; t < subtables && at + 14 <= table.size(); ++t) {
        const unsigned length = u16(at + 2), coverage = u16(at + 4);
        const bool horizontalFormat0 = (coverage & 0xFF07u) == 0x0001u;  // horizontal, not minimum, not cross-stream
        const unsigned count = u16(at + 6);
        if (horizontalFormat0)
            for (std::size_t i = 0, p = at + 14; i < count && p + 6 <= table.size(); ++i, p += 6) {
                const auto value = static_cast<short>(u16(p + 4));
                if (value != 0) pairs[static_cast<unsigned long>(u16(p)) << 16 | u16(p + 2)] = value;
            }
        // The last subtable may be longer than its length field says; earlier ones are what they say.
        at += horizontalFormat0 && t + 1 == subtables ? table.size() : length;
    }
    return pairs;
}

bool Open(FT_Library library, const char* path, Font& font) {
    if (FT_New_Face(library, path, 0, &font.Face)) {
        std::fputs("brv-font-widths: cannot read the font ", stderr);
        std::fputs(path, stderr);
        std::fputs("\n", stderr);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: brv-font-widths LAYOUT.ttf FALLBACK.ttf OUTPUT.inc\n", stderr);
        return 2;
    }
    // Released on every way out (with the faces it opened), so that a build under
    // LeakSanitizer does not stop here.
    struct Library {
        FT_Library Handle = nullptr;
        ~Library() {
            if (Handle) FT_Done_FreeType(Handle);
        }
    } freetype;
    if (FT_Init_FreeType(&freetype.Handle)) return 1;
    const FT_Library library = freetype.Handle;
    Font fonts[2];
    if (!Open(library, argv[1], fonts[0]) || !Open(library, argv[2], fonts[1])) return 1;

    // Every character either font draws, from the layout font when it has it.
    struct Entry {
        int Font;
        FT_UInt Glyph;
    };
    std::map<FT_ULong, Entry> characters;
    for (int f = 1; f >= 0; --f) {
        FT_UInt glyph = 0;
        for (FT_ULong c = FT_Get_First_Char(fonts[f].Face, &glyph); glyph != 0; c = FT_Get_Next_Char(fonts[f].Face, c, &glyph))
            characters[c] = {f, glyph};
    }

    std::string out;
    out += "// Generated at build time from the compiled-in fonts by brv-font-widths; do not edit.\n";
    out += "// Character, font (0 the layout font, 1 its fallback), glyph, advances at 11, 13 and 16 px in 1/64 px.\n";
    out += "constexpr GlyphWidths Glyphs[] = {\n";
    const auto advances = [&](const Font& font, FT_UInt glyph, std::string& line) {
        for (int px : PixelSizes) {
            const long a = font.Advance(glyph, px);
            if (a < 0) return false;
            line += ", ";
            line += Decimal(a);
        }
        return true;
    };
    for (const auto& [c, e] : characters) {
        std::string line = "    {" + Decimal(static_cast<long long>(c)) + ", " + Decimal(e.Font) + ", " + Decimal(e.Glyph) + ", {";
        std::string values;
        if (!advances(fonts[e.Font], e.Glyph, values)) {
            std::fputs(("brv-font-widths: cannot load glyph " + Decimal(e.Glyph) + "\n").c_str(), stderr);
            return 1;
        }
        line += values.substr(2) + "}},\n";
        out += line;
    }
    out += "};\n";
    // What the layout font draws for a character neither font has.
    std::string missing;
    if (!advances(fonts[0], 0, missing)) return 1;
    out += "constexpr std::int32_t MissingGlyphAdvance[3] = {" + missing.substr(2) + "};\n";
    out += "constexpr int LayoutUnitsPerEm = " + Decimal(fonts[0].Face->units_per_EM) + ";\n";

    // Kerning of the layout font, by glyph pair (left << 16 | right), in font units.
    out += "constexpr KerningPair KerningPairs[] = {\n";
    const std::map<unsigned long, long> pairs = KerningTable(fonts[0].Face);
    for (const auto& [pair, value] : pairs) out += "    {" + Decimal(static_cast<long long>(pair)) + "u, " + Decimal(value) + "},\n";
    if (pairs.empty()) out += "    {0u, 0},\n";
    out += "};\n";

    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fputs("brv-font-widths: cannot write ", stderr);
        std::fputs(argv[3], stderr);
        std::fputs("\n", stderr);
        return 1;
    }
    return 0;
}
