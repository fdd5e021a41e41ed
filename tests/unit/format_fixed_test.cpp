// The number text of every shown value: at most 8 significant digits, exactly
// `decimals` places, half away from zero, zero without a sign, scientific form
// above 8 integer digits. Checked on the documented examples and against a
// second, integer-only formulation over many random doubles, each under the C
// library's "C" locale and under the users' uk_UA.UTF-8, whose decimal point
// "," a conversion through the C library would put into the digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "Fakes.h"
#include "NumericLocale.h"
#include "input/NumberRule.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

using test::LocaleName;
using test::NumericLocales;

// The tests below prove nothing about the users' settings unless the C
// library really takes them: setlocale falls back to "C" silently where
// uk_UA.UTF-8 is not generated.
TEST(NumericLocale, UkrainianSettingsAreReallyActive) {
    if (!test::HasUkrainianLocale) GTEST_SKIP() << "this C library has no locales";
    {
        test::NumericLocaleScope ukrainian(test::UkrainianLocale);
        EXPECT_TRUE(ukrainian.Active()) << ukrainian.Problem();
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "uk_UA.UTF-8");
    }
    EXPECT_STREQ(std::localeconv()->decimal_point, ".") << "the scope restores the locale before it";
}

struct FormatCase {
    const char* Name;
    Extended Value;
    int Decimals;
    const char* Separator;
    const char* Expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

class FormatFixedText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixedText, MatchesTheDocumentedText) {
    const FormatCase& c = GetParam();
    test::UnderEachNumericLocale([&] { EXPECT_EQ(FormatFixed(c.Value, c.Decimals, c.Separator), c.Expected); });
}

const FormatCase kFormatCases[] = {
    // Documented examples.
    {"ToleranceOfDefaultLimits", 0.6999999999999993, 3, ",", "0,700"},
    {"HalfAwayFromZeroNotToEven", 0.0625, 3, ",", "0,063"},
    {"SmallNegativeIsUnsignedZero", -0.0004, 3, ",", "0,000"},
    {"NegativeHalfRoundsAway", -0.0005, 3, ",", "-0,001"},
    {"NineIntegerDigitsScientific", 1.23456789e8, 3, ",", "1,2345679E008"},
    {"PowerOfTenScientific", 1e300, 3, ",", "1E300"},
    {"CarryAddsAnIntegerDigit", 9.99996, 4, ",", "10,0000"},
    {"NegativeTolerance", -0.7, 3, ",", "-0,700"},
    {"Zero", 0.0, 4, ",", "0,0000"},
    {"NegativeZero", -0.0, 3, ",", "0,000"},
    {"SixIntegerDigitsKeepEightDigits", 123456.789, 3, ",", "123456,790"},
    {"PointSeparator", 0.6999999999999993, 3, ".", "0.700"},
    {"TwoDecimals", 20.454, 2, ",", "20,45"},

    // Places and significant digits.
    {"PadsWithZeros", 52.5, 2, ",", "52,50"},
    {"WholeNumber", 100.0, 2, ",", "100,00"},
    {"LeadingZeroDecimals", 0.0012, 4, ",", "0,0012"},
    {"LeadingZeroDecimalsRounded", 0.0012, 3, ",", "0,001"},
    {"FiveIntegerDigitsFourDecimals", 12345.6789, 4, ",", "12345,6790"},
    {"SevenIntegerDigits", 1234567.891, 2, ",", "1234567,90"},
    {"EightIntegerDigitsRoundUp", 12345678.9, 2, ",", "12345679,00"},
    {"JustBelowHalfStaysDown", 20.455, 2, ",", "20,45"},
    {"ExactHalf", 0.125, 2, ",", "0,13"},
    {"NegativeExactHalf", -0.125, 2, ",", "-0,13"},
    {"CarryPastFirstDecimal", 0.09999, 3, ",", "0,100"},
    {"NegativeHalfOfTwoPlaces", -0.005, 2, ",", "-0,01"},
    {"NegativeBelowHalfOfTwoPlaces", -0.004, 2, ",", "0,00"},

    // Nothing kept: one unit in the last place when the first digit is 5..9.
    {"NothingKeptFirstDigitFive", 0.00005, 4, ",", "0,0001"},
    {"NothingKeptNegativeFirstDigitFive", -0.00005, 4, ",", "-0,0001"},
    {"NothingKeptFirstDigitNine", 0.0009, 3, ",", "0,001"},
    {"NothingKeptFirstDigitOne", 0.00001, 4, ",", "0,0000"},
    {"BelowTheLastPlace", 0.000049, 3, ",", "0,000"},
    {"SmallestSubnormal", 4.9406564584124654e-324, 4, ",", "0,0000"},

    // Scientific form and its exponent padding.
    {"NegativeScientific", -1.23456789e8, 3, ",", "-1,2345679E008"},
    {"ScientificFourDecimals", 123456789.0, 4, ",", "1,2345679E0008"},
    {"ScientificPointSeparator", 1.5e10, 2, ".", "1.5E10"},
    {"BillionThreeDecimals", 1e9, 3, ",", "1E009"},
    {"BillionTwoDecimals", 1e9, 2, ",", "1E09"},
    {"ExponentLongerThanDecimals", 1e300, 2, ",", "1E300"},
    {"ExponentPaddedToFour", 1e300, 4, ",", "1E0300"},
    {"CarryIntoScientific", 99999999.5, 2, ",", "1E08"},
    {"CarryInScientific", 999999999.6, 3, ",", "1E009"},
    {"LargestDouble", DBL_MAX, 3, ",", "1,7976931E308"},

    // Extended arguments (the chart's tick values) are not narrowed to double:
    // 2.005 as a double lies below the half, as an extended value it is the
    // half to 18 digits.
    {"DoubleJustBelowHalf", 2.005, 2, ",", "2,00"},
    {"ExtendedHalf", 2.005L, 2, ",", "2,01"},
    {"NegativeExtendedHalf", -2.005L, 2, ",", "-2,01"},
    {"ExtendedBeyondDoubleRange", 1e400L, 3, ",", "1E400"},
    {"ExtendedFourDigitExponent", 1e1000L, 2, ",", "1E1000"},
    {"ExtendedTiny", 1e-4000L, 2, ",", "0,00"},

    // Magnitudes from 1e-30 to 1e30. Below the last place a value is zero; the
    // first digit alone decides when nothing is kept; 8 digits at most.
    {"TenToMinus30", 1e-30, 4, ",", "0,0000"},
    {"NegativeTenToMinus30", -1e-30, 2, ",", "0,00"},
    {"TenToMinus10", 1e-10, 4, ",", "0,0000"},
    {"TenToMinus3TwoDecimals", 1e-3, 2, ",", "0,00"},
    {"TenToMinus3ThreeDecimals", 1e-3, 3, ",", "0,001"},
    {"FirstDigitNineNothingKeptTwoDecimals", 0.0095, 2, ",", "0,01"},
    {"BelowHalfOfTwoPlaces", 0.00499, 2, ",", "0,00"},
    {"OneDigitKeptRoundedDown", 0.000123456, 4, ",", "0,0001"},
    {"OneDigitKeptCarriesIntoAPlace", 0.00098765, 4, ",", "0,0010"},
    {"NegativeOneDigitKeptRoundedUp", -0.00016, 4, ",", "-0,0002"},
    {"Pi", 3.14159265358979, 4, ",", "3,1416"},
    {"FourIntegerDigits", 1234.56789, 2, ",", "1234,57"},
    {"CarryAddsASixthIntegerDigit", 99999.99609375, 2, ",", "100000,00"},
    {"TenToSevenFourDecimals", 1e7, 4, ",", "10000000,0000"},
    {"LargestFixedFourDecimals", 99999999.0, 4, ",", "99999999,0000"},
    {"TenToEightScientific", 1e8, 4, ",", "1E0008"},
    {"BelowTieInScientific", 123456784.0, 2, ",", "1,2345678E08"},
    {"TenToTwelve", 1234567890123.0, 4, ",", "1,2345679E0012"},
    {"CarryIntoScientificAtTenToFifteen", 999999995000000.0, 2, ",", "1E15"},
    {"TenToTwenty", 123456789012345678901.0, 2, ",", "1,2345679E20"},
    {"TenToTwentyFive", 2.5e25, 4, ",", "2,5E0025"},
    {"NegativeTenToTwentyNine", -9.87654321e29, 3, ",", "-9,8765432E029"},
    {"TenToThirty", 1e30, 3, ",", "1E030"},
    {"NegativeTenToThirty", -1e30, 2, ",", "-1E30"},
    {"OneAndAHalfTimesTenToThirty", 1.5e30, 4, ",", "1,5E0030"},

    // Exact ties (binary fractions) go away from zero at every place, where
    // the C library's conversions go to even.
    {"TieAtFourthPlace", 0.03125, 4, ",", "0,0313"},
    {"NegativeTieAtFourthPlace", -0.03125, 4, ",", "-0,0313"},
    {"BelowHalfAtFourthPlace", 0.015625, 4, ",", "0,0156"},
    {"TieAtThirdPlace", 1.0625, 3, ",", "1,063"},
    {"TieAtSecondPlace", 1024.125, 2, ",", "1024,13"},
    {"TieAtEighthDigit", 12345678.5, 2, ",", "12345679,00"},
    {"TieAtEighthDigitInFirstPlace", 1234567.25, 2, ",", "1234567,30"},
    {"TieAtEighthDigitScientific", 123456785.0, 2, ",", "1,2345679E08"},

    // The window shows 2 to 4 places; the rule holds for fewer as well, and
    // with none the separator still ends the fixed form.
    {"OneDecimalTie", 0.25, 1, ",", "0,3"},
    {"OneDecimalNegativeTie", -0.25, 1, ",", "-0,3"},
    {"OneDecimalNothingKeptFirstDigitFive", 0.05, 1, ",", "0,1"},
    {"OneDecimalNothingKeptFirstDigitFour", 0.04, 1, ",", "0,0"},
    {"OneDecimalEightDigits", 1234567.75, 1, ",", "1234567,8"},
    {"OneDecimalEighthDigitBeforeThePoint", 12345678.25, 1, ",", "12345678,0"},
    {"NoDecimalsTieIsNotToEven", 2.5, 0, ",", "3,"},
    {"NoDecimalsNothingKeptFirstDigitFive", 0.5, 0, ",", "1,"},
    {"NoDecimalsSmallNegativeIsZero", -0.4, 0, ",", "0,"},
    {"NoDecimalsTieAtEighthDigit", 12345678.5, 0, ",", "12345679,"},
    {"NoDecimalsScientificExponentUnpadded", 123456789.0, 0, ",", "1,2345679E8"},
    {"NoDecimalsTenToThirty", 1e30, 0, ".", "1E30"},
    {"NoDecimalsTenToMinus30", 1e-30, 0, ".", "0."},
};

INSTANTIATE_TEST_SUITE_P(FormatFixed, FormatFixedText, ::testing::ValuesIn(kFormatCases), test::CaseName());

// ---------------------------------------------------------------------------
// The second formulation: the exact decimal expansion of a double from its
// bits (m * 2^e), then integer rounding, then the layout.

// Non-negative big integer in base 10^9, least significant limb first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % Base));
            value /= Base;
        } while (value != 0);
    }
    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % Base));
            carry /= Base;
        }
    }
    std::string Digits() const {
        std::string text = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            // Nine digits per limb, with its leading zeros.
            char buffer[9];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, limbs_[i]).ptr;
            text.append(static_cast<std::size_t>(buffer + sizeof buffer - end), '0');
            text.append(buffer, end);
        }
        return text;
    }

private:
    static constexpr std::uint64_t Base = 1'000'000'000;
    std::vector<std::uint32_t> limbs_;
};

// |value| = 0.Digits * 10^Point exactly, Digits without a leading zero.
struct ExactDecimal {
    std::string Digits;
    int Point = 0;
};

// std::bit_cast, which WebAssembly's standard library lacks.
template <typename To, typename From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

ExactDecimal ExpandExactly(double value) {
    const auto bits = BitCast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    BigDecimal number(m);
    int point = 0;
    if (e >= 0) {
        for (; e >= 29; e -= 29) number.MultiplyBy(1u << 29);
        number.MultiplyBy(1u << e);
    } else {
        // m * 2^e = m * 5^-e / 10^-e
        point = e;
        int fives = -e;
        for (; fives >= 13; fives -= 13) number.MultiplyBy(1220703125u);  // 5^13
        std::uint32_t rest = 1;
        for (; fives > 0; --fives) rest *= 5;
        number.MultiplyBy(rest);
    }
    ExactDecimal result{number.Digits(), 0};
    result.Point = static_cast<int>(result.Digits.size()) + point;
    return result;
}

std::uint64_t PowerOfTen(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

std::string ReferenceText(double value, int decimals, const std::string& separator) {
    const std::string zero = "0" + separator + std::string(static_cast<std::size_t>(decimals), '0');
    if (value == 0) return zero;
    const ExactDecimal exact = ExpandExactly(value);

    // 18 significant digits, to nearest, ties to even: |value| ~ n * 10^(point-18).
    std::string head = exact.Digits.substr(0, 18);
    head.resize(18, '0');
    std::uint64_t n = 0;
    std::from_chars(head.data(), head.data() + head.size(), n);
    int point = exact.Point;
    if (exact.Digits.size() > 18) {
        const char next = exact.Digits[18];
        const bool sticky = exact.Digits.find_first_not_of('0', 19) != std::string::npos;
        if (next > '5' || (next == '5' && (sticky || n % 2 == 1))) ++n;
        if (n == PowerOfTen(18)) {
            n = PowerOfTen(17);
            ++point;
        }
    }

    // The last kept place is 10^q with q = max(-decimals, point - 8).
    if (point + decimals < 0) return zero;
    const int kept = std::min(point + decimals, 8);
    const std::uint64_t dropped = PowerOfTen(18 - kept);
    const std::uint64_t rounded = (n + dropped / 2) / dropped;  // half away from zero
    if (rounded == 0) return zero;
    const int q = point - kept;

    const std::string sign = value < 0 ? "-" : "";
    std::string digits = std::to_string(rounded);
    const int integerDigits = static_cast<int>(digits.size()) + q;
    if (integerDigits > 8) {
        digits.erase(digits.find_last_not_of('0') + 1);
        std::string exponent = std::to_string(integerDigits - 1);
        if (static_cast<int>(exponent.size()) < decimals) exponent.insert(0, static_cast<std::size_t>(decimals) - exponent.size(), '0');
        return sign + digits.substr(0, 1) + (digits.size() > 1 ? separator + digits.substr(1) : "") + "E" + exponent;
    }
    std::string integerPart;
    std::string fraction;
    if (q >= 0) {
        integerPart = digits + std::string(static_cast<std::size_t>(q), '0');
    } else {
        const std::size_t places = static_cast<std::size_t>(-q);
        if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
        integerPart = digits.substr(0, digits.size() - places);
        fraction = digits.substr(digits.size() - places);
    }
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    return sign + integerPart + separator + fraction;
}

#if __cpp_lib_to_chars >= 201611L
// The shortest text that reads back as the same double, for failure messages.
std::string Shown(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The double nearest to a decimal text.
double FromText(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
    return value;
}
#else
// Standard libraries without floating-point to_chars/from_chars (WebAssembly's):
// the double's bits in failure messages, and a double next to the decimal text
// by the number rule, which is all the stepping around the halves below needs.
std::string Shown(double value) {
    char text[17];
    return "0x" + std::string(text, std::to_chars(text, text + sizeof text, BitCast<std::uint64_t>(value), 16).ptr);
}

double FromText(const std::string& text) {
    std::u32string typed(text.begin(), text.end());
    const ParsedNumber parsed = ParseNumber(typed);
    EXPECT_EQ(parsed.Position, 0) << text;
    return StoreDouble(parsed.Value);
}
#endif

// The reference itself, under either locale, on values whose texts are documented.
class FormatFixedReference : public test::InNumericLocale {};

TEST_P(FormatFixedReference, AgreesWithDocumentedExamples) {
    EXPECT_EQ(ReferenceText(0.6999999999999993, 3, ","), "0,700");
    EXPECT_EQ(ReferenceText(0.0625, 3, ","), "0,063");
    EXPECT_EQ(ReferenceText(-0.0005, 3, ","), "-0,001");
    EXPECT_EQ(ReferenceText(1.23456789e8, 3, ","), "1,2345679E008");
    EXPECT_EQ(ReferenceText(1e300, 3, ","), "1E300");
    EXPECT_EQ(ReferenceText(9.99996, 4, ","), "10,0000");
    EXPECT_EQ(ReferenceText(123456.789, 3, ","), "123456,790");
    EXPECT_EQ(ExpandExactly(0.1).Digits, "1000000000000000055511151231257827021181583404541015625");
    EXPECT_EQ(ExpandExactly(0.1).Point, 0);
    EXPECT_EQ(ExpandExactly(4.9406564584124654e-324).Point, -323);
}

// Random doubles: raw bit patterns (every magnitude, subnormals included),
// values around the shown range, and doubles next to the rounding halves.
TEST_P(FormatFixedReference, AgreesOnRandomDoubles) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> decimalsOf(2, 4);
    std::uniform_int_distribution<int> coin(0, 1);
    int mismatches = 0;
    int checked = 0;

    const auto check = [&](double value, int decimals) {
        const std::string separator = coin(random) == 0 ? "," : ".";
        ++checked;
        const std::string expected = ReferenceText(value, decimals, separator);
        const std::string actual = FormatFixed(value, decimals, separator);
        if (actual != expected && ++mismatches <= 20) {
            ADD_FAILURE() << "value " << Shown(value) << ", " << decimals << " decimals: FormatFixed gives \"" << actual
                          << "\", expected \"" << expected << "\"";
        }
    };

    for (int i = 0; i < 80'000; ++i) {
        const std::uint64_t bits = random();
        if (((bits >> 52) & 0x7FF) == 0x7FF) continue;  // infinities and NaN
        check(BitCast<double>(bits), decimalsOf(random));
    }

    std::uniform_int_distribution<std::uint64_t> mantissaOf(std::uint64_t{1} << 52, (std::uint64_t{1} << 53) - 1);
    std::uniform_int_distribution<int> binaryExponentOf(-90, 36);  // about 1e-12 .. 1e11
    for (int i = 0; i < 60'000; ++i) {
        const double magnitude = std::ldexp(static_cast<double>(mantissaOf(random)), binaryExponentOf(random));
        check(coin(random) == 0 ? magnitude : -magnitude, decimalsOf(random));
    }

    // (kept digits + 1/2) at the last kept place, then up to two doubles away.
    std::uniform_int_distribution<int> digitCountOf(1, 8);
    std::uniform_int_distribution<int> exponentOfEight(-4, 12);
    std::uniform_int_distribution<int> stepsOf(-2, 2);
    for (int i = 0; i < 60'000; ++i) {
        const int decimals = decimalsOf(random);
        const int digitCount = digitCountOf(random);
        std::uniform_int_distribution<std::uint64_t> keptOf(PowerOfTen(digitCount - 1), PowerOfTen(digitCount) - 1);
        const int lastPlace = digitCount == 8 ? std::max(-decimals, exponentOfEight(random)) : -decimals;
        const std::string half = std::to_string(keptOf(random)) + "5e" + std::to_string(lastPlace - 1);
        double value = FromText(half);
        for (int steps = stepsOf(random); steps != 0; steps += steps > 0 ? -1 : 1)
            value = std::nextafter(value, steps > 0 ? HUGE_VAL : 0.0);
        check(coin(random) == 0 ? value : -value, decimals);
    }

    EXPECT_GT(checked, 190'000);
    EXPECT_EQ(mismatches, 0) << "of " << checked << " values";
}

INSTANTIATE_TEST_SUITE_P(FormatFixed, FormatFixedReference, ::testing::ValuesIn(NumericLocales), LocaleName());

}  // namespace
}  // namespace brv
