/*
 * Computes the intervals' ends, the spread index by chi-square quantiles and Bissell's by a
 * symmetric half-width.
 */
#include "Intervals.h"

namespace brv::series {

Extended ChiSquareQuantile(Extended f, Extended z) {
    const Extended a = Extended(2) / (Extended(9) * f);
    const Extended base = Extended(1) - a + z * Sqrt(a);
    // A negative base would cube to a negative quantile, whose root SpreadIndexInterval takes.
    if (!(base > Extended(0))) return Extended(0);
    return f * (base * base * base);
}

Interval SpreadIndexInterval(Extended index, Extended f) {
    const Extended z = Extended(Z975);
    // The quantile grows with z, so -z gives the lower end.
    return {index * Sqrt(ChiSquareQuantile(f, -z) / f), index * Sqrt(ChiSquareQuantile(f, z) / f)};
}

Interval BissellInterval(Extended index, Extended sizes, Extended f) {
    const Extended half = Extended(Z975) * Sqrt(Extended(1) / (Extended(9) * sizes) + index * index / (Extended(2) * f));
    return {index - half, index + half};
}

}  // namespace brv::series
