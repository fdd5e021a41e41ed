/*
 * Works out the sample statistics in Extended and narrows each result to double before a later
 * step reads it, so the outcome depends on this order of roundings. Captions appear as soon as
 * their value is stored; the scatter bounds are only stored.
 */
#include "Statistics.h"

#include "common/Checked.h"
#include "stats/FormatFixed.h"

namespace brv {

std::string ResultCaption(double value, int decimals, std::string_view separator) {
    return "= " + FormatFixed(value, decimals, separator) + " мм";
}

void ComputeStatistics(CalcState& s, ResultView& view, std::string_view separator) {
    const auto show = [&](std::string_view label, double value, int decimals) {
        view.SetCaption(label, ResultCaption(value, decimals, separator));
        view.Show(label);
    };
    const int n = s.SampleSize;

    s.ToleranceField = StoreDouble(Extended{s.UpperLimit} - s.LowerLimit);
    show("Label95", s.ToleranceField, 3);

    double sum = 0;
    // Sizes is read from index 1. The sum is narrowed after every addition; carrying it in
    // Extended through the loop could change the last bits.
    for (int i = 1; i <= n; ++i) sum = StoreDouble(Extended{sum} + s.Sizes[static_cast<std::size_t>(i)]);
    s.MeanSize = StoreDouble(Divide(sum, n));
    show("Label79", s.MeanSize, 3);

    double squares = 0;
    for (int i = 1; i <= n; ++i) {
        const Extended deviation = Extended{s.Sizes[static_cast<std::size_t>(i)]} - s.MeanSize;
        squares = StoreDouble(squares + deviation * deviation);
    }
    // The divisor is n - 1: sizes 1, 2, 3 give squares 2 and a deviation of 1.
    s.StdDev = StoreDouble(SquareRoot(Divide(squares, n - 1)));
    show("Label80", s.StdDev, 4);

    s.ScatterField = StoreDouble(6 * Extended{s.StdDev});
    show("Label81", s.ScatterField, 4);

    s.ScatterLow = StoreDouble(s.MeanSize - 3 * Extended{s.StdDev});
    s.ScatterHigh = StoreDouble(3 * Extended{s.StdDev} + s.MeanSize);
}

}  // namespace brv
