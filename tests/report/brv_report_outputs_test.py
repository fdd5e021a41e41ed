#!/usr/bin/env python3
"""brv-report's outputs as their readers take them: JSON that a strict UTF-8
JSON parser reads whatever bytes the names hold, null for values never read
or not defined, CSV text cells that a spreadsheet never takes for formulas,
and a text block that never sends a control character to the terminal.

    brv_report_outputs_test.py BRV_REPORT

Each case writes its files into a fresh directory and runs the program there
under Ukrainian regional settings (LANG=uk_UA.UTF-8) without a display.
"""
import json
import os
import subprocess
import sys
import tempfile

SIZES = ["20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35", "20,35",
         "20,40", "20,40", "20,40", "20,45", "20,45"]
COLUMN = ("\n".join(SIZES) + "\n").encode()
REPLACEMENT = "\ufffd"


def row(ident, dmin, dmax, sizes):
    return ";".join([ident, dmin, dmax] + list(sizes)) + "\n"


def run(program, args, cwd):
    env = dict(os.environ, LANG="uk_UA.UTF-8", LC_ALL="uk_UA.UTF-8")
    env.pop("DISPLAY", None)
    return subprocess.run([program] + args, cwd=cwd, capture_output=True, env=env, timeout=60)


def strict_json(stdout):
    """The batches, or an exception when the output is not UTF-8 JSON."""
    return json.loads(stdout.decode("utf-8", errors="strict"))


def csv_rows(stdout):
    lines = stdout.decode("utf-8").splitlines()
    header = lines[0].split(";")
    return [dict(zip(header, line.split(";"))) for line in lines[1:]]


def expect(problems, what, actual, expected):
    if actual != expected:
        problems.append(f"{what}: {actual!r}, expected {expected!r}")


# Each check gets the completed process and returns a list of problems.
def bad_identification(result):
    problems = []
    batch = strict_json(result.stdout)[0]
    expect(problems, "identification", batch["identification"], REPLACEMENT * 2 + "Партія")
    expect(problems, "stderr", result.stderr.decode("utf-8", "replace").splitlines(),
           ["col.txt:2: the identification has 2 bytes not UTF-8, written as U+FFFD"])
    return problems


def bad_file_name(result):
    problems = []
    batches = strict_json(result.stdout)
    expect(problems, "files", [b["file"] for b in batches], ["x" + REPLACEMENT + ".csv"] * 2)
    # Once for the file, not once per batch.
    expect(problems, "stderr", result.stderr.splitlines(), [b"x\xb9.csv: the file name has 1 byte not UTF-8, written as U+FFFD"])
    return problems


def bad_file_name_csv(result):
    problems = []
    cells = csv_rows(result.stdout)
    expect(problems, "file cell", cells[0]["file"], "x" + REPLACEMENT + ".csv")
    expect(problems, "identification cell", cells[0]["identification"], "x" + REPLACEMENT + ".csv")
    return problems


def fault_while_reading(result):
    """D3 overflows: D3 and everything read after it hold nothing; Dmax overflows: only Dmax."""
    problems = []
    d3, dmax = strict_json(result.stdout)
    expect(problems, "D3 fault", (d3["dmin"], d3["dmax"], d3["sizes"][:4], d3["sizes"].count(None)), (None, None, [20.1, 20.2, None, None], 13))
    expect(problems, "Dmax fault", (dmax["dmin"], dmax["dmax"], None in dmax["sizes"]), (20.0, None, False))
    for batch in (d3, dmax):
        expect(problems, "result", batch["result"], "fault")
        if "Pp" in batch or "verdict" in batch:
            problems.append(f"a faulted batch has capability figures: {batch!r}")
    return problems


def fault_while_reading_csv(result):
    problems = []
    d3, dmax = csv_rows(result.stdout)
    expect(problems, "D3 fault limits", (d3["Dmin"], d3["Dmax"]), ("", ""))
    expect(problems, "Dmax fault limits", (dmax["Dmin"], dmax["Dmax"]), ("20", ""))
    return problems


def not_defined(result):
    """Equal sizes and swapped limits: every figure null, and no counts for limits that are not ordered."""
    problems = []
    equal, swapped = strict_json(result.stdout)
    figures = ["Pp", "Ppk", "PpkLow95", "PpkHigh95", "shareBelow", "shareAbove", "percentBelow", "ppmAbove"]
    for batch, status, counts, normality in ((equal, "zero spread", [0, 15, 0], None), (swapped, "limits not ordered", [None] * 3, False)):
        expect(problems, status + " status", batch["capability"], status)
        expect(problems, status + " figures", [batch[k] for k in figures], [None] * len(figures))
        expect(problems, status + " counts", [batch[k] for k in ("countBelow", "countWithin", "countAbove")], counts)
        expect(problems, status + " verdict", (batch["verdict"], batch["normalityRejected"]), ("not defined", normality))
    # The window's four results stay as the calculation gave them.
    expect(problems, "captions", equal["captions"]["S"], "= 0,0000 мм")
    return problems


def not_defined_csv(result):
    problems = []
    equal, swapped = csv_rows(result.stdout)
    columns = ["Pp", "Ppk", "Ppk low 95", "Ppk high 95", "below Dmin %", "above Dmax ppm"]
    expect(problems, "zero spread cells", [equal[c] for c in columns + ["count within", "verdict"]],
           [""] * len(columns) + ["15", "Придатність не визначена: розкид розмірів нульовий (S = 0)"])
    expect(problems, "swapped cells", [swapped[c] for c in columns + ["count within", "verdict"]],
           [""] * len(columns) + ["", "Придатність не визначена: Dmax не більший за Dmin"])
    return problems


FORMULAS = ['=HYPERLINK("http://example.com";"x")', "+380", "-2", "@SUM(A1)", "\tтаб"]


def formula_cells(result):
    """Text cells that begin like a formula get an apostrophe; numbers, negative ones too, stay numbers."""
    problems = []
    lines = result.stdout.decode("utf-8").splitlines()
    expect(problems, "rows", len(lines), 1 + len(FORMULAS))
    cells = csv_rows(result.stdout)
    identifications = [c["identification"].strip('"').replace('""', '"') for c in cells]
    # The quoted HYPERLINK cell holds the separator; split by ";" cuts it, so compare its start.
    expect(problems, "formula", identifications[0].startswith("'=HYPERLINK("), True)
    expect(problems, "others", identifications[1:], ["'" + f for f in FORMULAS[1:]])
    expect(problems, "negative Dmin stays a number", lines[2].split(";")[4], "-0,5")
    return problems


def control_characters(result):
    problems = []
    text = result.stdout.decode("utf-8")
    expect(problems, "first line", text.splitlines()[0], "Партія\\x1b[31m7\\x07 \\u009b")
    if any(ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) <= 0x9F for c in text):
        problems.append("a control character reaches the terminal")
    return problems


CONTROL_ID = "Партія\x1b[31m7\x07 \u009b"

# name, files {name: bytes}, arguments, expected exit status, check
CASES = [
    ("an --id that is not UTF-8 gives valid JSON", {"col.txt": b"D\n" + COLUMN},
     ["--format", "json", "--dmin", "20", "--dmax", "20,7", "--id", b"\xff\xfe\xd0\x9f\xd0\xb0\xd1\x80\xd1\x82\xd1\x96\xd1\x8f", "col.txt"],
     0, bad_identification),
    ("a file name that is not UTF-8 gives valid JSON", {b"x\xb9.csv": (row("a", "20", "20,7", SIZES) * 2).encode()},
     ["--format", "json", b"x\xb9.csv"], 0, bad_file_name),
    ("a file name that is not UTF-8 gives UTF-8 CSV cells", {b"x\xb9.csv": COLUMN},
     ["--format", "csv", "--dmin", "20", "--dmax", "20,7", b"x\xb9.csv"], 0, bad_file_name_csv),
    ("values never read are null", {"f.csv": (row("D3", "20", "20,7", SIZES[:2] + ["1e400"] + SIZES[3:])
                                              + row("Dmax", "20", "1e400", SIZES)).encode()},
     ["--format", "json", "f.csv"], 1, fault_while_reading),
    ("values never read are empty cells", {"f.csv": (row("D3", "20", "20,7", SIZES[:2] + ["1e400"] + SIZES[3:])
                                                    + row("Dmax", "20", "1e400", SIZES)).encode()},
     ["--format", "csv", "f.csv"], 1, fault_while_reading_csv),
    ("figures not defined are null", {"n.csv": (row("рівні", "19", "21", ["20,05"] * 15) + row("переставлені", "20,7", "20", SIZES)).encode()},
     ["--format", "json", "n.csv"], 0, not_defined),
    ("figures not defined are empty cells", {"n.csv": (row("рівні", "19", "21", ["20,05"] * 15) + row("переставлені", "20,7", "20", SIZES)).encode()},
     ["--format", "csv", "n.csv"], 0, not_defined_csv),
    ("formula cells are neutralised", {"q.csv": "".join(
        row('"' + f.replace('"', '""') + '"', "-0,5" if i == 1 else "20", "20,7", SIZES) for i, f in enumerate(FORMULAS)).encode()},
     ["--format", "csv", "q.csv"], 0, formula_cells),
    ("control characters are shown escaped", {"c.csv": row(CONTROL_ID, "20", "20,7", SIZES).encode()}, ["c.csv"], 0, control_characters),
]


def check_case(program, case):
    name, files, args, status, check = case
    with tempfile.TemporaryDirectory() as tmp:
        for path, content in files.items():
            with open(os.path.join(os.fsencode(tmp), os.fsencode(path)), "wb") as f:
                f.write(content)
        result = run(program, args, tmp)
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}: {result.stderr!r}")
    try:
        problems += check(result)
    except (ValueError, KeyError, IndexError) as error:
        problems.append(f"{type(error).__name__}: {error}; stdout {result.stdout[:300]!r}")
    return [f"{name}: {p}" for p in problems]


def main(argv):
    program = os.path.abspath(argv[1])
    problems = []
    for case in CASES:
        problems += check_case(program, case)
    for p in problems:
        print("FAIL " + p)
    print(f"{len(CASES)} cases checked; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
