"""Small anti-aliased drawing kit on numpy arrays.

Shapes are signed distance fields (negative inside, in pixels) turned into
coverage; pixel (i, j) covers [j, j + 1) x [i, i + 1), so an edge on an integer
coordinate leaves the pixels beyond it untouched. Canvases are float RGBA with
premultiplied alpha in 0..1 until `to_rgba8`.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont


def hex_colour(text):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)])


def blank(width, height):
    return np.zeros((height, width, 4), np.float64)


def pixel_centres(width, height):
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    return xs + 0.5, ys + 0.5


def coverage(distance):
    return np.clip(0.5 - distance, 0.0, 1.0)


def circle_distance(xs, ys, cx, cy, radius):
    return np.hypot(xs - cx, ys - cy) - radius


def rounded_rect_distance(xs, ys, left, top, right, bottom, radius):
    cx, cy = (left + right) / 2.0, (top + bottom) / 2.0
    half_w, half_h = (right - left) / 2.0 - radius, (bottom - top) / 2.0 - radius
    dx = np.abs(xs - cx) - half_w
    dy = np.abs(ys - cy) - half_h
    outside = np.hypot(np.maximum(dx, 0.0), np.maximum(dy, 0.0))
    return outside + np.minimum(np.maximum(dx, dy), 0.0) - radius


def vertical_capsule_distance(xs, ys, left, right, top, bottom):
    """A bar with semicircular ends filling exactly [left, right) x [top, bottom)."""
    radius = (right - left) / 2.0
    cx = (left + right) / 2.0
    nearest_y = np.clip(ys, top + radius, bottom - radius)
    return np.hypot(xs - cx, ys - nearest_y) - radius


def paint(canvas, alpha, colour, opacity=1.0):
    """Composite a solid colour through an alpha mask over the canvas (source over)."""
    a = (np.clip(alpha, 0.0, 1.0) * opacity)[..., None]
    colour = np.asarray(colour, np.float64)
    if colour.ndim == 1:
        colour = colour[None, None, :]
    canvas[..., :3] = colour * a + canvas[..., :3] * (1.0 - a)
    canvas[..., 3:] = a + canvas[..., 3:] * (1.0 - a)


def _box_blur(values, radius, axis):
    if radius < 1:
        return values
    size = 2 * radius + 1
    pad = [(0, 0)] * values.ndim
    pad[axis] = (radius + 1, radius)
    cumulative = np.cumsum(np.pad(values, pad, mode="edge"), axis=axis)
    upper = np.take(cumulative, np.arange(size, cumulative.shape[axis]), axis=axis)
    lower = np.take(cumulative, np.arange(0, cumulative.shape[axis] - size), axis=axis)
    return (upper - lower) / size


def blur(values, sigma):
    """Gaussian-like blur: three box passes per axis of matching variance."""
    if sigma <= 0:
        return values
    radius = int(round((np.sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0))
    for axis in (0, 1):
        for _ in range(3):
            values = _box_blur(values, max(radius, 1), axis)
    return values


def shift(values, dx, dy):
    """Moves a mask by whole pixels, filling with zeros."""
    result = np.zeros_like(values)
    h, w = values.shape[:2]
    src_y = slice(max(0, -dy), min(h, h - dy))
    dst_y = slice(max(0, dy), min(h, h + dy))
    src_x = slice(max(0, -dx), min(w, w - dx))
    dst_x = slice(max(0, dx), min(w, w + dx))
    result[dst_y, dst_x] = values[src_y, src_x]
    return result


def text_mask(width, height, text, font_path, size, x, y, anchor="ms", tracking=0.0):
    """Coverage of text drawn at (x, y) with the given anchor; tracking adds
    space between letters, in pixels."""
    font = ImageFont.truetype(font_path, int(round(size)), layout_engine=ImageFont.Layout.BASIC)
    image = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(image)

    if tracking == 0.0:
        draw.text((x, y), text, fill=255, font=font, anchor=anchor)
    else:
        advances = [font.getlength(ch) + tracking for ch in text]
        total = sum(advances) - tracking
        start = x - {"l": 0.0, "m": total / 2.0, "r": total}[anchor[0]]
        for ch, advance in zip(text, advances):
            draw.text((start, y), ch, fill=255, font=font, anchor="l" + anchor[1])
            start += advance

    return np.asarray(image, np.float64) / 255.0


def to_rgba8(canvas):
    """Premultiplied float canvas to straight-alpha 8-bit RGBA; fully
    transparent pixels become 0, 0, 0, 0."""
    alpha = canvas[..., 3:]
    rgb = np.where(alpha > 0.0, canvas[..., :3] / np.maximum(alpha, 1e-12), 0.0)
    rgba = np.concatenate([rgb, alpha], axis=2)
    rgba = np.clip(np.round(rgba * 255.0), 0, 255).astype(np.uint8)
    rgba[rgba[..., 3] == 0] = 0
    return rgba
