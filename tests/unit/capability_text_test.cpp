// The capability figures as text: the same rows wherever results are shown.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "Fakes.h"
#include "stats/CapabilityText.h"

namespace brv {
namespace {

// Checks how capability figures turn into text, from a single number up to the seven result rows
// and the verdict line. FigureText is run over a table of values; the row tests start from the
// hand-filled Figures(), change the few fields they are about, and read the rows by index.
// Infinity and NaN serve as inputs throughout, since a figure that cannot be shown has to read as
// words in its row.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Name labels the case in the test output, so it has to be unique in the table and made of
// characters that are valid in a test name.
struct FigureCase {
    const char* Name;
    double Value;
    int Decimals;
    const char* Separator;
    const char* Expected;
};

class FigureTextCase : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureTextCase, ReadsAsExpected) {
    const FigureCase& c = GetParam();
    EXPECT_EQ(FigureText(c.Value, c.Decimals, c.Separator), c.Expected);
}

// Ties need values that are exact in binary: 1.375 gives 1,38 under half-to-even as well, but
// 1000000.125 gives ,13 only when halves go away from zero. 12345.678949999999 lies just under a
// half at four places and stays at ,6789. 2^64 is one more than the largest 64-bit unsigned
// integer, so its digits cannot come from a plain conversion to that type.
const FigureCase kFigures[] = {
    {"Ordinary", 0.5716, 2, ",", "0,57"},
    {"HalfAwayFromZero", 1.375, 2, ",", "1,38"},
    {"PointSeparator", 1.0, 2, ".", "1.00"},
    {"Negative", -0.25, 2, ",", "-0,25"},
    {"Infinity", Inf, 2, ",", "∞"},
    {"NegativeInfinity", -Inf, 2, ",", "-∞"},
    {"UndefinedReadsNotDefined", NaN, 2, ",", "не визначено"},
    // Large figures keep the fixed notation with every digit exact (the double's exact value by
    // Python's decimal.Decimal): never the scientific form, never zeros in place of digits.
    {"JustBelowAMillion", 999999.994, 2, ",", "999999,99"},
    {"AMillionFromRounding", 999999.996, 2, ",", "1000000,00"},  // stored as 999999.99600000004284…
    {"EightIntegerDigits", 39441321.486779995, 2, ",", "39441321,49"},
    {"NineIntegerDigits", 216922925.3803239, 2, ",", "216922925,38"},
    {"NegativeLarge", -216922925.3803239, 2, ".", "-216922925.38"},
    {"ExactHalfAwayFromZero", 1000000.125, 2, ",", "1000000,13"},
    {"CarryThroughEveryDigit", 9999999.996, 2, ",", "10000000,00"},
    {"TwoToTheSixtyFour", 18446744073709551616.0, 2, ",", "18446744073709551616,00"},
    {"LargeWithFourPlaces", 12345.678949999999, 4, ",", "12345,6789"},
};
INSTANTIATE_TEST_SUITE_P(CapabilityText, FigureTextCase, ::testing::ValuesIn(kFigures), test::CaseName());

// The figures are set by hand and not computed from a batch, so the row tests depend on the
// formatting alone. NotNormal keeps its value-initialized state; a test that needs the caution
// sets it itself.
Capability Figures() {
    Capability c{};
    c.Status = CapabilityStatus::Defined;
    c.Pp = 0.571597;
    c.Ppk = 0.40408;
    c.PpkLow = 0.2634;
    c.PpkHigh = 0.5447;
    c.ShareBelow = 1.2345e-5;  // 0,0012345 %, 12,345 ppm
    c.ShareAbove = 0.11111;
    c.CountBelow = 0;
    c.CountWithin = 22;
    c.CountAbove = 3;
    c.Normality = {0.96123, 0.43216};
    c.Verdict = CapabilityVerdict::NotCapable;
    return c;
}

TEST(CapabilityRows, ShowEveryFigureInOrderWithTheSeparator) {
    const std::vector<TextRow> rows = CapabilityRows(Figures(), ",");
    // The order is part of the check, because other tests address rows by index: 3 is the share
    // below, 5 the counts, 6 the normality. A share appears twice, times 100 and times 1e6:
    // 0.11111 gives 11,1110 % and 111110,0 ppm.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Індекс продуктивності процесу Pp", "0,57"},
        {"Індекс продуктивності процесу Ppk", "0,40"},
        {"Ppk, довірчий інтервал 95 %", "0,26 … 0,54"},
        {"Очікувана частка нижче Dmin", "0,0012 % (12,3 ppm)"},
        {"Очікувана частка вище Dmax", "11,1110 % (111110,0 ppm)"},
        {"Деталей нижче Dmin / у межах / вище Dmax", "0 / 22 / 3"},
        {"Нормальність (Шапіро–Уілк)", "W = 0,9612; p = 0,4322"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Name, expected[i].first);
        EXPECT_EQ(rows[i].Value, expected[i].second);
    }
    EXPECT_EQ(CapabilityRows(Figures(), ".")[3].Value, "0.0012 % (12.3 ppm)");
}

// At four places 4.9e-5 would round to 0,0000, so the row gives a bound instead; 5e-5 rounds up to
// 0,0001 and is shown as a value.
TEST(CapabilityRows, ATinyPValueIsNotShownAsZero) {
    Capability c = Figures();
    for (const auto& [p, text] : {std::pair{4.9e-5, "W = 0,9612; p < 0,0001"}, std::pair{5e-5, "W = 0,9612; p = 0,0001"},
                                  std::pair{1e-300, "W = 0,9612; p < 0,0001"}}) {
        c.Normality.P = p;
        EXPECT_EQ(CapabilityRows(c, ",")[6].Value, text) << p;
    }
}

// An index beyond every double (a spread negligible against the tolerance)
// cannot be shown: the figures are not defined, and neither is the verdict,
// whichever index overflowed; the shares, counts and normality stay.
TEST(CapabilityRows, IndicesBeyondEveryDoubleAreNotDefined) {
    // Each entry spoils one index and leaves the others finite, which shows that a single bad one
    // is enough. NaN takes the same path as an infinity.
    const auto overflow = std::initializer_list<std::pair<const char*, void (*)(Capability&)>>{
        {"Pp", [](Capability& c) { c.Pp = Inf; }},
        {"Ppk", [](Capability& c) { c.Ppk = -Inf; }},
        {"PpkHigh", [](Capability& c) { c.PpkHigh = Inf; }},
        {"PpNaN", [](Capability& c) { c.Pp = NaN; }},
    };
    for (const auto& [name, make] : overflow) {
        Capability c = Figures();
        // Capable and NotNormal are set first so that the checks below can fail: the verdict has
        // to be replaced by Undefined and the caution has to disappear, not merely be absent from
        // the start.
        c.Verdict = CapabilityVerdict::Capable;
        c.NotNormal = true;
        make(c);
        const Capability shown = ShownCapability(c);
        EXPECT_EQ(shown.Status, CapabilityStatus::OutOfRange) << name;
        EXPECT_EQ(shown.Verdict, CapabilityVerdict::Undefined) << name;
        const std::vector<TextRow> rows = CapabilityRows(c, ",");
        // All three index rows go together: with only PpkHigh infinite, Pp would still format as
        // 0,57 but must not be shown.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].Value, "не визначено") << name << " row " << i;
        EXPECT_EQ(rows[3].Value, "0,0012 % (12,3 ppm)") << name;
        EXPECT_EQ(rows[5].Value, "0 / 22 / 3") << name;
        EXPECT_EQ(rows[6].Value, "W = 0,9612; p = 0,4322") << name;
        EXPECT_EQ(ShownVerdictLine(c, ","),
                  "Придатність не визначена: Pp і Ppk поза межами чисел (розкид нехтовно малий порівняно з допуском)")
            << name;
        EXPECT_EQ(ShownNormalityCaution(c, ","), "") << name;
    }
    // Finite figures, however large, are shown as they are.
    Capability large = Figures();
    large.Pp = 1e300;
    EXPECT_EQ(ShownCapability(large).Status, CapabilityStatus::Defined);
    EXPECT_EQ(ShownVerdictLine(large, ","), "Процес непридатний (Ppk < 1,00)");
}

// Figures that are not defined read "не визначено" in every row they fill,
// once per row, and the rows stay seven so that pasted results keep their places.
TEST(CapabilityRows, FiguresNotDefinedReadAsSuch) {
    struct Row {
        const char* Name;
        CapabilityStatus Status;
        bool NormalityDefined;
        const char* Counts;
        const char* Normality;
    };
    const Row rows[] = {
        {"ZeroSpread", CapabilityStatus::ZeroSpread, false, "0 / 22 / 3", "не визначено"},
        {"LimitsNotOrdered", CapabilityStatus::LimitsNotOrdered, true, "не визначено", "W = 0,9612; p = 0,4322"},
    };
    for (const Row& row : rows) {
        // The counts stay 0, 22 and 3 in both cases, so when the limits are not ordered it is the
        // status, not the stored numbers, that makes the counts row read as not defined.
        Capability c = Figures();
        c.Status = row.Status;
        c.Pp = c.Ppk = c.PpkLow = c.PpkHigh = c.ShareBelow = c.ShareAbove = NaN;
        if (!row.NormalityDefined) c.Normality = {NaN, NaN};
        const std::vector<TextRow> text = CapabilityRows(c, ",");
        // Has to stop the test on a mismatch, since the checks below index up to row 6.
        ASSERT_EQ(text.size(), 7u) << row.Name;
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(text[i].Value, "не визначено") << row.Name << " row " << i;
        EXPECT_EQ(text[5].Value, row.Counts) << row.Name;
        EXPECT_EQ(text[6].Value, row.Normality) << row.Name;
    }
}

}  // namespace
}  // namespace brv
