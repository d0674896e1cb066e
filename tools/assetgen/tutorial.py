"""The six full-screen pictures of the tutorial. Each dims the screen except around the
step's target on the board, says in a few words (English, then Korean) what to do, shows
the button to tap in an item step, and in a drag step points with an arrow from the
piece to its target. The pieces and the item buttons are drawn above these pictures by
the game. Only the board and the tray keep their place relative to the board on every
width (the item buttons spread with the width and, on tall screens, move away from the
board), so holes are cut and arrows drawn only there; the game's own pointer shows the
item button to tap, wherever it is.

The pictures are as tall as the background: the design band in the middle, the dimmed
shade carrying on above and below for tall screens, where the game raises them with the
board as it does the background."""

import math

from PIL import Image

from . import draw as d
from . import layout as L
from . import items
from . import style

DIM = (18, 28, 44, 172)
GLOW = (255, 236, 170)


def _hole_board(cells, pad=7):
    """Boxes (picture pixels) around runs of board squares given as (a0, b0, a1, b1) ranges."""
    boxes = []
    for a0, b0, a1, b1 in cells:
        x0, y0, _, _ = L.cell_box_full(a0, b1)
        _, _, x1, y1 = L.cell_box_full(a1, b0)
        boxes.append(((x0 - pad, y0 - pad, x1 + pad, y1 + pad), 18))
    return boxes


def _hole_around(x, y, r, below):
    """A round-ended hole of radius r around (x, y), stretched `below` points downwards."""
    px, py = L.to_full(x, y)
    return ((px - r, py - r, px + r, py + r + below), r)


def _arrow(c, p0, p1, p2, width=13):
    """A thick white arrow along the quadratic curve p0 -> p2 bent towards p1 (layer points)."""
    a, b, e = L.to_full(*p0), L.to_full(*p1), L.to_full(*p2)
    pts = []
    for i in range(41):
        t = i / 40
        pts.append(
            (
                (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * b[0] + t * t * e[0],
                (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * b[1] + t * t * e[1],
            )
        )
    tip = pts[-1]
    ang = math.atan2(tip[1] - pts[-4][1], tip[0] - pts[-4][0])
    head_len = width * 2.6
    base = (tip[0] - head_len * math.cos(ang), tip[1] - head_len * math.sin(ang))
    n = (-math.sin(ang) * width * 1.7, math.cos(ang) * width * 1.7)
    body = [p for p in pts if math.hypot(p[0] - tip[0], p[1] - tip[1]) > head_len * 0.8]
    shape = d.union(
        d.stroke(c, body, width),
        d.rounded_polygon(c, [tip, (base[0] + n[0], base[1] + n[1]), (base[0] - n[0], base[1] - n[1])], 3),
        d.circle(c, a[0], a[1], width * 0.9),
    )
    c.shadow(shape, 0, 4, 6, (0, 0, 0), 0.45)
    c.paint(d.grow(c, shape, 3), style.CORAL)
    c.paint(shape, style.WHITE)


def _fitted(s, size, room):
    while d.text_width(s, size) > room:
        size -= 2
    return size


# Where a step's card may go, in picture pixels (y down, the design band's own): over the
# top rows of the board, clear of the step's holes and arrows, and below the title logo's
# BLOCKS plate. The plate's bottom edge is 77 points under the logo's centre (0.85 of the
# height); on the shortest screens (1439 points high) that is 293 pixels down the band,
# and on taller screens the logo rises faster than the board and the picture, so a card
# that starts below CARD_TOP never covers the plate.
CARD_TOP = 303
CARD_WIDE = (L.FULL_W / 2 - 320, L.FULL_W / 2 + 320)  # Centred over the board
# Right of the bomb's column 4 (its hole reaches the board's top), to the screen's edge
# on the narrowest screen with a margin.
CARD_RIGHT = (L.to_full(L.X(4) + 31, 0)[0] + 16, L.to_full(L.W - 10, 0)[0])
CARD_BOTTOM_LIMIT = L.to_full(0, L.Y(7) + 31)[1] - 12  # Above step 2's hole around rows 5 to 7


def _wrapped(s, size, room):
    """The words of s in lines no wider than room: one line when a size up to 6 points
    smaller fits it, else several at the given size."""
    for smaller in range(size, size - 7, -2):
        if d.text_width(s, smaller) <= room:
            return [s]
    lines = []
    for word in s.split(" "):
        if lines and d.text_width(lines[-1] + " " + word, size) <= room:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return lines


def _caption(c, step, english, korean, item, span):
    """The step's card: the words (English, then Korean), the button to tap when the
    step uses an item and the card is wide enough for it, and six dots for the steps."""
    x0, x1 = span
    wide = x1 - x0 >= 600
    left, right = x0 + 26, x1 - 26
    if item and wide:
        left = x0 + 120
    en_size, ko_size = (40, 28) if wide else (34, 26)
    en_lines = _wrapped(english, en_size, right - left)
    ko_lines = _wrapped(korean, ko_size, right - left)
    en_step, ko_step = en_size * 1.2, ko_size * 1.3
    height = 22 + en_step * len(en_lines) + 8 + ko_step * len(ko_lines) + 36
    y0 = CARD_TOP
    assert y0 + height <= CARD_BOTTOM_LIMIT or not wide or step != 2, "step 2's card reaches its hole"
    style.card(c, (x0, y0, x1, y0 + height), 30, style.CARD, 0.4)
    if item and wide:
        c.place(items.button(item, "on"), x0 + 24, y0 + (height - 22) / 2 - 38, 76, 76)
    centre = (left + right) / 2
    y = y0 + 22 + en_step / 2
    for line in en_lines:
        c.paint(d.text(c, centre, y, line, _fitted(line, en_size, right - left)), style.TEXT)
        y += en_step
    y += 8 - en_step / 2 + ko_step / 2
    for line in ko_lines:
        c.paint(d.text(c, centre, y, line, _fitted(line, ko_size, right - left)), d.lighten(style.TEXT, 0.3))
        y += ko_step
    dots_y = y0 + height - 20
    for k in range(6):
        x = (x0 + x1) / 2 + (k - 2.5) * 24
        colour = style.CORAL if k == step else (214, 220, 230)
        c.paint(d.circle(c, x, dots_y, 7 if k == step else 5), colour)


def _gold_cells(c, cells):
    for a, b in cells:
        box = L.cell_box_full(a, b, 3)
        m = d.rrect(c, box, 14)
        c.paint(
            d.subtract(m, d.rrect(c, (box[0] + 4, box[1] + 4, box[2] - 4, box[3] - 4), 10)), (250, 190, 40)
        )


def picture(step):
    c = d.Canvas(L.FULL_W, L.H, 2)
    plan = STEPS[step]
    holes = plan["holes"]
    dim = c.full()
    for box, r in holes:
        dim = d.subtract(dim, d.rrect(c, box, r))
    c.paint(dim, DIM)
    for box, r in holes:
        ring = d.subtract(
            d.rrect(c, (box[0] - 3, box[1] - 3, box[2] + 3, box[3] + 3), r + 3), d.rrect(c, box, r)
        )
        c.glow(ring, 8, GLOW, 0.6)
        c.paint(ring, (255, 255, 255, 220))
    _gold_cells(c, plan.get("targets", []))
    for arrow in plan.get("arrows", []):
        _arrow(c, *arrow)
    _caption(c, step, plan["en"], plan["ko"], plan.get("item"), plan.get("card", CARD_WIDE))
    band = c.image()
    full = Image.new("RGBA", (L.FULL_W, L.FULL_H), DIM)
    full.paste(band, (0, L.FULL_PAD))
    return full


TRAY_TOP = L.TRAY_Y + 40

STEPS = [
    {  # Step 0: drag the bar of three into row 2.
        "holes": _hole_board([(0, 2, 9, 2)]),
        "targets": [(6, 2), (7, 2), (8, 2)],
        "arrows": [((L.slot_x(0) + 40, TRAY_TOP + 10), (L.X(3), L.Y(1) - 10), (L.X(7) - 10, L.Y(2) - 44))],
        "en": "Drag the piece to fill the row",
        "ko": "블록을 끌어 한 줄을 채우세요",
    },
    {  # Step 1: tap the rotate item.
        "holes": [],
        "item": 1,
        "en": "Tap Rotate to turn the pieces",
        "ko": "회전을 눌러 블록을 돌려 보세요",
    },
    {  # Step 2: drag the turned cup into columns 2 and 3.
        "holes": _hole_board([(0, 5, 9, 7)]),
        "targets": [(2, 5), (3, 5), (2, 6), (2, 7), (3, 7)],
        "arrows": [((L.slot_x(2) - 30, TRAY_TOP + 10), (L.X(6), L.Y(4)), (L.X(3) + 40, L.Y(5) - 52))],
        "en": "Fill three rows at once",
        "ko": "세 줄을 한 번에 채우세요",
    },
    {  # Step 3: tap the bomb; it clears row 5 and column 4.
        "holes": _hole_board([(0, 5, 9, 5), (4, 0, 4, 4), (4, 6, 4, 9)], pad=5),
        "item": 2,
        "card": CARD_RIGHT,
        "en": "Tap the bomb to clear a cross",
        "ko": "폭탄을 눌러 십자로 지워 보세요",
    },
    {  # Step 4: tap the single item; the piece left becomes one block.
        # The middle slot's piece; on tall screens the tray sits up to 36 points lower
        # relative to the board, so the hole reaches that far down.
        "holes": [_hole_around(L.slot_x(1), L.TRAY_Y, 80, 36)],
        "item": 3,
        "en": "Tap Single to shrink the pieces",
        "ko": "한 칸을 눌러 블록을 줄여 보세요",
    },
    {  # Step 5: drop the single block into the gap of row 3.
        "holes": _hole_board([(0, 3, 9, 3)]),
        "targets": [(4, 3)],
        # From just above the single block in the middle slot.
        "arrows": [((L.slot_x(1) + 4, L.TRAY_Y + 30), (L.X(6), L.Y(1) + 20), (L.X(4) + 20, L.Y(3) - 46))],
        "en": "Drop it into the gap",
        "ko": "빈칸에 놓아 마무리하세요",
    },
]


def build(out):
    pngs = d.PngWriter(out)
    for step in range(6):
        pngs.put("tutorial_blink/tutorial_b%02d.png" % (step + 1), picture(step))
    return pngs.written
