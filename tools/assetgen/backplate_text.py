"""Everything written on the panel: captions centred above their controls, the
group titles of the bottom strip, the product name, the screen's reference
label, the headphones sign and the maker's address. Sizes in editor pixels."""

import numpy as np
from PIL import ImageFont

from . import brand, raster
from .backplate_controls import knob_radius, well_size
from .editor_layout import (GROUPS, HEADPHONES, KNOBS, REFERENCE_LINE_Y,
                            TOGGLES, TRACE_SCREEN, centre, find, in_bottom_row)

CAPTION_SIZE = 11.5
CAPTION_GAP = 6.0            # from a caption's baseline down to the top of its control
GROUP_TITLE_SIZE = 11.0
GROUP_TITLE_RISE = 16.5      # group title baseline above the bottom strip's captions
GROUP_TITLE_OPACITY = 0.8
GROUP_RULE_DROP = 3.5        # the rule under a group title, below its baseline
GROUP_RULE_LINE = 1.0
GROUP_RULE_OPACITY = 0.4
GROUP_DIVIDER = (88.0, 101.0, 757.0, 2.4)  # short grey bar between the transient knobs: x0, x1, y, thickness
GROUP_DIVIDER_GREY = "#9A9093"

TITLE_SIZE = 46.0
TITLE_LEFT, TITLE_BASELINE = 22.0, 64.0
TITLE_TRACKING = 1.0

REFERENCE_LABEL_SIZE = 10.5
REFERENCE_LABEL_INSET = 8.0

ADDRESS_SIZE = 15.0
ADDRESS_RIGHT, ADDRESS_BASELINE = 760.0, 763.0
ADDRESS_OPACITY = 0.85

HEADPHONES_SIZE = (13.0, 11.0)   # width, height
HEADPHONES_LINE = 1.6

TEXT_SHADOW_OFFSET = (0.0, 0.8)
TEXT_SHADOW_SOFTNESS = 0.5
TEXT_SHADOW_OPACITY = 0.45
TEXT_SHADOW_COLOUR = "#3A1620"


def paint_text(plate, text, font_path, size, x, y, anchor="ms", colour=brand.PEACH, opacity=1.0,
               shadow=True, tracking=0.0):
    """Writes text with its anchor at editor point (x, y)."""
    pixel_size = plate.length(size)
    font = ImageFont.truetype(font_path, int(round(pixel_size)), layout_engine=ImageFont.Layout.BASIC)
    extent = (font.getlength(text) + plate.length(tracking) * len(text)) / plate.x(1.0) + size
    region, xs, _ = plate.patch(x - extent, y - 1.6 * size, x + extent, y + 0.8 * size, margin=4.0)
    origin_x, origin_y = region[1].start, region[0].start
    mask = raster.text_mask(xs.shape[1], xs.shape[0], text, font_path, pixel_size,
                            plate.x(x) - origin_x, plate.y(y) - origin_y, anchor, plate.length(tracking))
    if shadow:
        plate.paint_shadow(region, mask, TEXT_SHADOW_OFFSET, TEXT_SHADOW_SOFTNESS, TEXT_SHADOW_OPACITY,
                           raster.hex_colour(TEXT_SHADOW_COLOUR))
    plate.paint(region, mask, raster.hex_colour(colour), opacity)


def control_top(control):
    cx, cy = centre(control)
    if control in KNOBS:
        return cy - knob_radius(control)
    return cy - well_size(control) / 2.0


BOTTOM_ROW_BASELINE = min(control_top(c) for c in KNOBS + TOGGLES if in_bottom_row(c)) - CAPTION_GAP


def caption_baseline(control):
    return BOTTOM_ROW_BASELINE if in_bottom_row(control) else control_top(control) - CAPTION_GAP


def paint_headphones(plate, cx, bottom):
    width, height = HEADPHONES_SIZE
    left, top = cx - width / 2.0, bottom - height
    region, xs, ys = plate.patch(left, top, left + width, bottom, margin=3.0)
    px, pw, ph = plate.x(cx), plate.length(width), plate.length(height)
    py_bottom, line = plate.y(bottom), plate.length(HEADPHONES_LINE)
    band_radius = (pw - line) / 2.0
    band_centre_y = py_bottom - ph + line / 2.0 + band_radius
    ring = np.abs(np.hypot(xs - px, ys - band_centre_y) - band_radius) - line / 2.0
    headband = np.where(ys <= band_centre_y, ring, np.inf)
    cup_w, cup_h = pw * 0.26, ph * 0.45
    cups = np.minimum(
        raster.rounded_rect_distance(xs, ys, px - pw / 2.0, py_bottom - cup_h, px - pw / 2.0 + cup_w, py_bottom, cup_w * 0.35),
        raster.rounded_rect_distance(xs, ys, px + pw / 2.0 - cup_w, py_bottom - cup_h, px + pw / 2.0, py_bottom, cup_w * 0.35))
    stems = np.where((ys > band_centre_y) & (ys < py_bottom - cup_h + 1.0),
                     np.abs(np.abs(xs - px) - band_radius) - line / 2.0, np.inf)
    sign = raster.coverage(np.minimum(np.minimum(headband, cups), stems))
    plate.paint_shadow(region, sign, TEXT_SHADOW_OFFSET, TEXT_SHADOW_SOFTNESS, TEXT_SHADOW_OPACITY,
                       raster.hex_colour(TEXT_SHADOW_COLOUR))
    plate.paint(region, sign, raster.hex_colour(brand.PEACH))


def paint_captions(plate):
    for control in KNOBS + TOGGLES:
        cx, _ = centre(control)
        if control.caption == HEADPHONES:
            paint_headphones(plate, cx, caption_baseline(control))
        else:
            paint_text(plate, control.caption, brand.CAPTION_FONT, CAPTION_SIZE, cx, caption_baseline(control))


def paint_rule(plate, left, right, y, thickness, colour, opacity):
    region, xs, ys = plate.patch(left, y - thickness, right, y + thickness, margin=2.0)
    bar = raster.vertical_capsule_distance(ys, xs, plate.y(y - thickness / 2.0), plate.y(y + thickness / 2.0),
                                           plate.x(left), plate.x(right))
    plate.paint(region, raster.coverage(bar), raster.hex_colour(colour), opacity)


def paint_group_titles(plate):
    baseline = BOTTOM_ROW_BASELINE - GROUP_TITLE_RISE
    for title, members in GROUPS:
        controls = [find(KNOBS + TOGGLES, name, bottom_row=True) for name in members]
        left = min(c.x for c in controls)
        right = max(c.x + c.size for c in controls)
        paint_text(plate, title, brand.CAPTION_FONT, GROUP_TITLE_SIZE, (left + right) / 2.0, baseline,
                   opacity=GROUP_TITLE_OPACITY)
        paint_rule(plate, left, right, baseline + GROUP_RULE_DROP, GROUP_RULE_LINE, brand.PEACH, GROUP_RULE_OPACITY)

    x0, x1, y, thickness = GROUP_DIVIDER
    paint_rule(plate, x0, x1, y, thickness, GROUP_DIVIDER_GREY, 0.9)


def paint_lettering(plate):
    paint_text(plate, brand.PRODUCT_NAME, brand.TITLE_FONT, TITLE_SIZE, TITLE_LEFT, TITLE_BASELINE,
               anchor="ls", tracking=TITLE_TRACKING)
    screen_left = TRACE_SCREEN[0]
    paint_text(plate, "Reference", brand.LABEL_FONT, REFERENCE_LABEL_SIZE, screen_left + REFERENCE_LABEL_INSET,
               REFERENCE_LINE_Y - 4.0, anchor="ls", opacity=0.75, shadow=False)
    paint_text(plate, brand.MAKER_ADDRESS, brand.SCRIPT_FONT, ADDRESS_SIZE, ADDRESS_RIGHT, ADDRESS_BASELINE,
               anchor="rs", opacity=ADDRESS_OPACITY)
    paint_captions(plate)
    paint_group_titles(plate)
