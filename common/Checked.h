#pragma once
// Extended-precision arithmetic with the faults of an x87 unit whose
// division-by-zero, invalid-operation and overflow exceptions are unmasked.
// Expressions run in long double (80-bit); every kept value goes through
// StoreDouble.
#include <cstdint>
#include <limits>

// Every expression of the calculation is evaluated in the x87 80-bit extended
// format, as the results and the faults depend on it.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "BRV needs long double to be the x87 80-bit extended format (64-bit mantissa), as on x86-64 Linux");

namespace brv {

using Extended = long double;

// Rounds an extended value to a double as a store does: a finite value that
// does not fit raises Overflow, NaN raises InvalidOperation.
double StoreDouble(Extended value);

// a / b, raising DivisionByZero for x/0 and InvalidOperation for 0/0.
Extended Divide(Extended a, Extended b);

// Square root, raising InvalidOperation for a negative operand.
Extended SquareRoot(Extended value);

// Round to nearest, ties to even, into a 64-bit integer; a value that does
// not fit (or NaN) raises InvalidOperation.
std::int64_t RoundToInt64(Extended value);

// A pixel coordinate: RoundToInt64, then clamped to +-PixelLimit so that
// later integer offsets can never wrap around into the image.
constexpr int PixelLimit = 1 << 24;
int RoundToPixel(Extended value);

}  // namespace brv
