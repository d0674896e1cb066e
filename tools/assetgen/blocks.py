"""The board square and the nine block colours, 62 x 62 each.

Every colour also carries its own mark, so that the blocks stay apart for players who
do not tell the colours apart: dot, triangle, diamond, plus, ring, four dots, star, heart
and bars."""

from . import draw as d
from . import style

SIZE = 62
MARKS = ["dot", "triangle", "diamond", "plus", "ring", "dots", "star", "heart", "bars"]


def _mark(c, name, cx, cy):
    s = 28.0  # Side of the square the mark fits in
    h = s / 2
    if name == "dot":
        return d.circle(c, cx, cy, h * 0.8)
    if name == "triangle":
        return d.rounded_polygon(
            c, [(cx, cy - h * 1.02), (cx + h * 1.05, cy + h * 0.8), (cx - h * 1.05, cy + h * 0.8)], 2
        )
    if name == "diamond":
        return d.rounded_polygon(
            c, [(cx, cy - h * 1.05), (cx + h * 0.85, cy), (cx, cy + h * 1.05), (cx - h * 0.85, cy)], 2
        )
    if name == "plus":
        w = h * 0.62
        return d.union(
            d.rrect(c, (cx - w / 2, cy - h, cx + w / 2, cy + h), 2),
            d.rrect(c, (cx - h, cy - w / 2, cx + h, cy + w / 2), 2),
        )
    if name == "ring":
        return d.subtract(d.circle(c, cx, cy, h * 0.95), d.circle(c, cx, cy, h * 0.5))
    if name == "dots":
        k = h * 0.5
        return d.union(*(d.circle(c, cx + i * k, cy + j * k, h * 0.36) for i in (-1, 1) for j in (-1, 1)))
    if name == "star":
        return d.rounded_polygon(c, d.star_points(cx, cy + 1, h * 1.1, h * 0.48), 1)
    if name == "heart":
        return d.heart(c, cx, cy + 0.5, s * 0.98)
    if name == "bars":
        w = h * 0.5
        return d.union(
            d.rrect(c, (cx - h, cy - h * 0.78, cx + h, cy - h * 0.78 + w), 2),
            d.rrect(c, (cx - h, cy + h * 0.78 - w, cx + h, cy + h * 0.78), 2),
        )
    raise ValueError(name)


def block_image(index, with_mark=True):
    """The picture of block colour index (0..8), with or without its mark."""
    colour = style.BLOCK_COLOURS[index]
    c = d.Canvas(SIZE, SIZE)
    lip = 5.0
    body = d.rrect(c, (0, 0, SIZE, SIZE), 12)
    c.paint(body, d.darken(colour, 0.26))
    face = d.rrect(c, (0, 0, SIZE, SIZE - lip), 12)
    c.paint(face, d.vgradient(c, d.lighten(colour, 0.2), d.darken(colour, 0.04), 0, SIZE - lip))
    # A soft gloss over the top and a thin light rim along the upper edge.
    gloss = d.rrect(c, (5, 3, SIZE - 5, 27), 9)
    c.paint(gloss, d.vgradient(c, (255, 255, 255, 110), (255, 255, 255, 10), 3, 27))
    c.paint(d.subtract(face, d.moved(c, face, 0, 1.5)), (255, 255, 255, 120))
    if with_mark:
        m = _mark(c, MARKS[index], SIZE / 2, (SIZE - lip) / 2 + 0.5)
        c.paint(d.moved(c, m, 0, 1.2), d.darken(colour, 0.45), 0.55)
        c.paint(m, (255, 255, 255, 235))
    return c.image()


def empty_image():
    """An empty board square: a pale, slightly sunk tile."""
    c = d.Canvas(SIZE, SIZE)
    tile = d.rrect(c, (0, 0, SIZE, SIZE), 12)
    c.paint(tile, d.vgradient(c, d.darken(style.EMPTY_CELL, 0.03), d.lighten(style.EMPTY_CELL, 0.15)))
    top_shade = d.subtract(tile, d.moved(c, tile, 0, 3))
    c.paint(d.blur(c, top_shade, 1.2), (120, 136, 160, 70))
    c.paint(d.subtract(tile, d.moved(c, tile, 0, -1.5)), (255, 255, 255, 150))
    return c.image()


def build(out):
    pngs = d.PngWriter(out)
    pngs.put("Block/BasicBlock.png", empty_image())
    for i in range(9):
        pngs.put("Block/B%d.png" % (i + 1), block_image(i))
    return pngs.written
