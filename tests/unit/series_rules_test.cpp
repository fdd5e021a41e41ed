// Nelson's rules on hand-made series of (x̄, z): each rule met exactly at its
// threshold (and, in a longer run, at every later point), and missed one
// point short of it or where its run is broken; the flags of every point are
// compared, so a rule firing where it must not is caught as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Fakes.h"
#include "series/Rules.h"

namespace brv::series {
namespace {

struct RuleCase {
    const char* Name;
    std::vector<double> Z;
    std::vector<double> Means;                  // empty: every mean the same, so rules 3 and 4 stay quiet
    std::map<std::size_t, std::uint8_t> Flags;  // point (from 0) -> rules met; every other point none
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }

constexpr std::uint8_t R(int rule) { return static_cast<std::uint8_t>(1u << (rule - 1)); }

std::vector<double> Repeat(std::size_t count, double z) { return std::vector<double>(count, z); }

// count values alternating in sign, starting with +z: no run on one side.
std::vector<double> Alternating(std::size_t count, double z) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(i % 2 == 0 ? z : -z);
    return values;
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RuleCase kRuleCases[] = {
    {"Rule1BeyondThreeEitherSide", {0.5, 3.01, 0.5, -3.01}, {}, {{1, R(1)}, {3, R(1)}}},
    {"Rule1ExactlyThreeIsInside", {3.0, 0, -3.0}, {}, {}},

    {"Rule2NineAbove", Repeat(9, 0.5), {}, {{8, R(2)}}},
    {"Rule2NineBelow", Repeat(9, -0.5), {}, {{8, R(2)}}},
    {"Rule2TenAboveFlagsTheNinthAndTenth", Repeat(10, 0.5), {}, {{8, R(2)}, {9, R(2)}}},
    {"Rule2EightAboveThenBelow", Join(Repeat(8, 0.5), {-0.5}), {}, {}},
    {"Rule2ZeroOnTheCentreLineBreaksTheRun", Join(Join(Repeat(4, 0.5), {0}), Repeat(5, 0.5)), {}, {}},

    {"Rule3SixRising", Repeat(6, 0), {1, 2, 3, 4, 5, 6}, {{5, R(3)}}},
    {"Rule3SixFalling", Repeat(6, 0), {6, 5, 4, 3, 2, 1}, {{5, R(3)}}},
    {"Rule3SevenRisingFlagsTheSixthAndSeventh", Repeat(7, 0), {1, 2, 3, 4, 5, 6, 7}, {{5, R(3)}, {6, R(3)}}},
    {"Rule3FiveRising", Repeat(5, 0), {1, 2, 3, 4, 5}, {}},
    {"Rule3AnEqualMeanBreaksTheRise", Repeat(7, 0), {1, 2, 3, 4, 5, 5, 6}, {}},

    {"Rule4FourteenAlternating", Repeat(14, 0), Alternating(14, 1), {{13, R(4)}}},
    {"Rule4ThirteenAlternating", Repeat(13, 0), Alternating(13, 1), {}},
    {"Rule4AZeroDifferenceBreaksTheRun", Repeat(14, 0), {1, -1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1, 1}, {}},

    {"Rule5TwoOfThreeAboveTwo", {2.5, 0, 2.5}, {}, {{2, R(5)}}},
    {"Rule5TwoOfThreeBelowTwo", {-2.5, -2.5, 0}, {}, {{2, R(5)}}},
    {"Rule5TwoOnOppositeSides", {2.5, -2.5, 0}, {}, {}},
    {"Rule5TwoWithinFourAreTooFarApart", {2.5, 0, 0, 2.5}, {}, {}},
    {"Rule5NeedsThreePoints", {2.5, 2.5}, {}, {}},

    {"Rule6FourOfFiveAboveOne", {1.5, 1.5, 0, 1.5, 1.5}, {}, {{4, R(6)}}},
    {"Rule6FourOfFiveBelowOne", {-1.5, 0, -1.5, -1.5, -1.5}, {}, {{4, R(6)}}},
    {"Rule6ThreeOfFiveAboveOne", {1.5, 1.5, 0, 0, 1.5, 1.5}, {}, {}},

    {"Rule7FifteenWithinOne", Alternating(15, 0.5), {}, {{14, R(7)}}},
    {"Rule7FourteenWithinOne", Alternating(14, 0.5), {}, {}},
    {"Rule7ExactlyOneIsNotWithin", Join(Join(Alternating(7, 0.5), {1.0}), Alternating(7, 0.5)), {}, {}},

    {"Rule8EightBeyondOneEitherSide", Alternating(8, 1.5), {}, {{7, R(8)}}},
    {"Rule8SevenBeyondOne", Alternating(7, 1.5), {}, {}},
    {"Rule8ExactlyOneIsNotBeyond", Join(Join(Alternating(4, 1.5), {-1.0}), Alternating(4, 1.5)), {}, {}},

    // Several rules on one point, in one flag set.
    {"Rules1And5And6Together", {1.5, 1.5, 1.5, 2.5, 3.5}, {}, {{4, R(1) | R(5) | R(6)}}},
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, FlagTheLastPointOfEachRun) {
    const RuleCase& c = GetParam();
    RuleCheck check;
    for (std::size_t i = 0; i < c.Z.size(); ++i) {
        const double mean = c.Means.empty() ? 20.0 : c.Means[i];
        const auto expected = c.Flags.find(i);
        EXPECT_EQ(static_cast<int>(check.Next(mean, c.Z[i])), expected == c.Flags.end() ? 0 : static_cast<int>(expected->second))
            << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Series, Rules, ::testing::ValuesIn(kRuleCases), test::CaseName());

TEST(RuleCheck, ResetStartsEveryRunAgain) {
    RuleCheck check;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(check.Next(20.0 + i, 0.5), i == 5 || i == 6 || i == 7 ? R(3) : 0) << i;
    check.Reset();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(check.Next(30.0 + i, 0.5), i >= 5 ? R(3) : 0) << i;
}

TEST(RuleText, NamesEveryRuleInWords) {
    for (int rule = 1; rule <= RuleCount; ++rule) EXPECT_FALSE(RuleText(rule).empty()) << rule;
    EXPECT_TRUE(RuleText(0).empty());
    EXPECT_TRUE(RuleText(9).empty());
}

}  // namespace
}  // namespace brv::series
