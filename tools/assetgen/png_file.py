"""Deterministic RGBA PNG encoding with the colour-space chunks every asset carries.

Written by hand rather than through an image library so that the bytes depend
only on the pixels and on zlib: 8-bit RGBA (colour type 6), non-interlaced,
with sRGB, gAMA (1/2.2), cHRM (the sRGB primaries) and pHYs (72 dpi).
"""

import struct
import zlib

import numpy as np

SRGB_PERCEPTUAL_INTENT = 0
GAMMA_ONE_OVER_2_2 = 45455
SRGB_CHROMATICITIES = (31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)  # white, red, green, blue x/y x 100000
PIXELS_PER_METRE = 11811
IDAT_CHUNK_BYTES = 65536
ZLIB_LEVEL = 9


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left = np.abs(estimate - left)
    to_up = np.abs(estimate - up)
    to_up_left = np.abs(estimate - up_left)
    return np.where((to_left <= to_up) & (to_left <= to_up_left), left, np.where(to_up <= to_up_left, up, up_left))


def _filtered_rows(rgba):
    """Each row with the PNG filter whose output has the smallest sum of
    absolute values (the usual heuristic), as one filter byte plus the row."""
    height = rgba.shape[0]
    rows = rgba.reshape(height, -1).astype(np.int16)
    bytes_per_pixel = 4
    up = np.vstack([np.zeros((1, rows.shape[1]), np.int16), rows[:-1]])
    left = np.hstack([np.zeros((height, bytes_per_pixel), np.int16), rows[:, :-bytes_per_pixel]])
    up_left = np.hstack([np.zeros((height, bytes_per_pixel), np.int16), up[:, :-bytes_per_pixel]])

    candidates = np.stack([rows, rows - left, rows - up, rows - (left + up) // 2, rows - _paeth(left, up, up_left)])
    candidates = (candidates & 0xFF).astype(np.uint8)
    cost = np.abs(candidates.astype(np.int8).astype(np.int32)).sum(axis=2)
    best = np.argmin(cost, axis=0)
    chosen = candidates[best, np.arange(height)]
    return np.hstack([best.astype(np.uint8)[:, None], chosen]).tobytes()


def png_bytes(rgba):
    """rgba: uint8 array of shape (height, width, 4), straight (not premultiplied) alpha."""
    rgba = np.ascontiguousarray(rgba, dtype=np.uint8)
    height, width, channels = rgba.shape
    assert channels == 4
    compressed = zlib.compress(_filtered_rows(rgba), ZLIB_LEVEL)

    bit_depth, colour_type_rgba = 8, 6
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type_rgba, 0, 0, 0)
    parts = [b"\x89PNG\r\n\x1a\n",
             _chunk(b"IHDR", header),
             _chunk(b"sRGB", bytes([SRGB_PERCEPTUAL_INTENT])),
             _chunk(b"gAMA", struct.pack(">I", GAMMA_ONE_OVER_2_2)),
             _chunk(b"cHRM", struct.pack(">8I", *SRGB_CHROMATICITIES)),
             _chunk(b"pHYs", struct.pack(">IIB", PIXELS_PER_METRE, PIXELS_PER_METRE, 1))]
    parts += [_chunk(b"IDAT", compressed[i:i + IDAT_CHUNK_BYTES]) for i in range(0, len(compressed), IDAT_CHUNK_BYTES)]
    parts.append(_chunk(b"IEND", b""))
    return b"".join(parts)
