#!/usr/bin/env python3
"""brv-report --control-charts as its users run it: a shift log with two series
interleaved, a stage line, a refused row inside a series and a batch far off,
in every output: the text under Ukrainian settings, JSON with its keys, CSV,
the PNG charts and the report's pages; standard input; no batch at all.

    series_report_test.py BRV_REPORT
"""
import json
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402

# Up to 25 sizes about 20,000 (in thousandths), S about 0,007.
BASE = [2 * d for d in [-7, -5, -4, -3, -3, -2, -1, -1, 0, 0, 0, 1, 1, 2, 3, 3, 4, 5, 7, 0, -2, 2, -6, 6, 1]]


def sizes(offset_thousandths, n=20):
    return [f"{20 + (offset_thousandths + d) / 1000:.3f}".replace(".", ",") for d in BASE[:n]]


def row(ident, dmin, dmax, values):
    return ";".join([ident, dmin, dmax] + values)


SHAFT = ("19,980", "20,020")
SLEEVE = ("31,950", "32,050")
# Line by line: series 1 (the shaft) with batch 6 far off (rule 1, and no other rule), a
# refused row, then a new stage; series 2 (the sleeve), one batch.
LOG = [
    "Ідентифікація;Dmin;Dmax;D1",                                   # 1
    row("Вал 1", *SHAFT, sizes(0)),                                # 2
    row("Вал 2", *SHAFT, sizes(1, 25)),                            # 3
    row("Втулка 1", *SLEEVE, sizes(12000, 15)),                    # 4
    row("Вал 3", *SHAFT, sizes(-1)),                               # 5
    row("Вал 4", *SHAFT, sizes(0, 15)),                            # 6
    row("Вал 5", *SHAFT, sizes(1)),                                # 7
    row("Вал 6", *SHAFT, sizes(9)),                                # 8
    row("Вал зіпсований", *SHAFT, sizes(0)[:5] + ["20,0x"] + sizes(0)[6:]),  # 9
    row("Вал 7", *SHAFT, sizes(0)),                                # 10
    row("Вал 8", *SHAFT, sizes(-1)),                               # 11
    "#stage: нова фреза",                                           # 12
    row("Вал 9", *SHAFT, sizes(4)),                                # 13
    row("Вал 10", *SHAFT, sizes(5, 22)),                           # 14
    row("Вал 11", *SHAFT, sizes(3)),                               # 15
]


def run(program, args, cwd, stdin=None):
    return checks.run([program] + args, cwd, stdin)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return head[:8] == b"\x89PNG\r\n\x1a\n", int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def in_order(lines, expected):
    problems, position = [], 0
    for line in expected:
        try:
            position = lines.index(line, position) + 1
        except ValueError:
            problems.append(f"lacks (in order): {line!r}")
    return problems


def check(program):
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "shifts.csv"), "w", encoding="utf-8") as f:
            f.write("\n".join(LOG) + "\n")

        result = run(program, ["--control-charts", "shifts.csv"], tmp)
        out, err = result.stdout.decode().splitlines(), result.stderr.decode().splitlines()
        if result.returncode != 1 or err != ['shifts.csv:9:9: D6 "20,0x" is not a number at character 5']:
            problems.append(f"text: exit status {result.returncode}, stderr {err!r}")
        problems += [f"text: {p}" for p in in_order(out, [
            "Серія 1: Dmin = 19,980 мм, Dmax = 20,020 мм, партій: 11",
            "  Етап без назви: партії 1…8",
            "      № 6 «Вал 6» (shifts.csv, рядок 8):",
            "        1 — точка за контрольною межею (|z| > 3)",
            "  Етап «нова фреза»: партії 9…11",
            "    Партій: 3",
            "Серія 2: Dmin = 31,950 мм, Dmax = 32,050 мм, партій: 1",
            "    σ̂ усередині партій: не визначено (одна партія)",
            "    Cp: не визначено (одна партія)",
            "    Контрольні межі і правила не визначені: одна партія",
        ])]
        table = [line for line in out if line.strip().startswith("6 ")]
        if not table or not table[0].split()[:3] == ["6", "8", "20"] or "1" not in table[0].split()[6:7]:
            problems.append(f"text: the table's row of batch 6 reads {table!r}")

        result = run(program, ["--control-charts", "--format", "json", "shifts.csv"], tmp)
        series = json.loads(result.stdout)
        if [(s["series"], s["dmin"], s["dmax"], s["batches"]) for s in series] != [(1, 19.98, 20.02, 11), (2, 31.95, 32.05, 1)]:
            problems.append(f"json: series {[(s['dmin'], s['dmax'], s['batches']) for s in series]!r}")
        else:
            shaft, sleeve = series
            required = {"dmin", "dmax", "batches", "grandMean", "sigmaWithin", "sigmaOverall", "Cp", "Cpk", "Pp", "Ppk", "points"}
            if not required <= set(shaft):
                problems.append(f"json: missing keys {required - set(shaft)!r}")
            point_keys = ["file", "line", "row", "identification", "n", "mean", "S", "meanLow", "meanHigh", "sCenter", "sLow", "sHigh",
                          "rules", "sRules"]
            missing = [k for k in point_keys if k not in shaft["points"][0]]
            if missing:
                problems.append(f"json: points lack {missing!r}")
            if [p["line"] for p in shaft["points"]] != [2, 3, 5, 6, 7, 8, 10, 11, 13, 14, 15]:
                problems.append(f"json: the shaft's lines {[p['line'] for p in shaft['points']]!r}")
            if [p["row"] for p in shaft["points"]] != [1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13]:
                problems.append(f"json: rows {[p['row'] for p in shaft['points']]!r} (the refused row still counts)")
            if [p["n"] for p in shaft["points"]][:4] != [20, 25, 20, 15]:
                problems.append(f"json: n {[p['n'] for p in shaft['points']]!r}")
            if 1 not in (shaft["points"][5]["rules"] or []):
                problems.append(f"json: batch 6's rules {shaft['points'][5]['rules']!r}")
            if [(s["stage"], s["firstBatch"], s["batches"]) for s in shaft["stages"]] != [("", 1, 8), ("нова фреза", 9, 3)]:
                problems.append(f"json: stages {shaft['stages']!r}")
            if shaft["stage"] != "нова фреза" or shaft["grandMean"] != shaft["stages"][1]["grandMean"]:
                problems.append("json: the top figures are not the last stage's")
            if shaft["points"][8]["meanLow"] == shaft["points"][0]["meanLow"]:
                problems.append("json: the new stage kept the first stage's limits")
            if sleeve["sigmaWithin"] is not None or sleeve["Cp"] is not None or sleeve["points"][0]["rules"] is not None \
                    or sleeve["Pp"] is None:
                problems.append(f"json: the one-batch series reads {sleeve!r}")

        result = run(program, ["--control-charts", "--format", "csv", "shifts.csv"], tmp)
        rows = result.stdout.decode().splitlines()
        if len(rows) != 13 or not rows[0].startswith("series;Dmin;Dmax;stage;batch;file;line;row;identification;n;mean;S;z;"):
            problems.append(f"csv: {len(rows)} lines, header {rows[:1]!r}")
        elif not rows[1].startswith("1;19,98;20,02;;1;shifts.csv;2;1;Вал 1;20;19,99") or ";нова фреза;9;shifts.csv;13;" not in rows[9]:
            problems.append(f"csv: rows {rows[1]!r} … {rows[9]!r}")

        result = run(program, ["--control-charts", "--png", "charts", "--pdf", "series.pdf", "shifts.csv"], tmp)
        names = sorted(os.listdir(os.path.join(tmp, "charts"))) if os.path.isdir(os.path.join(tmp, "charts")) else []
        expected = {f"series-{k}-{kind}.png": size for k in (1, 2)
                    for kind, size in (("xbar", (1129, 420)), ("s", (1129, 300)), ("histogram", (1129, 380)))}
        if names != sorted(expected):
            problems.append(f"png: files {names!r}")
        for name in names:
            ok, width, height = png_size(os.path.join(tmp, "charts", name))
            if not ok or (width, height) != expected.get(name):
                problems.append(f"png: {name} is {width} x {height}")
        info = checks.run(["pdfinfo", os.path.join(tmp, "series.pdf")]).stdout.decode()
        pages = [line.split()[1] for line in info.splitlines() if line.startswith("Pages:")]
        if pages != ["14"]:
            problems.append(f"pdf: {pages!r} pages, expected 2 summaries and 12 batches")
        text = checks.run(["pdftotext", "-layout", os.path.join(tmp, "series.pdf"), "-"]).stdout.decode()
        for words in ["Контрольні карти серії партій", "Серія 1:", "нова фреза", "Партії з порушеннями правил: 1",
                      "№ 6 «Вал 6», рядок 8: 1 — точка за контрольною межею", "Протокол розрахунку сумарної похибки оброблення"]:
            if words not in text:
                problems.append(f"pdf: the text lacks {words!r}")

        result = run(program, ["--control-charts", "--format", "json", "-"], tmp, stdin="\n".join(LOG[1:3]) + "\n")
        got = json.loads(result.stdout)
        if result.returncode != 0 or len(got) != 1 or [p["file"] for p in got[0]["points"]] != ["-", "-"]:
            problems.append(f"stdin: {result.returncode} {got!r}")

        with open(os.path.join(tmp, "empty.csv"), "w") as f:
            f.write("# nothing yet\n")
        # No batch: an empty array, and a word that nothing was there.
        result = run(program, ["--control-charts", "--format", "json", "empty.csv"], tmp)
        if result.returncode != 1 or json.loads(result.stdout) != [] or b"no batch" not in result.stderr:
            problems.append(f"no batch: {result.returncode} {result.stdout!r}")
    return problems


def main(argv):
    return checks.finish(check(argv[1]), "brv-report --control-charts checked")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
