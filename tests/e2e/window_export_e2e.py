#!/usr/bin/env python3
"""Real-window test of the chart's context menu: the built program under its
own Xvfb (the Session of brv_e2e.py), a right click on the chart, "Зберегти
графік…", the file dialog, and the saved PNG compared pixel for pixel with
the chart area on the screen.

    window_export_e2e.py BRV_BINARY
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import brv_e2e as e2e  # noqa: E402

SAVE_DIALOG = "Зберегти графік"
MENU_POINT = (600, 100)  # in the chart, on white


def wait_until(predicate, what, timeout=e2e.POLL_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise e2e.Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def png_pixels(path):
    """(width, height, RGB bytes) of a PNG, decoded by ImageMagick."""
    blob = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=e2e.RUN_TIMEOUT, check=True).stdout
    return e2e.parse_ppm(blob)


def chart_rows(shot):
    """The chart area of a screenshot, row after row, as RGB bytes."""
    ox, oy = e2e.CHART_ORIGIN
    return b"".join(shot.span(ox, ox + e2e.CHART_SIZE[0], oy + y) for y in range(e2e.CHART_SIZE[1]))


def flow_save_chart(session, directory):
    session.fill([(26, "Ivanenko")])
    session.calculate()
    session.wait_for(lambda s: s.chart(30, e2e.AXIS_Y) == e2e.BLACK and s.chart(960, 220) == e2e.RED,
                     "the chart to be drawn")

    mx, my = MENU_POINT
    sx, sy = session.screen(e2e.CHART_ORIGIN[0] + mx, e2e.CHART_ORIGIN[1] + my)
    session.run("xdotool", "mousemove", "--sync", str(sx), str(sy), "click", "3")
    # The menu opens at the pointer, over the white chart.
    session.wait_for(lambda s: s.chart(mx + 40, my + 12) != e2e.WHITE, "the chart's context menu")
    for key in ("Down", "Down", "Return"):  # the second entry: "Зберегти графік…"
        session.key(key)

    wait_until(lambda: any(w["name"] == SAVE_DIALOG for w in session.windows()), "the save dialog")
    path = os.path.join(directory, "chart.png")
    # The file name field has the focus with the suggested name selected.
    session.run("xdotool", "key", "ctrl+a", "type", "--delay", "8", path)
    session.key("Return")
    wait_until(lambda: os.path.exists(path) and not any(w["name"] == SAVE_DIALOG for w in session.windows()),
               "the chart to be saved and the dialog to close")

    width, height, saved = png_pixels(path)
    e2e.check((width, height) == e2e.CHART_SIZE, f"the PNG is {width} x {height}, expected 1129 x 505")
    session.run("xdotool", "mousemove", "--sync", str(session.origin[0] + 700), str(session.origin[1] + 600))
    try:
        session.wait_for(lambda s: chart_rows(s) == saved, "the chart area on screen to equal the saved PNG")
    except e2e.Failure:
        shown = chart_rows(session.shot())
        differing = sum(1 for i in range(0, len(saved), 3) if saved[i:i + 3] != shown[i:i + 3])
        raise e2e.Failure(f"{differing} of {width * height} pixels of the PNG differ from the chart area "
                          f"on the screen") from None


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    print(f'e2e: numeric locale: {e2e.UKRAINIAN} (decimal point "{e2e.ukrainian_decimal_point()}")', flush=True)
    started = time.monotonic()
    directory = tempfile.mkdtemp(prefix="brv-e2e-export-")
    try:
        # The file dialog keeps its settings under the home directory: a private one.
        os.environ["HOME"] = directory
        os.environ["XDG_CONFIG_HOME"] = os.path.join(directory, ".config")
        with e2e.Session(argv[1]) as session:
            session.name = "save_chart"
            flow_save_chart(session, directory)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    print(f"save_chart: passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except e2e.Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
