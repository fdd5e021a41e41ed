#!/usr/bin/python3
"""brv-report timed as whole processes, from outside, on generated batch files:

  charts      brv-report --png DIR against bench/matplotlib_charts.py on the same
              1,000 batches, runs interleaved, per batch;
  throughput  numbers only (text, json, csv) on 100,000 batches, pinned to one core,
              in batches per second of the process's CPU time and of wall time;
  memory      peak resident memory on 1,000 and on 1,000,000 batches.

    report_processes.py --build DIR [--repetitions N] [--chart-repetitions M]

Each figure is the median of its repetitions; the targets are ratios or rates of
figures measured in this one run. Generated files are kept in DIR/bench-data,
named by their size and seed, and reused. Prints "name value unit" lines and the
targets with met / NOT met; a figure never makes it fail, a run that goes wrong does.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's, with python3-matplotlib
SEED = 20240917


def batch_file(data, rows):
    path = os.path.join(data, f"batches-{rows}-seed{SEED}.csv")
    if not os.path.exists(path):
        print(f"   (generating {path})", flush=True)
        partial = path + ".partial"
        subprocess.run([PYTHON, os.path.join(HERE, "make_batches.py"), str(rows), str(SEED), partial], check=True)
        os.replace(partial, path)  # a generation cut short is never taken for a whole file
    return path


class Run:
    """One finished process: wall seconds, user+system CPU seconds, peak RSS in KiB."""

    def __init__(self, wall, cpu, peak_kib):
        self.wall, self.cpu, self.peak_kib = wall, cpu, peak_kib


def run(command, stdout=subprocess.DEVNULL, env=None):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    errors = process.stderr.read().decode("utf-8", "replace")
    process.stderr.close()
    if process.returncode != 0:
        sys.exit(f"report_processes: {' '.join(command)} exited with {process.returncode}:\n{errors}")
    return Run(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss)


def median(runs, field):
    return statistics.median(getattr(r, field) for r in runs)


def line(name, value, unit):
    print(f"   {name:<45} {value:>14} {unit}", flush=True)


def target(name, value, met, wanted):
    print(f"   {name:<45} {value:>14}  (target {wanted}: {'met' if met else 'NOT met'})", flush=True)


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)


def pngs(directory):
    return sum(1 for name in os.listdir(directory) if name.endswith(".png"))


def charts(report, build, data, repetitions):
    rows = 1000
    path = batch_file(data, rows)
    base = os.path.join(build, "bench-charts")
    ours, theirs = [], []
    contenders = [("brv-report", ours), ("matplotlib", theirs)]
    print(f"== charts of {rows} batches as PNG files: brv-report / matplotlib (median of {repetitions}, interleaved)",
          flush=True)
    for repetition in range(repetitions):
        # Rotate which goes first, so none always meets a cold or a warm cache.
        turn = repetition % len(contenders)
        for who, runs in contenders[turn:] + contenders[:turn]:
            directory = os.path.join(base, who)
            fresh(directory)
            if runs is theirs:
                runs.append(run([PYTHON, os.path.join(HERE, "matplotlib_charts.py"), directory, path]))
            else:
                runs.append(run([report, "--quiet", "--png", directory, path]))
            if pngs(directory) != rows:
                sys.exit(f"report_processes: {who} wrote {pngs(directory)} charts of {rows}")
    ours_ms, theirs_ms = 1000 * median(ours, "wall") / rows, 1000 * median(theirs, "wall") / rows
    ours_cpu, theirs_cpu = 1000 * median(ours, "cpu") / rows, 1000 * median(theirs, "cpu") / rows
    line("brv-report --png, per batch (wall)", f"{ours_ms:.3f}", "ms")
    line("matplotlib, per batch (wall)", f"{theirs_ms:.3f}", "ms")
    line("brv-report --png, per batch (CPU)", f"{ours_cpu:.3f}", "ms")
    line("matplotlib, per batch (CPU)", f"{theirs_cpu:.3f}", "ms")
    line("CPU ratio matplotlib / brv-report", f"{theirs_cpu / ours_cpu:.1f}", "")
    return theirs_ms / ours_ms


# One core, the last this process may run on: on a small virtual machine the
# first takes the host's housekeeping and timer work, and was measured to run
# brv-report up to a third slower than the second.
CORE = max(os.sched_getaffinity(0))


def pinned(command):
    return (["taskset", "-c", str(CORE)] if shutil.which("taskset") else []) + command


def throughput(report, data, repetitions):
    rows = 100_000
    path = batch_file(data, rows)
    formats = ["text", "json", "csv"]
    runs = {f: [] for f in formats}
    core = f"core {CORE}" if shutil.which("taskset") else "not pinned: no taskset"
    print(f"== numbers only, {rows} batches, {core} (median of {repetitions}, interleaved)", flush=True)
    for _ in range(repetitions):
        for f in formats:
            runs[f].append(run(pinned([report, "--quiet", "--format", f, path])))
    for f in formats:
        line(f"--format {f}: batches per CPU second", f"{rows / median(runs[f], 'cpu'):,.0f}", "/s")
        line(f"--format {f}: batches per wall second", f"{rows / median(runs[f], 'wall'):,.0f}", "/s")
    return rows / median(runs["text"], "cpu")


def memory(report, data, repetitions):
    small, large = 1000, 1_000_000
    small_path, large_path = batch_file(data, small), batch_file(data, large)
    print(f"== peak memory of numbers only: {small} / {large} batches (median of {repetitions}, interleaved)",
          flush=True)
    small_runs, large_runs = [], []
    for _ in range(repetitions):
        small_runs.append(run([report, "--quiet", small_path]))
        large_runs.append(run([report, "--quiet", large_path]))
    small_kib, large_kib = median(small_runs, "peak_kib"), median(large_runs, "peak_kib")
    line(f"peak memory, {small:,} batches", f"{small_kib:,.0f}", "KiB")
    line(f"peak memory, {large:,} batches", f"{large_kib:,.0f}", "KiB")
    line(f"{large:,} batches: batches per CPU second", f"{large / median(large_runs, 'cpu'):,.0f}", "/s")
    return large_kib / small_kib


def arguments(repetitions, more=()):
    """The options every bench script takes (--build, --repetitions) and `more`
    ((flag, keyword arguments) pairs); with them brv-report and the data folder."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--repetitions", type=int, default=repetitions)
    for flag, options in more:
        parser.add_argument(flag, **options)
    args = parser.parse_args()
    data = os.path.join(args.build, "bench-data")
    os.makedirs(data, exist_ok=True)
    return args, os.path.join(args.build, "brv-report"), data


def main():
    args, report, data = arguments(5, [("--chart-repetitions", {"type": int, "default": 3})])

    speedup = charts(report, args.build, data, args.chart_repetitions)
    rate = throughput(report, data, args.repetitions)
    growth = memory(report, data, args.repetitions)

    print("== brv-report targets", flush=True)
    target("charts: matplotlib / brv-report per batch", f"{speedup:.1f}", speedup >= 20, ">= 20")
    target("numbers only, text: batches per CPU second", f"{rate:,.0f}", rate >= 100_000, ">= 100,000")
    target("peak memory: 1,000,000 / 1,000 batches", f"{growth:.2f}", growth <= 1.2, "<= 1.2")


if __name__ == "__main__":
    main()
