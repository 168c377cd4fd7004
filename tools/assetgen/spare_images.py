"""The three images the plug-in carries but does not draw: a glass ring for a
knob, a crimson target bar and a shadow frame for the trace screen."""

import numpy as np

from . import brand, raster

RING_SIZE = 248
RING_EDGE_ALPHA = 30.0 / 255.0
RING_RIGHT_SIDE_ALPHA = 84.0 / 255.0
RING_FADE_WIDTH = 14.0

TARGET_LINE_SIZE = (1710, 8)

SCREEN_SHADOW_SIZE = (1716, 537)
SCREEN_SHADOW_CORNER_RADIUS = 28.0
SCREEN_SHADOW_EDGE_ALPHA = 250.0 / 255.0
SCREEN_SHADOW_ALPHA_AT_20 = 20.0 / 255.0
SCREEN_SHADOW_CLEAR_AT = 44.0


def make_glass_ring():
    xs, ys = raster.pixel_centres(RING_SIZE, RING_SIZE)
    centre = RING_SIZE / 2.0
    radius = np.hypot(xs - centre, ys - centre)
    facing_right = np.clip((xs - centre) / np.maximum(radius, 1e-9), 0.0, 1.0) ** 2
    edge_alpha = RING_EDGE_ALPHA + (RING_RIGHT_SIDE_ALPHA - RING_EDGE_ALPHA) * facing_right
    depth = centre - radius
    inward = np.maximum(depth - 0.5, 0.0)  # from the outermost pixel's centre
    shading = np.where(depth >= 0.0, edge_alpha * np.clip(1.0 - inward / RING_FADE_WIDTH, 0.0, 1.0), 0.0)
    canvas = raster.blank(RING_SIZE, RING_SIZE)
    raster.paint(canvas, shading * raster.coverage(-depth), raster.hex_colour(brand.POINTER_TEAL))
    return raster.to_rgba8(canvas)


def make_target_line():
    width, height = TARGET_LINE_SIZE
    canvas = raster.blank(width, height)
    raster.paint(canvas, np.ones((height, width)), raster.hex_colour(brand.TARGET_CRIMSON))
    return raster.to_rgba8(canvas)


def make_screen_shadow():
    width, height = SCREEN_SHADOW_SIZE
    xs, ys = raster.pixel_centres(width, height)
    depth = -raster.rounded_rect_distance(xs, ys, 0.0, 0.0, width, height, SCREEN_SHADOW_CORNER_RADIUS)
    decay = np.log(SCREEN_SHADOW_EDGE_ALPHA / SCREEN_SHADOW_ALPHA_AT_20) / 20.0
    inward = np.maximum(depth - 0.5, 0.0)  # from the outermost pixel's centre
    alpha = SCREEN_SHADOW_EDGE_ALPHA * np.exp(-decay * inward)
    alpha *= np.clip((SCREEN_SHADOW_CLEAR_AT - depth) / 10.0, 0.0, 1.0)  # gone by 44 px in
    canvas = raster.blank(width, height)
    raster.paint(canvas, alpha, np.zeros(3))
    return raster.to_rgba8(canvas)
