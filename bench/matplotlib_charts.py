#!/usr/bin/python3
"""The chart of each batch drawn with matplotlib, as a user would script it: the
yardstick brv-report's chart files are timed against.

    matplotlib_charts.py DIR FILE

Reads brv-report's row form (identification;Dmin;Dmax;D1;...;Dn, ';'-separated,
comma or point decimals, a header row, '#' comments) and writes
DIR/<number>-<identification>.png, 1129 x 505, for each batch: the size axis with
11 ticks and labels, one round marker per size stacked where sizes repeat (blue
inside the limits, red outside), and the dimension lines of the tolerance field,
the good parts, the scatter field (mean +- 3S) and the reject zones.
"""
import csv
import math
import os
import re
import sys

import matplotlib

matplotlib.use("Agg")
from matplotlib.figure import Figure  # noqa: E402  (after choosing the backend)

WIDTH, HEIGHT, DPI = 1129, 505, 100
BASELINE = 250  # the axis, in pixel rows from the top
LEFT, RIGHT = 100, WIDTH - 120  # where the axis range starts and ends, in pixels


def number(text):
    return float(text.strip().replace(",", "."))


def batches(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = (row for row in csv.reader(f, delimiter=";") if row and not row[0].startswith("#"))
        for row in rows:
            try:
                low, high = number(row[1]), number(row[2])
            except (ValueError, IndexError):
                continue  # the header
            sizes = [number(cell) for cell in row[3:] if cell.strip()]
            yield row[0], low, high, sizes


def safe_stem(identification):
    stem = re.sub(r'[\s/\\:*?"<>|;&$`#\x00-\x1f\x7f]+', "_", identification)
    return stem.strip("._-")[:80].rstrip("._-")


def dimension(ax, x1, x2, y, caption, extension_end, **text):
    ax.annotate("", xy=(x2, y), xytext=(x1, y),
                arrowprops=dict(arrowstyle="<|-|>", color="black", lw=1, shrinkA=0, shrinkB=0,
                                mutation_scale=12))
    ax.vlines([x1, x2], BASELINE, BASELINE + extension_end, colors="black", lw=1)
    ax.text((x1 + x2) / 2, y - 2, caption, ha="center", va="bottom", **text)


def chart(identification, low, high, sizes, path):
    n = len(sizes)
    mean = sum(sizes) / n
    s = math.sqrt(sum((d - mean) ** 2 for d in sizes) / (n - 1))
    scatter_low, scatter_high = mean - 3 * s, mean + 3 * s
    candidates = [low, high, scatter_low, scatter_high] + sizes
    axis_min = min([low] + [v for v in candidates if v > 0])
    axis_max = max([low] + [v for v in candidates if v > 0])
    per_pixel = (axis_max - axis_min) / (RIGHT - LEFT)

    def at(pixel):  # the size at that pixel column
        return axis_min + (pixel - LEFT) * per_pixel

    fig = Figure(figsize=(WIDTH / DPI, HEIGHT / DPI), dpi=DPI, facecolor="white")
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_xlim(at(0), at(WIDTH))
    ax.set_ylim(HEIGHT, 0)
    for side in ("left", "right", "top"):
        ax.spines[side].set_visible(False)
    ax.yaxis.set_visible(False)

    # The size axis: the bottom spine at the baseline with an arrow at its end.
    ax.spines["bottom"].set_position(("data", BASELINE))
    ax.spines["bottom"].set_bounds(at(30), at(WIDTH - 36))
    ax.spines["bottom"].set_linewidth(2)
    ax.plot([at(WIDTH - 40)], [BASELINE], marker=">", color="black", markersize=10)
    ticks = [axis_min + (axis_max - axis_min) * k / 10 for k in range(11)]
    ax.set_xticks(ticks, [f"{t:.2f}" for t in ticks])
    ax.tick_params(axis="x", direction="inout", length=9, width=3, labelsize=7, pad=4)
    ax.text(at(WIDTH - 57), BASELINE + 6, "D, мм", fontsize=10, va="top")

    # One marker per size, stacked upwards where a size repeats.
    xs, ys, colours, stack = [], [], [], {}
    for d in sizes:
        stack[d] = stack.get(d, 0) + 1
        xs.append(d)
        ys.append(BASELINE - 30 * stack[d])
        colours.append("blue" if low <= d <= high else "red")
    ax.scatter(xs, ys, s=(15 * 72 / DPI) ** 2, c=colours, linewidths=0, zorder=3)

    dimension(ax, low, high, BASELINE + 70, "T", 75, fontsize=12)
    dimension(ax, low, high, BASELINE + 105, "придатні деталі", 110, fontsize=9)
    dimension(ax, scatter_low, scatter_high, BASELINE + 140, r"$\varepsilon_\Sigma\ =\ \omega_\Sigma$", 145,
              fontsize=9)
    if min(sizes) < low:
        dimension(ax, min(sizes), low, BASELINE + 105, "невиправний брак", 110, fontsize=9)
    if max(sizes) > high:
        dimension(ax, high, max(sizes), BASELINE + 105, "виправний брак", 110, fontsize=9)

    fig.savefig(path, dpi=DPI)


def main():
    directory, path = sys.argv[1], sys.argv[2]
    os.makedirs(directory, exist_ok=True)
    for count, (identification, low, high, sizes) in enumerate(batches(path), start=1):
        stem = safe_stem(identification)
        chart(identification, low, high, sizes, os.path.join(directory, f"{count}-{stem}.png" if stem else f"{count}.png"))


if __name__ == "__main__":
    main()
