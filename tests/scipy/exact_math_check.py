#!/usr/bin/python3
"""Holds the elementary functions of stats/ExactMath to their stated accuracy.

Usage: exact_math_check.py PATH_TO_exact_math_tool

Generates seeded random arguments over each function's whole range (and
densely where the shares, the normal scores and the p-values of the program
fall), runs the tool once on all of them, and measures each result against the
value computed with 60 decimal digits (tests/tools/exact_reference.py), in
units in the last place of the 64-bit significand. Fails when any function
goes past its bound, and prints the largest error of each.
"""
import math
import os
import random
import sys
from fractions import Fraction

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402
import exact_reference as ref  # noqa: E402

SEED = 20261217

# Largest error allowed, in ulp of the exact value (as stats/ExactMath.h states).
BOUNDS = {"exp": 1.0, "log": 1.0, "erfc": 3.0, "tail": 3.0, "tailratio": 3.0, "quantile": 3.0, "asin": 2.0}


def bits(v):
    return ref.from_fraction(v)


def random_extended(rng, low_exponent, high_exponent, negative=False):
    """A value with a random 64-bit significand and a binary exponent in the range."""
    significand = rng.getrandbits(63) | (1 << 63)
    value = Fraction(significand) * Fraction(2) ** (rng.randint(low_exponent, high_exponent) - 63)
    return -value if negative else value


def uniform(rng, low, high):
    """A random value in [low, high] (70 random bits, rounded to the format later)."""
    return Fraction(low) + (Fraction(high) - Fraction(low)) * Fraction(rng.getrandbits(70), 1 << 70)


def arguments(rng):
    calls = []
    # e^x: the whole range, the range of the normal tails, small and tiny arguments.
    calls += [("exp", uniform(rng, -11400, 11357)) for _ in range(400)]
    calls += [("exp", uniform(rng, -800, 5)) for _ in range(1500)]
    calls += [("exp", random_extended(rng, -70, -2, rng.random() < 0.5)) for _ in range(400)]
    # ln x: every binade, subnormals, and close to 1 where the result is small.
    calls += [("log", random_extended(rng, -16440, 16383)) for _ in range(600)]
    calls += [("log", ref.to_fraction("0000:%016X" % rng.getrandbits(62))) for _ in range(50)]
    calls += [("log", 1 + random_extended(rng, -64, -2, rng.random() < 0.5)) for _ in range(900)]
    calls += [("log", uniform(rng, Fraction(1, 100), 30)) for _ in range(500)]
    # erfc: each method's range and the edges between them, far into the tail.
    calls += [("erfc", uniform(rng, -6, 6)) for _ in range(900)]
    calls += [("erfc", uniform(rng, 4, 27)) for _ in range(300)]
    calls += [("erfc", uniform(rng, 27, 106)) for _ in range(80)]
    calls += [("erfc", Fraction(edge) + d * Fraction(1, 2 ** 60)) for edge in (Fraction(1, 2), 4, 5, 6, 8) for d in (-1, 0, 1)]
    # The normal tail: the shares' range, and its own edges.
    calls += [("tail", uniform(rng, -8, 40)) for _ in range(600)]
    calls += [("tail", uniform(rng, 40, 150)) for _ in range(60)]
    # The tail of a ratio as the shares take it: distance and S as doubles.
    for _ in range(600):
        sd = Fraction(rng.uniform(0.001, 0.5))
        distance = Fraction(rng.uniform(-3, 40)) * sd
        calls += [("tailratio", Fraction(float(distance)), Fraction(float(sd)))]
    # The quantile: the normal scores of samples of 3 to 60, and the tails.
    for n in range(3, 61):
        for i in range(1, n // 2 + 1):
            calls.append(("quantile", ref.to_fraction(bits((Fraction(i) - Fraction(3, 8)) / (n + Fraction(1, 4))))))
    calls += [("quantile", uniform(rng, Fraction(1, 100), Fraction(99, 100))) for _ in range(150)]
    calls += [("quantile", random_extended(rng, -1000, -8)) for _ in range(100)]
    calls += [("quantile", 1 - random_extended(rng, -60, -8)) for _ in range(50)]
    # arcsin over [-1, 1] and the small arguments of the n = 3 p-value.
    calls += [("asin", uniform(rng, -1, 1)) for _ in range(400)]
    calls += [("asin", random_extended(rng, -40, -2)) for _ in range(100)]
    return calls


def reference(call):
    name, args = call[0], call[1:]
    x = args[0]
    if name == "exp":
        return ref.exp(x) if x > -11450 else Fraction(0)
    if name == "log":
        return ref.log(x)
    if name == "erfc":
        return ref.erfc(x)
    if name == "tail":
        return ref.normal_upper_tail(x)
    if name == "tailratio":
        return ref.normal_upper_tail(args[0] / args[1])
    if name == "quantile":
        return ref.normal_quantile(x)
    if name == "asin":
        return ref.asin(x)
    raise ValueError(name)


def error(ours, exact):
    """The error in ulp; 0 where the exact value rounds to the same bits."""
    if ours == bits(exact):
        return 0.0
    if exact == 0 or ours.startswith("7FFF") or ours.startswith("FFFF"):
        return math.inf
    return abs(ref.ulps_off(ours, exact))


def main():
    tool = sys.argv[1]
    rng = random.Random(SEED)
    # Every argument as the extended value the tool reads.
    calls = [(call[0],) + tuple(ref.to_fraction(bits(a)) for a in call[1:]) for call in arguments(rng)]
    text = "".join(call[0] + " " + " ".join(bits(a) for a in call[1:]) + "\n" for call in calls)
    results = checks.tool_lines([tool], text, len(calls))
    worst, failures = {}, []
    for call, ours in zip(calls, results):
        name = call[0]
        exact = reference(call)
        off = error(ours, exact)
        if off > worst.get(name, (-1, None))[0]:
            worst[name] = (off, call)
        if off > BOUNDS[name]:
            failures.append(f"{name}({', '.join(bits(a) for a in call[1:])}) = {ours}, exact {bits(exact)}: {off:.2f} ulp")
    counts = {name: sum(1 for c in calls if c[0] == name) for name in BOUNDS}
    summary = "largest error in ulp: " + ", ".join(f"{name} {worst[name][0]:.2f} ({counts[name]} arguments)" for name in BOUNDS)
    return checks.finish(failures, summary, most=20)


if __name__ == "__main__":
    sys.exit(main())
