"""The toggle discs (unlit grey, lit orange with a glow) and the indicator lamp.

Each is drawn centred in its image; the editor stretches it over the whole
button or lamp bounds, so the disc lands on the dark hole printed beneath.
"""

import numpy as np

from . import brand, raster

TOGGLE_SIZE = (190, 189)
TOGGLE_DISC_RADIUS = 37.0         # columns 58..131
TOGGLE_GLOW_RADIUS = 52.5         # glow reaches columns 43..146
TOGGLE_GLOW_PEAK_ALPHA = 0.6
TOGGLE_HOT_CENTRE = "#FF6A2B"

LAMP_SIZE = 133
LAMP_RADIUS = 18.0
LAMP_RIM_WIDTH = 4.5
LAMP_GLOW_RADIUS = 35.0           # glow within columns and rows 32..100
LAMP_GLOW_PEAK_ALPHA = 0.55


def _centred_field(width, height):
    xs, ys = raster.pixel_centres(width, height)
    return xs, ys, width / 2.0, height / 2.0


def _glow(distance_from_centre, inner_radius, outer_radius, peak_alpha):
    u = np.clip((distance_from_centre - inner_radius) / (outer_radius - inner_radius), 0.0, 1.0)
    return peak_alpha * (1.0 - u) ** 1.5


def _toggle(lit):
    width, height = TOGGLE_SIZE
    xs, ys, cx, cy = _centred_field(width, height)
    canvas = raster.blank(width, height)
    radius = np.hypot(xs - cx, ys - cy)
    disc = raster.coverage(radius - TOGGLE_DISC_RADIUS)

    if not lit:
        raster.paint(canvas, disc, raster.hex_colour(brand.TOGGLE_OFF_GREY))
        return raster.to_rgba8(canvas)

    orange = raster.hex_colour(brand.TOGGLE_ON_ORANGE)
    raster.paint(canvas, _glow(radius, TOGGLE_DISC_RADIUS - 1.0, TOGGLE_GLOW_RADIUS, TOGGLE_GLOW_PEAK_ALPHA), orange)
    raster.paint(canvas, disc, orange)
    hot_spot = np.clip(1.0 - radius / TOGGLE_DISC_RADIUS, 0.0, 1.0) ** 1.2
    raster.paint(canvas, disc * hot_spot * 0.7, raster.hex_colour(TOGGLE_HOT_CENTRE))
    return raster.to_rgba8(canvas)


def make_toggle_off():
    return _toggle(lit=False)


def make_toggle_on():
    return _toggle(lit=True)


def make_lamp():
    xs, ys, cx, cy = _centred_field(LAMP_SIZE, LAMP_SIZE)
    canvas = raster.blank(LAMP_SIZE, LAMP_SIZE)
    radius = np.hypot(xs - cx, ys - cy)
    pink = raster.hex_colour(brand.LAMP_PINK)
    raster.paint(canvas, _glow(radius, LAMP_RADIUS - 1.0, LAMP_GLOW_RADIUS, LAMP_GLOW_PEAK_ALPHA), pink)
    raster.paint(canvas, raster.coverage(radius - LAMP_RADIUS), pink)
    rim = np.clip((radius - (LAMP_RADIUS - LAMP_RIM_WIDTH)) / LAMP_RIM_WIDTH, 0.0, 1.0)
    raster.paint(canvas, raster.coverage(radius - LAMP_RADIUS) * rim, raster.hex_colour(brand.LAMP_RIM))
    return raster.to_rgba8(canvas)
