#!/usr/bin/env python3
"""brv-report --history as its users run it, against an SQLite file and, when
BRV_TEST_POSTGRES_STATE names the state folder of a server that
tests/store/postgres_server.sh started, against PostgreSQL as well:

    brv_report_history_test.py BRV_REPORT

Batches added from files and read back give what the files give; a file added
twice adds nothing; the rows export read into an empty history is the same
history; a history that cannot be used says why (and never a password). What
is stored is read with Python's sqlite3 module or with psql, not with BRV.
"""
import glob
import json
import os
import re
import socket
import sqlite3
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402

SIZES = ["20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35", "20,35",
         "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50", "20,60", "20,60"]


def row(ident, sizes, dmin="20,00", dmax="20,70"):
    return ";".join([ident, dmin, dmax] + sizes)


# A workshop's file: a header, stage lines, a refused row.
WORKSHOP = "\n".join([
    "# Вал Ø20, травень",
    "Ідентифікація;Dmin;Dmax;D1",
    row("Партія 1", SIZES[:15]),
    row("Партія 2", SIZES[:18]),
    "#stage: Після заміни різця",
    row("Партія 3", SIZES),
    row("Погана", SIZES[:5] + ["20,1a"] + SIZES[6:15]),
    "# етап: Друга зміна",
    row("Партія 4", [s.replace(",", ".") for s in SIZES[:16]]),
]) + "\n"
WORKSHOP_ADDED = [("Партія 1", "", 3), ("Партія 2", "", 4), ("Партія 3", "Після заміни різця", 6),
                  ("Партія 4", "Друга зміна", 9)]

# Texts a spreadsheet or a shell would stumble on; quoted as spreadsheets quote them.
ODD = "\n".join([
    "#stage: Перша; наладка",
    '"Вал ""7""; партія";20,00;20,70;' + ";".join(SIZES[:15]),
    '"#не коментар";20,00;20,70;' + ";".join(SIZES[:15]),
    '"два\nрядки";20,00;20,70;' + ";".join(SIZES[:15]),
    '"tab\there";20,00;20,70;' + ";".join(SIZES[:15]),
    "#stage: Друга зміна",
    " пробіл попереду;20,00;20,70;" + ";".join(SIZES[:15]),
    "\"Robert'); DROP TABLE brv_batches;--\";20,00;20,70;" + ";".join(SIZES[:15]),
    "#stage:",
    "знову без етапу; 20,0;2,07e1;" + ";".join(SIZES[:15]),
]) + "\n"


def environment(extra=None):
    env = checks.environment()
    for name in ("BRV_HISTORY", "PGPASSWORD", "PGPASSFILE", "PGSERVICE"):
        env.pop(name, None)
    env.update(extra or {})
    return env


def run(program, args, cwd, env_extra=None):
    result = checks.run([program] + args, cwd, env=environment(env_extra))
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


class Sqlite:
    name = "SQLite"

    def __init__(self, folder):
        self.folder, self.count = folder, 0

    def fresh(self):
        self.count += 1
        return os.path.join(self.folder, f"history-{self.count}.sqlite")

    def query(self, db, sql):
        with sqlite3.connect(db) as connection:
            return [tuple("" if v is None else str(v) for v in r) for r in connection.execute(sql).fetchall()]

    def execute(self, db, sql):
        with sqlite3.connect(db) as connection:
            connection.executescript(sql)


class Postgres:
    name = "PostgreSQL"

    def __init__(self, host):
        self.host, self.count = host, 0
        self.psql = (glob.glob("/usr/lib/postgresql/*/bin/psql") or ["psql"])[-1]
        self.admin("SET client_min_messages = warning; DROP SCHEMA IF EXISTS report_1, report_2, report_3, report_4, report_5, report_6, report_7, report_8, "
                   "report_9, report_10 CASCADE")

    def admin(self, sql, database="brv_test"):
        return self.psql_run(f"postgresql://brv_admin@/{database}?host={self.host}", sql)

    def psql_run(self, uri, sql):
        result = subprocess.run([self.psql, "-X", "-q", "-A", "-t", "-F", "\x1f", "-R", "\x1e", "-v", "ON_ERROR_STOP=1", "-d", uri,
                                 "-c", sql],
                                capture_output=True, timeout=checks.RUN_TIMEOUT, env=environment())
        if result.returncode != 0:
            raise RuntimeError(result.stderr.decode())
        return result.stdout.decode()

    def fresh(self):
        self.count += 1
        self.admin(f"CREATE SCHEMA report_{self.count}")
        return f"postgresql://brv_admin@/brv_test?host={self.host}&options=-csearch_path%3Dreport_{self.count}"

    def query(self, db, sql):
        out = self.psql_run(db, sql)
        return [tuple(record.split("\x1f")) for record in out.removesuffix("\n").split("\x1e") if record]

    def execute(self, db, sql):
        self.psql_run(db, sql)


class Checks:
    def __init__(self):
        self.failures = 0

    def equal(self, what, got, expected):
        if got != expected:
            self.failures += 1
            print(f"FAIL {what}:\n  got      {got!r}\n  expected {expected!r}")

    def true(self, what, condition, detail=""):
        if not condition:
            self.failures += 1
            print(f"FAIL {what} {detail}")


def without_rows(json_text):
    batches = json.loads(json_text)
    for batch in batches:
        batch.pop("row")
    return batches


def check_added_and_read_back(program, backend, work, c):
    with open(os.path.join(work, "a.csv"), "w", encoding="utf-8") as f:
        f.write(WORKSHOP)
    db = backend.fresh()
    plain = {fmt: run(program, ["--format", fmt, "a.csv"], work) for fmt in ("text", "json", "csv")}
    status, out, err = run(program, ["--history", db, "a.csv"], work)
    c.equal(f"{backend.name}: status with a refused row", status, 1)
    c.equal(f"{backend.name}: the report is as without --history", out, plain["text"][1])
    c.true(f"{backend.name}: the counts", "a.csv: 4 batches added to the history, 0 batches were there already" in err, err)
    status, out, err = run(program, ["--history", db, "a.csv"], work)
    c.true(f"{backend.name}: the same file again", "a.csv: 0 batches added to the history, 4 batches were there already" in err, err)

    stored = backend.query(db, "SELECT identification, stage, origin_file, origin_line, station, added_at, dmin, dmax, sizes "
                               "FROM brv_batches ORDER BY id")
    c.equal(f"{backend.name}: what is stored", [(i, s, f, int(n)) for i, s, f, n, *_ in stored],
            [(i, s, "a.csv", n) for i, s, n in WORKSHOP_ADDED])
    c.equal(f"{backend.name}: the station", {r[4] for r in stored}, {socket.gethostname()})
    for r in stored:
        if backend.name == "SQLite":
            c.true(f"{backend.name}: time added in UTC", re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", r[5]), r[5])
    c.equal(f"{backend.name}: texts as given", stored[3][6:], ("20,00", "20,70", ";".join(s.replace(",", ".") for s in SIZES[:16])))

    # Without input files: the history is the input, and gives what the file gave.
    for fmt in ("text", "csv"):
        status, out, err = run(program, ["--history", db, "--format", fmt], work)
        c.equal(f"{backend.name}: the history as {fmt}", (status, out), (0, plain[fmt][1]))
    status, out, err = run(program, ["--history", db, "--format", "json"], work)
    c.equal(f"{backend.name}: the history as JSON", without_rows(out), without_rows(plain["json"][1]))

    # As series: the same stages and figures as from the file.
    def series(args):
        status, out, err = run(program, ["--control-charts", "--format", "json"] + args, work)
        result = json.loads(out) if out else None
        for each in result or []:
            for point in each["points"]:
                point.pop("row")
        return status, result
    from_file, from_history = series(["a.csv"]), series(["--history", db])
    c.equal(f"{backend.name}: the history as series", from_history, (0, from_file[1]))
    c.equal(f"{backend.name}: with its stages", [s["stage"] for s in from_history[1][0]["stages"]] if from_history[1] else None,
            ["", "Після заміни різця", "Друга зміна"])

    # Another station; a batch from the window is reported without a line.
    with open(os.path.join(work, "c.csv"), "w", encoding="utf-8") as f:
        f.write(row("Партія 5", SIZES[:17]) + "\n")
    run(program, ["--history", db, "--station", "Дільниця 2", "c.csv"], work)
    c.equal(f"{backend.name}: a station named", backend.query(db, "SELECT station FROM brv_batches WHERE identification = 'Партія 5'"),
            [("Дільниця 2",)])
    backend.execute(db, "INSERT INTO brv_batches (identification, dmin, dmax, sizes, stage, added_at, station) VALUES "
                        f"('З вікна', '20,00', '20,70', '{';'.join(SIZES[:15])}', '', '2025-03-14T09:26:53.589Z', 'Дільниця 2')")
    status, out, err = run(program, ["--history", db], work)
    c.true(f"{backend.name}: a batch from the window", "З вікна\n  Джерело: (вікно BRV)\n  Розміри D1…D15, мм: " in out, out[-500:])


def check_rows_round_trip(program, backend, work, c):
    with open(os.path.join(work, "odd.csv"), "w", encoding="utf-8") as f:
        f.write(ODD)
    first, second = backend.fresh(), backend.fresh()
    status, _, err = run(program, ["--history", first, "odd.csv"], work)
    c.equal(f"{backend.name}: odd texts added", status, 0)
    status, rows, err = run(program, ["--history", first, "--format", "rows"], work)
    with open(os.path.join(work, "exported.csv"), "w", encoding="utf-8") as f:
        f.write(rows)
    status, _, err = run(program, ["--history", second, "exported.csv"], work)
    c.true(f"{backend.name}: the export read into an empty history", "exported.csv: 7 batches added" in err, err)
    again = run(program, ["--history", second, "--format", "rows"], work)[1]
    c.equal(f"{backend.name}: exported again", again, rows)
    texts = "SELECT identification, dmin, dmax, sizes, stage FROM brv_batches ORDER BY id"
    c.equal(f"{backend.name}: the same batches and stages", backend.query(second, texts), backend.query(first, texts))
    c.equal(f"{backend.name}: stages as given", [r[4] for r in backend.query(first, texts)],
            ["Перша; наладка"] * 4 + ["Друга зміна"] * 2 + [""])
    c.equal(f"{backend.name}: identifications as given", [r[0] for r in backend.query(first, texts)],
            ['Вал "7"; партія', "#не коментар", "два\nрядки", "tab\there", " пробіл попереду",
             "Robert'); DROP TABLE brv_batches;--", "знову без етапу"])
    # And the same batches straight from the exported file, without a history.
    csv = lambda args: [line.split(";", 2)[2] for line in run(program, ["--format", "csv"] + args, work)[1].splitlines()[1:]]
    c.equal(f"{backend.name}: the export as a file", csv(["exported.csv"]), csv(["--history", first]))


def check_nul(program, backend, work, c):
    with open(os.path.join(work, "nul.csv"), "wb") as f:
        f.write((row("a\0b", SIZES[:15]) + "\n" + row("без нуля", SIZES[:15]) + "\n").encode())
    db = backend.fresh()
    status, out, err = run(program, ["--history", db, "nul.csv"], work)
    c.equal(f"{backend.name}: a batch the history cannot keep", (status, err),
            (1, "nul.csv:1: not added to the history: its identification holds a character a history cannot keep (NUL)\n"
                "nul.csv: 1 batch added to the history, 0 batches were there already\n"))
    c.true(f"{backend.name}: it is still reported", out.startswith("a\\x00b\n"), out[:40])
    c.equal(f"{backend.name}: the other is kept", backend.query(db, "SELECT identification FROM brv_batches"), [("без нуля",)])


def check_refusals(program, backend, work, c):
    with open(os.path.join(work, "a.csv"), "w", encoding="utf-8") as f:
        f.write(WORKSHOP)
    db = backend.fresh()
    run(program, ["--history", db, "a.csv"], work)
    backend.execute(db, "UPDATE brv_schema_version SET version = 7")
    status, out, err = run(program, ["--history", db, "a.csv"], work)
    c.equal(f"{backend.name}: a newer history", (status, out, err),
            (2, "", f"{db}: the history was made by a newer BRV (layout 7; this one knows up to 1); it was left as it is\n"))
    status, out, err = run(program, ["--history", db], work)
    c.equal(f"{backend.name}: a newer history, read", status, 2)
    c.equal(f"{backend.name}: nothing was changed", backend.query(db, "SELECT count(*), min(version) FROM brv_batches, brv_schema_version"),
            [("4", "7")])


def check_sqlite_files(program, work, c):
    csv = os.path.join(work, "a.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write(WORKSHOP)
    status, out, err = run(program, ["--history", "a.csv", "a.csv"], work)
    c.equal("a batch file taken for a history", (status, out, err),
            (2, "", "a.csv: not an SQLite database, so not a history; it was left as it is\n"))
    with open(csv, encoding="utf-8") as f:
        c.equal("the batch file is left as it was", f.read(), WORKSHOP)
    status, out, err = run(program, ["--history", "nothing.sqlite"], work)
    c.equal("reading a history that is not there", (status, err),
            (2, "nothing.sqlite: the history cannot be opened: No such file or directory\n"))
    c.true("and none is made", not os.path.exists(os.path.join(work, "nothing.sqlite")))
    # Each file in a transaction of its own; one that cannot be read adds nothing.
    status, out, err = run(program, ["--history", "h.sqlite", "a.csv", "missing.csv"], work)
    c.equal("a file that cannot be read", status, 2)
    c.true("the other is added", "a.csv: 4 batches added" in err and "missing.csv: No such file or directory" in err, err)
    with sqlite3.connect(os.path.join(work, "h.sqlite")) as connection:
        c.equal("journal", connection.execute("PRAGMA journal_mode").fetchone()[0], "wal")
        c.equal("origins", connection.execute("SELECT DISTINCT origin_file FROM brv_batches").fetchall(), [("a.csv",)])
    # --format rows without a history: the input form again.
    status, rows, err = run(program, ["--format", "rows", "a.csv"], work)
    with open(os.path.join(work, "b.csv"), "w", encoding="utf-8") as f:
        f.write(rows)
    numbers = lambda name: [line.split(";", 2)[2] for line in run(program, ["--format", "csv", name], work)[1].splitlines()]
    c.equal("rows of a file read back", numbers("b.csv"), numbers("a.csv"))


def check_postgres_connections(program, backend, work, c):
    host = backend.host
    empty = tempfile.mkdtemp(prefix="brv-no-server.")
    status, out, err = run(program, ["--history", f"postgresql://brv_admin@/brv_test?host={empty}"], work)
    c.equal("no server", (status, err),
            (2, f'postgresql://brv_admin@/brv_test?host={empty}: cannot connect to the history on host "{empty}", port 5432, '
                f'database "brv_test", user "brv_admin": connection to server on socket "{empty}/.s.PGSQL.5432" failed: '
                "No such file or directory Is the server running locally and accepting connections on that socket?\n"))
    os.rmdir(empty)
    for uri in (f"postgresql://brv_admin:Sekret-Horse-3@/brv_test?host={host}", f"postgres:///brv_test?host={host}&password=Sekret-Horse-3"):
        status, out, err = run(program, ["--history", uri, "-q"], work)
        c.equal("a password in the address", (status, err),
                (2, "--history: the PostgreSQL address holds a password, so it was not used: give the password in ~/.pgpass, "
                    "a service file (~/.pg_service.conf) or PGPASSWORD instead\n"))
    backend.admin("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'brv_password') THEN "
                  "CREATE ROLE brv_password LOGIN; END IF; END $$; "
                  "SET password_encryption = 'scram-sha-256'; ALTER ROLE brv_password PASSWORD 'Correct-Horse-7'")
    uri = f"postgresql://brv_password@/brv_test?host={host}"
    status, out, err = run(program, ["--history", uri], work, {"PGPASSWORD": "Wrong-Battery-9"})
    c.equal("a wrong password", (status, err),
            (2, f'{uri}: cannot connect to the history on host "{host}", port 5432, database "brv_test", user "brv_password": '
                f'connection to server on socket "{host}/.s.PGSQL.5432" failed: FATAL: password authentication failed for user '
                '"brv_password"\n'))
    c.true("the password is never said", "Wrong-Battery" not in out + err)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program = os.path.abspath(argv[1])
    c = Checks()
    state = os.environ.get("BRV_TEST_POSTGRES_STATE")
    with tempfile.TemporaryDirectory() as work:
        if state:
            with open(os.path.join(state, "host"), encoding="utf-8") as f:
                backend = Postgres(f.read().strip())
        else:
            backend = Sqlite(work)
            check_sqlite_files(program, work, c)
        check_added_and_read_back(program, backend, work, c)
        check_rows_round_trip(program, backend, work, c)
        check_refusals(program, backend, work, c)
        check_nul(program, backend, work, c)
        if state:
            check_postgres_connections(program, backend, work, c)
        print(f"brv-report --history against {backend.name}: {c.failures} failures")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
