#!/usr/bin/env python3
"""Checks that the repository's folders include one way, so a change low down never needs
anything above it and no program, test or tool reaches into another's folder.

Shipped code: each folder includes from itself and from the folders FOLDERS gives it, and
every include names its folder ("finishing/TruePeakLimiter.h"), so this check sees it.
    plug-in:  editor/ -> plugin/ -> preferences/ -> foundation/ -> engine/
    file tool: tidewell-render/ -> hosting/ (-> plugin/'s state reader), finishing/ -> foundation/
Developers' code: a test includes from its own folder, tests/support/, support/ and the
shipped folders; a tool or benchmark from its own folder, support/ and the shipped folders;
support/ from the shipped folders alone.

Exit 0: every include points where it may; 1: one does not, named with its file and line."""

import os
import re
import sys

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each shipped folder and the folders it may include from (besides itself).
FOLDERS = {
    "editor": ["plugin", "preferences", "foundation", "engine"],
    "plugin": ["preferences", "foundation", "engine"],
    "preferences": ["foundation", "engine"],
    "foundation": ["engine"],
    "engine": [],
    "tidewell-render": ["hosting", "finishing", "foundation"],
    "hosting": ["plugin", "foundation"],
    "finishing": ["foundation"],
}

# Headers the build generates, which have no folder in the repository.
GENERATED = {"BinaryData.h"}

# What developers' code shares: support/ for tests, tools and benchmarks, tests/support/ for tests.
SHARED_SUPPORT = "support"
TEST_SUPPORT = "tests/support"
DEVELOPER_FOLDERS = ["tests", "tools", "bench", SHARED_SUPPORT]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def owner_of(path):
    """The folder whose rules apply to a file: a shipped folder, "support", "bench", or a test's or
    tool's own folder ("tests/render", "tools/host_presets"), or None outside them all."""
    parts = path.split("/")
    if parts[0] in FOLDERS or parts[0] in (SHARED_SUPPORT, "bench"):
        return parts[0]
    if parts[0] in ("tests", "tools") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return None


def may_include(owner, included):
    """None when `owner`'s files may include `included` (a path as written), else why not."""
    if included.startswith("../") or "/../" in included:
        return "climbs out with ../ (name the folder from the top instead)"

    if "/" not in included:
        if owner in FOLDERS and included not in GENERATED:
            return "does not name its folder"
        return None

    target = owner_of(included)
    top = included.split("/")[0]

    if target is None and top not in DEVELOPER_FOLDERS:
        return None  # not one of ours (a library's own folder)

    if target == owner:
        return None

    if owner in FOLDERS:
        return None if target in FOLDERS[owner] else "includes " + (target or top) + "/"

    if target in FOLDERS:
        return None
    if target == SHARED_SUPPORT and owner != SHARED_SUPPORT:
        return None
    if target == TEST_SUPPORT and owner.startswith("tests/"):
        return None
    return "includes " + (target or top) + "/"


def checked_files():
    for top in list(FOLDERS) + DEVELOPER_FOLDERS:
        for directory, _, names in os.walk(os.path.join(REPOSITORY, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(directory, name), REPOSITORY)


def wrong_includes():
    for path in checked_files():
        owner = owner_of(path)
        if owner is None:
            continue
        with open(os.path.join(REPOSITORY, path), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if match:
                    problem = may_include(owner, match.group(1))
                    if problem:
                        yield f"{path}:{number} {problem}: \"{match.group(1)}\""


def main():
    problems = list(wrong_includes())
    for problem in problems:
        print("check_layers: " + problem)
    if problems:
        print("check_layers: each folder may include from itself and from:")
        for folder, below in FOLDERS.items():
            print(f"  {folder}/ -> " + (", ".join(f + "/" for f in below) or "nothing"))
    else:
        print("check_layers: every include points where it may")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
