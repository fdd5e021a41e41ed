#pragma once
#include <string>
#include <string_view>

#include "common/CalcState.h"
#include "common/ResultView.h"

namespace brv {

// "= " + number + " мм"
std::string ResultCaption(double value, int decimals, std::string_view separator);

// T, mean, S, 6S and the scatter bounds from Sizes[1..SampleSize] and the
// limits; each result label is captioned and shown before the next value is
// computed, so an overflow leaves the earlier ones on screen.
void ComputeStatistics(CalcState& state, ResultView& view, std::string_view separator);

}  // namespace brv
