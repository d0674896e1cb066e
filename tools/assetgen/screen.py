"""Pictures of the play screen and the title: background, score bar, pause button, hints,
the title's menu buttons, the logo, the community button and the splash's brand image."""

import random

from . import draw as d
from . import icons
from . import layout as L
from . import style


# [SECTION] Background


def _sky(width, free_areas, seed):
    """The background's gradient, its end colours carried on above and below the design
    band, with faint floating blocks in the given areas (none touches a side edge)."""
    c = d.Canvas(width, L.FULL_H, 2)
    pad = L.FULL_PAD
    c.paint(c.full(), d.vgradient(c, style.BG_TOP, style.BG_BOTTOM, pad, pad + L.H))
    rng = random.Random(seed)
    for x0, y0, x1, y1 in free_areas:
        for _ in range(12):
            s = rng.uniform(18, 46)
            x, y = rng.uniform(x0 + s, x1 - s), rng.uniform(y0 + s, y1 - s)
            colour = style.BLOCK_COLOURS[rng.randrange(9)]
            tile = d.Canvas(int(s * 1.6), int(s * 1.6), 2)
            tile.paint(d.rrect(tile, (s * 0.3, s * 0.3, s * 1.3, s * 1.3), s * 0.22), colour)
            img = d.rotated(tile.img, rng.uniform(-30, 30))
            alpha = img.getchannel("A").point(lambda v, o=rng.uniform(0.06, 0.12): round(v * o))
            img.putalpha(alpha)
            c.img.alpha_composite(img, (round(c.px(x - s * 0.8)), round(c.px(y - s * 0.8))))
    return c


def background():
    """The full-screen background: a soft sky-to-cream gradient, a pale plate under the
    board and the tray, and a few faint floating blocks in the free areas. The design
    band lies in the middle; above and below it the gradient's end colours carry on."""
    pad = L.FULL_PAD
    free_areas = [(0, pad, L.FULL_W, pad + 300), (0, pad + 1260, L.FULL_W, pad + L.H)]
    free_areas += [(0, 0, L.FULL_W, pad), (0, pad + L.H, L.FULL_W, L.FULL_H)]
    c = _sky(L.FULL_W, free_areas, 20)

    def to_picture(x, y):
        fx, fy = L.to_full(x, y)
        return fx, fy + pad

    bx0, by0 = to_picture(L.BOARD_LEFT, L.BOARD_TOP)
    bx1, by1 = to_picture(L.BOARD_RIGHT, L.BOARD_BOTTOM)
    plate = d.rrect(c, (bx0 - 14, by0 - 14, bx1 + 14, by1 + 14), 30)
    c.shadow(plate, 0, 6, 14, style.SHADOW, 0.16)
    c.paint(plate, (255, 255, 255, 150))
    tx0, ty0 = to_picture(L.slot_x(0) - 100, L.BOARD_BOTTOM - 46)
    tx1, ty1 = to_picture(L.slot_x(2) + 100, L.BOARD_BOTTOM - 226)
    shelf = d.rrect(c, (tx0, ty0, tx1, ty1), 40)
    c.paint(shelf, (255, 255, 255, 90))
    return c.image()


def background_side():
    """The sky beside the portrait frame on a wide screen: the background's gradient and
    faint blocks without the board plate. The game lays it beside the background, each
    strip the mirror of the one before, so the edges meet without a seam."""
    w = SIDE_W
    return _sky(w, [(0, 0, w, L.FULL_H / 3), (0, L.FULL_H / 3, w, 2 * L.FULL_H / 3),
                    (0, 2 * L.FULL_H / 3, w, L.FULL_H)], 21).image()


SIDE_W = 600


# [SECTION] Score bar and hints


SCORE_BAR = (692, 80)
# The card of the score bar and its value wells in panel coordinates (x from the left, y
# down): best, score, jewel. The values stand 5 points above the bar's bottom edge, so
# the wells end a little above the card's edge and the digits keep clear of both.
SCORE_CARD = (2, 2, SCORE_BAR[0] - 2, SCORE_BAR[1] - 3)
SCORE_WELLS = [(8, 42, 276, 74), (320, 42, 484, 74), (530, 42, 622, 74)]
# The pause button's disc: the game centres the 62-point picture 31 points above the
# bar's bottom edge and on its last column, so the disc is kept small enough to sit on
# the card.
PAUSE_RADIUS = 25


def score_bar():
    """The bar above the board during play. The game writes the three captions along its
    top and the three values, right-aligned, into the wells at the bottom; the pause
    button sits at its right end."""
    w, h = SCORE_BAR
    c = d.Canvas(w, h)
    style.card(c, SCORE_CARD, 22, shadow_opacity=0.18)
    for box in SCORE_WELLS:
        style.well(c, box, 12)
    for x in (300, 508):
        c.paint(d.rrect(c, (x - 1, 14, x + 1, h - 16), 1), (210, 218, 230))
    return c.image()


def pause_button(pressed):
    c = d.Canvas(62, 62)
    cx, cy = style.disc(c, 31, 31, PAUSE_RADIUS, style.NAMEBAR, pressed, lip=3)
    style.symbol(c, icons.pause(c, cx, cy, 22))
    return c.image()


def _target_cells(c, cells, fill, outline, width=3.0):
    """Rounded squares of board cells at (x, y) pixel offsets: a soft fill and an outline."""
    for x, y in cells:
        m = d.rrect(c, (x, y, x + L.CELL, y + L.CELL), 12)
        if fill:
            c.paint(m, fill)
        if outline:
            inner = d.rrect(c, (x + width, y + width, x + L.CELL - width, y + L.CELL - width), 12 - width)
            c.paint(d.subtract(m, inner), outline)


def _cells_picture(columns, rows, cells, fill, outline, dot=False):
    """A picture over a block of board squares, marking the given (column, row-from-top) cells."""
    w, h = 62 * columns + 8 * (columns - 1), 62 * rows + 7 * (rows - 1)
    c = d.Canvas(w, h)
    offsets = [(70 * a, 69 * b) for a, b in cells]
    _target_cells(c, offsets, fill, outline)
    if dot:
        for x, y in offsets:
            c.paint(d.circle(c, x + 31, y + 31, 8), outline)
            c.paint(d.circle(c, x + 31, y + 31, 5), style.WHITE)
    return c.image()


TITLE_TARGET = [(0, 0), (1, 0), (0, 1), (1, 1), (2, 1), (0, 2), (1, 2), (2, 2)]  # 3 x 3 but the top right
GUIDE_TARGETS = {
    "02": (3, 1, [(0, 0), (1, 0), (2, 0)]),  # Row 2, columns 6 to 8
    "03": (2, 3, [(0, 0), (1, 0), (0, 1), (0, 2), (1, 2)]),  # Columns 2 and 3, rows 5 to 7
    "04": (1, 1, [(0, 0)]),  # Square (4, 3)
}

GOLD_FILL = (250, 196, 64, 95)
GOLD_LINE = (246, 172, 24, 255)


def tile_guide():
    """The drop target of the title piece: the eight empty squares of the board's centre."""
    return _cells_picture(3, 3, TITLE_TARGET, GOLD_FILL, GOLD_LINE)


def guide_brick(name, layer):
    """Target marking of a tutorial step: a golden fill (first layer) under white
    outlines with a dot in each square (second layer), blinking together."""
    columns, rows, cells = GUIDE_TARGETS[name]
    if layer == 1:
        return _cells_picture(columns, rows, cells, GOLD_FILL, None)
    return _cells_picture(columns, rows, cells, None, GOLD_LINE, dot=True)


def guide_arrow():
    """The hint arrow, pointing up; its body fills the upper part of the picture so that,
    placed just above the title piece, it does not cover the piece (flipped it points
    down at the tutorial's targets)."""
    c = d.Canvas(64, 64)
    pts = [(32, 2), (58, 26), (43, 26), (43, 46), (21, 46), (21, 26), (6, 26)]
    arrow = d.rounded_polygon(c, pts, 3)
    c.shadow(arrow, 0, 2.5, 2.5, style.SHADOW, 0.35)
    c.paint(d.grow(c, arrow, 3), style.WHITE)
    c.paint(arrow, d.vgradient(c, d.lighten(style.CORAL, 0.1), d.darken(style.CORAL, 0.1), 2, 46))
    c.paint(d.rounded_polygon(c, [(32, 8), (48, 23), (16, 23)], 2), (255, 255, 255, 70))
    return c.image()


# [SECTION] Title


TITLE_MENU = [
    ("02_ra", icons.podium, style.ORANGE),
    ("03_ac", icons.medal, style.GOLD),
    ("04_st", icons.bag, style.PINK),
    ("05_op", icons.gear, style.BLUE),
    ("06_tu", icons.question, style.GREEN),
]


def menu_button(icon, colour, pressed):
    """A white round button with a coloured pictogram (the title's bottom row)."""
    c = d.Canvas(62, 62)
    cx, cy = style.disc(c, 31, 31, 29, (250, 251, 253), pressed, lip=4)
    ring = d.subtract(d.circle(c, cx, cy, 25), d.circle(c, cx, cy, 23))
    c.paint(ring, d.lighten(colour, 0.55))
    style.symbol(c, icon(c, cx, cy, 30), d.darken(colour, 0.08) if not pressed else d.darken(colour, 0.2), 0)
    return c.image()


def _letter_tile(letter, colour, side, angle):
    c = d.Canvas(int(side * 1.5), int(side * 1.5))
    o = side * 0.25
    style.raised(c, (o, o, o + side, o + side), side * 0.22, colour, lip=side * 0.09)
    glyph = d.text(c, o + side / 2, o + side * 0.45, letter, side * 0.62)
    c.paint(d.moved(c, glyph, 0, side * 0.03), d.darken(colour, 0.35), 0.6)
    c.paint(glyph, style.WHITE)
    return d.rotated(c.image(), angle)


LOGO_SIZE = (360, 190)


def logo():
    """The game's logo: OXBOW on five tilted blocks over BLOCKS on a white ribbon."""
    w, h = LOGO_SIZE
    c = d.Canvas(w, h, 1)
    ribbon_canvas = d.Canvas(w, h)
    rib = d.rrect(ribbon_canvas, (58, 112, w - 58, 172), 30)
    ribbon_canvas.shadow(rib, 0, 4, 5, style.SHADOW, 0.25)
    ribbon_canvas.paint(rib, style.WHITE)
    word = d.text(ribbon_canvas, w / 2, 141, "BLOCKS", 40)
    ribbon_canvas.paint(word, style.TEXT)
    c.img.alpha_composite(ribbon_canvas.image())
    colours = [style.BLOCK_COLOURS[i] for i in (0, 2, 5, 3, 7)]
    side, gap = 58, 8
    x = (w - 5 * side - 4 * gap) / 2
    for k, letter in enumerate("OXBOW"):
        tile = _letter_tile(letter, colours[k], side, (-5, 4, -3, 5, -4)[k])
        y = 22 + (0, 6, -2, 5, 0)[k]
        c.img.alpha_composite(tile, (round(x - side * 0.25), round(y - side * 0.25)))
        x += side + gap
    return c.image()


def community_button():
    c = d.Canvas(96, 96)
    box = style.raised(c, (6, 4, 90, 88), 24, style.GREEN, lip=6)
    style.symbol(c, icons.chat(c, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2, 52))
    return c.image()


def brand():
    """The studio's brand image on the splash: a stair of three blocks and the name."""
    w, h = 640, 360
    c = d.Canvas(w, h)
    steps = [(style.BLOCK_COLOURS[5], 0), (style.BLOCK_COLOURS[2], 1), (style.BLOCK_COLOURS[0], 2)]
    side = 64
    for colour, k in steps:
        x, y = 88 + k * (side + 8), 196 - k * (side * 0.5 + 10)
        style.raised(c, (x, y, x + side, y + side), 16, colour, lip=6)
    c.paint(d.text(c, 318, 152, "tolvane", 84, "lm"), style.TEXT)
    spaced = " ".join("GAMES")
    c.paint(d.text(c, 322, 226, spaced, 32, "lm"), d.lighten(style.TEXT, 0.3))
    c.paint(d.rrect(c, (322, 258, 322 + d.text_width(spaced, 32), 264), 3), style.GOLD)
    return c.image()


def build(out):
    pngs = d.PngWriter(out)
    put = pngs.put

    put("BG.png", background())
    put("BG_side.png", background_side())
    put("ui/top_score.png", score_bar())
    put("ui/pause_d.png", pause_button(False))
    put("ui/pause_t.png", pause_button(True))
    put("ui/tile_guide.png", tile_guide())
    for name in sorted(GUIDE_TARGETS):
        put("ui/guide_brick%s.png" % name, guide_brick(name, 1))
        put("ui/guide_brick%s_2.png" % name, guide_brick(name, 2))
    put("title/guide.png", guide_arrow())
    for name, icon, colour in TITLE_MENU:
        put("title/menubutton/%s.png" % name, menu_button(icon, colour, False))
        put("title/menubutton/%s_t.png" % name, menu_button(icon, colour, True))
    put("title/logo.png", logo())
    put("icon1.png", community_button())
    put("bi.png", brand())
    return pngs.written
