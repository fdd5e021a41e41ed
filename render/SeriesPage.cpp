/*
 * Draws a series' summary page in points from the top-left corner: heading, up to three charts,
 * the stage table, the rule breakers and the footer. The vertical layout does not follow what was
 * drawn: StagesTop works from the nominal chart heights, and FlaggedTop adds the stage rows to it.
 * DrawSeriesPage prints the flagged lines it is given without testing for space, so their number
 * has to be kept within SeriesPageFlaggedRoom for the same series beforehand.
 */
#include "SeriesPage.h"

#include <QPainter>
#include <algorithm>

#include "render/Fonts.h"
#include "render/PageText.h"
#include "render/ReportPdf.h"
#include "render/SeriesImage.h"
#include "series/SeriesText.h"
#include "stats/CapabilityText.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

// The charts, texts and rules share these margins: 43.65 on the left and 43.65 + 800 * 0.635 =
// 551.65 on the right, which leaves 508 points between them.
constexpr double Left = ReportChartLeft;
constexpr double Right = Left + SeriesPageChartWidth * SeriesPagePixel;
constexpr double ChartsTop = 96;
constexpr double ChartGap = 6;
constexpr double StageRowHeight = 22;
// Bounds the table's height, so that a series of many stages cannot push the flagged list off the
// page.
constexpr int MostStageRows = 5;
constexpr double FlaggedRowHeight = 11;
const QColor Warning(200, 0, 0);

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A chart at `top`; returns its bottom edge.
double Chart(QPainter& p, const SeriesChart& chart, double top) {
    p.save();
    p.translate(Left, top);
    p.scale(SeriesPagePixel, SeriesPagePixel);
    p.setPen(QPen(PageRuleColor, 1));
    p.setBrush(Qt::NoBrush);
    // The pen is one chart pixel wide and centred half a pixel outside the canvas, so the frame
    // covers the ring from -1 to 0 and hides no chart pixel.
    p.drawRect(QRectF(-0.5, -0.5, chart.Pixels.Width() + 1, chart.Pixels.Height() + 1));
    DrawCanvasShapes(p, chart.Pixels);
    DrawSeriesChartTexts(p, chart);
    p.restore();
    return top + chart.Pixels.Height() * SeriesPagePixel;
}

// The nominal heights give 96 + 612 * 0.635 + 12 + 24 = 520.62. A chart taller than its SeriesPage
// constant would run into the table.
double StagesTop() {
    return ChartsTop + (SeriesPageMeanHeight + SeriesPageSHeight + SeriesPageHistogramHeight) * SeriesPagePixel + 2 * ChartGap + 24;
}

double FlaggedTop(const series::Series& series) {
    // The comparison adds one row for the line that tells how many stages were left out: 3 stages
    // take 3 rows, 7 stages take 5 + 1 = 6.
    const int rows = std::min<int>(static_cast<int>(series.Stages.size()), MostStageRows) + (series.Stages.size() > MostStageRows);
    return StagesTop() + 16 + rows * StageRowHeight + 24;
}

}  // namespace

// Counts the lines that fit below the list's heading. The 12 points taken off hold the closing
// "and more" line, and the 52 keep the list clear of the footer. With an A4 height of 842 points,
// one stage gives (842 - 52 - 582.62 - 12) / 11, so 17 lines; six table rows leave 7.
int SeriesPageFlaggedRoom(const series::Series& series) {
    return std::max(0, static_cast<int>((PageHeight - 52 - FlaggedTop(series) - 12) / FlaggedRowHeight));
}

void DrawSeriesPage(QPainter& p, const SeriesPage& page, int pageNumber) {
    // Series must be set and hold at least one stage, because the last stage is read further down.
    // The charts, in contrast, may be null.
    const series::Series& s = *page.Series;
    const std::string& sep = page.Separator;
    const QFont body = PageFont(9.5), small = PageFont(8), bold = PageFont(9.5, true);
    PageText pen(p, Left, Right);

    pen.Text(Left, 50, QString::fromUtf8("Контрольні карти серії партій"), PageFont(15, true));
    const QString date = QString::fromUtf8("Дата: ") + page.Date;
    pen.TextRight(Right, 50, date, body, PageMuted);
    QString heading = QString::fromUtf8("Серія ") + QString::number(page.Number) + QString::fromUtf8(":   Dmin = ") +
                      Utf8(FormatFixed(s.LowerLimit, 3, sep)) + QString::fromUtf8(" мм,   Dmax = ") +
                      Utf8(FormatFixed(s.UpperLimit, 3, sep)) + QString::fromUtf8(" мм,   партій: ") +
                      QString::number(static_cast<qulonglong>(s.Points.size()));
    if (s.Stages.size() > 1) heading += QString::fromUtf8(",   етапів: ") + QString::number(static_cast<qulonglong>(s.Stages.size()));
    pen.Text(Left, 72, heading, bold);
    pen.Rule(82, 1);

    double y = ChartsTop;
    // A chart that is left out lets the following ones move up, but the table below stays where it
    // is.
    if (page.MeanChart) y = Chart(p, *page.MeanChart, y) + ChartGap;
    if (page.SChart) y = Chart(p, *page.SChart, y) + ChartGap;
    if (page.Histogram) Chart(p, *page.Histogram, y);

    // Each stage's figures: a row of values with the 95 % intervals under the indices.
    double top = StagesTop();
    pen.Text(Left, top, QString::fromUtf8("Показники процесу (Cp, Cpk з σ̂, Pp, Ppk з S; під ними — довірчі інтервали 95 %)"), bold);
    const double columns[] = {Left, Left + 118, Left + 152, Left + 208, Left + 262, Left + 316, Left + 364, Left + 412, Left + 460};
    const char* titles[] = {"Етап", "Партій", "X̿, мм", "σ̂, мм", "S, мм", "Cp", "Cpk", "Pp", "Ppk"};
    top += 16;
    for (std::size_t c = 0; c < std::size(titles); ++c) pen.Text(columns[c], top, QString::fromUtf8(titles[c]), small, PageMuted);
    std::size_t shown = 0;
    for (const series::Stage& stage : s.Stages) {
        if (shown == MostStageRows) break;
        // The baseline steps by a row for each stage: the first stands 13 points below the column
        // titles, the second 35. The line for omitted stages uses the same formula and so takes
        // the sixth row's place.
        const double baseline = top + 13 + static_cast<double>(shown++) * StageRowHeight;
        const QString label = stage.Label.empty() ? QString::fromUtf8("без назви") : Utf8(stage.Label);
        pen.Text(columns[0], baseline, pen.Elided(label, body, columns[1] - columns[0] - 6), body);
        pen.Text(columns[1], baseline, QString::number(static_cast<qulonglong>(stage.Count)), body);
        pen.Text(columns[2], baseline, Utf8(FigureText(stage.GrandMean, series::MeanDecimals, sep)), body);
        pen.Text(columns[3], baseline, Utf8(FigureText(stage.SigmaWithin, series::SigmaDecimals, sep)), body);
        pen.Text(columns[4], baseline, Utf8(FigureText(stage.SigmaOverall, series::SigmaDecimals, sep)), body);
        // Value, lower bound and upper bound, in the order of the last four column titles;
        // columns[5 + k] relies on that order.
        const double indices[][3] = {{stage.Cp, stage.CpLow, stage.CpHigh},
                                     {stage.Cpk, stage.CpkLow, stage.CpkHigh},
                                     {stage.Pp, stage.PpLow, stage.PpHigh},
                                     {stage.Ppk, stage.PpkLow, stage.PpkHigh}};
        for (int k = 0; k < 4; ++k) {
            const double* f = indices[k];
            pen.Text(columns[5 + k], baseline, Utf8(FigureText(f[0], IndexDecimals, sep)), body);
            // An index that could not be calculated is NaN and gets no interval line under it.
            if (!std::isnan(f[0]))
                pen.Text(columns[5 + k], baseline + 9.5,
                         Utf8(FigureText(f[1], IndexDecimals, sep)) + QString::fromUtf8("…") + Utf8(FigureText(f[2], IndexDecimals, sep)),
                         small, PageMuted);
        }
    }
    if (s.Stages.size() > MostStageRows)
        pen.Text(Left, top + 13 + MostStageRows * StageRowHeight,
                 QString::fromUtf8("… ще етапів: ") + QString::number(static_cast<qulonglong>(s.Stages.size() - MostStageRows)) +
                     QString::fromUtf8(" (усі — у текстовому звіті)"),
                 small, PageMuted);

    // The batches that broke a rule.
    const series::Stage& last = s.Stages.back();
    double line = FlaggedTop(s);
    // The reason for missing limits is printed just for a series of one stage, and then takes
    // precedence over the flagged lines. With more stages FlaggedTotal decides what is said.
    if (last.Charts != series::ChartStatus::Defined && s.Stages.size() == 1) {
        pen.Text(Left, line,
                 QString::fromUtf8("Контрольні межі і правила не визначені: ") + Utf8(std::string(series::ChartsMissing(last.Charts))),
                 bold);
    } else if (page.FlaggedTotal == 0) {
        pen.Text(Left, line, QString::fromUtf8("Порушень правил немає: процес статистично керований"), bold);
    } else {
        pen.Text(Left, line,
                 QString::fromUtf8("Партії з порушеннями правил: ") + QString::number(page.FlaggedTotal) +
                     QString::fromUtf8(" (номер у серії, ідентифікація, рядок файлу: правила)"),
                 bold, Warning);
        for (const QString& text : page.Flagged) {
            line += FlaggedRowHeight;
            pen.Text(Left, line, pen.Elided(text, small, Right - Left), small);
        }
        // The total may exceed the lines supplied: 20 flagged batches with 17 lines end in a line
        // naming the other 3.
        if (page.FlaggedTotal > static_cast<long>(page.Flagged.size())) {
            line += FlaggedRowHeight;
            pen.Text(Left, line,
                     QString::fromUtf8("… і ще ") + QString::number(page.FlaggedTotal - static_cast<long>(page.Flagged.size())) +
                         QString::fromUtf8(" (усі — у текстовому звіті brv-report --control-charts)"),
                     small, PageMuted);
        }
    }

    // The footer is placed from the page's bottom edge, whatever the content above it took.
    pen.Rule(PageHeight - 40);
    pen.Text(Left, PageHeight - 28, QString::fromUtf8("BRV — контрольні карти X̄ і S, придатність процесу"), PageFont(8.5), PageMuted);
    const QString number = QString::fromUtf8("Сторінка ") + QString::number(pageNumber);
    pen.TextRight(Right, PageHeight - 28, number, PageFont(8.5), PageMuted);
}

}  // namespace brv
