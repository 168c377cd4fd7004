"""What sits under the moving parts: knob bodies, toggle wells, the unlit lamp
dots and the outline frames that group controls. Sizes in editor pixels."""

import numpy as np

from . import brand, raster
from .editor_layout import (KNOBS, LARGE, LARGE_TOGGLE_SIZE, LEDS, TOGGLES,
                            centre, led_centre)

LARGE_KNOB_RADIUS, LARGE_KNOB_RIM = 42.0, 2.2   # the pointer tip reaches radius 40.4
MICRO_KNOB_RADIUS, MICRO_KNOB_RIM = 19.0, 1.5   # the pointer tip reaches radius 16.2
SMALL_WELL, SMALL_WELL_CORNER, SMALL_HOLE_RADIUS = 29.0, 4.5, 8.5
LARGE_WELL, LARGE_WELL_CORNER, LARGE_HOLE_RADIUS = 58.0, 8.0, 16.5
LAMP_DOT_RADIUS = 5.0                           # the lit lamp covers radius 5.8

FRAME_CORNER = 7.0
FRAME_LINE = 1.2
FRAME_OPACITY = 0.45
FRAMES = [
    (7.5, 202.0, 67.5, 416.0),    # the four modes
    (7.5, 448.5, 67.5, 622.0),    # detector filters and audition
    (701.5, 202.0, 761.5, 570.0),  # trace switches
]

DROP_SHADOW_OFFSET = (0.8, 2.0)
DROP_SHADOW_SOFTNESS = 2.2
DROP_SHADOW_OPACITY = 0.5


def knob_radius(control):
    return LARGE_KNOB_RADIUS if control.kind == LARGE else MICRO_KNOB_RADIUS


def well_size(control):
    return LARGE_WELL if control.size == LARGE_TOGGLE_SIZE else SMALL_WELL


def _diagonal_shade(xs, ys, cx, cy, radius):
    """0 at the upper left of a shape, 1 at its lower right."""
    t = np.clip(((xs - cx) + (ys - cy)) / (2.0 * radius) * 0.5 + 0.5, 0.0, 1.0)[..., None]
    return raster.hex_colour(brand.PEACH_HIGHLIGHT) * (1.0 - t) + raster.hex_colour(brand.PEACH_SHADE) * t


def _top_light(ys, cy, radius):
    return np.clip((cy - ys) / radius, 0.0, 1.0)


def paint_knob_body(plate, control):
    cx, cy = centre(control)
    radius = knob_radius(control)
    rim = LARGE_KNOB_RIM if control.kind == LARGE else MICRO_KNOB_RIM
    region, xs, ys = plate.patch(cx - radius, cy - radius, cx + radius, cy + radius)
    px, py, pr = plate.x(cx), plate.y(cy), plate.length(radius)
    distance = raster.circle_distance(xs, ys, px, py, pr)
    body = raster.coverage(distance)

    plate.paint_shadow(region, body, DROP_SHADOW_OFFSET, DROP_SHADOW_SOFTNESS, DROP_SHADOW_OPACITY)
    plate.paint(region, body, raster.hex_colour(brand.RIM))
    face_distance = distance + plate.length(rim)
    plate.paint(region, raster.coverage(face_distance), _diagonal_shade(xs, ys, px, py, pr))
    # A soft bevel: the face's upper edge catches the light.
    bevel = raster.coverage(np.abs(face_distance + 2.0) - 1.5) * _top_light(ys, py, pr)
    plate.paint(region, bevel, np.ones(3), 0.45)


def paint_toggle_well(plate, control):
    cx, cy = centre(control)
    side = well_size(control)
    large = side == LARGE_WELL
    corner = LARGE_WELL_CORNER if large else SMALL_WELL_CORNER
    hole_radius = LARGE_HOLE_RADIUS if large else SMALL_HOLE_RADIUS
    half = side / 2.0
    region, xs, ys = plate.patch(cx - half, cy - half, cx + half, cy + half)
    px, py = plate.x(cx), plate.y(cy)
    ph = plate.length(half)
    distance = raster.rounded_rect_distance(xs, ys, px - ph, py - ph, px + ph, py + ph, plate.length(corner))
    well = raster.coverage(distance)

    plate.paint_shadow(region, well, DROP_SHADOW_OFFSET, DROP_SHADOW_SOFTNESS, DROP_SHADOW_OPACITY)
    plate.paint(region, well, raster.hex_colour(brand.RIM))
    face_distance = distance + 2.0
    plate.paint(region, raster.coverage(face_distance), _diagonal_shade(xs, ys, px, py, ph))
    bevel = raster.coverage(np.abs(face_distance + 2.0) - 1.5) * _top_light(ys, py, ph)
    plate.paint(region, bevel, np.ones(3), 0.45)

    hole_distance = raster.circle_distance(xs, ys, px, py, plate.length(hole_radius))
    hole = raster.coverage(hole_distance)
    # Recessed: a light lip below the hole, a shadow inside its upper edge.
    lip = raster.coverage(np.abs(hole_distance - 1.5) - 1.5) * np.clip((ys - py) / plate.length(hole_radius), 0.0, 1.0)
    plate.paint(region, lip, np.ones(3), 0.6)
    plate.paint(region, hole, raster.hex_colour(brand.HOLE))
    inner_shadow = raster.blur(raster.shift(1.0 - hole, 0, 4), 3.0) * hole
    plate.paint(region, inner_shadow, np.zeros(3), 0.7)


def paint_lamp_dot(plate, led):
    cx, cy = led_centre(led)
    region, xs, ys = plate.patch(cx - LAMP_DOT_RADIUS, cy - LAMP_DOT_RADIUS, cx + LAMP_DOT_RADIUS, cy + LAMP_DOT_RADIUS, margin=4.0)
    px, py, pr = plate.x(cx), plate.y(cy), plate.length(LAMP_DOT_RADIUS)
    distance = raster.circle_distance(xs, ys, px, py, pr)
    lip = raster.coverage(np.abs(distance - 1.5) - 1.5) * np.clip((ys - py) / pr, 0.0, 1.0)
    plate.paint(region, lip, raster.hex_colour(brand.PEACH), 0.45)
    plate.paint(region, raster.coverage(distance), raster.hex_colour(brand.HOLE))
    glint = raster.coverage(raster.circle_distance(xs, ys, px - 0.3 * pr, py - 0.35 * pr, 0.28 * pr))
    plate.paint(region, raster.blur(glint, 1.0), np.ones(3), 0.25)


def paint_frame(plate, box):
    left, top, right, bottom = box
    region, xs, ys = plate.patch(left, top, right, bottom, margin=3.0)
    distance = raster.rounded_rect_distance(xs, ys, plate.x(left), plate.y(top), plate.x(right), plate.y(bottom),
                                            plate.length(FRAME_CORNER))
    line = raster.coverage(np.abs(distance) - plate.length(FRAME_LINE) / 2.0)
    plate.paint(region, raster.shift(line, 0, 2), np.zeros(3), 0.25)
    plate.paint(region, line, raster.hex_colour(brand.PEACH), FRAME_OPACITY)


def paint_controls(plate):
    for box in FRAMES:
        paint_frame(plate, box)
    for knob in KNOBS:
        paint_knob_body(plate, knob)
    for toggle in TOGGLES:
        paint_toggle_well(plate, toggle)
    for led in LEDS:
        paint_lamp_dot(plate, led)
