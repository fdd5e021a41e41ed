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
// values equal). Computed in Extended throughout, with the functions of
// ExactMath, so that every build gives the same bits.
ShapiroWilkResult ShapiroWilk(std::span<const double> sample);

}  // namespace brv
