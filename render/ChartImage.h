#pragma once
// The chart area as the window shows it: the chart image with every visible
// caption, tick label and picture over it, painted as the window paints them.
#include <QImage>

class QPainter;

namespace brv {

class Canvas;
class ChartView;

// RGB32, the canvas's size (1129 x 505): the canvas pixels, then the visible
// chart controls of `view` in stacking order, each at (Left - 16, Top - 24).
// Equal, pixel for pixel, to the window's chart area after the same
// calculation on the same platform.
QImage ChartImage(const Canvas& image, const ChartView& view);

// Paints the visible chart controls of `view` in stacking order, in chart
// image pixels with the painter's origin at the chart image's top-left
// corner, each clipped to its own rectangle as a widget is. The painter's
// transform may scale them (a printed chart draws them at print resolution).
// A vector device may take the clip a hair inside the rectangle (clipInset,
// in chart pixels), for renderers that paint every pixel a clip touches.
void DrawChartControls(QPainter& painter, const ChartView& view, double clipInset = 0);

}  // namespace brv
