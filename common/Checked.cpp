#include "Checked.h"

#include <cmath>

#include "FloatError.h"

namespace brv {

const char* FloatError::what() const noexcept {
    switch (kind_) {
        case Kind::DivisionByZero:
            return "Floating point division by zero";
        case Kind::InvalidOperation:
            return "Invalid floating point operation";
        case Kind::Overflow:
            return "Floating point overflow";
    }
    return "Floating point error";
}

double StoreDouble(Extended value) {
    if (std::isnan(value)) throw FloatError(FloatError::Kind::InvalidOperation);
    if (std::isinf(value)) throw FloatError(FloatError::Kind::Overflow);
    const double stored = static_cast<double>(value);
    if (std::isinf(stored)) throw FloatError(FloatError::Kind::Overflow);
    return stored;
}

Extended Divide(Extended a, Extended b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a)) throw FloatError(FloatError::Kind::InvalidOperation);
        throw FloatError(FloatError::Kind::DivisionByZero);
    }
    return a / b;
}

Extended SquareRoot(Extended value) {
    if (value < 0 || std::isnan(value)) throw FloatError(FloatError::Kind::InvalidOperation);
    return std::sqrt(value);
}

std::int64_t RoundToInt64(Extended value) {
    // rint in the default rounding mode rounds half to even, as nearbyint
    // does; it may also set the inexact flag, which nothing reads, and is
    // one x87 instruction where nearbyint is a library call.
    const Extended rounded = std::rint(value);
    constexpr Extended two63 = 9223372036854775808.0L;
    if (!(rounded >= -two63 && rounded < two63)) throw FloatError(FloatError::Kind::InvalidOperation);
    return static_cast<std::int64_t>(rounded);
}

int RoundToPixel(Extended value) {
    const std::int64_t rounded = RoundToInt64(value);
    if (rounded > PixelLimit) return PixelLimit;
    if (rounded < -PixelLimit) return -PixelLimit;
    return static_cast<int>(rounded);
}

}  // namespace brv
