#pragma once
// Stand-ins for the window in core tests: edit boxes with texts, enabled
// states and colours, and a recorder of result controls.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "common/Color.h"
#include "common/ResultView.h"
#include "input/InputFields.h"

namespace brv::test {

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

}  // namespace brv::test
