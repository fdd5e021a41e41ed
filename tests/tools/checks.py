"""What the command-line test scripts share: running a program as a user
runs it (Ukrainian regional settings, no display), and collecting the
problems found into one report and exit status.

A script finds this module beside its own folder:

    sys.dont_write_bytecode = True  # the checkout may be read-only
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
    import checks
"""
import os
import subprocess
import sys

# A guard against a hang, never a measure of speed: a run takes seconds, but
# under the sanitizers on a loaded two-core machine it may take minutes.
RUN_TIMEOUT = 1200

UKRAINIAN = {"LANG": "uk_UA.UTF-8", "LC_ALL": "uk_UA.UTF-8"}


def environment(extra=None, locale=None):
    """The caller's environment without a display, under `locale` (Ukrainian by default), with `extra` on top."""
    env = dict(os.environ)
    env.update(locale or UKRAINIAN)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env.update(extra or {})
    return env


def run(argv, cwd=None, stdin=None, env=None, timeout=RUN_TIMEOUT, **options):
    """Runs argv to its end with its output captured; stdin is bytes or str."""
    if isinstance(stdin, str):
        stdin = stdin.encode()
    if "stdout" not in options and "stderr" not in options:
        options["capture_output"] = True
    return subprocess.run(argv, cwd=cwd, input=stdin if stdin is not None else b"", env=env if env is not None else environment(),
                          timeout=timeout, **options)


def write_files(directory, files):
    """Writes {name: bytes or str} under directory (names may be bytes and hold folders)."""
    for name, content in files.items():
        path = os.path.join(os.fsencode(directory), os.fsencode(name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())


def expect(problems, what, actual, expected):
    """Adds a problem when actual is not expected."""
    if actual != expected:
        problems.append(f"{what}: {actual!r}, expected {expected!r}")


def named(name, problems):
    """The problems, each after the name of the case it belongs to."""
    return [f"{name}: {p}" for p in problems]


def tool_lines(argv, text, count):
    """Runs a checking tool once on `text`, one case a line, and returns its
    output lines, one a case; ends the script when it gives another number."""
    run = subprocess.run(argv, input=text, capture_output=True, text=True, check=True, timeout=RUN_TIMEOUT)
    lines = run.stdout.splitlines()
    if len(lines) != count:
        sys.exit(f"{argv[0]}: expected {count} result lines, got {len(lines)}")
    return lines


def finish(problems, summary, most=None):
    """Prints the problems (the first `most` of them when given) and a summary
    line; the exit status of the script."""
    for problem in problems[:most]:
        print("FAIL " + problem)
    if most is not None and len(problems) > most:
        print(f"... and {len(problems) - most} more")
    print(f"{summary}; {len(problems)} problems")
    return 1 if problems else 0
