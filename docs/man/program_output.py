"""Runs a built program for its --help and --version texts."""

from __future__ import annotations

import os
import re
import subprocess
import tempfile


def _run(executable: str, program: str, option: str) -> str:
    # Without a display, as on a build machine: the programs answer these
    # options before anything needs one. The program is started under its own
    # name, as a user starts it, so that a help text naming argv[0] names it.
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as directory:
        result = subprocess.run([program, option], executable=os.path.abspath(executable), cwd=directory, env=environment,
                                capture_output=True, text=True, timeout=60)
    if result.returncode != 0 or result.stderr:
        raise SystemExit(f"{program} {option} ended with status {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def help_text(executable: str, program: str) -> str:
    return _run(executable, program, "--help")


def version(executable: str, program: str) -> str:
    """The version of "PROGRAM VERSION", the line --version prints."""
    line = _run(executable, program, "--version")
    match = re.fullmatch(re.escape(program) + r" (\S+)\n", line)
    if not match:
        raise SystemExit(f"{program} --version printed {line!r}, not '{program} VERSION'")
    return match[1]
