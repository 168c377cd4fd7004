"""Where the editor places its controls, in editor pixels of the 768 x 768 window, as the
editor's own layout table (editor/EditorLayout.h) says. The build writes that table as JSON
and hands its path over in the environment (TIDEWELL_EDITOR_LAYOUT, see cmake/Assets.cmake).

The backplate prints every caption, knob body and toggle well under these bounds, so
taking them from the editor keeps the artwork and the controls in one place.
"""

import json
import os
import sys
from collections import namedtuple


def _layout_file():
    path = os.environ.get("TIDEWELL_EDITOR_LAYOUT")
    if not path or not os.path.isfile(path):
        sys.exit("assetgen: TIDEWELL_EDITOR_LAYOUT does not name the editor's layout; run the generator "
                 "through the build (cmake --build --preset release --target tidewell_assets)")
    return path


with open(_layout_file(), encoding="utf-8") as _file:
    _LAYOUT = json.load(_file)

EDITOR_SIZE = _LAYOUT["editorSize"]
BACKPLATE_WIDTH = 2048
BACKPLATE_HEIGHT = 2047
SCALE_X = BACKPLATE_WIDTH / EDITOR_SIZE
SCALE_Y = BACKPLATE_HEIGHT / EDITOR_SIZE

LARGE_KNOB_SIZE = _LAYOUT["largeKnobSize"]
MICRO_KNOB_SIZE = _LAYOUT["microKnobSize"]
SMALL_TOGGLE_SIZE = _LAYOUT["smallToggleSize"]
LARGE_TOGGLE_SIZE = _LAYOUT["largeToggleSize"]

Control = namedtuple("Control", "caption kind x y size")

LARGE, MICRO, TOGGLE = "large", "micro", "toggle"
HEADPHONES = "headphones pictogram"


def _controls(rows):
    return [Control(row["caption"], row["kind"], row["x"], row["y"], row["size"]) for row in rows]


KNOBS = _controls(_LAYOUT["knobs"])
TOGGLES = _controls(_LAYOUT["toggles"])

# Indicator lamps: the lit image is shown over a dark dot printed at each centre.
_LAMPS = [tuple(lamp) for lamp in _LAYOUT["lamps"]]
LEDS = [(x, y) for x, y, _, _ in _LAMPS]
LED_SIZE = _LAMPS[0][2]

TRACE_SCREEN = tuple(_LAYOUT["traceScreen"])  # x, y, width, height
REFERENCE_LINE_Y = 392

# Rows of the bottom strip share one caption baseline; the group titles sit above.
BOTTOM_ROW_TOP = 726
GROUPS = [
    ("Transient Detection", ("Emphasis", "Threshold")),
    ("Threshold Resolution", ("Use BPM", "Resolution")),
    ("Swell", ("Start Pt.", "Amount")),
]

SETTINGS_BUTTON = tuple(_LAYOUT["settingsButton"])
VERSION_LABEL = tuple(_LAYOUT["versionLabel"])


def centre(control):
    return control.x + control.size / 2.0, control.y + control.size / 2.0


def led_centre(led):
    return led[0] + LED_SIZE / 2.0, led[1] + LED_SIZE / 2.0


def in_bottom_row(control):
    return control.y >= BOTTOM_ROW_TOP - 2


def find(controls, caption, bottom_row=None):
    for control in controls:
        if control.caption == caption and (bottom_row is None or in_bottom_row(control) == bottom_row):
            return control
    raise KeyError(caption)
