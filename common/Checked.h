#pragma once
// Extended-precision arithmetic with the faults of an x87 unit whose
// division-by-zero, invalid-operation and overflow exceptions are unmasked.
// Expressions run in long double (80-bit); every kept value goes through
// StoreDouble.
#include <cmath>
#include <cstdint>
#include <limits>

// Every expression of the calculation is evaluated in the x87 80-bit extended
// format, as the results and the faults depend on it.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "BRV needs long double to be the x87 80-bit extended format (64-bit mantissa), as on x86-64 Linux");

namespace brv {

using Extended = long double;

// Throw the FloatError of that kind; kept out of line so that the checks
// below stay small enough to inline into every expression.
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();

// Rounds an extended value to a double as a store does: a finite value that
// does not fit raises Overflow, NaN raises InvalidOperation.
inline double StoreDouble(Extended value) {
    if (std::isnan(value)) RaiseInvalidOperation();
    if (std::isinf(value)) RaiseOverflow();
    const double stored = static_cast<double>(value);
    if (std::isinf(stored)) RaiseOverflow();
    return stored;
}

// a / b, raising DivisionByZero for x/0 and InvalidOperation for 0/0.
inline Extended Divide(Extended a, Extended b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a)) RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    return a / b;
}

// Square root, raising InvalidOperation for a negative operand.
inline Extended SquareRoot(Extended value) {
    if (value < 0 || std::isnan(value)) RaiseInvalidOperation();
    return std::sqrt(value);
}

// Round to nearest, ties to even, into a 64-bit integer; a value that does
// not fit (or NaN) raises InvalidOperation.
inline std::int64_t RoundToInt64(Extended value) {
    // rint in the default rounding mode rounds half to even, as nearbyint
    // does; it may also set the inexact flag, which nothing reads, and is
    // one x87 instruction where nearbyint is a library call.
    const Extended rounded = std::rint(value);
    constexpr Extended two63 = 9223372036854775808.0L;
    if (!(rounded >= -two63 && rounded < two63)) RaiseInvalidOperation();
    return static_cast<std::int64_t>(rounded);
}

// A pixel coordinate: RoundToInt64, then clamped to +-PixelLimit so that
// later integer offsets can never wrap around into the image.
constexpr int PixelLimit = 1 << 24;
inline int RoundToPixel(Extended value) {
    const std::int64_t rounded = RoundToInt64(value);
    if (rounded > PixelLimit) return PixelLimit;
    if (rounded < -PixelLimit) return -PixelLimit;
    return static_cast<int>(rounded);
}

}  // namespace brv
