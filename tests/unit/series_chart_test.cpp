// The series charts' pixels: centre lines, control limits and tolerance
// limits at the rows the chart's scale gives (and only there), points blue
// and flagged points red with their rule numbers, stage boundaries, a long
// series drawn as per-column ranges with its labels thinned, and the
// histogram's bars, limits and normal curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/SeriesChart.h"
#include "series/Rules.h"
#include "series/Series.h"

namespace brv {
namespace {

using series::BatchFigures;
using series::SeriesSet;

std::uint32_t Argb(TColor color) { return ColorToArgb(color); }

BatchFigures Batch(int n, double mean, double s) {
    BatchFigures f;
    f.N = n, f.Mean = mean, f.S = s;
    f.SquaredDeviations = Extended(n - 1) * s * s;
    return f;
}

// Ten batches of 20 about 20.00 with S 0.01 (limits about ±0.0068), the
// seventh far above: rule 1 there.
SeriesSet TenBatches() {
    SeriesSet set;
    const double means[] = {19.999, 20.001, 20.000, 19.998, 20.002, 20.000, 20.030, 19.999, 20.001, 20.000};
    for (std::size_t i = 0; i < std::size(means); ++i) set.Add(19.95, 20.05, "", Batch(20, means[i], 0.01), i);
    set.Finish();
    return set;
}

TEST(SeriesChart, MeanChartLinesSitAtTheirRows) {
    const SeriesSet set = TenBatches();
    const series::Series& s = set[0];
    const series::Stage& stage = s.Stages[0];
    ASSERT_TRUE(series::HasRule(s.Points[6].Rules, 1));
    const SeriesChart chart = DrawMeanChart(s, 800, 300, ",");
    EXPECT_FALSE(chart.Ranges);
    EXPECT_EQ(chart.RowOf(chart.ValueAtTop), chart.PlotTop);
    EXPECT_EQ(chart.RowOf(chart.ValueAtBottom), chart.PlotBottom);
    // Right of the last point, where nothing else is drawn: the centre line and both limits, one pixel thick.
    const int x = chart.PlotRight - 3;
    const series::PointFigures f = series::FiguresAt(stage, s.Points[9]);
    for (const auto& [value, color] : {std::pair{stage.GrandMean, series_colors::Centre}, std::pair{f.MeanLow, series_colors::Limit},
                                       std::pair{f.MeanHigh, series_colors::Limit}}) {
        const int y = chart.RowOf(value);
        EXPECT_EQ(chart.Pixels.Pixel(x, y), Argb(color)) << value;
        EXPECT_NE(chart.Pixels.Pixel(x, y - 1), Argb(color)) << value;
        EXPECT_NE(chart.Pixels.Pixel(x, y + 1), Argb(color)) << value;
    }
    // The tolerance limits dashed: six pixels on, four off from the plot's left edge.
    for (const double limit : {19.95, 20.05}) {
        const int y = chart.RowOf(limit);
        for (int dx = 1; dx <= 10; ++dx)
            EXPECT_EQ(chart.Pixels.Pixel(chart.PlotLeft + dx, y) == Argb(series_colors::Tolerance), dx <= 6) << limit << " " << dx;
    }
    // Points blue, the seventh red, with "1" above it in red.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(chart.Pixels.Pixel(chart.ColumnOf(i), chart.RowOf(s.Points[i].Mean)),
                  Argb(i == 6 ? series_colors::Flagged : series_colors::Point))
            << i;
    bool labelled = false;
    for (const ChartText& t : chart.Texts)
        labelled = labelled || (t.Text == "1" && t.Color == series_colors::Flagged && t.Top + t.Height <= chart.RowOf(s.Points[6].Mean) &&
                                t.Left <= chart.ColumnOf(6) && chart.ColumnOf(6) < t.Left + t.Width);
    EXPECT_TRUE(labelled);
    // The axes.
    EXPECT_EQ(chart.Pixels.Pixel(chart.PlotLeft, chart.PlotTop + 5), Argb(clBlack));
    EXPECT_EQ(chart.Pixels.Pixel(chart.PlotLeft + 5, chart.PlotBottom), Argb(clBlack));
}

TEST(SeriesChart, SChartLimitsFollowEachBatchsSize) {
    SeriesSet set;
    const int sizes[] = {15, 25, 15, 25, 20, 20};
    for (std::size_t i = 0; i < std::size(sizes); ++i) set.Add(19.95, 20.05, "", Batch(sizes[i], 20.0, i == 3 ? 0.03 : 0.01), i);
    set.Finish();
    const series::Series& s = set[0];
    const SeriesChart chart = DrawSChart(s, 600, 240, ".");
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
        const series::PointFigures f = series::FiguresAt(s.Stages[0], s.Points[i]);
        // Halfway between the point and the right end of its share of the columns.
        const int right = i + 1 == s.Points.size() ? chart.PlotRight : (chart.ColumnOf(i) + chart.ColumnOf(i + 1)) / 2;
        const int x = (chart.ColumnOf(i) + 4 + right) / 2;
        EXPECT_EQ(chart.Pixels.Pixel(x, chart.RowOf(f.SHigh)), Argb(series_colors::Limit)) << i;
        EXPECT_EQ(chart.Pixels.Pixel(x, chart.RowOf(f.SCenter)), Argb(series_colors::Centre)) << i;
        EXPECT_EQ(chart.Pixels.Pixel(chart.ColumnOf(i), chart.RowOf(s.Points[i].S)),
                  Argb(s.Points[i].SOutside ? series_colors::Flagged : series_colors::Point))
            << i;
    }
    EXPECT_TRUE(s.Points[3].SOutside);
    // A batch of 25 has narrower limits than one of 15.
    EXPECT_LT(chart.RowOf(series::FiguresAt(s.Stages[0], s.Points[0]).SHigh),
              chart.RowOf(series::FiguresAt(s.Stages[0], s.Points[1]).SHigh));
}

TEST(SeriesChart, StagesAreMarkedAndKeepTheirOwnCentres) {
    SeriesSet set;
    for (int i = 0; i < 12; ++i)
        set.Add(19.95, 20.05, i < 6 ? "" : "після наладки", Batch(20, i < 6 ? 20.0 + 0.001 * (i % 2) : 20.02 - 0.001 * (i % 2), 0.01), i);
    set.Finish();
    const series::Series& s = set[0];
    const SeriesChart chart = DrawMeanChart(s, 900, 300, ",");
    const int boundary = (chart.ColumnOf(5) + chart.ColumnOf(6)) / 2;
    EXPECT_EQ(chart.Pixels.Pixel(boundary, chart.PlotTop), Argb(series_colors::Stage));
    EXPECT_EQ(chart.Pixels.Pixel(boundary, chart.PlotTop + 7), Argb(clWhite));  // dashed
    EXPECT_EQ(chart.Pixels.Pixel(chart.ColumnOf(2) + 3, chart.RowOf(s.Stages[0].GrandMean)), Argb(series_colors::Centre));
    EXPECT_EQ(chart.Pixels.Pixel(chart.PlotRight - 2, chart.RowOf(s.Stages[1].GrandMean)), Argb(series_colors::Centre));
    bool named = false;
    for (const ChartText& t : chart.Texts) named = named || (t.Text == "після наладки" && t.Left > boundary);
    EXPECT_TRUE(named);
}

TEST(SeriesChart, LongSeriesShowsRangesAndThinsItsLabels) {
    SeriesSet set;
    for (std::size_t i = 0; i < 5000; ++i)
        set.Add(19.95, 20.05, "", Batch(20, 20.0 + 0.003 * std::sin(1.3 * static_cast<double>(i)) + (i == 3001 ? 0.03 : 0.0), 0.01), i);
    set.Finish();
    const series::Series& s = set[0];
    const SeriesChart chart = DrawMeanChart(s, 800, 300, ",");
    EXPECT_TRUE(chart.Ranges);
    bool said = false;
    for (const ChartText& t : chart.Texts) said = said || t.Text.find("розмах середніх") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(chart.Pixels.Pixel(chart.ColumnOf(3001), chart.RowOf(s.Points[3001].Mean)), Argb(series_colors::Flagged));
    std::size_t flagged = 0;
    for (std::size_t i = 0; i < s.Points.size(); ++i) flagged += s.Points[i].Rules != 0;
    EXPECT_LT(flagged, 10u);
    // Every column between the first and last point holds a range of means.
    for (int x = chart.ColumnOf(0); x <= chart.ColumnOf(4999); x += 37) {
        bool point = false;
        for (int y = chart.PlotTop; y < chart.PlotBottom; ++y) point = point || chart.Pixels.Pixel(x, y) == Argb(series_colors::Point);
        EXPECT_TRUE(point) << x;
    }
    // No two texts cover each other below the plot.
    std::vector<const ChartText*> below;
    for (const ChartText& t : chart.Texts)
        if (t.Top > chart.PlotBottom) below.push_back(&t);
    EXPECT_GE(below.size(), 4u);
    EXPECT_LE(below.size(), 16u);
    for (std::size_t i = 0; i < below.size(); ++i)
        for (std::size_t j = i + 1; j < below.size(); ++j)
            EXPECT_TRUE(below[i]->Left + below[i]->Width <= below[j]->Left || below[j]->Left + below[j]->Width <= below[i]->Left)
                << below[i]->Text << " / " << below[j]->Text;
}

TEST(SeriesChart, HistogramShowsBarsLimitsAndBothCurves) {
    SeriesSet set;
    // Sizes 19.99 … 20.01 in thousandths, most in the middle.
    std::vector<double> sizes;
    for (int k = -10; k <= 10; ++k)
        for (int m = 0; m < 11 - std::abs(k) / 2; ++m) sizes.push_back(20.0 + 0.001 * k);
    for (std::size_t b = 0; b + 20 <= sizes.size(); b += 20) {
        std::vector<double> part(sizes.begin() + static_cast<long>(b), sizes.begin() + static_cast<long>(b) + 20);
        double mean = 0, squares = 0;
        for (const double x : part) mean += x / 20;
        for (const double x : part) squares += (x - mean) * (x - mean);
        set.Add(19.97, 20.03, "", Batch(20, mean, std::sqrt(squares / 19)), b, part);
    }
    set.Finish();
    const series::Series& s = set[0];
    const SeriesChart chart = DrawHistogram(s, 700, 320, ",");
    for (const double limit : {19.97, 20.03}) {
        const int x = chart.ColumnOfSize(limit);
        EXPECT_EQ(chart.Pixels.Pixel(x, chart.PlotTop), Argb(series_colors::Tolerance)) << limit;
        EXPECT_EQ(chart.Pixels.Pixel(x, chart.PlotTop + 7), Argb(clWhite)) << limit;
    }
    // The tallest bar, at the centre, filled down to its foot.
    const int centre = chart.ColumnOfSize(20.0);
    bool filled = false;
    for (int dx = -6; dx <= 6; ++dx) filled = filled || chart.Pixels.Pixel(centre + dx, chart.PlotBottom - 3) == Argb(series_colors::Bar);
    EXPECT_TRUE(filled);
    // Both curves reach their peak near the grand mean.
    for (const TColor color : {series_colors::WithinCurve, series_colors::OverallCurve}) {
        bool found = false;
        for (int y = chart.PlotTop; y < chart.PlotBottom && !found; ++y)
            for (int dx = -2; dx <= 2; ++dx) found = found || chart.Pixels.Pixel(centre + dx, y) == Argb(color);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(chart.Points, static_cast<std::size_t>(s.LastStageSizes.Count()));
}

// The histogram's legend stands at the right of its title: with its words
// where they fit beside the title, with the sigmas' symbols alone on a chart
// too narrow for them, in the plot's corner on the narrowest; never over the
// title, always inside the plot's columns; a limit's name it would cover
// moves clear of it.
TEST(SeriesChart, HistogramLegendKeepsClearOfTheTitle) {
    SeriesSet set;
    for (int b = 0; b < 3; ++b) {
        std::vector<double> sizes;
        for (int k = 0; k < 20; ++k) sizes.push_back(20.0 + 0.001 * ((k * 7 + b) % 11));
        double mean = 0, squares = 0;
        for (const double x : sizes) mean += x / 20;
        for (const double x : sizes) squares += (x - mean) * (x - mean);
        set.Add(19.97, 20.03, "", Batch(20, mean, std::sqrt(squares / 19)), static_cast<std::uint64_t>(b), sizes);
    }
    set.Finish();
    struct Case {
        int Width;
        bool Words;  // the legend in words ("нормальний закон, …")
    };
    for (const Case& c : {Case{SmallestChartWidth, false}, Case{400, false}, Case{900, true}, Case{SeriesChartWidth, true}}) {
        const SeriesChart chart = DrawHistogram(set[0], c.Width, HistogramHeight, ",");
        const ChartText* title = nullptr;
        std::vector<const ChartText*> legend, limits;
        for (const ChartText& t : chart.Texts) {
            if (t.Text.rfind("Гістограма", 0) == 0) title = &t;
            if (t.Text.find(" = ") != std::string::npos) legend.push_back(&t);
            if (t.Text.rfind("Dmin ", 0) == 0 || t.Text.rfind("Dmax ", 0) == 0) limits.push_back(&t);
        }
        ASSERT_EQ(limits.size(), 2u) << c.Width;
        ASSERT_NE(title, nullptr) << c.Width;
        ASSERT_EQ(legend.size(), 2u) << c.Width;
        for (const ChartText* t : legend) {
            const bool clear = t->Left >= title->Left + title->Width || t->Top >= title->Top + title->Height;
            EXPECT_TRUE(clear) << c.Width << ": " << t->Text;
            EXPECT_EQ(t->Text.rfind("нормальний закон, ", 0) == 0, c.Words) << c.Width << ": " << t->Text;
            EXPECT_LE(t->Left + t->Width, chart.PlotRight) << c.Width;
            // Dmax lies at the right end of the sizes' range, under the legend: its name moves clear of it.
            for (const ChartText* limit : limits) {
                const bool apart = limit->Left >= t->Left + t->Width || t->Left >= limit->Left + limit->Width ||
                                   limit->Top >= t->Top + t->Height || t->Top >= limit->Top + limit->Height;
                EXPECT_TRUE(apart) << c.Width << ": " << limit->Text << " and " << t->Text;
            }
        }
    }
}

// Values at the ends of the double range, equal batches, a single batch: the
// charts are drawn all the same, without a floating-point fault.
TEST(SeriesChart, ExtremeAndDegenerateSeriesStillDraw) {
    struct Case {
        const char* Name;
        double Lower, Upper;
        std::vector<BatchFigures> Batches;
        std::vector<double> Sizes;
    };
    const std::vector<Case> cases{
        {"HugeValues",
         -1.7e308,
         1.7e308,
         {Batch(20, 1e300, 1e299), Batch(20, -1e300, 1e299), Batch(25, 1e307, 1e306)},
         {1e300, -1e300, 1.7e308}},
        {"TinyValues", 0, 1e-300, {Batch(20, 4e-301, 1e-302), Batch(20, 5e-301, 2e-302)}, {4e-301, 5e-301}},
        {"EqualBatches", 20.0, 20.0, {Batch(15, 20.0, 0), Batch(15, 20.0, 0)}, {20.0, 20.0}},
        {"OneBatch", 19.9, 20.1, {Batch(15, 20.0, 0.01)}, {20.0, 20.01}},
    };
    for (const Case& c : cases) {
        SeriesSet set;
        for (std::size_t i = 0; i < c.Batches.size(); ++i) set.Add(c.Lower, c.Upper, "", c.Batches[i], i, c.Sizes);
        set.Finish();
        EXPECT_NO_THROW({
            DrawMeanChart(set[0], 500, 200, ",");
            DrawSChart(set[0], 500, 200, ",");
            DrawHistogram(set[0], 500, 200, ",");
        }) << c.Name;
    }
}

}  // namespace
}  // namespace brv
