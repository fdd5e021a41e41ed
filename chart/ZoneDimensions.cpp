/*
 * Draws the dimension lines below the chart axis and places their captions. The smallest and
 * largest sizes are found first and stored in the shared state, since they decide whether the
 * reject zones appear. One loop then draws each zone from a table. Limits, scatter bounds, axis
 * scale and baseline must already be set.
 */
#include "ZoneDimensions.h"

#include <string_view>

#include "chart/Axis.h"
#include "chart/Grafika.h"
#include "common/Checked.h"

namespace brv {

// Halves and rounds once, from unrounded positions. With AxisMin 10, scale 50, a 12, b 14 and
// width 40: (6 * 50 + 200 - 40) / 2 = 230, plus imageLeft.
int CaptionLeft(const CalcState& s, double a, double b, int width, int imageLeft) {
    return RoundToPixel(((Extended{a} + b - 2 * Extended{s.AxisMin}) * s.AxisScale + 200 - width) / 2) + imageLeft;
}

void DrawZoneDimensions(CalcState& s, Canvas& image, ResultView& view) {
    const auto size = [&](int i) { return s.Sizes[static_cast<std::size_t>(i)]; };
    s.SmallestSize = size(1);
    // Entries of zero or less are passed over, so an empty field cannot become the minimum.
    for (int i = 1; i <= s.SampleSize; ++i)
        if (size(i) > 0 && size(i) < s.SmallestSize) s.SmallestSize = size(i);
    s.LargestSize = size(1);
    for (int i = 1; i <= s.SampleSize; ++i)
        if (size(i) > 0 && size(i) > s.LargestSize) s.LargestSize = size(i);

    // Caption is the control moved and shown; WidthOf is only measured for centring.
    struct Zone {
        bool Drawn;
        double From, To;
        int LineOffset;
        double FirstExtension, SecondExtension;
        int ExtensionEnd;
        std::string_view Caption, WidthOf;
        int CaptionOffset;
    };
    // Reject rows share offset 105 with the row between the limits, continuing its line outwards.
    const Zone zones[] = {
        {true, s.LowerLimit, s.UpperLimit, 70, s.LowerLimit, s.UpperLimit, 75, "Label82", "Label82", 71},
        {true, s.LowerLimit, s.UpperLimit, 105, s.LowerLimit, s.UpperLimit, 110, "Label99", "Label99", 109},
        {true, s.ScatterLow, s.ScatterHigh, 140, s.ScatterLow, s.ScatterHigh, 145, "Image4", "Label83", 144},
        {s.SmallestSize < s.LowerLimit, s.SmallestSize, s.LowerLimit, 105, s.SmallestSize, s.LowerLimit, 110, "Label85", "Label85", 109},
        {s.LargestSize > s.UpperLimit, s.UpperLimit, s.LargestSize, 105, s.LargestSize, s.UpperLimit, 110, "Label84", "Label84", 109},
    };

    image.pen().Color = clBlack;
    const int imageLeft = view.Left("Image3");
    const int base = s.AxisBaseline;
    for (const Zone& z : zones) {
        if (!z.Drawn) continue;
        DrawDimensionLine(image, SizeToX(s, z.From), SizeToX(s, z.To), base + z.LineOffset);
        for (const double e : {z.FirstExtension, z.SecondExtension}) {
            const int x = SizeToX(s, e);
            DrawSolidLine(image, x, base, x, base + z.ExtensionEnd);
        }
        view.SetLeft(z.Caption, CaptionLeft(s, z.From, z.To, view.Width(z.WidthOf), imageLeft));
        view.SetTop(z.Caption, base + z.CaptionOffset);
        view.Show(z.Caption);
    }
}

}  // namespace brv
