#include "Capability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace brv {
namespace {

using Real = long double;

constexpr Real Sqrt1_2 = 0.707106781186547524400844362104849039L;
// The 97.5 % quantile of the standard normal law.
constexpr Real Z975 = 1.959963984540054L;

// a / b that gives +-inf for x/0 and NaN for 0/0 without a division by zero.
Real Ratio(Real a, Real b) {
    if (b != 0) return a / b;
    if (a == 0 || std::isnan(a)) return std::numeric_limits<Real>::quiet_NaN();
    return a > 0 ? std::numeric_limits<Real>::infinity() : -std::numeric_limits<Real>::infinity();
}

// P(X < limit) for X ~ N(mean, sd), or P(X > limit) when `above`. The tail
// comes from erfc, so shares of a part per million and far less keep their
// digits. With sd = 0 the law sits on the mean: 1 or 0 by its side of the limit.
Real Share(Real mean, Real sd, Real limit, bool above) {
    const Real distance = above ? limit - mean : mean - limit;
    if (sd == 0) return distance < 0 ? 1 : 0;
    return std::erfc(distance / sd * Sqrt1_2) / 2;
}

}  // namespace

CapabilityVerdict VerdictOf(double cpk) {
    if (std::isnan(cpk)) return CapabilityVerdict::Undefined;
    if (cpk >= 1.33) return CapabilityVerdict::Capable;
    if (cpk >= 1.00) return CapabilityVerdict::Marginal;
    return CapabilityVerdict::NotCapable;
}

Capability ComputeCapability(const CalcState& s) {
    const int n = std::clamp(s.SampleSize, 0, MaxSizes);
    const std::span<const double> sizes(s.Sizes.data() + 1, static_cast<std::size_t>(n));
    const Real mean = s.MeanSize, sd = s.StdDev;
    Capability c{};

    c.Cp = static_cast<double>(Ratio(s.ToleranceField, 6 * sd));
    const Real cpk = Ratio(std::min(Real{s.UpperLimit} - mean, mean - s.LowerLimit), 3 * sd);
    c.Cpk = static_cast<double>(cpk);

    // Bissell: Cpk +- z sqrt(1/(9n) + Cpk^2/(2(n-1))). An infinite Cpk
    // (S = 0) keeps both ends there, the limit of the interval as S -> 0.
    if (n < 2) {
        c.CpkLow = c.CpkHigh = std::numeric_limits<double>::quiet_NaN();
    } else if (std::isfinite(cpk)) {
        const Real half = Z975 * std::sqrt(1 / (9 * Real(n)) + cpk * cpk / (2 * (Real(n) - 1)));
        c.CpkLow = static_cast<double>(cpk - half);
        c.CpkHigh = static_cast<double>(cpk + half);
    } else {
        c.CpkLow = c.CpkHigh = c.Cpk;
    }

    c.ShareBelow = static_cast<double>(Share(mean, sd, s.LowerLimit, false));
    c.ShareAbove = static_cast<double>(Share(mean, sd, s.UpperLimit, true));

    for (double size : sizes) {
        const bool below = size < s.LowerLimit;
        const bool above = size > s.UpperLimit;
        c.CountBelow += below;
        c.CountAbove += above;
        c.CountWithin += !below && !above;
    }

    c.Normality = ShapiroWilk(sizes);
    c.Verdict = VerdictOf(c.Cpk);
    return c;
}

std::string VerdictText(CapabilityVerdict verdict, std::string_view separator) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
    const auto number = [&](std::string_view fraction) {
        std::string n = "1";
        n.append(separator).append(fraction);
        return n;
    };
    const std::string high = number("33"), low = number("00");
    std::string text;
    switch (verdict) {
        case CapabilityVerdict::Capable:
            return text.append("Процес придатний (Cpk ≥ ").append(high).append(")");
        case CapabilityVerdict::Marginal:
            return text.append("Процес умовно придатний (").append(low).append(" ≤ Cpk < ").append(high).append(")");
        case CapabilityVerdict::NotCapable:
            return text.append("Процес непридатний (Cpk < ").append(low).append(")");
        case CapabilityVerdict::Undefined:
            break;
    }
    return text.append("Cpk не визначений (S = 0)");
}

}  // namespace brv
