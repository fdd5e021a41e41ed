#!/usr/bin/env python3
"""The programs' --version and --help against their manual pages and the
bash completion of brv-report.

    command_line_test.py VERSION BRV BRV_REPORT MAN_DIR COMPLETION

Both programs print "<name> VERSION" for --version without a display. Every
option that --help lists is described in the OPTIONS section of the program's
manual page (MAN_DIR/<name>.1), and every option described there is one that
--help lists; the pages format without a warning from man. The completion
script offers exactly the options of brv-report --help, and the values of
--format. brv refuses two files.
"""
import os
import re
import subprocess
import sys

# An option at the start of a --help line: "  -q,--quiet", "  --format TEXT", "  -platform NAME".
HELP_LINE = re.compile(r"^ {2}(-[\w-]+(?:,-[\w-]+)*)")
OPTION = re.compile(r"(?<![\w-])(--?[a-z][\w-]*)")


def environment():
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", MANWIDTH="200")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def run(args):
    return subprocess.run(args, capture_output=True, env=environment(), timeout=60)


def help_options(program):
    result = run([program, "--help"])
    if result.returncode != 0:
        return None, [f"{program} --help gives exit status {result.returncode}"]
    options = set()
    for line in result.stdout.decode().splitlines():
        match = HELP_LINE.match(line)
        if match:
            options.update(match.group(1).split(","))
    return options, []


def page_options(page):
    """The options the page's OPTIONS section describes, and what man warned about."""
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", page])
    problems = [f"{page}: man warns: {line}" for line in result.stderr.decode().splitlines()]
    if result.returncode != 0:
        problems.append(f"{page}: man gives exit status {result.returncode}")
    options, section = set(), None
    for line in result.stdout.decode().splitlines():
        if line and not line[0].isspace():
            section = line.strip()
        elif section == "OPTIONS" and re.match(r"^ {7}-", line):
            options.update(OPTION.findall(line))
    if not options:
        problems.append(f"{page}: no options in an OPTIONS section")
    return options, problems


def check_two_files(brv):
    """The window opens one measurements file; two are refused before any window."""
    env = dict(environment(), QT_QPA_PLATFORM="offscreen")
    result = subprocess.run([brv, "a.brv.csv", "b.brv.csv"], capture_output=True, env=env, timeout=60)
    said = result.stderr.decode()
    if result.returncode != 2 or "brv: one measurements file at a time\nUsage: brv " not in said:
        return [f"brv with two files gives {result.returncode} and {said!r}"]
    return []


def check_program(program, page, version):
    name = os.path.basename(program)
    problems = []
    result = run([program, "--version"])
    said = result.stdout.decode()
    if result.returncode != 0 or said != f"{name} {version}\n":
        problems.append(f"{name} --version gives {result.returncode} and {said!r}, expected {name} {version}")
    in_help, help_problems = help_options(program)
    in_page, page_problems = page_options(page)
    problems += help_problems + page_problems
    if in_help is not None:
        for option in sorted(in_help - in_page):
            problems.append(f"{name}: --help lists {option}, the manual page does not describe it")
        for option in sorted(in_page - in_help):
            problems.append(f"{name}: the manual page describes {option}, --help does not list it")
    return problems


def completions(script, words):
    """What the completion script offers for the command line `brv-report WORDS` (the last word being typed)."""
    command = ('source "$1"; shift; COMP_WORDS=(brv-report "$@"); COMP_CWORD=$#; _brv_report; '
               'printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(["bash", "-c", command, "bash", script] + words, capture_output=True, env=environment(), timeout=60)
    return sorted(line for line in result.stdout.decode().splitlines() if line)


# words typed after brv-report, what is offered
COMPLETION_CASES = [
    (["--fo"], ["--format"]),
    (["--format", ""], ["csv", "json", "rows", "text"]),
    (["--format", "j"], ["json"]),
    (["a.csv", "--q"], ["--quiet"]),
    (["--dmin", ""], []),
]


def check_completion(script, report):
    problems = []
    in_help, _ = help_options(report)
    offered = set(completions(script, ["-"]))
    if in_help is not None and offered != in_help:
        problems.append(f"completion offers {sorted(offered)}, --help lists {sorted(in_help)}")
    for words, expected in COMPLETION_CASES:
        got = completions(script, words)
        if got != expected:
            problems.append(f"completion of brv-report {' '.join(words)!r} offers {got}, expected {expected}")
    return problems


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    version, brv, report, man_dir, completion = argv[1:]
    problems = []
    for program in (brv, report):
        problems += check_program(program, os.path.join(man_dir, os.path.basename(program) + ".1"), version)
    problems += check_two_files(brv)
    problems += check_completion(completion, report)
    for problem in problems:
        print("FAIL " + problem)
    print(f"versions, options, manual pages and completion checked; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
