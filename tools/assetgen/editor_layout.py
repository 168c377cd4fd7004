"""Where the editor places its controls, in editor pixels of the 768 x 768 window, read
from the editor's own layout table (editor/EditorLayout.h).

The backplate prints every caption, knob body and toggle well under these bounds, so
reading them from the editor keeps the artwork and the controls in one place.
"""

import os
import re
from collections import namedtuple

LAYOUT_HEADER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                             "editor", "EditorLayout.h")

with open(LAYOUT_HEADER, encoding="utf-8") as _header:
    _LAYOUT = _header.read()


def _constant(name):
    return int(re.search(r"inline constexpr int " + name + r" = (\d+);", _LAYOUT).group(1))


def _bounds(name):
    values = re.search(r"inline constexpr Bounds " + name + r" \{ (\d+), (\d+), (\d+), (\d+) \};", _LAYOUT)
    return tuple(int(v) for v in values.groups())


EDITOR_SIZE = _constant("editorSize")
BACKPLATE_WIDTH = 2048
BACKPLATE_HEIGHT = 2047
SCALE_X = BACKPLATE_WIDTH / EDITOR_SIZE
SCALE_Y = BACKPLATE_HEIGHT / EDITOR_SIZE

LARGE_KNOB_SIZE = _constant("largeKnobSize")
MICRO_KNOB_SIZE = _constant("microKnobSize")
SMALL_TOGGLE_SIZE = _constant("smallToggleSize")
LARGE_TOGGLE_SIZE = _constant("largeToggleSize")

Control = namedtuple("Control", "caption kind x y size")

LARGE, MICRO, TOGGLE = "large", "micro", "toggle"
HEADPHONES = "headphones pictogram"

_ROW = re.compile(r'\{\s*"((?:[^"\\]|\\.)*)",\s*ParamIDs::\w+,\s*(KnobSize|ToggleSize)::(\w+),\s*(\d+),\s*(\d+),')
_KINDS_AND_SIZES = {("KnobSize", "large"): (LARGE, LARGE_KNOB_SIZE), ("KnobSize", "micro"): (MICRO, MICRO_KNOB_SIZE),
                    ("ToggleSize", "large"): (TOGGLE, LARGE_TOGGLE_SIZE),
                    ("ToggleSize", "small"): (TOGGLE, SMALL_TOGGLE_SIZE)}


def _controls(table):
    for caption, kind, size, x, y in _ROW.findall(table):
        control_kind, side = _KINDS_AND_SIZES[(kind, size)]
        yield Control(caption.encode().decode("unicode_escape"), control_kind, int(x), int(y), side)


KNOBS = list(_controls(_LAYOUT[_LAYOUT.index("knobs {"):_LAYOUT.index("toggles {")]))
TOGGLES = list(_controls(_LAYOUT[_LAYOUT.index("toggles {"):]))

# A row this reader cannot follow would silently go missing from the artwork.
for _rows, _table in ((KNOBS, "KnobRow"), (TOGGLES, "ToggleRow")):
    _declared = int(re.search(r"std::array<" + _table + r", (\d+)>", _LAYOUT).group(1))
    if len(_rows) != _declared:
        raise ValueError(f"{LAYOUT_HEADER}: read {len(_rows)} of its {_declared} {_table}s")

# Indicator lamps: the lit image is shown over a dark dot printed at each centre.
_LAMPS = [_bounds(name) for name in ("attackLed", "releaseLed", "transientLed")]
LEDS = [(x, y) for x, y, _, _ in _LAMPS]
LED_SIZE = _LAMPS[0][2]

TRACE_SCREEN = _bounds("traceScreen")  # x, y, width, height
REFERENCE_LINE_Y = 392

# Rows of the bottom strip share one caption baseline; the group titles sit above.
BOTTOM_ROW_TOP = 726
GROUPS = [
    ("Transient Detection", ("Emphasis", "Threshold")),
    ("Threshold Resolution", ("Use BPM", "Resolution")),
    ("Swell", ("Start Pt.", "Amount")),
]

SETTINGS_BUTTON = _bounds("settingsButton")
VERSION_LABEL = _bounds("versionLabel")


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
