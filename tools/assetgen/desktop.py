"""The desktop icon of the installed game, in the hicolor sizes from 16 to 256 pixels:
three blocks of the game's colours and an empty cell on the board's blue card. Each size
is drawn at its own size, so small icons keep their edges sharp."""

from . import draw as d
from . import style

APP_ID = "com.tolvane.oxbow"
SIZES = [16, 24, 32, 48, 64, 128, 256]
# The cells of the 2 x 2 grid, row by row: a block colour index, or None for an empty cell.
CELLS = [[0, 5], [3, None]]


def app_icon(size, maskable=False):
    """The icon at size x size pixels. Maskable, the card fills the square to its edges
    and the cells keep within the central circle of 80% that every mask shape leaves."""
    c = d.Canvas(size, size)
    margin = 0 if maskable else size * 0.04
    card = d.rrect(c, (margin, margin, size - margin, size - margin), 0 if maskable else size * 0.22)
    c.paint(card, d.vgradient(c, d.lighten(style.NAMEBAR, 0.1), d.darken(style.NAMEBAR, 0.1), margin, size - margin))
    inner = size * (0.27 if maskable else 0.17)
    gap = size * 0.05
    cell = (size - 2 * inner - gap) / 2
    lip = max(1.0, size * 0.035)
    for row, colours in enumerate(CELLS):
        for col, index in enumerate(colours):
            x0 = inner + col * (cell + gap)
            y0 = inner + row * (cell + gap)
            box = (x0, y0, x0 + cell, y0 + cell)
            if index is None:
                c.paint(d.rrect(c, box, cell * 0.2), (255, 255, 255, 70))
            else:
                style.raised(c, box, cell * 0.2, style.BLOCK_COLOURS[index], lip=lip, shadow=size >= 48)
    return c.image()


def build(out):
    pictures = d.PngWriter(out)
    for size in SIZES:
        pictures.put("desktop/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID), app_icon(size))
    return pictures.written
