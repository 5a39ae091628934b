#!/usr/bin/env python3
"""Checks that the folders of src/ include one another only downwards and
that the system's own headers stay behind src/platform.

Each folder names the folders it may include from directly; what those may
use it may use too. Exit status 1, with every offending line, otherwise 0."""

import pathlib
import re
import sys

# Folder -> the folders below it that it builds on.
BUILDS_ON = {
    "flexformat": [],
    "platform": [],
    "kit": ["platform"],
    "mesh": ["kit", "flexformat"],
    "groups": ["mesh"],
    "skeleton": ["groups"],
    "rigging": ["skeleton"],
    "mocap": ["skeleton"],
    "flexmodel": ["skeleton"],
    "app": ["rigging", "flexmodel"],
    "fmtoobj": ["flexformat", "platform"],
    "bvh2spz": ["mocap", "flexmodel"],
    "batch": ["app", "bvh2spz"],
    "ui": ["app"],
}

# Headers of the operating system rather than of C++: only src/platform uses
# them, and the joystick device of the window, which is Linux's own.
SYSTEM_HEADER = re.compile(r"#\s*include\s*<(sys/|unistd\.h|fcntl\.h|spawn\.h|dirent\.h|termios\.h|poll\.h|linux/)")
SYSTEM_ALLOWED = {"src/ui/InputDevices.cpp"}

PROJECT_HEADER = re.compile(r'#\s*include\s*"([a-z0-9_]+)/')


def reachable(folder):
    seen = set()
    stack = [folder]
    while stack:
        for below in BUILDS_ON[stack.pop()]:
            if below not in seen:
                seen.add(below)
                stack.append(below)
    return seen


def main(src):
    root = src.parent
    faults = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        name = folder.name
        if name not in BUILDS_ON:
            faults.append(f"{folder.relative_to(root)}: a folder the layer table does not know")
            continue
        allowed = reachable(name) | {name}
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp", ".in"):
                continue
            relative = str(path.relative_to(root))
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = PROJECT_HEADER.match(line.strip())
                if match and match.group(1) not in allowed:
                    faults.append(f"{relative}:{number}: {name} includes from {match.group(1)}: {line.strip()}")
                if SYSTEM_HEADER.match(line.strip()) and name != "platform" and relative not in SYSTEM_ALLOWED:
                    faults.append(f"{relative}:{number}: a system header outside src/platform: {line.strip()}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
