#!/usr/bin/python3
"""Recomputes brv-report --control-charts with numpy and scipy.

Usage: series_check.py PATH_TO_brv-report

Writes a seeded random file of batches the way a workshop's log holds them
(several series by their limit sizes, interleaved; 15..25 sizes a batch; drifts,
shifts and outliers so that the rules fire; stage lines; a refused row inside a
series), runs brv-report --control-charts --format json on it, and recomputes
every figure from the sizes in the file, apart from the program: batch means and
S (numpy), c4 from the gamma function (scipy.special), the grand mean, the
within sigma, the limits and z, Nelson's rules (written here window by window),
Cp, Cpk, Pp, Ppk, and the intervals: Bissell's exactly, Cp's and Pp's against
scipy's exact chi-square quantiles (the program's Wilson-Hilferty approximation
is within 0.2 % of them at these degrees of freedom).
"""
import json
import math
import os
import random
import sys
import tempfile

import numpy as np
from scipy import special, stats

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402

SEED = 20250301
RELATIVE = 1e-11  # the program computes in 80-bit extended, we in doubles
INTERVAL = 2e-3


def c4(n):
    return math.sqrt(2.0 / (n - 1)) * math.exp(special.gammaln(n / 2) - special.gammaln((n - 1) / 2))


def comma(value):
    return f"{value:.3f}".replace(".", ",")


def make_file(rng, path):
    """Returns the batches taken, in file order: (limits, stage, sizes, line, identification)."""
    plans = []
    for k, count in enumerate([1, 2, 7, 30, 60, 140, 25]):
        low = round(rng.uniform(10, 60), 3)
        tolerance = round(rng.uniform(0.02, 0.2), 3)
        plans.append({"low": low, "high": round(low + tolerance, 3), "count": count, "centre": low + tolerance * rng.uniform(0.35, 0.65),
                      "spread": tolerance * rng.uniform(0.06, 0.2), "drift": rng.choice([0, 0, 1]), "done": 0})
    # One series' limits once more, written another way: the same numbers are the same series.
    order = [k for k, plan in enumerate(plans) for _ in range(plan["count"])]
    rng.shuffle(order)
    lines = ["# control chart check", "Партія;Dmin;Dmax;" + ";".join(f"D{i}" for i in range(1, 26))]
    taken = []
    stage = ""
    for position, k in enumerate(order):
        if position in (len(order) // 3, 2 * len(order) // 3):
            stage = "після заміни різця" if not stage else "друга зміна"
            lines.append(f"#stage: {stage}")
        plan = plans[k]
        plan["done"] += 1
        n = rng.randint(15, 25)
        centre = plan["centre"] + (plan["drift"] * plan["spread"] * 0.04 * plan["done"])
        if rng.random() < 0.05:
            centre += rng.choice([-1, 1]) * plan["spread"] * rng.uniform(0.8, 2.0)
        spread = plan["spread"] * (3.0 if rng.random() < 0.03 else 1.0)
        sizes = [round(rng.gauss(centre, spread), 3) for _ in range(n)]
        identification = f"Вал {k + 1}, партія {plan['done']}"
        low_text = comma(plan["low"]) if position % 5 else f"{plan['low']:.4f}"  # 20,000 and 20.0000 are one number
        lines.append(";".join([identification, low_text, comma(plan["high"])] + [comma(x) for x in sizes]))
        taken.append(((plan["low"], plan["high"]), stage, sizes, len(lines), identification))
        if position == len(order) // 2:
            lines.append("Зіпсований рядок;" + comma(plan["low"]) + ";" + comma(plan["high"]) + ";" + ";".join(["20,0"] * 14))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return taken


def rules_at(z, means, i):
    """Nelson's rules met by the run ending at point i, by looking at the windows themselves."""
    met = []

    def window(length):
        return range(i - length + 1, i + 1) if i + 1 >= length else None

    if abs(z[i]) > 3:
        met.append(1)
    w = window(9)
    if w and (all(z[j] > 0 for j in w) or all(z[j] < 0 for j in w)):
        met.append(2)
    w = window(6)
    if w and (all(means[j] > means[j - 1] for j in list(w)[1:]) or all(means[j] < means[j - 1] for j in list(w)[1:])):
        met.append(3)
    w = window(14)
    if w:
        d = [means[j] - means[j - 1] for j in list(w)[1:]]
        if all(x != 0 for x in d) and all(d[j] * d[j - 1] < 0 for j in range(1, len(d))):
            met.append(4)
    w = window(3)
    if w and (sum(z[j] > 2 for j in w) >= 2 or sum(z[j] < -2 for j in w) >= 2):
        met.append(5)
    w = window(5)
    if w and (sum(z[j] > 1 for j in w) >= 4 or sum(z[j] < -1 for j in w) >= 4):
        met.append(6)
    w = window(15)
    if w and all(abs(z[j]) < 1 for j in w):
        met.append(7)
    w = window(8)
    if w and all(abs(z[j]) > 1 for j in w):
        met.append(8)
    return met


class Checker:
    def __init__(self):
        self.problems = []
        self.checked = 0

    def close(self, what, actual, expected, tolerance=RELATIVE):
        self.checked += 1
        if actual is None or expected is None or not math.isfinite(expected):
            if actual is not None or (expected is not None and math.isfinite(expected)):
                self.fail(f"{what}: {actual} vs {expected}")
            return
        if abs(actual - expected) > tolerance * max(abs(expected), 1e-300):
            self.fail(f"{what}: {actual!r} vs {expected!r}")

    def equal(self, what, actual, expected):
        self.checked += 1
        if actual != expected:
            self.fail(f"{what}: {actual!r} vs {expected!r}")

    def fail(self, message):
        self.problems.append(message)


def check_stage(check, name, low, high, members, stage_json, points_json):
    ns = np.array([len(sizes) for sizes in members], dtype=float)
    means = [float(np.mean(sizes)) for sizes in members]
    sds = [float(np.std(sizes, ddof=1)) for sizes in members]
    for k, point in enumerate(points_json):
        check.close(f"{name} point {k} mean", point["mean"], means[k], 1e-14)
        check.close(f"{name} point {k} S", point["S"], sds[k], 1e-12)
    # From here on the program's batch figures (its own exact means and S).
    means = [p["mean"] for p in points_json]
    sds = [p["S"] for p in points_json]
    grand = float(np.sum(ns * means) / np.sum(ns))
    check.close(f"{name} grand mean", stage_json["grandMean"], grand)
    everything = np.concatenate([np.array(sizes, dtype=float) for sizes in members])
    overall = math.sqrt(float(np.sum((everything - grand) ** 2)) / (len(everything) - 1))
    check.close(f"{name} overall S", stage_json["sigmaOverall"], overall, 1e-9)
    pp = (high - low) / (6 * overall)
    ppk = min(high - grand, grand - low) / (3 * overall)
    check.close(f"{name} Pp", stage_json["Pp"], pp, 1e-9)
    check.close(f"{name} Ppk", stage_json["Ppk"], ppk, 1e-9)
    big_n = len(everything)
    check.close(f"{name} Pp low", stage_json["PpLow95"], pp * math.sqrt(stats.chi2.ppf(0.025, big_n - 1) / (big_n - 1)), INTERVAL)
    check.close(f"{name} Pp high", stage_json["PpHigh95"], pp * math.sqrt(stats.chi2.ppf(0.975, big_n - 1) / (big_n - 1)), INTERVAL)
    half = stats.norm.ppf(0.975) * math.sqrt(1 / (9 * big_n) + ppk * ppk / (2 * (big_n - 1)))
    check.close(f"{name} Ppk low", stage_json["PpkLow95"], ppk - half, 1e-9)
    check.close(f"{name} Ppk high", stage_json["PpkHigh95"], ppk + half, 1e-9)
    if len(members) == 1:
        check.equal(f"{name} charts", stage_json["charts"], "one batch")
        for key in ("sigmaWithin", "Cp", "Cpk", "CpLow95", "CpkHigh95"):
            check.equal(f"{name} {key}", stage_json[key], None)
        check.equal(f"{name} rules", points_json[0]["rules"], None)
        return
    c4s = np.array([c4(int(n)) for n in ns])
    h = c4s ** 2 / (1 - c4s ** 2)
    sigma = float(np.sum(h * np.array(sds) / c4s) / np.sum(h))
    check.close(f"{name} within sigma", stage_json["sigmaWithin"], sigma)
    degrees = float(np.sum(h)) / 2
    cp = (high - low) / (6 * sigma)
    cpk = min(high - grand, grand - low) / (3 * sigma)
    check.close(f"{name} Cp", stage_json["Cp"], cp)
    check.close(f"{name} Cpk", stage_json["Cpk"], cpk)
    check.close(f"{name} Cp low", stage_json["CpLow95"], cp * math.sqrt(stats.chi2.ppf(0.025, degrees) / degrees), INTERVAL)
    check.close(f"{name} Cp high", stage_json["CpHigh95"], cp * math.sqrt(stats.chi2.ppf(0.975, degrees) / degrees), INTERVAL)
    half = stats.norm.ppf(0.975) * math.sqrt(1 / (9 * big_n) + cpk * cpk / (2 * degrees))
    check.close(f"{name} Cpk low", stage_json["CpkLow95"], cpk - half, 1e-9)
    z = []
    for k, point in enumerate(points_json):
        n, c = ns[k], c4s[k]
        z.append((means[k] - grand) / (sigma / math.sqrt(n)))
        check.close(f"{name} point {k} z", point["z"], z[-1], 1e-8)
        check.close(f"{name} point {k} mean low", point["meanLow"], grand - 3 * sigma / math.sqrt(n))
        check.close(f"{name} point {k} mean high", point["meanHigh"], grand + 3 * sigma / math.sqrt(n))
        check.close(f"{name} point {k} S centre", point["sCenter"], c * sigma)
        check.close(f"{name} point {k} S low", point["sLow"], max(0.0, c * sigma - 3 * sigma * math.sqrt(1 - c * c)))
        check.close(f"{name} point {k} S high", point["sHigh"], c * sigma + 3 * sigma * math.sqrt(1 - c * c))
    for k, point in enumerate(points_json):
        check.equal(f"{name} point {k} rules", point["rules"], rules_at(z, means, k))
        outside = sds[k] < point["sLow"] or sds[k] > point["sHigh"]
        check.equal(f"{name} point {k} S rules", point["sRules"], [1] if outside else [])


def main():
    program = sys.argv[1]
    rng = random.Random(SEED)
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "shifts.csv")
        taken = make_file(rng, path)
        run = checks.run([program, "-q", "--control-charts", "--format", "json", path], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if run.returncode != 1 or "14 sizes; a batch needs 15 to 25" not in run.stderr.decode():
        return checks.finish([f"expected exit status 1 and the refused row named, got {run.returncode}: {run.stderr.decode()}"], "no series read")
    result = json.loads(run.stdout)
    # Series in the order of their first batch, points in file order, stages where the label changes.
    expected = {}
    for limits, stage, sizes, line, identification in taken:
        expected.setdefault(limits, []).append((stage, sizes, line, identification))
    check = Checker()
    check.equal("series", [(s["dmin"], s["dmax"]) for s in result], list(expected))
    flagged = 0
    for series, (limits, batches) in zip(result, expected.items()):
        name = f"series {series['series']}"
        check.equal(f"{name} lines", [p["line"] for p in series["points"]], [b[2] for b in batches])
        check.equal(f"{name} identifications", [p["identification"] for p in series["points"]], [b[3] for b in batches])
        stages = []
        for k, (stage, sizes, line, identification) in enumerate(batches):
            if not stages or stages[-1][0] != stage:
                stages.append((stage, k, []))
            stages[-1][2].append(sizes)
        check.equal(f"{name} stages", [(s["stage"], s["firstBatch"], s["batches"]) for s in series["stages"]],
                    [(label, first + 1, len(members)) for label, first, members in stages])
        for (label, first, members), stage_json in zip(stages, series["stages"]):
            points = series["points"][first:first + len(members)]
            check_stage(check, f"{name} stage '{label}'", limits[0], limits[1], members, stage_json, points)
            flagged += sum(1 for p in points if p["rules"])
        for key in ("grandMean", "sigmaWithin", "Cp", "Ppk"):
            check.equal(f"{name} {key} is the last stage's", series[key], series["stages"][-1][key])
    if flagged < 5:
        check.fail("too few points flagged for the rules to be checked")
    return checks.finish(check.problems, f"{len(result)} series, {len(taken)} batches, {flagged} flagged, {check.checked} figures checked",
                         most=30)


if __name__ == "__main__":
    sys.exit(main())
