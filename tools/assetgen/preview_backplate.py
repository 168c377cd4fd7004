#!/usr/bin/python3
"""Shows the editor face as the plug-in composes it: the backplate stretched to
the window, each knob's pointer turned to a sample value, toggles lit and
unlit, the lamps lit and, with --banner, the update banner.

    /usr/bin/python3 tools/assetgen/preview_backplate.py [--assets DIR] [--zoom N] [--banner] [OUT.png]

For looking at, not for shipping; writes /tmp/preview.png by default.
"""

import argparse
import math
import os
import sys

from PIL import Image

sys.dont_write_bytecode = True  # keep the work tree clean
TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

from assetgen.editor_layout import (EDITOR_SIZE, KNOBS, LARGE, LED_SIZE,  # noqa: E402
                                    LEDS, TOGGLES)

ROTARY_START, ROTARY_END = 1.2 * math.pi, 2.8 * math.pi  # the toolkit's default rotary range
LIT_TOGGLES = {"Fraction", "Input", "\u0394", "Gain", "Use BPM"}
BANNER_BOUNDS = (0, 0, EDITOR_SIZE, 35)


def sample_value(index):
    return (index * 0.37 + 0.1) % 1.0


def place(face, image, x, y, width, height, zoom, clockwise_radians=0.0):
    scaled = image.resize((round(width * zoom), round(height * zoom)), Image.Resampling.LANCZOS)
    if clockwise_radians:
        scaled = scaled.rotate(-math.degrees(clockwise_radians), resample=Image.Resampling.BICUBIC)
    face.alpha_composite(scaled, (round(x * zoom), round(y * zoom)))


def main():
    repository = os.path.dirname(TOOLS)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", nargs="?", default="/tmp/preview.png")
    parser.add_argument("--assets", default=os.path.join(repository, "resources"))
    parser.add_argument("--zoom", type=int, default=1, help="editor pixels to preview pixels")
    parser.add_argument("--banner", action="store_true")
    args = parser.parse_args()

    def load(name):
        return Image.open(os.path.join(args.assets, name)).convert("RGBA")

    zoom = args.zoom
    face = load("backplate.png").resize((EDITOR_SIZE * zoom, EDITOR_SIZE * zoom), Image.Resampling.LANCZOS)
    large_pointer, micro_pointer = load("smallknob.png"), load("microknob.png")
    toggle_on, toggle_off, lamp = load("toggleon.png"), load("toggleoff.png"), load("led.png")

    for index, knob in enumerate(KNOBS):
        angle = ROTARY_START + sample_value(index) * (ROTARY_END - ROTARY_START)
        pointer = large_pointer if knob.kind == LARGE else micro_pointer
        place(face, pointer, knob.x, knob.y, knob.size, knob.size, zoom, angle)

    for toggle in TOGGLES:
        image = toggle_on if toggle.caption in LIT_TOGGLES else toggle_off
        place(face, image, toggle.x, toggle.y, toggle.size, toggle.size, zoom)

    # Attack and release lamps alternate, so one of them shows its dark dot.
    for x, y in LEDS[::2]:
        place(face, lamp, x, y, LED_SIZE, LED_SIZE, zoom)

    if args.banner:
        place(face, load("updateAvailable.png"), *BANNER_BOUNDS, zoom)

    face.save(args.out)
    print("wrote", args.out)


if __name__ == "__main__":
    main()
