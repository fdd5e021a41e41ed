#!/usr/bin/python3
"""brv-report --control-charts timed against the per-batch pass, and the series
chart against matplotlib:

  series pass  --control-charts --format json against --format json on the same
               1,000,000 generated batches, whole processes pinned to one core,
               runs interleaved: CPU time and peak memory, the added memory per batch;
  chart        the X̄ chart of a 100,000-batch series as a PNG file, drawn in
               process (bench/series_chart.cpp) against matplotlib drawing the same
               points (bench/matplotlib_series_chart.py), each the median of its
               repetitions, both from the points in memory to the file written.

    series_processes.py --build DIR [--repetitions N]

Prints "name value unit" lines and the targets with met / NOT met.
"""
import os
import subprocess
import sys

from report_processes import PYTHON, arguments, batch_file, line, median, pinned, run, target

HERE = os.path.dirname(os.path.abspath(__file__))


def series_pass(report, data, repetitions):
    rows = 1_000_000
    path = batch_file(data, rows)
    plain, series = [], []
    print(f"== --control-charts --format json against --format json, {rows:,} batches (median of {repetitions}, interleaved)",
          flush=True)
    for repetition in range(repetitions):
        contenders = [(plain, []), (series, ["--control-charts"])]
        for runs, extra in contenders[repetition % 2:] + contenders[:repetition % 2]:
            runs.append(run(pinned([report, "--quiet", "--format", "json", *extra, path])))
    for name, runs in (("per batch", plain), ("control charts", series)):
        line(f"{name}: CPU seconds", f"{median(runs, 'cpu'):.2f}", "s")
        line(f"{name}: wall seconds", f"{median(runs, 'wall'):.2f}", "s")
        line(f"{name}: peak memory", f"{median(runs, 'peak_kib'):,.0f}", "KiB")
    time_ratio = median(series, "cpu") / median(plain, "cpu")
    added = (median(series, "peak_kib") - median(plain, "peak_kib")) * 1024 / rows
    return time_ratio, added


def chart(build, repetitions):
    batches = 100_000
    directory = os.path.join(build, "bench-series")
    os.makedirs(directory, exist_ok=True)
    points = os.path.join(directory, "points.csv")
    print(f"== the X̄ chart of a {batches:,}-batch series as a PNG file (median of {repetitions})", flush=True)
    ours = subprocess.run([os.path.join(build, "bench", "brv_bench_series_chart"), str(batches), points,
                           os.path.join(directory, "brv.png"), str(repetitions)],
                          check=True, capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    theirs = subprocess.run([PYTHON, os.path.join(HERE, "matplotlib_series_chart.py"), points, os.path.join(directory, "matplotlib.png"),
                             str(repetitions)], check=True, capture_output=True, text=True).stdout
    ours_ms = float(dict(l.split() for l in ours.splitlines())["series_chart_ms"])
    theirs_ms = float(dict(l.split() for l in theirs.splitlines())["matplotlib_series_chart_ms"])
    line("brv: draw, paint texts, write the PNG", f"{ours_ms:.1f}", "ms")
    line("matplotlib: draw and write the PNG", f"{theirs_ms:.1f}", "ms")
    return theirs_ms / ours_ms


def main():
    args, report, data = arguments(3)

    time_ratio, added = series_pass(report, data, args.repetitions)
    speedup = chart(args.build, args.repetitions)

    print("== series targets", flush=True)
    target("--control-charts / per batch, CPU time", f"{time_ratio:.3f}", time_ratio <= 1.25, "<= 1.25")
    target("--control-charts added peak memory per batch", f"{added:.1f} B", added <= 64, "<= 64 B")
    target("series chart: matplotlib / brv", f"{speedup:.1f}", speedup >= 20, ">= 20")


if __name__ == "__main__":
    sys.exit(main())
