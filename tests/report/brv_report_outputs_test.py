#!/usr/bin/env python3
"""brv-report's outputs as their readers take them: JSON that a strict UTF-8
JSON parser reads whatever bytes the names hold, null for values never read
or not defined, CSV text cells that a spreadsheet never takes for formulas,
and a text block that never sends a control character to the terminal.

    brv_report_outputs_test.py BRV_REPORT

Each case writes its files into a fresh directory and runs the program there
under Ukrainian regional settings (LANG=uk_UA.UTF-8) without a display.
"""
import csv
import io
import json
import os
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal, localcontext

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402
from checks import expect  # noqa: E402

SIZES = ["20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35", "20,35",
         "20,40", "20,40", "20,40", "20,45", "20,45"]
COLUMN = ("\n".join(SIZES) + "\n").encode()
REPLACEMENT = "\ufffd"


def row(ident, dmin, dmax, sizes):
    return ";".join([ident, dmin, dmax] + list(sizes)) + "\n"


def quoted(cell):
    return '"' + cell.replace('"', '""') + '"'




def strict_json(stdout):
    """The batches, or an exception when the output is not UTF-8 JSON."""
    return json.loads(stdout.decode("utf-8", errors="strict"))


def csv_rows(stdout):
    rows = list(csv.reader(io.StringIO(stdout.decode("utf-8"), newline=""), delimiter=";"))
    return [dict(zip(rows[0], cells)) for cells in rows[1:]]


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
    # Once for the file, not once per batch; the name's byte shown as the text output shows it.
    expect(problems, "stderr", result.stderr.splitlines(), [b"x\\xb9.csv: the file name has 1 byte not UTF-8, written as U+FFFD"])
    return problems


def bad_file_name_csv(result):
    problems = []
    cells = csv_rows(result.stdout)
    expect(problems, "file cell", cells[0]["file"], "x" + REPLACEMENT + ".csv")
    expect(problems, "identification cell", cells[0]["identification"], "x" + REPLACEMENT + ".csv")
    return problems


# The members of a batch object after its captions, as the README lists them.
FIGURE_KEYS = ["T", "mean", "S", "6S", "scatterLow", "scatterHigh", "capability", "Pp", "Ppk", "PpkLow95", "PpkHigh95",
               "shareBelow", "shareAbove", "percentBelow", "percentAbove", "ppmBelow", "ppmAbove", "countBelow", "countWithin",
               "countAbove", "shapiroWilkW", "shapiroWilkP", "normalityRejected", "verdict"]


def fault_while_reading(result):
    """D3 overflows: D3 and everything read after it hold nothing; Dmax overflows: only Dmax."""
    problems = []
    d3, dmax = strict_json(result.stdout)
    expect(problems, "D3 fault", (d3["dmin"], d3["dmax"], d3["sizes"][:4], d3["sizes"].count(None)), (None, None, [20.1, 20.2, None, None], 13))
    expect(problems, "Dmax fault", (dmax["dmin"], dmax["dmax"], None in dmax["sizes"]), (20.0, None, False))
    for batch in (d3, dmax):
        expect(problems, "result", batch["result"], "fault")
        # Every member a done batch has, null where the fault left it unreached: here all of them.
        expect(problems, "figures of a fault while reading", {k: batch.get(k, "missing") for k in FIGURE_KEYS},
               dict.fromkeys(FIGURE_KEYS))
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
    identifications = [c["identification"] for c in cells]
    expect(problems, "formula", identifications[0], "'" + FORMULAS[0])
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

# An identification with every kind of character that acts instead of showing: NUL, a line break,
# an escape sequence, a right-to-left override; and how the text output, CSV and the PDF show it.
ACTING_ID = "a\x00b\n\x1b[2Jc\u202eабв"
ACTING_SHOWN = "a\\x00b\\x0a\\x1b[2Jc\\u202eабв"


def acting_characters_text(result):
    problems = []
    text = result.stdout.decode("utf-8")
    expect(problems, "first line", text.splitlines()[0], ACTING_SHOWN)
    expect(problems, "raw NUL, ESC or override", [c for c in "\x00\x1b\u202e" if c in text], [])
    return problems


def acting_characters_csv(result):
    problems = []
    text = result.stdout.decode("utf-8")
    expect(problems, "identification cell", csv_rows(result.stdout)[0]["identification"], ACTING_SHOWN.replace("\\x0a", "\n"))
    expect(problems, "raw NUL, ESC or override", [c for c in "\x00\x1b\u202e" if c in text], [])
    return problems


def acting_characters_json(result):
    """JSON carries the identification as read: its escapes are JSON's own."""
    problems = []
    expect(problems, "identification", strict_json(result.stdout)[0]["identification"], ACTING_ID)
    expect(problems, "raw NUL or ESC", [c for c in b"\x00\x1b" if c in result.stdout], [])
    return problems


def acting_characters_pdf(result, tmp):
    problems = []
    text = checks.run(["pdftotext", "-layout", os.path.join(tmp, "r.pdf"), "-"]).stdout.decode()
    if ACTING_SHOWN not in text:
        problems.append(f"the identification is not shown escaped: {text[:400]!r}")
    return problems


# File names that would act on a terminal, and how messages on standard error show them.
NAMES = [
    (b"esc\x1b[31mred.csv", "esc\\x1b[31mred.csv"),
    (b"line\nbreak.csv", "line\\x0abreak.csv"),
    (b"cr\rret.csv", "cr\\x0dret.csv"),
    ("rlo\u202egpj.csv".encode(), "rlo\\u202egpj.csv"),
    ("csi\u009b2J.csv".encode(), "csi\\u009b2J.csv"),
    (b"cp1251\xb9.csv", "cp1251\\xb9.csv"),
    ("Звичайна назва.csv".encode(), "Звичайна назва.csv"),
]


def escaped_names(result):
    problems = []
    lines = result.stderr.decode("utf-8").split("\n")
    expect(problems, "lines", len(lines), len(NAMES) + 1)
    for (_, shown), line in zip(NAMES, lines):
        if not line.startswith(shown + ":1:"):
            problems.append(f"{line!r} does not start with {shown + ':1:'!r}")
    # Valid UTF-8 (the byte 0xB9 escaped), without a character that acts but the line ends.
    said = result.stderr.decode("utf-8")
    expect(problems, "characters that act", [c for c in said if c != "\n" and (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c == "\u202e")], [])
    return problems


def empty_input(expected_line):
    def check(result):
        problems = []
        expect(problems, "stderr", result.stderr.decode().splitlines(), [expected_line])
        expect(problems, "stdout", strict_json(result.stdout), [])
        return problems
    return check


# Sizes with S = 0,0085: against limits 0 and 1e308, T / 6S exceeds every double.
NARROW = ["20,01", "20,02", "20,03"] * 5


def out_of_range(result):
    problems = []
    batch = strict_json(result.stdout)[0]
    expect(problems, "figures", [batch[k] for k in ("capability", "Pp", "Ppk", "PpkLow95", "PpkHigh95", "verdict")],
           ["out of range", None, None, None, None, "not defined"])
    expect(problems, "what stays", [batch[k] for k in ("shareBelow", "shareAbove", "countWithin")], [0, 0, 15])
    return problems


def out_of_range_text(result):
    problems = []
    lines = result.stdout.decode().splitlines()
    for row in ("  Індекс продуктивності процесу Pp: не визначено", "  Індекс продуктивності процесу Ppk: не визначено",
                "  Ppk, довірчий інтервал 95 %: не визначено",
                "  Висновок: Придатність не визначена: Pp і Ppk поза межами чисел (розкид нехтовно малий порівняно з допуском)"):
        if row not in lines:
            problems.append(f"no line {row!r} in {lines!r}")
    return problems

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
    ("NUL, a line break, ESC and an override in the text output", {"a.csv": row(quoted(ACTING_ID), "20", "20,7", SIZES).encode()},
     ["a.csv"], 0, acting_characters_text),
    ("NUL, a line break, ESC and an override in CSV", {"a.csv": row(quoted(ACTING_ID), "20", "20,7", SIZES).encode()},
     ["--format", "csv", "a.csv"], 0, acting_characters_csv),
    ("NUL, a line break, ESC and an override in JSON", {"a.csv": row(quoted(ACTING_ID), "20", "20,7", SIZES).encode()},
     ["--format", "json", "a.csv"], 0, acting_characters_json),
    ("NUL, a line break, ESC and an override in the PDF", {"a.csv": row(quoted(ACTING_ID), "20", "20,7", SIZES).encode()},
     ["-q", "--pdf", "r.pdf", "a.csv"], 0, acting_characters_pdf),
    ("file names in messages are shown as the text output shows them",
     {name: row("мало", "20", "20,7", SIZES[:1]).encode() for name, _ in NAMES}, [name for name, _ in NAMES], 1, escaped_names),
    ("an empty file says so", {"e.csv": b""}, ["--format", "json", "e.csv"], 1, empty_input("e.csv: the file is empty; no batch was read")),
    ("a file with a header only says so", {"h.csv": "Ідентифікація;Dmin;Dmax;D1\n".encode()}, ["--format", "json", "h.csv"], 1,
     empty_input("h.csv: no batch in the file, only a header, a title, comments or blank lines")),
    ("empty standard input says so", {}, ["--format", "json", "-"], 1, empty_input("-: the file is empty; no batch was read")),
    ("indices beyond every double are not defined", {"r.csv": row("вузько", "0", "1e308", NARROW).encode()},
     ["--format", "json", "r.csv"], 0, out_of_range),
    ("indices beyond every double read not defined", {"r.csv": row("вузько", "0", "1e308", NARROW).encode()}, ["r.csv"], 0,
     out_of_range_text),
]


def check_case(program, case):
    name, files, args, status, check = case
    with tempfile.TemporaryDirectory() as tmp:
        checks.write_files(tmp, files)
        result = checks.run([program] + args, tmp)
        problems = []
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}, expected {status}: {result.stderr!r}")
        try:
            problems += check(result, tmp) if check.__code__.co_argcount == 2 else check(result)
        except (ValueError, KeyError, IndexError) as error:
            problems.append(f"{type(error).__name__}: {error}; stdout {result.stdout[:300]!r}")
    return checks.named(name, problems)


def shown(value):
    """A figure with two places, half away from zero on its exact binary value, and a comma."""
    with localcontext() as context:
        context.prec = 400  # every digit of any double
        return str(Decimal(value).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)).replace(".", ",")


def check_number_format(program):
    """Pp, Ppk and its interval read in one notation, every digit exact, whatever their size: the
    text gives the figures JSON gives, rounded to two places by Python's own decimal arithmetic."""
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        checks.write_files(tmp, {"f.csv": row("великий допуск", "-1e6", "1e7", NARROW) + row("звичайна", "20", "20,7", SIZES)
                                 + row("дуже великий допуск", "-1e300", "1e300", NARROW)})
        batches = strict_json(checks.run([program, "--format", "json", "f.csv"], tmp).stdout)
        blocks = checks.run([program, "f.csv"], tmp).stdout.decode().split("\n\n")
        for batch, block in zip(batches, blocks):
            lines = block.splitlines()
            wanted = [f"  Індекс продуктивності процесу Pp: {shown(batch['Pp'])}",
                      f"  Індекс продуктивності процесу Ppk: {shown(batch['Ppk'])}",
                      f"  Ppk, довірчий інтервал 95 %: {shown(batch['PpkLow95'])} … {shown(batch['PpkHigh95'])}"]
            for line in wanted:
                if line not in lines:
                    problems.append(f"number format: {batch['identification']}: no line {line[:120]!r}")
        if len(batches) != 3:
            problems.append(f"number format: {len(batches)} batches")
        elif not 2e8 < batches[0]["Pp"] < 3e8:
            problems.append(f"number format: Pp {batches[0]['Pp']!r}, not the nine-digit figure the case is about")
    return problems


def main(argv):
    program = os.path.abspath(argv[1])
    problems = []
    for case in CASES:
        problems += check_case(program, case)
    problems += check_number_format(program)
    return checks.finish(problems, f"{len(CASES)} cases and the number format checked")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
