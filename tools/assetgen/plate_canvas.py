"""A canvas in backplate pixels that takes positions and lengths in editor
pixels, and draws each shape only over the patch it can touch."""

import numpy as np

from . import raster
from .editor_layout import BACKPLATE_HEIGHT, BACKPLATE_WIDTH, SCALE_X, SCALE_Y

# Lengths (radii, widths) scale by the mean of the two axes; they differ by 0.05 %.
LENGTH_SCALE = (SCALE_X + SCALE_Y) / 2.0
SHADOW_MARGIN = 12.0  # editor px around a shape that a soft shadow may reach


class PlateCanvas:
    def __init__(self):
        self.pixels = raster.blank(BACKPLATE_WIDTH, BACKPLATE_HEIGHT)

    @staticmethod
    def x(editor_x):
        return editor_x * SCALE_X

    @staticmethod
    def y(editor_y):
        return editor_y * SCALE_Y

    @staticmethod
    def length(editor_length):
        return editor_length * LENGTH_SCALE

    def patch(self, left, top, right, bottom, margin=SHADOW_MARGIN):
        """Image-pixel slices and pixel-centre grids around an editor-pixel box."""
        x0 = max(0, int(np.floor(self.x(left - margin))))
        y0 = max(0, int(np.floor(self.y(top - margin))))
        x1 = min(BACKPLATE_WIDTH, int(np.ceil(self.x(right + margin))))
        y1 = min(BACKPLATE_HEIGHT, int(np.ceil(self.y(bottom + margin))))
        ys, xs = np.mgrid[y0:y1, x0:x1].astype(np.float64)
        return (slice(y0, y1), slice(x0, x1)), xs + 0.5, ys + 0.5

    def paint(self, region, alpha, colour, opacity=1.0):
        raster.paint(self.pixels[region], alpha, colour, opacity)

    def paint_shadow(self, region, shape_alpha, offset, softness, opacity, colour=(0.0, 0.0, 0.0)):
        """A blurred, offset copy of a shape's alpha (offset and softness in editor px)."""
        dx, dy = int(round(self.length(offset[0]))), int(round(self.length(offset[1])))
        shadow = raster.blur(raster.shift(shape_alpha, dx, dy), self.length(softness))
        self.paint(region, shadow, np.asarray(colour), opacity)
