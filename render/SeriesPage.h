#pragma once
// The report's summary page of a series: its limits and batches, the X̄
// chart, the S chart and the histogram, Cp, Cpk, Pp and Ppk with their 95 %
// intervals for each stage, and the batches that broke a rule with the
// rules in words (as many as the page holds; it says how many more).
#include <QString>
#include <string>
#include <vector>

#include "chart/SeriesChart.h"
#include "series/Series.h"

class QPainter;

namespace brv {

// The charts' sizes on the page, in chart pixels of SeriesPagePixel points:
// as wide as the batch chart on its page, with texts half as large again.
inline constexpr int SeriesPageChartWidth = 800;
inline constexpr int SeriesPageMeanHeight = 236, SeriesPageSHeight = 170, SeriesPageHistogramHeight = 206;
inline constexpr double SeriesPagePixel = 0.635;

struct SeriesPage {
    int Number = 1;  // the series' number in the report
    const series::Series* Series = nullptr;
    QString Date;
    std::string Separator;
    const SeriesChart* MeanChart = nullptr;  // at the sizes above
    const SeriesChart* SChart = nullptr;
    const SeriesChart* Histogram = nullptr;
    std::vector<QString> Flagged;  // one line per batch that broke a rule, in order
    long FlaggedTotal = 0;         // how many did (Flagged may hold fewer)
};

// How many flagged batches' lines the page has room for.
int SeriesPageFlaggedRoom(const series::Series& series);

void DrawSeriesPage(QPainter& painter, const SeriesPage& page, int pageNumber);

}  // namespace brv
