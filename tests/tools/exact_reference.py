"""High-precision reference values for the x87 80-bit extended format.

Everything here is computed with Python's decimal module far beyond the
format's 64 bits and rounded once, so that the program's elementary functions
(stats/ExactMath.cpp) can be held to the correctly rounded result: exp and ln
come correctly rounded from decimal itself; erfc from its Maclaurin series in
enough digits to absorb the cancellation, or from its continued fraction in
the tail; the normal quantile by Newton's method on that erfc.

An extended value is written as its bits "SSSS:MMMMMMMMMMMMMMMM" (sign and
15-bit exponent, 64-bit significand with the integer bit).
"""
import math
from decimal import Decimal, localcontext
from fractions import Fraction

BIAS = 16383
DIGITS = 60  # working precision of the references, in decimal digits


def _pi(digits):
    # The series of the decimal module's documentation.
    with localcontext() as ctx:
        ctx.prec = digits + 5
        three = Decimal(3)
        lasts, t, s, n, na, d, da = 0, three, 3, 1, 0, 0, 24
        while s != lasts:
            lasts = s
            n, na = n + na, na + 8
            d, da = d + da, da + 32
            t = (t * n) / d
            s += t
    return s


PI = _pi(200)


# --- the format ------------------------------------------------------------

def to_fraction(bits):
    """The exact value of "SSSS:MMMMMMMMMMMMMMMM" (finite values only)."""
    se, m = (int(part, 16) for part in bits.split(":"))
    sign = -1 if se & 0x8000 else 1
    e = se & 0x7FFF
    if e == 0x7FFF:
        raise ValueError("not finite: " + bits)
    return sign * Fraction(m) * Fraction(2) ** ((e if e else 1) - BIAS - 63)


def _binade(v):
    """e with 2^e <= |v| < 2^(e+1), v a non-zero Fraction."""
    v = abs(v)
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    return e


def from_fraction(v):
    """v rounded to nearest (ties to even) into the format, as bits."""
    v = Fraction(v)
    if v == 0:
        return "0000:0000000000000000"
    sign = 0x8000 if v < 0 else 0
    e = max(_binade(v), 1 - BIAS)  # subnormals share the smallest exponent
    scaled = abs(v) / Fraction(2) ** (e - 63)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m & 1):
        m += 1
    if m == 1 << 64:
        m, e = 1 << 63, e + 1
    if e + BIAS >= 0x7FFF:
        return "%04X:%016X" % (sign | 0x7FFF, 1 << 63)
    biased = e + BIAS if m >> 63 else 0
    return "%04X:%016X" % (sign | biased, m)


def ulp(v):
    """The unit in the last place of the format at v (a non-zero Fraction)."""
    return Fraction(2) ** (max(_binade(v), 1 - BIAS) - 63)


def ulps_off(bits, exact):
    """How many units in the last place of the exact value `bits` lies from it."""
    return float((to_fraction(bits) - Fraction(exact)) / ulp(Fraction(exact)))


def to_decimal(v, digits=DIGITS):
    v = Fraction(v)
    with localcontext() as ctx:
        ctx.prec = digits
        return Decimal(v.numerator) / Decimal(v.denominator)


def _fraction(d):
    return Fraction(d)


# --- the functions ---------------------------------------------------------

def exp(x):
    with localcontext() as ctx:
        ctx.prec = DIGITS
        return Fraction(to_decimal(x).exp())


def log(x):
    with localcontext() as ctx:
        ctx.prec = DIGITS
        return Fraction(to_decimal(x).ln())


def _erfc_series(x):
    # erfc x = 1 - 2/sqrt(pi) sum (-1)^n x^(2n+1) / (n! (2n+1)); the terms grow
    # to about e^(x^2) while the result is about e^(-x^2), so the digits
    # carried grow with x^2.
    with localcontext() as ctx:
        x2f = float(x) ** 2
        ctx.prec = DIGITS + int(x2f * 0.87) + 20
        xd = to_decimal(x, ctx.prec)
        x2 = xd * xd
        term, total, n = xd, xd, 0
        limit = Decimal(10) ** (-ctx.prec - 5)
        while True:
            n += 1
            term = -term * x2 / n
            t = term / (2 * n + 1)
            total += t
            if abs(t) < limit:
                break
        return Fraction(1 - 2 / PI.sqrt() * total)


def _erfcx_fraction(x, levels):
    # sqrt(pi) e^(x^2) erfc x = 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))), cut after `levels`.
    with localcontext() as ctx:
        ctx.prec = DIGITS + 20
        xd = to_decimal(x, ctx.prec)
        v = xd
        for k in range(levels, 0, -1):
            v = xd + Decimal(k) / 2 / v
        return 1 / (v * PI.sqrt())


def erfcx(x):
    """e^(x^2) erfc x."""
    x = Fraction(x)
    if x < 3:
        with localcontext() as ctx:
            ctx.prec = DIGITS + 10
            return Fraction(to_decimal(_erfc_series(x), ctx.prec) * to_decimal(x * x, ctx.prec).exp())
    levels = 50
    previous = _erfcx_fraction(x, levels)
    while True:
        levels *= 2
        current = _erfcx_fraction(x, levels)
        with localcontext() as ctx:
            ctx.prec = DIGITS
            if abs(current / previous - 1) < Decimal(10) ** (5 - DIGITS):
                return Fraction(current)
        previous = current


def erfc(x):
    x = Fraction(x)
    if x < 0:
        return 2 - erfc(-x)
    if x < 3:
        return _erfc_series(x)
    with localcontext() as ctx:
        ctx.prec = DIGITS + 10
        return Fraction(to_decimal(erfcx(x), ctx.prec) * (-to_decimal(x * x, ctx.prec)).exp())


def normal_upper_tail(z):
    """P(Z > z) for a standard normal Z."""
    with localcontext() as ctx:
        ctx.prec = DIGITS + 10
        return erfc(Fraction(to_decimal(z, ctx.prec) / Decimal(2).sqrt())) / 2


def normal_density(z):
    with localcontext() as ctx:
        ctx.prec = DIGITS + 10
        zd = to_decimal(z, ctx.prec)
        return Fraction((-zd * zd / 2).exp() / (2 * PI).sqrt())


def normal_quantile(p):
    """x with P(Z < x) = p, 0 < p < 1, by Newton's method from a rough start."""
    p = Fraction(p)
    from scipy.special import ndtri  # a start within 1e-15; Newton does the rest
    if p > Fraction(1, 2):
        x = -Fraction(float(ndtri(float(1 - p))))
    else:
        x = Fraction(float(ndtri(float(p)))) if float(p) > 0 else Fraction(-38)
    for _ in range(8):
        step = (normal_upper_tail(-x) - p) / normal_density(x)
        x -= step
        if step == 0 or abs(step) < abs(x) * Fraction(1, 10 ** (DIGITS - 5)) + Fraction(1, 10 ** (DIGITS + 20)):
            break
    return x


def asin(x):
    """arcsin x for |x| <= 1: Newton's method on sin up to 1/2, beyond from
    arcsin x = pi/2 - 2 arcsin sqrt((1 - x)/2), where sin's slope vanishes."""
    x = Fraction(x)
    if abs(x) > Fraction(1, 2):
        with localcontext() as ctx:
            ctx.prec = DIGITS + 10
            half = to_decimal((1 - abs(x)) / 2, ctx.prec).sqrt()
            value = PI / 2 - 2 * to_decimal(asin(Fraction(half)), ctx.prec)
            return Fraction(value) if x > 0 else -Fraction(value)
    with localcontext() as ctx:
        ctx.prec = DIGITS + 10
        xd = to_decimal(x, ctx.prec)
        y = Decimal(math.asin(float(x)))
        for _ in range(10):
            s, c = _sin_cos(y, ctx.prec)
            y -= (s - xd) / c
        return Fraction(y)


def _sin_cos(y, prec):
    with localcontext() as ctx:
        ctx.prec = prec + 5
        s, c, term, n = Decimal(0), Decimal(0), Decimal(1), 0
        while True:
            if n % 4 == 0:
                c += term
            elif n % 4 == 1:
                s += term
            elif n % 4 == 2:
                c -= term
            else:
                s -= term
            n += 1
            term = term * y / n
            if abs(term) < Decimal(10) ** (-prec - 5):
                break
        return s, c


# --- Shapiro-Wilk with Royston's approximations, in exact arithmetic --------

def _poly(coefficients, x):
    total = Fraction(0)
    for c in reversed(coefficients):
        total = total * x + Fraction(Decimal(c))
    return total


def _sqrt(v):
    with localcontext() as ctx:
        ctx.prec = DIGITS + 10
        return Fraction(to_decimal(v, ctx.prec).sqrt())


_COEFFICIENTS = {}


def _shapiro_wilk_coefficients(n):
    if n in _COEFFICIENTS:
        return _COEFFICIENTS[n]
    half = n // 2
    if n == 3:
        a = [_sqrt(Fraction(1, 2))]
    else:
        m = [-normal_quantile((i + 1 - Fraction(3, 8)) / (n + Fraction(1, 4))) for i in range(half)]
        sum_squares = 2 * sum(v * v for v in m)
        norm = _sqrt(sum_squares)
        u = 1 / _sqrt(n)
        a = [Fraction(0)] * half
        a[0] = m[0] / norm + _poly(["0", "0.221157", "-0.147981", "-2.071190", "4.434685", "-2.706056"], u)
        rest, rest_of_a, first = sum_squares - 2 * m[0] ** 2, 1 - 2 * a[0] ** 2, 1
        if n > 5:
            a[1] = m[1] / norm + _poly(["0", "0.042981", "-0.293762", "-1.752461", "5.682633", "-3.582633"], u)
            rest, rest_of_a, first = rest - 2 * m[1] ** 2, rest_of_a - 2 * a[1] ** 2, 2
        scale = _sqrt(rest / rest_of_a)
        for i in range(first, half):
            a[i] = m[i] / scale
    _COEFFICIENTS[n] = a
    return a


def shapiro_wilk(sample):
    """(W, p) of Royston's algorithm (1992, 1995) for a sample of doubles,
    every step exact or to 60 digits: the normal scores by the quantile
    above rather than an approximation of it."""
    x = sorted(Fraction(v) for v in sample)
    n = len(x)
    mean = sum(x) / n
    squares = sum((v - mean) ** 2 for v in x)
    a = _shapiro_wilk_coefficients(n)
    product = sum(a[i] * (x[n - 1 - i] - x[i]) for i in range(len(a)))
    a_squares = 2 * sum(v * v for v in a)
    one_minus_w = 1 - product * product / (a_squares * squares)
    w = 1 - one_minus_w
    if n == 3:
        with localcontext() as ctx:
            ctx.prec = DIGITS + 10
            p = 1 - 6 / PI * to_decimal(asin(_sqrt(one_minus_w)), ctx.prec)
        return w, min(max(Fraction(p), Fraction(0)), Fraction(1))
    y = log(one_minus_w)
    if n <= 11:
        gamma = _poly(["-2.273", "0.459"], n)
        if y >= gamma:
            return w, Fraction(0)
        m = _poly(["0.5440", "-0.39978", "0.025054", "-0.0006714"], n)
        sd = exp(_poly(["1.3822", "-0.77857", "0.062767", "-0.0020322"], n))
        return w, normal_upper_tail((-log(gamma - y) - m) / sd)
    u = log(n)
    m = _poly(["-1.5861", "-0.31082", "-0.083751", "0.0038915"], u)
    sd = exp(_poly(["-0.4803", "-0.082676", "0.0030302"], u))
    return w, normal_upper_tail((y - m) / sd)


FUNCTIONS = {
    "exp": exp,
    "log": log,
    "erfc": erfc,
    "asin": asin,
    "tail": normal_upper_tail,
    "tailratio": lambda a, b: normal_upper_tail(a / b),
    "quantile": normal_quantile,
}


def main(argv):
    """exact_reference.py FUNCTION BITS [BITS]: the exact result rounded once, as bits."""
    function = FUNCTIONS[argv[1]]
    print(from_fraction(function(*(to_fraction(a) for a in argv[2:]))))


if __name__ == "__main__":
    import sys

    main(sys.argv)
