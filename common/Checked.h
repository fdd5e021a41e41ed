#pragma once
// Extended-precision arithmetic with the faults of an x87 unit whose
// division-by-zero, invalid-operation and overflow exceptions are unmasked.
// Expressions run in Extended (80-bit); every kept value goes through
// StoreDouble. The checks are written once for either extended type, so
// that tests can run them on both.
#include <cstdint>

#include "common/Extended.h"

namespace brv {

// Throw the FloatError of that kind; kept out of line so that the checks
// below stay small enough to inline into every expression.
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();

namespace checked {

template <typename Real>
inline double StoreDouble(Real value) {
    if (IsNaN(value)) RaiseInvalidOperation();
    if (IsInf(value)) RaiseOverflow();
    const double stored = ToDouble(value);
    if (std::isinf(stored)) RaiseOverflow();
    return stored;
}

template <typename Real>
inline Real Divide(Real a, Real b) {
    if (b == 0) {
        if (a == 0 || IsNaN(a)) RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    return a / b;
}

template <typename Real>
inline Real SquareRoot(Real value) {
    if (value < 0 || IsNaN(value)) RaiseInvalidOperation();
    return Sqrt(value);
}

template <typename Real>
inline std::int64_t RoundToInt64(Real value) {
    const Real rounded = Rint(value);
    constexpr Real two63 = 9223372036854775808.0L;
    if (!(rounded >= -two63 && rounded < two63)) RaiseInvalidOperation();
    return ToInt64(rounded);
}

}  // namespace checked

// Rounds an extended value to a double as a store does: a finite value that
// does not fit raises Overflow, NaN raises InvalidOperation.
inline double StoreDouble(Extended value) { return checked::StoreDouble(value); }

// a / b, raising DivisionByZero for x/0 and InvalidOperation for 0/0.
inline Extended Divide(Extended a, Extended b) { return checked::Divide(a, b); }

// Square root, raising InvalidOperation for a negative operand.
inline Extended SquareRoot(Extended value) { return checked::SquareRoot(value); }

// Round to nearest, ties to even, into a 64-bit integer; a value that does
// not fit (or NaN) raises InvalidOperation.
inline std::int64_t RoundToInt64(Extended value) { return checked::RoundToInt64(value); }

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
