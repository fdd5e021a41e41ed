// Capability figures of a batch: Pp, Ppk and its interval, the expected shares
// outside the limits (far tails included), the observed counts, the verdict
// on the Ppk as shown and its text, and the batches whose figures are not
// defined (zero spread, limits not ordered).
#include "stats/Capability.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Fakes.h"
#include "stats/CapabilityText.h"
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
//   Pp = T / 6S, Ppk = min(Dmax - mean, mean - Dmin) / 3S,
//   Ppk -+ 1.959963984540054 * sqrt(1/(9n) + Ppk^2 / (2(n - 1)));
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
    double Pp, Ppk, PpkLow, PpkHigh;
    double ShareBelow, ShareAbove;
    int Below, Within, Above;
    CapabilityVerdict Verdict;
    double W, P;
    bool NotNormal;  // p < 0.05
};

const BatchCase kBatchCases[] = {
    // 20.75, 20.80 and 21.00 above Dmax; 20.70 equals it and is within.
    {"Default25Sizes", &kDefault25, 20.00, 20.70, 0.57166195047502946, 0.40179668519102070, 0.22861093828782937, 0.57498243209421204,
     0.013054667906127205, 0.11402637932851856, 0, 22, 3, CapabilityVerdict::NotCapable, 0.9491947293281555, 0.24044571816921234, false},
    {"Default15Sizes", &kDefault15, 20.00, 20.70, 1.1910196089276992, 1.1116183016658526, 0.66666166545280242, 1.5565749378789027,
     4.267195871214288e-4, 6.912935657538651e-5, 0, 15, 0, CapabilityVerdict::Marginal, 0.9093440771102905, 0.13230986893177032, false},
    // Exact batch: Dmin 7.5 S below the mean, Dmax 10 S above. Two values
    // and a middle one are far from normal (p < 0.001).
    {"TailsAt7_5SAnd10S", &kExact15, 18.125, 22.5, 4.375 / 1.5, 2.5, 1.5587647811063689, 3.4412352188936311, 3.1908916729108962e-14,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677, true},
    {"TailAt30S", &kExact15, 12.5, 22.5, 10 / 1.5, 2.5 / 0.75, 2.0872018509310841, 4.5794648157355826, 4.9067139271481871e-198,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677, true},
    // Dmin 3 S below the mean: Ppk is exactly 1.
    {"PpkExactlyOne", &kExact15, 19.25, 22.5, 3.25 / 1.5, 1.0, 0.59299851547495159, 1.4070014845250484, 1.3498980316300945e-3,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Marginal, 0.6863013505935669, 0.00017803875380195677, true},
    // Dmin 4 S below: Ppk 1.333... is at least 1.33.
    {"PpkFourThirds", &kExact15, 19.0, 22.5, 3.5 / 1.5, 1 / 0.75, 0.81145461383107300, 1.8552120528355937, 3.1671241833119921e-5,
     7.6198530241605261e-24, 0, 15, 0, CapabilityVerdict::Capable, 0.6863013505935669, 0.00017803875380195677, true},
};

class BatchFigures : public ::testing::TestWithParam<BatchCase> {};

void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

TEST_P(BatchFigures, MatchTheHandComputation) {
    const BatchCase& b = GetParam();
    const Capability c = ComputeCapability(Batch(*b.Sizes, b.Lower, b.Upper));
    EXPECT_EQ(c.Status, CapabilityStatus::Defined);
    ExpectRelative(c.Pp, b.Pp, 1e-12, "Pp");
    ExpectRelative(c.Ppk, b.Ppk, 1e-12, "Ppk");
    ExpectRelative(c.PpkLow, b.PpkLow, 1e-12, "PpkLow");
    ExpectRelative(c.PpkHigh, b.PpkHigh, 1e-12, "PpkHigh");
    ExpectRelative(c.ShareBelow, b.ShareBelow, 1e-12, "ShareBelow");
    ExpectRelative(c.ShareAbove, b.ShareAbove, 1e-12, "ShareAbove");
    EXPECT_EQ(c.CountBelow, b.Below);
    EXPECT_EQ(c.CountWithin, b.Within);
    EXPECT_EQ(c.CountAbove, b.Above);
    EXPECT_EQ(c.Verdict, b.Verdict);
    ExpectRelative(c.Normality.W, b.W, 1e-5, "W");
    ExpectRelative(c.Normality.P, b.P, 1e-4, "P");
    EXPECT_EQ(c.NotNormal, b.NotNormal);
    // The caution follows the verdict exactly when the sizes are not normal.
    const std::string line = VerdictLine(c, ",");
    const std::string caution = "Увага: розподіл не нормальний (Шапіро–Уілк p < 0,05), очікувані частки лише для нормального закону";
    EXPECT_EQ(line, b.NotNormal ? VerdictText(c, ",") + ". " + caution : VerdictText(c, ","));
}

INSTANTIATE_TEST_SUITE_P(Capability, BatchFigures, ::testing::ValuesIn(kBatchCases), CaseName());

// Every figure is the exact value for the batch's mean and S rounded once to
// a double, on every target alike (the x87, the software type, ARM64 and
// WebAssembly run this table): the exact values in 60 digits by
// tests/tools/exact_reference.py, Shapiro-Wilk as Royston's algorithm with
// exact normal scores (shapiro_wilk there). Pp, Ppk, the interval, the two
// shares, W and p.
struct ExactFiguresCase {
    const char* Name;
    const std::vector<double>* Sizes;
    double Lower, Upper;
    double Figures[8];
};

const ExactFiguresCase kExactFiguresCases[] = {
    {"Default25Sizes",
     &kDefault25,
     20.00,
     20.70,
     {0x1.24b0e00b50ce0p-1, 0x1.9b70971a25831p-2, 0x1.d431f8bba1fc3p-3, 0x1.266418eb3d040p-1, 0x1.abc67ddbc53bap-7, 0x1.d30d53218e783p-4,
      0x1.e5fcd64dbff3ep-1, 0x1.ec6e2c3069ab4p-3}},
    {"Default15Sizes",
     &kDefault15,
     20.00,
     20.70,
     {0x1.30e6a93d3d3bcp+0, 0x1.1c93045b4a360p+0, 0x1.5554ad853bbc4p-1, 0x1.8e7bb1f3f68ddp+0, 0x1.bf72aabd6fd27p-12, 0x1.21f314d804ef1p-14,
      0x1.d1958db8b5b6ap-1, 0x1.0ef8889f30e2bp-3}},
    {"TailsAt7_5SAnd10S",
     &kExact15,
     18.125,
     22.5,
     {0x1.7555555555555p+1, 0x1.4000000000000p+1, 0x1.8f0b356d0229fp+0, 0x1.b87a65497eeb0p+1, 0x1.1f68f3dbb818ap-45, 0x1.26c75e84fb10dp-77,
      0x1.5f62e846bbecbp-1, 0x1.7560407eba855p-13}},
    {"TailAt30S",
     &kExact15,
     12.5,
     22.5,
     {0x1.aaaaaaaaaaaabp+2, 0x1.aaaaaaaaaaaabp+1, 0x1.0b296e24f3288p+1, 0x1.2515f39831167p+2, 0x1.7795ad05ea397p-656, 0x1.26c75e84fb10dp-77,
      0x1.5f62e846bbecbp-1, 0x1.7560407eba855p-13}},
    {"PpkExactlyOne",
     &kExact15,
     19.25,
     22.5,
     {0x1.1555555555555p+1, 0x1.0000000000000p+0, 0x1.2f9d805d153b2p-1, 0x1.68313fd175627p+0, 0x1.61de1f985b5d7p-10, 0x1.26c75e84fb10dp-77,
      0x1.5f62e846bbecbp-1, 0x1.7560407eba855p-13}},
    {"PpkFourThirds",
     &kExact15,
     19.0,
     22.5,
     {0x1.2aaaaaaaaaaabp+1, 0x1.5555555555555p+0, 0x1.9f76faa92f7f4p-1, 0x1.daef2d5612eb1p+0, 0x1.09ad7954afff8p-15, 0x1.26c75e84fb10dp-77,
      0x1.5f62e846bbecbp-1, 0x1.7560407eba855p-13}},
};

class ExactFigures : public ::testing::TestWithParam<ExactFiguresCase> {};

TEST_P(ExactFigures, AreTheExactValuesRoundedOnce) {
    const ExactFiguresCase& b = GetParam();
    const Capability c = ComputeCapability(Batch(*b.Sizes, b.Lower, b.Upper));
    const double figures[8] = {c.Pp, c.Ppk, c.PpkLow, c.PpkHigh, c.ShareBelow, c.ShareAbove, c.Normality.W, c.Normality.P};
    const char* const names[8] = {"Pp", "Ppk", "PpkLow", "PpkHigh", "ShareBelow", "ShareAbove", "W", "P"};
    // Compared as bits: EXPECT_EQ on doubles would let -0 pass for +0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(__builtin_bit_cast(std::uint64_t, figures[i]), __builtin_bit_cast(std::uint64_t, b.Figures[i])) << names[i];
}

INSTANTIATE_TEST_SUITE_P(Capability, ExactFigures, ::testing::ValuesIn(kExactFiguresCases), CaseName());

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

// Figures that are not defined: a zero spread (equal sizes of several binary
// forms: 20 is exact, 20.05 and 152.016 are not and sum with rounding to an S
// of about 1e-14; two sizes one unit in the last place apart), and limits
// that are not ordered, which win over a zero spread. Every figure is NaN and
// nothing is raised; the counts stand for a zero spread, the normality test
// for limits not ordered.
struct NotDefinedCase {
    const char* Name;
    std::vector<double> Sizes;
    double Lower, Upper;
    CapabilityStatus Status;
    int Below, Within, Above;
    bool NormalityDefined;
};

std::vector<double> OneUlpApart() {
    std::vector<double> sizes(15, 20.05);
    sizes.back() = std::nextafter(20.05, 21.0);
    return sizes;
}

const NotDefinedCase kNotDefinedCases[] = {
    {"Equal20", std::vector<double>(15, 20.0), 19.9, 20.7, CapabilityStatus::ZeroSpread, 0, 15, 0, false},
    {"Equal20_05", std::vector<double>(15, 20.05), 19.9, 20.7, CapabilityStatus::ZeroSpread, 0, 15, 0, false},
    {"Equal152_016", std::vector<double>(15, 152.016), 152.0, 152.1, CapabilityStatus::ZeroSpread, 0, 15, 0, false},
    {"Equal152_016Times25", std::vector<double>(25, 152.016), 152.0, 152.1, CapabilityStatus::ZeroSpread, 0, 25, 0, false},
    {"EqualOnTheLowerLimit", std::vector<double>(15, 20.0), 20.0, 20.7, CapabilityStatus::ZeroSpread, 0, 15, 0, false},
    {"EqualAboveTheUpperLimit", std::vector<double>(15, 20.75), 20.0, 20.7, CapabilityStatus::ZeroSpread, 0, 0, 15, false},
    {"OneUlpApart", OneUlpApart(), 19.9, 20.7, CapabilityStatus::ZeroSpread, 0, 15, 0, false},
    {"LimitsSwapped", kDefault25, 20.70, 20.00, CapabilityStatus::LimitsNotOrdered, 0, 0, 0, true},
    {"LimitsEqual", kDefault15, 20.30, 20.30, CapabilityStatus::LimitsNotOrdered, 0, 0, 0, true},
    {"LimitsEqualAndSizesEqual", std::vector<double>(15, 20.05), 20.05, 20.05, CapabilityStatus::LimitsNotOrdered, 0, 0, 0, false},
};

class NotDefined : public ::testing::TestWithParam<NotDefinedCase> {};

TEST_P(NotDefined, GivesNoFiguresAndSaysWhy) {
    const NotDefinedCase& d = GetParam();
    Capability c{};
    ASSERT_NO_THROW(c = ComputeCapability(Batch(d.Sizes, d.Lower, d.Upper)));
    EXPECT_EQ(c.Status, d.Status);
    for (const double figure : {c.Pp, c.Ppk, c.PpkLow, c.PpkHigh, c.ShareBelow, c.ShareAbove}) EXPECT_TRUE(std::isnan(figure)) << figure;
    EXPECT_EQ(c.CountBelow, d.Below);
    EXPECT_EQ(c.CountWithin, d.Within);
    EXPECT_EQ(c.CountAbove, d.Above);
    EXPECT_EQ(!std::isnan(c.Normality.W) && !std::isnan(c.Normality.P), d.NormalityDefined);
    EXPECT_EQ(c.Verdict, CapabilityVerdict::Undefined);
    EXPECT_EQ(VerdictLine(c, ","), d.Status == CapabilityStatus::ZeroSpread ? "Придатність не визначена: розкид розмірів нульовий (S = 0)"
                                                                            : "Придатність не визначена: Dmax не більший за Dmin");
}

INSTANTIATE_TEST_SUITE_P(Capability, NotDefined, ::testing::ValuesIn(kNotDefinedCases), CaseName());

// The bound of the rounding noise, 2 n ulp of the largest |size|, is where a
// spread starts to count; a small but real spread is far above it.
TEST(Capability, SpreadCountsAboveTheRoundingNoise) {
    const std::vector<double> near = OneUlpApart();
    const double ulp = std::nextafter(near.back(), 100.0) - near.back();
    const double bound = 2 * 15 * ulp;
    EXPECT_TRUE(SpreadIsZero(near, bound));
    EXPECT_FALSE(SpreadIsZero(near, std::nextafter(bound, 1.0)));
    // Equal sizes are a zero spread whatever S the rounding left.
    EXPECT_TRUE(SpreadIsZero(std::vector<double>(15, 20.05), 1.0));
    const std::vector<double> fine{20.0000, 20.0001, 20.0000, 20.0001, 20.0000, 20.0001, 20.0000, 20.0001,
                                   20.0000, 20.0001, 20.0000, 20.0001, 20.0000, 20.0001, 20.0000};
    const Capability c = ComputeCapability(Batch(fine, 19.999, 20.0011));
    EXPECT_EQ(c.Status, CapabilityStatus::Defined);
    ExpectRelative(c.Pp, 6.777720855885912, 1e-9, "Pp");  // T / 6S, S = 5.1639777949311874e-5 by Python statistics.stdev
}

struct VerdictCase {
    const char* Name;
    double Ppk;
    CapabilityVerdict Verdict;
};

// The verdict follows Ppk as shown with two decimals, half away from zero
// on the exact binary value: 1.325 is stored just below and shows 1,32.
const VerdictCase kVerdictCases[] = {
    {"Infinite", Inf, CapabilityVerdict::Capable},
    {"Exactly1_33", 1.33, CapabilityVerdict::Capable},
    {"JustBelow1_33ShowsIt", std::nextafter(1.33, 0.0), CapabilityVerdict::Capable},
    {"Shows1_33From1_3279", 1.3279, CapabilityVerdict::Capable},
    {"Shows1_33From1_325AndAbove", std::nextafter(1.325, 2.0), CapabilityVerdict::Capable},
    {"Shows1_32From1_325", 1.325, CapabilityVerdict::Marginal},
    {"Shows1_32From1_3249", 1.3249, CapabilityVerdict::Marginal},
    {"Exactly1_00", 1.00, CapabilityVerdict::Marginal},
    {"Shows1_00From0_9971", 0.9971, CapabilityVerdict::Marginal},
    {"Shows1_00From0_995AndAbove", std::nextafter(0.995, 2.0), CapabilityVerdict::Marginal},
    {"Shows0_99From0_995", 0.995, CapabilityVerdict::NotCapable},
    {"Shows0_99From0_9949", 0.9949, CapabilityVerdict::NotCapable},
    {"Zero", 0.0, CapabilityVerdict::NotCapable},
    {"Negative", -0.74, CapabilityVerdict::NotCapable},
    {"Large", 1e300, CapabilityVerdict::Capable},
    {"MinusInfinite", -Inf, CapabilityVerdict::NotCapable},
    {"NaN", NaN, CapabilityVerdict::Undefined},
};

class VerdictThresholds : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictThresholds, FollowTheShownPpk) { EXPECT_EQ(VerdictOf(GetParam().Ppk), GetParam().Verdict); }

INSTANTIATE_TEST_SUITE_P(Capability, VerdictThresholds, ::testing::ValuesIn(kVerdictCases), CaseName());

// Through a whole batch: the Ppk row and the verdict beside it agree at the
// boundaries. The exact batch has mean 20 and S 0.25, so Dmin = 20 - 0.75 Ppk.
TEST(Capability, VerdictNeverContradictsTheShownPpk) {
    struct Row {
        double Lower;
        const char* Shown;
        const char* Verdict;
    };
    const Row rows[] = {
        {20 - 0.75 * 1.3279, "1,33", "Процес придатний (Ppk ≥ 1,33)"},
        {20 - 0.75 * 1.33, "1,33", "Процес придатний (Ppk ≥ 1,33)"},
        {20 - 0.75 * 1.3249, "1,32", "Процес умовно придатний (1,00 ≤ Ppk < 1,33)"},
        {20 - 0.75 * 0.9971, "1,00", "Процес умовно придатний (1,00 ≤ Ppk < 1,33)"},
        {20 - 0.75 * 1.00, "1,00", "Процес умовно придатний (1,00 ≤ Ppk < 1,33)"},
        {20 - 0.75 * 0.9949, "0,99", "Процес непридатний (Ppk < 1,00)"},
    };
    for (const Row& row : rows) {
        const Capability c = ComputeCapability(Batch(kExact15, row.Lower, 22.5));
        EXPECT_EQ(CapabilityRows(c, ",")[1].Value, row.Shown) << row.Lower;
        EXPECT_EQ(VerdictText(c, ","), row.Verdict) << row.Lower;
    }
}

TEST(Capability, VerdictTextsUseTheGivenSeparator) {
    struct Row {
        CapabilityVerdict Verdict;
        bool NotNormal;
        const char* Separator;
        const char* Line;
    };
    const Row rows[] = {
        {CapabilityVerdict::Capable, false, ",", "Процес придатний (Ppk ≥ 1,33)"},
        {CapabilityVerdict::Marginal, false, ",", "Процес умовно придатний (1,00 ≤ Ppk < 1,33)"},
        {CapabilityVerdict::Marginal, false, ".", "Процес умовно придатний (1.00 ≤ Ppk < 1.33)"},
        {CapabilityVerdict::NotCapable, false, ",", "Процес непридатний (Ppk < 1,00)"},
        {CapabilityVerdict::NotCapable, true, ".",
         "Процес непридатний (Ppk < 1.00). Увага: розподіл не нормальний (Шапіро–Уілк p < 0.05), очікувані частки лише для нормального "
         "закону"},
    };
    for (const Row& row : rows) {
        Capability c{};
        c.Verdict = row.Verdict;
        c.NotNormal = row.NotNormal;
        EXPECT_EQ(VerdictLine(c, row.Separator), row.Line);
    }
}

}  // namespace
}  // namespace brv
