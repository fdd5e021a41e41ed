#pragma once
// The window's controls in a second arrangement, for screens narrower than
// the window and for touch screens: one column of the window's boxes, each
// as wide as the screen allows, the fields of a box in a grid of cells, every
// field and check box at least a finger's size, and the chart scaled to the
// width. Computed from the layout table (form/Layout.h): a cell is one of the
// window's rows (the field with the labels and the check box beside it) with
// the window's offsets between them; the results' boxes keep their insides;
// the chart keeps its layout pixels and is scaled as a whole.
#include <string_view>
#include <vector>

namespace brv::form {

// The smallest width and height a control is touched at (CSS pixels).
constexpr int TouchSize = 44;
// Below this width the window's arrangement, scaled to fit, would make its
// 11-pixel captions smaller than 8 pixels: the compact arrangement takes over.
constexpr int CompactBelowWidth = 990;
// The narrowest screen the compact arrangement is made for: a small phone.
constexpr int NarrowestWidth = 320;

// The client area's children in the compact arrangement, top to bottom.
inline constexpr std::string_view CompactOrder[] = {"GroupBox1", "GroupBox8", "GroupBox4", "BitBtn1", "GroupBox2", "GroupBox3"};

struct Placement {
    std::string_view Name;
    // In the parent's coordinates, as in the layout table; a label's width is its caption's.
    int Left, Top, Width, Height;
};

struct CompactArrangement {
    int Width, Height;  // the client area's
    // Every control of the layout table, in the table's order.
    std::vector<Placement> Controls;
    // The chart image's place in GroupBox3 and its width, its aspect kept:
    // the chart (Image3 and the captions over it, in the window's coordinates
    // of GroupBox3) is drawn scaled by ChartScale() and moved to there.
    int ChartLeft, ChartTop, ChartWidth;
    double ChartScale() const;
};

// The arrangement for a client area `width` CSS pixels wide (at least NarrowestWidth is assumed).
CompactArrangement ArrangeCompact(int width);

}  // namespace brv::form
