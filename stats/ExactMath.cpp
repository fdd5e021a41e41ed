#include "ExactMath.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace brv {
namespace {

using namespace extended_literals;

// Constants rounded once from their decimals (tests/tools/exact_math_constants.py
// writes them, with the tables of Erfc below).
constexpr Extended Ln2Hi = 0.693147180559947173606_x;               // ln 2 rounded at 2^-47: k Ln2Hi is exact for |k| < 2^17
constexpr Extended Ln2Lo = -1.86418867372430312257e-15_x;           // ln 2 - Ln2Hi
constexpr Extended InvLn2 = 1.44269504088896340736_x;               // 1 / ln 2
constexpr Extended Pi = 3.14159265358979323846_x;                   // pi
constexpr Extended TwoOverSqrtPi = 1.12837916709551257390_x;        // 2 / sqrt(pi)
constexpr Extended TwoOverSqrtPiLo = 4.82089811202682260947e-20_x;  // 2 / sqrt(pi) - TwoOverSqrtPi
constexpr Extended InvSqrtPi = 0.564189583547756286948_x;           // 1 / sqrt(pi)
constexpr Extended InvSqrtPiLo = 2.41044905601341130473e-20_x;      // 1 / sqrt(pi) - InvSqrtPi
constexpr Extended Sqrt1_2 = 0.707106781186547524401_x;             // sqrt(1/2)
constexpr Extended Sqrt1_2Lo = 1.89503255889325707966e-20_x;        // sqrt(1/2) - Sqrt1_2
constexpr Extended InvSqrt2Pi = 0.398942280401432677940_x;          // 1 / sqrt(2 pi)

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

Extended PlusInfinity() { return ExtendedFromBits({0x7FFF, IntegerBit}); }
// The x87's default NaN, which SoftExtended gives for an invalid operation too.
Extended DefaultNaN() { return ExtendedFromBits({0xFFFF, IntegerBit | IntegerBit >> 1}); }

// A value as the sum Hi + Lo, Lo far below Hi's last place.
struct Pair {
    Extended Hi, Lo;
};

// x with the low 32 bits of its significand cleared: a product of two such
// halves has at most 64 significant bits and is exact.
Extended HighHalf(Extended x) {
    ExtendedBits bits = BitsOf(x);
    bits.Significand &= ~std::uint64_t{0} << 32;
    return ExtendedFromBits(bits);
}

// x^2 as Hi + Lo: the square of the high half exactly, the rest rounded to
// 2^-64 of a term 2^-31 of the whole.
Pair Square(Extended x) {
    const Extended high = HighHalf(x), low = x - high;
    return {high * high, low * (high + x)};
}

// a * b - p exactly, where p is a * b rounded (Dekker's product by halves).
Extended ProductError(Extended a, Extended b, Extended p) {
    const Extended a1 = HighHalf(a), a2 = a - a1, b1 = HighHalf(b), b2 = b - b1;
    return (((a1 * b1 - p) + a1 * b2) + a2 * b1) + a2 * b2;
}

// --- e^x ---------------------------------------------------------------------

// 1/n!, n! being exact in the format up to 20!.
constexpr Extended InverseFactorial(int n) {
    Extended factorial = 1;
    for (int i = 2; i <= n; ++i) factorial = factorial * Extended(i);
    return Extended(1) / factorial;
}

// e^r - 1 - r = r^2 (1/2! + r/3! + ... + r^13/15!): the next term stays
// below 2^-70 of the result for |r| <= 0.35.
constexpr Extended ExpCoefficients[] = {
    InverseFactorial(2),  InverseFactorial(3),  InverseFactorial(4),  InverseFactorial(5),  InverseFactorial(6),
    InverseFactorial(7),  InverseFactorial(8),  InverseFactorial(9),  InverseFactorial(10), InverseFactorial(11),
    InverseFactorial(12), InverseFactorial(13), InverseFactorial(14), InverseFactorial(15),
};

// e^(x + tail) for |tail| <= 2^-30 |x|: x + tail carries more than the
// format's precision, as x^2 split into two parts does.
//
// x = k ln 2 + r with |r| <= ln(2)/2: k ln 2 in two parts, the first short
// enough that k times it and x minus that are exact (Cody and Waite), so r
// is hi - lo with hi exact. Then e^r = 1 + hi - lo + r^2 P(r), with 1 + hi
// summed exactly into two parts; only the last addition rounds to more than
// a small fraction of an ulp. Last, the scaling by 2^k.
Extended ExpOfSum(Extended x, Extended tail) {
    if (IsNaN(x) || IsNaN(tail)) return x + tail;
    // Beyond these e^x overflows, or is below half the smallest subnormal.
    if (x > Extended(11357)) return PlusInfinity();
    if (x < Extended(-11400)) return Extended(0);
    const Extended k = Rint(x * InvLn2);
    const Extended hi = x - k * Ln2Hi;
    const Extended lo = k * Ln2Lo - tail;
    const Extended r = hi - lo;
    Extended p = ExpCoefficients[std::size(ExpCoefficients) - 1];
    for (auto i = std::size(ExpCoefficients) - 1; i-- > 0;) p = p * r + ExpCoefficients[i];
    const Extended onePlusHi = 1 + hi;
    const Extended onePlusHiError = (1 - onePlusHi) + hi;
    const Extended y = onePlusHi + (onePlusHiError + (r * r * p - lo));
    return ScaleB(y, static_cast<int>(ToInt64(k)));
}

// e^-(x^2/2) for |x| < 151, from x^2 carried exactly.
Extended ExpMinusHalfSquare(Extended x) {
    const Pair square = Square(x);
    return ExpOfSum(-square.Hi * Extended(0.5), -square.Lo * Extended(0.5));
}

// --- ln x --------------------------------------------------------------------

// ln(1 + f) = 2 atanh(s), s = f / (2 + f); R(z) = 2z/3 + 2z^2/5 + ... + 2z^12/25,
// z = s^2 <= 0.0295, leaves out less than 2^-70 of the result.
constexpr Extended LogCoefficients[] = {
    Extended(2) / Extended(3),  Extended(2) / Extended(5),  Extended(2) / Extended(7),  Extended(2) / Extended(9),
    Extended(2) / Extended(11), Extended(2) / Extended(13), Extended(2) / Extended(15), Extended(2) / Extended(17),
    Extended(2) / Extended(19), Extended(2) / Extended(21), Extended(2) / Extended(23), Extended(2) / Extended(25),
};

// The significand of sqrt(2): significands above it are taken as m / 2.
constexpr std::uint64_t Sqrt2Significand = 0xB504F333F9DE6484;

}  // namespace

Extended Exp(Extended x) { return ExpOfSum(x, Extended(0)); }

// x = 2^e m with sqrt(1/2) <= m < sqrt(2), f = m - 1 exact; then, as in
// fdlibm, ln(1 + f) = f - (f^2/2 - s (f^2/2 + R)), whose leading f is exact
// and whose correction is at most a fifth of it, and e ln 2 in two parts.
Extended Log(Extended x) {
    if (IsNaN(x)) return x + x;
    if (x < 0) return DefaultNaN();
    if (x == 0) return -PlusInfinity();
    if (IsInf(x)) return x;
    int e = 0;
    if ((BitsOf(x).SignExponent & 0x7FFF) == 0) {  // subnormal
        x = ScaleB(x, 64);
        e = -64;
    }
    const ExtendedBits bits = BitsOf(x);
    e += (bits.SignExponent & 0x7FFF) - 16383;
    ExtendedBits mantissa{0x3FFF, bits.Significand};
    if (bits.Significand > Sqrt2Significand) {
        mantissa.SignExponent = 0x3FFE;
        ++e;
    }
    const Extended f = ExtendedFromBits(mantissa) - 1;
    const Extended s = f / (2 + f);
    const Extended z = s * s;
    Extended r = LogCoefficients[std::size(LogCoefficients) - 1];
    for (auto i = std::size(LogCoefficients) - 1; i-- > 0;) r = r * z + LogCoefficients[i];
    r = r * z;
    const Extended halfSquare = f * f * Extended(0.5);
    const Extended k = e;
    return k * Ln2Hi - ((halfSquare - (s * (halfSquare + r) + k * Ln2Lo)) - f);
}

namespace {

// --- erf, erfc -----------------------------------------------------------------

// erf x = 2/sqrt(pi) x (1 + sum (-1)^n x^(2n) / (n! (2n+1))), n from 1 to 14 for
// |x| <= 0.5, where the next term is below 2^-67 of the sum.
constexpr Extended ErfTerm(int n) {
    Extended factorial = 1;
    for (int i = 2; i <= n; ++i) factorial = factorial * Extended(i);
    return Extended(n % 2 == 0 ? 1 : -1) / (factorial * Extended(2 * n + 1));
}
constexpr Extended ErfCoefficients[] = {
    ErfTerm(1), ErfTerm(2), ErfTerm(3),  ErfTerm(4),  ErfTerm(5),  ErfTerm(6),  ErfTerm(7),
    ErfTerm(8), ErfTerm(9), ErfTerm(10), ErfTerm(11), ErfTerm(12), ErfTerm(13), ErfTerm(14),
};

// erf x for |x| <= 0.5 (and a little beyond). The leading term 2/sqrt(pi) x
// is carried as an exact product plus the constant's own low part, so that
// only the last addition rounds to more than a fraction of an ulp.
Extended ErfSeries(Extended x) {
    const Extended z = x * x;
    Extended sum = ErfCoefficients[std::size(ErfCoefficients) - 1];
    for (auto i = std::size(ErfCoefficients) - 1; i-- > 0;) sum = sum * z + ErfCoefficients[i];
    const Extended lead = TwoOverSqrtPi * x;
    const Extended rest = (ProductError(TwoOverSqrtPi, x, lead) + TwoOverSqrtPiLo * x) + lead * (z * sum);
    return lead + rest;
}

// erfcx(c + h) = sum q[n] h^n, c = 0.75, 1.25, 1.75, 2.25, 2.75, 3.25, 3.75, |h| <= 0.25
constexpr int ErfcxTerms[] = {22, 21, 20, 19, 19, 18, 18};
constexpr Extended ErfcxTaylor[][22] = {
    {
        // c = 0.75
        0.506937650293144805791_x,     -0.367972691655795365209_x,     0.230958131551298281885_x,      -0.129836061994881102530_x,
        0.0667905425275687274935_x,    -0.0318972620396818227641_x,    0.0142891986659357868068_x,     -0.00605153229720856647400_x,
        0.00243763736075734048782_x,   -0.000938512061475680246252_x,  0.000346750662930116060627_x,   -0.000123354375323289672869_x,
        0.0000423724802396081343292_x, -0.0000140884638682436264804_x, 0.00000454373319120363063841_x, -0.00000142408852997878713354_x,
        4.34458349214942536032e-7_x,   -1.29205266831480027237e-7_x,   3.75060443434813906227e-8_x,    -1.06395509025125246600e-8_x,
        2.95263811665969971276e-9_x,   -8.02387839525499988140e-10_x,
    },
    {
        // c = 1.25
        0.367822916452361092926_x,      -0.208821875964609841581_x,      0.106795571496598790950_x,     -0.0502182743959075685961_x,
        0.0220113642508571651022_x,     -0.00908162763293444488731_x,    0.00355310990322970299770_x,   -0.00132578292968494746863_x,
        0.000473970310280879665479_x,   -0.000162960009296410641506_x,   0.0000540540597320732727194_x, -0.0000173440790238761910194_x,
        0.00000539566015870467232419_x, -0.00000163069289623005394064_x, 4.79613434059586414057e-7_x,   -1.37490147154076123076e-7_x,
        3.84688437646239075265e-8_x,    -1.05181285233289692550e-8_x,    2.81346479005141066198e-9_x,   -7.36978687975232202896e-10_x,
        1.89224143008237040836e-10_x,
    },
    {
        // c = 1.75
        0.284972234737436389209_x,    -0.130976345514485211664_x,     0.0557636300870872687970_x,    -0.0222599952413883275129_x,
        0.00840431920732884782474_x,  -0.00302097465142513752783_x,   0.00103920452244495238368_x,   -0.000343533353470420244682_x,
        0.000109505288467929238872_x, -0.0000337553552558986837012_x, 0.0000100866833540213084790_x, -0.00000292793807024752615690_x,
        8.27131955181356284073e-7_x,  -2.27762638258485024580e-7_x,   6.12210483184296415797e-8_x,   -1.60834404934977535754e-8_x,
        4.13437843185107160284e-9_x,  -1.04097391032451509064e-9_x,   2.56963787642574466024e-10_x,  -6.22407665210536605368e-11_x,
    },
    {
        // c = 2.25
        0.231087258730391869957_x,     -0.0884865028087491590874_x,     0.0319926274107062620108_x,     -0.0110020607564400463754_x,
        0.00361899535435807883313_x,   -0.00114372848365374760033_x,    0.000348535422045715577465_x,   -0.000102721081157396443152_x,
        0.0000293532473603933950932_x, -0.00000815028324366917870937_x, 0.00000220302201242754859943_x, -5.80633402855853520120e-7_x,
        1.49432809333646363193e-7_x,   -3.76014741315614158363e-8_x,    9.26135607680473965159e-9_x,    -2.23512306116676688270e-9_x,
        5.29041148647439270690e-10_x,  -1.22915350201179826311e-10_x,   2.805351229942051794324e-11_x,
    },
    {
        // c = 2.75
        0.193662096279068678603_x,      -0.0632376375606348415814_x,     0.0197585929873228642538_x,   -0.00593433789699797658890_x,
        0.00171958188528921431717_x,    -0.000482195084981054886670_x,   0.000131181800530437792944_x, -0.0000346986095778145588783_x,
        0.00000894015604786193900712_x, -0.00000224737343248760591306_x, 5.51975821704204549240e-7_x,  -1.32625440509280618664e-7_x,
        3.12093100506138079858e-8_x,    -7.19997505693733026199e-9_x,    1.62991123486230710933e-9_x,  -3.62362554808798094844e-10_x,
        7.91767761422640435638e-11_x,   -1.70148729903025852992e-11_x,   3.59843060210354822122e-12_x,
    },
    {
        // c = 3.25
        0.166335348426821876763_x,
        -0.0471994023211703749342_x,
        0.0129372908830181582273_x,
        -0.00343547130090757379690_x,
        0.000886004577534271693703_x,
        -0.000222382569568476316946_x,
        0.0000544204088122412212094_x,
        -0.0000130046402653406708616_x,
        0.00000303883198747101022734_x,
        -6.95208068013308360600e-7_x,
        1.55881153285551611078e-7_x,
        -3.42898763336846590176e-8_x,
        7.40650920017941154515e-9_x,
        -1.57211098970793407628e-9_x,
        3.28164069089803685320e-10_x,
        -6.74103686888096131986e-11_x,
        1.36350463563965553031e-11_x,
        -2.71723153300244805454e-12_x,
    },
    {
        // c = 3.75
        0.145589721275038539046_x,
        -0.0364562575327235310536_x,
        0.00887875552732529759451_x,
        -0.00210728287016911004949_x,
        0.000488222382095567454460_x,
        -0.000110579574924292838106_x,
        0.0000245163253764897705208_x,
        -0.00000532667278927319961522_x,
        0.00000113532560417881799092_x,
        -2.37600394133918255390e-7_x,
        4.88648252353249066417e-8_x,
        -9.88314536389997372435e-9_x,
        1.96717168678333419590e-9_x,
        -3.85577159763456998421e-10_x,
        7.44653339529100645455e-11_x,
        -1.41776209920059008500e-11_x,
        2.66240690411099204473e-12_x,
        -4.93364129598785962622e-13_x,
    },
};

struct FractionDepth {
    int From, Depth;
};
// The continued fraction's depth from x = From on, each enough for 2^-72 there.
constexpr FractionDepth ErfcxFraction[] = {
    {4, 33}, {5, 25}, {6, 21}, {8, 16}, {10, 13}, {13, 11}, {17, 10}, {24, 8}, {35, 7}, {50, 6},
};

// factor * erfcx(x + low), erfcx x = e^(x^2) erfc x, for x >= 0.5 and a
// correction `low` far below x's last place: a Taylor series about the
// nearest centre up to 4, and the continued fraction
// sqrt(pi) erfcx x = 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))) from there,
// evaluated from its last level up; 1/sqrt(pi) in two parts, since its
// rounding alone would bias every result by 0.44 ulp.
Extended ErfcxTimes(Extended x, Extended low, Extended factor) {
    if (x < Extended(4)) {
        const auto j = static_cast<std::size_t>(ToInt64((x - Extended(0.5)) * Extended(2)));
        const Extended h = (x - (Extended(0.75) + Extended(0.5) * Extended(static_cast<int>(j)))) + low;
        const int terms = ErfcxTerms[j];
        Extended sum = ErfcxTaylor[j][terms - 1];
        for (int n = terms - 1; n-- > 0;) sum = sum * h + ErfcxTaylor[j][n];
        return factor * sum;
    }
    int depth = ErfcxFraction[0].Depth;
    for (const FractionDepth& level : ErfcxFraction)
        if (x >= Extended(level.From)) depth = level.Depth;
    Extended v = x;
    for (int k = depth; k > 1; --k) v = x + Extended(k) * Extended(0.5) / v;
    v = x + (Extended(0.5) / v + low);
    const Extended scaled = factor / v;
    return scaled * InvSqrtPi + scaled * InvSqrtPiLo;
}

// Beyond this erfc x and the normal tail at x sqrt 2 are below the smallest subnormal.
constexpr int ErfcZeroFrom = 110;

// erfc x for x >= 0.5.
Extended ErfcFromHalf(Extended x) {
    if (x > Extended(ErfcZeroFrom)) return Extended(0);
    const Pair square = Square(x);
    return ErfcxTimes(x, Extended(0), ExpOfSum(-square.Hi, -square.Lo));
}

// P(Z > z + low) for z >= 0, from (z + low)^2 / 2 = Hi + Lo carried exactly.
// The argument of erfcx, (z + low) sqrt(1/2), is carried in two parts too:
// far in the tail erfcx falls as 1/x, so that a rounding of x shows in full.
Extended UpperTailFromSquare(Extended z, Extended low, Pair halfSquare) {
    const Extended x = z * Sqrt1_2;
    if (x < Extended(0.5)) return Extended(0.5) - Extended(0.5) * ErfSeries(x);
    if (x > Extended(ErfcZeroFrom)) return Extended(0);
    const Extended xLow = ProductError(z, Sqrt1_2, x) + (z * Sqrt1_2Lo + low * Sqrt1_2);
    return ErfcxTimes(x, xLow, Extended(0.5) * ExpOfSum(-halfSquare.Hi, -halfSquare.Lo));
}

Pair HalfSquare(Extended z) {
    const Pair square = Square(z);
    return {square.Hi * Extended(0.5), square.Lo * Extended(0.5)};
}

// The density of the standard normal law.
Extended NormalDensity(Extended x) { return InvSqrt2Pi * ExpMinusHalfSquare(x); }

}  // namespace

Extended Erfc(Extended x) {
    if (IsNaN(x)) return x + x;
    if (x >= Extended(0.5)) return ErfcFromHalf(x);
    if (x > Extended(-0.5)) return 1 - ErfSeries(x);
    return 2 - ErfcFromHalf(-x);
}

Extended NormalUpperTail(Extended z) {
    if (IsNaN(z)) return z + z;
    if (IsInf(z)) return SignBit(z) ? Extended(1) : Extended(0);
    const Extended size = Abs(z);
    const Extended tail = UpperTailFromSquare(size, Extended(0), HalfSquare(size));
    return SignBit(z) ? 1 - tail : tail;
}

Extended NormalUpperTailOfRatio(Extended numerator, Extended denominator) {
    const Extended z = numerator / denominator;
    if (!IsFinite(z) || z == 0 || !IsFinite(numerator) || !IsFinite(denominator)) return NormalUpperTail(z);
    // The quotient's rounding error: numerator - z denominator exactly, divided.
    const Extended product = z * denominator;
    const Extended low = ((numerator - product) - ProductError(z, denominator, product)) / denominator;
    const Extended size = Abs(z);
    const Extended lowOfSize = SignBit(z) ? -low : low;
    // (z + low)^2 / 2 = z^2 / 2 + z low, the low part's own square far below.
    Pair half = HalfSquare(size);
    half.Lo = half.Lo + size * lowOfSize;
    const Extended tail = UpperTailFromSquare(size, lowOfSize, half);
    return SignBit(z) ? 1 - tail : tail;
}

namespace {

// arcsin t for 0 <= t <= 0.5: t + t z S(z), z = t^2, S(z) = sum c(k) z^(k-1),
// c(k) = C(2k, k) / (4^k (2k + 1)); to k = 30, the next term below 2^-67 of t.
constexpr Extended AsinTerm(int k) {
    std::uint64_t binomial = 1;  // C(2k, k), exact to k = 30
    for (int i = 1; i <= k; ++i) binomial = binomial * static_cast<std::uint64_t>(k + i) / static_cast<std::uint64_t>(i);
    Extended denominator = Extended(2 * k + 1);
    for (int i = 0; i < k; ++i) denominator = denominator * Extended(4);
    return Extended(binomial) / denominator;
}
constexpr Extended AsinCoefficients[] = {
    AsinTerm(1),  AsinTerm(2),  AsinTerm(3),  AsinTerm(4),  AsinTerm(5),  AsinTerm(6),  AsinTerm(7),  AsinTerm(8),
    AsinTerm(9),  AsinTerm(10), AsinTerm(11), AsinTerm(12), AsinTerm(13), AsinTerm(14), AsinTerm(15), AsinTerm(16),
    AsinTerm(17), AsinTerm(18), AsinTerm(19), AsinTerm(20), AsinTerm(21), AsinTerm(22), AsinTerm(23), AsinTerm(24),
    AsinTerm(25), AsinTerm(26), AsinTerm(27), AsinTerm(28), AsinTerm(29), AsinTerm(30),
};

Extended AsinSeries(Extended t) {
    const Extended z = t * t;
    Extended sum = AsinCoefficients[std::size(AsinCoefficients) - 1];
    for (auto i = std::size(AsinCoefficients) - 1; i-- > 0;) sum = sum * z + AsinCoefficients[i];
    return t + t * (z * sum);
}

// Wichura's AS 241 (PPND16), relative error about 1e-16: the start of
// NormalQuantile's Newton step. Its coefficients as published, each rounded
// to a double.
Extended RationalApproximation(const double (&numerator)[8], const double (&denominator)[8], Extended r) {
    Extended n = numerator[7], d = denominator[7];
    for (int i = 7; i-- > 0;) {
        n = n * r + numerator[i];
        d = d * r + denominator[i];
    }
    return n / d;
}

Extended Ppnd16(Extended p) {
    const Extended q = p - Extended(0.5);
    if (Abs(q) <= Extended(0.425)) {
        constexpr double a[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3, 1.3731693765509461125e+4,
                                 4.5921953931549871457e+4, 6.7265770927008700853e+4, 3.3430575583588128105e+4, 2.5090809287301226727e+3};
        constexpr double b[8] = {1.0,
                                 4.2313330701600911252e+1,
                                 6.8718700749205790830e+2,
                                 5.3941960214247511077e+3,
                                 2.1213794301586595867e+4,
                                 3.9307895800092710610e+4,
                                 2.8729085735721942674e+4,
                                 5.2264952788528545610e+3};
        return q * RationalApproximation(a, b, Extended(0.180625) - q * q);
    }
    Extended r = Sqrt(-Log(q < 0 ? p : 1 - p));
    Extended value;
    if (r <= Extended(5)) {
        constexpr double c[8] = {1.42343711074968357734e0, 4.63033784615654529590e0,  5.76949722146069140550e0,  3.64784832476320460504e0,
                                 1.27045825245236838258e0, 2.41780725177450611770e-1, 2.27238449892691845833e-2, 7.74545014278341407640e-4};
        constexpr double d[8] = {1.0,
                                 2.05319162663775882187e0,
                                 1.67638483018380384940e0,
                                 6.89767334985100004550e-1,
                                 1.48103976427480074590e-1,
                                 1.51986665636164571966e-2,
                                 5.47593808499534494600e-4,
                                 1.05075007164441684324e-9};
        value = RationalApproximation(c, d, r - Extended(1.6));
    } else {
        constexpr double e[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,  1.78482653991729133580e0,
                                 2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                 2.71155556874348757815e-5, 2.01033439929228813265e-7};
        constexpr double f[8] = {1.0,
                                 5.99832206555887937690e-1,
                                 1.36929880922735805310e-1,
                                 1.48753612908506148525e-2,
                                 7.86869131145613259100e-4,
                                 1.84631831751005468180e-5,
                                 1.42151175831644588870e-7,
                                 2.04426310338993978564e-15};
        value = RationalApproximation(e, f, r - Extended(5));
    }
    return q < 0 ? -value : value;
}

}  // namespace

Extended Asin(Extended x) {
    if (IsNaN(x)) return x + x;
    const Extended t = Abs(x);
    if (t > Extended(1)) return DefaultNaN();
    Extended result;
    if (t <= Extended(0.5)) {
        result = AsinSeries(t);
    } else {
        // arcsin t = pi/2 - 2 arcsin sqrt((1 - t)/2); 1 - t is exact here.
        result = Pi * Extended(0.5) - Extended(2) * AsinSeries(Sqrt((1 - t) * Extended(0.5)));
    }
    return SignBit(x) ? -result : result;
}

// AS 241, then one Newton step on P(Z < x) - p: its error is of the order of
// the start's squared, so what remains is that of the tail, a few ulp.
Extended NormalQuantile(Extended p) {
    if (!(p >= 0 && p <= 1)) return IsNaN(p) ? p + p : DefaultNaN();
    if (p == 0) return -PlusInfinity();
    if (p == 1) return PlusInfinity();
    const Extended x = Ppnd16(p);
    // P(Z < x) - p: near the median as erf(x / sqrt 2) / 2 - (p - 1/2), whose
    // error shrinks with x; beyond, from the smaller tail (1 - p is exact for
    // p >= 1/2).
    const Extended scaled = x * Sqrt1_2;
    Extended residual;
    if (Abs(scaled) < Extended(0.5))
        residual = Extended(0.5) * ErfSeries(scaled) - (p - Extended(0.5));
    else
        residual = x < 0 ? NormalUpperTail(-x) - p : (1 - p) - NormalUpperTail(x);
    const Extended density = NormalDensity(x);
    if (!(density > 0)) return x;
    return x - residual / density;
}

}  // namespace brv
