// The elementary functions of ExactMath: one table of arguments and results
// as bits, run alike on the x87, on the software type on x86, on ARM64 and in
// WebAssembly, so that every build is held to the very same bits. Each
// result is the exact value rounded once (60 digits, by
// tests/tools/exact_reference.py: "exact_reference.py erfc 3FFF:8000000000000000"
// prints a row's value) or the stated number of units in its last place from
// it, within the accuracy ExactMath.h states. Then the special values, and
// the decimal constants' single rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "Fakes.h"
#include "stats/ExactMath.h"

namespace brv {

// Holds the elementary functions to fixed bit patterns through a table of cases, a list of special
// values and a list of decimal constants. A table row travels as raw bits: the parameterised test
// turns the argument bits into numbers, Apply picks the function by its enumerator, and the
// result's bits are compared with the row's exact bits moved by its Ulps. The other two tests
// build their values in local arrays and compare them in a loop. Printing bits on a failure relies
// on the function declared here, whose body is in extended_test.cpp, so both files must be linked
// into one test program.
void PrintTo(ExtendedBits b, std::ostream* os);

namespace {

using namespace extended_literals;

// Selects the function a row calls, so that the table stays plain data. A new enumerator needs its
// own case in Apply, since a value without one gets its first argument back unchanged.
enum class Function { Exp, Log, Erfc, Tail, TailRatio, Quantile, Asin };

// Inputs and result are held as sign, exponent and significand bits, so that no decimal conversion
// comes between the table and the function under test. TailRatio is the one function that reads
// Second; the other rows leave it as {}, which is plus zero.
struct BitsCase {
    const char* Name;
    Function Call;
    ExtendedBits Argument, Second;
    ExtendedBits Exact;  // the exact result rounded once
    // Counted in steps of the significand, so it moves the magnitude: ErfcOfOne has -1 and expects
    // a significand ending in A725 instead of A726, while for a negative result such as
    // QuantileOfAQuarter a 1 means further from zero.
    int Ulps;            // how far the result lies from it, in units of its last place
};

Extended Apply(Function f, Extended a, Extended b) {
    switch (f) {
        case Function::Exp:
            return Exp(a);
        case Function::Log:
            return Log(a);
        case Function::Erfc:
            return Erfc(a);
        case Function::Tail:
            return NormalUpperTail(a);
        case Function::TailRatio:
            // RatioAt30Sigma passes 7.5 and 0.25 here and expects the same bits as TailAt30Sigma,
            // whose single argument is 30.
            return NormalUpperTailOfRatio(a, b);
        case Function::Quantile:
            return NormalQuantile(a);
        case Function::Asin:
            return Asin(a);
    }
    // Reached only by a value outside the enumerators, because each case returns.
    return a;
}

// `ulps` units in the last place away from the finite `bits`, in the same binade.
ExtendedBits Offset(ExtendedBits bits, int ulps) {
    // Going through a signed 64-bit value makes a negative count work: -1 becomes 2^64 - 1, and
    // adding that modulo 2^64 takes one away. The exponent is not adjusted, so an offset must not
    // cross the end of a binade: FFFFFFFFFFFFFFFF plus 1 would wrap to 0 under the old exponent.
    bits.Significand += static_cast<std::uint64_t>(static_cast<std::int64_t>(ulps));
    return bits;
}

// GoogleTest finds this by argument-dependent lookup and shows the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.Name; }

class SameBitsEverywhere : public ::testing::TestWithParam<BitsCase> {};

TEST_P(SameBitsEverywhere, AsTheTableGivesThem) {
    const BitsCase& c = GetParam();
    // An ASSERT, so a row with a larger offset ends here before anything is computed. Raising Ulps
    // past 2 to follow a worse result therefore cannot make a row pass.
    ASSERT_LE(c.Ulps < 0 ? -c.Ulps : c.Ulps, 2) << "beyond the stated accuracy";
    const Extended result = Apply(c.Call, ExtendedFromBits(c.Argument), ExtendedFromBits(c.Second));
    // Ulps is an expected deviation and not a tolerance. The result must land on this one pattern,
    // so a row with Ulps 1 also fails if the function starts to return the correctly rounded
    // value, and the row then has to change for every build at once.
    EXPECT_EQ(BitsOf(result), Offset(c.Exact, c.Ulps));
}

// A value is its significand over 2^63, times 2 to the power of the exponent field less 3FFF, so
// 3FFF:8000000000000000 is 1. LogJustAboveOne can be followed by hand: the argument is 1 + 2^-63,
// its logarithm is 2^-63 - 2^-127 to this precision, and that is 3FBF:FFFFFFFFFFFFFFFF.
// ExpIntoTheSubnormals has exponent field 0 and only 13 significant bits left, 1A0E being 6670
// steps of 2^-16445.
const BitsCase kBitsCases[] = {
    {"ExpOfOneIsE", Function::Exp, {0x3FFF, 0x8000000000000000}, {}, {0x4000, 0xADF85458A2BB4A9B}, 0},
    {"ExpOfMinusOne", Function::Exp, {0xBFFF, 0x8000000000000000}, {}, {0x3FFD, 0xBC5AB1B16779BE35}, 0},
    {"ExpOfAHalf", Function::Exp, {0x3FFE, 0x8000000000000000}, {}, {0x3FFF, 0xD3094C70F034DE4C}, 0},
    {"ExpOfATinyArgument", Function::Exp, {0x3FBA, 0xC000000000000000}, {}, {0x3FFF, 0x8000000000000000}, 0},
    {"ExpAtTheReductionsEdge", Function::Exp, {0x3FFD, 0xB17217F56A24E1E2}, {}, {0x3FFF, 0xB504F3332032A215}, 0},
    {"ExpOfMinus745", Function::Exp, {0xC008, 0xBA46666666666666}, {}, {0x3BCC, 0x8452CE27A4F48E84}, 0},
    {"ExpOf100", Function::Exp, {0x4005, 0xC800000000000000}, {}, {0x408F, 0x9A4A54D8B8DFA566}, 0},
    {"ExpNearTheLargestFinite", Function::Exp, {0x400C, 0xB172000000000000}, {}, {0x7FFE, 0xFA13DBA329DD768D}, 0},
    {"ExpIntoTheSubnormals", Function::Exp, {0xC00C, 0xB1F8000000000000}, {}, {0x0000, 0x0000000000001A0E}, 0},
    {"LogOfTwo", Function::Log, {0x4000, 0x8000000000000000}, {}, {0x3FFE, 0xB17217F7D1CF79AC}, 0},
    {"LogOfTen", Function::Log, {0x4002, 0xA000000000000000}, {}, {0x4000, 0x935D8DDDAAA8AC17}, 0},
    {"LogOfAHalf", Function::Log, {0x3FFE, 0x8000000000000000}, {}, {0xBFFE, 0xB17217F7D1CF79AC}, 0},
    {"LogJustAboveOne", Function::Log, {0x3FFF, 0x8000000000000001}, {}, {0x3FBF, 0xFFFFFFFFFFFFFFFF}, 0},
    {"LogJustBelowOne", Function::Log, {0x3FFE, 0xFFFFFFFFFFFFFFFF}, {}, {0xBFBF, 0x8000000000000000}, 0},
    {"LogOfTheSquareRootOfTwo", Function::Log, {0x3FFF, 0xB504F333F9DE6485}, {}, {0x3FFD, 0xB17217F7D1CF79AE}, 0},
    {"LogOf1e300", Function::Log, {0x43E3, 0xBF21E44003ACDD2D}, {}, {0x4008, 0xACB1A23FC3FDA9AB}, 0},
    {"LogOfTheLargest", Function::Log, {0x7FFE, 0xFFFFFFFFFFFFFFFF}, {}, {0x400C, 0xB17217F7D1CF79AC}, 0},
    {"LogOfTheSmallestSubnormal", Function::Log, {0x0000, 0x0000000000000001}, {}, {0xC00C, 0xB21B38B6AA03736C}, 0},
    {"LogOfAnExtremeSize", Function::Log, {0x3FF9, 0xCCCCCCCCCCCCCCCD}, {}, {0xC000, 0xEC1699D9939068ED}, 0},
    {"ErfcOfAQuarter", Function::Erfc, {0x3FFD, 0x8000000000000000}, {}, {0x3FFE, 0xB942AC7734A7DDBF}, 0},
    {"ErfcOfMinusAQuarter", Function::Erfc, {0xBFFD, 0x8000000000000000}, {}, {0x3FFF, 0xA35EA9C465AC1121}, -1},
    {"ErfcOfAHalf", Function::Erfc, {0x3FFE, 0x8000000000000000}, {}, {0x3FFD, 0xF5810A3E7122DD43}, 0},
    {"ErfcOfOne", Function::Erfc, {0x3FFF, 0x8000000000000000}, {}, {0x3FFC, 0xA1130B17DEEEA726}, -1},
    {"ErfcOfTwo", Function::Erfc, {0x4000, 0x8000000000000000}, {}, {0x3FF7, 0x9947AF61A873346C}, -1},
    {"ErfcBelowFour", Function::Erfc, {0x4000, 0xFFFFFFFFFFFFFFFE}, {}, {0x3FE5, 0x846EE89DE9AF355F}, 1},
    {"ErfcOfFour", Function::Erfc, {0x4001, 0x8000000000000000}, {}, {0x3FE5, 0x846EE89DE9AF353D}, -1},
    {"ErfcOfSix", Function::Erfc, {0x4001, 0xC000000000000000}, {}, {0x3FC7, 0xC67C0AABE905B0D4}, 0},
    {"ErfcOfTen", Function::Erfc, {0x4002, 0xA000000000000000}, {}, {0x3F6A, 0xBEC53F9545167CEA}, 1},
    {"ErfcOf27", Function::Erfc, {0x4003, 0xD800000000000000}, {}, {0x3BDD, 0xCF07866FC1D3AFD1}, 0},
    {"ErfcOf100", Function::Erfc, {0x4005, 0xC800000000000000}, {}, {0x079C, 0xBF54533BDDD43962}, 1},
    {"ErfcOfMinusTwo", Function::Erfc, {0xC000, 0x8000000000000000}, {}, {0x3FFF, 0xFF66B8509E578CCC}, 0},
    {"TailAtThreeSigma", Function::Tail, {0x4000, 0xC000000000000000}, {}, {0x3FF5, 0xB0EF0FCC2DAEB623}, 0},
    {"TailAt7_5Sigma", Function::Tail, {0x4001, 0xF000000000000000}, {}, {0x3FD2, 0x8FB479EDDC0C4E77}, 0},
    {"TailAt30Sigma", Function::Tail, {0x4003, 0xF000000000000000}, {}, {0x3D6F, 0xBBCAD682F51CB6BB}, 1},
    {"TailBelowTheMean", Function::Tail, {0xBFFD, 0xAAAAAAAAAAAAAAAB}, {}, {0x3FFE, 0xA16C4AD621008A0B}, 0},
    {"TailFarBelowTheMean", Function::Tail, {0xC001, 0xA000000000000000}, {}, {0x3FFE, 0xFFFFFB30D7437B32}, 0},
    {"RatioOfTheDefaultBatch",
     Function::TailRatio,
     {0x3FFC, 0xFBE76C8B43958000},
     {0x3FFC, 0xD0FB378501E31800},
     {0x3FFB, 0xE986A990C7397805},
     1},
    {"RatioAt30Sigma", Function::TailRatio, {0x4001, 0xF000000000000000}, {0x3FFD, 0x8000000000000000}, {0x3D6F, 0xBBCAD682F51CB6BB}, 1},
    {"RatioOfDoublesThatDoNotDivide",
     Function::TailRatio,
     {0x3FFD, 0xBF258BF258BEF800},
     {0x3FFB, 0xC89CC7F5B8460000},
     {0x3FF1, 0x90F98A6C028DAF3C},
     -1},
    {"QuantileOfTheFirstScoreOf25", Function::Quantile, {0x3FF9, 0xCAC5B3F5DC83CD4F}, {}, {0xBFFF, 0xFB6B751D35FC4520}, 0},
    {"QuantileOf2_5Percent", Function::Quantile, {0x3FF9, 0xCCCCCCCCCCCCCCCD}, {}, {0xBFFF, 0xFAE0198F77FC26B4}, 0},
    {"QuantileOfAQuarter", Function::Quantile, {0x3FFD, 0x8000000000000000}, {}, {0xBFFE, 0xACAB5C3A94524AB8}, 1},
    {"QuantileNearTheMedian", Function::Quantile, {0x3FFD, 0xEEEEEEEEEEEEEEEF}, {}, {0xBFFB, 0xAB5199AB14193BA8}, 0},
    {"QuantileOf97_5Percent", Function::Quantile, {0x3FFE, 0xF99999999999999A}, {}, {0x3FFF, 0xFAE0198F77FC26B8}, 0},
    {"QuantileOf1em20", Function::Quantile, {0x3FBC, 0xBCE5086492111AEB}, {}, {0xC002, 0x94328B85A1D262CF}, 0},
    {"QuantileOf1em300", Function::Quantile, {0x3C1A, 0xAB70FE17C79AC6CA}, {}, {0xC004, 0x94303A0326136E8E}, 0},
    {"AsinOfAHalf", Function::Asin, {0x3FFE, 0x8000000000000000}, {}, {0x3FFE, 0x860A91C16B9B2C23}, 0},
    {"AsinOfOne", Function::Asin, {0x3FFF, 0x8000000000000000}, {}, {0x3FFF, 0xC90FDAA22168C235}, 0},
    {"AsinOfAQuarter", Function::Asin, {0x3FFD, 0x8000000000000000}, {}, {0x3FFD, 0x815F4E705C3E68F3}, 0},
    {"AsinOfMinus0_7", Function::Asin, {0xBFFE, 0xB333333333333333}, {}, {0xBFFE, 0xC680734957ECAEED}, 0},
};
// The last argument supplies each instance's name, and GoogleTest accepts only letters, digits and
// underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(ExactMath, SameBitsEverywhere, ::testing::ValuesIn(kBitsCases), test::CaseName());

// Results that are exact, infinite, zero or NaN by definition.
TEST(ExactMath, GivesTheSpecialValues) {
    constexpr std::uint64_t I = std::uint64_t{1} << 63;
    // This NaN is quiet with its sign clear, while the indefinite below has the sign set. That
    // keeps two rules apart: a NaN argument must come back as it went in, and an invalid argument
    // must produce the default NaN.
    const Extended inf = ExtendedFromBits({0x7FFF, I}), nan = ExtendedFromBits({0x7FFF, I | I >> 1});
    const ExtendedBits indefinite{0xFFFF, I | I >> 1}, plusZero{0, 0}, one{0x3FFF, I}, two{0x4000, I};
    const ExtendedBits plusInf{0x7FFF, I}, minusInf{0xFFFF, I};
    struct Row {
        const char* Name;
        Extended Value;
        ExtendedBits Expected;
    };
    // The limits follow from the format. The largest finite value is just under 2^16384, whose
    // logarithm is about 11356.52, so 11357 overflows. Half the smallest subnormal is 2^-16446,
    // with a logarithm of about -11399.5, so Exp(-11400) lies nearer to zero and rounds there.
    // Minus zero is written -Extended(0) because the integer -0 is simply 0.
    const Row rows[] = {
        {"Exp(0)", Exp(0), one},
        {"Exp(-0)", Exp(-Extended(0)), one},
        {"Exp(inf)", Exp(inf), plusInf},
        {"Exp(-inf)", Exp(-inf), plusZero},
        {"Exp(11357), past the largest", Exp(11357), plusInf},
        {"Exp(-11400), below half the smallest subnormal", Exp(-11400), plusZero},
        {"Log(1)", Log(1), plusZero},
        {"Log(0)", Log(0), minusInf},
        {"Log(-0)", Log(-Extended(0)), minusInf},
        {"Log(inf)", Log(inf), plusInf},
        {"Log(-1)", Log(-1), indefinite},
        {"Log(-inf)", Log(-inf), indefinite},
        {"Erfc(0)", Erfc(0), one},
        {"Erfc(inf)", Erfc(inf), plusZero},
        {"Erfc(-inf)", Erfc(-inf), two},
        {"Erfc(107), below the smallest subnormal", Erfc(107), plusZero},
        {"NormalUpperTail(0)", NormalUpperTail(0), {0x3FFE, I}},
        {"NormalUpperTail(inf)", NormalUpperTail(inf), plusZero},
        {"NormalUpperTail(-inf)", NormalUpperTail(-inf), one},
        {"NormalUpperTailOfRatio(1, 0)", NormalUpperTailOfRatio(1, 0), plusZero},
        {"NormalQuantile(0.5)", NormalQuantile(0.5), plusZero},
        {"NormalQuantile(0)", NormalQuantile(0), minusInf},
        {"NormalQuantile(1)", NormalQuantile(1), plusInf},
        {"NormalQuantile(1.5)", NormalQuantile(1.5), indefinite},
        {"NormalQuantile(-0.5)", NormalQuantile(-0.5), indefinite},
        {"Asin(0)", Asin(0), plusZero},
        {"Asin(1.5)", Asin(1.5), indefinite},
        {"Exp(NaN)", Exp(nan), BitsOf(nan)},
        {"Log(NaN)", Log(nan), BitsOf(nan)},
        {"Erfc(NaN)", Erfc(nan), BitsOf(nan)},
        {"NormalQuantile(NaN)", NormalQuantile(nan), BitsOf(nan)},
    };
    // Bits are compared because comparing numbers would not do: a NaN is unequal even to itself,
    // and plus and minus zero compare equal.
    for (const Row& row : rows) EXPECT_EQ(BitsOf(row.Value), row.Expected) << row.Name;
}

// Each decimal constant rounds once, to nearest with ties to even, as Python's
// exact fractions round it; on x86 the compiler's own long double literal
// agrees.
TEST(ExactMath, DecimalConstantsRoundOnce) {
    struct Row {
        // Only labels a failure; the constant under test is the literal in Value.
        const char* Text;
        Extended Value;
        ExtendedBits Expected;
    };
    // From 2^64 to 2^65 neighbouring values are 2 apart. So 2^64 + 1 lies midway between
    // significands ending in 0 and 1 and goes to the even 0, and 2^64 + 3 lies midway between 1
    // and 2 and goes to 2. The 1 in the eighteenth decimal place of the next row breaks the tie,
    // so digits that far down must still count.
    const Row rows[] = {
        {"0.1", 0.1_x, {0x3FFB, 0xCCCCCCCCCCCCCCCD}},
        {"0.221157", 0.221157_x, {0x3FFC, 0xE276FB09203A322B}},
        {"-0.147981", -0.147981_x, {0xBFFC, 0x978854CDB7AE5797}},
        {"2^64 + 1, a tie to even below", 18446744073709551617_x, {0x403F, 0x8000000000000000}},
        {"2^64 + 3, a tie to even above", 18446744073709551619_x, {0x403F, 0x8000000000000002}},
        {"just above a tie", 18446744073709551617.000000000000000001_x, {0x403F, 0x8000000000000001}},
        {"38 nines", 9.9999999999999999999999999999999999999_x, {0x4002, 0xA000000000000000}},
        {"6.02214076e23", 6.02214076e23_x, {0x404D, 0xFF0C2E52BE28B98C}},
        {"1e-40", 1e-40_x, {0x3F7A, 0x8B61313BBABCE2C6}},
        {"4.82089811202682260947e-20", 4.82089811202682260947e-20_x, {0x3FBE, 0xE3A914FED7FD8688}},
        {"3.3871328727963666080", 3.3871328727963666080_x, {0x4000, 0xD8C6C8F4F77BA922}},
    };
    for (const Row& row : rows) EXPECT_EQ(BitsOf(row.Value), row.Expected) << row.Text;
#if BRV_NATIVE_EXTENDED
    EXPECT_EQ(BitsOf(0.221157_x), BitsOf(0.221157L));
    // This constant has no row above, so the compiler's rounding is its only reference here.
    EXPECT_EQ(BitsOf(1.95996398454005423552_x), BitsOf(1.95996398454005423552L));
    EXPECT_EQ(BitsOf(6.02214076e23_x), BitsOf(6.02214076e23L));
#endif
}

}  // namespace
}  // namespace brv
