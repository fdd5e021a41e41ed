#pragma once
// Extended: the x87 80-bit double-extended format in which every expression
// of the calculation runs. It is the native long double where that is the
// x87 format, and the software SoftExtended elsewhere (or when the build
// forces it with BRV_SOFT_EXTENDED); both give the same bits. The core uses
// one set of names for either: the operators, and IsNaN, IsInf, IsFinite,
// SignBit, Abs, Sqrt, Rint, ScaleB, ToDouble, ToInt64, BitsOf and
// ExtendedFromBits.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/SoftExtended.h"

namespace brv {

// The same names for the native long double. On x86 both sets exist side by
// side, so that tests can hold the software type against the hardware.
inline bool IsNaN(long double v) { return std::isnan(v); }
inline bool IsInf(long double v) { return std::isinf(v); }
inline bool IsFinite(long double v) { return std::isfinite(v); }
inline bool SignBit(long double v) { return std::signbit(v); }
inline long double Abs(long double v) { return std::fabs(v); }
inline long double Sqrt(long double v) { return std::sqrt(v); }
// rint in the default rounding mode rounds half to even, as nearbyint does;
// it may also set the inexact flag, which nothing reads, and is one x87
// instruction where nearbyint is a library call.
inline long double Rint(long double v) { return std::rint(v); }
inline double ToDouble(long double v) { return static_cast<double>(v); }
inline std::int64_t ToInt64(long double v) { return static_cast<std::int64_t>(v); }

#if __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
#define BRV_NATIVE_EXTENDED 1
inline ExtendedBits BitsOf(long double v) {
    ExtendedBits bits{};
    std::memcpy(&bits.Significand, &v, sizeof bits.Significand);
    std::memcpy(&bits.SignExponent, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof bits.SignExponent);
    return bits;
}
inline long double NativeFromBits(ExtendedBits bits) {
    long double v = 0;
    std::memcpy(&v, &bits.Significand, sizeof bits.Significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &bits.SignExponent, sizeof bits.SignExponent);
    return v;
}
#else
#define BRV_NATIVE_EXTENDED 0
#endif

#if BRV_NATIVE_EXTENDED
// v * 2^k, rounded once where the result leaves the normal range (IEEE's
// scaleB), from multiplications by powers of two: each step but the last is
// exact, since a step that leaves the normal range leaves a result that the
// last step takes to zero or infinity anyway.
inline long double ScaleB(long double v, int k) {
    constexpr int MaxExponent = 16383, MinExponent = -16382;
    const auto power = [](int e) { return NativeFromBits({static_cast<std::uint16_t>(e + 16383), std::uint64_t{1} << 63}); };
    constexpr int Reach = 2 * (16383 + 64);
    k = k < -Reach ? -Reach : (k > Reach ? Reach : k);
    while (k > MaxExponent) {
        v *= power(MaxExponent);
        k -= MaxExponent;
    }
    while (k < 2 * MinExponent) {
        v *= power(MinExponent);
        k -= MinExponent;
    }
    if (k < MinExponent) {
        v *= power(k - MinExponent);
        k = MinExponent;
    }
    return v * power(k);
}
#endif

#if BRV_SOFT_EXTENDED
using Extended = SoftExtended;
// The value of these bits in the build's extended type.
constexpr Extended ExtendedFromBits(ExtendedBits bits) { return SoftExtended::FromBits(bits); }
#else
static_assert(BRV_NATIVE_EXTENDED, "long double is not the x87 80-bit format here: configure with -DBRV_SOFT_EXTENDED=ON");
using Extended = long double;
inline Extended ExtendedFromBits(ExtendedBits bits) { return NativeFromBits(bits); }
#endif

}  // namespace brv
