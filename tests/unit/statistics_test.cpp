// Batch statistics: T, mean, S, 6S and the scatter bounds, their captions, the
// order in which the labels appear, the running sums rounded to double after
// every addition, and where an overflow stops the step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Fakes.h"
#include "common/FloatError.h"
#include "stats/Statistics.h"

namespace brv {
namespace {

using test::RecorderView;

using test::CaseName;

// Sizes D1..Dn; every size past n is a value that would show if it were read.
CalcState Batch(const std::vector<double>& sizes, double lower, double upper) {
    CalcState state;
    state.Sizes.fill(1000.0);
    for (std::size_t i = 0; i < sizes.size(); ++i) state.Sizes[i + 1] = sizes[i];
    state.SampleSize = static_cast<std::int32_t>(sizes.size());
    state.LowerLimit = lower;
    state.UpperLimit = upper;
    return state;
}

std::vector<double> Repeated(double value, int count) { return std::vector<double>(static_cast<std::size_t>(count), value); }

// count/2 sizes at centre - step, count/2 at centre + step, alternating, and
// the centre itself last when count is odd.
std::vector<double> Symmetric(double centre, double step, int count) {
    std::vector<double> sizes;
    for (int i = 0; i < count / 2; ++i) {
        sizes.push_back(centre - step);
        sizes.push_back(centre + step);
    }
    if (count % 2 == 1) sizes.push_back(centre);
    return sizes;
}

struct ToleranceCase {
    const char* Name;
    double Lower, Upper;
    const char* Caption;
};

class Tolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(Tolerance, IsShownWithThreeDecimals) {
    const ToleranceCase& c = GetParam();
    CalcState state = Batch(Repeated(20.0, 15), c.Lower, c.Upper);
    RecorderView view;
    ComputeStatistics(state, view, ",");
    EXPECT_EQ(view["Label95"].Caption, c.Caption);
}

const ToleranceCase kToleranceCases[] = {
    {"DefaultLimits", 20.00, 20.70, "= 0,700 мм"},
    {"LimitsSwapped", 20.70, 20.00, "= -0,700 мм"},
    {"HalfAwayFromZero", 20.0, 20.0625, "= 0,063 мм"},
    {"SmallNegativeWithoutSign", 20.0004, 20.0, "= 0,000 мм"},
    {"NegativeHalfRoundsAway", 0.0005, 0.0, "= -0,001 мм"},
    {"NineIntegerDigits", 0.0, 123456789.0, "= 1,2345679E008 мм"},
};

INSTANTIATE_TEST_SUITE_P(Statistics, Tolerance, ::testing::ValuesIn(kToleranceCases), CaseName());

TEST(Statistics, ToleranceOfTheDefaultLimitsAsADouble) {
    CalcState state = Batch(Repeated(20.0, 15), 20.00, 20.70);
    RecorderView view;
    ComputeStatistics(state, view, ".");
    EXPECT_EQ(state.ToleranceField, 0.6999999999999993);
    EXPECT_EQ(view["Label95"].Caption, "= 0.700 мм");
}

struct BatchCase {
    const char* Name;
    std::vector<double> Sizes;
    double Mean, StdDev;
    const char* MeanCaption;
    const char* StdDevCaption;
    const char* ScatterCaption;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.Name; }

class BatchResults : public ::testing::TestWithParam<BatchCase> {};

// Mean divides by n, the variance by n - 1; only D1..Dn are read.
TEST_P(BatchResults, GiveMeanDeviationAndScatter) {
    const BatchCase& c = GetParam();
    CalcState state = Batch(c.Sizes, 20.00, 20.70);
    RecorderView view;
    ComputeStatistics(state, view, ",");
    EXPECT_EQ(state.MeanSize, c.Mean);
    EXPECT_EQ(state.StdDev, c.StdDev);
    EXPECT_EQ(state.ScatterField, 6 * c.StdDev);
    EXPECT_EQ(state.ScatterLow, c.Mean - 3 * c.StdDev);
    EXPECT_EQ(state.ScatterHigh, c.Mean + 3 * c.StdDev);
    EXPECT_EQ(view["Label79"].Caption, c.MeanCaption);
    EXPECT_EQ(view["Label80"].Caption, c.StdDevCaption);
    EXPECT_EQ(view["Label81"].Caption, c.ScatterCaption);
}

const BatchCase kBatchCases[] = {
    {"AllEqualFifteen", Repeated(20.35, 15), 20.35, 0.0, "= 20,350 мм", "= 0,0000 мм", "= 0,0000 мм"},
    {"AllEqualTwentyFive", Repeated(20.0, 25), 20.0, 0.0, "= 20,000 мм", "= 0,0000 мм", "= 0,0000 мм"},
    // 14 deviations of 0.5: 3.5 / 14 = 0.25. With n = 15 the sizes past D15
    // hold 1000 and must not count.
    {"FifteenUsesOnlyTheFirstFifteen", Symmetric(20.0, 0.5, 15), 20.0, 0.5, "= 20,000 мм", "= 0,5000 мм",
     "= 3,0000 мм"},
    // 24 deviations of 0.5: 6 / 24 = 0.25.
    {"TwentyFiveSizes", Symmetric(10.0, 0.5, 25), 10.0, 0.5, "= 10,000 мм", "= 0,5000 мм", "= 3,0000 мм"},
    // 16 deviations of 3 and one of 0: 144 / 16 = 9.
    {"SeventeenNegativeAndZeroSizes", Symmetric(0.0, 3.0, 17), 0.0, 3.0, "= 0,000 мм", "= 3,0000 мм",
     "= 18,0000 мм"},
};

INSTANTIATE_TEST_SUITE_P(Statistics, BatchResults, ::testing::ValuesIn(kBatchCases), CaseName());

// Records captions and shows as one sequence of events.
class EventView : public RecorderView {
public:
    std::vector<std::string> events;
    void SetCaption(std::string_view c, const std::string& caption) override {
        events.push_back("caption " + std::string(c));
        RecorderView::SetCaption(c, caption);
    }
    void Show(std::string_view c) override {
        events.push_back("show " + std::string(c));
        RecorderView::Show(c);
    }
};

TEST(Statistics, EachLabelIsShownRightAfterItsCaption) {
    CalcState state = Batch(Symmetric(20.0, 0.5, 15), 20.00, 20.70);
    EventView view;
    ComputeStatistics(state, view, ",");
    EXPECT_EQ(view.events, (std::vector<std::string>{"caption Label95", "show Label95", "caption Label79", "show Label79",
                                                     "caption Label80", "show Label80", "caption Label81",
                                                     "show Label81"}));
}

// Each running sum is rounded to a double after every addition, so additions
// below half a unit in the last place of the sum are lost one by one.
TEST(Statistics, RunningSumsAreRoundedAfterEachAddition) {
    {
        // 15 + 2^-50 is a tie that rounds back to 15, fourteen times: the sum
        // stays 15 and the mean is exactly 1 (kept unrounded it would be 1 + 4 ulp).
        std::vector<double> sizes = Repeated(std::ldexp(1.0, -50), 15);
        sizes[0] = 15.0;
        CalcState state = Batch(sizes, 0.0, 1.0);
        RecorderView view;
        ComputeStatistics(state, view, ",");
        EXPECT_EQ(state.MeanSize, 1.0);
    }
    {
        // Sizes 1, -1, then six pairs +-e and a 0: the mean is exactly 0 and the
        // squares are 1, 1 and twelve times e^2, each below half a unit of 2.
        // Rounded per step the sum stays 2, so S = sqrt(2 / 14) = sqrt(1/7).
        const double e = std::ldexp(1.9, -27);
        std::vector<double> sizes{1.0, -1.0};
        for (int i = 0; i < 6; ++i) {
            sizes.push_back(e);
            sizes.push_back(-e);
        }
        sizes.push_back(0.0);
        CalcState state = Batch(sizes, 0.0, 1.0);
        RecorderView view;
        ComputeStatistics(state, view, ",");
        EXPECT_EQ(state.MeanSize, 0.0);
        EXPECT_EQ(state.StdDev, 0.37796447300922725);
    }
}

struct OverflowCase {
    const char* Name;
    std::vector<double> Sizes;
    double Lower, Upper;
    bool Overflows;
    std::vector<std::string> Shown;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.Name; }

class StatisticsOverflow : public ::testing::TestWithParam<OverflowCase> {};

// An overflow ends the step where it happens; labels shown before it stay.
TEST_P(StatisticsOverflow, StopsAtTheOverflowingStep) {
    const OverflowCase& c = GetParam();
    CalcState state = Batch(c.Sizes, c.Lower, c.Upper);
    RecorderView view;
    bool overflowed = false;
    try {
        ComputeStatistics(state, view, ",");
    } catch (const FloatError& e) {
        overflowed = true;
        EXPECT_EQ(e.kind(), FloatError::Kind::Overflow);
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(overflowed, c.Overflows);
    EXPECT_EQ(view.shown, c.Shown);
    for (const std::string& label : c.Shown) EXPECT_FALSE(view[label].Caption.empty()) << label;
}

std::vector<double> OneLargeSize(double size) {
    std::vector<double> sizes = Repeated(0.0, 15);
    sizes[0] = size;
    return sizes;
}

const OverflowCase kOverflowCases[] = {
    {"Tolerance", Repeated(20.0, 15), -1e308, 1e308, true, {}},
    {"SumOfSizes", Repeated(1e308, 15), 20.0, 21.0, true, {"Label95"}},
    // D1 = 1.5e154: its deviation 1.4e154 squares to 1.96e308.
    {"SquareOfADeviation", OneLargeSize(1.5e154), 20.0, 21.0, true, {"Label95", "Label79"}},
    // Deviations of 1e154: each square fits, two of them do not.
    {"SumOfSquares", Symmetric(0.0, 1e154, 15), 20.0, 21.0, true, {"Label95", "Label79"}},
    // D1 = 1.3e154: the squares add up to 0.93 * 1.69e308, still a double.
    {"LargeDeviationStillInRange", OneLargeSize(1.3e154), 20.0, 21.0, false,
     {"Label95", "Label79", "Label80", "Label81"}},
};

INSTANTIATE_TEST_SUITE_P(Statistics, StatisticsOverflow, ::testing::ValuesIn(kOverflowCases), CaseName());

}  // namespace
}  // namespace brv
