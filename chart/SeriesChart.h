#pragma once
// The charts of a series, drawn on a Canvas at any size, so that the window,
// brv-report and the page show the same pixels: the X̄ chart and the S chart
// (points in reading order, each stage's centre line and control limits, the
// tolerance limits dashed on the X̄ chart, points that broke a rule in red
// with their rule numbers) and the histogram of the last stage's sizes with
// the normal curves for the within sigma and the overall S, and Dmin, Dmax.
//
// Texts (titles, axis labels, rule numbers) are not painted here: each comes
// with its box, placed by the layout font's advance widths, for the
// front-end to paint in that font. A long series stays readable: axis labels
// are thinned to what fits, and when the points outnumber the plot's pixel
// columns each column shows the range of the means of the batches it holds
// (the title says so), with the flagged batches marked in it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Canvas.h"
#include "common/Color.h"
#include "form/FontClass.h"
#include "series/Series.h"

namespace brv {

// Colours of the series charts.
namespace series_colors {
inline constexpr TColor Point = RgbColor(0, 0, 255);
inline constexpr TColor Join = RgbColor(150, 150, 235);
inline constexpr TColor Flagged = RgbColor(255, 0, 0);
inline constexpr TColor Centre = RgbColor(0, 140, 0);
inline constexpr TColor Limit = RgbColor(200, 0, 0);
inline constexpr TColor Tolerance = RgbColor(128, 0, 160);
inline constexpr TColor Grid = RgbColor(225, 225, 225);
inline constexpr TColor Stage = RgbColor(120, 120, 120);
inline constexpr TColor Bar = RgbColor(185, 205, 235);
inline constexpr TColor BarEdge = RgbColor(90, 110, 160);
inline constexpr TColor WithinCurve = RgbColor(200, 0, 0);
inline constexpr TColor OverallCurve = RgbColor(0, 130, 0);
}  // namespace series_colors

// A text over the chart, in the layout font, in its box (canvas pixels).
struct ChartText {
    std::string Text;  // UTF-8
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TColor Color = clBlack;
    FontClass Size = FontClass::Small;
    bool Opaque = false;  // on a white box, over whatever lies under it
};

struct SeriesChart {
    explicit SeriesChart(int width, int height) : Pixels(width, height) {}

    Canvas Pixels;
    std::vector<ChartText> Texts;
    // The plot area, and the values at its top and bottom rows (for the
    // histogram: the sizes at its left and right columns).
    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
    double ValueAtTop = 0, ValueAtBottom = 0, ValueAtLeft = 0, ValueAtRight = 0;
    std::size_t Points = 0;
    bool Ranges = false;  // more points than columns: each column the range of several

    // The row of a value, as every line and point of the chart is placed.
    int RowOf(double value) const;
    // The column of a point (its centre, or its column when Ranges).
    int ColumnOf(std::size_t point) const;
    // The column of a size on the histogram.
    int ColumnOfSize(double size) const;
};

inline constexpr int SmallestChartWidth = 320, SmallestChartHeight = 160;
// The charts' full size: brv-report's PNG files, and the page where it has the room.
inline constexpr int SeriesChartWidth = 1129, MeanChartHeight = 420, SChartHeight = 300, HistogramHeight = 380;

// The X̄ chart of `series` at width × height (at least the smallest size).
SeriesChart DrawMeanChart(const series::Series& series, int width, int height, std::string_view separator);
// The S chart.
SeriesChart DrawSChart(const series::Series& series, int width, int height, std::string_view separator);
// The histogram of the last stage's sizes (as the set kept them) with its normal curves.
SeriesChart DrawHistogram(const series::Series& series, int width, int height, std::string_view separator);

}  // namespace brv
