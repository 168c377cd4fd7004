#!/usr/bin/env python3
"""Holds the editor's layout table (editor/EditorLayout.h) against the asset generator's
(tools/assetgen/editor_layout.py), which prints every caption, knob body and toggle well.

A control moved in one table but not the other would sit beside its caption; this fails
then, naming the control. Exit 0: the tables agree; 1: they differ."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from assetgen import editor_layout as artwork  # noqa: E402

HEADER = os.path.join(os.path.dirname(HERE), "editor", "EditorLayout.h")

ROW = re.compile(r'\{\s*"((?:[^"\\]|\\.)*)",\s*ParamIDs::\w+,\s*(KnobSize|ToggleSize)::(\w+),\s*(\d+),\s*(\d+),')
BOUNDS = re.compile(r'inline constexpr Bounds (\w+) \{ (\d+), (\d+), (\d+), (\d+) \};')
SIZES = {("KnobSize", "large"): artwork.LARGE_KNOB_SIZE, ("KnobSize", "micro"): artwork.MICRO_KNOB_SIZE,
         ("ToggleSize", "large"): artwork.LARGE_TOGGLE_SIZE, ("ToggleSize", "small"): artwork.SMALL_TOGGLE_SIZE}


def editor_tables(text):
    knobs, toggles = [], []
    for caption, kind, size, x, y in ROW.findall(text):
        caption = caption.encode().decode("unicode_escape")
        row = (caption, int(x), int(y), SIZES[(kind, size)])
        (knobs if kind == "KnobSize" else toggles).append(row)
    bounds = {name: tuple(int(v) for v in values) for name, *values in BOUNDS.findall(text)}
    return knobs, toggles, bounds


def main():
    with open(HEADER, encoding="utf-8") as header:
        knobs, toggles, bounds = editor_tables(header.read())

    expected_knobs = [(c.caption, c.x, c.y, c.size) for c in artwork.KNOBS]
    expected_toggles = [(c.caption, c.x, c.y, c.size) for c in artwork.TOGGLES]
    expected_bounds = {
        "attackLed": artwork.LEDS[0] + (artwork.LED_SIZE, artwork.LED_SIZE),
        "releaseLed": artwork.LEDS[1] + (artwork.LED_SIZE, artwork.LED_SIZE),
        "transientLed": artwork.LEDS[2] + (artwork.LED_SIZE, artwork.LED_SIZE),
        "settingsButton": artwork.SETTINGS_BUTTON,
        "versionLabel": artwork.VERSION_LABEL,
        "traceScreen": artwork.TRACE_SCREEN,
    }

    problems = []
    for name, mine, theirs in (("knob", knobs, expected_knobs), ("toggle", toggles, expected_toggles)):
        if len(mine) != len(theirs):
            problems.append(f"{len(mine)} {name}s in the editor, {len(theirs)} in the artwork")
        for ours, art in zip(mine, theirs):
            if ours != art:
                problems.append(f"{name} {ours} is printed at {art}")
    for name, expected in expected_bounds.items():
        if bounds.get(name) != tuple(expected):
            problems.append(f"{name} is {bounds.get(name)} in the editor, {tuple(expected)} in the artwork")

    for problem in problems:
        print("check_editor_layout: " + problem)
    if not problems:
        print(f"check_editor_layout: {len(knobs)} knobs, {len(toggles)} toggles and "
              f"{len(expected_bounds)} other bounds agree with the artwork")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
