"""The item buttons, their pickups on the board, and the clearing effects.

Each of the four items (rotate, bomb, single, jewel) has one colour and one pictogram,
and four pictures: "on" (usable: raised, in colour), "off" (held down: pushed in and
darker), "_t" (none left: flat and grey) and "stage" (the pickup lying on a block: the
pictogram on a white badge)."""

import math

from . import draw as d
from . import icons
from . import style

JEWEL = (40, 196, 232)

# Item number (as in the file names) -> (pictogram, colour).
ITEMS = {
    1: (icons.rotate, style.BLUE),
    2: (icons.bomb, style.RED),
    3: (icons.single, style.GREEN),
    4: (icons.gem, JEWEL),
}

BUTTON = 62
STAGE = 48


def _paint_icon(c, number, cx, cy, s, colour):
    icon, _ = ITEMS[number]
    style.symbol(c, icon(c, cx, cy, s), colour)
    if number == 4 and colour == style.WHITE:
        _, _, base = icons.gem_facets(c, cx, cy, s)
        c.paint(base, (0, 0, 0, 30))


def button(number, state):
    """Item button picture in state "on", "off" or "_t"."""
    _, colour = ITEMS[number]
    c = d.Canvas(BUTTON, BUTTON)
    if state == "_t":
        m = d.circle(c, 31, 32, 28)
        c.paint(m, (214, 220, 228))
        c.paint(d.subtract(m, d.moved(c, m, 0, 2)), (0, 0, 0, 28))
        icon, _ = ITEMS[number]
        c.paint(icon(c, 31, 32, 32), (176, 184, 196))
        return c.image()
    cx, cy = style.disc(c, 31, 31, 29, colour, pressed=(state == "off"), lip=4)
    _paint_icon(c, number, cx, cy, 32 if state == "on" else 30, style.WHITE)
    return c.image()


def stage(number):
    """The pickup on a board block: the item on a white badge, the jewel as a bright stone."""
    _, colour = ITEMS[number]
    c = d.Canvas(STAGE, STAGE)
    if number == 4:
        c.glow(d.circle(c, 24, 24, 16), 6, style.WHITE, 0.8)
        style.paint_gem(c, 24, 25, 40, JEWEL)
        return c.image()
    badge = d.circle(c, 24, 24, 21)
    c.shadow(badge, 0, 1.5, 2, style.SHADOW, 0.45)
    c.paint(badge, style.WHITE)
    c.paint(d.subtract(badge, d.circle(c, 24, 24, 18)), colour)
    _paint_icon(c, number, 24, 24, 26, colour)
    return c.image()


def jewel_icon():
    c = d.Canvas(44, 44)
    style.paint_gem(c, 22, 23, 38, JEWEL)
    return c.image()


# [SECTION] Effects

SPARK = (255, 214, 110)


def sparkle(frame):
    """Frame 1..4 of the sparkle over a clearing cell: a flash that opens into a ring of
    little stars and fades."""
    c = d.Canvas(96, 96)
    centre = 48
    if frame == 1:
        c.glow(d.circle(c, centre, centre, 14), 8, SPARK, 0.9)
        c.paint(d.star(c, centre, centre, 22, 5, 4, -90), style.WHITE)
    elif frame == 2:
        c.glow(d.circle(c, centre, centre, 22), 8, SPARK, 0.7)
        c.paint(
            d.subtract(d.circle(c, centre, centre, 26), d.circle(c, centre, centre, 22)), (255, 255, 255, 220)
        )
        c.paint(d.star(c, centre, centre, 36, 5, 8, -90), (255, 255, 255, 240))
    else:
        radius = 34 if frame == 3 else 42
        strength = 1.0 if frame == 3 else 0.45
        ring = d.subtract(d.circle(c, centre, centre, radius), d.circle(c, centre, centre, radius - 3))
        c.paint(ring, (255, 255, 255, round(200 * strength)))
        for k in range(8):
            a = math.pi * k / 4
            x, y = centre + (radius - 6) * math.cos(a), centre + (radius - 6) * math.sin(a)
            size = 7 if k % 2 == 0 else 4.5
            c.glow(d.circle(c, x, y, size * 0.6), 3, SPARK, 0.8 * strength)
            c.paint(d.star(c, x, y, size, size * 0.3, 4, -90), (255, 255, 255, round(255 * strength)))
    return c.image()


def bomb_flash():
    """The blast over each cell a bomb clears: a hot starburst with a white core."""
    c = d.Canvas(96, 96)
    burst = d.rounded_polygon(c, d.star_points(48, 48, 46, 28, 12, -90), 2)
    c.paint(burst, d.radial(c, 48, 48, 46, (255, 236, 140, 255), (250, 110, 40, 220)))
    c.paint(d.rounded_polygon(c, d.star_points(48, 48, 30, 19, 12, -75), 2), (255, 246, 200, 235))
    c.glow(d.circle(c, 48, 48, 12), 6, style.WHITE, 1.0)
    c.paint(d.circle(c, 48, 48, 12), style.WHITE)
    return c.image()


def build(out):
    pngs = d.PngWriter(out)
    put = pngs.put

    for number in sorted(ITEMS):
        for state in ("on", "off", "_t"):
            put("item/it%02d%s.png" % (number, state), button(number, state))
        put("item/it%02dstage.png" % number, stage(number))
    put("store/jewel_icon.png", jewel_icon())
    for frame in range(1, 5):
        put("effect/eff%d.png" % frame, sparkle(frame))
    put("effect/item_bomb_effect.png", bomb_flash())
    return pngs.written
