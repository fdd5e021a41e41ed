#pragma once
#include "chart/Canvas.h"
#include "common/CalcState.h"

namespace brv {

// One marker per size in use, stacked 30 pixels apart where sizes are equal;
// blue within the limits, red outside.
void PlotSizes(const CalcState& state, Canvas& image);

}  // namespace brv
