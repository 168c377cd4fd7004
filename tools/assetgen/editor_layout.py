"""Where the editor places its controls, in editor pixels of the 768 x 768 window.

The backplate prints every caption, knob body and toggle well under these
bounds, so they must match the editor's layout table exactly.
"""

from collections import namedtuple

EDITOR_SIZE = 768
BACKPLATE_WIDTH = 2048
BACKPLATE_HEIGHT = 2047
SCALE_X = BACKPLATE_WIDTH / EDITOR_SIZE
SCALE_Y = BACKPLATE_HEIGHT / EDITOR_SIZE

LARGE_KNOB_SIZE = 90
MICRO_KNOB_SIZE = 43
SMALL_TOGGLE_SIZE = 35
LARGE_TOGGLE_SIZE = 71
LED_SIZE = 43

Control = namedtuple("Control", "caption kind x y size")

LARGE, MICRO, TOGGLE = "large", "micro", "toggle"
HEADPHONES = "headphones pictogram"

KNOBS = [
    Control("Input", MICRO, 23, 125, MICRO_KNOB_SIZE),
    Control("Stereo-Link", MICRO, 79, 125, MICRO_KNOB_SIZE),
    Control("Max Reduce", LARGE, 135, 104, LARGE_KNOB_SIZE),
    Control("Max Boost", LARGE, 240, 104, LARGE_KNOB_SIZE),
    Control("Strength", LARGE, 452, 104, LARGE_KNOB_SIZE),
    Control("Mix", LARGE, 550, 104, LARGE_KNOB_SIZE),
    Control("Output", LARGE, 657, 104, LARGE_KNOB_SIZE),
    Control("HPF", MICRO, 15, 467, MICRO_KNOB_SIZE),
    Control("LPF", MICRO, 15, 525, MICRO_KNOB_SIZE),
    Control("Target", LARGE, 135, 602, LARGE_KNOB_SIZE),
    Control("Threshold", LARGE, 240, 602, LARGE_KNOB_SIZE),
    Control("Attack", LARGE, 344, 602, LARGE_KNOB_SIZE),
    Control("Rel", LARGE, 450, 602, LARGE_KNOB_SIZE),
    Control("DePump", LARGE, 555, 602, LARGE_KNOB_SIZE),
    Control("Knee", MICRO, 318, 676, MICRO_KNOB_SIZE),
    Control("Delay", MICRO, 421, 676, MICRO_KNOB_SIZE),
    Control("Amt", MICRO, 627, 676, MICRO_KNOB_SIZE),
    Control("Emphasis", MICRO, 22, 726, MICRO_KNOB_SIZE),
    Control("Threshold", MICRO, 125, 726, MICRO_KNOB_SIZE),
    Control("Resolution", MICRO, 264, 726, MICRO_KNOB_SIZE),
    Control("Start Pt.", MICRO, 490, 726, MICRO_KNOB_SIZE),
    Control("Amount", MICRO, 542, 726, MICRO_KNOB_SIZE),
]

TOGGLES = [
    Control("Bypass", TOGGLE, 696, 16, LARGE_TOGGLE_SIZE),
    Control("Null Test", TOGGLE, 696, 645, LARGE_TOGGLE_SIZE),
    Control("Fraction", TOGGLE, 20, 221, SMALL_TOGGLE_SIZE),
    Control("Constant", TOGGLE, 20, 272, SMALL_TOGGLE_SIZE),
    Control("Dual", TOGGLE, 20, 324, SMALL_TOGGLE_SIZE),
    Control("Quadratic", TOGGLE, 20, 377, SMALL_TOGGLE_SIZE),
    Control(HEADPHONES, TOGGLE, 20, 583, SMALL_TOGGLE_SIZE),
    Control("Use BPM", TOGGLE, 217, 728, SMALL_TOGGLE_SIZE),
    Control("Input", TOGGLE, 714, 221, SMALL_TOGGLE_SIZE),
    Control("Output", TOGGLE, 714, 272, SMALL_TOGGLE_SIZE),
    Control("\u0394", TOGGLE, 714, 325, SMALL_TOGGLE_SIZE),
    Control("Gain", TOGGLE, 714, 377, SMALL_TOGGLE_SIZE),
    Control("Target", TOGGLE, 714, 429, SMALL_TOGGLE_SIZE),
    Control("Threshold", TOGGLE, 714, 480, SMALL_TOGGLE_SIZE),
    Control("Transient", TOGGLE, 714, 531, SMALL_TOGGLE_SIZE),
]

# Indicator lamps: the lit image is shown over a dark dot printed at each centre.
LEDS = [(420, 587), (524, 587), (73, 722)]

TRACE_SCREEN = (75, 200, 618, 386)  # x, y, width, height
REFERENCE_LINE_Y = 392

# Rows of the bottom strip share one caption baseline; the group titles sit above.
BOTTOM_ROW_TOP = 726
GROUPS = [
    ("Transient Detection", ("Emphasis", "Threshold")),
    ("Threshold Resolution", ("Use BPM", "Resolution")),
    ("Swell", ("Start Pt.", "Amount")),
]

SETTINGS_BUTTON = (736, 716, 26, 26)
VERSION_LABEL = (350, 750, 150, 18)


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
