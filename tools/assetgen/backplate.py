"""backplate.png: the whole editor face, drawn back to front."""

from . import raster
from .backplate_controls import paint_controls
from .backplate_panel import paint_panel, paint_screen
from .backplate_text import paint_lettering
from .plate_canvas import PlateCanvas


def make_backplate():
    plate = PlateCanvas()
    paint_panel(plate)
    paint_screen(plate)
    paint_controls(plate)
    paint_lettering(plate)
    return raster.to_rgba8(plate.pixels)
