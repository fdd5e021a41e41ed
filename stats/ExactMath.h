#pragma once
// Elementary functions on Extended that give the same bits in every build:
// on the x87 unit, in SoftExtended on x86, ARM64 and WebAssembly. They are
// written only from operations that IEEE rounds exactly (+ - * /, sqrt,
// scaling by powers of two, conversions), which both types perform alike, and
// from constants rounded once from their decimals. The C library's expl,
// logl and erfcl differ between processors in their last bits, and where long
// double is binary128 some are only of double precision.
//
// Accuracy, in units in the last place (ulp) of the 64-bit significand,
// against values correctly rounded from 60 digits; the bound, and in
// brackets the largest error seen over some ten thousand arguments by
// tests/scipy/exact_math_check.py, which holds every function to its bound:
//   Exp, Log                 1 ulp (0.63, 0.58)
//   Erfc                     3 ulp (2.2), relative, into the subnormals
//   NormalUpperTail(OfRatio) 3 ulp (2.2, 2.4)
//   NormalQuantile           3 ulp (2.2)
//   Asin                     2 ulp (1.6)
// So each rounds to the correctly rounded double in all but the rarest cases.
// A result too small for the format is a subnormal or zero, one too large
// infinity; NaN in gives NaN out, and an argument outside the domain gives
// the default NaN. Nothing here raises FloatError.
#include <cstdint>

#include "common/Extended.h"

namespace brv {

// e^x.
Extended Exp(Extended x);

// The natural logarithm: -inf at 0, NaN below.
Extended Log(Extended x);

// 1 - erf(x), from 2 down to the smallest subnormal near x = 106.5.
Extended Erfc(Extended x);

// arcsin x for |x| <= 1.
Extended Asin(Extended x);

// P(Z > z) for a standard normal Z: erfc(z / sqrt 2) / 2, with e^(-z^2/2)
// from z^2 carried exactly, so that a tail of 30 sigma keeps every digit.
Extended NormalUpperTail(Extended z);

// P(Z > numerator / denominator), with the quotient carried beyond the
// format's precision: the tail of a limit at distance d from the mean in
// units of S, as exact as if d / S had been divided without rounding.
Extended NormalUpperTailOfRatio(Extended numerator, Extended denominator);

// The x with P(Z < x) = p: -inf at 0, +inf at 1, NaN outside [0, 1].
Extended NormalQuantile(Extended p);

namespace exact_detail {

__extension__ typedef unsigned __int128 U128;

constexpr int BitLength(U128 v) {
    int n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// significand * 2^exponent for a significand with its top bit set, in the
// normal range: exact by multiplications with powers of two.
constexpr Extended FromParts(std::uint64_t significand, int exponent) {
    Extended v = significand;
    for (; exponent >= 32; exponent -= 32) v = v * Extended(std::uint64_t{1} << 32);
    for (; exponent <= -32; exponent += 32) v = v / Extended(std::uint64_t{1} << 32);
    return exponent >= 0 ? v * Extended(std::uint64_t{1} << exponent) : v / Extended(std::uint64_t{1} << -exponent);
}

// A decimal numeral of up to 38 digits rounded once, to nearest with ties to
// even, by exact integer division. A constant that does not fit is refused at
// compile time.
consteval Extended ParseDecimal(const char* text) {
    U128 mantissa = 0;
    int exponent = 0;
    bool point = false;
    constexpr U128 Room = U128{10000000000000000000u} * U128{1000000000000000000u};  // 10^37
    const char* p = text;
    for (; (*p >= '0' && *p <= '9') || *p == '.' || *p == '\''; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p != '\'') {
            if (mantissa >= Room) throw "a decimal constant of more than 38 digits";
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            if (point) --exponent;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int e = 0;
        for (; *p >= '0' && *p <= '9'; ++p) e = e * 10 + (*p - '0');
        exponent += negative ? -e : e;
    }
    if (*p != '\0') throw "a decimal constant: digits, a point and an exponent";
    if (mantissa == 0) return Extended(0);
    // mantissa * 10^exponent = numerator / 5^places * 2^-places as a quotient
    // of integers and a power of two, then the quotient's 66 leading bits.
    U128 numerator = mantissa, denominator = 1;
    int binary = 0;
    for (; exponent > 0; --exponent) {
        if (numerator > ~U128{0} / 10) throw "a decimal constant too large";
        numerator *= 10;
    }
    for (; exponent < 0; ++exponent) {
        if (denominator > (~U128{0} >> 1) / 5) throw "a decimal constant with too many places";
        denominator *= 5;
        --binary;
    }
    U128 quotient = numerator / denominator, remainder = numerator % denominator;
    bool sticky = false;
    while (BitLength(quotient) > 66) {
        sticky = sticky || (quotient & 1) != 0;
        quotient >>= 1;
        ++binary;
    }
    while (BitLength(quotient) < 66) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= denominator) {
            remainder -= denominator;
            quotient |= 1;
        }
        --binary;
    }
    sticky = sticky || remainder != 0;
    auto significand = static_cast<std::uint64_t>(quotient >> 2);
    const unsigned rest = static_cast<unsigned>(quotient & 3);
    if (rest > 2 || (rest == 2 && (sticky || (significand & 1) != 0))) {
        ++significand;
        if (significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++binary;
        }
    }
    binary += 2;
    if (binary + 63 > 16383 || binary + 63 < -16382) throw "a decimal constant outside the normal range";
    return FromParts(significand, binary);
}

}  // namespace exact_detail

namespace extended_literals {

// 0.221157_x: the decimal constant rounded once to the extended format, the
// same in every build. A long double literal is not: where long double is
// binary128 it is rounded to 113 bits first and then again.
consteval Extended operator""_x(const char* text) { return exact_detail::ParseDecimal(text); }

}  // namespace extended_literals

}  // namespace brv
