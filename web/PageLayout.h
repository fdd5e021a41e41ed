#pragma once
// The window's controls as the page builds them: every control with its
// parent, place, size, caption and font, in the window's tab order.
#include <string>
#include <vector>

#include "web/CaptionWidth.h"

namespace brv::web {

enum class Kind { Group, Label, Edit, Check, Button, Picture, Image };

struct Control {
    std::string Name;
    Kind Type;
    std::string Parent;  // empty: the client area
    int Left, Top, Width, Height;
    std::string Caption;  // a label's or a box's caption, an edit's first text
    FontClass Size = FontClass::Small;
    bool Hidden = false;       // hidden until a calculation shows it
    std::string Picture = "";  // the formula a picture shows
    bool White = false;        // a label over the chart has a white background
};

// The controls in creation order (parents before children).
const std::vector<Control>& Layout();

// The index of `name` in Layout(), or -1.
int FindControl(std::string_view name);

// The tab order, by names.
const std::vector<std::string>& TabOrder();

// The size of the client area the controls fill.
constexpr int ClientWidth = 1361, ClientHeight = 698;
constexpr int ChartImageLeft = 16, ChartImageTop = 24, ChartImageWidth = 1129, ChartImageHeight = 505;

}  // namespace brv::web
