#!/usr/bin/env python3
"""Checks a generated manual page the way a reader meets it:

- groff reads it without a single warning (-ww: all of them);
- rendered for a terminal, no line runs past the page's width, and the page
  has the sections a reader looks for, with a NAME line that whatis and
  apropos can read;
- its OPTIONS section names every option that the program's --help names,
  so that an option added to the help cannot be missing from the page;
- SEE ALSO names the other programs, and the footer the version that
  --version prints.

    check_man_page.py --program NAME --executable PATH --page PAGE.1 --see-also NAME...
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "man"))

from help_text import option_words  # noqa: E402
from program_output import help_text, version  # noqa: E402

WIDTH = 78  # the line length groff gives a page for an 80-column terminal


def groff(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run(["groff", "-man", "-Tutf8", *args], capture_output=True, text=True, timeout=60)


def sections(rendered: str) -> dict[str, list[str]]:
    """The rendered page's sections: heading -> its lines."""
    found: dict[str, list[str]] = {}
    current = None
    for line in rendered.splitlines()[1:-1]:  # without header and footer
        if line and not line[0].isspace():
            current = line.strip()
            found[current] = []
        elif current:
            found[current].append(line)
    return found


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--executable", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--see-also", nargs="*", default=[])
    args = parser.parse_args()
    problems: list[str] = []

    lint = groff("-ww", "-z", args.page)
    if lint.returncode != 0 or lint.stdout or lint.stderr:
        problems.append(f"groff warns:\n{lint.stdout}{lint.stderr}")

    rendered = groff(f"-rLL={WIDTH}n", "-P-cbou", args.page).stdout
    rendered = re.sub(r"\n{2,}", "\n\n", rendered).strip("\n")
    for line in rendered.splitlines():
        if len(line) > WIDTH:
            problems.append(f"line wider than {WIDTH} columns: {line!r}")

    parts = sections(rendered)
    for wanted in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SEE ALSO"):
        if not "".join(parts.get(wanted, [])).strip():
            problems.append(f"no {wanted} section, or an empty one")
    name = " ".join(" ".join(parts.get("NAME", [])).split())
    if not re.fullmatch(re.escape(args.program) + r" - \S.*", name):
        problems.append(f"the NAME line is not '{args.program} - summary': {name!r}")

    documented = option_words("\n".join(parts.get("OPTIONS", [])))
    for option in sorted(option_words(help_text(args.executable, args.program)) - documented):
        problems.append(f"{option} is in '{args.program} --help' but not in the page's OPTIONS")

    see_also = " ".join(parts.get("SEE ALSO", []))
    for other in args.see_also:
        if f"{other}(1)" not in see_also:
            problems.append(f"SEE ALSO does not name {other}(1)")

    footer = rendered.splitlines()[-1]
    expected = f"Vardelin {version(args.executable, args.program)}"
    if expected not in footer:
        problems.append(f"the footer does not show {expected!r}: {footer!r}")

    for problem in problems:
        print(f"{args.page}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
