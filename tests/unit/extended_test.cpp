// The software 80-bit extended type: results whose bits are known from the
// format's definition (checked on the software type everywhere, and on the
// x87 unit where there is one), the faults of the checked helpers on both
// types, and, on x86, every operation on the hard cases held against the
// hardware bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Fakes.h"
#include "common/Checked.h"
#include "common/FloatError.h"
#if BRV_NATIVE_EXTENDED
#include "fuzz/ExtendedOracle.h"
#endif

namespace brv {

// Checks the software 80-bit type against known bit patterns and, where BRV_NATIVE_EXTENDED is
// set, puts the native long double through the same rows. Operations, comparisons, conversions and
// checked helpers each go through a template over the number type, so one expected value serves
// both. Inputs start as bits or plain numbers, and results are compared as bits, numbers, an order
// or a fault number. A last test runs pairs of hard cases through the oracle, which gathers its
// findings in a tally. This printer stands outside the unnamed namespace because
// exact_math_test.cpp declares it too and links to it.
void PrintTo(ExtendedBits b, std::ostream* os) { *os << std::hex << b.SignExponent << ":" << b.Significand << std::dec; }

namespace {

// Unlike in a double this bit is stored, so there are encodings that lack it although their
// exponent calls for it; the tables use 3FFF:4000000000000000 as such an unnormal operand.
constexpr std::uint64_t I = std::uint64_t{1} << 63;  // the integer bit
constexpr std::uint16_t Neg = 0x8000;
// Exponent field 0x3FFF means 2^0, and the shift binds before the bitwise or. Three is therefore
// 2^1 with the bits for 1 and 1/2 set, 2 * 1.5.
constexpr ExtendedBits PlusZero{0, 0}, MinusZero{Neg, 0}, One{0x3FFF, I}, Two{0x4000, I}, Three{0x4000, I | I >> 1}, Half{0x3FFE, I};
constexpr ExtendedBits Infinity{0x7FFF, I}, MinusInfinity{0xFFFF, I};
constexpr ExtendedBits Indefinite{0xFFFF, 0xC000000000000000};  // the x87's default NaN
constexpr ExtendedBits Largest{0x7FFE, ~std::uint64_t{0}}, SmallestNormal{0x0001, I};
// Exponent fields 0 and 1 share one scale, on which the last bit is worth 2^-16445. That is why
// the largest subnormal plus the smallest carries straight into the integer bit and gives
// SmallestNormal.
constexpr ExtendedBits LargestSubnormal{0x0000, I - 1}, SmallestSubnormal{0x0000, 1};
// The last bit of One is worth 2^-63, so half of it is 2^-64, exponent field 0x3FFF - 64. Adding
// it to One or to OnePlusUlp makes an exact tie.
constexpr ExtendedBits OnePlusUlp{0x3FFF, I | 1}, HalfUlpOfOne{0x3FFF - 64, I};

enum class Op { Add, Subtract, Multiply, Divide, Sqrt, Rint, ScaleB };

// The operators and the unqualified Sqrt, Rint, ScaleB and ToInt64 resolve to the overloads for
// Real, so both number types go through the same body. Sqrt and Rint leave b unread.
template <typename Real>
Real Apply(Op op, Real a, Real b) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Subtract:
            return a - b;
        case Op::Multiply:
            return a * b;
        case Op::Divide:
            return a / b;
        case Op::Sqrt:
            return Sqrt(a);
        case Op::Rint:
            return Rint(a);
        case Op::ScaleB:  // by 2^b, b an integer
            // The power travels in the B column as a number like the other operands. It must fit
            // an int after ToInt64 has cut off any fraction; the table's powers run from -40000 to
            // 32828.
            return ScaleB(a, static_cast<int>(ToInt64(b)));
    }
    return a;
}

struct KnownCase {
    const char* Name;
    Op Operation;
    // Rows for Sqrt and Rint fill B with PlusZero, which has no effect on them.
    ExtendedBits A, B, Expected;
};
void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.Name; }

class KnownResult : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownResult, HasTheFormatsBits) {
    const KnownCase& c = GetParam();
    // Both runs share one Expected, so on x86 a wrong table entry fails under both labels, while a
    // fault in the software type fails under this one alone.
    EXPECT_EQ(BitsOf(Apply(c.Operation, SoftExtended::FromBits(c.A), SoftExtended::FromBits(c.B))), c.Expected) << "software";
#if BRV_NATIVE_EXTENDED
    EXPECT_EQ(BitsOf(Apply(c.Operation, NativeFromBits(c.A), NativeFromBits(c.B))), c.Expected) << "x87";
#endif
}

// Two rows worked through. The square root of the smallest subnormal, 2^-16445, is 2^-8222.5, that
// is 2^-8223 times the root of two, hence the exponent field 0x3FFF - 8223 and the same
// significand as SquareRootOfTwo. ScaleIntoTheSubnormalsTieFromOddGoesUp halves the significand
// 2^63 + 3 to 2^62 + 1.5, a tie between 2^62 + 1 and 2^62 + 2, and the even one wins. Scaling must
// round only once, which the rows just above and exactly at half the smallest subnormal also pin
// down.
const KnownCase kKnownCases[] = {
    {"OneThirdRoundsUp", Op::Divide, One, Three, {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
    {"SquareRootOfTwo", Op::Sqrt, Two, PlusZero, {0x3FFF, 0xB504F333F9DE6484}},
    {"TieAtTheLastBitGoesToEven", Op::Add, One, HalfUlpOfOne, One},
    {"TieAtTheLastBitFromOddGoesUp", Op::Add, OnePlusUlp, HalfUlpOfOne, {0x3FFF, I | 2}},
    {"CarryIntoTheNextBinade", Op::Add, {0x3FFF, ~std::uint64_t{0}}, HalfUlpOfOne, Two},
    {"OverflowToInfinity", Op::Multiply, Largest, Two, Infinity},
    {"LargestPlusHalfUlpTiesToInfinity", Op::Add, Largest, {0x7FFE - 64, I}, Infinity},
    {"ExactCancellationIsPlusZero", Op::Subtract, Three, Three, PlusZero},
    {"MinusZeroPlusMinusZero", Op::Add, MinusZero, MinusZero, MinusZero},
    {"SubnormalsAddExactly", Op::Add, LargestSubnormal, SmallestSubnormal, SmallestNormal},
    {"NormalMinusNormalIsSubnormal", Op::Subtract, SmallestNormal, SmallestSubnormal, LargestSubnormal},
    {"HalfTheSmallestSubnormalTiesToZero", Op::Multiply, SmallestSubnormal, Half, PlusZero},
    {"ThreeQuartersOfTheSmallestSubnormalRoundUp", Op::Multiply, SmallestSubnormal, {0x3FFE, I | I >> 1}, SmallestSubnormal},
    {"SubnormalDividedBackToNormal", Op::Divide, SmallestSubnormal, SmallestNormal, {0x3FFF - 63, I}},
    {"DivisionByZeroGivesSignedInfinity", Op::Divide, {0xBFFF, I}, PlusZero, MinusInfinity},
    {"ZeroByZeroIsTheDefaultNaN", Op::Divide, PlusZero, MinusZero, Indefinite},
    {"InfinityMinusInfinityIsTheDefaultNaN", Op::Add, Infinity, MinusInfinity, Indefinite},
    {"NaNOperandPassesQuietened", Op::Multiply, One, {0x7FFF, I | 5}, {0x7FFF, 0xC000000000000005}},
    {"LargerNaNSignificandWins", Op::Add, {0xFFFF, 0xC000000000000001}, {0x7FFF, 0xC000000000000002}, {0x7FFF, 0xC000000000000002}},
    {"UnnormalOperandIsInvalid", Op::Add, {0x3FFF, 0x4000000000000000}, One, Indefinite},
    {"PseudoDenormalReadsAsItsValue", Op::Add, {0x0000, I}, PlusZero, SmallestNormal},
    {"SquareRootOfMinusZeroKeepsTheSign", Op::Sqrt, MinusZero, PlusZero, MinusZero},
    {"SquareRootOfANegativeIsTheDefaultNaN", Op::Sqrt, {0x8000, 1}, PlusZero, Indefinite},
    {"SquareRootOfTheSmallestSubnormal", Op::Sqrt, SmallestSubnormal, PlusZero, {0x3FFF - 8223, 0xB504F333F9DE6484}},
    {"RintHalfToEvenZero", Op::Rint, Half, PlusZero, PlusZero},
    {"RintMinusHalfKeepsTheSign", Op::Rint, {0xBFFE, I}, PlusZero, MinusZero},
    {"RintTwoAndAHalfToTwo", Op::Rint, {0x4000, I | I >> 2}, PlusZero, Two},
    {"RintThreeAndAHalfToFour", Op::Rint, {0x4000, I | I >> 1 | I >> 2}, PlusZero, {0x4001, I}},
    {"RintOfHalfUlpBelowTwoToThe64", Op::Rint, {0x3FFF + 62, ~std::uint64_t{0}}, PlusZero, {0x3FFF + 63, I}},
    {"ScaleByThirtyTwo", Op::ScaleB, One, SoftExtended(5).Bits(), {0x4004, I}},
    {"ScaleToTheSmallestSubnormal", Op::ScaleB, One, SoftExtended(-16445).Bits(), SmallestSubnormal},
    {"ScaleToHalfTheSmallestSubnormalTiesToZero", Op::ScaleB, One, SoftExtended(-16446).Bits(), PlusZero},
    {"ScaleJustAboveHalfTheSmallestSubnormalRoundsUp", Op::ScaleB, OnePlusUlp, SoftExtended(-16446).Bits(), SmallestSubnormal},
    {"ScaleIntoTheSubnormalsTiesToEven", Op::ScaleB, {0x0001, I | 1}, SoftExtended(-1).Bits(), {0x0000, I >> 1}},
    {"ScaleIntoTheSubnormalsTieFromOddGoesUp", Op::ScaleB, {0x0001, I | 3}, SoftExtended(-1).Bits(), {0x0000, (I >> 1) + 2}},
    {"ScaleASubnormalBackToTheNormals", Op::ScaleB, LargestSubnormal, SoftExtended(1).Bits(), {0x0001, (I - 1) << 1}},
    {"ScaleTheSmallestSubnormalToTheLargestPower", Op::ScaleB, SmallestSubnormal, SoftExtended(16445 + 16383).Bits(), {0x7FFE, I}},
    {"ScaleOverflowsToInfinity", Op::ScaleB, Largest, SoftExtended(1).Bits(), Infinity},
    {"ScaleFarBeyondTheRangeIsZero", Op::ScaleB, Largest, SoftExtended(-40000).Bits(), PlusZero},
    {"ScaleKeepsMinusZero", Op::ScaleB, MinusZero, SoftExtended(100).Bits(), MinusZero},
    {"ScaleKeepsInfinity", Op::ScaleB, Infinity, SoftExtended(-20000).Bits(), Infinity},
    {"ScaleQuietensANaN", Op::ScaleB, {0x7FFF, I | 5}, SoftExtended(3).Bits(), {0x7FFF, 0xC000000000000005}},
};
INSTANTIATE_TEST_SUITE_P(Extended, KnownResult, ::testing::ValuesIn(kKnownCases), test::CaseName());

// Comparisons: -1 less, 0 equal, 1 greater, 2 unordered.
template <typename Real>
int Order(Real a, Real b) {
    // Gives each of the six operators its own bit, so the sum records all their answers at once. A
    // smaller a must set <, <= and !=, 1 + 8 + 32, and unordered operands must set != alone.
    const int flags = (a < b) + 2 * (a == b) + 4 * (a > b) + 8 * (a <= b) + 16 * (a >= b) + 32 * (a != b);
    switch (flags) {
        case 1 + 8 + 32:
            return -1;
        case 2 + 8 + 16:
            return 0;
        case 4 + 16 + 32:
            return 1;
        case 32:
            return 2;
    }
    // No row expects 99, so such a set of answers fails the test. If < held but <= did not, the
    // sum would be 33 and end up here.
    return 99;  // operators that contradict each other
}

TEST(Extended, ComparesAsTheFormatOrdersValues) {
    struct Row {
        ExtendedBits A, B;
        int Expected;
    };
    // The order is that of the values and not of the bit patterns: with the sign set, significand
    // 1 is greater than significand 2, and the negative largest finite value is greater than minus
    // infinity. A NaN is unordered even against itself.
    const Row rows[] = {
        {PlusZero, MinusZero, 0},
        {MinusZero, SmallestSubnormal, -1},
        {LargestSubnormal, SmallestNormal, -1},
        {{0x0000, I}, SmallestNormal, 0},  // a pseudo-denormal reads as the smallest normal
        {{0xFFFE, ~std::uint64_t{0}}, MinusInfinity, 1},
        {{Neg, 1}, {Neg, 2}, 1},
        {One, OnePlusUlp, -1},
        {Infinity, Infinity, 0},
        {Indefinite, Indefinite, 2},
        {One, {0x7FFF, I | 1}, 2},
        {{0x3FFF, 0x4000000000000000}, One, 2},  // an unnormal is no number
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Order(SoftExtended::FromBits(r.A), SoftExtended::FromBits(r.B)), r.Expected)
            << r.A.SignExponent << " " << r.B.SignExponent;
#if BRV_NATIVE_EXTENDED
        EXPECT_EQ(Order(NativeFromBits(r.A), NativeFromBits(r.B)), r.Expected) << r.A.SignExponent << " " << r.B.SignExponent;
#endif
    }
}

// Conversions, whose results are known as double and integer values.
template <typename Real>
void CheckConversions(Real (*fromBits)(ExtendedBits)) {
    // The templates take the bits-to-number function as a pointer because it is a static member
    // for the software type and a free function for long double.
    constexpr double DoubleMax = std::numeric_limits<double>::max();
    constexpr double DoubleTrueMin = std::numeric_limits<double>::denorm_min();
    // The 53 significant bits of the double are followed by zeros, so the pattern ends in D000. It
    // is the double nearest to 0.1 that is expected, not the extended value nearest to 0.1.
    EXPECT_EQ(BitsOf(Real(0.1)), (ExtendedBits{0x3FFB, 0xCCCCCCCCCCCCD000})) << "a double widens exactly";
    EXPECT_EQ(BitsOf(Real(DoubleTrueMin)), (ExtendedBits{0x3FFF - 1074, I})) << "a subnormal double is normal here";
    EXPECT_EQ(BitsOf(Real(-0.0)), MinusZero);
    EXPECT_EQ(BitsOf(Real(std::int64_t{-1})), (ExtendedBits{0xBFFF, I}));
    // The minimum is -2^63, a power of two, so the exponent field is 0x3FFF + 63 with the sign
    // added, 0xC03E.
    EXPECT_EQ(BitsOf(Real(std::numeric_limits<std::int64_t>::min())), (ExtendedBits{0xC03E, I}));
    // 2^63 - 1 is 63 one bits. Moved up until the integer bit is set they leave a zero at the
    // bottom, which the two shifts produce, and the exponent becomes 62.
    EXPECT_EQ(BitsOf(Real(std::numeric_limits<std::int64_t>::max())), (ExtendedBits{0x403D, ~std::uint64_t{0} >> 1 << 1}));
    // Narrowing to double: ties at its last bit go to even, beyond it to infinity, below it to subnormals.
    EXPECT_EQ(ToDouble(fromBits({0x3FFF, I | 0x400})), 1.0);
    // A double keeps 53 of the 64 bits, so its last bit is 0x800 here and 0x400 is half of it.
    // 0xC00 is one and a half steps above 1, a tie that goes to the even two steps; 0x401 below is
    // just over half a step and goes up to one.
    EXPECT_EQ(ToDouble(fromBits({0x3FFF, I | 0xC00})), 1.0 + 2 * std::numeric_limits<double>::epsilon());
    EXPECT_EQ(ToDouble(fromBits({0x3FFF, I | 0x401})), 1.0 + std::numeric_limits<double>::epsilon());
    // 54 one bits lie midway between the largest double and 2^1024, and the tie goes up to
    // infinity. The next line clears the bit that makes the tie and sets the ten below it, which
    // is just under midway and stays finite.
    EXPECT_EQ(ToDouble(fromBits({0x3FFF + 1023, ~std::uint64_t{0} << 10})), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ToDouble(fromBits({0x3FFF + 1023, (~std::uint64_t{0} << 11) | 0x3FF})), DoubleMax);
    EXPECT_EQ(ToDouble(fromBits({0x3FFF - 1075, I})), 0.0) << "half the smallest subnormal ties to zero";
    EXPECT_EQ(ToDouble(fromBits({0x3FFF - 1075, I | 1})), DoubleTrueMin);
    // The argument is just below 2^-1022, with more bits than a subnormal double can hold, so
    // rounding carries it into the smallest normal.
    EXPECT_EQ(ToDouble(fromBits({0x3FFF - 1023, ~std::uint64_t{0}})), std::numeric_limits<double>::min()) << "rounds up to the normals";
    EXPECT_EQ(ToInt64(fromBits({0xC03E, I})), std::numeric_limits<std::int64_t>::min());
    // The argument is -1.5. Rounding to even would give -2, so this tells ToInt64 apart from a
    // rounding conversion.
    EXPECT_EQ(ToInt64(fromBits({0xBFFF, I | I >> 1})), -1) << "truncates";
}

TEST(Extended, ConversionsOfTheSoftwareType) { CheckConversions<SoftExtended>(&SoftExtended::FromBits); }
#if BRV_NATIVE_EXTENDED
TEST(Extended, ConversionsOfTheX87) { CheckConversions<long double>(&NativeFromBits); }
#endif

// The checked helpers raise the same faults on either type.
struct FaultCase {
    const char* Name;
    // Picks the branch in FaultOf, where 3 is handled by the default label. Only Divide uses B.
    int Helper;  // 0 StoreDouble, 1 Divide, 2 SquareRoot, 3 RoundToInt64
    ExtendedBits A, B;
    int Fault;  // FloatError::Kind, or -1 for none
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

// Runs one helper for its exception alone and drops the value it returns. Only FloatError is
// caught, so an exception of another type leaves the function and fails the test instead of
// passing for a fault number.
template <typename Real>
int FaultOf(const FaultCase& c, Real a, Real b) {
    try {
        switch (c.Helper) {
            case 0:
                checked::StoreDouble(a);
                break;
            case 1:
                checked::Divide(a, b);
                break;
            case 2:
                checked::SquareRoot(a);
                break;
            default:
                checked::RoundToInt64(a);
        }
    } catch (const FloatError& e) {
        return static_cast<int>(e.kind());
    }
    // No fault is reported as -1, the value of None, and not as 0, which could be mistaken for a
    // FloatError kind.
    return -1;
}

class CheckedFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CheckedFault, IsRaisedAlike) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(FaultOf(c, SoftExtended::FromBits(c.A), SoftExtended::FromBits(c.B)), c.Fault) << "software";
#if BRV_NATIVE_EXTENDED
    EXPECT_EQ(FaultOf(c, NativeFromBits(c.A), NativeFromBits(c.B)), c.Fault) << "x87";
#endif
}

constexpr int None = -1;
constexpr int ByZero = static_cast<int>(FloatError::Kind::DivisionByZero);
constexpr int Invalid = static_cast<int>(FloatError::Kind::InvalidOperation);
constexpr int Overflow = static_cast<int>(FloatError::Kind::Overflow);
// The limits are judged after rounding. RoundOfHalfBelowTwoToThe63TiesOutOfRange holds 2^63 - 0.5,
// whose tie goes to the even 2^63, one more than an int64 can hold, while -2^63 still fits.
// Likewise the store at the double's overflow tie faults and the one just below it does not. Zero
// by zero and NaN by zero are invalid operations, but infinity by zero counts as division by zero,
// and a store that underflows raises nothing.
const FaultCase kFaultCases[] = {
    {"StoreOfTheLargestExtended", 0, Largest, PlusZero, Overflow},
    {"StoreJustBelowDoublesRoundingToInfinity", 0, {0x3FFF + 1023, (~std::uint64_t{0} << 11) | 0x3FF}, PlusZero, None},
    {"StoreOfDoublesOverflowTie", 0, {0x3FFF + 1023, ~std::uint64_t{0} << 10}, PlusZero, Overflow},
    {"StoreOfInfinity", 0, MinusInfinity, PlusZero, Overflow},
    {"StoreOfNaN", 0, Indefinite, PlusZero, Invalid},
    {"StoreOfTheSmallestSubnormal", 0, SmallestSubnormal, PlusZero, None},
    {"OneByZero", 1, One, MinusZero, ByZero},
    {"ZeroByZero", 1, MinusZero, PlusZero, Invalid},
    {"NaNByZero", 1, Indefinite, PlusZero, Invalid},
    {"InfinityByZero", 1, Infinity, PlusZero, ByZero},
    {"ByTheSmallestSubnormal", 1, One, SmallestSubnormal, None},
    {"RootOfMinusZero", 2, MinusZero, PlusZero, None},
    {"RootOfANegativeSubnormal", 2, {Neg, 1}, PlusZero, Invalid},
    {"RootOfNaN", 2, Indefinite, PlusZero, Invalid},
    {"RoundOfTwoToThe63", 3, {0x3FFF + 63, I}, PlusZero, Invalid},
    {"RoundOfMinusTwoToThe63", 3, {0xBFFF + 63, I}, PlusZero, None},
    {"RoundOfHalfBelowTwoToThe63TiesOutOfRange", 3, {0x3FFF + 62, ~std::uint64_t{0}}, PlusZero, Invalid},
    {"RoundOfTheLargestInt64", 3, {0x3FFF + 62, ~std::uint64_t{0} - 1}, PlusZero, None},
    {"RoundOfNaN", 3, Indefinite, PlusZero, Invalid},
};
// KnownResult is instantiated under the prefix Extended as well; the fixture's name keeps the two
// sets of tests apart.
INSTANTIATE_TEST_SUITE_P(Extended, CheckedFault, ::testing::ValuesIn(kFaultCases), test::CaseName());

#if BRV_NATIVE_EXTENDED
// Every operation on every pair of the hard cases, held against the x87.
TEST(Extended, AgreesWithTheX87OnEveryPairOfHardCases) {
    // The list goes through both loops below, so each value meets each other in both orders and
    // also itself. Both orders matter for subtraction and division. Besides the format's limits it
    // holds encodings that are not proper numbers, ties of the narrowing to double, the edges of
    // int64 and two ordinary values.
    const ExtendedBits cases[] = {
        PlusZero,
        MinusZero,
        One,
        {0xBFFF, I},
        Three,
        Half,
        OnePlusUlp,
        HalfUlpOfOne,
        {0x3FFF, ~std::uint64_t{0}},
        Infinity,
        MinusInfinity,
        Indefinite,
        {0x7FFF, I | 1},
        {0xFFFF, 0xC000000000000001},
        Largest,
        {0xFFFE, ~std::uint64_t{0}},
        SmallestNormal,
        {0x8001, I},
        LargestSubnormal,
        SmallestSubnormal,
        {Neg, 1},
        {0x0000, I},
        {0x3FFF, 0x4000000000000000},
        {0x7FFF, 0},
        {0x3FFF + 62, ~std::uint64_t{0}},
        {0x3FFF + 63, I},
        {0xBFFF + 63, I},
        {0x3FFF + 63, I | 1},
        {0x3FFF + 1023, ~std::uint64_t{0} << 10},
        {0x3FFF + 1023, (~std::uint64_t{0} << 11) | 0x3FF},
        {0x3FFF - 1075, I},
        {0x3FFF - 1075, I | 1},
        {0x3FFF - 1023, ~std::uint64_t{0}},
        {0x3FFF, I | 0x400},
        {0x3FFF, I | 0xC00},
        {0x4000, I | I >> 2},
        {0xBFFE, I},
        BitsOf(static_cast<long double>(20.454)),
        BitsOf(static_cast<long double>(0.7)),
    };
    // One tally is passed to every check, so the whole run is judged by its Problem text, which
    // must still be empty at the end.
    oracle::Tally tally;
    for (const ExtendedBits a : cases)
        for (const ExtendedBits b : cases) oracle::CheckPair(tally, a, b);
    EXPECT_EQ(tally.Problem, "");
    // Doubles given as bits, because signalling NaNs such as 0x7FF0000000000001 cannot be written
    // as ordinary literals and could be quietened on the way. The others include both zeros, the
    // ends of the subnormal range, the largest finite value and infinity.
    const std::uint64_t doubles[] = {0,
                                     0x8000000000000000,
                                     1,
                                     0x000FFFFFFFFFFFFF,
                                     0x7FEFFFFFFFFFFFFF,
                                     0x7FF0000000000000,
                                     0x7FF0000000000001,
                                     0xFFF8000000000000,
                                     0x7FF4000000000000,
                                     0x3FB999999999999A};
    // 2^53 + 1 is the first positive integer a double cannot hold, while the 64-bit significand
    // holds it exactly, so a conversion that passes through double would show.
    const std::int64_t integers[] = {
        0, 1, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), (std::int64_t{1} << 53) + 1};
    for (const std::uint64_t d : doubles)
        for (const std::int64_t n : integers) oracle::CheckConversions(tally, d, n);
    EXPECT_EQ(tally.Problem, "");
}
#endif

}  // namespace
}  // namespace brv
