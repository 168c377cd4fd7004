"""Knob pointers: only the 12 o'clock bar; the knob body is on the backplate,
so the editor rotates this image about its centre."""

from . import brand, raster

# (image width, height, first column, last column, first row, last row)
LARGE_POINTER = (195, 195, 92, 101, 11, 69)
MICRO_POINTER = (113, 114, 54, 58, 14, 41)


def pointer_image(geometry):
    width, height, first_col, last_col, first_row, last_row = geometry
    canvas = raster.blank(width, height)
    xs, ys = raster.pixel_centres(width, height)
    bar = raster.vertical_capsule_distance(xs, ys, first_col, last_col + 1, first_row, last_row + 1)
    raster.paint(canvas, raster.coverage(bar), raster.hex_colour(brand.POINTER_TEAL))
    return raster.to_rgba8(canvas)


def make_large_pointer():
    return pointer_image(LARGE_POINTER)


def make_micro_pointer():
    return pointer_image(MICRO_POINTER)
