#pragma once
// The Shapiro-Wilk test of normality with Royston's approximations: the
// coefficients from normal scores with polynomial corrections of the two
// extreme ones, and the p-value from a normalising transform of W.
#include <span>

namespace brv {

struct ShapiroWilkResult {
    double W;
    double P;
};

// W and its p-value for any sample of 3 or more values; NaN, NaN when the
// test is undefined (fewer than 3 values, a value that is not finite, or all
// values equal). Computed in long double throughout.
ShapiroWilkResult ShapiroWilk(std::span<const double> sample);

// The standard normal quantile for 0 < p < 1 (Wichura's AS 241, relative
// error about 1e-16); -inf at 0, +inf at 1, NaN outside.
long double NormalQuantile(long double p);

// P(Z > z) for a standard normal Z, accurate far into the tail.
long double NormalUpperTail(long double z);

}  // namespace brv
