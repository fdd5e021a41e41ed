// The number rule as the user meets it: texts typed into a number field, read
// by ReadField (',' taken as '.'), with the value stored and the error
// position of the first character that breaks the rule. Every row must hold
// under the C library's "C" locale and under the users' uk_UA.UTF-8, where a
// reading through the C library (strtod) would stop at the '.'.
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>

#include "Fakes.h"
#include "NumericLocale.h"
#include "common/FloatError.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"

namespace brv {
namespace {

using test::CaseName;
using test::FakeFields;

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

struct ReadResult {
    double Value = -12345;
    std::int32_t Position = -1;
};

// Types `typed` into Edit1 and reads it as a calculation does.
ReadResult ReadTyped(const std::string& typed) {
    FakeFields fields;
    fields.Text8(1) = typed;
    ReadResult result;
    ReadField(fields, 1, result.Value, result.Position);
    return result;
}

struct TypedCase {
    const char* Name;
    std::string Typed;
    std::optional<double> Value;  // checked only for a number
    std::int32_t Position;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.Name; }

class TypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, GivesValueAndPosition) {
    const TypedCase& c = GetParam();
    test::UnderEachNumericLocale([&] {
        const ReadResult r = ReadTyped(c.Typed);
        EXPECT_EQ(r.Position, c.Position);
        if (c.Value) {
            EXPECT_EQ(r.Value, *c.Value);
        }
    });
}

const TypedCase kTypedCases[] = {
    // The field reading table of the input step.
    {"CommaMark", "20,35", 20.35, 0},
    {"PointMark", "20.35", 20.35, 0},
    {"TwoLeadingBlanks", "  20.35", 20.35, 0},
    {"TrailingBlank", "20.35 ", std::nullopt, 6},
    {"Empty", "", std::nullopt, 1},
    {"ThreeBlanks", "   ", std::nullopt, 4},
    {"LoneMinus", "-", std::nullopt, 2},
    {"LonePoint", ".", 0.0, 0},
    {"ExponentWithoutMantissa", "E3", 0.0, 0},
    {"CommaThenDigit", ",5", 0.5, 0},
    {"DigitThenComma", "5,", 5.0, 0},
    {"NegativeWithComma", "-20,1", -20.1, 0},
    {"CommaAndExponent", "2,035e1", 20.35, 0},
    {"NegativeExponent", "2035E-2", 20.35, 0},
    {"ExponentMarkAtEnd", "1e", std::nullopt, 3},
    {"ExponentSignAtEnd", "1e+", std::nullopt, 4},
    {"TwoCommas", "20,3,5", std::nullopt, 5},
    {"UnitAfterNumber", "20.35 mm", std::nullopt, 6},
    {"Letters", "abc", std::nullopt, 1},
    {"TabInFront", "\t20.35", std::nullopt, 1},

    // More of the rule.
    {"LonePlus", "+", std::nullopt, 2},
    {"BlanksThenSign", "  -", std::nullopt, 4},
    {"PlusSign", "+5", 5.0, 0},
    {"LeadingZeros", "007", 7.0, 0},
    {"PointThenExponent", ".e", std::nullopt, 3},
    {"LoneExponentMark", "e", std::nullopt, 2},
    {"ExponentWithSignAndPoint", "1.5E+3", 1500.0, 0},
    {"SignedEmptyMantissa", "+.5", 0.5, 0},
    {"BlankAfterSign", " - 5", std::nullopt, 3},
    {"TwoSigns", "+-1", std::nullopt, 2},
    {"TwoMinusSigns", "--1", std::nullopt, 2},
    {"TwoExponentMarks", "1ee5", std::nullopt, 3},
    {"TwoExponentSigns", "1e+-5", std::nullopt, 4},
    {"PointInExponent", "1e5.0", std::nullopt, 4},
    {"LetterAfterExponent", "1e5x", std::nullopt, 4},
    {"BlankInsideNumber", "20 35", std::nullopt, 3},

    // Only the first wrong character counts, whatever follows it.
    {"FirstOfSeveralWrong", "1a2b", std::nullopt, 2},
    {"SecondPointThenLetters", "1..2x", std::nullopt, 3},
    {"WrongThenTextEnds", "1ae", std::nullopt, 2},

    // Only code 32 is a blank; any other character, even white space or a
    // non-ASCII letter, is a wrong character at its own single position.
    {"TabAtEnd", "20.35\t", std::nullopt, 6},
    {"TabInside", "20\t35", std::nullopt, 3},
    {"BlankThenTab", " \t1", std::nullopt, 2},
    {"NoBreakSpaceInFront", "\u00a020.35", std::nullopt, 1},
    {"NewlineAtEnd", "20.35\n", std::nullopt, 6},
    {"AccentedLetterAlone", "é", std::nullopt, 1},
    {"AccentedLetterAfterNumber", "20,3é", std::nullopt, 5},
    {"CyrillicLetterInExponent", "1еЕ5", std::nullopt, 2},
    {"EmojiAfterDigits", "20😀", std::nullopt, 3},
    {"EmojiBetweenDigits", "2😀5", std::nullopt, 2},

    // Extremes of magnitude and length.
    {"TinyBecomesZero", "1e-400", 0.0, 0},
    {"NegativeTinyBecomesZero", "-1e-400", 0.0, 0},
    {"ZeroWithHugeExponent", "0e99999999999999999999", 0.0, 0},
    {"ZeroWithHundredsOfExponentDigits", "0.0e+" + Repeat('9', 300), 0.0, 0},
    {"HundredsOfNegativeExponentDigits", "1e-" + Repeat('9', 300), 0.0, 0},
    {"LargestDouble", "1.7976931348623157e308", DBL_MAX, 0},
    {"BelowHalfWayPastLargestDouble", "1.7976931348623158e308", DBL_MAX, 0},
    {"SmallestSubnormal", "4.9406564584124654e-324", 4.9406564584124654e-324, 0},
    {"LongMantissaCompensated", "1" + Repeat('0', 4999) + "e-4999", 1.0, 0},
    {"LongIntegerWithFraction", "12345" + Repeat('0', 6000) + ",75e-6000", 12345.0, 0},
    {"LongFractionCompensated", "0," + Repeat('0', 3999) + "1e4000", 1.0, 0},
    {"LongFractionOfSmallNumber", "0," + Repeat('0', 4999) + "25e4999", 0.25, 0},
    {"WrongCharacterAfterLongText", Repeat('1', 100000) + "x", std::nullopt, 100001},
    {"ExponentMarkAfterLongText", Repeat('1', 100000) + "e", std::nullopt, 100002},
};

INSTANTIATE_TEST_SUITE_P(NumberRule, TypedText, ::testing::ValuesIn(kTypedCases), CaseName());

struct OverflowCase {
    const char* Name;
    std::string Typed;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.Name; }

class TypedOverflow : public ::testing::TestWithParam<OverflowCase> {};

// The rule itself accepts these texts; only storing the value as a double fails.
TEST_P(TypedOverflow, IsANumberThatCannotBeStored) {
    const OverflowCase& c = GetParam();
    test::UnderEachNumericLocale([&] {
        std::string text = c.Typed;
        for (char& ch : text)
            if (ch == ',') ch = '.';
        EXPECT_EQ(ParseNumber(test::U32(text)).Position, 0);

        FakeFields fields;
        fields.Text8(1) = c.Typed;
        double target = 7.5;
        std::int32_t slot = 9;
        try {
            ReadField(fields, 1, target, slot);
            ADD_FAILURE() << "no overflow";
        } catch (const FloatError& e) {
            EXPECT_EQ(e.kind(), FloatError::Kind::Overflow);
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
        EXPECT_EQ(target, 7.5) << "nothing is stored";
        EXPECT_EQ(fields.paints[1], 0) << "the field is not painted";
    });
}

const OverflowCase kOverflowCases[] = {
    {"HugeExponent", "1e400"},
    {"NegativeHugeExponent", "-1e400"},
    {"JustAboveDoubleRange", "1,8e308"},
    {"HalfWayPastLargestDouble", "1.7976931348623159e308"},
    {"HundredsOfExponentDigits", "1e+" + Repeat('9', 300)},
    {"HundredThousandDigits", Repeat('9', 100000)},
    {"HundredThousandDigitsWithFraction", "1" + Repeat('0', 50000) + "," + Repeat('5', 50000)},
    {"LongMantissaBeyondExtendedRange", "1" + Repeat('0', 5000)},
    {"LongFractionWithLargeExponent", "0," + Repeat('0', 3000) + "1e3400"},
};

INSTANTIATE_TEST_SUITE_P(NumberRule, TypedOverflow, ::testing::ValuesIn(kOverflowCases), CaseName());

}  // namespace
}  // namespace brv
