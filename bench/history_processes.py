#!/usr/bin/python3
"""brv-report --history timed as whole processes, from outside, against the
per-batch pass over the same generated file (numbers only, CSV):

  adding      100,000 batches into a new SQLite history and into a new
              PostgreSQL one, against the pass without a history;
  reading     1,000,000 batches stored in each history, read back through the
              series pass (--control-charts), against reading them from the file.

    history_processes.py --build DIR --postgres HOST [--repetitions N]

HOST is the socket folder of a PostgreSQL server with the database brv_test
(tests/store/postgres_server.sh). Wall times (the server's work counts), medians
of interleaved runs. Prints "name value unit" lines and the targets with met /
NOT met; a figure never makes it fail, a run that goes wrong does.
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_processes import arguments, batch_file, line, median, run, target  # noqa: E402


class Postgres:
    def __init__(self, host):
        self.host, self.count = host, 0
        self.psql = (glob.glob("/usr/lib/postgresql/*/bin/psql") or ["psql"])[-1]

    def fresh(self):
        """A PostgreSQL address where no history is yet: a schema of its own."""
        self.count += 1
        schema = f"bench_{self.count}"
        subprocess.run([self.psql, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.host, "-U", "brv_admin", "-d", "brv_test",
                        "-c", f"SET client_min_messages = warning; DROP SCHEMA IF EXISTS {schema} CASCADE; CREATE SCHEMA {schema}"],
                       check=True, stdout=subprocess.DEVNULL)
        return f"postgresql://brv_admin@/brv_test?host={self.host}&options=-csearch_path%3D{schema}"


def fresh_sqlite(folder, name):
    path = os.path.join(folder, name)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    return path


def adding(report, data, postgres, repetitions):
    rows = 100_000
    path = batch_file(data, rows)
    runs = {"pass": [], "sqlite": [], "postgres": []}
    print(f"== adding {rows:,} batches to a new history (median of {repetitions}, interleaved, wall time)", flush=True)
    for _ in range(repetitions):
        runs["pass"].append(run([report, "--quiet", "--format", "csv", path]))
        runs["sqlite"].append(run([report, "--quiet", "--format", "csv", "--history", fresh_sqlite(data, "bench-add.sqlite"), path]))
        runs["postgres"].append(run([report, "--quiet", "--format", "csv", "--history", postgres.fresh(), path]))
    seconds = {name: median(r, "wall") for name, r in runs.items()}
    line("per-batch pass, no history", f"{seconds['pass']:.2f}", "s")
    line("the same, adding to SQLite", f"{seconds['sqlite']:.2f}", "s")
    line("the same, adding to PostgreSQL", f"{seconds['postgres']:.2f}", "s")
    return seconds["sqlite"] / seconds["pass"], seconds["postgres"] / seconds["pass"]


def reading(report, data, postgres, repetitions):
    rows = 1_000_000
    path = batch_file(data, rows)
    print(f"== reading {rows:,} stored batches into the series pass (median of {repetitions}, interleaved, wall time)",
          flush=True)
    # The histories to read, filled once from the file (the SQLite one kept for later runs).
    sqlite_history = os.path.join(data, f"history-{rows}.sqlite")
    if not os.path.exists(sqlite_history):
        print(f"   (adding {rows:,} batches to {sqlite_history})", flush=True)
        partial = fresh_sqlite(data, f"history-{rows}.partial.sqlite")
        run([report, "--quiet", "--format", "csv", "--history", partial, path])
        os.replace(partial, sqlite_history)
    postgres_history = postgres.fresh()
    filling = run([report, "--quiet", "--format", "csv", "--history", postgres_history, path])
    line(f"adding {rows:,} batches to PostgreSQL, once", f"{filling.wall:.1f}", "s")
    runs = {"file": [], "sqlite": [], "postgres": []}
    series = [report, "--quiet", "--control-charts", "--format", "csv"]
    for _ in range(repetitions):
        runs["file"].append(run(series + [path]))
        runs["sqlite"].append(run(series + ["--history", sqlite_history]))
        runs["postgres"].append(run(series + ["--history", postgres_history]))
    seconds = {name: median(r, "wall") for name, r in runs.items()}
    line("from the file", f"{seconds['file']:.2f}", "s")
    line("from SQLite", f"{seconds['sqlite']:.2f}", "s")
    line("from PostgreSQL", f"{seconds['postgres']:.2f}", "s")
    for name in ("file", "sqlite", "postgres"):
        line(f"peak memory, from {name}", f"{median(runs[name], 'peak_kib'):,.0f}", "KiB")
    return seconds["sqlite"] / seconds["file"], seconds["postgres"] / seconds["file"]


def main():
    args, report, data = arguments(5, [("--postgres", {"required": True})])
    postgres = Postgres(args.postgres)

    add_sqlite, add_postgres = adding(report, data, postgres, args.repetitions)
    read_sqlite, read_postgres = reading(report, data, postgres, max(1, min(args.repetitions, 3)))

    print("== history targets", flush=True)
    target("adding 10^5: SQLite / the pass alone", f"{add_sqlite:.2f}", add_sqlite <= 2, "<= 2")
    target("adding 10^5: PostgreSQL / the pass alone", f"{add_postgres:.2f}", add_postgres <= 4, "<= 4")
    target("10^6 into series: SQLite / the file", f"{read_sqlite:.2f}", read_sqlite <= 2, "<= 2")
    target("10^6 into series: PostgreSQL / the file", f"{read_postgres:.2f}", read_postgres <= 2, "<= 2")


if __name__ == "__main__":
    main()
