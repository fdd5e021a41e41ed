#!/usr/bin/env python3
"""Real-window tests of BRV: the built program runs under its own Xvfb and is
driven with xdotool like a user would; what it shows is read back from
screenshots of the X root window and, as a screen reader reads it, over the
accessibility bus.

    brv_e2e.py BRV_BINARY FLOW        run one flow (see FLOWS below)
    brv_e2e.py BRV_BINARY --screenshot OUT.png
                                      type an identification, calculate and
                                      save the window (1362 x 719) as a PNG

The program runs with LANG=uk_UA.UTF-8, the users' regional settings; every
flow first proves that this locale exists and gives the decimal point ",".
Run it with Debian's /usr/bin/python3: besides the standard library it needs
pyatspi (python3-pyatspi) for the flows that read captions, and the programs
Xvfb, xdotool, xwininfo, ImageMagick's import, dbus-run-session and
at-spi-bus-launcher, and unshare for the hidden-fonts flow. Every wait is a
short polling loop with a timeout; nothing depends on how fast the machine is.
"""
import ctypes
import locale
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CAPTION = 'Сумарна похибка оброблення (Bravik "BRV")'
ERROR_BOX_TITLE = "BRV"
WINDOW_POS = (2, 2)
WINDOW_SIZE = (1362, 719)
SCREEN = "1400x760x24"

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BLUE = (0, 0, 255)
RED = (255, 0, 0)
INVALID = (205, 92, 92)   # the background of a field with unusable input
BTN_FACE = (240, 240, 240)  # the background of a switched-off optional field

DEFAULT_SIZES = [20.10, 20.20, 20.20, 20.30, 20.30, 20.30, 20.35, 20.35, 20.35, 20.35,
                 20.40, 20.40, 20.40, 20.45, 20.45, 20.45, 20.50, 20.50, 20.60, 20.60,
                 20.70, 20.75, 20.80, 21.00, 20.55]
DEFAULT_LIMITS = (20.00, 20.70)

# Chart image geometry in window coordinates: GroupBox3 at 200,8 holds Image3 at 16,24.
CHART_ORIGIN = (216, 32)
CHART_SIZE = (1129, 505)
AXIS_Y = 250
TICK_X = [100, 191, 282, 373, 464, 554, 645, 736, 827, 918, 1009]

# Waits guard against a hang only: on a loaded two-core machine a window may take many seconds to start.
POLL_TIMEOUT = 60.0
RUN_TIMEOUT = 120

UKRAINIAN = "uk_UA.UTF-8"


class Failure(AssertionError):
    pass


# --------------------------------------------------------------------------- layout

def edit_rect(k):
    """Window rectangle (x, y, w, h) of Edit<k>."""
    if 1 <= k <= 25:
        return (8 + 82, 8 + 24 * k, 47, 21)       # GroupBox1 at 8,8
    if k == 26:
        return (8 + 8, 648 + 16, 169, 21)         # GroupBox4 at 8,648
    if k == 27:
        return (200 + 75, 559 + 21, 47, 21)       # GroupBox8 at 200,559
    if k == 28:
        return (200 + 75, 559 + 53, 47, 21)
    raise ValueError(k)


def checkbox_centre(k):
    """Window point in the middle of CheckBox<k> (k = 16..25), 13 x 17 at 16,24k+2 in GroupBox1."""
    return (8 + 16 + 6, 8 + 24 * k + 2 + 8)


BUTTON_CENTRE = (242 + 47, 655 + 16)  # BitBtn1 at 242,655, 95 x 33


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


# --------------------------------------------------------------------------- pixels

class Shot:
    """A screenshot of the root window, addressed in the main window's coordinates."""

    def __init__(self, width, height, data, origin):
        self.width, self.height, self.data, self.origin = width, height, data, origin

    def root(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def px(self, x, y):
        return self.root(x + self.origin[0], y + self.origin[1])

    def span(self, x0, x1, y):
        """The raw RGB bytes of window row y from x0 up to x1."""
        start = ((y + self.origin[1]) * self.width + x0 + self.origin[0]) * 3
        return self.data[start:start + 3 * (x1 - x0)]

    def chart(self, x, y):
        return self.px(CHART_ORIGIN[0] + x, CHART_ORIGIN[1] + y)

    def window_rows(self):
        """The RGB bytes of the main window's area, row by row."""
        return [self.span(0, WINDOW_SIZE[0], y) for y in range(WINDOW_SIZE[1])]


def parse_ppm(blob):
    """Parses a binary PPM (P6) with 8- or 16-bit samples into (w, h, rgb bytes)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    pos += 1  # the single whitespace after maxval
    if fields[0] != b"P6":
        raise Failure("screenshot is not a binary PPM")
    w, h, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    raw = blob[pos:]
    if maxval < 256:
        return w, h, bytes(raw[:w * h * 3])
    # 16-bit big-endian samples: keep the high byte scaled to 0..255.
    out = bytearray(w * h * 3)
    for i in range(w * h * 3):
        v = (raw[2 * i] << 8) | raw[2 * i + 1]
        out[i] = (v * 255 + maxval // 2) // maxval
    return w, h, bytes(out)


# --------------------------------------------------------------------------- session

def _die_with_parent():
    # The children go when the driver goes, even when it is killed outright.
    try:
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def stop(proc):
    """Ends a child politely, then firmly; nothing when it is gone already."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Session:
    """An Xvfb on a free display with one running brv.

    accessible: start the accessibility bus first and have the program join it
                (needs a private session bus: see main()).
    wrap:       a command the program is started through (its arguments end
                with the program's path).
    args:       the program's arguments; "{display}" stands for the display.
    display_env: give the program DISPLAY and choose Qt's X11 platform; without
                them only its arguments say where to open the window.
    """

    def __init__(self, brv, artifacts=None, accessible=False, wrap=(), args=(), display_env=True):
        self.brv = os.path.abspath(brv)
        self.artifacts = artifacts or os.getcwd()
        self.accessible = accessible
        self.wrap = list(wrap)
        self.args = list(args)
        self.display_env = display_env
        self.xvfb = None
        self.bus = None
        self.app = None
        self.display = None
        self.runtime_dir = None
        self.app_log = None
        self.window = None
        self.origin = None
        self.name = "session"

    # -- start and stop

    def __enter__(self):
        try:
            self._start_xvfb()
            self.runtime_dir = tempfile.mkdtemp(prefix="brv-e2e-")
            os.chmod(self.runtime_dir, 0o700)
            if self.accessible:
                self._start_accessibility_bus()
            self._start_brv()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.display:
            try:
                path = os.path.join(self.artifacts, f"e2e-{self.name}-failure.png")
                self.save_png(path, window_only=False)
                print(f"screenshot of the failure: {path}", file=sys.stderr)
            except Exception:  # the screen may be gone already
                pass
        self.close()
        return False

    def close(self):
        for proc in (self.app, self.bus, self.xvfb):
            stop(proc)
        self.app = self.bus = self.xvfb = None
        if self.app_log:
            self.app_log.close()
            self.app_log = None
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None

    def _start_xvfb(self):
        for number in list(range(71, 80)) + list(range(170, 200)):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            proc = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
            deadline = time.monotonic() + POLL_TIMEOUT
            while time.monotonic() < deadline:
                if proc.poll() is not None:
                    break  # another server took the number first
                if os.path.exists(f"/tmp/.X11-unix/X{number}") and subprocess.run(
                        ["xwininfo", "-root"], env=self._env(f":{number}"),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                    self.xvfb, self.display = proc, f":{number}"
                    return
                time.sleep(0.05)
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        raise Failure("no free X display for Xvfb")

    def _env(self, display=None):
        env = dict(os.environ)
        env["DISPLAY"] = display or self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def _start_accessibility_bus(self):
        """The accessibility bus, announced on the private session bus, as a desktop session starts it."""
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise Failure("no session bus: run the flow inside dbus-run-session")
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self._env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + POLL_TIMEOUT
        # Asked without activating it: the session bus would start a launcher of its own.
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
        while "boolean true" not in subprocess.run(ask, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode():
            if self.bus.poll() is not None or time.monotonic() > deadline:
                raise Failure("the accessibility bus did not start")
            time.sleep(0.05)

    def _start_brv(self):
        env = self._env()
        if self.display_env:
            env["QT_QPA_PLATFORM"] = "xcb"
        else:
            env.pop("DISPLAY")
            env.pop("QT_QPA_PLATFORM", None)
        env["LANG"] = env["LC_ALL"] = UKRAINIAN
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        if self.accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # Whatever the program prints goes to a file, so that it can never block on a full pipe.
        self.app_log = tempfile.TemporaryFile(dir=self.runtime_dir)
        args = [a.replace("{display}", self.display) for a in self.args]
        self.app = subprocess.Popen(self.wrap + [self.brv] + args, env=env, stdout=subprocess.DEVNULL,
                                    stderr=self.app_log, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + POLL_TIMEOUT
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                raise Failure(f"brv ended at start (code {self.app.returncode}): {self.app_output()}")
            main = [w for w in self.windows() if w["name"] == CAPTION]
            if main:
                self.window = main[0]
                self.origin = (self.window["x"], self.window["y"])
                self._wait_painted()
                return
            time.sleep(0.05)
        raise Failure("the main window did not appear")

    def app_output(self):
        """What the program has written to stderr so far (read without moving its write position)."""
        fd = self.app_log.fileno()
        return os.pread(fd, os.fstat(fd).st_size, 0).decode(errors="replace")

    def _wait_painted(self):
        # The first frame is on screen when the chart area shows its white.
        self.wait_for(lambda s: s.chart(0, 0) == WHITE and s.chart(1128, 504) == WHITE
                      and s.px(5, 5) == BTN_FACE, "the window to be painted")

    # -- X helpers

    def run(self, *args, check=True):
        res = subprocess.run(list(args), env=self._env(), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
        if check and res.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {res.stderr.decode(errors='replace')}")
        return res.stdout.decode(errors="replace")

    def windows(self):
        """The viewable top-level windows of brv with their names and geometry."""
        ids = self.run("xdotool", "search", "--onlyvisible", "--class", "brv", check=False).split()
        found = []
        for wid in ids:
            info = self.run("xwininfo", "-id", wid, check=False)
            if "IsViewable" not in info:
                continue
            name = self.run("xdotool", "getwindowname", wid, check=False).rstrip("\n")

            def field(label):
                m = re.search(rf"{label}:\s+(-?\d+)", info)
                return int(m.group(1)) if m else None
            found.append({"id": wid, "name": name, "x": field("Absolute upper-left X"),
                          "y": field("Absolute upper-left Y"), "w": field("Width"),
                          "h": field("Height")})
        return found

    def shot(self):
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self._env(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT, check=True).stdout
        w, h, data = parse_ppm(blob)
        return Shot(w, h, data, self.origin or (0, 0))

    def save_png(self, path, window_only=True):
        args = ["import", "-window", "root"]
        if window_only:
            x, y = self.origin
            args += ["-crop", f"{WINDOW_SIZE[0]}x{WINDOW_SIZE[1]}+{x}+{y}", "+repage"]
        subprocess.run(args + [path], env=self._env(), check=True, timeout=RUN_TIMEOUT)

    def wait_for(self, predicate, what, timeout=POLL_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            s = self.shot()
            if predicate(s):
                return s
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.05)

    def screen(self, x, y):
        return (self.origin[0] + x, self.origin[1] + y)

    # -- user actions (window coordinates)

    def click(self, x, y):
        sx, sy = self.screen(x, y)
        self.run("xdotool", "mousemove", "--sync", str(sx), str(sy), "click", "1")

    def fill(self, entries):
        """Types each text into its field: click the field, select all, type."""
        for k, text in entries:
            sx, sy = self.screen(*centre(edit_rect(k)))
            # "type" takes every argument after it as text, so it ends each command line.
            args = ["xdotool", "mousemove", "--sync", str(sx), str(sy), "click", "1", "key", "ctrl+a"]
            self.run(*(args + (["type", "--delay", "8", text] if text else ["key", "BackSpace"])))

    def calculate(self):
        self.click(*BUTTON_CENTRE)

    def key(self, name):
        self.run("xdotool", "key", name)


# --------------------------------------------------------------------------- accessibility

# Group boxes by their captions, and where the result labels lie in them
# (Left, Top in the box): they are found as a screen reader finds them.
RESULT_LABELS = {
    "Label95": ("Поле допуску", (120, 45)),
    "Label79": ("Середнє арифметичне значення", (89, 48)),
    "Label80": ("Середньоквадратичне відхилення", (151, 56)),
    "Label81": ("Сумарна похибка оброблення", (123, 48)),
}
CHART_BOX = "Розсіювання дійсних розмірів деталей відносно поля допуску"
TICK_LABEL_TOP = 250 + 32  # z0 .. z10 in GroupBox3


class AccessibleWindow:
    """The running program as the accessibility bus shows it to a screen reader."""

    def __init__(self, session):
        try:
            import pyatspi
        except ImportError as error:
            raise Failure(f"{sys.executable} has no pyatspi ({error}): run the flow with /usr/bin/python3 "
                          "and install python3-pyatspi")
        self.pyatspi = pyatspi
        self.app = None
        deadline = time.monotonic() + POLL_TIMEOUT
        while self.app is None:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == session.app.pid:
                    self.app = app
            if self.app is None:
                if time.monotonic() > deadline:
                    raise Failure("the program did not join the accessibility bus")
                time.sleep(0.1)
        self.boxes = {}

    def _box(self, caption):
        """The group box with this caption (its accessible name)."""
        if caption not in self.boxes:
            pending = [self.app]
            while pending and caption not in self.boxes:
                node = pending.pop(0)
                for i in range(node.childCount):
                    child = node.getChildAtIndex(i)
                    if child is None or child.getRole() == self.pyatspi.ROLE_LABEL:
                        continue
                    if child.name:
                        self.boxes.setdefault(child.name, child)
                    pending.append(child)
            if caption not in self.boxes:
                raise Failure(f"no group box \"{caption}\" in the accessible tree")
        return self.boxes[caption]

    def labels(self, caption):
        """The labels of a group box: (caption, Left, Top in the box, visible), read afresh."""
        box = self._box(caption)
        box.clear_cache()
        coords = self.pyatspi.DESKTOP_COORDS
        bx, by = box.queryComponent().getPosition(coords)
        found = []
        for i in range(box.childCount):
            label = box.getChildAtIndex(i)
            if label is None or label.getRole() != self.pyatspi.ROLE_LABEL:
                continue
            x, y = label.queryComponent().getPosition(coords)
            visible = label.getState().contains(self.pyatspi.STATE_VISIBLE)
            found.append((label.name, x - bx, y - by, visible))
        return found

    def result_captions(self):
        """The captions of the four result labels, None for a hidden one. A hidden label has no
        place on the screen; it is the one hidden label of its box, the others being fixed texts."""
        captions = {}
        for name, (box, place) in RESULT_LABELS.items():
            labels = self.labels(box)
            shown = [text for text, x, y, visible in labels if visible and (x, y) == place]
            hidden = [text for text, x, y, visible in labels if not visible]
            check(len(shown) + len(hidden) == 1, f"{name}: expected one label at {place} or hidden in \"{box}\": {labels}")
            captions[name] = shown[0] if shown else None
        return captions

    def tick_captions(self):
        """The captions of the visible size labels under the axis, left to right."""
        ticks = [(x, text) for text, x, y, visible in self.labels(CHART_BOX) if visible and y == TICK_LABEL_TOP]
        return [text for x, text in sorted(ticks)]

    def fields(self):
        """The edit boxes by their accessible names: (text, enabled), read afresh."""
        found, pending = {}, [self.app]
        while pending:
            node = pending.pop(0)
            node.clear_cache()
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                if child.getRole() == self.pyatspi.ROLE_TEXT and child.name:
                    found[child.name] = (child.queryText().getText(0, -1),
                                         child.getState().contains(self.pyatspi.STATE_ENABLED))
                pending.append(child)
        return found

    def wait_for_results(self):
        deadline = time.monotonic() + POLL_TIMEOUT
        while True:
            captions = self.result_captions()
            if all(c is not None for c in captions.values()):
                return captions
            if time.monotonic() > deadline:
                raise Failure(f"the result labels did not all appear: {captions}")
            time.sleep(0.1)


# A number as the window writes it under Ukrainian settings: one decimal comma,
# or the scientific form. "0,09,8" or "0.098" are what a conversion through the
# C library's locale makes of it.
WELL_FORMED_NUMBER = re.compile(r"-?(\d+,\d+|\d(,\d+)?E\d+)")


def check_captions(got, expected, what):
    for name, want in expected.items():
        text = got[name]
        number = text[2:-3] if text.startswith("= ") and text.endswith(" мм") else text
        check(WELL_FORMED_NUMBER.fullmatch(number),
              f"{what}: {name} shows \"{text}\", a corrupted number form (expected \"{want}\")")
        check(text == want, f"{what}: {name} shows \"{text}\", expected \"{want}\"")


# --------------------------------------------------------------------------- environment

def ukrainian_decimal_point():
    """Proves that the users' locale exists here: without it the program would run in "C" unnoticed."""
    previous = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, UKRAINIAN)
    except locale.Error:
        raise Failure(f"{UKRAINIAN} is not generated on this machine: run scripts/setup") from None
    try:
        point = locale.localeconv()["decimal_point"]
    finally:
        locale.setlocale(locale.LC_ALL, previous)
    check(point == ",", f"{UKRAINIAN} gives the decimal point \"{point}\", expected \",\"")
    return point


# --------------------------------------------------------------------------- checks

def check(condition, message):
    if not condition:
        raise Failure(message)


def field_colour(shot, k):
    """The background of Edit<k>, read from its right part where no text of a short number lies."""
    x, y, w, h = edit_rect(k)
    colours = {shot.px(xx, yy) for xx in range(x + w - 13, x + w - 3) for yy in range(y + 3, y + h - 3)}
    return colours.pop() if len(colours) == 1 else colours


def field_is_blank(shot, k, colour):
    """True when the whole inside of Edit<k> is one colour: no text, no cursor."""
    x, y, w, h = edit_rect(k)
    return all(shot.px(xx, yy) == colour for xx in range(x + 2, x + w - 2) for yy in range(y + 2, y + h - 2))


def chart_is_white(shot, skip=None):
    """The whole chart image is white, except inside skip = (x0, y0, x1, y1) in window coordinates."""
    ox, oy = CHART_ORIGIN
    spans = [(ox, ox + CHART_SIZE[0])]
    for y in range(oy, oy + CHART_SIZE[1]):
        row_spans = spans
        if skip and skip[1] <= y < skip[3]:
            row_spans = [(ox, max(ox, min(skip[0], ox + CHART_SIZE[0]))),
                         (min(ox + CHART_SIZE[0], max(skip[2], ox)), ox + CHART_SIZE[0])]
        for x0, x1 in row_spans:
            if x1 > x0 and shot.span(x0, x1, y) != b"\xff" * (3 * (x1 - x0)):
                return False
    return True


class ChartModel:
    """The chart as the documented rules place it, computed here independently of the program."""

    def __init__(self, sizes, lower, upper):
        n = len(sizes)
        self.lower, self.upper = lower, upper
        mean = math.fsum(sizes) / n
        s = statistics.stdev(sizes)
        self.scatter = (mean - 3 * s, 3 * s + mean)
        candidates = [lower, upper, *self.scatter, *sizes]
        self.axis_min = min([lower] + [v for v in candidates if v > 0])
        self.axis_max = max([lower] + [v for v in candidates if v > 0])
        self.scale = (CHART_SIZE[0] - 220) / (self.axis_max - self.axis_min)
        entries = list(sizes) + [0.0] * (25 - n)
        self.columns = {}
        for v in entries:
            self.columns[v] = self.columns.get(v, 0) + 1

    def exact_x(self, v):
        return (v - self.axis_min) * self.scale + 100

    def x(self, v):
        return round(self.exact_x(v))  # ties to even, as the program rounds

    def colour(self, v):
        return RED if v < self.lower or v > self.upper else BLUE


def check_marker(shot, x, y, colour, what):
    """A round marker 15 pixels across centred on (x, y) of the chart."""
    for dx, dy in ((0, 0), (-7, 0), (7, 0), (0, -7), (0, 7), (-5, -5), (5, 5), (-5, 5), (5, -5)):
        got = shot.chart(x + dx, y + dy)
        check(got == colour, f"{what}: chart pixel ({x + dx},{y + dy}) is {got}, expected {colour}")
    for dx, dy in ((-8, 0), (8, 0), (0, -8), (0, 8)):
        if 0 <= y + dy < CHART_SIZE[1]:
            got = shot.chart(x + dx, y + dy)
            check(got != colour, f"{what}: chart pixel ({x + dx},{y + dy}) should lie outside the marker")


def check_column(shot, x, count, colour, what):
    """count markers stacked at x (centres 220, 190, ...), nothing of that colour above the last."""
    for i in range(1, count + 1):
        y = AXIS_Y - 30 * i
        if y + 7 < 0:
            break
        if y - 8 >= 0:
            check_marker(shot, x, y, colour, f"{what}, marker {i}")
        else:
            check(shot.chart(x, max(y, 0)) == colour, f"{what}, marker {i} (clipped)")
    top = AXIS_Y - 30 * (count + 1)
    if top >= 0:
        got = shot.chart(x, top)
        check(got == WHITE, f"{what}: chart pixel ({x},{top}) above the column is {got}, expected white")


def check_axis(shot):
    for y in (AXIS_Y - 1, AXIS_Y, AXIS_Y + 1):
        for x in range(30, 1096):
            got = shot.chart(x, y)
            check(got == BLACK, f"axis: chart pixel ({x},{y}) is {got}, expected black")
    check(shot.chart(29, AXIS_Y) == WHITE, "axis: nothing left of x 30")
    check(shot.chart(1098, AXIS_Y) == BLACK and shot.chart(1099, AXIS_Y) == WHITE, "axis: arrow tip at x 1098")
    for x in TICK_X:
        for dx in (-1, 0, 1):
            for y in (AXIS_Y - 4, AXIS_Y + 4):
                got = shot.chart(x + dx, y)
                check(got == BLACK, f"tick {x}: chart pixel ({x + dx},{y}) is {got}, expected black")
        check(shot.chart(x, AXIS_Y - 5) == WHITE, f"tick {x}: ends at row {AXIS_Y - 4}")
        check(shot.chart(x - 2, AXIS_Y - 3) == WHITE and shot.chart(x + 2, AXIS_Y - 3) == WHITE,
              f"tick {x}: three pixels wide")


def check_dimension(shot, x1, x2, row, what):
    """A dimension line painting x1 .. x2-1 on its row, arrowheads reaching 3 rows up and down."""
    for x in range(x1, x2):
        got = shot.chart(x, row)
        check(got == BLACK, f"{what}: chart pixel ({x},{row}) is {got}, expected black")
    for dy in (-3, 3):
        check(shot.chart(x1 + 11, row + dy) == BLACK and shot.chart(x2 - 12, row + dy) == BLACK,
              f"{what}: arrowheads on row {row}")


def check_chart(shot, model, dimension_ends):
    check_axis(shot)
    for value, count in model.columns.items():
        x = model.x(value)
        if -7 <= x < CHART_SIZE[0] + 7 and x - 8 >= 0 and x + 8 < CHART_SIZE[0]:
            check_column(shot, x, count, model.colour(value), f"size {value:.2f} ({count}x at x {x})")
    for (x1, x2, row, what) in dimension_ends:
        check_dimension(shot, x1, x2, row, what)


# --------------------------------------------------------------------------- flows

def flow_start(session):
    """Found by its caption at 2,2; a click with the start state paints only the identification field."""
    w = session.window
    check((w["x"], w["y"]) == WINDOW_POS, f"window at {w['x']},{w['y']}, expected 2,2")
    check((w["w"], w["h"]) == WINDOW_SIZE, f"window {w['w']}x{w['h']}, expected 1362x719")
    geometry = session.run("xdotool", "getwindowgeometry", w["id"])
    check("Position: 2,2" in geometry and "Geometry: 1362x719" in geometry, f"xdotool reports {geometry!r}")

    before = session.shot()
    check(chart_is_white(before), "the chart is white at start")
    results = (384, 561, 384 + 977, 561 + 137)  # GroupBox2 with the four result boxes
    for k in list(range(1, 26)) + [26, 27, 28]:
        check(field_colour(before, k) == WHITE, f"Edit{k} is white at start")

    session.calculate()
    after = session.wait_for(lambda s: field_colour(s, 26) == INVALID, "Edit26 to turn 205,92,92")
    after = session.shot()
    check(field_colour(after, 26) == INVALID, "Edit26 stays 205,92,92")
    for k in list(range(1, 26)) + [27, 28]:
        check(field_colour(after, k) == WHITE, f"Edit{k} stays white, is {field_colour(after, k)}")
    check(chart_is_white(after), "the chart stays white")
    for y in range(results[1], results[3]):
        check(after.span(results[0], results[2], y) == before.span(results[0], results[2], y),
              f"the results group box is unchanged (row {y})")


def flow_chart(session):
    """The default inputs with an identification give the documented chart for 25 sizes."""
    model = ChartModel(DEFAULT_SIZES, *DEFAULT_LIMITS)
    # The oracle agrees with the documented positions before it is trusted.
    for value, x in ((20.00, 217), (20.70, 737), (20.75, 774), (20.80, 811), (21.00, 960)):
        check(model.x(value) == x, f"model puts {value} at {model.x(value)}, documented {x}")
    check(model.x(model.scatter[0]) == 100 and model.x(model.scatter[1]) == 1009, "model scatter bounds")

    session.fill([(26, "Ivanenko")])
    session.calculate()
    shot = session.wait_for(lambda s: s.chart(30, AXIS_Y) == BLACK, "the chart to be drawn")
    shot = session.shot()
    check(field_colour(shot, 26) == WHITE, "Edit26 is white with an identification")

    check_axis(shot)
    check_column(shot, 737, 1, BLUE, "20.70 (= Dmax)")
    check_column(shot, 774, 1, RED, "20.75")
    check_column(shot, 811, 1, RED, "20.80")
    check_column(shot, 960, 1, RED, "21.00")
    check_column(shot, model.x(20.35), 4, BLUE, "20.35")
    check_column(shot, model.x(20.45), 3, BLUE, "20.45")
    check_chart(shot, model, [
        (217, 737, 320, "tolerance field"),
        (217, 737, 355, "good parts"),
        (737, 960, 355, "correctable rejects"),
        (100, 1009, 390, "scatter field"),
    ])
    # Nothing on the tolerance row outside Dmin..Dmax.
    check(shot.chart(216, 320) == WHITE and shot.chart(738, 320) == WHITE, "tolerance line ends")
    # No uncorrectable-reject zone left of Dmin on the shared row.
    check(all(shot.chart(x, 355) == WHITE for x in range(101, 216)), "no uncorrectable zone")


def flow_sample_size(session):
    """The check box cascade switches fields off and on; the sample size follows."""
    session.fill([(26, "Ivanenko")])
    session.click(*checkbox_centre(16))
    shot = session.wait_for(lambda s: field_colour(s, 25) == BTN_FACE, "Edit25 to be switched off")
    shot = session.shot()
    for k in range(16, 26):
        check(field_is_blank(shot, k, BTN_FACE), f"Edit{k} is empty and 240,240,240")
    for k in range(1, 16):
        check(field_colour(shot, k) == WHITE, f"Edit{k} stays white")

    session.click(*checkbox_centre(18))
    shot = session.wait_for(lambda s: field_colour(s, 18) == WHITE, "Edit18 to be switched on")
    shot = session.shot()
    for k in range(16, 19):
        check(field_is_blank(shot, k, WHITE), f"Edit{k} is empty and white")
    for k in range(19, 26):
        check(field_is_blank(shot, k, BTN_FACE), f"Edit{k} stays empty and 240,240,240")

    # The fields switched on again are empty: a calculation refuses them.
    session.calculate()
    shot = session.wait_for(lambda s: field_colour(s, 18) == INVALID, "empty Edit18 to turn 205,92,92")
    shot = session.shot()
    for k in (16, 17, 18):
        check(field_is_blank(shot, k, INVALID), f"empty Edit{k} is 205,92,92")
    for k in range(19, 26):
        check(field_is_blank(shot, k, BTN_FACE), f"disabled Edit{k} keeps 240,240,240")
    check(chart_is_white(shot), "no chart without the three sizes")

    typed = [20.45, 20.50, 20.55]
    session.fill([(16, "20,45"), (17, "20.50"), (18, "20,55")])
    session.calculate()
    shot = session.wait_for(lambda s: s.chart(30, AXIS_Y) == BLACK, "the chart for n = 18")
    shot = session.shot()
    for k in (16, 17, 18):
        check(field_colour(shot, k) == WHITE, f"Edit{k} is white after a good calculation")
    model = ChartModel(DEFAULT_SIZES[:15] + typed, *DEFAULT_LIMITS)
    lo, hi = model.x(DEFAULT_LIMITS[0]), model.x(DEFAULT_LIMITS[1])
    s_lo, s_hi = model.x(model.scatter[0]), model.x(model.scatter[1])
    check_chart(shot, model, [
        (lo, hi, 320, "tolerance field"),
        (lo, hi, 355, "good parts"),
        (s_lo, s_hi, 390, "scatter field"),
    ])
    # n = 18: the sizes of fields 19..25 (20.60 .. 21.00) are not plotted.
    for value in (20.60, 20.70, 20.75, 20.80, 21.00):
        x = model.x(value)
        if 0 <= x < CHART_SIZE[0] and value not in model.columns:
            check(shot.chart(x, AXIS_Y - 30) == WHITE, f"no marker for {value} at x {x}")


def flow_error_box(session):
    """Equal sizes and limits make the scale divide by zero: an error box, the chart stays white."""
    entries = [(k, "20,00") for k in range(1, 26)] + [(27, "20,00"), (28, "20,00"), (26, "Ivanenko")]
    session.fill(entries)
    session.calculate()

    deadline = time.monotonic() + POLL_TIMEOUT
    box = None
    while box is None:
        boxes = [w for w in session.windows() if w["name"] == ERROR_BOX_TITLE]
        if boxes:
            box = boxes[0]
        elif time.monotonic() > deadline:
            raise Failure("no error box appeared")
        else:
            time.sleep(0.05)
    check(len([w for w in session.windows() if w["name"] == CAPTION]) == 1, "the main window is still there")
    check(box["w"] < WINDOW_SIZE[0] and box["h"] < WINDOW_SIZE[1], "the error box is a small window")

    shot = session.shot()
    ox, oy = session.origin
    skip = (box["x"] - ox, box["y"] - oy, box["x"] - ox + box["w"], box["y"] - oy + box["h"])
    check(chart_is_white(shot, skip), "the chart stays white beside the error box")

    # Return presses the box's OK button.
    sx, sy = box["x"] + box["w"] // 2, box["y"] + box["h"] // 2
    session.run("xdotool", "mousemove", "--sync", str(sx), str(sy))
    session.key("Return")
    deadline = time.monotonic() + POLL_TIMEOUT
    while any(w["name"] == ERROR_BOX_TITLE for w in session.windows()):
        if time.monotonic() > deadline:
            raise Failure("the error box did not close on Return")
        time.sleep(0.05)
    shot = session.wait_for(lambda s: chart_is_white(s), "the chart area to show white after the box")
    for k in range(1, 29):
        check(field_colour(shot, k) == WHITE, f"Edit{k} is white (all inputs were read cleanly)")

    # The window is still usable: with a real tolerance the same sizes give a chart.
    session.fill([(28, "20,70")])
    session.calculate()
    shot = session.wait_for(lambda s: s.chart(30, AXIS_Y) == BLACK, "the chart after fixing Dmax")
    shot = session.shot()
    check_axis(shot)
    # 25 equal sizes at Dmin: one blue column at x 100 of which the lowest 8 markers fit.
    for i in range(1, 9):
        check(shot.chart(100, AXIS_Y - 30 * i) == BLUE, f"marker {i} of the column at x 100")
    check_dimension(shot, 100, 1009, 320, "tolerance field")
    check_dimension(shot, 100, 1009, 355, "good parts")
    check(not any(w["name"] == ERROR_BOX_TITLE for w in session.windows()), "no second error box")


def flow_captions(session):
    """Under Ukrainian settings the result and size captions, read as a screen reader reads them,
    carry the decimal comma once, in the fixed and in the scientific form."""
    window = AccessibleWindow(session)
    check(all(c is None for c in window.result_captions().values()), "the result labels are hidden at start")

    # A result in scientific form: T = 123456789 - 0 with the 25 default sizes.
    session.fill([(26, "Ivanenko"), (27, "0"), (28, "123456789")])
    session.calculate()
    check_captions(window.wait_for_results(), {
        "Label95": "= 1,2345679E008 мм", "Label79": "= 20,454 мм", "Label80": "= 0,2041 мм", "Label81": "= 1,2245 мм",
    }, "Dmin 0, Dmax 123456789")
    # The axis spans 0 .. 123456789; the tick values k * 12345678.9 keep 8 digits.
    ticks = ["0,00", "12345679,00", "24691358,00", "37037037,00", "49382716,00", "61728395,00",
             "74074073,00", "86419752,00", "98765431,00", "1,1111111E08", "1,2345679E08"]
    got = window.tick_captions()
    check(got == ticks, f"Dmin 0, Dmax 123456789: the size labels read {got}, expected {ticks}")

    # S below 0.1: the default limits and only D1..D15.
    session.fill([(27, "20,00"), (28, "20,70")])
    session.click(*checkbox_centre(16))
    deadline = time.monotonic() + POLL_TIMEOUT
    while any(c is not None for c in window.result_captions().values()):
        check(time.monotonic() < deadline, "the results were not hidden after the inputs changed")
        time.sleep(0.1)
    session.calculate()
    check_captions(window.wait_for_results(), {
        "Label95": "= 0,700 мм", "Label79": "= 20,327 мм", "Label80": "= 0,0980 мм", "Label81": "= 0,5877 мм",
    }, "D1..D15")
    ticks = ["20,00", "20,07", "20,14", "20,21", "20,28", "20,35", "20,42", "20,49", "20,56", "20,63", "20,70"]
    got = window.tick_captions()
    check(got == ticks, f"D1..D15: the size labels read {got}, expected {ticks}")


# The places a desktop looks for fonts; the program must need none of them.
FONT_DIRS = ["/usr/share/fonts", "/usr/local/share/fonts",
             os.path.expanduser("~/.fonts"), os.path.expanduser("~/.local/share/fonts")]

# Run by unshare in a private mount namespace: an empty directory over each
# font directory, proof that each looks empty, then the program.
HIDE_FONTS = r"""
empty=$1; shift
while [ "$1" != "--" ]; do
  mount --bind "$empty" "$1" || exit 97
  [ -z "$(ls -A "$1")" ] || { echo "fonts still visible in $1" >&2; exit 98; }
  shift
done
shift
exec "$@"
"""


def window_difference(a, b):
    """How two window pictures differ: the number of pixels and their bounding box."""
    count, box = 0, None
    for y, (row_a, row_b) in enumerate(zip(a, b)):
        if row_a == row_b:
            continue
        for x in range(WINDOW_SIZE[0]):
            if row_a[3 * x:3 * x + 3] != row_b[3 * x:3 * x + 3]:
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return f"{count} pixels differ, within x {box[0]}..{box[2]}, y {box[1]}..{box[3]}" if count else "identical"


def window_pictures(session, reference=None):
    """The start window and the window after one calculation with the defaults. With a reference,
    each picture is taken once it matches (a text cursor may blink, a loaded machine paint late)."""
    def settled(what, index):
        if reference is None:
            time.sleep(0.5)
            return session.shot().window_rows()
        rows = None
        deadline = time.monotonic() + POLL_TIMEOUT
        while time.monotonic() < deadline:
            rows = session.shot().window_rows()
            if rows == reference[index]:
                return rows
            time.sleep(0.1)
        path = os.path.join(session.artifacts, f"e2e-{session.name}-{what}.png")
        session.save_png(path)
        raise Failure(f"the {what} window differs with the font directories hidden: "
                      f"{window_difference(reference[index], rows)} (picture: {path})")

    start = settled("start", 0)
    session.fill([(26, "Ivanenko")])
    session.calculate()
    session.wait_for(lambda s: s.chart(30, AXIS_Y) == BLACK, "the chart to be drawn")
    # Away from every control, so that nothing shows the pointer's hover.
    session.run("xdotool", "mousemove", "--sync", str(session.origin[0] + 700), str(session.origin[1] + 600))
    session.wait_for(lambda s: s.chart(737, 220) == BLUE and s.chart(960, 220) == RED, "the markers")
    return start, settled("calculated", 1)


def flow_hidden_fonts(brv):
    """The layout font goes with the program: with the system's font directories hidden, the start
    window and a calculated chart are pixel for pixel the same."""
    hidden = [d for d in FONT_DIRS if os.path.isdir(d)]
    check("/usr/share/fonts" in hidden, "/usr/share/fonts does not exist: nothing to hide")
    unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
    tried = subprocess.run(unshare + ["true"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(tried.returncode == 0,
          f"{' '.join(unshare)} is not permitted on this machine ({tried.stderr.decode(errors='replace').strip()}); "
          "this flow hides the font directories in a private mount namespace and needs root or user namespaces")
    empty = tempfile.mkdtemp(prefix="brv-e2e-nofonts-")
    try:
        with Session(brv) as session:
            session.name = "fonts-visible"
            visible = window_pictures(session)
        wrap = unshare + ["/bin/sh", "-c", HIDE_FONTS, "hide-fonts", empty] + hidden + ["--"]
        with Session(brv, wrap=wrap) as session:
            session.name = "fonts-hidden"
            window_pictures(session, reference=visible)
    finally:
        os.rmdir(empty)


def flow_qt_arguments(brv):
    """Qt's own arguments: -display opens the window on that display without DISPLAY, and
    -platform offscreen runs without any display."""
    with Session(brv, args=["-display", "{display}"], display_env=False) as session:
        session.name = "display-argument"
        w = session.window
        check((w["x"], w["y"], w["w"], w["h"]) == WINDOW_POS + WINDOW_SIZE,
              f"with -display the window is {w['w']}x{w['h']} at {w['x']},{w['y']}")

    env = dict(os.environ, LANG=UKRAINIAN, LC_ALL=UKRAINIAN)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    runtime_dir = tempfile.mkdtemp(prefix="brv-e2e-")
    os.chmod(runtime_dir, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    try:
        # Without a display and without arguments the program says so: the text looked for below.
        refused = subprocess.run([brv], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
        said = refused.stderr.decode(errors="replace")
        check(refused.returncode != 0 and "no display" in said,
              f"without a display brv should refuse to start, but gave code {refused.returncode}: {said}")

        with tempfile.TemporaryFile(dir=runtime_dir) as log:
            proc = subprocess.Popen([brv, "-platform", "offscreen"], env=env, stdout=subprocess.DEVNULL, stderr=log,
                                    preexec_fn=_die_with_parent)
            try:
                deadline = time.monotonic() + 2.5
                while time.monotonic() < deadline and proc.poll() is None:
                    time.sleep(0.1)
                ended = proc.poll()
            finally:
                stop(proc)
            log.seek(0)
            said = log.read().decode(errors="replace")
            check(ended is None, f"brv -platform offscreen ended at start with code {ended}: {said}")
            check("no display" not in said, f"brv -platform offscreen says: {said}")
    finally:
        shutil.rmtree(runtime_dir, ignore_errors=True)


FILE_SIZES = ["19,98", "20,01", "20,00", "20,02", "19,99", "20,00", "20,03", "20,01", "19,97",
              "20,00", "20,02", "20,01", "19,99", "20,00", "20,04", "20,01", "19,98"]


def start_with_file(brv, directory, name, text):
    """A session of the program started with the measurements file `name` holding `text`."""
    path = os.path.join(directory, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return Session(brv, accessible=True, args=[path])


def flow_file_argument(brv):
    """A measurements file named on the command line opens as Ctrl+O opens it: the window shows its batch."""
    directory = tempfile.mkdtemp(prefix="brv-e2e-files-")
    text = ("Ідентифікація;Dmin;Dmax;" + ";".join(f"D{k}" for k in range(1, 18)) + "\n"
            + "Партія 12;19,95;20,05;" + ";".join(FILE_SIZES) + "\n")
    try:
        with start_with_file(brv, directory, "Партія 12_2026-01-05.brv.csv", text) as session:
            session.name = "file-argument"
            window = AccessibleWindow(session)
            expected = {f"D{k}": (size, True) for k, size in enumerate(FILE_SIZES, 1)}
            # D18 is switched off with its check box, which empties it.
            expected.update({"D18": ("", False), "Dmin": ("19,95", True), "Dmax": ("20,05", True),
                             "Ідентифікаційні дані користувача": ("Партія 12", True)})
            deadline = time.monotonic() + POLL_TIMEOUT
            while True:
                fields = window.fields()
                got = {name: fields.get(name) for name in expected}
                if got == expected:
                    break
                if time.monotonic() > deadline:
                    raise Failure(f"the window does not show the file's batch: {got}, expected {expected}")
                time.sleep(0.1)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def flow_installed_example(brv):
    """The one-batch example installed beside the program (PREFIX/share/doc/brv/examples)
    opens from the command line: the window shows every cell of its row."""
    prefix = os.path.dirname(os.path.dirname(os.path.abspath(brv)))
    path = os.path.join(prefix, "share", "doc", "brv", "examples", "example.brv.csv")
    with open(path, encoding="utf-8") as f:
        header, row = f.read().splitlines()
    names, cells = header.split(";"), row.split(";")
    check(len(names) == len(cells) and names[:3] == ["Ідентифікація", "Dmin", "Dmax"],
          f"{path} is not one batch as the window saves it: {header!r}")
    expected = {("Ідентифікаційні дані користувача" if name == "Ідентифікація" else name): (cell, True)
                for name, cell in zip(names, cells)}
    with Session(brv, accessible=True, args=[path]) as session:
        session.name = "installed-example"
        window = AccessibleWindow(session)
        deadline = time.monotonic() + POLL_TIMEOUT
        while True:
            fields = window.fields()
            got = {name: fields.get(name) for name in expected}
            if got == expected:
                break
            if time.monotonic() > deadline:
                raise Failure(f"the window does not show {path}: {got}, expected {expected}")
            time.sleep(0.1)


def flow_bad_file_argument(brv):
    """A file on the command line that cannot be taken leaves the fields as they were, and the
    message Ctrl+O would give says what is wrong and where."""
    directory = tempfile.mkdtemp(prefix="brv-e2e-files-")
    text = "Партія 13;19,95;20,05;" + ";".join(FILE_SIZES[:5] + ["20,1a"] + FILE_SIZES[6:]) + "\n"
    try:
        with start_with_file(brv, directory, "bad.brv.csv", text) as session:
            session.name = "bad-file-argument"
            deadline = time.monotonic() + POLL_TIMEOUT
            while not any(w["name"] == ERROR_BOX_TITLE for w in session.windows()):
                if time.monotonic() > deadline:
                    raise Failure("no message about the bad file appeared")
                time.sleep(0.05)
            window = AccessibleWindow(session)
            said = [node.description for node in (window.app.getChildAtIndex(i) for i in range(window.app.childCount))
                    if node is not None and node.description]
            check(any(text.startswith("Файл «bad.brv.csv», рядок 1, клітинка 9: D6 «20,1a»") for text in said),
                  f"the message names the file, line, cell and field: {said}")
            fields = window.fields()
            check(fields.get("D6") == ("20,30", True) and fields.get("Ідентифікаційні дані користувача") == ("", True),
                  f"a bad file changes no field: D6 {fields.get('D6')}")
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def flow_fifo_argument(brv):
    """A FIFO on the command line would block the window in open() until a writer came: it is
    refused at once with the window's message."""
    directory = tempfile.mkdtemp(prefix="brv-e2e-files-")
    path = os.path.join(directory, "gauge.fifo")
    os.mkfifo(path)
    try:
        with Session(brv, accessible=True, args=[path]) as session:
            session.name = "fifo-argument"
            deadline = time.monotonic() + POLL_TIMEOUT
            while not any(w["name"] == ERROR_BOX_TITLE for w in session.windows()):
                if time.monotonic() > deadline:
                    raise Failure("no message about the FIFO appeared: the window waits for a writer")
                time.sleep(0.05)
            window = AccessibleWindow(session)
            said = [node.description for node in (window.app.getChildAtIndex(i) for i in range(window.app.childCount))
                    if node is not None and node.description]
            check("Не вдалося прочитати файл «gauge.fifo»: це іменований канал, а не звичайний файл." in said,
                  f"the message says the file is a FIFO: {said}")
    finally:
        # Should the program still wait in open(), a writer lets it go before it is stopped.
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
        shutil.rmtree(directory, ignore_errors=True)


# Flows that start the program themselves but read it over the accessibility bus.
BUS_FLOWS = {"file_argument", "bad_file_argument", "fifo_argument", "installed_example"}

# name: (flow, options of its session), or (flow, None) for a flow that starts
# the program itself and takes its path.
FLOWS = {
    "start": (flow_start, {}),
    "chart": (flow_chart, {}),
    "sample_size": (flow_sample_size, {}),
    "error_box": (flow_error_box, {}),
    "captions": (flow_captions, {"accessible": True}),
    "hidden_fonts": (flow_hidden_fonts, None),
    "qt_arguments": (flow_qt_arguments, None),
    "file_argument": (flow_file_argument, None),
    "bad_file_argument": (flow_bad_file_argument, None),
    "fifo_argument": (flow_fifo_argument, None),
    # Run on the installed package only (tests/package).
    "installed_example": (flow_installed_example, None),
}


def take_screenshot(brv, out):
    with Session(brv) as session:
        session.name = "screenshot"
        session.fill([(26, "Ivanenko")])
        session.calculate()
        session.wait_for(lambda s: s.chart(30, AXIS_Y) == BLACK, "the chart to be drawn")
        # The markers come with the same repaint; move the pointer off the button.
        session.run("xdotool", "mousemove", "--sync", str(session.origin[0] + 700), str(session.origin[1] + 600))
        session.wait_for(lambda s: s.chart(737, 220) == BLUE and s.chart(960, 220) == RED, "the markers")
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        session.save_png(out)


def main(argv):
    if len(argv) == 4 and argv[2] == "--screenshot":
        take_screenshot(argv[1], argv[3])
        return 0
    if len(argv) != 3 or argv[2] not in FLOWS:
        print(__doc__.strip() + "\n\nflows: " + ", ".join(FLOWS), file=sys.stderr)
        return 2
    flow, options = FLOWS[argv[2]]
    needs_bus = (options and options.get("accessible")) or argv[2] in BUS_FLOWS
    if needs_bus and os.environ.get("BRV_E2E_PRIVATE_BUS") != "1":
        # The accessibility bus is announced on a session bus: a private one, as a desktop session has.
        env = dict(os.environ, BRV_E2E_PRIVATE_BUS="1")
        try:
            os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + argv[1:], env)
        except OSError as error:
            raise Failure(f"cannot start dbus-run-session: {error}") from None
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    print(f'e2e: numeric locale: {UKRAINIAN} (decimal point "{ukrainian_decimal_point()}")', flush=True)
    started = time.monotonic()
    if options is None:
        flow(os.path.abspath(argv[1]))
    else:
        with Session(argv[1], **options) as session:
            session.name = argv[2]
            flow(session)
    print(f"{argv[2]}: passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
