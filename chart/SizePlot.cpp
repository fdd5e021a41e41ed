#include "SizePlot.h"

#include "chart/Axis.h"
#include "chart/Grafika.h"

namespace brv {

void PlotSizes(const CalcState& s, Canvas& image) {
    // Only the sizes in use: the zero entries of unused fields are not parts.
    const int n = s.SampleSize;
    const auto size = [&](int i) { return s.Sizes[static_cast<std::size_t>(i)]; };
    const auto occursLater = [&](int i) {
        for (int j = i + 1; j <= n; ++j)
            if (size(j) == size(i)) return true;
        return false;
    };
    for (int i = 1; i <= n; ++i) {
        // Each entry's pass draws the whole column of its value; the pass of the
        // value's last entry redraws it over everything drawn in between, so the
        // earlier passes of that value would leave no trace and are skipped.
        if (occursLater(i)) continue;
        int stack = 0;
        for (int j = 1; j <= n; ++j) {
            if (size(j) != size(i)) continue;
            ++stack;
            image.pen().Color = size(j) < s.LowerLimit || size(j) > s.UpperLimit ? clRed : clBlue;
            DrawPoint(image, SizeToX(s, size(j)), s.AxisBaseline - 30 * stack);
        }
    }
}

}  // namespace brv
