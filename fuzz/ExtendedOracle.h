#pragma once
// Holds the software extended type against the x87 unit: every operation the
// core uses, on the same operands, must give the same bits, and every checked
// helper the same fault. Shared by the fuzz target and the long loop driver.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "common/Checked.h"
#include "common/FloatError.h"

namespace brv::oracle {

static_assert(BRV_NATIVE_EXTENDED, "the hardware oracle needs the x87 long double");

inline std::string Hex(std::uint64_t v, int digits) {
    char text[17];
    const auto end = std::to_chars(text, text + sizeof text, v, 16).ptr;
    const auto length = static_cast<int>(end - text);
    return std::string(static_cast<std::size_t>(digits > length ? digits - length : 0), '0') + std::string(text, end);
}
inline std::string Show(ExtendedBits b) { return Hex(b.SignExponent, 4) + ":" + Hex(b.Significand, 16); }

// The outcome of one checked helper: a value's bits, or the fault raised.
struct Outcome {
    int Fault = -1;  // FloatError::Kind, or -1 for none
    std::uint64_t Value = 0;
    std::uint16_t High = 0;
    bool operator==(const Outcome&) const = default;
};
inline std::string Show(const Outcome& o) {
    if (o.Fault >= 0) return "fault " + std::to_string(o.Fault);
    return Hex(o.High, 4) + ":" + Hex(o.Value, 16);
}

template <typename F>
Outcome Run(F&& f) {
    try {
        return f();
    } catch (const FloatError& e) {
        return Outcome{static_cast<int>(e.kind())};
    }
}
template <typename Real>
Outcome OfValue(Real v) {
    const ExtendedBits b = BitsOf(v);
    return {-1, b.Significand, b.SignExponent};
}
inline Outcome OfDouble(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return {-1, bits, 0};
}
inline Outcome OfInteger(std::int64_t v) { return {-1, static_cast<std::uint64_t>(v), 0}; }

// Counts operations compared; each call of Check* adds its own.
struct Tally {
    std::uint64_t Operations = 0;
    std::string Problem;  // the first disagreement, empty while all agree
};

inline void Expect(Tally& tally, const Outcome& hardware, const Outcome& software, const char* operation, const std::string& operands) {
    ++tally.Operations;
    if (tally.Problem.empty() && !(hardware == software))
        tally.Problem = std::string(operation) + "(" + operands + "): x87 " + Show(hardware) + ", software " + Show(software);
}

// Every binary and unary operation, every comparison and checked helper on a and b.
inline void CheckPair(Tally& tally, ExtendedBits a, ExtendedBits b) {
    const long double na = NativeFromBits(a), nb = NativeFromBits(b);
    const SoftExtended sa = SoftExtended::FromBits(a), sb = SoftExtended::FromBits(b);
    const std::string both = Show(a) + ", " + Show(b);
    const std::string one = Show(a);

    Expect(tally, OfValue(na + nb), OfValue(sa + sb), "add", both);
    Expect(tally, OfValue(na - nb), OfValue(sa - sb), "subtract", both);
    Expect(tally, OfValue(na * nb), OfValue(sa * sb), "multiply", both);
    Expect(tally, OfValue(na / nb), OfValue(sa / sb), "divide", both);
    const auto comparisons = [](auto x, auto y) {
        return static_cast<std::uint64_t>((x < y) | (x <= y) << 1 | (x > y) << 2 | (x >= y) << 3 | (x == y) << 4 | (x != y) << 5);
    };
    Expect(tally, {-1, comparisons(na, nb)}, {-1, comparisons(sa, sb)}, "compare", both);

    // a * 2^k landing near b's exponent, which the shaped operands put at the
    // ends of the range, where the scaling rounds into subnormals or overflows.
    const int k = (b.SignExponent & 0x7FFF) - (a.SignExponent & 0x7FFF) + static_cast<int>(b.Significand & 0x7F) - 64;
    Expect(tally, OfValue(ScaleB(na, k)), OfValue(ScaleB(sa, k)), "scaleB", one + ", " + std::to_string(k));
    Expect(tally, OfValue(Sqrt(na)), OfValue(Sqrt(sa)), "sqrt", one);
    Expect(tally, OfValue(Rint(na)), OfValue(Rint(sa)), "rint", one);
    Expect(tally, OfValue(-na), OfValue(-sa), "negate", one);
    Expect(tally, OfValue(Abs(na)), OfValue(Abs(sa)), "abs", one);
    Expect(tally, OfDouble(ToDouble(na)), OfDouble(ToDouble(sa)), "to double", one);
    const auto classes = [](auto x) { return static_cast<std::uint64_t>(IsNaN(x) | IsInf(x) << 1 | IsFinite(x) << 2 | SignBit(x) << 3); };
    Expect(tally, {-1, classes(na)}, {-1, classes(sa)}, "classify", one);
    // Truncation is only defined for what RoundToInt64 lets through.
    if (Abs(na) < 9223372036854775808.0L) Expect(tally, OfInteger(ToInt64(na)), OfInteger(ToInt64(sa)), "to int64", one);

    Expect(tally, Run([&] { return OfDouble(checked::StoreDouble(na)); }), Run([&] { return OfDouble(checked::StoreDouble(sa)); }),
           "StoreDouble", one);
    Expect(tally, Run([&] { return OfValue(checked::Divide(na, nb)); }), Run([&] { return OfValue(checked::Divide(sa, sb)); }), "Divide",
           both);
    Expect(tally, Run([&] { return OfValue(checked::SquareRoot(na)); }), Run([&] { return OfValue(checked::SquareRoot(sa)); }),
           "SquareRoot", one);
    Expect(tally, Run([&] { return OfInteger(checked::RoundToInt64(na)); }), Run([&] { return OfInteger(checked::RoundToInt64(sa)); }),
           "RoundToInt64", one);
}

// Conversions in: a double's bits and an integer.
inline void CheckConversions(Tally& tally, std::uint64_t doubleBits, std::int64_t integer) {
    double d = 0;
    std::memcpy(&d, &doubleBits, sizeof d);
    Expect(tally, OfValue(static_cast<long double>(d)), OfValue(SoftExtended(d)), "from double", Hex(doubleBits, 16));
    Expect(tally, OfValue(static_cast<long double>(integer)), OfValue(SoftExtended(integer)), "from int64",
           Hex(static_cast<std::uint64_t>(integer), 16));
}

// Operands from raw bits: as they are, or shaped towards the cases where
// rounding and the range edges are decided. `mode` picks the shape.
inline ExtendedBits Shape(std::uint8_t mode, std::uint16_t signExponent, std::uint64_t significand) {
    constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
    constexpr int Bias = 16383;
    // Exponents at the ends of the range, of double's range and of int64_t's.
    static constexpr int Exponents[] = {0,           1,           2,           64,          0x7FFD,      0x7FFE,
                                        0x7FFF,      Bias - 1,    Bias,        Bias + 1,    Bias + 62,   Bias + 63,
                                        Bias + 64,   Bias - 64,   Bias + 1022, Bias + 1023, Bias + 1024, Bias - 1021,
                                        Bias - 1022, Bias - 1023, Bias - 1074, Bias - 1075, Bias - 1076, Bias - 60};
    // Significands at the ends, and with ties and near-ties at the last bit
    // of a double (bit 10) and at the last extended bit.
    static constexpr std::uint64_t Significands[] = {0,
                                                     IntegerBit,
                                                     IntegerBit | 1,
                                                     ~std::uint64_t{0},
                                                     ~std::uint64_t{0} - 1,
                                                     IntegerBit | (std::uint64_t{1} << 62),
                                                     IntegerBit | 0x400,
                                                     IntegerBit | 0xC00,
                                                     IntegerBit | 0x401,
                                                     IntegerBit | 0x3FF,
                                                     ~std::uint64_t{0} << 11,
                                                     (~std::uint64_t{0} << 11) | 0x400,
                                                     0x7FFFFFFFFFFFFFFF,
                                                     1,
                                                     std::uint64_t{1} << 62,
                                                     0x4000000000000001};
    const auto sign = static_cast<std::uint16_t>(signExponent & 0x8000);
    const auto pick = [&](int e) { return static_cast<std::uint16_t>(sign | e); };
    switch (mode % 8) {
        case 1:
            return {pick(Exponents[signExponent % std::size(Exponents)]), significand};
        case 2:
            return {pick(Exponents[signExponent % std::size(Exponents)]),
                    Significands[significand % std::size(Significands)] ^ ((significand >> 60) & 1)};
        case 3: {
            // A size or a limit as typed: a few decimal digits, converted from double.
            const double powers[] = {1, 10, 100, 1000, 10000, 100000};
            const double value = static_cast<double>(static_cast<std::int64_t>(significand % 4'000'001) - 2'000'000) /
                                 powers[(signExponent & 0x7FFF) % std::size(powers)];
            return BitsOf(static_cast<long double>(value));
        }
        case 4:
            return {pick(Bias + static_cast<std::int8_t>(signExponent & 0xFF)),
                    ((significand | IntegerBit) & ~std::uint64_t{0x7FF}) | 0x400};
        case 5:
            return {pick(Bias + static_cast<std::int8_t>(signExponent & 0xFF)), significand | IntegerBit};
        case 6:
            return {sign, significand >> (signExponent % 64)};
        case 7:
            return {signExponent, significand | IntegerBit};
        default:
            return {signExponent, significand};
    }
}

// A second operand close to the first, where addition cancels and rounding
// carries: its exponent a few places away, or its significand a few units.
inline ExtendedBits Near(ExtendedBits a, std::uint8_t how, std::uint64_t noise) {
    static constexpr int Offsets[] = {0, 1, -1, 2, -2, 63, -63, 64, -64, 65, -65, 3};
    const int exponent = a.SignExponent & 0x7FFF;
    const auto sign = static_cast<std::uint16_t>((noise & 1) != 0 ? 0x8000 : 0);
    if ((how & 1) != 0) return {static_cast<std::uint16_t>(a.SignExponent ^ sign), a.Significand + (noise >> 1) % 5 - 2};
    const int moved = exponent + Offsets[(how >> 1) % std::size(Offsets)];
    if (moved < 0 || moved > 0x7FFF) return a;
    return {static_cast<std::uint16_t>(sign | moved), (noise >> 1) | (std::uint64_t{1} << 63)};
}

}  // namespace brv::oracle
