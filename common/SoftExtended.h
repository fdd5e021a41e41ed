#pragma once
// The x87 double-extended format in software: a sign, a 15-bit biased
// exponent and a 64-bit significand with an explicit integer bit. Every
// operation gives, bit for bit, what the x87 unit gives in its default mode
// (round to nearest, ties to even, 64-bit precision, all exceptions masked):
// gradual underflow, overflow to infinity, the default NaN (negative, "real
// indefinite") for invalid operations and the x87's choice among NaN
// operands. Unnormals and pseudo-NaNs are never produced; read as operands
// they are invalid, as on the hardware. Faults are not raised here: the
// checked helpers test their operands explicitly.
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace brv {

// The two fields of an extended value as they are stored.
struct ExtendedBits {
    std::uint16_t SignExponent;  // sign in bit 15, then the biased exponent
    std::uint64_t Significand;   // bit 63 is the integer bit
    constexpr bool operator==(const ExtendedBits&) const = default;
};

namespace soft {

__extension__ typedef unsigned __int128 U128;

constexpr int Bias = 16383;
constexpr std::uint16_t MaxExponent = 0x7FFF;
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

constexpr int CountLeadingZeros(U128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// Shifts by a count in [0, 128) and the full product of two 64-bit
// numbers, on the 64-bit halves: WebAssembly has no 128-bit instructions, and
// the compiler would call a library routine for each.
constexpr U128 Join(std::uint64_t high, std::uint64_t low) { return (U128{high} << 64) | low; }
constexpr std::uint64_t High(U128 v) { return static_cast<std::uint64_t>(v >> 64); }
constexpr std::uint64_t Low(U128 v) { return static_cast<std::uint64_t>(v); }

constexpr U128 ShiftLeft(U128 v, int shift) {
    if (shift == 0) return v;
    if (shift >= 64) return Join(Low(v) << (shift - 64), 0);
    return Join((High(v) << shift) | (Low(v) >> (64 - shift)), Low(v) << shift);
}

constexpr U128 ShiftRight(U128 v, int shift) {
    if (shift == 0) return v;
    if (shift >= 64) return High(v) >> (shift - 64);
    return Join(High(v) >> shift, (Low(v) >> shift) | (High(v) << (64 - shift)));
}

constexpr U128 MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm__)
    constexpr std::uint64_t Half = 0xFFFFFFFF;
    const std::uint64_t a0 = a & Half, a1 = a >> 32, b0 = b & Half, b1 = b >> 32;
    const std::uint64_t low = a0 * b0, cross1 = a1 * b0, cross2 = a0 * b1, high = a1 * b1;
    const std::uint64_t middle = (low >> 32) + (cross1 & Half) + (cross2 & Half);
    return Join(high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32), (middle << 32) | (low & Half));
#else
    return U128{a} * b;
#endif
}

// v / 2^shift, with any bit shifted out kept as a 1 in the lowest place.
constexpr U128 ShiftRightJamming(U128 v, int shift) {
    if (shift <= 0) return v;
    if (shift >= 128) return v != 0 ? 1 : 0;
    const bool lost = ShiftLeft(v, 128 - shift) != 0;
    return ShiftRight(v, shift) | (lost ? 1 : 0);
}

// std::bit_cast, which not every standard library of a WebAssembly tool
// chain has yet.
template <typename To, typename From>
constexpr To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

enum class Kind { Zero, Finite, Infinite, NaN, Invalid };

// A finite non-zero value as significand * 2^exponent.
struct Unpacked {
    bool Negative;
    int Exponent;
    std::uint64_t Significand;
};

}  // namespace soft

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    template <typename Integer>
    requires std::is_integral_v<Integer>
    constexpr SoftExtended(Integer value) {  // NOLINT: exact, as the hardware's load of an integer
        if (value == 0) return;
        bool negative = false;
        if constexpr (std::is_signed_v<Integer>) negative = value < 0;
        std::uint64_t magnitude = static_cast<std::uint64_t>(value);
        if (negative) magnitude = 0 - magnitude;
        const int zeros = std::countl_zero(magnitude);
        significand_ = magnitude << zeros;
        signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (soft::Bias + 63 - zeros));
    }

    constexpr SoftExtended(double value) { *this = FromDouble(value); }           // NOLINT: exact
    constexpr SoftExtended(long double value) { *this = FromLongDouble(value); }  // NOLINT: for constants

    static constexpr SoftExtended FromBits(ExtendedBits bits) {
        SoftExtended v;
        v.signExponent_ = bits.SignExponent;
        v.significand_ = bits.Significand;
        return v;
    }
    constexpr ExtendedBits Bits() const { return {signExponent_, significand_}; }

    static constexpr SoftExtended Infinity(bool negative = false) { return Make(negative, soft::MaxExponent, soft::IntegerBit); }
    static constexpr SoftExtended DefaultNaN() { return Make(true, soft::MaxExponent, soft::IntegerBit | soft::QuietBit); }

    constexpr bool Negative() const { return (signExponent_ & 0x8000) != 0; }
    constexpr int BiasedExponent() const { return signExponent_ & 0x7FFF; }
    constexpr std::uint64_t Significand() const { return significand_; }

    constexpr soft::Kind Classify() const {
        const int e = BiasedExponent();
        if (e == soft::MaxExponent) {
            if ((significand_ & soft::IntegerBit) == 0) return soft::Kind::Invalid;
            return (significand_ << 1) == 0 ? soft::Kind::Infinite : soft::Kind::NaN;
        }
        if (e == 0) return significand_ == 0 ? soft::Kind::Zero : soft::Kind::Finite;
        return (significand_ & soft::IntegerBit) != 0 ? soft::Kind::Finite : soft::Kind::Invalid;
    }

    // A finite non-zero value; denormals (and pseudo-denormals) have the
    // exponent of the smallest normal.
    constexpr soft::Unpacked Unpack() const {
        const int e = BiasedExponent();
        return {Negative(), (e == 0 ? 1 : e) - soft::Bias - 63, significand_};
    }

    // The correctly rounded value of significand * 2^exponent (significand
    // non-zero; its lowest bit may stand for bits already dropped).
    static constexpr SoftExtended Round(bool negative, int exponent, soft::U128 significand) {
        const int zeros = soft::CountLeadingZeros(significand);
        significand = soft::ShiftLeft(significand, zeros);
        exponent -= zeros;
        int biased = exponent + 127 + soft::Bias;
        if (biased <= 0) {
            significand = soft::ShiftRightJamming(significand, 1 - biased);
            biased = 0;
        }
        auto kept = static_cast<std::uint64_t>(significand >> 64);
        const auto rest = static_cast<std::uint64_t>(significand);
        if (rest > soft::IntegerBit || (rest == soft::IntegerBit && (kept & 1) != 0)) {
            ++kept;
            if (kept == 0) {
                kept = soft::IntegerBit;
                ++biased;
            } else if (biased == 0 && (kept & soft::IntegerBit) != 0) {
                biased = 1;
            }
        }
        if (biased >= soft::MaxExponent) return Infinity(negative);
        return Make(negative, biased, kept);
    }

    static constexpr SoftExtended FromDouble(double value) {
        const auto bits = soft::BitCast<std::uint64_t>(value);
        const bool negative = (bits >> 63) != 0;
        const int e = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (e == 0x7FF) {
            if (fraction == 0) return Infinity(negative);
            return Make(negative, soft::MaxExponent, soft::IntegerBit | soft::QuietBit | (fraction << 11));
        }
        if (e == 0) {
            if (fraction == 0) return Make(negative, 0, 0);
            const int zeros = std::countl_zero(fraction);
            return Make(negative, soft::Bias + 63 - zeros - 1074, fraction << zeros);
        }
        return Make(negative, e - 1023 + soft::Bias, soft::IntegerBit | (fraction << 11));
    }

    // A long double constant: the bits themselves where long double is this
    // format, rounded to nearest from a wider binary format otherwise.
    static constexpr SoftExtended FromLongDouble(long double value) {
        using Limits = std::numeric_limits<long double>;
        static_assert(Limits::digits == 64 || Limits::digits == 113 || Limits::digits == 53, "long double of an unknown format");
        if constexpr (Limits::digits == 64 && Limits::max_exponent == 16384) {
            struct Raw {
                unsigned char Bytes[sizeof(long double)];
            };
            const Raw raw = soft::BitCast<Raw>(value);
            std::uint64_t significand = 0;
            for (int i = 7; i >= 0; --i) significand = significand << 8 | raw.Bytes[i];
            return FromBits({static_cast<std::uint16_t>(raw.Bytes[9] << 8 | raw.Bytes[8]), significand});
        } else if constexpr (Limits::digits == 113 && sizeof(long double) == 16) {
            const auto bits = soft::BitCast<soft::U128>(value);
            const bool negative = (bits >> 127) != 0;
            const int e = static_cast<int>((bits >> 112) & 0x7FFF);
            const soft::U128 fraction = bits & ((soft::U128{1} << 112) - 1);
            if (e == 0x7FFF) {
                if (fraction == 0) return Infinity(negative);
                return Make(negative, soft::MaxExponent, soft::IntegerBit | soft::QuietBit | static_cast<std::uint64_t>(fraction >> 49));
            }
            if (e == 0 && fraction == 0) return Make(negative, 0, 0);
            const soft::U128 significand = e == 0 ? fraction : fraction | (soft::U128{1} << 112);
            return Round(negative, (e == 0 ? 1 : e) - 16383 - 112, significand);
        } else {
            return FromDouble(static_cast<double>(value));
        }
    }

    friend constexpr SoftExtended operator-(SoftExtended v) {
        v.signExponent_ ^= 0x8000;
        return v;
    }
    friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return AddSigned(a, b, false); }
    friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return AddSigned(a, b, true); }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // -1, 0 or 1; 2 when the two are unordered (a NaN or an invalid encoding).
    static constexpr int Compare(SoftExtended a, SoftExtended b) {
        const soft::Kind ka = a.Classify(), kb = b.Classify();
        if (ka == soft::Kind::NaN || ka == soft::Kind::Invalid || kb == soft::Kind::NaN || kb == soft::Kind::Invalid) return 2;
        if (ka == soft::Kind::Zero && kb == soft::Kind::Zero) return 0;
        if (a.Negative() != b.Negative()) return a.Negative() ? -1 : 1;
        const int magnitude = CompareMagnitude(a, b);
        return a.Negative() ? -magnitude : magnitude;
    }
    friend constexpr bool operator==(SoftExtended a, SoftExtended b) { return Compare(a, b) == 0; }
    friend constexpr bool operator<(SoftExtended a, SoftExtended b) { return Compare(a, b) == -1; }
    friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return Compare(a, b) == 1; }
    friend constexpr bool operator<=(SoftExtended a, SoftExtended b) {
        const int c = Compare(a, b);
        return c == -1 || c == 0;
    }
    friend constexpr bool operator>=(SoftExtended a, SoftExtended b) {
        const int c = Compare(a, b);
        return c == 1 || c == 0;
    }

    // The result of an invalid operation, or the NaN operand the x87 passes
    // on: a quiet NaN before a signalling one, else the larger significand
    // (the positive one of two equal ones).
    static constexpr SoftExtended PropagateNaN(SoftExtended a, SoftExtended b) {
        const soft::Kind ka = a.Classify(), kb = b.Classify();
        if (ka == soft::Kind::Invalid || kb == soft::Kind::Invalid) return DefaultNaN();
        if (ka != soft::Kind::NaN) return Quiet(b);
        if (kb != soft::Kind::NaN) return Quiet(a);
        const bool quietA = (a.significand_ & soft::QuietBit) != 0, quietB = (b.significand_ & soft::QuietBit) != 0;
        if (quietA != quietB) return quietA ? a : b;
        if (a.significand_ != b.significand_) return Quiet(a.significand_ > b.significand_ ? a : b);
        return Quiet(a.Negative() ? b : a);
    }
    static constexpr SoftExtended Quiet(SoftExtended nan) {
        nan.significand_ |= soft::QuietBit;
        return nan;
    }
    // NaN or invalid as the single operand of an operation.
    static constexpr SoftExtended PropagateNaN(SoftExtended a) { return a.Classify() == soft::Kind::Invalid ? DefaultNaN() : Quiet(a); }

private:
    static constexpr SoftExtended Make(bool negative, int biased, std::uint64_t significand) {
        SoftExtended v;
        v.signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased);
        v.significand_ = significand;
        return v;
    }

    static constexpr int CompareMagnitude(SoftExtended a, SoftExtended b) {
        const int ea = a.BiasedExponent() == 0 ? 1 : a.BiasedExponent();
        const int eb = b.BiasedExponent() == 0 ? 1 : b.BiasedExponent();
        // Zero compares as 0 * 2^min, below every other value.
        const int fa = a.significand_ == 0 ? 0 : ea, fb = b.significand_ == 0 ? 0 : eb;
        if (fa != fb) return fa < fb ? -1 : 1;
        if (a.significand_ != b.significand_) return a.significand_ < b.significand_ ? -1 : 1;
        return 0;
    }

    static constexpr SoftExtended AddSigned(SoftExtended a, SoftExtended b, bool subtract) {
        const soft::Kind ka = a.Classify(), kb = b.Classify();
        if (ka >= soft::Kind::NaN || kb >= soft::Kind::NaN) return PropagateNaN(a, b);
        const bool negativeA = a.Negative(), negativeB = b.Negative() != subtract;
        if (ka == soft::Kind::Infinite) {
            if (kb == soft::Kind::Infinite && negativeA != negativeB) return DefaultNaN();
            return a;
        }
        if (kb == soft::Kind::Infinite) return Infinity(negativeB);
        if (ka == soft::Kind::Zero && kb == soft::Kind::Zero) return Make(negativeA && negativeB, 0, 0);
        if (kb == soft::Kind::Zero) return Round(negativeA, a.Unpack().Exponent, a.significand_);
        if (ka == soft::Kind::Zero) return Round(negativeB, b.Unpack().Exponent, b.significand_);

        soft::Unpacked x = a.Unpack(), y = b.Unpack();
        x.Negative = negativeA;
        y.Negative = negativeB;
        if (x.Exponent < y.Exponent || (x.Exponent == y.Exponent && x.Significand < y.Significand)) {
            const soft::Unpacked t = x;
            x = y;
            y = t;
        }
        // 62 spare bits below each significand; the smaller one's dropped bits jam into its lowest.
        const soft::U128 large = soft::U128{x.Significand} << 62;
        const soft::U128 small = soft::ShiftRightJamming(soft::U128{y.Significand} << 62, x.Exponent - y.Exponent);
        if (x.Negative == y.Negative) return Round(x.Negative, x.Exponent - 62, large + small);
        const soft::U128 difference = large - small;
        if (difference == 0) return Make(false, 0, 0);
        return Round(x.Negative, x.Exponent - 62, difference);
    }

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    const soft::Kind ka = a.Classify(), kb = b.Classify();
    if (ka >= soft::Kind::NaN || kb >= soft::Kind::NaN) return SoftExtended::PropagateNaN(a, b);
    const bool negative = a.Negative() != b.Negative();
    if (ka == soft::Kind::Infinite || kb == soft::Kind::Infinite) {
        if (ka == soft::Kind::Zero || kb == soft::Kind::Zero) return SoftExtended::DefaultNaN();
        return SoftExtended::Infinity(negative);
    }
    if (ka == soft::Kind::Zero || kb == soft::Kind::Zero)
        return SoftExtended::FromBits({static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0});
    const soft::Unpacked x = a.Unpack(), y = b.Unpack();
    return SoftExtended::Round(negative, x.Exponent + y.Exponent, soft::MultiplyWide(x.Significand, y.Significand));
}

constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    const soft::Kind ka = a.Classify(), kb = b.Classify();
    if (ka >= soft::Kind::NaN || kb >= soft::Kind::NaN) return SoftExtended::PropagateNaN(a, b);
    const bool negative = a.Negative() != b.Negative();
    const auto zero = SoftExtended::FromBits({static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0});
    if (ka == soft::Kind::Infinite) return kb == soft::Kind::Infinite ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
    if (kb == soft::Kind::Infinite) return zero;
    if (kb == soft::Kind::Zero) return ka == soft::Kind::Zero ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
    if (ka == soft::Kind::Zero) return zero;
    soft::Unpacked x = a.Unpack(), y = b.Unpack();
    const int zx = std::countl_zero(x.Significand), zy = std::countl_zero(y.Significand);
    x.Significand <<= zx;
    y.Significand <<= zy;
    // Two steps of 64 quotient bits; the second's last two bits and its
    // remainder only decide the rounding.
    const soft::U128 first = (soft::U128{x.Significand} << 64) / y.Significand;
    const auto remainder = static_cast<std::uint64_t>((soft::U128{x.Significand} << 64) - first * y.Significand);
    const soft::U128 second = (soft::U128{remainder} << 64) / y.Significand;
    const bool rest = (soft::U128{remainder} << 64) != second * y.Significand || (second & 3) != 0;
    const soft::U128 quotient = (first << 62) | (second >> 2) | (rest ? 1 : 0);
    return SoftExtended::Round(negative, (x.Exponent - zx) - (y.Exponent - zy) - 126, quotient);
}

// The same functions as for the native long double (see Extended.h).
constexpr bool IsNaN(SoftExtended v) {
    const soft::Kind k = v.Classify();
    return k == soft::Kind::NaN || k == soft::Kind::Invalid;
}
constexpr bool IsInf(SoftExtended v) { return v.Classify() == soft::Kind::Infinite; }
constexpr bool IsFinite(SoftExtended v) {
    const soft::Kind k = v.Classify();
    return k == soft::Kind::Zero || k == soft::Kind::Finite;
}
constexpr bool SignBit(SoftExtended v) { return v.Negative(); }
constexpr SoftExtended Abs(SoftExtended v) { return v.Negative() ? -v : v; }
constexpr ExtendedBits BitsOf(SoftExtended v) { return v.Bits(); }

constexpr SoftExtended Sqrt(SoftExtended v) {
    switch (v.Classify()) {
        case soft::Kind::NaN:
        case soft::Kind::Invalid:
            return SoftExtended::PropagateNaN(v);
        case soft::Kind::Zero:
            return v;
        case soft::Kind::Infinite:
            return v.Negative() ? SoftExtended::DefaultNaN() : v;
        case soft::Kind::Finite:
            break;
    }
    if (v.Negative()) return SoftExtended::DefaultNaN();
    soft::Unpacked x = v.Unpack();
    const int zeros = std::countl_zero(x.Significand);
    x.Significand <<= zeros;
    x.Exponent -= zeros;
    // radicand in [2^126, 2^128) with an even exponent left over.
    const int shift = (x.Exponent & 1) != 0 ? 63 : 64;
    soft::U128 radicand = soft::U128{x.Significand} << shift;
    soft::U128 root = 0, remainder = 0;
    for (int i = 0; i < 64; ++i) {
        remainder = (remainder << 2) | (radicand >> 126);
        radicand <<= 2;
        root <<= 1;
        const soft::U128 trial = (root << 1) | 1;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1;
        }
    }
    // sqrt(radicand) - root is at least a half exactly when remainder > root,
    // and never exactly a half.
    const soft::U128 significand = (root << 2) | (remainder > root ? 2 : 0) | (remainder != 0 ? 1 : 0);
    return SoftExtended::Round(false, (x.Exponent - shift) / 2 - 2, significand);
}

// Round to an integral value, ties to even, as the x87's frndint.
constexpr SoftExtended Rint(SoftExtended v) {
    const soft::Kind k = v.Classify();
    if (k == soft::Kind::NaN || k == soft::Kind::Invalid) return SoftExtended::PropagateNaN(v);
    if (k != soft::Kind::Finite) return v;
    const soft::Unpacked x = v.Unpack();
    if (x.Exponent >= 0) return SoftExtended::Round(x.Negative, x.Exponent, x.Significand);
    const auto zero = SoftExtended::FromBits({static_cast<std::uint16_t>(x.Negative ? 0x8000 : 0), 0});
    if (x.Exponent < -64) return zero;
    // value = significand / 2^fraction
    const int fraction = -x.Exponent;
    const soft::U128 scaled = soft::U128{x.Significand};
    soft::U128 whole = soft::ShiftRight(scaled, fraction);
    const soft::U128 rest = scaled - soft::ShiftLeft(whole, fraction);
    const soft::U128 half = soft::ShiftLeft(1, fraction - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    if (whole == 0) return zero;
    return SoftExtended::Round(x.Negative, 0, whole);
}

// v * 2^k, rounded once where the result leaves the normal range (IEEE's
// scaleB).
constexpr SoftExtended ScaleB(SoftExtended v, int k) {
    const soft::Kind kind = v.Classify();
    if (kind == soft::Kind::NaN || kind == soft::Kind::Invalid) return SoftExtended::PropagateNaN(v);
    if (kind != soft::Kind::Finite) return v;
    // Beyond these the result is infinite or zero whatever the operand.
    constexpr int Reach = 2 * (soft::Bias + 64);
    k = k < -Reach ? -Reach : (k > Reach ? Reach : k);
    const soft::Unpacked x = v.Unpack();
    return SoftExtended::Round(x.Negative, x.Exponent + k, x.Significand);
}

// Narrowing to double as the x87's store does, with no check.
constexpr double ToDouble(SoftExtended v) {
    const std::uint64_t sign = v.Negative() ? std::uint64_t{1} << 63 : 0;
    switch (v.Classify()) {
        case soft::Kind::Invalid:
            return soft::BitCast<double>(0xFFF8000000000000);
        case soft::Kind::NaN:
            return soft::BitCast<double>(sign | 0x7FF8000000000000 | ((v.Significand() >> 11) & ((std::uint64_t{1} << 52) - 1)));
        case soft::Kind::Infinite:
            return soft::BitCast<double>(sign | 0x7FF0000000000000);
        case soft::Kind::Zero:
            return soft::BitCast<double>(sign);
        case soft::Kind::Finite:
            break;
    }
    soft::Unpacked x = v.Unpack();
    const int zeros = std::countl_zero(x.Significand);
    x.Significand <<= zeros;
    x.Exponent -= zeros;
    const int leading = x.Exponent + 63;  // value in [2^leading, 2^(leading + 1))
    if (leading > 1023) return soft::BitCast<double>(sign | 0x7FF0000000000000);
    // 53 bits for a normal double, fewer below 2^-1022.
    const int drop = leading >= -1022 ? 11 : 11 + (-1022 - leading);
    const soft::U128 shifted = soft::ShiftRightJamming(soft::U128{x.Significand} << 64, drop);
    auto kept = static_cast<std::uint64_t>(shifted >> 64);
    const auto rest = static_cast<std::uint64_t>(shifted);
    if (rest > soft::IntegerBit || (rest == soft::IntegerBit && (kept & 1) != 0)) ++kept;
    // The integer bit of a normal adds one to the exponent field; a carry out
    // of the significand moves on into it.
    std::uint64_t bits = leading >= -1022 ? (static_cast<std::uint64_t>(leading + 1022) << 52) + kept : kept;
    if (bits >= 0x7FF0000000000000) bits = 0x7FF0000000000000;
    return soft::BitCast<double>(sign | bits);
}

// Truncation toward zero into int64_t; a value outside its range (or NaN)
// gives the integer indefinite, the smallest int64_t.
constexpr std::int64_t ToInt64(SoftExtended v) {
    constexpr std::int64_t Indefinite = std::numeric_limits<std::int64_t>::min();
    const soft::Kind k = v.Classify();
    if (k == soft::Kind::Zero) return 0;
    if (k != soft::Kind::Finite) return Indefinite;
    const soft::Unpacked x = v.Unpack();
    const int zeros = std::countl_zero(x.Significand);
    const int leading = x.Exponent + 63 - zeros;
    if (leading < 0) return 0;
    if (leading >= 63) return Indefinite;  // also -2^63 itself
    const std::uint64_t magnitude = x.Significand >> (-x.Exponent);
    return x.Negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace brv
