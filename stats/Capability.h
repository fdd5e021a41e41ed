#pragma once
// Capability figures of a batch against its limit sizes: Pp, Ppk with its
// confidence interval, the expected shares outside the limits under a normal
// law, the observed counts and the Shapiro-Wilk test of normality. They are
// shown beside the calculation, not part of it: nothing here raises
// FloatError.
//
// One sample without subgroups has only the overall standard deviation S, so
// its indices are the performance indices Pp = T / 6S and
// Ppk = min(Dmax - mean, mean - Dmin) / 3S; Cp and Cpk would need the spread
// within subgroups.
#include <span>
#include <string>
#include <string_view>

#include "common/CalcState.h"
#include "stats/ShapiroWilk.h"

namespace brv {

// Whether the figures can be given, and if not, why.
enum class CapabilityStatus {
    Defined,
    LimitsNotOrdered,  // Dmax <= Dmin: no tolerance to compare with
    ZeroSpread,        // see SpreadIsZero
    // Pp or Ppk (or its interval) beyond the range of a double: a spread
    // negligible against the tolerance. Not set by ComputeCapability: the
    // texts decide it (ShownCapability in stats/CapabilityText.h), since no
    // output can show such a figure.
    OutOfRange,
};

enum class CapabilityVerdict { Capable, Marginal, NotCapable, Undefined };

// Places after the decimal mark wherever Pp, Ppk and its interval are shown.
inline constexpr int IndexDecimals = 2;

// Below this Shapiro-Wilk p the sizes are taken as not normal.
inline constexpr double NormalityLevel = 0.05;

struct Capability {
    CapabilityStatus Status;
    // NaN unless Status is Defined.
    double Pp;                                // T / 6S
    double Ppk;                               // min(Dmax - mean, mean - Dmin) / 3S
    double PpkLow, PpkHigh;                   // 95 % confidence interval of Ppk (Bissell)
    double ShareBelow, ShareAbove;            // expected fraction below Dmin / above Dmax under N(mean, S)
    int CountBelow, CountWithin, CountAbove;  // sizes < Dmin, within, sizes > Dmax; all 0 when the limits are not ordered
    ShapiroWilkResult Normality;              // NaN, NaN when the spread is zero
    bool NotNormal;                           // p < NormalityLevel: the expected shares rest on a law the sizes reject
    CapabilityVerdict Verdict;
};

// The spread counts as zero when every size is the same double (equal as
// typed: "20", "20,0" and "2e1" are one size), or when S is within the
// rounding noise of the mean, 2 n ulp of the largest |size|: equal sizes such
// as 15 x 20,05 sum with rounding and leave an S of about 1e-14 that says
// nothing about the process. Figures divided by such an S would be noise.
bool SpreadIsZero(std::span<const double> sizes, double stdDev);

// From Sizes[1..SampleSize], LowerLimit, UpperLimit, ToleranceField, MeanSize
// and StdDev as the batch statistics left them.
Capability ComputeCapability(const CalcState& state);

// The verdict of a Ppk as it is shown, rounded to IndexDecimals places, so
// that "Ppk: 1,33" never stands beside "Ppk < 1,33": shown >= 1,33 Capable,
// 1,00 <= shown < 1,33 Marginal, below NotCapable, NaN Undefined.
CapabilityVerdict VerdictOf(double ppk);

// The verdict in Ukrainian, or why there is none; numbers use `separator`.
std::string VerdictText(const Capability& capability, std::string_view separator);

// When the sizes are not normal, the caution that the expected shares
// assume they are; empty otherwise.
std::string NormalityCaution(const Capability& capability, std::string_view separator);

// The verdict followed by the caution, as one line.
std::string VerdictLine(const Capability& capability, std::string_view separator);

}  // namespace brv
