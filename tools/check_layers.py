#!/usr/bin/env python3
"""Checks that the product's folders stack one way: each folder includes only from the
folders below it, so a change low down never needs anything above it.

    editor/ -> plugin/ -> preferences/ -> foundation/ -> engine/

Exit 0: every include points down (or stays in its folder); 1: one points up or sideways,
named with its file and line."""

import os
import re
import sys

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Highest first; a folder may include from itself and from any folder after it.
LAYERS = ["editor", "plugin", "preferences", "foundation", "engine"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def upward_includes():
    for rank, folder in enumerate(LAYERS):
        allowed = set(LAYERS[rank:])
        for directory, _, names in os.walk(os.path.join(REPOSITORY, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in LAYERS and match.group(1) not in allowed:
                            yield f"{os.path.relpath(path, REPOSITORY)}:{number} includes {match.group(1)}/"


def main():
    problems = list(upward_includes())
    for problem in problems:
        print("check_layers: " + problem + " (" + " -> ".join(LAYERS) + ")")
    if not problems:
        print("check_layers: every include points down (" + " -> ".join(LAYERS) + ")")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
