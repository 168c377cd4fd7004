"""The update banner: near-white text on a transparent strip that the editor
stretches over its top 768 x 35 pixels."""

import numpy as np
from PIL import Image

from . import brand, raster

BANNER_SIZE = (2048, 92)
TEXT_BOX = (1228, 26, 1957, 65)  # first and last column and row of the text's ink
BANNER_TEXT = "Update Available! @ " + brand.MAKER_ADDRESS
DRAFT_FONT_SIZE = 320  # the text is drawn large, then reduced onto its box


def _draft(tracking):
    width, height = DRAFT_FONT_SIZE * len(BANNER_TEXT), DRAFT_FONT_SIZE * 2
    mask = raster.text_mask(width, height, BANNER_TEXT, brand.BANNER_FONT, DRAFT_FONT_SIZE,
                            DRAFT_FONT_SIZE // 2, DRAFT_FONT_SIZE * 3 // 2, anchor="ls", tracking=tracking)
    rows = np.nonzero(mask.max(axis=1))[0]
    cols = np.nonzero(mask.max(axis=0))[0]
    return mask[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]


def _text_coverage(box_width, box_height):
    # Letter spacing that gives the drawn text the box's proportions, so the
    # reduction onto the box does not squash the glyphs.
    untracked = _draft(0.0)
    wanted_width = box_width / box_height * untracked.shape[0]
    tracking = (wanted_width - untracked.shape[1]) / (len(BANNER_TEXT) - 1)
    draft = Image.fromarray(np.round(_draft(tracking) * 255.0).astype(np.uint8))
    reduced = draft.resize((box_width, box_height), Image.Resampling.BOX)
    return np.asarray(reduced, np.float64) / 255.0


def make_banner():
    width, height = BANNER_SIZE
    left, top, right, bottom = TEXT_BOX
    alpha = np.zeros((height, width))
    alpha[top:bottom + 1, left:right + 1] = _text_coverage(right - left + 1, bottom - top + 1)
    canvas = raster.blank(width, height)
    raster.paint(canvas, alpha, raster.hex_colour(brand.BANNER_WHITE))
    return raster.to_rgba8(canvas)
