#include "Capability.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/Extended.h"
#include "stats/ExactMath.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

using namespace extended_literals;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The 97.5 % quantile of the standard normal law.
constexpr Extended Z975 = 1.95996398454005423552_x;

// P(X < limit) for X ~ N(mean, sd), or P(X > limit) when `above`: the normal
// tail beyond the limit's distance from the mean in units of sd, so that
// shares of a part per million and far less keep their digits.
Extended Share(Extended mean, Extended sd, Extended limit, bool above) {
    const Extended distance = above ? limit - mean : mean - limit;
    return NormalUpperTailOfRatio(distance, sd);
}

// The value as FormatFixed shows it with IndexDecimals places, in hundredths;
// reading the text back keeps the verdict on the digits people see.
long ShownHundredths(double value) {
    const std::string text = FormatFixed(value, IndexDecimals, ".");
    std::string digits;
    for (const char ch : text)
        if (ch != '.') digits += ch;
    long hundredths = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), hundredths);
    return hundredths;
}

}  // namespace

bool SpreadIsZero(std::span<const double> sizes, double stdDev) {
    if (sizes.empty()) return true;
    if (std::all_of(sizes.begin(), sizes.end(), [&](double size) { return size == sizes.front(); })) return true;
    double largest = 0;
    for (const double size : sizes) largest = std::max(largest, std::fabs(size));
    const double ulp = std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
    return !(stdDev > 2 * static_cast<double>(sizes.size()) * ulp);
}

CapabilityVerdict VerdictOf(double ppk) {
    if (std::isnan(ppk)) return CapabilityVerdict::Undefined;
    // Far from the thresholds the shown digits cannot move the verdict (and
    // FormatFixed would switch to its scientific form).
    const long hundredths = std::fabs(ppk) < 1e6 ? ShownHundredths(ppk) : (ppk > 0 ? 1'000'000 : -1'000'000);
    if (hundredths >= 133) return CapabilityVerdict::Capable;
    if (hundredths >= 100) return CapabilityVerdict::Marginal;
    return CapabilityVerdict::NotCapable;
}

Capability ComputeCapability(const CalcState& s) {
    const int n = std::clamp(s.SampleSize, 0, MostSizes);
    const std::span<const double> sizes(s.Sizes.data() + 1, static_cast<std::size_t>(n));
    Capability c{};
    c.Pp = c.Ppk = c.PpkLow = c.PpkHigh = c.ShareBelow = c.ShareAbove = NaN;
    c.Normality = {NaN, NaN};
    c.Verdict = CapabilityVerdict::Undefined;

    // The sizes' normality does not depend on the limits and is still given.
    if (!(s.UpperLimit > s.LowerLimit)) {
        c.Status = CapabilityStatus::LimitsNotOrdered;
        c.Normality = ShapiroWilk(sizes);
        c.NotNormal = c.Normality.P < NormalityLevel;
        return c;
    }

    for (const double size : sizes) {
        const bool below = size < s.LowerLimit;
        const bool above = size > s.UpperLimit;
        c.CountBelow += below;
        c.CountAbove += above;
        c.CountWithin += !below && !above;
    }
    if (SpreadIsZero(sizes, s.StdDev)) {
        c.Status = CapabilityStatus::ZeroSpread;
        return c;
    }
    c.Status = CapabilityStatus::Defined;

    const Extended mean = s.MeanSize, sd = s.StdDev;
    c.Pp = ToDouble(Extended(s.ToleranceField) / (6 * sd));
    const Extended ppk = std::min(Extended(s.UpperLimit) - mean, mean - s.LowerLimit) / (3 * sd);
    c.Ppk = ToDouble(ppk);
    // Bissell: Ppk +- z sqrt(1/(9n) + Ppk^2/(2(n-1))).
    if (n >= 2) {
        const Extended count = n;
        const Extended half = Z975 * Sqrt(1 / (9 * count) + ppk * ppk / (2 * (count - 1)));
        c.PpkLow = ToDouble(ppk - half);
        c.PpkHigh = ToDouble(ppk + half);
    }
    c.ShareBelow = ToDouble(Share(mean, sd, s.LowerLimit, false));
    c.ShareAbove = ToDouble(Share(mean, sd, s.UpperLimit, true));

    c.Normality = ShapiroWilk(sizes);
    c.NotNormal = c.Normality.P < NormalityLevel;
    c.Verdict = VerdictOf(c.Ppk);
    return c;
}

namespace {

// "1,33": a threshold with the regional separator (built by appending: GCC 12
// at -O3 warns falsely, -Wrestrict, on "literal" + std::string).
std::string Decimal(std::string_view whole, std::string_view separator, std::string_view fraction) {
    std::string n(whole);
    n.append(separator).append(fraction);
    return n;
}

}  // namespace

std::string VerdictText(const Capability& c, std::string_view separator) {
    const std::string high = Decimal("1", separator, "33"), low = Decimal("1", separator, "00");
    std::string text;
    switch (c.Verdict) {
        case CapabilityVerdict::Capable:
            return text.append("Процес придатний (Ppk ≥ ").append(high).append(")");
        case CapabilityVerdict::Marginal:
            return text.append("Процес умовно придатний (").append(low).append(" ≤ Ppk < ").append(high).append(")");
        case CapabilityVerdict::NotCapable:
            return text.append("Процес непридатний (Ppk < ").append(low).append(")");
        case CapabilityVerdict::Undefined:
            break;
    }
    if (c.Status == CapabilityStatus::LimitsNotOrdered) return text.append("Придатність не визначена: Dmax не більший за Dmin");
    return text.append("Придатність не визначена: розкид розмірів нульовий (S = 0)");
}

std::string NormalityCaution(const Capability& c, std::string_view separator) {
    std::string text;
    if (c.Verdict == CapabilityVerdict::Undefined || !c.NotNormal) return text;
    return text.append("Увага: розподіл не нормальний (Шапіро–Уілк p < ")
        .append(Decimal("0", separator, "05"))
        .append("), очікувані частки лише для нормального закону");
}

std::string VerdictLine(const Capability& c, std::string_view separator) {
    std::string line = VerdictText(c, separator);
    const std::string caution = NormalityCaution(c, separator);
    if (!caution.empty()) line.append(". ").append(caution);
    return line;
}

}  // namespace brv
