#include "FormatFixed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

namespace brv {
namespace {

constexpr int Precision = 8;
constexpr int SourceDigits = 18;

// A non-negative integer in base 10^9, least significant limb first. Large
// enough for every extended value: m * 2^16383 has 4,952 digits and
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
            carry = product / Base;
            limbs_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(product - carry * Base);
        }
        while (carry != 0) {
            limbs_[static_cast<std::size_t>(size_++)] = static_cast<std::uint32_t>(carry % Base);
            carry /= Base;
        }
    }

    // Multiplies a number of at most three limbs (any 64-bit value) by one of
    // at most N limbs in one pass: every column sums at most three products
    // below 10^18, so it fits 64 bits.
    template <std::size_t N>
    void MultiplyBy(const std::array<std::uint32_t, N>& factor, int factorSize) {
        std::array<std::uint64_t, 3 + N> columns{};
        for (int i = 0; i < size_; ++i)
            for (int j = 0; j < factorSize; ++j)
                columns[static_cast<std::size_t>(i + j)] +=
                    std::uint64_t{limbs_[static_cast<std::size_t>(i)]} * factor[static_cast<std::size_t>(j)];
        std::uint64_t carry = 0;
        const int total = size_ + factorSize;
        for (int i = 0; i < total; ++i) {
            const std::uint64_t column = columns[static_cast<std::size_t>(i)] + carry;
            carry = column / Base;
            limbs_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(column - carry * Base);
        }
        size_ = total;
        while (size_ > 1 && limbs_[static_cast<std::size_t>(size_ - 1)] == 0) --size_;
    }

    // The leading 19 digits as one integer (the number padded with zeros at
    // its end when it is shorter); `count` is the number's digit count and
    // `sticky` tells whether any digit after the 19th is not 0.
    std::uint64_t Leading19(int& count, bool& sticky) const {
        const std::uint64_t top = limbs_[static_cast<std::size_t>(size_ - 1)];
        int topDigits = 1;
        while (topDigits < 9 && top >= PowerOfTen(topDigits)) ++topDigits;
        count = 9 * (size_ - 1) + topDigits;
        const auto limbAt = [&](int i) -> std::uint64_t { return i >= 0 ? limbs_[static_cast<std::size_t>(i)] : 0; };
        // The 18 digits below the top limb; the top limb's digits go in front
        // and the last topDigits - 1 of these are dropped.
        const std::uint64_t below = limbAt(size_ - 2) * Base + limbAt(size_ - 3);
        std::uint64_t kept = 0, dropped = 0;
        DropDigits(below, topDigits - 1, kept, dropped);
        sticky = dropped != 0;
        for (int i = size_ - 4; i >= 0 && !sticky; --i) sticky = limbs_[static_cast<std::size_t>(i)] != 0;
        return top * PowerOfTen(19 - topDigits) + kept;
    }

    // value / 10^digits and value % 10^digits for digits 0..8, each by a
    // constant divisor: a multiplication instead of a slow division.
    template <std::uint64_t Power>
    static void DropBy(std::uint64_t value, std::uint64_t& kept, std::uint64_t& dropped) {
        kept = value / Power;
        dropped = value - kept * Power;
    }
    static void DropDigits(std::uint64_t value, int digits, std::uint64_t& kept, std::uint64_t& dropped) {
        using Drop = void (*)(std::uint64_t, std::uint64_t&, std::uint64_t&);
        static constexpr Drop Drops[] = {&DropBy<1>,       &DropBy<10>,        &DropBy<100>,        &DropBy<1'000>,      &DropBy<10'000>,
                                         &DropBy<100'000>, &DropBy<1'000'000>, &DropBy<10'000'000>, &DropBy<100'000'000>};
        Drops[digits](value, kept, dropped);
    }

    static std::uint64_t PowerOfTen(int k) {
        static constexpr std::array<std::uint64_t, 20> Powers = [] {
            std::array<std::uint64_t, 20> p{};
            p[0] = 1;
            for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
            return p;
        }();
        return Powers[static_cast<std::size_t>(k)];
    }

private:
    std::array<std::uint32_t, 1290> limbs_;
    int size_ = 0;
};

// 5^0 .. 5^MaxTabledFive in base 10^9: the values of everyday magnitudes
// (down to about 10^-20) are expanded with a single multiplication.
constexpr int MaxTabledFive = 80;
constexpr std::size_t PowerLimbs = 7;  // 5^80 has 56 digits
struct PowerOfFive {
    std::array<std::uint32_t, PowerLimbs> Limbs{};
    int Size = 1;
};
constexpr std::array<PowerOfFive, MaxTabledFive + 1> PowersOfFive = [] {
    std::array<PowerOfFive, MaxTabledFive + 1> table{};
    table[0].Limbs[0] = 1;
    for (std::size_t k = 1; k < table.size(); ++k) {
        PowerOfFive p = table[k - 1];
        std::uint64_t carry = 0;
        for (int i = 0; i < p.Size; ++i) {
            const std::uint64_t product = std::uint64_t{p.Limbs[static_cast<std::size_t>(i)]} * 5 + carry;
            p.Limbs[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(product % 1'000'000'000);
            carry = product / 1'000'000'000;
        }
        if (carry != 0) p.Limbs[static_cast<std::size_t>(p.Size++)] = static_cast<std::uint32_t>(carry);
        table[k] = p;
    }
    return table;
}();

// The first 18 significant digits c1..c18 of a positive finite magnitude,
// correctly rounded (half to even), as one integer (10^17 <= head < 10^18),
// with magnitude ~ 0.c1c2...c18 * 10^e. The value m * 2^b is expanded
// exactly: as the integer m * 2^b for b >= 0, and as m * 5^-b / 10^-b for
// b < 0, so that its decimal digits are those of an integer.
struct Digits {
    std::uint64_t Head;
    int Exponent;
};

Digits SignificantDigits(Extended magnitude) {
    // The x87 extended format: a 64-bit mantissa with its leading bit, and a
    // 15-bit biased exponent; magnitude = mantissa * 2^(exponent - 16383 - 63).
    const ExtendedBits bits = BitsOf(magnitude);
    std::uint64_t mantissa = bits.Significand;
    const int biased = bits.SignExponent & 0x7FFF;
    int binaryExponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    binaryExponent += zeros;

    BigDecimal number(mantissa);
    int pointShift = 0;  // magnitude = number * 10^pointShift
    if (binaryExponent >= 0) {
        for (int left = binaryExponent; left > 0; left -= 30) number.MultiplyBy(std::uint64_t{1} << std::min(left, 30));
    } else {
        pointShift = binaryExponent;
        const int fives = -binaryExponent;
        if (fives <= MaxTabledFive) {
            const PowerOfFive& power = PowersOfFive[static_cast<std::size_t>(fives)];
            number.MultiplyBy(power.Limbs, power.Size);
        } else {
            // Tiny magnitudes: limb by limb, 5^13 at a time.
            int left = fives;
            for (; left >= 13; left -= 13) number.MultiplyBy(std::uint64_t{1'220'703'125});
            std::uint64_t rest = 1;
            for (; left > 0; --left) rest *= 5;
            number.MultiplyBy(rest);
        }
    }

    int count = 0;
    bool sticky = false;
    const std::uint64_t leading = number.Leading19(count, sticky);
    std::uint64_t head = leading / 10;
    const auto next = leading % 10;
    if (next > 5 || (next == 5 && (sticky || (head & 1) != 0))) ++head;
    if (head == BigDecimal::PowerOfTen(SourceDigits)) {
        head /= 10;  // 999...9 rounded up: one more digit before the point
        ++count;
    }
    return {head, count + pointShift};
}

std::string Zero(int decimals, std::string_view separator) {
    std::string text(1 + separator.size() + static_cast<std::size_t>(std::max(decimals, 0)), '0');
    text.replace(1, separator.size(), separator);
    return text;
}

}  // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator) {
    if (IsNaN(value)) return "NAN";
    if (IsInf(value)) return value < 0 ? "-INF" : "INF";
    // Below 10^-(decimals + 2) nothing is kept whatever the rounding of its 18 digits.
    static constexpr Extended Tiny[] = {1e-2L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L, 1e-8L, 1e-9L, 1e-10L, 1e-11L};
    if (value == 0 || (decimals >= 0 && decimals < 10 && Abs(value) < Tiny[decimals])) return Zero(decimals, separator);

    const Digits source = SignificantDigits(Abs(value));
    int e = source.Exponent;
    if (e + decimals < 0) return Zero(decimals, separator);
    // At most 8 digits are kept and the 9th decides the rounding: the first
    // nine of the eighteen are all that the text needs.
    char digits[Precision + 1];
    auto nine = static_cast<std::uint32_t>(source.Head / 1'000'000'000u);
    for (int i = Precision; i > 0; i -= 2, nine /= 100) {
        digits[i] = static_cast<char>('0' + nine % 10);
        digits[i - 1] = static_cast<char>('0' + nine / 10 % 10);
    }
    digits[0] = static_cast<char>('0' + nine);

    int kept = std::min(e + decimals, Precision);
    if (digits[kept] >= '5') {
        int i = kept - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // A carry out of the first digit, or one unit with nothing kept.
            digits[0] = '1';
            kept = 1;
            ++e;
        }
    }
    while (kept > 0 && digits[kept - 1] == '0') --kept;
    if (kept == 0) return Zero(decimals, separator);

    const std::size_t sign = value < 0 ? 1 : 0;
    if (e > Precision) {
        char exponent[8];
        const auto exponentLength = static_cast<std::size_t>(std::to_chars(exponent, exponent + sizeof exponent, e - 1).ptr - exponent);
        const std::size_t padding =
            static_cast<std::size_t>(std::max(decimals, 0)) > exponentLength ? static_cast<std::size_t>(decimals) - exponentLength : 0;
        const std::size_t fraction = kept > 1 ? separator.size() + static_cast<std::size_t>(kept - 1) : 0;
        std::string text(sign + 1 + fraction + 1 + padding + exponentLength, '0');
        char* out = text.data();
        if (sign) *out++ = '-';
        *out++ = digits[0];
        if (kept > 1) {
            out = std::copy(separator.begin(), separator.end(), out);
            out = std::copy(digits + 1, digits + kept, out);
        }
        *out++ = 'E';
        out += padding;
        std::copy(exponent, exponent + exponentLength, out);
        return text;
    }

    // Fixed form: the e digits before the point (kept digits, then zeros), or
    // a single 0; the separator; exactly `decimals` digits after it.
    const std::size_t integerDigits = e <= 0 ? 1 : static_cast<std::size_t>(e);
    std::string text(sign + integerDigits + separator.size() + static_cast<std::size_t>(std::max(decimals, 0)), '0');
    char* out = text.data();
    if (sign) *out++ = '-';
    const auto digitAt = [&](int index) { return index >= 0 && index < kept ? digits[index] : '0'; };
    if (e <= 0)
        *out++ = '0';
    else
        for (int i = 0; i < e; ++i) *out++ = digitAt(i);
    out = std::copy(separator.begin(), separator.end(), out);
    // Decimal place j (1-based) holds digit index e + j - 1 (a zero before the first digit).
    for (int j = 1; j <= decimals; ++j) *out++ = digitAt(e + j - 1);
    return text;
}

}  // namespace brv
