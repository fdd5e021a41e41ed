#pragma once
// The controls of the chart group box that lie over the chart image, in their
// stacking order (bottom to top), as the layout table gives them. The window
// builds them from that table and the chart renderer draws them from it, so
// both place and paint them alike.
#include <string>
#include <vector>

#include "form/Layout.h"
#include "render/Fonts.h"

namespace brv {

// Image3 in the chart group box.
using form::ChartImageHeight;
using form::ChartImageLeft;
using form::ChartImageTop;
using form::ChartImageWidth;

struct ChartControl {
    std::string Name;
    bool Picture;           // Image4, the scatter-field symbol; the others are labels
    int Left, Top, Height;  // a label's width follows its caption; the picture is 52 x 13
    std::string Caption;    // UTF-8; empty for the picture
    FontClass Size;
};

// z0..z10, Label82, Label83, Label84, Label85, Label86, Label87, Label99, Image4.
const std::vector<ChartControl>& ChartControls();

// The four labels of the results box that show the calculated values, each
// placed in its own inner box: Label95 (T), Label79 (mean), Label80 (S) and
// Label81 (6S), with their layout captions.
const std::vector<ChartControl>& ResultValueLabels();

}  // namespace brv
