#!/usr/bin/python3
"""Compares our Shapiro-Wilk W and p-value with scipy.stats.shapiro.

Usage: shapiro_wilk_check.py PATH_TO_shapiro_wilk_tool

Generates seeded random batches of 15..25 sizes of the kinds a workshop
measures (normal, skewed, uniform, rounded to 0.01 mm with ties, a few far
from normal), runs the tool once on all of them and requires W and p to agree
with SciPy to 1e-4 relative. SciPy's routine works in single precision, so
the tolerance covers its rounding, not ours.
"""
import math
import os
import random
import sys

from scipy import stats

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402

SEED = 20240615
BATCHES = 1200
# Besides the 15..25 sizes of a batch: sample sizes in the other branches of
# the p-value (4..11) and beyond 25, so the routine holds for any n. n = 3 is
# left out: its exact p-value near W = 3/4 is below SciPy's single precision.
OTHER_SIZES = list(range(4, 15)) + list(range(26, 61, 2))
OTHER_BATCHES = 200
TOLERANCE = 1e-4


def rounded(values):
    return [round(v, 2) for v in values]


def normal(rng, n):
    return [rng.gauss(20.4, rng.uniform(0.02, 0.3)) for _ in range(n)]


def skewed(rng, n):
    base, scale = rng.uniform(19.5, 20.5), rng.uniform(0.02, 0.2)
    if rng.random() < 0.5:
        return [base + scale * rng.lognormvariate(0, rng.uniform(0.3, 1.0)) for _ in range(n)]
    return [base - scale * rng.expovariate(1) for _ in range(n)]


def uniform(rng, n):
    low = rng.uniform(19.8, 20.2)
    return [rng.uniform(low, low + rng.uniform(0.1, 0.8)) for _ in range(n)]


def bimodal(rng, n):
    gap = rng.uniform(0.2, 1.0)
    return [rng.gauss(20.0 + gap * rng.randrange(2), 0.05) for _ in range(n)]


def outliers(rng, n):
    sizes = [rng.gauss(20.35, 0.05) for _ in range(n)]
    for i in rng.sample(range(n), rng.randint(1, 3)):
        sizes[i] += rng.choice((-1, 1)) * rng.uniform(0.5, 5.0)
    return sizes


def coarse(rng, n):
    # Few distinct sizes: many ties, as with a coarse gauge.
    return [20.0 + 0.05 * rng.randint(0, rng.randint(2, 4)) for _ in range(n)]


KINDS = (
    (normal, 0.30, True),
    (normal, 0.15, False),
    (skewed, 0.15, True),
    (uniform, 0.10, True),
    (bimodal, 0.10, False),
    (outliers, 0.10, True),
    (coarse, 0.10, False),
)


def batches(rng, count, sample_size):
    weights = [w for _, w, _ in KINDS]
    out = []
    while len(out) < count:
        make, _, round_them = rng.choices(KINDS, weights)[0]
        sizes = make(rng, sample_size())
        if round_them:
            sizes = rounded(sizes)
        if max(sizes) > min(sizes):  # all equal is undefined; unit tests cover it
            out.append(sizes)
    return out


def relative(ours, theirs):
    return abs(ours - theirs) / abs(theirs)


def main():
    tool = sys.argv[1]
    rng = random.Random(SEED)
    data = batches(rng, BATCHES, lambda: rng.randint(15, 25))
    data += batches(rng, OTHER_BATCHES, lambda: rng.choice(OTHER_SIZES))
    text = "".join(" ".join(repr(v) for v in sizes) + "\n" for sizes in data)
    lines = checks.tool_lines([tool], text, len(data))
    failures, worst_w, worst_p, smallest_p = [], 0.0, 0.0, 1.0
    for sizes, line in zip(data, lines):
        w, p = (float(t) for t in line.split())
        ref = stats.shapiro(sizes)
        rw, rp = relative(w, ref.statistic), relative(p, ref.pvalue)
        worst_w, worst_p, smallest_p = max(worst_w, rw), max(worst_p, rp), min(smallest_p, ref.pvalue)
        if not (math.isfinite(w) and math.isfinite(p)) or rw > TOLERANCE or rp > TOLERANCE:
            failures.append(f"n={len(sizes)} ours W={w!r} p={p!r} scipy W={ref.statistic!r} p={ref.pvalue!r}\n  {sizes}")
    summary = (f"{len(data)} batches ({BATCHES} of 15..25 sizes); largest relative difference W {worst_w:.2e}, p {worst_p:.2e}; "
               f"smallest p {smallest_p:.2e}; a problem is a difference beyond {TOLERANCE}")
    return checks.finish(failures, summary, most=10)


if __name__ == "__main__":
    sys.exit(main())
