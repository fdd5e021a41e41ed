#include "FormatFixed.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brv {
namespace {

constexpr int Precision = 8;
constexpr int SourceDigits = 18;

std::string Zero(int decimals, std::string_view separator) {
    return "0" + std::string(separator) + std::string(static_cast<std::size_t>(decimals), '0');
}

}  // namespace

std::string FormatFixed(Extended value, int decimals, std::string_view separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return Zero(decimals, separator);

    // 18 significant digits, correctly rounded: d.ddddddddddddddddde[+-]x
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SourceDigits - 1, std::fabs(value));
    std::string digits;
    digits.reserve(SourceDigits);
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    // Magnitude = 0.c1c2c3... * 10^e
    int e = std::atoi(p + 1) + 1;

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
