#include "SeriesPage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "render/Fonts.h"
#include "render/ReportPdf.h"
#include "render/SeriesImage.h"
#include "series/SeriesText.h"
#include "stats/CapabilityText.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

constexpr double PageHeight = 842;
constexpr double Left = ReportChartLeft;
constexpr double Right = Left + SeriesPageChartWidth * SeriesPagePixel;
constexpr double ChartsTop = 96;
constexpr double ChartGap = 6;
constexpr double StageRowHeight = 22;
constexpr int MostStageRows = 5;
constexpr double FlaggedRowHeight = 11;
const QColor Ink(0, 0, 0), Muted(90, 90, 90), RuleColor(170, 170, 170), Warning(200, 0, 0);

QFont PageFont(double points, bool bold = false) {
    QFont font = LayoutFont(FontClass::Small);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

double TextAt(QPainter& p, double x, double baseline, const QString& text, const QFont& font, const QColor& color = Ink) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, baseline), text);
    return x + QFontMetricsF(font, p.device()).horizontalAdvance(text);
}

QString Elided(QPainter& p, const QString& text, const QFont& font, double width) {
    return QFontMetricsF(font, p.device()).elidedText(text, Qt::ElideRight, width);
}

void HorizontalRule(QPainter& p, double y, double width = 0.6) {
    p.setPen(QPen(RuleColor, width));
    p.drawLine(QPointF(Left, y), QPointF(Right, y));
}

// A chart at `top`; returns its bottom edge.
double Chart(QPainter& p, const SeriesChart& chart, double top) {
    p.save();
    p.translate(Left, top);
    p.scale(SeriesPagePixel, SeriesPagePixel);
    p.setPen(QPen(RuleColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-0.5, -0.5, chart.Pixels.Width() + 1, chart.Pixels.Height() + 1));
    DrawCanvasShapes(p, chart.Pixels);
    DrawSeriesChartTexts(p, chart);
    p.restore();
    return top + chart.Pixels.Height() * SeriesPagePixel;
}

double StagesTop() {
    return ChartsTop + (SeriesPageMeanHeight + SeriesPageSHeight + SeriesPageHistogramHeight) * SeriesPagePixel + 2 * ChartGap + 24;
}

double FlaggedTop(const series::Series& series) {
    const int rows = std::min<int>(static_cast<int>(series.Stages.size()), MostStageRows) + (series.Stages.size() > MostStageRows);
    return StagesTop() + 16 + rows * StageRowHeight + 24;
}

}  // namespace

int SeriesPageFlaggedRoom(const series::Series& series) {
    return std::max(0, static_cast<int>((PageHeight - 52 - FlaggedTop(series) - 12) / FlaggedRowHeight));
}

void DrawSeriesPage(QPainter& p, const SeriesPage& page, int pageNumber) {
    const series::Series& s = *page.Series;
    const std::string& sep = page.Separator;
    const QFont body = PageFont(9.5), small = PageFont(8), bold = PageFont(9.5, true);

    TextAt(p, Left, 50, QString::fromUtf8("Контрольні карти серії партій"), PageFont(15, true));
    const QString date = QString::fromUtf8("Дата: ") + page.Date;
    TextAt(p, Right - QFontMetricsF(body, p.device()).horizontalAdvance(date), 50, date, body, Muted);
    QString heading = QString::fromUtf8("Серія ") + QString::number(page.Number) + QString::fromUtf8(":   Dmin = ") +
                      Utf8(FormatFixed(s.LowerLimit, 3, sep)) + QString::fromUtf8(" мм,   Dmax = ") +
                      Utf8(FormatFixed(s.UpperLimit, 3, sep)) + QString::fromUtf8(" мм,   партій: ") +
                      QString::number(static_cast<qulonglong>(s.Points.size()));
    if (s.Stages.size() > 1) heading += QString::fromUtf8(",   етапів: ") + QString::number(static_cast<qulonglong>(s.Stages.size()));
    TextAt(p, Left, 72, heading, bold);
    HorizontalRule(p, 82, 1);

    double y = ChartsTop;
    if (page.MeanChart) y = Chart(p, *page.MeanChart, y) + ChartGap;
    if (page.SChart) y = Chart(p, *page.SChart, y) + ChartGap;
    if (page.Histogram) Chart(p, *page.Histogram, y);

    // Each stage's figures: a row of values with the 95 % intervals under the indices.
    double top = StagesTop();
    TextAt(p, Left, top, QString::fromUtf8("Показники процесу (Cp, Cpk з σ̂, Pp, Ppk з S; під ними — довірчі інтервали 95 %)"), bold);
    const double columns[] = {Left, Left + 118, Left + 152, Left + 208, Left + 262, Left + 316, Left + 364, Left + 412, Left + 460};
    const char* titles[] = {"Етап", "Партій", "X̿, мм", "σ̂, мм", "S, мм", "Cp", "Cpk", "Pp", "Ppk"};
    top += 16;
    for (std::size_t c = 0; c < std::size(titles); ++c) TextAt(p, columns[c], top, QString::fromUtf8(titles[c]), small, Muted);
    std::size_t shown = 0;
    for (const series::Stage& stage : s.Stages) {
        if (shown == MostStageRows) break;
        const double baseline = top + 13 + static_cast<double>(shown++) * StageRowHeight;
        const QString label = stage.Label.empty() ? QString::fromUtf8("без назви") : Utf8(stage.Label);
        TextAt(p, columns[0], baseline, Elided(p, label, body, columns[1] - columns[0] - 6), body);
        TextAt(p, columns[1], baseline, QString::number(static_cast<qulonglong>(stage.Count)), body);
        TextAt(p, columns[2], baseline, Utf8(FigureText(stage.GrandMean, series::MeanDecimals, sep)), body);
        TextAt(p, columns[3], baseline, Utf8(FigureText(stage.SigmaWithin, series::SigmaDecimals, sep)), body);
        TextAt(p, columns[4], baseline, Utf8(FigureText(stage.SigmaOverall, series::SigmaDecimals, sep)), body);
        const double indices[][3] = {{stage.Cp, stage.CpLow, stage.CpHigh},
                                     {stage.Cpk, stage.CpkLow, stage.CpkHigh},
                                     {stage.Pp, stage.PpLow, stage.PpHigh},
                                     {stage.Ppk, stage.PpkLow, stage.PpkHigh}};
        for (int k = 0; k < 4; ++k) {
            const double* f = indices[k];
            TextAt(p, columns[5 + k], baseline, Utf8(FigureText(f[0], IndexDecimals, sep)), body);
            if (!std::isnan(f[0]))
                TextAt(p, columns[5 + k], baseline + 9.5,
                       Utf8(FigureText(f[1], IndexDecimals, sep)) + QString::fromUtf8("…") + Utf8(FigureText(f[2], IndexDecimals, sep)),
                       small, Muted);
        }
    }
    if (s.Stages.size() > MostStageRows)
        TextAt(p, Left, top + 13 + MostStageRows * StageRowHeight,
               QString::fromUtf8("… ще етапів: ") + QString::number(static_cast<qulonglong>(s.Stages.size() - MostStageRows)) +
                   QString::fromUtf8(" (усі — у текстовому звіті)"),
               small, Muted);

    // The batches that broke a rule.
    const series::Stage& last = s.Stages.back();
    double line = FlaggedTop(s);
    if (last.Charts != series::ChartStatus::Defined && s.Stages.size() == 1) {
        TextAt(p, Left, line,
               QString::fromUtf8("Контрольні межі і правила не визначені: ") + Utf8(std::string(series::ChartsMissing(last.Charts))), bold);
    } else if (page.FlaggedTotal == 0) {
        TextAt(p, Left, line, QString::fromUtf8("Порушень правил немає: процес статистично керований"), bold);
    } else {
        TextAt(p, Left, line,
               QString::fromUtf8("Партії з порушеннями правил: ") + QString::number(page.FlaggedTotal) +
                   QString::fromUtf8(" (номер у серії, ідентифікація, рядок файлу: правила)"),
               bold, Warning);
        for (const QString& text : page.Flagged) {
            line += FlaggedRowHeight;
            TextAt(p, Left, line, Elided(p, text, small, Right - Left), small);
        }
        if (page.FlaggedTotal > static_cast<long>(page.Flagged.size())) {
            line += FlaggedRowHeight;
            TextAt(p, Left, line,
                   QString::fromUtf8("… і ще ") + QString::number(page.FlaggedTotal - static_cast<long>(page.Flagged.size())) +
                       QString::fromUtf8(" (усі — у текстовому звіті brv-report --control-charts)"),
                   small, Muted);
        }
    }

    HorizontalRule(p, PageHeight - 40);
    TextAt(p, Left, PageHeight - 28, QString::fromUtf8("BRV — контрольні карти X̄ і S, придатність процесу"), PageFont(8.5), Muted);
    const QString number = QString::fromUtf8("Сторінка ") + QString::number(pageNumber);
    TextAt(p, Right - QFontMetricsF(PageFont(8.5), p.device()).horizontalAdvance(number), PageHeight - 28, number, PageFont(8.5), Muted);
}

}  // namespace brv
