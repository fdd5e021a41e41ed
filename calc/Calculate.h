#pragma once
#include <string_view>

#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/ResultView.h"
#include "input/InputFields.h"

namespace brv {

// One calculation, as the button runs it: sample size, inputs and gate,
// statistics, axis, size plot, zone dimensions. False when the input gate
// stopped it (only field colours changed). A FloatError from any step
// propagates; what the earlier steps did stays done.
bool Calculate(CalcState& state, InputFields& fields, Canvas& image, ResultView& view, std::string_view separator);

}  // namespace brv
