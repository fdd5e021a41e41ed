/*
 * Runs one calculation as a chain of steps that hand their results on through CalcState;
 * PrepareChart takes sample size, limits and sizes from it and leaves the axis range for later
 * drawing.
 */
#include "Calculate.h"

#include "chart/Axis.h"
#include "chart/SizePlot.h"
#include "chart/ZoneDimensions.h"
#include "input/ReadInputs.h"
#include "stats/Statistics.h"

namespace brv {

bool Calculate(CalcState& state, InputFields& fields, Canvas& image, ResultView& view, std::string_view separator) {
    state.SampleSize = SampleSizeRule(fields);
    if (!ReadInputs(state, fields)) return false;
    ComputeStatistics(state, view, separator);
    PrepareChart(state, image, view, separator);
    PlotSizes(state, image);
    DrawZoneDimensions(state, image, view);
    return true;
}

}  // namespace brv
