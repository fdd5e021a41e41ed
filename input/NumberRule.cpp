#include "NumberRule.h"

#include <algorithm>
#include <limits>

namespace brv {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Saturating bound for exponents and digit counts: far beyond any power of
// ten that the extended range can hold, small enough never to overflow.
constexpr std::int64_t CountLimit = 1'000'000'000;

Extended PowerOfTen(int exponent) {
    // 10^0..10^27 are exact in the 64-bit mantissa.
    Extended result = 1;
    Extended base = 10;
    for (int e = exponent; e > 0; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
    }
    return result;
}

// mantissa * 10^power, in steps that stay inside the extended range so that
// a large mantissa with a large negative power still comes out right.
Extended Scale(Extended mantissa, std::int64_t power) {
    constexpr int Step = 4000;
    Extended value = mantissa;
    while (power > Step && IsFinite(value)) {
        value *= PowerOfTen(Step);
        power -= Step;
    }
    while (power < -Step && value != 0) {
        value /= PowerOfTen(Step);
        power += Step;
    }
    if (power >= 0) return value * PowerOfTen(static_cast<int>(power));
    return value / PowerOfTen(static_cast<int>(-power));
}

}  // namespace

ParsedNumber ParseNumber(std::u32string_view text) {
    const std::size_t length = text.size();
    // Positions past the int32 range cannot come from a real edit box; clamp.
    auto positionOf = [](std::size_t index) {
        return static_cast<std::int32_t>(std::min<std::size_t>(index + 1, std::numeric_limits<std::int32_t>::max()));
    };
    auto fail = [&](std::size_t index) { return ParsedNumber{0, positionOf(index)}; };

    std::size_t i = 0;
    while (i < length && text[i] == U' ') ++i;
    bool negative = false;
    if (i < length && (text[i] == U'+' || text[i] == U'-')) {
        negative = text[i] == U'-';
        ++i;
    }
    if (i >= length) return fail(length);

    Extended mantissa = 0;
    std::int64_t fractionDigits = 0;
    // Once the mantissa is this large a further digit no longer changes its
    // leading 64 bits; such digits only count as powers of ten, so that a long
    // row of digits with a compensating exponent stays inside the extended range.
    constexpr Extended MantissaLimit = 1e4900L;
    std::int64_t droppedIntegerDigits = 0;
    while (i < length && IsDigit(text[i])) {
        if (mantissa < MantissaLimit)
            mantissa = mantissa * 10 + static_cast<int>(text[i] - U'0');
        else
            droppedIntegerDigits = std::min(droppedIntegerDigits + 1, CountLimit);
        ++i;
    }
    if (i < length && text[i] == U'.') {
        ++i;
        while (i < length && IsDigit(text[i])) {
            if (mantissa < MantissaLimit) {
                mantissa = mantissa * 10 + static_cast<int>(text[i] - U'0');
                fractionDigits = std::min(fractionDigits + 1, CountLimit);
            }
            ++i;
        }
    }

    std::int64_t exponent = 0;
    if (i < length && (text[i] == U'e' || text[i] == U'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < length && (text[i] == U'+' || text[i] == U'-')) {
            negativeExponent = text[i] == U'-';
            ++i;
        }
        if (i >= length) return fail(length);
        if (!IsDigit(text[i])) return fail(i);
        while (i < length && IsDigit(text[i])) {
            exponent = std::min(exponent * 10 + static_cast<int>(text[i] - U'0'), CountLimit);
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i < length) return fail(i);

    Extended value = 0;
    if (mantissa != 0) value = Scale(mantissa, exponent - fractionDigits + droppedIntegerDigits);
    return ParsedNumber{negative ? -value : value, 0};
}

}  // namespace brv
