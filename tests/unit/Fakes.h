#pragma once
// Stand-ins for the window in core tests: edit boxes with texts, enabled
// states and colours, and a recorder of result controls.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chart/Canvas.h"
#include "common/Color.h"
#include "common/ResultView.h"
#include "input/InputFields.h"

namespace brv::test {

// Names each row of a parameterised case table after its Name.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
        return row.param.Name;
    }
};

// The name of tick label k, "z0".."z10" (built by appending: GCC 12 at -O3
// warns falsely, -Wrestrict, on "literal" + std::string).
inline std::string TickLabel(int k) {
    std::string name = "z";
    name += std::to_string(k);
    return name;
}

// The window's default texts: D1..D25, identification, Dmin, Dmax.
inline const std::array<const char*, 28> DefaultTexts{
    "20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35", "20,35",
    "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50", "20,60", "20,60",
    "20,70", "20,75", "20,80", "21,00", "20,55", "", "20,00", "20,70"};

inline std::u32string U32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

class FakeFields : public InputFields {
public:
    FakeFields() {
        for (int f = 1; f <= 28; ++f) {
            text[static_cast<std::size_t>(f)] = DefaultTexts[static_cast<std::size_t>(f - 1)];
            enabled[static_cast<std::size_t>(f)] = true;
            color[static_cast<std::size_t>(f)] = clWindow;
        }
    }
    // Switches the optional fields above n off, as the check boxes do.
    void UseSizes(int n) {
        for (int f = 16; f <= 25; ++f) {
            enabled[static_cast<std::size_t>(f)] = f <= n;
            if (f > n) text[static_cast<std::size_t>(f)].clear();
        }
    }
    std::string& Text8(int f) { return text[static_cast<std::size_t>(f)]; }

    std::u32string Text(int f) const override { return U32(text[static_cast<std::size_t>(f)]); }
    bool Enabled(int f) const override { return enabled[static_cast<std::size_t>(f)]; }
    TColor Color(int f) const override { return color[static_cast<std::size_t>(f)]; }
    void SetColor(int f, TColor c) override {
        color[static_cast<std::size_t>(f)] = c;
        ++paints[static_cast<std::size_t>(f)];
    }

    std::array<std::string, 29> text{};
    std::array<bool, 29> enabled{};
    std::array<TColor, 29> color{};
    std::array<int, 29> paints{};
};

// Records what the stages do to result controls. Widths come from `widths`
// (the layout widths by default), Image3 sits at Left 16.
class RecorderView : public ResultView {
public:
    struct Control {
        std::string Caption;
        int Left = 0, Top = 0;
        bool Visible = false;
    };
    std::map<std::string, int, std::less<>> widths{
        {"Label82", 9}, {"Label99", 103}, {"Label85", 122}, {"Label84", 106}, {"Label83", 7}, {"Image4", 52}};
    std::map<std::string, Control, std::less<>> controls;
    std::vector<std::string> shown;  // in order

    void SetCaption(std::string_view c, const std::string& caption) override { controls[std::string(c)].Caption = caption; }
    int Left(std::string_view c) const override {
        if (c == "Image3") return 16;
        auto it = controls.find(c);
        return it == controls.end() ? 0 : it->second.Left;
    }
    int Width(std::string_view c) const override {
        auto it = widths.find(c);
        return it == widths.end() ? 0 : it->second;
    }
    void SetLeft(std::string_view c, int left) override { controls[std::string(c)].Left = left; }
    void SetTop(std::string_view c, int top) override { controls[std::string(c)].Top = top; }
    void Show(std::string_view c) override {
        controls[std::string(c)].Visible = true;
        shown.emplace_back(c);
    }
    const Control& operator[](std::string_view c) const { return controls.find(c)->second; }
    bool Visible(std::string_view c) const {
        auto it = controls.find(c);
        return it != controls.end() && it->second.Visible;
    }
};

// Pixels of a canvas as (x, y) pairs, and the documented shapes of the
// chart figures to compare them with.
using PixelSet = std::set<std::pair<int, int>>;
constexpr std::uint32_t WhiteArgb = 0xFFFFFFFFu;
constexpr std::uint32_t BlackArgb = 0xFF000000u;
constexpr std::uint32_t RedArgb = 0xFFFF0000u;
constexpr std::uint32_t BlueArgb = 0xFF0000FFu;

// Every pixel that is not white.
inline PixelSet PaintedPixels(const Canvas& c) {
    PixelSet out;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) != WhiteArgb) out.emplace(x, y);
    return out;
}

inline PixelSet PixelsOfColour(const Canvas& c, std::uint32_t argb) {
    PixelSet out;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) == argb) out.emplace(x, y);
    return out;
}

// Row y, columns from..to, both included.
inline void AddRow(PixelSet& s, int y, int from, int to) {
    for (int x = from; x <= to; ++x) s.emplace(x, y);
}
// Column x, rows from..to, both included.
inline void AddColumn(PixelSet& s, int x, int from, int to) {
    for (int y = from; y <= to; ++y) s.emplace(x, y);
}

inline PixelSet Clipped(const PixelSet& s, int width, int height) {
    PixelSet out;
    for (const auto& [x, y] : s)
        if (x >= 0 && x < width && y >= 0 && y < height) out.emplace(x, y);
    return out;
}

// The dimension line from X1 to X2 on row Y: the main segment (X1..X2-1, or
// X2+1..X1 when reversed), and strokes 3..12, 7..13 and 11..15 pixels right
// of X1 and 4..13, 8..14 and 12..16 pixels left of X2 on rows Y-+1, 2, 3.
inline PixelSet DimensionLinePixels(int X1, int X2, int Y) {
    PixelSet s;
    if (X1 < X2) AddRow(s, Y, X1, X2 - 1);
    if (X1 > X2) AddRow(s, Y, X2 + 1, X1);
    for (int side : {-1, 1}) {
        AddRow(s, Y + side, X1 + 3, X1 + 12);
        AddRow(s, Y + 2 * side, X1 + 7, X1 + 13);
        AddRow(s, Y + 3 * side, X1 + 11, X1 + 15);
        AddRow(s, Y + side, X2 - 13, X2 - 4);
        AddRow(s, Y + 2 * side, X2 - 14, X2 - 8);
        AddRow(s, Y + 3 * side, X2 - 16, X2 - 12);
    }
    return s;
}

// The round marker centred on (X, Y): 15 rows 5, 9, 11, 13, 13, 15, 15, 15,
// 15, 15, 13, 13, 11, 9 and 5 pixels wide.
inline PixelSet DiscPixels(int X, int Y) {
    constexpr int widths[15] = {5, 9, 11, 13, 13, 15, 15, 15, 15, 15, 13, 13, 11, 9, 5};
    PixelSet s;
    for (int row = 0; row < 15; ++row) AddRow(s, Y - 7 + row, X - widths[row] / 2, X + widths[row] / 2);
    return s;
}

inline void Merge(PixelSet& into, const PixelSet& from) { into.insert(from.begin(), from.end()); }

// Equal sets, or a failure naming the first few missing and extra pixels.
inline ::testing::AssertionResult SamePixels(const PixelSet& actual, const PixelSet& expected) {
    std::vector<std::pair<int, int>> missing, extra;
    for (const auto& p : expected)
        if (!actual.count(p)) missing.push_back(p);
    for (const auto& p : actual)
        if (!expected.count(p)) extra.push_back(p);
    if (missing.empty() && extra.empty()) return ::testing::AssertionSuccess();
    std::ostringstream out;
    const auto list = [&out](const char* what, const std::vector<std::pair<int, int>>& v) {
        out << v.size() << " " << what << ":";
        for (std::size_t i = 0; i < v.size() && i < 12; ++i) out << " (" << v[i].first << "," << v[i].second << ")";
        out << "\n";
    };
    list("missing", missing);
    list("extra", extra);
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace brv::test
