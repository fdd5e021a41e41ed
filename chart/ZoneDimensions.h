#pragma once
#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/ResultView.h"

namespace brv {

// Left of a caption `width` pixels wide centred between the exact positions
// of the sizes a and b, in the chart group box's coordinates.
int CaptionLeft(const CalcState& state, double a, double b, int width, int imageLeft);

// Dimension lines of the tolerance field, the good parts, the scatter field
// and the reject zones, with their extension lines and captions.
void DrawZoneDimensions(CalcState& state, Canvas& image, ResultView& view);

}  // namespace brv
