#include "SizePlot.h"

#include "chart/Axis.h"
#include "chart/Grafika.h"

namespace brv {

void PlotSizes(const CalcState& s, Canvas& image) {
    // Only the sizes in use: the zero entries of unused fields are not parts.
    const auto size = [&](int i) { return s.Sizes[static_cast<std::size_t>(i)]; };
    for (int i = 1; i <= s.SampleSize; ++i) {
        int stack = 0;
        for (int j = 1; j <= s.SampleSize; ++j) {
            if (size(j) != size(i)) continue;
            ++stack;
            image.pen().Color = size(j) < s.LowerLimit || size(j) > s.UpperLimit ? clRed : clBlue;
            DrawPoint(image, SizeToX(s, size(j)), s.AxisBaseline - 30 * stack);
        }
    }
}

}  // namespace brv
