#pragma once
// The chart's drawing primitives: fixed figures of one-pixel horizontal and
// vertical segments, each drawn from its start up to, not including, its end.
// On a canvas for a screen at another scale than 1, each figure is painted
// for the device's pixels instead: its lines at least one device pixel
// thick, its arrowheads and markers from their outlines (markers round).
#include "chart/Canvas.h"

namespace brv {

void DrawLine(Canvas& image, int X1, int Y1, int X2, int Y2);
// Sets the pen solid and one pixel wide (kept after the call), then DrawLine.
void DrawSolidLine(Canvas& image, int X1, int Y1, int X2, int Y2);
// Horizontal line on row Y with an arrowhead at each end.
void DrawDimensionLine(Canvas& image, int X1, int X2, int Y);
// Three-pixel-thick horizontal axis with an arrowhead at X2.
void DrawAxis(Canvas& image, int X1, int X2, int Y);
// 3 x 9 mark centred on (X, Y).
void DrawTick(Canvas& image, int X, int Y);
// Filled disc 15 pixels across centred on (X, Y).
void DrawPoint(Canvas& image, int X, int Y);

// Paints what a screen's canvas keeps again, for `scale` device pixels a layout pixel.
void Redraw(Canvas& image, double scale);

}  // namespace brv
