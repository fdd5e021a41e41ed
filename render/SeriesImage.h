#pragma once
// A series chart as a picture: the canvas with its texts painted over it in
// the layout font, the same in the window, brv-report's PNG files and the
// report.
#include <QImage>

#include "chart/SeriesChart.h"

class QPainter;

namespace brv {

// RGB32, the chart's size.
QImage SeriesChartImage(const SeriesChart& chart);

// Paints the chart's texts, in chart pixels with the painter's origin at the
// chart's top-left corner (the painter's transform may scale them).
void DrawSeriesChartTexts(QPainter& painter, const SeriesChart& chart);

}  // namespace brv
