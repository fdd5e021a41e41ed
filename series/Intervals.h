#pragma once
// 95 % confidence intervals of capability indices from + − × ÷ and square
// roots only, so that every processor gives the same bits:
//  - Cp and Pp, an index inversely proportional to a sigma estimated with f
//    degrees of freedom: index · sqrt(χ²(p; f) / f) at p = 0.025 and 0.975,
//    the chi-square quantiles by Wilson and Hilferty,
//    χ²(p; f) ≈ f (1 − 2/(9f) + z_p sqrt(2/(9f)))³;
//  - Cpk and Ppk, by Bissell: index ± z sqrt(1/(9N) + index² / (2f)) with N
//    the sizes the mean comes from.
#include "common/Extended.h"

namespace brv::series {

// The 97.5 % quantile of the standard normal law (a double, the same
// constant on every processor).
inline constexpr double Z975 = 1.959963984540054;

struct Interval {
    Extended Low, High;
};

// The Wilson–Hilferty chi-square quantile for f > 0 degrees of freedom at
// the standard normal quantile z; 0 where the approximation falls below it.
Extended ChiSquareQuantile(Extended f, Extended z);

// Cp or Pp.
Interval SpreadIndexInterval(Extended index, Extended degrees);

// Cpk or Ppk.
Interval BissellInterval(Extended index, Extended sizes, Extended degrees);

}  // namespace brv::series
