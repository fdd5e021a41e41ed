#!/usr/bin/env python3
"""brv-report as its users run it: a table of input files with the output
lines, the messages on standard error and the exit status they must give.

    brv_report_test.py BRV_REPORT

Each case writes its files into a fresh directory and runs the program there
under Ukrainian regional settings (LANG=uk_UA.UTF-8) without a display.
"""
import json
import os
import pty
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402
from checks import RUN_TIMEOUT, environment  # noqa: E402

DEFAULT_25 = ["20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35", "20,35",
              "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50", "20,60", "20,60",
              "20,70", "20,75", "20,80", "21,00", "20,55"]
DEFAULT_15 = DEFAULT_25[:15]


def row(ident, dmin, dmax, sizes, sep=";"):
    return sep.join([ident, dmin, dmax] + list(sizes))


# The block of the window's default batch with 25 sizes, as the window's captions read.
BLOCK_25 = [
    "Іванов",
    "  Джерело: b.csv, рядок 3",
    "  Розміри D1…D25, мм: " + " ".join(DEFAULT_25),
    "  Dmin = 20,00 мм, Dmax = 20,70 мм",
    "  Поле допуску T = 0,700 мм",
    "  Середнє арифметичне значення = 20,454 мм",
    "  Середньоквадратичне відхилення S = 0,2041 мм",
    "  Сумарна похибка оброблення 6S = 1,2245 мм",
    "  Межі поля розсіювання D̄ ± 3S: 19,842 … 21,066 мм",
]
CAPTIONS_15 = ["  Поле допуску T = 0,700 мм", "  Середнє арифметичне значення = 20,327 мм",
               "  Середньоквадратичне відхилення S = 0,0980 мм", "  Сумарна похибка оброблення 6S = 0,5877 мм"]

# name, files {name: bytes or str}, arguments, expected exit status,
# lines that must be in stdout (in this order), exact stderr lines (None: not checked), stdin
CASES = [
    ("rows with a header and a comment, comma and point",
     {"b.csv": "# виміри\nІдентифікація;Dmin;Dmax;D1\n" + row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n"
               + row("Петренко", "20.00", "20.70", [s.replace(",", ".") for s in DEFAULT_15]) + "\n"},
     ["b.csv"], 0, BLOCK_25 + ["Петренко", "  Джерело: b.csv, рядок 4"] + CAPTIONS_15, []),
    ("tab separated, quoted identification with the separator and a quote",
     {"t.tsv": row('"Вал; партія ""7"""', "20,00", "20,70", DEFAULT_15, "\t") + "\n"},
     ["t.tsv"], 0, ['Вал; партія "7"'] + CAPTIONS_15, []),
    ("Windows-1251 identification",
     {"w.csv": row("Сидоренко Ї", "20,00", "20,70", DEFAULT_15).encode("cp1251") + b"\r\n"},
     ["w.csv"], 0, ["Сидоренко Ї"] + CAPTIONS_15, []),
    ("a column of sizes with the limits as options",
     {"col.txt": "D\n" + "\n".join(DEFAULT_15) + "\n"},
     ["--dmin", "20,00", "--dmax", "20,70", "col.txt"], 0, ["col.txt", "  Джерело: col.txt, рядок 2"] + CAPTIONS_15, []),
    ("a column from standard input with its identification",
     {}, ["--dmin", "20", "--dmax", "20,7", "--id", "Партія з приладу", "-"], 0, ["Партія з приладу"] + CAPTIONS_15, [],
     "\n".join(DEFAULT_15) + "\n"),
    ("a column without its limits",
     {"col.txt": "\n".join(DEFAULT_15) + "\n"}, ["col.txt"], 2, [], ["col.txt: a column of sizes needs --dmin and --dmax"]),
    ("a bad cell, an empty identification and too few sizes are refused; the rest is done",
     {"batches.csv": "\n".join([
         row("перша", "20,00", "20,70", DEFAULT_15),
         "# коментар",
         "# ще один",
         row("друга", "20,00", "20,70", DEFAULT_15),
         row("третя", "20,00", "20,70", DEFAULT_15),
         row("четверта", "20,00", "20,70", DEFAULT_15),
         row("з поганою клітинкою", "20,00", "20,70", DEFAULT_15[:5] + ["20,1a"] + DEFAULT_15[6:]),
         row("", "20,00", "20,70", DEFAULT_15),
         row("мало", "20,00", "20,70", DEFAULT_15[:14]),
         row("остання", "20,00", "20,70", DEFAULT_25)]) + "\n"},
     ["batches.csv"], 1, ["перша", "друга", "третя", "четверта", "остання"],
     ['batches.csv:7:9: D6 "20,1a" is not a number at character 5',
      "batches.csv:8:1: the identification is empty",
      "batches.csv:9:18: 14 sizes; a batch needs 15 to 25"]),
    ("a fault ends that batch with the window's text and what it showed",
     {"z.csv": row("нуль", "20,00", "20,00", ["20,00"] * 15) + "\n" + row("далі", "20,00", "20,70", DEFAULT_15) + "\n"},
     ["z.csv"], 1, ["нуль", "  Поле допуску T = 0,000 мм", "  Розрахунок перервано: Floating point division by zero", "далі"],
     ["z.csv:1: Floating point division by zero; shown before it: T = 0,000 мм, mean = 20,000 мм, S = 0,0000 мм, 6S = 0,0000 мм"]),
    ("an overflow while reading names the cell",
     {"o.csv": row("завелике", "20,00", "20,70", DEFAULT_15[:2] + ["1e400"] + DEFAULT_15[3:]) + "\n"},
     ["o.csv"], 1, [], ["o.csv:1:6: D3: Floating point overflow while reading its value"]),
    ("an unreadable path is reported and the other files are still done",
     {"b.csv": row("Іванов", "20,00", "20,70", DEFAULT_15) + "\n"},
     ["missing.csv", "b.csv"], 2, ["Іванов"] + CAPTIONS_15, ["missing.csv: No such file or directory"]),
    ("a directory is not a file", {"d/x": ""}, ["d"], 2, [], None),
    ("bad usage", {}, ["--format", "xml", "x.csv"], 2, [], None),
    ("no file at all", {}, [], 2, [], None),
]


def run(program, args, cwd, stdin=None, env_extra=None, preexec_fn=None):
    return checks.run([program] + args, cwd, stdin, environment(env_extra), preexec_fn=preexec_fn)


def check_case(program, case):
    name, files, args, status, out_lines, err_lines = case[:6]
    stdin = case[6] if len(case) > 6 else None
    with tempfile.TemporaryDirectory() as tmp:
        checks.write_files(tmp, files)
        result = run(program, args, tmp, stdin)
    out = result.stdout.decode().splitlines()
    err = result.stderr.decode().splitlines()
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    position = 0
    for line in out_lines:
        try:
            position = out.index(line, position) + 1
        except ValueError:
            problems.append(f"stdout lacks (in order): {line!r}")
    if err_lines is not None and err != err_lines:
        problems.append(f"stderr {err!r}, expected {err_lines!r}")
    if status == 2 and err_lines is None and not err:
        problems.append("bad usage or an unreadable file must say why on stderr")
    return checks.named(name, problems)


def check_formats(program):
    """JSON numbers in full precision with a point under Ukrainian settings; CSV one row per batch."""
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "b.csv"), "w") as f:
            f.write(row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n")
            f.write(row("нуль", "20,00", "20,00", ["20,00"] * 15) + "\n")
            f.write(row("мало", "20,00", "20,70", DEFAULT_15[:3]) + "\n")
        result = run(program, ["--format", "json", "b.csv"], tmp)
        batches = json.loads(result.stdout)
        if len(batches) != 2:
            problems.append(f"json: {len(batches)} objects, expected the done and the faulted batch")
        done, fault = batches[0], batches[1]
        expected = {"file": "b.csv", "line": 1, "result": "done", "identification": "Іванов", "n": 25, "dmin": 20.0, "dmax": 20.7,
                    "T": 0.6999999999999993, "mean": 20.454, "countBelow": 0, "countWithin": 22, "countAbove": 3,
                    "captions": {"T": "= 0,700 мм", "mean": "= 20,454 мм", "S": "= 0,2041 мм", "6S": "= 1,2245 мм"}}
        for key, value in expected.items():
            if done.get(key) != value:
                problems.append(f"json: {key} is {done.get(key)!r}, expected {value!r}")
        if done["sizes"][0] != 20.1 or len(done["sizes"]) != 25:
            problems.append(f"json: sizes {done['sizes']!r}")
        if abs(done["S"] - 0.20408331631958543) > 0 or done["Pp"] != done["T"] / (6 * done["S"]) and \
                abs(done["Pp"] - done["T"] / (6 * done["S"])) > 1e-15:
            problems.append(f"json: S {done['S']!r}, Pp {done['Pp']!r}")
        # The members of a done batch, the figures the fault left unreached null, those shown before it numbers.
        if fault.get("result") != "fault" or fault.get("fault") != "Floating point division by zero" or list(fault) != list(done) \
                or [fault[k] for k in ("T", "mean", "S", "6S", "scatterLow", "Pp", "countWithin", "verdict")] != [0, 20, 0, 0] + [None] * 4:
            problems.append(f"json: the faulted batch reads {fault!r}")
        if done.get("fault", "missing") is not None:
            problems.append(f"json: a done batch's fault is {done.get('fault', 'missing')!r}, expected null")
        if '"S":0.20408331631958543' not in result.stdout.decode():
            problems.append("json: numbers are not written with a point and in full precision")

        result = run(program, ["--format", "csv", "b.csv"], tmp)
        lines = result.stdout.decode().splitlines()
        if len(lines) != 3 or not lines[0].startswith("file;line;identification;n;Dmin;Dmax;"):
            problems.append(f"csv: {lines!r}")
        elif not lines[1].startswith("b.csv;1;Іванов;25;20;20,7;done;0,6999999999999993;20,454;"):
            problems.append(f"csv: first row {lines[1]!r}")

        # The regional separator is the user's: with none set, a point.
        result = run(program, ["b.csv"], tmp, env_extra={"LANG": "C", "LC_ALL": "C"})
        if "  Поле допуску T = 0.700 мм" not in result.stdout.decode().splitlines():
            problems.append("text: under C settings the separator is not a point")
    return problems


def check_charts_and_report(program):
    """--png names files by batch number and identification; --pdf has a page per done batch; no display needed."""
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "b.csv"), "w") as f:
            f.write(row("Іванов / партія 7", "20,00", "20,70", DEFAULT_25) + "\n")
            f.write(row("мало", "20,00", "20,70", DEFAULT_15[:3]) + "\n")
            f.write(row("нуль", "20,00", "20,00", ["20,00"] * 15) + "\n")
            f.write(row("Петренко", "20,00", "20,70", DEFAULT_15) + "\n")
        # A platform that cannot start here must not matter: the program draws off screen by itself.
        result = run(program, ["--png", "charts", "--pdf", "report.pdf", "b.csv"], tmp, env_extra={"QT_QPA_PLATFORM": "xcb"})
        if result.returncode != 1:
            problems.append(f"charts: exit status {result.returncode}: {result.stderr.decode()}")
        names = sorted(os.listdir(os.path.join(tmp, "charts"))) if os.path.isdir(os.path.join(tmp, "charts")) else []
        if names != ["1-Іванов_партія_7.png", "4-Петренко.png"]:
            problems.append(f"charts: files {names!r}")
        for name in names:
            with open(os.path.join(tmp, "charts", name), "rb") as f:
                head = f.read(24)
            width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            if head[:8] != b"\x89PNG\r\n\x1a\n" or (width, height) != (1129, 505):
                problems.append(f"charts: {name} is not a 1129 x 505 PNG")
        info = subprocess.run(["pdfinfo", os.path.join(tmp, "report.pdf")], capture_output=True)
        pages = [line.split()[1] for line in info.stdout.decode().splitlines() if line.startswith("Pages:")]
        if pages != ["2"]:
            problems.append(f"report: {pages!r}, expected the two done batches")
        text = subprocess.run(["pdftotext", "-layout", os.path.join(tmp, "report.pdf"), "-"], capture_output=True).stdout.decode()
        for expected in ["Іванов / партія 7", "= 0,700 мм", "= 20,454 мм", "= 0,2041 мм", "= 1,2245 мм", "Петренко", "= 0,0980 мм"]:
            if expected not in text:
                problems.append(f"report: the text lacks {expected!r}")
        # An output that cannot be written is the environment's fault: exit 2 with the reason.
        open(os.path.join(tmp, "file"), "w").close()
        result = run(program, ["--png", "file/charts", "b.csv"], tmp)
        if result.returncode != 2 or b"file/charts" not in result.stderr:
            problems.append(f"charts: an unwritable directory gives {result.returncode}: {result.stderr.decode()!r}")
    return problems


# Saves: a failure leaves every file of the target's directory as it was and adds none; a device,
# FIFO or pipe is written straight and stays what it was.
OLD = b"the file as it was before the run\n"
PNG_NAME = "1-Іванов.png"


def entries(directory):
    """Every entry, hidden ones included: a file by its bytes, anything else by its type."""
    found = {}
    for name in os.listdir(directory) if os.path.isdir(directory) else []:
        st = os.lstat(os.path.join(directory, name))
        if stat.S_ISREG(st.st_mode):
            with open(os.path.join(directory, name), "rb") as f:
                found[name] = f.read()
        elif stat.S_ISCHR(st.st_mode):
            found[name] = f"character device {os.major(st.st_rdev)}:{os.minor(st.st_rdev)}"
        else:
            found[name] = "fifo" if stat.S_ISFIFO(st.st_mode) else "directory" if stat.S_ISDIR(st.st_mode) else "other"
    return found


class Place:
    """The directory that receives the output, what it takes to make it, and what a reader got."""

    def __init__(self, tmp):
        self.tmp, self.dir, self.preexec, self.undo, self.received, self.skip = tmp, os.path.join(tmp, "out"), None, [], None, None
        self.as_nobody = False
        os.mkdir(self.dir)

    def program(self, program):
        """The program to run: for nobody a copy in the test's own folder, since the checkout may lie where
        other users cannot enter (a clone in root's home directory)."""
        if not self.as_nobody:
            return program
        copy = os.path.join(self.tmp, os.path.basename(program))
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        return copy

    def old(self, name):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(OLD)

    def read_in_background(self, path):
        def read():
            with open(path, "rb") as f:
                self.received = f.read()
        reader = threading.Thread(target=read)
        reader.start()
        self.undo.append(lambda: reader.join(timeout=RUN_TIMEOUT))


def full_disk(place, name):
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", place.dir], capture_output=True).returncode == 0:
        place.undo.append(lambda: subprocess.run(["umount", "-l", place.dir]))
        place.old(name)
        with open(os.path.join(place.dir, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"x" * 1024)
            except OSError:
                pass
        return "No space left on device"
    # Without a tmpfs, a file-size limit below anything the program writes.
    place.old(name)
    place.preexec = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (len(OLD), resource.RLIM_INFINITY))
    return "File too large"


def read_only_directory(place, name):
    place.old(name)
    os.chmod(place.tmp, 0o755)
    os.chmod(place.dir, 0o555)
    if os.geteuid() == 0:  # the superuser writes anywhere: the program runs as nobody
        place.as_nobody = True
        place.preexec = lambda: (os.setgid(65534), os.setuid(65534))
    return "Permission denied"


def device(minor_number, reason):
    def make(place, name):
        try:
            os.mknod(os.path.join(place.dir, name), 0o666 | stat.S_IFCHR, os.makedev(1, minor_number))
        except OSError as error:
            place.skip = f"no device node can be made here: {error}"
        return reason
    return make


def fifo_with_a_reader(place, name):
    os.mkfifo(os.path.join(place.dir, name))
    place.read_in_background(os.path.join(place.dir, name))


def fifo_whose_reader_leaves(place, name):
    os.mkfifo(os.path.join(place.dir, name))
    def open_and_leave():
        with open(os.path.join(place.dir, name), "rb"):
            pass
    reader = threading.Thread(target=open_and_leave)
    reader.start()
    place.undo.append(lambda: reader.join(timeout=RUN_TIMEOUT))
    return "Broken pipe"


# name, how the place is made (returns the reason of a failure, None for success), the outputs it applies to
SAVE_CASES = [
    ("existing file replaced", lambda place, name: place.old(name), ("pdf", "png")),
    ("full disk", full_disk, ("pdf", "png")),
    ("read-only directory", read_only_directory, ("pdf", "png")),
    ("device node of our own", device(3, None), ("pdf", "png")),
    ("device node that is full", device(7, "No space left on device"), ("pdf", "png")),
    ("FIFO with a reader", fifo_with_a_reader, ("pdf", "png")),
    ("FIFO whose reader leaves early", fifo_whose_reader_leaves, ("pdf",)),
]
MAGIC = {"pdf": b"%PDF-", "png": b"\x89PNG\r\n"}


def check_save(program, name, prepare, output):
    # Two pages, so that the report meets a failure while batches are still being read; one chart.
    batches = 2 if output == "pdf" else 1
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "b.csv"), "w") as f:
            f.write((row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n") + (row("Петренко", "20,00", "20,70", DEFAULT_15) + "\n") * (batches - 1))
        place = Place(tmp)
        target = "report.pdf" if output == "pdf" else PNG_NAME
        try:
            reason = prepare(place, target)
            if place.skip:
                print(f"SKIP saves: {name}: {place.skip}")
                return []
            before = entries(place.dir)
            args = ["--pdf", "out/report.pdf"] if output == "pdf" else ["--png", "out"]
            result = run(place.program(program), ["--format", "json"] + args + ["b.csv"], tmp, preexec_fn=place.preexec)
            after = entries(place.dir)
        finally:
            for undo in reversed(place.undo):
                undo()
        problems = []
        try:
            # An output that cannot be written is given up; standard output still holds every batch.
            if len(json.loads(result.stdout)) != batches:
                problems.append("standard output does not hold every batch")
        except ValueError:
            problems.append(f"standard output is not whole JSON: {result.stdout[-80:]!r}")
        if reason:
            if result.returncode != 2 or f"{target}: {reason}".encode() not in result.stderr:
                problems.append(f"exit status {result.returncode}, stderr {result.stderr.decode()!r}: expected 2 and {reason!r}")
            if after != before:
                problems.append(f"the directory changed: {sorted(before)} became {sorted(after)}")
            return [f"saves: {output} to a {name}: {p}" for p in problems]
        if result.returncode != 0:
            problems.append(f"exit status {result.returncode}: {result.stderr.decode()!r}")
        saved = after.get(target)
        if isinstance(before.get(target), str):  # a device or a FIFO
            if after != before:
                problems.append(f"the {before[target]} did not stay: {after.get(target)!r}")
            saved = place.received
        elif sorted(after) != [target]:
            problems.append(f"files {sorted(after)}, expected only {target}")
        if saved is not None and not saved.startswith(MAGIC[output]):
            problems.append(f"the bytes written begin {saved[:12]!r}")
        return [f"saves: {output} to a {name}: {p}" for p in problems]


def check_saves(program):
    problems = []
    for name, prepare, outputs in SAVE_CASES:
        for output in outputs:
            problems += check_save(program, name, prepare, output)
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "b.csv"), "w") as f:
            f.write(row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n")
        with open(os.path.join(tmp, "refused.csv"), "w") as f:
            f.write(row("мало", "20,00", "20,70", DEFAULT_15[:3]) + "\n")
        with open(os.path.join(tmp, "report.pdf"), "wb") as f:
            f.write(OLD)
        # A report without a batch is not written over the old one.
        result = run(program, ["--pdf", "report.pdf", "refused.csv"], tmp)
        if result.returncode != 2 or b"report.pdf: no batch was done; the report was not written" not in result.stderr \
                or entries(tmp)["report.pdf"] != OLD:
            problems.append(f"saves: a report without a batch: {result.returncode} {result.stderr.decode()!r}")
        # A shell's process substitution and standard output are pipes: written straight.
        result = subprocess.run(["bash", "-c", '"$0" -q --pdf >(cat > piped.pdf) b.csv >/dev/null && wait', program], cwd=tmp,
                                capture_output=True, env=environment(), timeout=RUN_TIMEOUT)
        deadline = time.time() + RUN_TIMEOUT
        while time.time() < deadline and not entries(tmp).get("piped.pdf", b"").rstrip().endswith(b"%%EOF"):
            time.sleep(0.1)
        if result.returncode != 0 or not entries(tmp).get("piped.pdf", b"").startswith(b"%PDF-"):
            problems.append(f"saves: a report into >(cat): {result.returncode} {result.stderr.decode()!r}")
        result = run(program, ["-q", "--pdf", "/dev/stdout", "b.csv"], tmp)
        if result.returncode != 0 or not result.stdout.startswith(b"%PDF-") or b"%%EOF" not in result.stdout:
            problems.append(f"saves: a report to /dev/stdout: {result.returncode} {result.stderr.decode()!r}")
        # Standard output that cannot be written is the failure the exit status and the last line tell.
        with open("/dev/full", "wb") as full:
            result = subprocess.run([program, "--format", "json", "b.csv"], cwd=tmp, stdout=full, stderr=subprocess.PIPE,
                                    env=environment(), timeout=RUN_TIMEOUT)
        if result.returncode != 2 or b"standard output could not be written: No space left on device" not in result.stderr:
            problems.append(f"saves: standard output on a full device: {result.returncode} {result.stderr.decode()!r}")
        # Ended by a signal while writing the report: the old file stays and nothing unfinished is left.
        process = subprocess.Popen([program, "-q", "--pdf", "report.pdf", "-"], cwd=tmp, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment())
        process.stdin.write((row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n").encode())
        process.stdin.flush()
        deadline = time.time() + RUN_TIMEOUT
        unfinished = []
        while time.time() < deadline and not unfinished:
            unfinished = [name for name in entries(tmp) if name.startswith(".report.pdf.")]
            time.sleep(0.05)
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=RUN_TIMEOUT)
        if not unfinished or process.returncode != -signal.SIGTERM or entries(tmp)["report.pdf"] != OLD \
                or sorted(entries(tmp)) != ["b.csv", "piped.pdf", "refused.csv", "report.pdf"]:
            problems.append(f"saves: ended by SIGTERM: {process.returncode}, while running {unfinished}, after {sorted(entries(tmp))}")
    return problems


# Outputs that would overwrite an input, by every way a path can name it. Each runs in bash ("$0" is
# the program) in a folder holding in.csv (the batch Іванов), other.csv (Петренко), charts/1-A.png (a
# batch file named as batch A's chart would be) and links to in.csv: link.pdf and link.csv symbolic,
# hard.pdf hard. name, command, exit status, a line that must be on stderr, identifications that must
# still be on stdout (the other outputs go on)
OVERLAPS = [
    ("the same path", '"$0" in.csv --pdf in.csv', 2, "in.csv: would overwrite the input in.csv; the report was not written",
     ["Іванов"]),
    ("./ against the absolute path", '"$0" ./in.csv --pdf "$PWD/in.csv"', 2, "{tmp}/in.csv: would overwrite the input ./in.csv", ["Іванов"]),
    ("the absolute path against ./", '"$0" "$PWD/in.csv" --pdf ./in.csv', 2, "./in.csv: would overwrite the input {tmp}/in.csv", ["Іванов"]),
    ("a symbolic link as the report", '"$0" in.csv --pdf link.pdf', 2, "link.pdf: would overwrite the input in.csv", ["Іванов"]),
    ("a symbolic link as the input", '"$0" link.csv --pdf in.csv', 2, "in.csv: would overwrite the input link.csv", ["Іванов"]),
    ("- and a redirect", '"$0" - --pdf in.csv < in.csv', 2, "in.csv: would overwrite standard input", ["Іванов"]),
    ("/dev/stdin as the report", '"$0" - --pdf /dev/stdin < in.csv', 2, "/dev/stdin: would overwrite standard input", ["Іванов"]),
    ("/dev/stdin as the input", '"$0" /dev/stdin --pdf in.csv < in.csv', 2, "in.csv: would overwrite the input /dev/stdin", ["Іванов"]),
    ("standard input not read", '"$0" other.csv --pdf /proc/self/fd/0 < in.csv', 2, "/proc/self/fd/0: would overwrite standard input",
     ["Петренко"]),
    ("a descriptor open for reading and writing", '"$0" in.csv --pdf /dev/fd/3 3<>in.csv', 2,
     "/dev/fd/3: would overwrite the input in.csv", ["Іванов"]),
    ("/dev//stdout appended to the input", '"$0" in.csv --pdf /dev//stdout >> in.csv', 2,
     "/dev//stdout: would overwrite the input in.csv; the report was not written", []),
    ("the text output appended to its input", '"$0" in.csv >> in.csv', 2,
     "standard output: would overwrite the input in.csv; the text output was not written", []),
    ("--png onto an input", '"$0" charts/1-A.png --png charts', 2,
     "charts/1-A.png: would overwrite the input charts/1-A.png; the chart was not written", ["A"]),
    ("--png onto an input by another spelling", '"$0" ./charts/1-A.png --png "$PWD//charts/"', 2,
     "{tmp}//charts/1-A.png: would overwrite the input ./charts/1-A.png; the chart was not written", ["A"]),
    ("a hard link is replaced by its own name", '"$0" in.csv --pdf hard.pdf', 0, None, ["Іванов"]),
    ("/dev/null beside standard input from /dev/null", '"$0" in.csv --pdf /dev/null < /dev/null', 0, None, ["Іванов"]),
]


def check_overlaps(program):
    """Input bytes unchanged, nothing added beside them, the exit status and a message naming both."""
    problems = []
    batch_a = row("A", "20,00", "20,70", DEFAULT_15) + "\n"
    for name, command, status, message, shown in OVERLAPS:
        with tempfile.TemporaryDirectory() as tmp:
            checks.write_files(tmp, {"in.csv": row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n",
                                     "other.csv": row("Петренко", "20,00", "20,70", DEFAULT_15) + "\n", "charts/1-A.png": batch_a})
            os.symlink("in.csv", os.path.join(tmp, "link.pdf"))
            os.symlink("in.csv", os.path.join(tmp, "link.csv"))
            os.link(os.path.join(tmp, "in.csv"), os.path.join(tmp, "hard.pdf"))
            before = {path: entries(os.path.join(tmp, path)) for path in (".", "charts")}
            result = checks.run(["bash", "-c", command, program], tmp)
            after = {path: entries(os.path.join(tmp, path)) for path in (".", "charts")}
            found = []
            if result.returncode != status:
                found.append(f"exit status {result.returncode}, expected {status}: {result.stderr.decode(errors='replace')!r}")
            said = result.stderr.decode(errors='replace').splitlines()
            if message and message.format(tmp=tmp) not in "\n".join(said):
                found.append(f"stderr {said!r} lacks {message.format(tmp=tmp)!r}")
            if status == 2:
                checks.expect(found, "the folders", after, before)
            else:
                checks.expect(found, "the inputs", [after["."][k] for k in ("in.csv", "other.csv")],
                              [before["."][k] for k in ("in.csv", "other.csv")])
                if "hard.pdf" in command and not after["."]["hard.pdf"].startswith(b"%PDF-"):
                    found.append("the hard link was not replaced by the report")
            out = result.stdout.decode(errors='replace').splitlines()
            checks.expect(found, "identifications on stdout", [i for i in shown if i not in out], [])
            problems += checks.named(f"overlaps: {name}", found)
    return problems


# One stream per descriptor: the report goes to standard output only when nothing else does.
# name, command, exit status, a line on stderr, what stdout must be
STREAMS = [
    ("JSON and the report on standard output", '"$0" --format json --pdf /dev//stdout in.csv', 2,
     "/dev//stdout: standard output carries the JSON output already; the report was not written", "json"),
    ("the text and the report on standard output", '"$0" --format text --pdf /proc/self/fd/1 in.csv', 2,
     "/proc/self/fd/1: standard output carries the text output already; the report was not written", "text"),
    ("the report on standard error", '"$0" --pdf /dev/stderr in.csv', 2,
     "/dev/stderr: standard error carries the messages already; the report was not written", "text"),
    ("the report on standard output shared with standard error", '"$0" --pdf /dev/stdout in.csv 2>&1', 2,
     "/dev/stdout: standard error carries the messages already; the report was not written", "text"),
    ("the report alone on standard output", '"$0" --pdf /dev/stdout in.csv', 0, None, "pdf"),
    ("the report alone on the file standard output goes to", '"$0" --pdf out.pdf in.csv > out.pdf; cat out.pdf', 0, None, "pdf"),
]


def check_streams(program):
    problems = []
    for name, command, status, message, kind in STREAMS:
        with tempfile.TemporaryDirectory() as tmp:
            checks.write_files(tmp, {"in.csv": row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n"})
            result = checks.run(["bash", "-c", command, program], tmp)
        found = []
        if result.returncode != status:
            found.append(f"exit status {result.returncode}, expected {status}: {result.stderr.decode(errors='replace')!r}")
        if message and message not in (result.stderr + result.stdout).decode("utf-8", "replace"):
            found.append(f"no {message!r} in {result.stderr.decode(errors='replace')!r}")
        if kind == "pdf":
            if not (result.stdout.startswith(b"%PDF-") and result.stdout.endswith(b"%%EOF\n")):
                found.append(f"standard output is not a PDF alone: {result.stdout[:20]!r} … {result.stdout[-40:]!r}")
        elif b"%PDF" in result.stdout + result.stderr:
            found.append("the report went out beside another output")
        elif kind == "json":
            try:
                checks.expect(found, "JSON", [b["identification"] for b in json.loads(result.stdout)], ["Іванов"])
            except ValueError as error:
                found.append(f"standard output is not JSON: {error}")
        elif "Іванов" not in result.stdout.decode(errors='replace').splitlines():
            found.append(f"standard output lacks the text output: {result.stdout[:200]!r}")
        problems += checks.named(f"streams: {name}", found)
    return problems


def run_on_terminal(argv, cwd, stdin=None, keep_stdout=True):
    """Runs with standard error on a terminal (a pty), as from a shell; gives the status, stdout and what the terminal got."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(argv, cwd=cwd, env=environment(), stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                            stdout=subprocess.PIPE if keep_stdout else subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    received = []

    def drain():  # the terminal must be read while the program writes to it
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            received.append(data)

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        out, _ = proc.communicate(input=stdin, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        out = f"(killed after {RUN_TIMEOUT} s) ".encode() + (out or b"")
    reader.join(RUN_TIMEOUT)
    os.close(master)
    return proc.returncode, (out or b"").decode(), b"".join(received).replace(b"\r\n", b"\n").decode()


def check_inputs_read_once(program):
    """Pipes, /dev/stdin, process substitution and a FIFO are read once, with standard error on a terminal."""
    problems = []
    data = (row("Іванов", "20,00", "20,70", DEFAULT_25) + "\n").encode()
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "b.csv"), "wb") as f:
            f.write(data)
        fifo = os.path.join(tmp, "fifo")
        os.mkfifo(fifo)

        def feed_fifo():
            with open(fifo, "wb") as f:
                f.write(data)

        runs = [
            ("a pipe as /dev/stdin", [program, "/dev/stdin"], data, None),
            ("a pipe as -", [program, "-"], data, None),
            ("process substitution", ["bash", "-c", 'exec "$0" <(cat b.csv)', program], None, None),
            ("a named FIFO", [program, "fifo"], None, feed_fifo),
            ("a regular file", [program, "b.csv"], None, None),
        ]
        for name, argv, stdin, writer in runs:
            feeder = threading.Thread(target=writer) if writer else None
            if feeder:
                feeder.start()
            status, out, terminal = run_on_terminal(argv, tmp, stdin)
            if feeder:
                feeder.join(RUN_TIMEOUT)
            if status != 0 or BLOCK_25[6] not in out.splitlines() or terminal:
                problems.append(f"{name}: exit status {status}, stdout {out[:300]!r}, terminal {terminal!r}")
    return problems


def check_progress(program):
    """The progress line gives a percentage for a regular file only, and is erased before a message."""
    problems = []
    rows = 600000  # several seconds: the line shows only after the first one
    body = "".join(row("p" + str(k), "20,00", "20,70", DEFAULT_15) + "\n" for k in range(rows))
    body += row("", "20,00", "20,70", DEFAULT_15) + "\n"
    message = f"big.csv:{rows + 1}:1: the identification is empty"
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "big.csv"), "w") as f:
            f.write(body)
        for name, argv, stdin, percent in [("a regular file", [program, "big.csv"], None, True),
                                           ("standard input", [program, "-"], body.encode(), False)]:
            status, _, terminal = run_on_terminal(argv, tmp, stdin, keep_stdout=False)
            expected = message if percent else message.replace("big.csv", "-")
            shown = [part for part in terminal.split("\r") if part.startswith("brv-report: ")]
            if status != 1:
                problems.append(f"progress, {name}: exit status {status}")
            if not shown:
                problems.append(f"progress, {name}: no progress line on the terminal: {terminal[:200]!r}")
            elif any(("%" in part) != percent for part in shown):
                problems.append(f"progress, {name}: {shown[-1]!r}, a percentage expected: {percent}")
            # Each showing is erased before the message; the terminal ends with the message alone on its line.
            if not terminal.endswith("\r\x1b[K" + expected + "\n"):
                problems.append(f"progress, {name}: the terminal ends {terminal[-160:]!r}")
    return problems


def main(argv):
    program = os.path.abspath(argv[1])
    problems = []
    for case in CASES:
        problems += check_case(program, case)
    problems += check_formats(program)
    problems += check_charts_and_report(program)
    problems += check_saves(program)
    problems += check_overlaps(program)
    problems += check_streams(program)
    problems += check_inputs_read_once(program)
    problems += check_progress(program)
    return checks.finish(problems, f"{len(CASES)} cases, the formats, saves, overlaps, streams, inputs and progress checked")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
