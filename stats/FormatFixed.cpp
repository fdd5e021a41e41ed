#include "FormatFixed.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace brv {
namespace {

constexpr int Precision = 8;
constexpr int SourceDigits = 18;

// A non-negative integer in base 10^9, least significant limb first. Large
// enough for every long double: m * 2^16383 has 4,952 digits and
// m * 5^16445 has 11,515.
class BigDecimal {
public:
    static constexpr std::uint32_t Base = 1'000'000'000;

    explicit BigDecimal(std::uint64_t value) {
        do {
            limbs_[size_++] = static_cast<std::uint32_t>(value % Base);
            value /= Base;
        } while (value != 0);
    }

    // factor * (Base - 1) + carry must fit 64 bits: factor < 2^34.
    void MultiplyBy(std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t product = limbs_[static_cast<std::size_t>(i)] * factor + carry;
            limbs_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            limbs_[static_cast<std::size_t>(size_++)] = static_cast<std::uint32_t>(carry % Base);
            carry /= Base;
        }
    }

    // The leading 18 digits as one integer (the number padded with zeros at
    // its end when it is shorter), rounded to nearest, ties to even; `count`
    // is the number's real digit count, raised by one when rounding carries
    // into a new digit.
    std::uint64_t LeadingDigits(int& count) const {
        const std::uint64_t top = limbs_[static_cast<std::size_t>(size_ - 1)];
        const int topDigits = DigitsOf(limbs_[static_cast<std::size_t>(size_ - 1)]);
        count = 9 * (size_ - 1) + topDigits;
        const auto limbAt = [&](int i) -> std::uint64_t { return i >= 0 ? limbs_[static_cast<std::size_t>(i)] : 0; };
        // The 18 digits below the top limb, then the top limb's digits in front.
        const std::uint64_t below = limbAt(size_ - 2) * Base + limbAt(size_ - 3);
        const std::uint64_t cut = PowerOfTen(topDigits);
        std::uint64_t head = top * PowerOfTen(18 - topDigits) + below / cut;
        const std::uint64_t rest = below % cut, half = cut / 2;
        bool sticky = false;
        for (int i = size_ - 4; i >= 0 && !sticky; --i) sticky = limbs_[static_cast<std::size_t>(i)] != 0;
        if (rest > half || (rest == half && (sticky || (head & 1) != 0))) ++head;
        if (head == PowerOfTen(18)) {
            head /= 10;
            ++count;
        }
        return head;
    }

private:
    static std::uint64_t PowerOfTen(int k) {
        static constexpr std::array<std::uint64_t, 19> Powers = [] {
            std::array<std::uint64_t, 19> p{};
            p[0] = 1;
            for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
            return p;
        }();
        return Powers[static_cast<std::size_t>(k)];
    }
    static int DigitsOf(std::uint32_t limb) {
        int digits = 1;
        while (limb >= 10) {
            limb /= 10;
            ++digits;
        }
        return digits;
    }

    std::array<std::uint32_t, 1290> limbs_;
    int size_ = 0;
};

// The first 18 significant digits of a positive finite magnitude, correctly
// rounded (half to even), with magnitude ~ 0.c1c2...c18 * 10^e. The value is
// expanded exactly: m * 2^b is the integer m * 2^b for b >= 0, and
// m * 5^-b / 10^-b for b < 0, so its decimal digits are those of an integer.
struct Digits {
    std::uint64_t Value;  // c1..c18 as one integer, 10^17 <= Value < 10^18
    int Exponent;
};

Digits SignificantDigits(Extended magnitude) {
    int exponent = 0;
    const Extended fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent, fraction in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int binaryExponent = exponent - 64;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    binaryExponent += zeros;

    BigDecimal number(mantissa);
    int pointShift = 0;  // magnitude = number * 10^pointShift
    if (binaryExponent >= 0) {
        for (int left = binaryExponent; left > 0; left -= 30) number.MultiplyBy(std::uint64_t{1} << std::min(left, 30));
    } else {
        pointShift = binaryExponent;
        constexpr std::uint64_t FivePow13 = 1'220'703'125;
        int left = -binaryExponent;
        for (; left >= 13; left -= 13) number.MultiplyBy(FivePow13);
        std::uint64_t rest = 1;
        for (; left > 0; --left) rest *= 5;
        number.MultiplyBy(rest);
    }

    int count = 0;
    const std::uint64_t head = number.LeadingDigits(count);
    const int e = count + pointShift;
    return {head, e};
}

void AppendZero(std::string& text, int decimals, std::string_view separator) {
    text += '0';
    text += separator;
    text.append(static_cast<std::size_t>(decimals), '0');
}

}  // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator) {
    std::string text;
    if (std::isnan(value)) return text.append("NAN");
    if (std::isinf(value)) return text.append(value < 0 ? "-INF" : "INF");
    // Below 10^-(decimals + 2) nothing is kept whatever the rounding of its 18 digits.
    static constexpr Extended Tiny[] = {1e-2L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L, 1e-8L, 1e-9L, 1e-10L, 1e-11L};
    if (decimals >= 0 && decimals < 10 && std::fabs(value) < Tiny[decimals]) {
        AppendZero(text, decimals, separator);
        return text;
    }

    const Digits source = SignificantDigits(std::fabs(value));
    std::array<char, SourceDigits> digits{};
    std::to_chars(digits.data(), digits.data() + digits.size(), source.Value);  // exactly 18 digits
    int e = source.Exponent;

    if (e + decimals < 0) {
        AppendZero(text, decimals, separator);
        return text;
    }
    int kept = std::min(e + decimals, Precision);
    if (digits[static_cast<std::size_t>(kept)] >= '5') {
        int i = kept - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            // A carry out of the first digit, or one unit with nothing kept.
            digits[0] = '1';
            kept = 1;
            ++e;
        }
    }
    while (kept > 0 && digits[static_cast<std::size_t>(kept - 1)] == '0') --kept;
    if (kept == 0) {
        AppendZero(text, decimals, separator);
        return text;
    }

    if (value < 0) text += '-';
    if (e > Precision) {
        text += digits[0];
        if (kept > 1) {
            text += separator;
            text.append(digits.data() + 1, static_cast<std::size_t>(kept - 1));
        }
        std::array<char, 8> exponent{};
        const auto written = std::to_chars(exponent.data(), exponent.data() + exponent.size(), e - 1).ptr;
        const auto length = static_cast<int>(written - exponent.data());
        text += 'E';
        if (length < decimals) text.append(static_cast<std::size_t>(decimals - length), '0');
        text.append(exponent.data(), static_cast<std::size_t>(length));
        return text;
    }

    const auto digitAt = [&](int index) { return index < kept ? digits[static_cast<std::size_t>(index)] : '0'; };
    if (e <= 0) {
        text += '0';
    } else {
        for (int i = 0; i < e; ++i) text += digitAt(i);
    }
    text += separator;
    // Decimal place j (1-based) holds digit index e + j - 1 (a zero before the first digit).
    for (int j = 1; j <= decimals; ++j) {
        const int index = e + j - 1;
        text += index < 0 ? '0' : digitAt(index);
    }
    return text;
}

}  // namespace brv
