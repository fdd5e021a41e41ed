#include "FormatFixed.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brv {
namespace {

constexpr int Precision = 8;
constexpr int SourceDigits = 18;

std::string Zero(int decimals, std::string_view separator) {
    return "0" + std::string(separator) + std::string(static_cast<std::size_t>(decimals), '0');
}

constexpr std::uint64_t PowerOfTen(int k) {
    std::uint64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// The first 18 significant digits of a positive magnitude, correctly rounded
// (half to even), as "c1c2...c18"; returns e with magnitude = 0.c1c2... * 10^e.
int SignificantDigits(Extended magnitude, std::string& digits) {
    // Exact fast path for the usual magnitudes: magnitude = m / 2^shift with a
    // 64-bit m, so m * 10^k fits 128 bits for k <= 19 and the digits come from
    // one shift with the exact remainder.
    int binaryExponent = 0;
    const Extended fraction = std::frexp(magnitude, &binaryExponent);
    const int shift = 64 - binaryExponent;
    const int guess = static_cast<int>(std::floor(std::log10(magnitude)));  // may be off by one
    __extension__ typedef unsigned __int128 Wide;  // a GCC and Clang extension
    for (int decimalExponent = guess - 1; decimalExponent <= guess + 1; ++decimalExponent) {
        const int k = SourceDigits - 1 - decimalExponent;
        if (k < 0 || k > 19 || shift <= 0 || shift > 120) break;
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        const Wide product = static_cast<Wide>(mantissa) * PowerOfTen(k);
        Wide quotient = product >> shift;
        const Wide remainder = product - (quotient << shift), half = static_cast<Wide>(1) << (shift - 1);
        if (quotient < PowerOfTen(SourceDigits - 1) || quotient >= PowerOfTen(SourceDigits)) continue;
        if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
        int e = decimalExponent + 1;
        if (quotient == PowerOfTen(SourceDigits)) {
            quotient /= 10;
            ++e;
        }
        digits = std::to_string(static_cast<std::uint64_t>(quotient));
        return e;
    }

    // Any other magnitude: the C library's exact conversion, d.ddddddddddddddddde[+-]x
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SourceDigits - 1, magnitude);
    digits.clear();
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    return std::atoi(p + 1) + 1;
}

}  // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return Zero(decimals, separator);

    std::string digits;
    int e = SignificantDigits(std::fabs(value), digits);

    if (e + decimals < 0) return Zero(decimals, separator);
    const int kept = std::min(e + decimals, Precision);
    const bool roundUp = digits[static_cast<std::size_t>(kept)] >= '5';
    digits.resize(static_cast<std::size_t>(kept));
    if (roundUp) {
        int i = kept - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            // Carry out of the first digit (or a unit with nothing kept).
            digits = "1";
            ++e;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return Zero(decimals, separator);

    std::string text = value < 0 ? "-" : "";
    if (e > Precision) {
        text += digits[0];
        if (digits.size() > 1) text += std::string(separator) + digits.substr(1);
        std::string exponent = std::to_string(e - 1);
        if (static_cast<int>(exponent.size()) < decimals)
            exponent.insert(0, static_cast<std::size_t>(decimals) - exponent.size(), '0');
        return text + "E" + exponent;
    }

    const auto digitAt = [&](int index) { return index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0'; };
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
