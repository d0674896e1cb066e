"""The browser build's icons, drawn as the desktop icon is: 192 and 512 pixels for the
web app manifest, a maskable 512 (the card to the edges, the cells in the safe circle),
and the favicon with its 16, 32 and 48 pixel pictures, each drawn at its own size. The
site build copies them beside the page; the game itself never loads them."""

import os

from . import desktop
from . import draw as d

MANIFEST_SIZES = [192, 512]
MASKABLE_SIZE = 512
FAVICON_SIZES = [16, 32, 48]


def build(out):
    pictures = d.PngWriter(out)
    for size in MANIFEST_SIZES:
        pictures.put("web/icon-%d.png" % size, desktop.app_icon(size))
    pictures.put("web/icon-maskable-%d.png" % MASKABLE_SIZE, desktop.app_icon(MASKABLE_SIZE, maskable=True))
    icons = [desktop.app_icon(size) for size in FAVICON_SIZES]
    path = os.path.join(out, "web/favicon.ico")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    largest = icons[-1]
    largest.save(path, "ICO", sizes=[(s, s) for s in FAVICON_SIZES], append_images=icons[:-1])
    return pictures.written + ["web/favicon.ico"]
