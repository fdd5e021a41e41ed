#include "CapabilityText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "common/Numerals.h"
#include "stats/FormatFixed.h"

namespace brv {
namespace {

// "0,0123 % (123,4 ppm)"
std::string ShareText(double share, std::string_view separator) {
    if (std::isnan(share)) return std::string(NotDefinedText);
    std::string text = FormatFixed(Extended{share} * 100, 4, separator);
    text.append(" % (").append(FormatFixed(Extended{share} * 1'000'000, 1, separator)).append(" ppm)");
    return text;
}

// FormatFixed keeps eight significant digits and turns to its scientific
// form beyond them: below 10^(8 - decimals) it shows every digit of a
// figure with `decimals` places (the verdict reads Ppk through it), from there
// on LargeFixed does.
bool FitsFormatFixed(double value, int decimals) {
    double bound = 1e8;
    for (int i = 0; i < decimals; ++i) bound /= 10;
    return std::fabs(value) < bound;
}

// The exact decimal expansion of a finite |value| of at least 1, "integer.fraction" with
// `places` fraction digits (cut, not rounded), in integers: the double is a 53-bit integer
// times a power of two, and at least 1 it has at most 52 fraction bits. (The C++ library's
// to_chars with a precision is not in every library the core is built with.)
std::string ExactExpansion(double value, int places) {
    const double magnitude = std::fabs(value);
    std::uint64_t bits;  // std::bit_cast is not in every library the core is built with either
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = biased - 1075;  // |value| = mantissa * 2^shift
    std::string text;
    std::uint64_t fraction = 0;
    int fractionBits = 0;
    if (shift >= 0) {
        // The integer mantissa * 2^shift in base 10^9, least significant limb first.
        std::vector<std::uint64_t> limbs{mantissa % 1'000'000'000, mantissa / 1'000'000'000 % 1'000'000'000,
                                         mantissa / 1'000'000'000'000'000'000};
        for (int left = shift; left > 0;) {
            const int step = left < 32 ? left : 32;
            std::uint64_t carry = 0;
            for (std::uint64_t& limb : limbs) {
                const std::uint64_t product = (limb << step) + carry;  // limb < 10^9 < 2^30: no overflow
                limb = product % 1'000'000'000;
                carry = product / 1'000'000'000;
            }
            while (carry > 0) {
                limbs.push_back(carry % 1'000'000'000);
                carry /= 1'000'000'000;
            }
            left -= step;
        }
        while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
        for (std::size_t i = limbs.size(); i-- > 0;) {
            char buffer[16];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, limbs[i]).ptr;
            const std::string limb(buffer, end);
            if (i + 1 < limbs.size()) text.append(9 - limb.size(), '0');
            text += limb;
        }
    } else {
        fractionBits = -shift;
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, mantissa >> fractionBits).ptr;
        text.assign(buffer, end);
        fraction = mantissa & ((std::uint64_t{1} << fractionBits) - 1);
    }
    text += '.';
    for (int i = 0; i < places; ++i) {
        fraction *= 10;  // below 10 * 2^52
        text += static_cast<char>('0' + (fraction >> fractionBits));
        fraction &= (std::uint64_t{1} << fractionBits) - 1;
    }
    return text;
}

// A figure of at least 1 in fixed notation, every integer digit exact,
// rounded half away from zero on its exact expansion.
std::string LargeFixed(double value, int decimals, std::string_view separator) {
    const std::string expansion = ExactExpansion(value, decimals + 1);
    const std::string_view exact(expansion);
    const std::size_t point = exact.find('.');
    std::string digits(exact.substr(0, point));
    digits.append(exact.substr(point + 1, static_cast<std::size_t>(decimals)));
    if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    std::string text = value < 0 ? "-" : "";
    const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
    text.append(digits, 0, whole);
    if (decimals > 0) text.append(separator).append(digits, whole, std::string::npos);
    return text;
}

bool Finite(double value) { return std::isfinite(value); }

}  // namespace

std::string FigureText(double value, int decimals, std::string_view separator) {
    if (std::isnan(value)) return std::string(NotDefinedText);
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
    if (!FitsFormatFixed(value, decimals)) return LargeFixed(value, decimals, separator);
    return FormatFixed(value, decimals, separator);
}

Capability ShownCapability(const Capability& capability) {
    Capability c = capability;
    if (c.Status != CapabilityStatus::Defined || (Finite(c.Pp) && Finite(c.Ppk) && Finite(c.PpkLow) && Finite(c.PpkHigh))) return c;
    c.Status = CapabilityStatus::OutOfRange;
    c.Pp = c.Ppk = c.PpkLow = c.PpkHigh = std::numeric_limits<double>::quiet_NaN();
    c.Verdict = CapabilityVerdict::Undefined;
    return c;
}

std::string ShownVerdictText(const Capability& capability, std::string_view separator) {
    const Capability c = ShownCapability(capability);
    if (c.Status == CapabilityStatus::OutOfRange)
        return "Придатність не визначена: Pp і Ppk поза межами чисел (розкид нехтовно малий порівняно з допуском)";
    return VerdictText(c, separator);
}

std::string ShownNormalityCaution(const Capability& capability, std::string_view separator) {
    return NormalityCaution(ShownCapability(capability), separator);
}

std::string ShownVerdictLine(const Capability& capability, std::string_view separator) {
    std::string line = ShownVerdictText(capability, separator);
    const std::string caution = ShownNormalityCaution(capability, separator);
    if (!caution.empty()) line.append(". ").append(caution);
    return line;
}

std::vector<TextRow> CapabilityRows(const Capability& capability, std::string_view separator) {
    const Capability c = ShownCapability(capability);
    std::vector<TextRow> rows;
    rows.reserve(7);
    rows.push_back({"Індекс продуктивності процесу Pp", FigureText(c.Pp, IndexDecimals, separator)});
    rows.push_back({"Індекс продуктивності процесу Ppk", FigureText(c.Ppk, IndexDecimals, separator)});
    std::string interval = FigureText(c.PpkLow, IndexDecimals, separator);
    if (!std::isnan(c.PpkLow) || !std::isnan(c.PpkHigh)) interval.append(" … ").append(FigureText(c.PpkHigh, IndexDecimals, separator));
    rows.push_back({"Ppk, довірчий інтервал 95 %", interval});
    rows.push_back({"Очікувана частка нижче Dmin", ShareText(c.ShareBelow, separator)});
    rows.push_back({"Очікувана частка вище Dmax", ShareText(c.ShareAbove, separator)});
    std::string counts(NotDefinedText);
    if (c.Status != CapabilityStatus::LimitsNotOrdered) {
        counts = DecimalText(c.CountBelow);
        counts.append(" / ").append(DecimalText(c.CountWithin)).append(" / ").append(DecimalText(c.CountAbove));
    }
    rows.push_back({"Деталей нижче Dmin / у межах / вище Dmax", counts});
    std::string normality(NotDefinedText);
    if (!std::isnan(c.Normality.W)) {
        normality = "W = ";
        normality.append(FigureText(c.Normality.W, 4, separator)).append("; p ");
        // A p-value below the last shown place is not zero: say so.
        if (c.Normality.P < 0.00005)
            normality.append("< 0").append(separator).append("0001");
        else
            normality.append("= ").append(FigureText(c.Normality.P, 4, separator));
    }
    rows.push_back({"Нормальність (Шапіро–Уілк)", normality});
    return rows;
}

}  // namespace brv
