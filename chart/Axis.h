#pragma once
#include <string_view>

#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/ResultView.h"

namespace brv {

// x pixel of a size: (v - AxisMin) * AxisScale + 100, ties to even.
int SizeToX(const CalcState& state, double v);
// x pixel of tick k (0..10) on an image `width` pixels wide.
int TickX(int k, int width);

// Clears the chart, picks the axis range and scale, draws the axis with its
// ticks and places the tick labels z0..z10 and the axis caption.
// Raises DivisionByZero (after the clear) when the range is empty.
void PrepareChart(CalcState& state, Canvas& image, ResultView& view, std::string_view separator);

}  // namespace brv
