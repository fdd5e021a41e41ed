#!/usr/bin/python3
"""Prints the constants of stats/ExactMath.cpp as the bits of the x87 80-bit
extended format's _x literals: decimals that round once to the correctly
rounded value of each, so that every build reads the same bits whatever its
long double is.

    /usr/bin/python3 tests/tools/exact_math_constants.py

The Taylor coefficients of erfcx(x) = e^(x^2) erfc x about the centres c
follow from erfcx' = 2 x erfcx - 2/sqrt(pi): q0 = erfcx(c),
q1 = 2 c q0 - 2/sqrt(pi), (n + 1) q(n+1) = 2 c q(n) + 2 q(n-1), carried in
120 digits; each series is cut where the terms left over |x - c| <= RADIUS
add less than 2^-72 of its value. The continued fraction's depth for x from
each threshold on is the least that gives erfcx to 2^-72 there (it converges
faster as x grows).
"""
from decimal import Decimal, localcontext
from fractions import Fraction

import exact_reference as ref

CENTRES = [Fraction(3, 4) + Fraction(j, 2) for j in range(7)]  # 0.75 .. 3.75
RADIUS = Fraction(1, 4)
TOLERANCE = Fraction(1, 2 ** 72)
FRACTION_FROM = [4, 5, 6, 8, 10, 13, 17, 24, 35, 50]


def literal(v):
    """The shortest decimal of 21 digits or more that rounds to the same
    extended value as v, as an _x literal."""
    target = ref.from_fraction(v)
    for digits in range(21, 40):
        with localcontext() as ctx:
            ctx.prec = digits
            text = "%s" % (+ref.to_decimal(v, 80))
        text = text.replace("E", "e")
        if ref.from_fraction(Fraction(Decimal(text))) == target:
            return text + "_x"
    raise RuntimeError("no decimal for %s" % target)


def constant(name, v, text):
    print("constexpr Extended %s = %s;  // %s" % (name, literal(v), text))


def taylor(c):
    with localcontext() as ctx:
        ctx.prec = 120
        cd = ref.to_decimal(c, 120)
        q = [ref.to_decimal(ref.erfcx(c), 120)]
        q.append(2 * cd * q[0] - 2 / ref.PI.sqrt())
        for n in range(1, 40):
            q.append((2 * cd * q[n] + 2 * q[n - 1]) / (n + 1))
        q = [Fraction(v) for v in q]
    r = RADIUS
    for count in range(2, 40):
        tail = sum(abs(q[n]) * r ** n for n in range(count, 40))
        if tail < TOLERANCE * q[0] / 2:
            return q[:count]
    raise RuntimeError("no convergence")


def levels(x):
    exact = ref.erfcx(x) * Fraction(ref.PI.sqrt())
    for n in range(1, 400):
        v = Fraction(x)
        for k in range(n, 0, -1):
            v = Fraction(x) + Fraction(k, 2) / v
        if abs(1 / v / exact - 1) < TOLERANCE:
            return n
    raise RuntimeError("no convergence")


def main():
    with localcontext() as ctx:
        ctx.prec = 100
        ln2 = Fraction(Decimal(2).ln())
        pi = Fraction(ref.PI)
        sqrt_pi = Fraction(ref.PI.sqrt())
        sqrt2 = Fraction(Decimal(2).sqrt())
        sqrt_2pi = Fraction((2 * ref.PI).sqrt())
    ln2_hi = Fraction(round(ln2 * 2 ** 47), 2 ** 47)
    constant("Ln2Hi", ln2_hi, "ln 2 rounded at 2^-47: k Ln2Hi is exact for |k| < 2^17")
    constant("Ln2Lo", ln2 - ln2_hi, "ln 2 - Ln2Hi")
    constant("InvLn2", 1 / ln2, "1 / ln 2")
    constant("Pi", pi, "pi")
    two_over_sqrt_pi_hi = ref.to_fraction(ref.from_fraction(2 / sqrt_pi))
    constant("TwoOverSqrtPi", 2 / sqrt_pi, "2 / sqrt(pi)")
    constant("TwoOverSqrtPiLo", 2 / sqrt_pi - two_over_sqrt_pi_hi, "2 / sqrt(pi) - TwoOverSqrtPi")
    inv_sqrt_pi_hi = ref.to_fraction(ref.from_fraction(1 / sqrt_pi))
    constant("InvSqrtPi", 1 / sqrt_pi, "1 / sqrt(pi)")
    constant("InvSqrtPiLo", 1 / sqrt_pi - inv_sqrt_pi_hi, "1 / sqrt(pi) - InvSqrtPi")
    sqrt1_2_hi = ref.to_fraction(ref.from_fraction(1 / sqrt2))
    constant("Sqrt1_2", 1 / sqrt2, "sqrt(1/2)")
    constant("Sqrt1_2Lo", 1 / sqrt2 - sqrt1_2_hi, "sqrt(1/2) - Sqrt1_2")
    constant("InvSqrt2Pi", 1 / sqrt_2pi, "1 / sqrt(2 pi)")
    print()
    print("// stats/ShapiroWilk.cpp and stats/Capability.cpp")
    constant("SixOverPi", 6 / pi, "6 / pi")
    constant("Z975", ref.normal_quantile(Fraction(39, 40)), "the 97.5 % quantile of the standard normal law")
    print()
    tables = [taylor(c) for c in CENTRES]
    width = max(len(t) for t in tables)
    print("// erfcx(c + h) = sum q[n] h^n, c = %s, |h| <= %s" % (", ".join(str(float(c)) for c in CENTRES), float(RADIUS)))
    print("constexpr int ErfcxTerms[] = {%s};" % ", ".join(str(len(t)) for t in tables))
    print("constexpr Extended ErfcxTaylor[][%d] = {" % width)
    for c, t in zip(CENTRES, tables):
        print("    {  // c = %s" % float(c))
        for q in t:
            print("        %s," % literal(q))
        print("    },")
    print("};")
    print()
    print("// The continued fraction's depth from x = From on.")
    print("constexpr FractionDepth ErfcxFraction[] = {")
    for x in FRACTION_FROM:
        print("    {%d, %d}," % (x, levels(x)))
    print("};")


if __name__ == "__main__":
    main()
