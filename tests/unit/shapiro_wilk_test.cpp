// The Shapiro-Wilk test: W and p against SciPy for batches that reach every
// branch of the p-value, the exact n = 3 case, samples where it is undefined,
// invariances that hold exactly for binary fractions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Fakes.h"
#include "stats/ShapiroWilk.h"

namespace brv {
namespace {

using test::CaseName;

// W and p from scipy.stats.shapiro (SciPy 1.10.1). SciPy works in single
// precision, so W is held to 1e-5 and p to 1e-4 relative; a slip in the
// coefficients or the p-value polynomials shows far above that.
struct ReferenceCase {
    const char* Name;
    std::vector<double> Sample;
    double W, P;
};

const ReferenceCase kReferenceCases[] = {
    {"DefaultBatchOf25",
     {20.10, 20.20, 20.20, 20.30, 20.30, 20.30, 20.35, 20.35, 20.35, 20.35, 20.40, 20.40, 20.40,
      20.45, 20.45, 20.45, 20.50, 20.50, 20.60, 20.60, 20.70, 20.75, 20.80, 21.00, 20.55},
     0.9491947293281555,
     0.24044571816921234},
    {"DefaultBatchOf15",
     {20.10, 20.20, 20.20, 20.30, 20.30, 20.30, 20.35, 20.35, 20.35, 20.35, 20.40, 20.40, 20.40, 20.45, 20.45},
     0.9093440771102905,
     0.13230986893177032},
    // n <= 5: only the extreme coefficient is corrected.
    {"FiveSizes", {20.1, 20.3, 20.35, 20.4, 20.9}, 0.8777453303337097, 0.29921862483024597},
    // n <= 11: the p-value from -log(gamma - log(1 - W)).
    {"EightValues", {1.0, 1.5, 1.7, 2.2, 2.3, 2.4, 3.1, 4.8}, 0.9006449580192566, 0.2928423285484314},
    {"TwelveSizes",
     {20.31, 20.35, 20.28, 20.40, 20.33, 20.36, 20.30, 20.38, 20.29, 20.34, 20.37, 20.52},
     0.8671218752861023,
     0.06009015813469887},
    {"OneFarOutlier",
     {20.35, 20.36, 20.34, 20.35, 20.37, 20.33, 20.35, 20.36, 20.34, 20.35,
      20.36, 20.34, 20.35, 20.37, 20.33, 20.35, 20.36, 20.34, 20.35, 21.35},
     0.2780516743659973,
     5.315174078646123e-09},
};

class AgainstSciPy : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AgainstSciPy, GivesTheSameWAndP) {
    const ReferenceCase& c = GetParam();
    const ShapiroWilkResult r = ShapiroWilk(c.Sample);
    EXPECT_NEAR(r.W, c.W, 1e-5 * c.W);
    EXPECT_NEAR(r.P, c.P, 1e-4 * c.P);
}

INSTANTIATE_TEST_SUITE_P(ShapiroWilk, AgainstSciPy, ::testing::ValuesIn(kReferenceCases), CaseName());

// W and p on every target alike (the x87, the software type, ARM64 and
// WebAssembly run this table) and each the exact value rounded once to a
// double: Royston's algorithm with exact normal scores, in 60 digits
// (shapiro_wilk in tests/tools/exact_reference.py). The samples reach the
// exact p of n = 3, both branches of the p-value and both corrections of the
// coefficients.
TEST(ShapiroWilk, GivesTheExactValuesRoundedOnce) {
    struct Row {
        const char* Name;
        std::vector<double> Sample;
        double W, P;
    };
    const Row rows[] = {
        {"ThreeValues", {3, 0, 1}, 0x1.edb6db6db6db7p-1, 0x1.461608554dd8fp-1},
        {"FourValues", {0.5, 0.75, 2.0, 4.0}, 0x1.c7c984ba27661p-1, 0x1.894a4b7a04617p-2},
        {"FiveSizes", {20.1, 20.3, 20.35, 20.4, 20.9}, 0x1.c167d4a98b347p-1, 0x1.32664af13987dp-2},
        {"EightValues", {1.0, 1.5, 1.7, 2.2, 2.3, 2.4, 3.1, 4.8}, 0x1.cd2155ef852d1p-1, 0x1.2bded51669ca7p-2},
        {"TwelveSizes",
         {20.31, 20.35, 20.28, 20.40, 20.33, 20.36, 20.30, 20.38, 20.29, 20.34, 20.37, 20.52},
         0x1.bbf769202432ap-1,
         0x1.ec4282c42d605p-5},
        {"OneFarOutlier",
         {20.35, 20.36, 20.34, 20.35, 20.37, 20.33, 20.35, 20.36, 20.34, 20.35,
          20.36, 20.34, 20.35, 20.37, 20.33, 20.35, 20.36, 20.34, 20.35, 21.35},
         0x1.1cb996e8579e6p-2,
         0x1.6d420ac77c112p-28},
    };
    for (const Row& row : rows) {
        const ShapiroWilkResult r = ShapiroWilk(row.Sample);
        EXPECT_EQ(r.W, row.W) << row.Name;
        EXPECT_EQ(r.P, row.P) << row.Name;
    }
}

// n = 3 has the coefficients -+1/sqrt(2), so W = (x3 - x1)^2 / (2 SS), and
// the exact p = 6/pi (asin(sqrt(W)) - pi/3); W is never below 3/4.
TEST(ShapiroWilk, ThreeValuesAreExact) {
    // Equally spaced: W = 1, p = 1.
    ShapiroWilkResult r = ShapiroWilk(std::vector<double>{0, 1, 2});
    EXPECT_DOUBLE_EQ(r.W, 1.0);
    EXPECT_DOUBLE_EQ(r.P, 1.0);
    // 0, 1, 3: SS = 14/3, W = 27/28, p = 0.63688684502896996.
    r = ShapiroWilk(std::vector<double>{3, 0, 1});
    EXPECT_DOUBLE_EQ(r.W, 27.0 / 28.0);
    EXPECT_NEAR(r.P, 0.63688684502896996, 1e-15);
    // Two equal values: the smallest W, p = 0.
    r = ShapiroWilk(std::vector<double>{0, 0, 1});
    EXPECT_DOUBLE_EQ(r.W, 0.75);
    EXPECT_NEAR(r.P, 0.0, 1e-15);
}

TEST(ShapiroWilk, IsUndefinedWithoutSpreadOrWithTooFewValues) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> samples{
        {}, {20.35}, {20.35, 20.40}, std::vector<double>(25, 20.35), {20.1, 20.2, Inf, 20.4}, {20.1, std::nan(""), 20.3, 20.4},
    };
    for (const auto& sample : samples) {
        const ShapiroWilkResult r = ShapiroWilk(sample);
        EXPECT_TRUE(std::isnan(r.W) && std::isnan(r.P)) << sample.size() << " values";
    }
}

// W does not change when the sample is shifted, scaled, mirrored or
// reordered. With binary fractions these are exact operations, so W and p
// must agree to rounding. The shift by 2^20 defeats sums of squares taken
// as sum x^2 - n mean^2 and any single-precision step.
TEST(ShapiroWilk, IsInvariantUnderShiftScaleAndMirror) {
    const std::vector<double> base{0.5, 0.75, 0.8125, 1.0, 1.0, 1.0625, 1.125, 1.25, 1.25, 1.3125, 1.5, 1.625, 2.0, 2.25, 3.0, 3.5, 4.0};
    const ShapiroWilkResult expected = ShapiroWilk(base);
    ASSERT_GT(expected.P, 1e-3);
    ASSERT_LT(expected.P, 0.5);
    const auto transformed = [&](double scale, double shift, bool reverse) {
        std::vector<double> x;
        for (double v : base) x.push_back(scale * v + shift);
        if (reverse) std::reverse(x.begin(), x.end());
        return x;
    };
    struct Row {
        const char* Name;
        double Scale, Shift;
        bool Reverse;
    };
    for (const Row& row : {Row{"Shifted", 1, 1048576, false}, Row{"Scaled", 1.0 / 1024, 0, false}, Row{"Mirrored", -1, 0, false},
                           Row{"Reversed", 1, 0, true}, Row{"ShiftedScaledMirrored", -1024, 65536, true}}) {
        const ShapiroWilkResult r = ShapiroWilk(transformed(row.Scale, row.Shift, row.Reverse));
        EXPECT_NEAR(r.W, expected.W, 1e-15) << row.Name;
        EXPECT_NEAR(r.P, expected.P, 1e-14 * expected.P) << row.Name;
    }
}

}  // namespace
}  // namespace brv
