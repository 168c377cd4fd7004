"""The product's look: maker, colours and typefaces shared by every image.

The product's name and the maker's web address are declared once, in the top CMakeLists.txt;
the build hands them over in the environment (see cmake/PluginIdentity.cmake), so run the
generator through its build target: cmake --build --preset release --target tidewell_assets.
"""

import os
import sys


def _from_build(variable):
    value = os.environ.get(variable)
    if not value:
        sys.exit(f"assetgen: {variable} is not set; run the generator through the build "
                 "(cmake --build --preset release --target tidewell_assets)")
    return value


PRODUCT_NAME = _from_build("TIDEWELL_PRODUCT_NAME")
MAKER_ADDRESS = _from_build("TIDEWELL_MAKER_WEB_ADDRESS")

FONT_DIR = "/usr/share/fonts"
CAPTION_FONT = FONT_DIR + "/truetype/liberation/LiberationSansNarrow-Bold.ttf"
LABEL_FONT = FONT_DIR + "/truetype/liberation/LiberationSansNarrow-Regular.ttf"
TITLE_FONT = FONT_DIR + "/truetype/liberation/LiberationSans-Bold.ttf"
SCRIPT_FONT = FONT_DIR + "/opentype/dancingscript/DancingScript-Bold.otf"
BANNER_FONT = FONT_DIR + "/truetype/dejavu/DejaVuSans.ttf"

PANEL_TOP_LEFT = "#9E5268"
PANEL_BOTTOM_RIGHT = "#8B4557"
PEACH = "#F7D3C3"
PEACH_HIGHLIGHT = "#FFE9DE"
PEACH_SHADE = "#E2B3A2"
RIM = "#2B171D"
SCREEN = "#33302F"
HOLE = "#221A1D"
POINTER_TEAL = "#062222"
TOGGLE_OFF_GREY = "#70696B"
TOGGLE_ON_ORANGE = "#EF4100"
LAMP_PINK = "#EF8F9D"
LAMP_RIM = "#FFC9D1"
BANNER_WHITE = "#F9F6F0"
TARGET_CRIMSON = "#AB1635"
