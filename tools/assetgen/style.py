"""The one look of the game: its palette and the raised button, card and disc pieces that
every picture is built from."""

from . import draw as d
from . import icons

# [SECTION] Palette

TEXT = (62, 77, 93)  # The game's own text colour, also used for dark ink in pictures
INK = (46, 58, 74)
WHITE = (255, 255, 255)
SHADOW = (38, 50, 70)
CARD = (255, 255, 255)
WELL = (234, 240, 247)
EMPTY_CELL = (222, 229, 238)
BG_TOP = (226, 238, 250)
BG_BOTTOM = (251, 244, 234)

BLUE = (66, 139, 232)
SKY = (52, 176, 236)
GREEN = (68, 190, 112)
TEAL = (30, 184, 168)
ORANGE = (250, 146, 46)
RED = (238, 84, 82)
CORAL = (246, 110, 96)
GOLD = (250, 188, 40)
PURPLE = (146, 100, 226)
PINK = (240, 100, 160)
GREY = (176, 184, 196)
NAMEBAR = (92, 112, 222)

# The nine block colours (picture "Block/B1.png" is colour 0); each also carries a mark.
BLOCK_COLOURS = [
    (236, 72, 76),  # red
    (250, 148, 44),  # orange
    (248, 206, 52),  # yellow
    (102, 196, 72),  # green
    (34, 186, 170),  # teal
    (58, 160, 240),  # sky blue
    (84, 96, 222),  # indigo
    (164, 92, 220),  # violet
    (244, 118, 178),  # pink
]


# [SECTION] Building pieces


def raised(c, box, r, colour, pressed=False, lip=6.0, shadow=True):
    """A raised face on a darker lip, with a soft shadow and a gloss; pressed, the face sits
    lower on a thinner lip and the shadow shrinks. Returns the face's box."""
    x0, y0, x1, y1 = box
    drop = lip * 0.7 if pressed else 0.0
    body = d.rrect(c, (x0, y0 + drop, x1, y1), r)
    if shadow:
        c.shadow(body, 0, 2.0 if pressed else 4.0, 2.5 if pressed else 4.0, SHADOW, 0.22 if pressed else 0.3)
    face_colour = d.darken(colour, 0.12) if pressed else colour
    c.paint(body, d.darken(face_colour, 0.25))
    face_box = (x0, y0 + drop, x1, y1 - lip + drop)
    face = d.rrect(c, face_box, r)
    c.paint(face, d.vgradient(c, d.lighten(face_colour, 0.16), face_colour, face_box[1], face_box[3]))
    # The gloss lights the upper half of the face and fades out towards its middle.
    fy0, fy1 = face_box[1], face_box[3]
    gloss = d.rrect(c, (x0 + r * 0.35, fy0 + 2, x1 - r * 0.35, fy0 + (fy1 - fy0) * 0.5), r * 0.8)
    c.paint(gloss, d.vgradient(c, (255, 255, 255, 90), (255, 255, 255, 0), fy0, fy0 + (fy1 - fy0) * 0.5))
    rim = d.subtract(face, d.moved(c, face, 0, 1.5))
    c.paint(rim, (255, 255, 255, 110))
    return face_box


def disc(c, cx, cy, radius, colour, pressed=False, lip=4.0):
    """A raised round button; returns the centre of its face."""
    box = raised(c, (cx - radius, cy - radius, cx + radius, cy + radius), radius, colour, pressed, lip)
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


def symbol(c, mask, colour=WHITE, depth=1.2, opacity=1.0):
    """An icon on a face: a darker shade under it gives it a little depth."""
    if depth:
        c.paint(d.moved(c, mask, 0, depth), (0, 0, 0, 40), opacity)
    c.paint(mask, colour, opacity)


def card(c, box, r, colour=CARD, shadow_opacity=0.22, border=None):
    """A flat card with a soft shadow; returns its mask."""
    m = d.rrect(c, box, r)
    c.shadow(m, 0, 3, 5, SHADOW, shadow_opacity)
    if border:
        c.paint(m, border)
        x0, y0, x1, y1 = box
        inner = d.rrect(c, (x0 + 2, y0 + 2, x1 - 2, y1 - 2), r - 2)
        c.paint(inner, colour)
    else:
        c.paint(m, colour)
    return m


def well(c, box, r, colour=WELL):
    """A shallow sunk area for a value."""
    m = d.rrect(c, box, r)
    c.paint(m, colour)
    inner_shadow = d.subtract(m, d.moved(c, m, 0, 2))
    c.paint(inner_shadow, (0, 0, 0, 22))


def paint_gem(c, cx, cy, s, colour=(64, 206, 236)):
    """The jewel in colour: a cut stone with lit facets and a white outline."""
    stone = icons.gem(c, cx, cy, s)
    c.shadow(stone, 0, s * 0.04, s * 0.05, SHADOW, 0.3)
    c.paint(d.grow(c, stone, s * 0.05), WHITE)
    c.paint(stone, d.vgradient(c, d.lighten(colour, 0.25), d.darken(colour, 0.2), cy - s * 0.3, cy + s * 0.4))
    table, left, base = icons.gem_facets(c, cx, cy, s)
    c.paint(table, (255, 255, 255, 120))
    c.paint(left, (255, 255, 255, 70))
    c.paint(base, (255, 255, 255, 45))
    c.paint(d.star(c, cx - s * 0.14, cy - s * 0.2, s * 0.11, s * 0.03, 4, -90), (255, 255, 255, 230))
