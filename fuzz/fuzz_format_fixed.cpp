// Fuzzes the number text of every shown value. For any finite double or
// extended value and 2..4 decimals: no crash; the text has the fixed form
// with exactly `decimals` digits after the separator (or, above 8 integer
// digits, the scientific form) and at most 8 significant digits; read back by
// the number rule it lies within half a unit of its last kept digit of the
// value, and a tie of the 18 leading digits goes away from zero; a text of
// value zero carries no sign. The text is the same under the C library's "C"
// locale and under uk_UA.UTF-8; the checks compute their references with
// std::to_chars, which follows no locale.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "common/Checked.h"
#include "input/NumberRule.h"
#include "stats/FormatFixed.h"

namespace {

using brv::Extended;
using brv::fuzz::Shown;

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size, std::size_t bytes) {
    T value{};
    unsigned char raw[sizeof(T)] = {};
    const std::size_t n = bytes < size ? bytes : size;
    std::memcpy(raw, data, n);
    std::memcpy(&value, raw, sizeof(T));
    data += n;
    size -= n;
    return value;
}

// A decimal integer of a text, with an optional sign ("+05", "-3", "008").
int IntegerAt(const char* first, const char* last) {
    if (first != last && *first == '+') ++first;
    int value = 0;
    std::from_chars(first, last, value);
    return value;
}

// The magnitude in scientific form with `fraction` digits after the point,
// correctly rounded: "d.ddd...e+XX".
std::string Scientific(Extended magnitude, int fraction) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, fraction).ptr);
}

// The exponent of a scientific text plus one: e of the form 0.c1c2... x 10^e.
int ExponentOf(const std::string& scientific) {
    const std::size_t mark = scientific.find('e');
    return IntegerAt(scientific.data() + mark + 1, scientific.data() + scientific.size()) + 1;
}

// Decimal exponent e of the form 0.c1c2... x 10^e, exactly: with 21
// significant digits an extended value never rounds up to the next power.
int DecimalExponent(Extended magnitude) { return ExponentOf(Scientific(magnitude, 20)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brv::fuzz::NumericLocales::Report("fuzz_format_fixed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = *data++;
    --size;
    const int decimals = 2 + selector % 3;
    Extended value = 0;
    switch (selector / 3 % 4) {
        case 0:  // any double bit pattern
            value = Take<double>(data, size, 8);
            break;
        case 1: {  // any extended bit pattern with a valid integer bit
            unsigned char raw[sizeof(Extended)] = {};
            const std::size_t n = size < 10 ? size : 10;
            std::memcpy(raw, data, n);
            const bool normal = ((raw[9] & 0x7F) | raw[8]) != 0;
            raw[7] = static_cast<unsigned char>(normal ? raw[7] | 0x80 : raw[7] & 0x7F);
            std::memcpy(&value, raw, sizeof raw);
            break;
        }
        default: {  // a decimal fraction m / 10^p, stored as a double or kept extended
            const auto mantissa = Take<std::int64_t>(data, size, 8);
            const int power = Take<std::uint8_t>(data, size, 1) % 28;
            value = static_cast<Extended>(mantissa) / std::pow(10.0L, power);
            if (selector / 3 % 4 == 2) value = static_cast<double>(value);
            break;
        }
    }
    if (!std::isfinite(value)) return 0;

    const brv::fuzz::NumericLocales& locales = brv::fuzz::NumericLocales::Get();
    std::string text, textInC;
    {
        const brv::fuzz::UseLocale ukrainian(locales.Ukrainian);
        text = brv::FormatFixed(value, decimals, ",");
    }
    {
        const brv::fuzz::UseLocale c(locales.C);
        textInC = brv::FormatFixed(value, decimals, ",");
    }
    const std::string detail = Shown(value, 21) + " with " + std::to_string(decimals) + " decimals -> \"" + text + "\"";
    BRV_FUZZ_CHECK(textInC == text, detail + " under uk_UA.UTF-8, \"" + textInC + "\" under C");

    // Shape: [-] digits , digits [E digits]
    std::size_t i = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus) ++i;
    const std::size_t intStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t intDigits = i - intStart;
    BRV_FUZZ_CHECK(intDigits >= 1, detail);
    BRV_FUZZ_CHECK(intDigits == 1 || text[intStart] != '0', detail);
    const bool hasSeparator = i < text.size() && text[i] == ',';
    if (hasSeparator) ++i;
    const std::size_t fracStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t fracDigits = i - fracStart;
    const bool scientific = i < text.size() && text[i] == 'E';
    std::string significant = text.substr(intStart, intDigits) + text.substr(fracStart, fracDigits);
    if (scientific) {
        ++i;
        const std::size_t expStart = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        const std::size_t expDigits = i - expStart;
        BRV_FUZZ_CHECK(expDigits >= static_cast<std::size_t>(decimals), detail);
        BRV_FUZZ_CHECK(expDigits == static_cast<std::size_t>(decimals) || text[expStart] != '0', detail);
        BRV_FUZZ_CHECK(IntegerAt(text.data() + expStart, text.data() + i) >= 8, detail);
        BRV_FUZZ_CHECK(intDigits == 1 && text[intStart] != '0', detail);
        BRV_FUZZ_CHECK(hasSeparator == (fracDigits > 0), detail);
        BRV_FUZZ_CHECK(fracDigits == 0 || text[fracStart + fracDigits - 1] != '0', detail);
    } else {
        BRV_FUZZ_CHECK(hasSeparator && fracDigits == static_cast<std::size_t>(decimals), detail);
        BRV_FUZZ_CHECK(intDigits <= 8, detail);
    }
    BRV_FUZZ_CHECK(i == text.size(), detail);

    // At most 8 significant digits: from the first non-zero to the last non-zero.
    const std::size_t first = significant.find_first_not_of('0');
    if (first != std::string::npos) {
        const std::size_t last = significant.find_last_not_of('0');
        BRV_FUZZ_CHECK(last - first + 1 <= 8, detail);
    }

    // Read back by the number rule.
    std::u32string typed;
    for (const char c : text) typed += static_cast<char32_t>(c == ',' ? '.' : c);
    const brv::ParsedNumber back = brv::ParseNumber(typed);
    BRV_FUZZ_CHECK(back.Position == 0, detail);
    if (back.Value == 0) {
        BRV_FUZZ_CHECK(!minus, detail);
        BRV_FUZZ_CHECK(!scientific, detail);
    } else {
        BRV_FUZZ_CHECK(minus == (value < 0), detail);
    }

    // Half a unit of the last kept place: 8 significant digits, but no finer
    // than `decimals` places; plus the pre-rounding to 18 digits and the
    // read-back error, both far below 10^(e-17).
    const int e = DecimalExponent(std::fabs(value));
    if (std::isinf(back.Value)) {
        // Only the top of the extended range can round up past its end.
        BRV_FUZZ_CHECK(std::fabs(value) > std::numeric_limits<Extended>::max() / 1.0000001L, detail);
        return 0;
    }
    const int lastPlace = std::max(-decimals, e - 8);
    const Extended tolerance = std::pow(10.0L, lastPlace) / 2 + std::pow(10.0L, e - 17);
    const Extended error = std::fabs(back.Value - value);
    BRV_FUZZ_CHECK(error <= tolerance,
                   detail + "; read back " + Shown(back.Value, 21) + ", error " + Shown(error, 6) + " > " + Shown(tolerance, 6));

    // Ties go away from zero: when the 18 leading digits end in exactly half
    // a unit of the last kept place, the text must not be nearer to zero.
    const std::string leading = Scientific(std::fabs(value), 17);
    std::string digits18;
    for (const char c : leading.substr(0, leading.find('e')))
        if (c != '.') digits18 += c;
    const int e18 = ExponentOf(leading);
    const int kept = std::min(e18 + decimals, 8);
    if (kept >= 0 && digits18[static_cast<std::size_t>(kept)] == '5' &&
        digits18.find_first_not_of('0', static_cast<std::size_t>(kept) + 1) == std::string::npos)
        BRV_FUZZ_CHECK(std::fabs(back.Value) > std::fabs(value), detail + "; a tie not rounded away from zero");

    // The scientific form only above 8 integer digits (9 after a carry).
    if (scientific) BRV_FUZZ_CHECK(e >= 8, detail);
    return 0;
}
