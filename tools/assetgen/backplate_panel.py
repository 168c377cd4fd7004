"""The panel itself: the maroon-rose face with its fine texture, and the dark
trace screen with the dotted reference line."""

import numpy as np

from . import brand, raster
from .editor_layout import BACKPLATE_HEIGHT, BACKPLATE_WIDTH

TEXTURE_SEED = 1848
FINE_GRAIN_SIGMA = 0.8       # image px
FINE_GRAIN_DEPTH = 0.024     # relative brightness, one standard deviation
MOTTLE_SIGMA = 3.0
MOTTLE_DEPTH = 0.009
EDGE_SHADE_WIDTH = 0.12      # fraction of the panel over which the edges darken
EDGE_SHADE_DEPTH = 0.07

# The screen in image pixels, inclusive; the editor draws its traces into
# editor rect 75, 200, 618 x 386, which this covers.
SCREEN_LEFT, SCREEN_TOP, SCREEN_RIGHT, SCREEN_BOTTOM = 197, 531, 1850, 1562
SCREEN_CORNER_RADIUS = 11.0
SCREEN_RECESS_SHADOW = 0.55

REFERENCE_FIRST_ROW, REFERENCE_LAST_ROW = 1044, 1051  # editor y 392
REFERENCE_DOT_PITCH = 20
REFERENCE_MARGIN = 14
REFERENCE_OPACITY = 0.6


def _normalised_noise(rng, sigma):
    noise = raster.blur(rng.standard_normal((BACKPLATE_HEIGHT, BACKPLATE_WIDTH)), sigma)
    return noise / np.std(noise)


def paint_panel(plate):
    xs, ys = raster.pixel_centres(BACKPLATE_WIDTH, BACKPLATE_HEIGHT)
    u, v = xs / BACKPLATE_WIDTH, ys / BACKPLATE_HEIGHT
    towards_lower_right = np.clip((u + v) / 2.0, 0.0, 1.0)[..., None]
    base = (raster.hex_colour(brand.PANEL_TOP_LEFT) * (1.0 - towards_lower_right)
            + raster.hex_colour(brand.PANEL_BOTTOM_RIGHT) * towards_lower_right)

    rng = np.random.default_rng(TEXTURE_SEED)
    grain = FINE_GRAIN_DEPTH * _normalised_noise(rng, FINE_GRAIN_SIGMA)
    grain += MOTTLE_DEPTH * _normalised_noise(rng, MOTTLE_SIGMA)
    edge_distance = np.minimum(np.minimum(u, 1.0 - u), np.minimum(v, 1.0 - v))
    edge_shade = EDGE_SHADE_DEPTH * np.clip(1.0 - edge_distance / EDGE_SHADE_WIDTH, 0.0, 1.0) ** 2

    plate.pixels[..., :3] = base * (1.0 + grain - edge_shade)[..., None]
    plate.pixels[..., 3] = 1.0


def paint_screen(plate):
    left, top = SCREEN_LEFT, SCREEN_TOP
    right, bottom = SCREEN_RIGHT + 1, SCREEN_BOTTOM + 1
    margin = 24
    region = (slice(top - margin, bottom + margin), slice(left - margin, right + margin))
    ys, xs = np.mgrid[region[0], region[1]].astype(np.float64)
    xs, ys = xs + 0.5, ys + 0.5

    screen = raster.coverage(raster.rounded_rect_distance(xs, ys, left, top, right, bottom, SCREEN_CORNER_RADIUS))
    # Recessed look: light catches the lower edge, shade falls on the upper one.
    plate.paint_shadow(region, screen, offset=(0.0, 0.8), softness=0.6, opacity=0.35, colour=raster.hex_colour(brand.PEACH))
    plate.paint_shadow(region, screen, offset=(0.0, -0.6), softness=0.8, opacity=0.6)
    plate.paint(region, screen, raster.hex_colour(brand.SCREEN))

    inner_shade = raster.blur(raster.shift(1.0 - screen, 0, 6), 6.0) * screen
    plate.paint(region, inner_shade, np.zeros(3), SCREEN_RECESS_SHADOW)
    _paint_reference_line(plate)


def _paint_reference_line(plate):
    top, bottom = REFERENCE_FIRST_ROW, REFERENCE_LAST_ROW + 1
    radius = (bottom - top) / 2.0
    first_x = SCREEN_LEFT + REFERENCE_MARGIN
    last_x = SCREEN_RIGHT + 1 - REFERENCE_MARGIN
    region = (slice(top, bottom), slice(SCREEN_LEFT, SCREEN_RIGHT + 1))
    ys, xs = np.mgrid[region[0], region[1]].astype(np.float64)
    xs, ys = xs + 0.5, ys + 0.5

    dot_count = int((last_x - first_x - 2 * radius) // REFERENCE_DOT_PITCH) + 1
    span = (dot_count - 1) * REFERENCE_DOT_PITCH
    start = (first_x + last_x) / 2.0 - span / 2.0
    nearest = start + np.clip(np.round((xs - start) / REFERENCE_DOT_PITCH), 0, dot_count - 1) * REFERENCE_DOT_PITCH
    dots = raster.coverage(np.hypot(xs - nearest, ys - (top + radius)) - radius)
    plate.paint(region, dots, np.ones(3), REFERENCE_OPACITY)

