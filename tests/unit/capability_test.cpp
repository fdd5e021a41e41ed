// Capability figures of a batch: Cp, Cpk and its interval, the expected shares
// outside the limits (far tails included), the observed counts, the verdict
// and its text, and the degenerate batches with S = 0.
#include "stats/Capability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fakes.h"
#include "stats/Statistics.h"

namespace brv {
namespace {

using test::CaseName;
using test::RecorderView;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Sizes D1..Dn with the statistics of the window; every size past n is one
// that would change the figures if it were read.
CalcState Batch(const std::vector<double>& sizes, double lower, double upper) {
    CalcState state;
    state.Sizes.fill(1000.0);
    for (std::size_t i = 0; i < sizes.size(); ++i) state.Sizes[i + 1] = sizes[i];
    state.SampleSize = static_cast<std::int32_t>(sizes.size());
    state.LowerLimit = lower;
    state.UpperLimit = upper;
    RecorderView view;
    ComputeStatistics(state, view, ",");
    return state;
}

const std::vector<double> kDefault25{20.10, 20.20, 20.20, 20.30, 20.30, 20.30, 20.35, 20.35, 20.35, 20.35, 20.40, 20.40, 20.40,
                                     20.45, 20.45, 20.45, 20.50, 20.50, 20.60, 20.60, 20.70, 20.75, 20.80, 21.00, 20.55};
const std::vector<double> kDefault15(kDefault25.begin(), kDefault25.begin() + 15);
// Mean 20 and S = 0.25 exactly: 7 pairs 20 -+ 0.25 and 20 itself, so that
// the limits below sit at exact multiples of S.
const std::vector<double> kExact15{19.75, 20.25, 19.75, 20.25, 19.75, 20.25, 19.75, 20.25, 19.75, 20.25, 19.75, 20.25, 19.75, 20.25, 20.0};

// Expected values, worked out apart from the program:
// - the default batches in exact decimals (Python's decimal, 40 digits) from
//   the decimal sizes: mean, S = sqrt(sum (x - mean)^2 / (n - 1)),
//   Cp = T / 6S, Cpk = min(Dmax - mean, mean - Dmin) / 3S,
//   Cpk -+ 1.959963984540054 * sqrt(1/(9n) + Cpk^2 / (2(n - 1)));
//   25 sizes: mean 20.454, S 0.20408331631958552;
//   15 sizes: mean 20.326666..., S 0.097955286203645463;
// - the shares Q(z) = P(Z > z), z = distance to the limit / S, in 50-digit
//   decimals by the continued fraction Q(z) = phi(z) / (z + 1/(z + 2/(z + ...)))
//   (Python's math.erfc agrees to 1e-15 where z < 3); Q(7.5) = 3.19e-14
//   (0.0000319 ppm), Q(30) = 4.9e-198: 1 - Phi would give 0 for both;
// - W and p from scipy.stats.shapiro (SciPy 1.10.1, single precision).
// The default sizes are doubles near their decimals, hence 1e-12 relative.
struct BatchCase {
    const char* Name;
    const std::vector<double>* Sizes;
    double Lower, Upper;
    double Cp, Cpk, CpkLow, CpkHigh;
    double ShareBelow, ShareAbove;
    int Below, Within, Above;
    CapabilityVerdict Verdict;
    double W, P;
};

const BatchCase kBatchCases[] = {
    // 20.75, 20.80 and 21.00 above Dmax; 20.70 equals it and is within.
    {"Default25Sizes", &kDefault25, 20.00, 20.70, 0.57166195047502946, 0.40179668519102070, 0.22861093828782937, 0.57498243209421204,
     0.013054667906127205, 0.11402637932851856, 0, 22, 3, CapabilityVerdict::NotCapable, 0.9491947293281555, 0.24044571816921234},
    {"Default15Sizes", &kDefault15, 20.00, 20.70, 1.1910196089276992, 1.1116183016658526, 0.66666166545280242, 1.5565749378789027,
     4.267195871214288e-4, 6.912935657538651e-5, 0, 15, 0, CapabilityVerdict::Marginal, 0.9093440771102905, 0.13230986893177032},
    // Dmin 20.70 and Dmax 20.00: every size is below Dmin or above Dmax,
    // most are both, and so are the shares (they add up to more than 1).
    {"LimitsSwapped", &kDefault25, 20.70, 20.00, -0.57166195047502946, -0.74152721575903821, -0.98866861400986294, -0.49438581750821348,
     0.88597362067148142, 0.98694533209387280, 21, 0, 25, CapabilityVerdict::NotCapable, 0.9491947293281555, 0.24044571816921234},
    // Exact batch: Dmin 7.5 S below the mean, Dmax 10 S above.
    {"TailsAt7_5SAnd10S", &kExact15, 18.125, 22.5, 4.375 / 1.5, 2.5, 1.5587647811063689, 3.4412352188936311, 3.1908916729108962e-14,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677},
    {"TailAt30S", &kExact15, 12.5, 22.5, 10 / 1.5, 2.5 / 0.75, 2.0872018509310841, 4.5794648157355826, 4.9067139271481871e-198,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677},
    // Dmin 3 S below the mean: Cpk is exactly 1.
    {"CpkExactlyOne", &kExact15, 19.25, 22.5, 3.25 / 1.5, 1.0, 0.59299851547495159, 1.4070014845250484, 1.3498980316300945e-3,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Marginal, 0.6863013505935669, 0.00017803875380195677},
    // Dmin 4 S below: Cpk 1.333... is at least 1.33.
    {"CpkFourThirds", &kExact15, 19.0, 22.5, 3.5 / 1.5, 1 / 0.75, 0.81145461383107300, 1.8552120528355937, 3.1671241833119921e-5,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677},
};

class BatchFigures : public ::testing::TestWithParam<BatchCase> {};

void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

TEST_P(BatchFigures, MatchTheHandComputation) {
    const BatchCase& b = GetParam();
    const Capability c = ComputeCapability(Batch(*b.Sizes, b.Lower, b.Upper));
    ExpectRelative(c.Cp, b.Cp, 1e-12, "Cp");
    ExpectRelative(c.Cpk, b.Cpk, 1e-12, "Cpk");
    ExpectRelative(c.CpkLow, b.CpkLow, 1e-12, "CpkLow");
    ExpectRelative(c.CpkHigh, b.CpkHigh, 1e-12, "CpkHigh");
    ExpectRelative(c.ShareBelow, b.ShareBelow, 1e-12, "ShareBelow");
    ExpectRelative(c.ShareAbove, b.ShareAbove, 1e-12, "ShareAbove");
    EXPECT_EQ(c.CountBelow, b.Below);
    EXPECT_EQ(c.CountWithin, b.Within);
    EXPECT_EQ(c.CountAbove, b.Above);
    EXPECT_EQ(c.Verdict, b.Verdict);
    ExpectRelative(c.Normality.W, b.W, 1e-5, "W");
    ExpectRelative(c.Normality.P, b.P, 1e-4, "P");
}

INSTANTIATE_TEST_SUITE_P(Capability, BatchFigures, ::testing::ValuesIn(kBatchCases), CaseName());

// The exact batch puts its tails at exact multiples of S, so the shares
// can be held to a few units in the last place: 1 - Phi computed in double
// is already 1e-13 off at 3 S, and gives 0 from about 8.3 S on.
TEST(Capability, FarTailsKeepEveryDigit) {
    struct Row {
        double Lower;
        double Share;
    };
    for (const Row& row : {Row{19.25, 1.3498980316300945e-3}, Row{18.125, 3.1908916729108962e-14}, Row{12.5, 4.9067139271481871e-198}}) {
        const Capability c = ComputeCapability(Batch(kExact15, row.Lower, 22.5));
        ExpectRelative(c.ShareBelow, row.Share, 1e-15, "ShareBelow");
        ExpectRelative(c.ShareAbove, 7.6198530241605261e-24, 1e-15, "ShareAbove");
    }
}

// S = 0: the figures are what the formulas give, infinite or NaN, the normal
// law sits on the mean, and nothing is raised. The sizes are binary fractions:
// 15 times 20.80 sums with rounding, and the batch gets an S of 4e-15.
struct DegenerateCase {
    const char* Name;
    double Size, Lower, Upper;
    double Cp, Cpk;
    double ShareBelow, ShareAbove;
    int Below, Within, Above;
    CapabilityVerdict Verdict;
};

const DegenerateCase kDegenerateCases[] = {
    {"InsideTheLimits", 20.25, 20.00, 20.70, Inf, Inf, 0, 0, 0, 15, 0, CapabilityVerdict::Capable},
    // The mean on Dmin: Cpk is 0/0; a size equal to the limit is within.
    {"OnTheLowerLimit", 20.00, 20.00, 20.70, Inf, NaN, 0, 0, 0, 15, 0, CapabilityVerdict::Undefined},
    {"BelowTheLowerLimit", 19.75, 20.00, 20.70, Inf, -Inf, 1, 0, 15, 0, 0, CapabilityVerdict::NotCapable},
    {"AboveTheUpperLimit", 20.75, 20.00, 20.70, Inf, -Inf, 0, 1, 0, 0, 15, CapabilityVerdict::NotCapable},
    {"ZeroTolerance", 20.00, 20.00, 20.00, NaN, NaN, 0, 0, 0, 15, 0, CapabilityVerdict::Undefined},
    {"SwappedLimits", 20.25, 20.70, 20.00, -Inf, -Inf, 1, 1, 15, 0, 15, CapabilityVerdict::NotCapable},
};

class Degenerate : public ::testing::TestWithParam<DegenerateCase> {};

::testing::AssertionResult Same(double actual, double expected) {
    if (actual == expected || (std::isnan(actual) && std::isnan(expected))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

TEST_P(Degenerate, GivesInfiniteOrUndefinedFigures) {
    const DegenerateCase& d = GetParam();
    Capability c{};
    ASSERT_NO_THROW(c = ComputeCapability(Batch(std::vector<double>(15, d.Size), d.Lower, d.Upper)));
    EXPECT_TRUE(Same(c.Cp, d.Cp)) << "Cp";
    EXPECT_TRUE(Same(c.Cpk, d.Cpk)) << "Cpk";
    // An infinite Cpk keeps its interval there; NaN stays NaN.
    EXPECT_TRUE(Same(c.CpkLow, d.Cpk)) << "CpkLow";
    EXPECT_TRUE(Same(c.CpkHigh, d.Cpk)) << "CpkHigh";
    EXPECT_TRUE(Same(c.ShareBelow, d.ShareBelow)) << "ShareBelow";
    EXPECT_TRUE(Same(c.ShareAbove, d.ShareAbove)) << "ShareAbove";
    EXPECT_EQ(c.CountBelow, d.Below);
    EXPECT_EQ(c.CountWithin, d.Within);
    EXPECT_EQ(c.CountAbove, d.Above);
    EXPECT_EQ(c.Verdict, d.Verdict);
    EXPECT_TRUE(std::isnan(c.Normality.W) && std::isnan(c.Normality.P));
}

INSTANTIATE_TEST_SUITE_P(Capability, Degenerate, ::testing::ValuesIn(kDegenerateCases), CaseName());

struct VerdictCase {
    const char* Name;
    double Cpk;
    CapabilityVerdict Verdict;
};

const VerdictCase kVerdictCases[] = {
    {"Infinite", Inf, CapabilityVerdict::Capable},
    {"Exactly1_33", 1.33, CapabilityVerdict::Capable},
    {"JustBelow1_33", std::nextafter(1.33, 0.0), CapabilityVerdict::Marginal},
    {"Exactly1_00", 1.00, CapabilityVerdict::Marginal},
    {"JustBelow1_00", std::nextafter(1.0, 0.0), CapabilityVerdict::NotCapable},
    {"Zero", 0.0, CapabilityVerdict::NotCapable},
    {"Negative", -0.74, CapabilityVerdict::NotCapable},
    {"MinusInfinite", -Inf, CapabilityVerdict::NotCapable},
    {"NaN", NaN, CapabilityVerdict::Undefined},
};

class VerdictThresholds : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictThresholds, FollowCpk) { EXPECT_EQ(VerdictOf(GetParam().Cpk), GetParam().Verdict); }

INSTANTIATE_TEST_SUITE_P(Capability, VerdictThresholds, ::testing::ValuesIn(kVerdictCases), CaseName());

TEST(Capability, VerdictTextsUseTheGivenSeparator) {
    struct Row {
        CapabilityVerdict Verdict;
        const char* Separator;
        const char* Text;
    };
    const Row rows[] = {
        {CapabilityVerdict::Capable, ",", "Процес придатний (Cpk ≥ 1,33)"},
        {CapabilityVerdict::Marginal, ",", "Процес умовно придатний (1,00 ≤ Cpk < 1,33)"},
        {CapabilityVerdict::Marginal, ".", "Процес умовно придатний (1.00 ≤ Cpk < 1.33)"},
        {CapabilityVerdict::NotCapable, ",", "Процес непридатний (Cpk < 1,00)"},
        {CapabilityVerdict::Undefined, ",", "Cpk не визначений (S = 0)"},
    };
    for (const Row& row : rows) EXPECT_EQ(VerdictText(row.Verdict, row.Separator), row.Text);
}

}  // namespace
}  // namespace brv
