#!/usr/bin/python3
"""The X̄ chart of one long series drawn with matplotlib (Agg), as a user would
script it: the yardstick for brv-report's series chart.

    matplotlib_series_chart.py CSV PNG REPETITIONS

Reads the points written by brv_bench_series_chart (mean;low;centre;high;flagged,
one line per batch), then, timed, draws 1129 x 420 pixels: the means joined by a
line with a marker each, the control limits stepping with each batch, the centre
line, the tolerance limits dashed, flagged points red, axis labels and a title,
and saves the PNG. Prints "matplotlib_series_chart_ms <median>".
"""
import statistics
import sys
import time

import matplotlib

matplotlib.use("Agg")
from matplotlib.figure import Figure  # noqa: E402  (after choosing the backend)

WIDTH, HEIGHT, DPI = 1129, 420, 100
LOWER, UPPER = 19.948, 20.0


def points(path):
    mean, low, centre, high, flagged = [], [], [], [], []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            m, lo, c, hi, fl = line.rstrip("\n").split(";")
            mean.append(float(m))
            low.append(float(lo))
            centre.append(float(c))
            high.append(float(hi))
            flagged.append(fl == "1")
    return mean, low, centre, high, flagged


def chart(data, png):
    mean, low, centre, high, flagged = data
    x = range(1, len(mean) + 1)
    figure = Figure(figsize=(WIDTH / DPI, HEIGHT / DPI), dpi=DPI)
    ax = figure.add_axes([70 / WIDTH, 34 / HEIGHT, (WIDTH - 188) / WIDTH, (HEIGHT - 78) / HEIGHT])
    ax.plot(x, mean, color="#9696eb", lw=0.8, marker="s", markersize=2, markerfacecolor="blue", markeredgecolor="blue")
    ax.step(x, high, where="mid", color="#c80000", lw=1)
    ax.step(x, low, where="mid", color="#c80000", lw=1)
    ax.plot(x, centre, color="#008c00", lw=1)
    ax.axhline(UPPER, color="#8000a0", lw=1, ls="--")
    ax.axhline(LOWER, color="#8000a0", lw=1, ls="--")
    fx = [i + 1 for i, f in enumerate(flagged) if f]
    ax.plot(fx, [mean[i - 1] for i in fx], "s", color="red", markersize=3, ls="none")
    ax.set_title("Карта середніх X̄", loc="left", fontsize=10)
    ax.grid(axis="y", color="#e1e1e1")
    figure.savefig(png, dpi=DPI)


def main():
    data = points(sys.argv[1])
    times = []
    for _ in range(max(1, int(sys.argv[3]))):
        start = time.perf_counter()
        chart(data, sys.argv[2])
        times.append(1000 * (time.perf_counter() - start))
    print(f"matplotlib_series_chart_ms {statistics.median(times)}")


if __name__ == "__main__":
    main()
