/*
 * Turns the limits and sizes held in CalcState into an axis range and scale, then draws the axis
 * and places its labels through the ResultView. SizeToX uses the AxisMin and AxisScale that
 * PrepareChart stores, so it has meaning only after that call. TickX needs the width alone; both
 * keep 100 pixels free on the left and 120 on the right.
 */
#include "Axis.h"

#include <string>
#include <string_view>

#include "chart/Grafika.h"
#include "common/Checked.h"
#include "stats/FormatFixed.h"

namespace brv {

int SizeToX(const CalcState& state, double v) { return RoundToPixel((Extended{v} - state.AxisMin) * state.AxisScale + 100); }

int TickX(int k, int width) {
    const int span = width - 220;
    if (k == 0) return 100;
    if (k == 10) return width - 120;
    return 100 + RoundToPixel(Extended(k * span) / 10);
}

void PrepareChart(CalcState& s, Canvas& image, ResultView& view, std::string_view separator) {
    const int width = image.Width();
    const int imageLeft = view.Left("Image3");
    const int n = s.SampleSize;

    image.FillRect(0, 0, width, image.Height());
    s.AxisBaseline = 250;

    // Slots 1 to 4 take the limits and the sizes follow from slot 5, so the loops below run to n +
    // 4.
    s.RangeValues.fill(0);
    s.RangeValues[1] = s.LowerLimit;
    s.RangeValues[2] = s.UpperLimit;
    s.RangeValues[3] = s.ScatterLow;
    s.RangeValues[4] = s.ScatterHigh;
    for (int i = 1; i <= n; ++i) s.RangeValues[static_cast<std::size_t>(i + 4)] = s.Sizes[static_cast<std::size_t>(i)];

    // Only positive candidates widen the range; the start value counts whatever its sign.
    s.AxisMin = s.RangeValues[1];
    for (int i = 1; i <= n + 4; ++i) {
        const double v = s.RangeValues[static_cast<std::size_t>(i)];
        if (v > 0 && v < s.AxisMin) s.AxisMin = v;
    }
    s.AxisMax = s.RangeValues[1];
    for (int i = 1; i <= n + 4; ++i) {
        const double v = s.RangeValues[static_cast<std::size_t>(i)];
        if (v > 0 && v > s.AxisMax) s.AxisMax = v;
    }
    // AxisMin lands on x = 100 and AxisMax on width - 120. At width 1129 and a range of 20 to 21
    // the scale is 909, so 20.5 gives 554.5 and SizeToX rounds it to the even 554.
    s.AxisScale = StoreDouble(Divide(width - 220, Extended{s.AxisMax} - s.AxisMin));

    DrawAxis(image, 30, width - 30, s.AxisBaseline);
    for (int k = 0; k <= 10; ++k) DrawTick(image, TickX(k, width), s.AxisBaseline);

    static constexpr std::string_view TickLabels[] = {"z0", "z1", "z2", "z3", "z4", "z5", "z6", "z7", "z8", "z9", "z10"};
    for (int k = 0; k <= 10; ++k) {
        const Extended value = k == 0 ? Extended{s.AxisMin} : (Extended{s.AxisMax} - s.AxisMin) * k / 10 + s.AxisMin;
        const std::string_view label = TickLabels[k];
        if (view.WantsCaption(label)) view.SetCaption(label, FormatFixed(value, 2, separator));
        // Half the caption's width centres the label on its tick, so the caption has to be set
        // before Width is asked.
        view.SetLeft(label, imageLeft + TickX(k, width) - RoundToPixel(Extended(view.Width(label)) / 2));
        view.SetTop(label, s.AxisBaseline + 32);
        view.Show(label);
    }

    view.SetTop("Label86", s.AxisBaseline + 30);
    view.Show("Label86");
    view.SetTop("Label87", s.AxisBaseline + 34);
    view.Show("Label87");
}

}  // namespace brv
