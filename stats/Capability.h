#pragma once
// Capability figures of a batch against its limit sizes: Cp, Cpk with its
// confidence interval, the expected shares outside the limits under a normal
// law, the observed counts and the Shapiro-Wilk test of normality. They are
// shown beside the calculation, not part of it: nothing here raises
// FloatError, and a zero S gives infinite or NaN figures as they are.
#include <string>
#include <string_view>

#include "common/CalcState.h"
#include "stats/ShapiroWilk.h"

namespace brv {

enum class CapabilityVerdict { Capable, Marginal, NotCapable, Undefined };

struct Capability {
    double Cp;                                // T / 6S
    double Cpk;                               // min(Dmax - mean, mean - Dmin) / 3S
    double CpkLow, CpkHigh;                   // 95 % confidence interval of Cpk (Bissell)
    double ShareBelow, ShareAbove;            // expected fraction below Dmin / above Dmax under N(mean, S)
    int CountBelow, CountWithin, CountAbove;  // sizes < Dmin, neither, sizes > Dmax
    ShapiroWilkResult Normality;
    CapabilityVerdict Verdict;
};

// From Sizes[1..SampleSize], LowerLimit, UpperLimit, ToleranceField, MeanSize
// and StdDev as the batch statistics left them. With the limits swapped a
// size can be both below Dmin and above Dmax; it is counted in both, as the
// shares count both events, and CountWithin counts the sizes inside neither.
Capability ComputeCapability(const CalcState& state);

// Cpk >= 1.33 Capable, 1.00 <= Cpk < 1.33 Marginal, below NotCapable, NaN Undefined.
CapabilityVerdict VerdictOf(double cpk);

// The verdict as one line in Ukrainian; its numbers use `separator`.
std::string VerdictText(CapabilityVerdict verdict, std::string_view separator);

}  // namespace brv
