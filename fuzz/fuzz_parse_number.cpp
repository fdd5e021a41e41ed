// Fuzzes the number rule. For every text: no crash, no undefined behaviour,
// no hang; the error position agrees with an independent table-driven
// recogniser of the rule; a rejected text has the value 0. For short accepted
// texts the value agrees, after rounding to double, within one unit in the
// last place with the C library's correctly rounded reading of the same digits.
// Every text is read under the C library's "C" locale and under uk_UA.UTF-8
// with the same result; the C library's reference reading is always made in
// "C", whatever locale the process has.
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "input/NumberRule.h"

namespace {

using brv::fuzz::Show;
using brv::fuzz::Shown;

// States of the recogniser; Dead means no continuation can make a number.
enum State { Blanks, Sign, Whole, Fraction, ExpMark, ExpSign, ExpDigits, Dead, StateCount };
enum Class { Blank, PlusMinus, Digit, Point, ExpLetter, Other, ClassCount };

constexpr std::array<std::array<State, ClassCount>, StateCount> Next{{
    //            blank   +/-      digit      point     e/E      other
    /* Blanks */ {{Blanks, Sign, Whole, Fraction, ExpMark, Dead}},
    /* Sign   */ {{Dead, Dead, Whole, Fraction, ExpMark, Dead}},
    /* Whole  */ {{Dead, Dead, Whole, Fraction, ExpMark, Dead}},
    /* Fract. */ {{Dead, Dead, Fraction, Dead, ExpMark, Dead}},
    /* ExpMark*/ {{Dead, ExpSign, ExpDigits, Dead, Dead, Dead}},
    /* ExpSign*/ {{Dead, Dead, ExpDigits, Dead, Dead, Dead}},
    /* ExpDig.*/ {{Dead, Dead, ExpDigits, Dead, Dead, Dead}},
    /* Dead   */ {{Dead, Dead, Dead, Dead, Dead, Dead}},
}};
// A text ending in Blanks, Sign, ExpMark or ExpSign still lacks something.
constexpr std::array<bool, StateCount> Complete{false, false, true, true, false, false, true, false};

Class ClassOf(char32_t c) {
    if (c == U' ') return Blank;
    if (c == U'+' || c == U'-') return PlusMinus;
    if (c >= U'0' && c <= U'9') return Digit;
    if (c == U'.') return Point;
    if (c == U'e' || c == U'E') return ExpLetter;
    return Other;
}

struct Reference {
    std::int64_t Position = 0;
    // The pieces of an accepted text, as ASCII.
    bool Negative = false;
    std::string MantissaDigits, FractionDigits, ExponentDigits;
    bool NegativeExponent = false;
};

Reference Recognise(const std::u32string& text) {
    Reference r;
    State state = Blanks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Class cls = ClassOf(text[i]);
        const State next = Next[state][cls];
        if (next == Dead) {
            r.Position = static_cast<std::int64_t>(i) + 1;
            return r;
        }
        const char ascii = static_cast<char>(text[i]);
        if (next == Sign) r.Negative = ascii == '-';
        if (next == Whole) r.MantissaDigits += ascii;
        if (next == Fraction && cls == Digit) r.FractionDigits += ascii;
        if (next == ExpSign) r.NegativeExponent = ascii == '-';
        if (next == ExpDigits) r.ExponentDigits += ascii;
        state = next;
    }
    r.Position = Complete[state] ? 0 : static_cast<std::int64_t>(text.size()) + 1;
    return r;
}

bool WithinOneUlp(double a, double b) { return a == b || std::nextafter(a, b) == b; }

std::string Describe(const std::u32string& text, const brv::ParsedNumber& got) {
    return Show(text) + " -> value " + Shown(got.Value, 21) + ", position " + std::to_string(got.Position);
}

bool Same(const brv::ParsedNumber& a, const brv::ParsedNumber& b) {
    return a.Position == b.Position && std::memcmp(&a.Value, &b.Value, 10) == 0;  // the 80 bits of the value
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brv::fuzz::NumericLocales::Report("fuzz_parse_number");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brv::fuzz::TextReader reader(data, size);
    const std::u32string text = reader.Rest();

    const brv::fuzz::NumericLocales& locales = brv::fuzz::NumericLocales::Get();
    brv::ParsedNumber got, gotInC;
    {
        const brv::fuzz::UseLocale ukrainian(locales.Ukrainian);
        got = brv::ParseNumber(text);
    }
    {
        const brv::fuzz::UseLocale c(locales.C);
        gotInC = brv::ParseNumber(text);
    }
    BRV_FUZZ_CHECK(Same(got, gotInC), Describe(text, got) + " under uk_UA.UTF-8; under C value " + Shown(gotInC.Value, 21) + ", position " +
                                          std::to_string(gotInC.Position));
    const Reference want = Recognise(text);

    BRV_FUZZ_CHECK(got.Position >= 0 && static_cast<std::size_t>(got.Position) <= text.size() + 1, Describe(text, got));
    BRV_FUZZ_CHECK(got.Position == want.Position, Describe(text, got) + ", expected position " + std::to_string(want.Position));
    BRV_FUZZ_CHECK(!std::isnan(got.Value), Describe(text, got));
    if (got.Position != 0) {
        BRV_FUZZ_CHECK(got.Value == 0, Describe(text, got));
        return 0;
    }
    if (got.Value != 0) BRV_FUZZ_CHECK(std::signbit(got.Value) == want.Negative, Describe(text, got));

    // The C library's correctly rounded reading of a normalised copy ("-0123.45e-6").
    std::string normalised = want.Negative ? "-0" : "0";
    normalised += want.MantissaDigits + "." + want.FractionDigits + "0";
    if (!want.ExponentDigits.empty()) normalised += (want.NegativeExponent ? "e-" : "e") + want.ExponentDigits;
    // strtold_l in "C": it gives infinity on overflow and the nearest tiny
    // value on underflow, which std::from_chars does not report.
    char* end = nullptr;
    const long double slow = strtold_l(normalised.c_str(), &end, locales.C);
    BRV_FUZZ_CHECK(*end == '\0', "strtold stopped early on " + normalised);
    const double expected = static_cast<double>(slow);
    const double actual = static_cast<double>(got.Value);
    const std::string detail = Describe(text, got) + ", reference " + Shown(expected);

    // Short texts, whose digits fit the 64-bit mantissa: within one unit in
    // the last place of a double.
    const std::size_t digits = want.MantissaDigits.size() + want.FractionDigits.size();
    if (text.size() <= 30 && digits <= 19 && want.ExponentDigits.size() <= 4) {
        BRV_FUZZ_CHECK(WithinOneUlp(actual, expected), detail);
        return 0;
    }
    // Any text: the digits are rounded one by one, so allow a relative 1e-12
    // inside the normal double range; beyond it the value must still be out
    // of range, so that storing it overflows; below it, it must be tiny.
    constexpr long double Max = std::numeric_limits<double>::max();
    constexpr long double Min = std::numeric_limits<double>::min();
    const long double magnitude = std::fabs(slow);
    if (magnitude > Max * (1 + 1e-12L)) {
        BRV_FUZZ_CHECK(std::fabs(got.Value) > Max, detail);
    } else if (magnitude >= Min) {
        BRV_FUZZ_CHECK(std::fabs(got.Value - slow) <= magnitude * 1e-12L, detail);
    } else {
        BRV_FUZZ_CHECK(std::fabs(got.Value) < Min * (1 + 1e-12L), detail);
    }
    return 0;
}
