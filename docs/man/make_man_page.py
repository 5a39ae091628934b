#!/usr/bin/env python3
"""Makes the manual page of one of Vardelin's programs from what the built
program prints for --help and --version, so that page and help never differ.

    make_man_page.py --program NAME --executable PATH --output PAGE.1 [--see-also NAME...]
"""

from __future__ import annotations

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from help_text import parse_help  # noqa: E402
from program_output import help_text, version  # noqa: E402
from roff import write_page  # noqa: E402


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--executable", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--see-also", nargs="*", default=[])
    args = parser.parse_args()

    page = parse_help(help_text(args.executable, args.program), args.program)
    if not page.summary or not page.synopsis:
        raise SystemExit(f"{args.program} --help has no summary or no usage line to make a page of")
    text = write_page(page, args.program, version(args.executable, args.program), args.see_also)
    # Written whole, then renamed, so that a failed run leaves no half page
    # that the build would take as made.
    partial = args.output + ".partial"
    with open(partial, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
