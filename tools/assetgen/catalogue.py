"""The embedded assets in the order the plug-in's resource table lists them,
each with the function that makes its bytes."""

from .backplate import make_backplate
from .banner import make_banner
from .carrier import make_carrier
from .knob_pointers import make_large_pointer, make_micro_pointer
from .lamps_and_toggles import make_lamp, make_toggle_off, make_toggle_on
from .png_file import png_bytes
from .spare_images import make_glass_ring, make_screen_shadow, make_target_line


def _png(make_pixels):
    return lambda: png_bytes(make_pixels())


ASSETS = [
    ("carrier.wav", make_carrier),
    ("backplate.png", _png(make_backplate)),
    ("tideknoboverlay.png", _png(make_glass_ring)),
    ("smallknob.png", _png(make_large_pointer)),
    ("microknob.png", _png(make_micro_pointer)),
    ("targetline.png", _png(make_target_line)),
    ("meteroverlay.png", _png(make_screen_shadow)),
    ("toggleoff.png", _png(make_toggle_off)),
    ("toggleon.png", _png(make_toggle_on)),
    ("led.png", _png(make_lamp)),
    ("updateAvailable.png", _png(make_banner)),
]
