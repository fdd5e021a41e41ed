// The capability figures as text: the same rows wherever results are shown.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fakes.h"
#include "stats/CapabilityText.h"

namespace brv {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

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

const FigureCase kFigures[] = {
    {"Ordinary", 0.5716, 2, ",", "0,57"},
    {"HalfAwayFromZero", 1.375, 2, ",", "1,38"},
    {"PointSeparator", 1.0, 2, ".", "1.00"},
    {"Negative", -0.25, 2, ",", "-0,25"},
    {"Infinity", Inf, 2, ",", "∞"},
    {"NegativeInfinity", -Inf, 2, ",", "-∞"},
    {"UndefinedReadsNotDefined", NaN, 2, ",", "не визначено"},
};
INSTANTIATE_TEST_SUITE_P(CapabilityText, FigureTextCase, ::testing::ValuesIn(kFigures), test::CaseName());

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

TEST(CapabilityRows, ATinyPValueIsNotShownAsZero) {
    Capability c = Figures();
    for (const auto& [p, text] : {std::pair{4.9e-5, "W = 0,9612; p < 0,0001"}, std::pair{5e-5, "W = 0,9612; p = 0,0001"},
                                  std::pair{1e-300, "W = 0,9612; p < 0,0001"}}) {
        c.Normality.P = p;
        EXPECT_EQ(CapabilityRows(c, ",")[6].Value, text) << p;
    }
}

TEST(CapabilityRows, AnInfiniteFigureIsNotShownAsANumber) {
    Capability c = Figures();
    c.Pp = c.Ppk = c.PpkLow = c.PpkHigh = Inf;
    const std::vector<TextRow> rows = CapabilityRows(c, ",");
    EXPECT_EQ(rows[0].Value, "∞");
    EXPECT_EQ(rows[2].Value, "∞ … ∞");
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
        Capability c = Figures();
        c.Status = row.Status;
        c.Pp = c.Ppk = c.PpkLow = c.PpkHigh = c.ShareBelow = c.ShareAbove = NaN;
        if (!row.NormalityDefined) c.Normality = {NaN, NaN};
        const std::vector<TextRow> text = CapabilityRows(c, ",");
        ASSERT_EQ(text.size(), 7u) << row.Name;
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(text[i].Value, "не визначено") << row.Name << " row " << i;
        EXPECT_EQ(text[5].Value, row.Counts) << row.Name;
        EXPECT_EQ(text[6].Value, row.Normality) << row.Name;
    }
}

}  // namespace
}  // namespace brv
