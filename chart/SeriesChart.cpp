#include "SeriesChart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "common/Checked.h"
#include "form/CaptionWidth.h"
#include "series/C4.h"
#include "series/Rules.h"
#include "series/SeriesText.h"
#include "stats/ExactMath.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

using series::Point;
using series::PointFigures;
using series::Series;
using series::Stage;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int TextHeight = 16, TitleHeight = 20;
// Plot margins: value labels on the left, the last stage's lines named on the right.
constexpr int LeftMargin = 70, RightMargin = 118, TopMargin = 44, BottomMargin = 34;
constexpr int DashOn = 6, DashOff = 4;

// --- pixels ---------------------------------------------------------------

void HLine(Canvas& c, int x1, int x2, int y, TColor color) {
    if (x2 < x1) std::swap(x1, x2);
    c.pen() = Pen{color, PenStyle::Solid, 1};
    c.MoveTo(x1, y);
    c.LineTo(x2 + 1, y);
}

void VLine(Canvas& c, int x, int y1, int y2, TColor color) {
    if (y2 < y1) std::swap(y1, y2);
    c.pen() = Pen{color, PenStyle::Solid, 1};
    c.MoveTo(x, y1);
    c.LineTo(x, y2 + 1);
}

void Box(Canvas& c, int x1, int y1, int x2, int y2, TColor color) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) HLine(c, x1, x2, y, color);
}

// A square marker of side 2 · half + 1 centred on (x, y).
void Marker(Canvas& c, int x, int y, int half, TColor color) { Box(c, x - half, y - half, x + half, y + half, color); }

void DashedHLine(Canvas& c, int x1, int x2, int y, TColor color) {
    for (int x = x1; x <= x2; x += DashOn + DashOff) HLine(c, x, std::min(x + DashOn - 1, x2), y, color);
}

void DashedVLine(Canvas& c, int x, int y1, int y2, TColor color) {
    for (int y = y1; y <= y2; y += DashOn + DashOff) VLine(c, x, y, std::min(y + DashOn - 1, y2), color);
}

// A line between two points, both ends included.
void Line(Canvas& c, int x1, int y1, int x2, int y2, TColor color) {
    c.pen() = Pen{color, PenStyle::Solid, 1};
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
    HLine(c, x2, x2, y2, color);
}

// --- texts ----------------------------------------------------------------

int TextWidth(std::string_view text, FontClass size) { return form::CaptionWidth(text, size); }

ChartText Text(std::string text, int left, int top, TColor color = clBlack, FontClass size = FontClass::Small, bool opaque = false) {
    const int width = TextWidth(text, size);
    return ChartText{std::move(text), left, top, width, size == FontClass::Small ? TextHeight : TitleHeight, color, size, opaque};
}

bool Overlap(const ChartText& a, const ChartText& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// Adds `text` unless it would cover one of the texts added since `from`.
bool AddUnlessCovering(std::vector<ChartText>& texts, std::size_t from, ChartText text) {
    for (std::size_t i = from; i < texts.size(); ++i)
        if (Overlap(texts[i], text)) return false;
    texts.push_back(std::move(text));
    return true;
}

std::string Count(std::size_t value) {
    // Thousands apart by a thin space, as Ukrainian texts write them.
    std::string digits;
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string plain(buffer, end);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) digits.append("\u2009");
        digits += plain[i];
    }
    return digits;
}

// A round value of the axis: whole numbers without a separator.
std::string Decimal(double value, int decimals, std::string_view separator) {
    if (decimals > 0) return FormatFixed(value, std::min(decimals, 6), separator);
    const std::string text = FormatFixed(value, 1, separator);
    return text.substr(0, text.size() - 1 - separator.size());
}

// --- scales ---------------------------------------------------------------

// A step of 1, 2 or 5 times a power of ten, the smallest not below `raw` (> 0),
// and the decimals its multiples need.
double NiceStep(double raw, int& decimals) {
    double power = 1;
    int exponent = 0;
    while (power * 10 <= raw && exponent < 300) power *= 10, ++exponent;
    while (power > raw && exponent > -300) power /= 10, --exponent;
    const double mantissa = raw / power;
    const double step = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
    if (step == 10) ++exponent;
    decimals = std::max(0, -exponent);
    return step == 10 ? power * 10 : step * power;
}

// Widens [low, high] a little on each side (and an empty range to a small one).
void Pad(double& low, double& high) {
    if (!(high > low)) {
        const double half = std::max(std::fabs(high) * 1e-3, 1e-6);
        low -= half, high += half;
        return;
    }
    const double margin = (high - low) * 0.06;
    low -= margin, high += margin;
}

// Labels and grid lines at round values; counts (wholeNumbers) step by 1 at least.
void ValueLabels(SeriesChart& chart, std::string_view separator, bool wholeNumbers) {
    const double range = chart.ValueAtTop - chart.ValueAtBottom;
    const int rows = chart.PlotBottom - chart.PlotTop;
    int decimals = 0;
    double step = NiceStep(range / std::max(2, std::min(8, rows / 40)), decimals);
    if (wholeNumbers && step < 1) step = 1, decimals = 0;
    const double first = std::ceil(chart.ValueAtBottom / step), last = std::floor(chart.ValueAtTop / step);
    for (double k = first; k <= last && k - first < 100; ++k) {
        const double value = k * step;
        const int y = chart.RowOf(value);
        HLine(chart.Pixels, chart.PlotLeft + 1, chart.PlotRight - 1, y, series_colors::Grid);
        HLine(chart.Pixels, chart.PlotLeft - 4, chart.PlotLeft - 1, y, clBlack);
        ChartText label = Text(Decimal(value, decimals, separator), 0, y - TextHeight / 2);
        label.Left = chart.PlotLeft - 7 - label.Width;
        chart.Texts.push_back(std::move(label));
    }
}

// Batch numbers under the plot, as many as fit apart.
void PointLabels(SeriesChart& chart) {
    const std::size_t n = chart.Points;
    const double perPoint = static_cast<double>(chart.PlotRight - chart.PlotLeft) / static_cast<double>(n);
    const int widest = TextWidth(Count(n), FontClass::Small) + 14;
    int decimals = 0;
    const double step = std::max(1.0, NiceStep(widest / perPoint, decimals));
    const auto every = static_cast<std::size_t>(step);
    const std::size_t from = chart.Texts.size();
    for (std::size_t number = every; number <= n; number += every) {
        const int x = chart.ColumnOf(number - 1);
        VLine(chart.Pixels, x, chart.PlotBottom + 1, chart.PlotBottom + 4, clBlack);
        ChartText label = Text(Count(number), 0, chart.PlotBottom + 6);
        label.Left = x - label.Width / 2;
        AddUnlessCovering(chart.Texts, from, std::move(label));
    }
    if (every > 1) {
        ChartText first = Text("1", 0, chart.PlotBottom + 6);
        first.Left = chart.ColumnOf(0) - first.Width / 2;
        AddUnlessCovering(chart.Texts, from, std::move(first));
    }
}

void Axes(SeriesChart& chart) {
    VLine(chart.Pixels, chart.PlotLeft, chart.PlotTop, chart.PlotBottom, clBlack);
    HLine(chart.Pixels, chart.PlotLeft, chart.PlotRight, chart.PlotBottom, clBlack);
}

// Names of lines at the plot's right edge, at their rows, moved apart where they would overlap.
void RightLabels(SeriesChart& chart, std::vector<std::pair<double, ChartText>> labels) {
    std::erase_if(labels, [](const auto& label) { return !std::isfinite(label.first); });
    for (auto& [value, text] : labels) text.Top = chart.RowOf(value) - TextHeight / 2, text.Left = chart.PlotRight + 6;
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.second.Top < b.second.Top; });
    for (std::size_t i = 1; i < labels.size(); ++i)
        labels[i].second.Top = std::max(labels[i].second.Top, labels[i - 1].second.Top + TextHeight - 2);
    for (auto& label : labels) chart.Texts.push_back(std::move(label.second));
}

// --- the control charts ---------------------------------------------------

// What a control chart plots: one value per point, whether it broke a rule
// (and which), and the limits of each stage for each batch size.
struct Plotted {
    std::vector<double> Value;
    std::vector<std::uint8_t> Rules;  // the X̄ chart's rules, or 1 for the S chart's
    std::vector<std::uint32_t> Stage;
    std::vector<std::uint8_t> N;
    // Per stage and batch size: low, centre, high (NaN where the stage has no limits).
    std::vector<std::array<std::array<double, 3>, MostSizes + 1>> Limits;

    double Low(std::size_t i) const { return Limits[Stage[i]][N[i]][0]; }
    double Centre(std::size_t i) const { return Limits[Stage[i]][N[i]][1]; }
    double High(std::size_t i) const { return Limits[Stage[i]][N[i]][2]; }
};

struct ControlChart {
    std::string Title;
    Plotted Data;
    std::vector<std::pair<double, std::string>> Tolerances;  // dashed lines and their names
    std::string CentreName;
    int Decimals = 4;
};

std::string RuleLabel(std::uint8_t rules) {
    std::string text;
    for (int rule = 1; rule <= series::RuleCount; ++rule)
        if (series::HasRule(rules, rule)) text.append(text.empty() ? "" : " ").append(1, static_cast<char>('0' + rule));
    return text;
}

// Where rule labels already lie, in cells of 8 × 8 pixels: a label goes only
// where it covers no other, whatever their number.
class LabelCells {
public:
    LabelCells(int width, int height) : columns_(width / Cell + 1), taken_(static_cast<std::size_t>(columns_ * (height / Cell + 1))) {}
    bool Take(const ChartText& t) {
        const int x1 = std::max(t.Left, 0) / Cell, x2 = std::max(t.Left + t.Width - 1, 0) / Cell;
        const int y1 = std::max(t.Top, 0) / Cell, y2 = std::max(t.Top + t.Height - 1, 0) / Cell;
        const auto at = [&](int x, int y) { return static_cast<std::size_t>(y * columns_ + std::min(x, columns_ - 1)); };
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (at(x, y) >= taken_.size() || taken_[at(x, y)]) return false;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) taken_[at(x, y)] = true;
        return true;
    }

private:
    static constexpr int Cell = 8;
    int columns_;
    std::vector<bool> taken_;
};

SeriesChart DrawControlChart(const Series& series, ControlChart plan, int width, int height, std::string_view separator) {
    SeriesChart chart(std::max(width, SmallestChartWidth), std::max(height, SmallestChartHeight));
    Canvas& c = chart.Pixels;
    const Plotted& d = plan.Data;
    const std::size_t n = d.Value.size();
    chart.Points = n;
    chart.PlotLeft = LeftMargin;
    chart.PlotRight = c.Width() - RightMargin;
    chart.PlotTop = TopMargin;
    chart.PlotBottom = c.Height() - BottomMargin;
    const int columns = chart.PlotRight - chart.PlotLeft;
    chart.Ranges = n > static_cast<std::size_t>(columns / 4);

    double low = std::numeric_limits<double>::infinity(), high = -low;
    const auto take = [&](double v) {
        if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    };
    for (const double v : d.Value) take(v);
    for (const auto& stage : d.Limits)
        for (std::size_t size = FewestSizes; size <= MostSizes; ++size) take(stage[size][0]), take(stage[size][2]);
    for (const auto& [value, name] : plan.Tolerances) take(value);
    if (!std::isfinite(low)) low = high = 0;
    Pad(low, high);
    chart.ValueAtTop = high;
    chart.ValueAtBottom = low;

    chart.Texts.push_back(Text(plan.Title, chart.PlotLeft, 6, clBlack, FontClass::Medium));
    std::string subtitle = "Партій: " + Count(n);
    if (chart.Ranges)
        subtitle += "; кожен стовпчик пікселів — розмах середніх " +
                    Count((n + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns)) + " партій поспіль";
    chart.Texts.push_back(Text(subtitle, chart.PlotLeft, 26, RgbColor(80, 80, 80)));
    ValueLabels(chart, separator, false);
    if (n > 0) PointLabels(chart);

    // Stage boundaries and labels.
    const std::size_t stageTexts = chart.Texts.size();
    for (std::size_t k = 0; k < series.Stages.size(); ++k) {
        const Stage& s = series.Stages[k];
        const int x = chart.Ranges ? chart.ColumnOf(s.First)
                                   : (k == 0 ? chart.PlotLeft : (chart.ColumnOf(s.First - 1) + chart.ColumnOf(s.First)) / 2);
        if (k > 0) DashedVLine(c, x, chart.PlotTop, chart.PlotBottom - 1, series_colors::Stage);
        // Named where the name fits inside the plot: on a narrow chart a stage may keep only its line.
        ChartText name = Text(s.Label.empty() ? "етап без назви" : s.Label, x + 4, chart.PlotTop + 2, series_colors::Stage);
        if ((series.Stages.size() > 1 || !s.Label.empty()) && name.Left + name.Width <= chart.PlotRight)
            AddUnlessCovering(chart.Texts, stageTexts, std::move(name));
    }
    const std::size_t stageEnd = chart.Texts.size();

    for (const auto& [value, name] : plan.Tolerances)
        if (std::isfinite(value)) DashedHLine(c, chart.PlotLeft + 1, chart.PlotRight, chart.RowOf(value), series_colors::Tolerance);

    LabelCells cells(c.Width(), c.Height());
    // A flagged point's rules beside it, away from its centre line; on its other side where a
    // stage's name is there, and not at all where both sides are taken.
    const auto ruleLabel = [&](std::size_t i, int x, int y) {
        const bool away = !(std::isfinite(d.Centre(i)) && d.Value[i] < d.Centre(i));
        for (const bool above : {away, !away}) {
            ChartText label = Text(RuleLabel(d.Rules[i]), 0, above ? y - 5 - TextHeight : y + 5, series_colors::Flagged);
            label.Left = x - label.Width / 2;
            label.Top = std::clamp(label.Top, chart.PlotTop, chart.PlotBottom - TextHeight);
            bool clear = true;
            for (std::size_t k = stageTexts; k < stageEnd; ++k) clear = clear && !Overlap(chart.Texts[k], label);
            if (!clear) continue;
            if (cells.Take(label)) chart.Texts.push_back(std::move(label));
            return;
        }
    };

    if (chart.Ranges) {
        // Column by column: the centre line and the outermost limits of the
        // batches it holds, the range of their values, and each row that a
        // flagged batch falls on marked red.
        std::vector<bool> flaggedRows(static_cast<std::size_t>(c.Height()));
        std::size_t i = 0;
        while (i < n) {
            const std::size_t first = i;
            const int x = chart.ColumnOf(i);
            double smallest = d.Value[i], largest = d.Value[i], lowest = d.Low(i), highest = d.High(i);
            bool anyFlagged = false;
            for (; i < n && chart.ColumnOf(i) == x; ++i) {
                smallest = std::fmin(smallest, d.Value[i]), largest = std::fmax(largest, d.Value[i]);
                lowest = std::fmin(lowest, d.Low(i)), highest = std::fmax(highest, d.High(i));
                anyFlagged = anyFlagged || d.Rules[i] != 0;
            }
            if (std::isfinite(d.Centre(first))) HLine(c, x, x, chart.RowOf(d.Centre(first)), series_colors::Centre);
            if (std::isfinite(lowest)) HLine(c, x, x, chart.RowOf(lowest), series_colors::Limit);
            if (std::isfinite(highest)) HLine(c, x, x, chart.RowOf(highest), series_colors::Limit);
            VLine(c, x, chart.RowOf(largest), chart.RowOf(smallest), series_colors::Point);
            if (!anyFlagged) continue;
            std::fill(flaggedRows.begin(), flaggedRows.end(), false);
            for (std::size_t k = first; k < i; ++k) {
                if (d.Rules[k] == 0) continue;
                const int y = chart.RowOf(d.Value[k]);
                if (y >= 0 && y < c.Height() && !flaggedRows[static_cast<std::size_t>(y)]) {
                    flaggedRows[static_cast<std::size_t>(y)] = true;
                    Marker(c, x, y, 2, series_colors::Flagged);
                    ruleLabel(k, x, y);
                }
            }
        }
    } else {
        // Each point's centre line and limits over its own share of the columns.
        for (std::size_t i = 0; i < n; ++i) {
            const int from = i == 0 ? chart.PlotLeft + 1 : (chart.ColumnOf(i - 1) + chart.ColumnOf(i)) / 2 + 1;
            const int to = i + 1 == n ? chart.PlotRight : (chart.ColumnOf(i) + chart.ColumnOf(i + 1)) / 2;
            if (std::isfinite(d.Centre(i))) HLine(c, from, to, chart.RowOf(d.Centre(i)), series_colors::Centre);
            if (std::isfinite(d.Low(i))) HLine(c, from, to, chart.RowOf(d.Low(i)), series_colors::Limit);
            if (std::isfinite(d.High(i))) HLine(c, from, to, chart.RowOf(d.High(i)), series_colors::Limit);
        }
        for (std::size_t i = 1; i < n; ++i)
            if (d.Stage[i] == d.Stage[i - 1])
                Line(c, chart.ColumnOf(i - 1), chart.RowOf(d.Value[i - 1]), chart.ColumnOf(i), chart.RowOf(d.Value[i]),
                     series_colors::Join);
        for (std::size_t i = 0; i < n; ++i)
            if (d.Rules[i] == 0) Marker(c, chart.ColumnOf(i), chart.RowOf(d.Value[i]), 2, series_colors::Point);
        // Flagged points last, in red, with their rules, as many labels as fit.
        for (std::size_t i = 0; i < n; ++i) {
            if (d.Rules[i] == 0) continue;
            const int x = chart.ColumnOf(i), y = chart.RowOf(d.Value[i]);
            Marker(c, x, y, 3, series_colors::Flagged);
            ruleLabel(i, x, y);
        }
    }
    Axes(chart);

    // The last stage's lines named at the right, with their values.
    std::vector<std::pair<double, ChartText>> names;
    if (n > 0) {
        const std::size_t last = n - 1;
        const auto named = [&](std::string_view name, double value, TColor color) {
            std::string text(name);
            text.append(" ").append(FormatFixed(value, plan.Decimals, separator));
            names.emplace_back(value, Text(std::move(text), 0, 0, color));
        };
        if (std::isfinite(d.High(last))) named("ВКМ", d.High(last), series_colors::Limit);
        if (std::isfinite(d.Centre(last))) named(plan.CentreName, d.Centre(last), series_colors::Centre);
        if (std::isfinite(d.Low(last))) named("НКМ", d.Low(last), series_colors::Limit);
    }
    for (const auto& [value, name] : plan.Tolerances)
        if (std::isfinite(value))
            names.emplace_back(value, Text(name + " " + FormatFixed(value, 3, separator), 0, 0, series_colors::Tolerance));
    RightLabels(chart, std::move(names));
    return chart;
}

Plotted PlottedOf(const Series& series, bool means) {
    Plotted d;
    const std::size_t n = series.Points.size();
    d.Value.reserve(n);
    d.Rules.reserve(n);
    d.Stage.reserve(n);
    d.N.reserve(n);
    d.Limits.resize(series.Stages.size());
    for (std::size_t k = 0; k < series.Stages.size(); ++k) {
        const Stage& s = series.Stages[k];
        // The limits depend on the stage and the batch's size only: worked out once for each size.
        for (int size = FewestSizes; size <= MostSizes; ++size) {
            series::Point probe;
            probe.N = static_cast<std::uint8_t>(size);
            const PointFigures f = series::FiguresAt(s, probe);
            const bool charted = s.Charts == series::ChartStatus::Defined;
            d.Limits[k][static_cast<std::size_t>(size)] = means ? std::array<double, 3>{f.MeanLow, charted ? s.GrandMean : NaN, f.MeanHigh}
                                                                : std::array<double, 3>{f.SLow, f.SCenter, f.SHigh};
        }
        for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
            const Point& p = series.Points[i];
            d.Value.push_back(means ? p.Mean : p.S);
            d.Rules.push_back(means ? p.Rules : static_cast<std::uint8_t>(p.SOutside ? 1 : 0));
            d.Stage.push_back(static_cast<std::uint32_t>(k));
            d.N.push_back(std::clamp<std::uint8_t>(p.N, FewestSizes, MostSizes));
        }
    }
    return d;
}

// --- the histogram --------------------------------------------------------

}  // namespace

namespace {

// A pixel offset; one that is not a number (from values at the ends of the
// double range) is `fallback`.
int Offset(Extended offset, int fallback) {
    if (!IsFinite(offset)) return fallback;
    constexpr double far = 1e9;  // far outside any chart, and clipped anyway
    return RoundToPixel(offset < Extended(-far) ? Extended(-far) : offset > Extended(far) ? Extended(far) : offset);
}

}  // namespace

int SeriesChart::RowOf(double value) const {
    if (!std::isfinite(value)) return PlotBottom;
    const Extended span = Extended(ValueAtTop) - ValueAtBottom;
    return PlotTop + Offset((Extended(ValueAtTop) - value) * Extended(PlotBottom - PlotTop) / span, PlotBottom - PlotTop);
}

int SeriesChart::ColumnOf(std::size_t point) const {
    const auto columns = static_cast<std::size_t>(PlotRight - PlotLeft);
    if (Points == 0) return PlotLeft;
    if (Ranges) return PlotLeft + 1 + static_cast<int>(point * (columns - 1) / Points);
    // The centre of the point's share of the columns: (2i + 1) · columns / 2N, rounded down.
    return PlotLeft + static_cast<int>((2 * point + 1) * columns / (2 * Points));
}

int SeriesChart::ColumnOfSize(double size) const {
    const Extended span = Extended(ValueAtRight) - ValueAtLeft;
    return PlotLeft + Offset((Extended(size) - ValueAtLeft) * Extended(PlotRight - PlotLeft) / span, 0);
}

SeriesChart DrawMeanChart(const Series& series, int width, int height, std::string_view separator) {
    ControlChart plan;
    plan.Title = "Карта середніх X̄";
    plan.Data = PlottedOf(series, true);
    plan.CentreName = "X̿";
    plan.Tolerances = {{series.UpperLimit, "Dmax"}, {series.LowerLimit, "Dmin"}};
    plan.Decimals = 4;
    return DrawControlChart(series, std::move(plan), width, height, separator);
}

SeriesChart DrawSChart(const Series& series, int width, int height, std::string_view separator) {
    ControlChart plan;
    plan.Title = "Карта середньоквадратичних відхилень S";
    plan.Data = PlottedOf(series, false);
    plan.CentreName = "c₄σ̂";
    plan.Decimals = 5;
    return DrawControlChart(series, std::move(plan), width, height, separator);
}

SeriesChart DrawHistogram(const Series& series, int width, int height, std::string_view separator) {
    SeriesChart chart(std::max(width, SmallestChartWidth), std::max(height, SmallestChartHeight));
    Canvas& c = chart.Pixels;
    chart.PlotLeft = 50;
    chart.PlotRight = c.Width() - 24;
    chart.PlotTop = TopMargin + 10;
    chart.PlotBottom = c.Height() - BottomMargin;
    const series::SizeHistogram& h = series.LastStageSizes;
    const Stage& stage = series.Stages.back();
    std::string title = "Гістограма розмірів";
    if (series.Stages.size() > 1) title.append(" (останній етап)");
    chart.Texts.push_back(Text(title, chart.PlotLeft, 6, clBlack, FontClass::Medium));
    const int titleRight = chart.PlotLeft + chart.Texts.back().Width;

    // The size range: the sizes, the limits and the curves' main part.
    double left = h.Count() > 0 ? h.Smallest() : stage.GrandMean, right = h.Count() > 0 ? h.Largest() : stage.GrandMean;
    const double widest = std::isfinite(stage.SigmaWithin) ? std::max(stage.SigmaWithin, stage.SigmaOverall) : stage.SigmaOverall;
    for (const double v : {series.LowerLimit, series.UpperLimit, stage.GrandMean - 3.5 * widest, stage.GrandMean + 3.5 * widest})
        if (std::isfinite(v)) left = std::min(left, v), right = std::max(right, v);
    Pad(left, right);
    chart.ValueAtLeft = left;
    chart.ValueAtRight = right;

    // Bars: the fine bins gathered into bins of a power-of-two multiple of
    // their width, about 2 ∛N across the sizes (Rice's rule), 5 to 40.
    const int columns = chart.PlotRight - chart.PlotLeft;
    std::vector<std::pair<std::int64_t, long>> bars;  // (first fine bin, count)
    std::int64_t merge = 1;
    if (h.Count() > 0) {
        const double dataSpan = (h.Largest() - h.Smallest()) / h.Width();
        long root = 1;  // the cube root of the count, rounded up, in whole numbers: the same everywhere
        while (root * root * root < h.Count() && root < 20) ++root;
        const double across = static_cast<double>(std::clamp(2 * root, 5L, 40L));
        while (dataSpan / static_cast<double>(merge) > across && merge < (std::int64_t{1} << 40)) merge *= 2;
        const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        for (std::size_t k = 0; k < h.Counts().size(); ++k) {
            if (h.Counts()[k] == 0) continue;
            const std::int64_t bar = floorDiv(h.First() + static_cast<std::int64_t>(k), merge) * merge;
            if (bars.empty() || bars.back().first != bar) bars.emplace_back(bar, 0);
            bars.back().second += h.Counts()[k];
        }
    }
    const double barWidth = h.Width() * static_cast<double>(merge);
    long tallest = 0;
    for (const auto& bar : bars) tallest = std::max(tallest, bar.second);

    // The normal curves scaled to the bars: N · width · φ(z) / σ; their peak at z = 0.
    const double perDensity = static_cast<double>(h.Count()) * barWidth;
    const auto peak = [&](double sigma) { return std::isfinite(sigma) && sigma > 0 ? perDensity / (sigma * 2.5066282746310002) : 0.0; };
    const double top = std::max({static_cast<double>(tallest), peak(stage.SigmaWithin), peak(stage.SigmaOverall), 1.0}) * 1.08;
    chart.ValueAtTop = top;
    chart.ValueAtBottom = 0;

    // Count labels on the left, size labels below.
    ValueLabels(chart, separator, true);
    int decimals = 0;
    const double step = NiceStep((right - left) / std::max(2, std::min(10, columns / 90)), decimals);
    const std::size_t sizeTexts = chart.Texts.size();
    for (double k = std::ceil(left / step); k * step <= right && k - std::ceil(left / step) < 100; ++k) {
        const int x = chart.ColumnOfSize(k * step);
        VLine(c, x, chart.PlotBottom + 1, chart.PlotBottom + 4, clBlack);
        ChartText label = Text(Decimal(k * step, decimals, separator), 0, chart.PlotBottom + 6);
        label.Left = x - label.Width / 2;
        AddUnlessCovering(chart.Texts, sizeTexts, std::move(label));
    }

    for (const auto& [first, count] : bars) {
        const int x1 = chart.ColumnOfSize(static_cast<double>(first) * h.Width());
        const int x2 = chart.ColumnOfSize(static_cast<double>(first + merge) * h.Width()) - 1;
        const int y = chart.RowOf(static_cast<double>(count));
        if (x2 > x1 + 1 && chart.PlotBottom - 1 > y + 1) Box(c, x1 + 1, y + 1, x2 - 1, chart.PlotBottom - 1, series_colors::Bar);
        VLine(c, x1, y, chart.PlotBottom - 1, series_colors::BarEdge);
        VLine(c, std::max(x1, x2), y, chart.PlotBottom - 1, series_colors::BarEdge);
        HLine(c, x1, std::max(x1, x2), y, series_colors::BarEdge);
    }

    const auto curve = [&](double sigma, TColor color) {
        if (!(std::isfinite(sigma) && sigma > 0) || h.Count() == 0) return;
        int lastX = 0, lastY = 0;
        for (int x = chart.PlotLeft + 1; x <= chart.PlotRight; ++x) {
            const Extended size = Extended(left) + (Extended(right) - left) * Extended(x - chart.PlotLeft) / Extended(columns);
            const Extended z = (size - stage.GrandMean) / sigma;
            // exp from + − × ÷ only (stats/ExactMath): the same curve on every processor.
            const int y = chart.RowOf(ToDouble(Extended(peak(sigma)) * Exp(-(z * z) / Extended(2))));
            if (x > chart.PlotLeft + 1) Line(c, lastX, lastY, x, y, color);
            lastX = x, lastY = y;
        }
    };
    curve(stage.SigmaOverall, series_colors::OverallCurve);
    curve(stage.SigmaWithin, series_colors::WithinCurve);

    const std::size_t limitTexts = chart.Texts.size();
    for (const auto& [value, name] : {std::pair{series.LowerLimit, "Dmin"}, std::pair{series.UpperLimit, "Dmax"}}) {
        if (!std::isfinite(value)) continue;
        const int x = chart.ColumnOfSize(value);
        DashedVLine(c, x, chart.PlotTop, chart.PlotBottom - 1, series_colors::Tolerance);
        ChartText label =
            Text(std::string(name) + " " + FormatFixed(value, 3, separator), 0, chart.PlotTop - TextHeight - 2, series_colors::Tolerance);
        label.Left = x - label.Width / 2;
        chart.Texts.push_back(std::move(label));
    }
    Axes(chart);

    // The legend, at the right of the title; on a chart too narrow for its
    // words beside the title, the sigmas' symbols alone; narrower still, the
    // symbols in the plot's top right corner, on white.
    const auto legendText = [&](std::string_view name, double sigma) {
        std::string text(name);
        return text.append(" = ").append(std::isfinite(sigma) ? FormatFixed(sigma, series::SigmaDecimals, separator)
                                                              : std::string("не визначено"));
    };
    std::string within = legendText("нормальний закон, σ̂ усередині партій", stage.SigmaWithin);
    std::string overall = legendText("нормальний закон, S загальне", stage.SigmaOverall);
    const auto besideTitle = [&] {
        const int legendWidth = std::max(TextWidth(within, FontClass::Small), TextWidth(overall, FontClass::Small));
        return chart.PlotRight - legendWidth - 26 >= titleRight + 8;
    };
    bool inPlot = false;
    if (!besideTitle()) {
        within = legendText("σ̂", stage.SigmaWithin);
        overall = legendText("S", stage.SigmaOverall);
        inPlot = !besideTitle();
    }
    const auto legend = [&](int row, std::string text, TColor color) {
        ChartText t = Text(std::move(text), 0, (inPlot ? chart.PlotTop + 3 : 6) + row * TextHeight, color, FontClass::Small, inPlot);
        t.Left = chart.PlotRight - t.Width - (inPlot ? 2 : 0);
        HLine(c, t.Left - 26, t.Left - 6, t.Top + TextHeight / 2, color);
        chart.Texts.push_back(std::move(t));
    };
    const std::size_t legendTexts = chart.Texts.size();
    legend(0, std::move(within), series_colors::WithinCurve);
    legend(1, std::move(overall), series_colors::OverallCurve);
    // A limit's name that the legend would cover goes below it, on white, by its line.
    for (std::size_t i = limitTexts; i < legendTexts; ++i)
        for (std::size_t k = legendTexts; k < chart.Texts.size(); ++k)
            if (Overlap(chart.Texts[i], chart.Texts[k])) {
                chart.Texts[i].Top = chart.Texts[k].Top + chart.Texts[k].Height;
                chart.Texts[i].Opaque = true;
            }
    chart.Points = static_cast<std::size_t>(h.Count());
    return chart;
}

}  // namespace brv
