"""Pictures of the windows: title bars, result bars, the window buttons, the store rows
and the review request. Every image button comes with its pressed "_t" twin of the same
size; the store rows and the review buttons are pressed by tinting them."""

from . import draw as d
from . import icons
from . import items
from . import style

NAMEBAR = (490, 62)
SCORE_BAR = (490, 62)
LINK_BAR = (480, 76)
BUTTON = (160, 160)
BUTTON_TILE = (200, 198)
STORE_ROW = (490, 86)
STORE_CLOSE = (240, 76)
REVIEW_NAMEBAR = (540, 70)
REVIEW_TEXT = (480, 150)
REVIEW_BUTTON = (190, 88)

# Where the store row shows its price, in row coordinates (x from the left, y down). The
# game writes the item's name from x 92.5 and its stock over the badge under the icon.
STORE_PRICE = (350, 18, 476, 68)
# The price is black on a white well: a row the balance cannot pay for is tinted grey
# (100, 100, 100) as a whole, and these keep the most contrast a tint leaves (3.5:1).
STORE_PRICE_WELL = (255, 255, 255)
STORE_PRICE_INK = (0, 0, 0)
STORE_ICON = (41, 35)
STORE_BADGE = (41, 70)


# [SECTION] Bars


def _mini_blocks(c, x, y, side):
    """Three little blocks in a step, the badge at the left end of a title bar."""
    for k, colour in enumerate((style.BLOCK_COLOURS[2], style.WHITE, style.BLOCK_COLOURS[8])):
        bx = x + (k % 2) * (side + 3)
        by = y + (k // 2) * (side + 3)
        c.paint(d.rrect(c, (bx, by, bx + side, by + side), side * 0.3), colour)


def namebar(size=NAMEBAR, colour=style.NAMEBAR, badge=True):
    """A window's title bar; the game writes the title in white from x 70."""
    w, h = size
    c = d.Canvas(w, h)
    style.raised(c, (2, 1, w - 2, h - 2), (h - 3) / 2, colour, lip=5, shadow=False)
    if badge:
        _mini_blocks(c, 22, h / 2 - 16, 13)
    return c.image()


# The value well of a game-over result bar (x from the left, y down): the game writes the
# value in its 30-point font right-aligned at x 420, centred 9.3 points below the bar's
# middle; the well holds its digits with room above and below.
RESULT_WELL = (270, 20, 432, 56)


def result_bar():
    """A white bar for the game-over results: the game writes the caption at the upper
    left and the value, right-aligned at x 420, in the lower half."""
    w, h = SCORE_BAR
    c = d.Canvas(w, h)
    style.card(c, (2, 1, w - 2, h - 3), 22, style.CARD, 0.2, border=(222, 229, 240))
    tab = d.rrect(c, (8, 7, 52, h - 9), 16)
    c.paint(tab, d.vgradient(c, d.lighten(style.GOLD, 0.15), style.GOLD, 7, h - 9))
    style.symbol(c, icons.star(c, 30, (h - 2) / 2, 26), style.WHITE, 1)
    style.well(c, RESULT_WELL, 10)
    return c.image()


def link_bar(pressed):
    """The more-games button: the studio's name beside a grid of little tiles."""
    w, h = LINK_BAR
    c = d.Canvas(w, h)
    box = style.raised(c, (4, 2, w - 4, h - 4), (h - 6) / 2, (252, 253, 255), pressed, lip=5)
    cy = (box[1] + box[3]) / 2
    tile = d.circle(c, 44, cy, 25)
    c.paint(tile, style.BLUE)
    style.symbol(c, icons.grid(c, 44, cy, 28), style.WHITE, 0.8)
    c.paint(d.text(c, 84, cy - 1, "tolvane", 34, "lm"), style.TEXT)
    c.paint(
        d.text(c, 84 + d.text_width("tolvane", 34) + 14, cy + 2, "GAMES", 22, "lm"),
        d.lighten(style.TEXT, 0.35),
    )
    style.symbol(c, icons.play(c, w - 46, cy, 22), d.lighten(style.TEXT, 0.4), 0)
    return c.image()


# [SECTION] Window buttons

BUTTONS = {
    "bt_ads": (icons.video, style.PURPLE),
    "bt_sound_on": (icons.sound_on, style.TEAL),
    "bt_sound_off": (icons.sound_off, style.GREY),
    "bt_home": (icons.home, style.BLUE),
    "bt_re": (icons.play, style.GREEN),
    "bt_back": (icons.back, style.BLUE),
    "bt_staff": (icons.star, style.GOLD),
    "bt_ranking": (icons.podium, style.ORANGE),
    "bt_store": (icons.bag, style.PINK),
    "bt_retry": (icons.retry, style.GREEN),
}


def window_button(name, pressed):
    """A window button on its tile. The pause, options and game-over windows place their
    four buttons on the same 2 x 2 grid of board squares (columns 3 and 6, rows 2 and 5:
    210 x 207 points apart), so the tiles, a little smaller than that, together make the
    windows' backing over the board, with narrow gaps between them."""
    w, h = BUTTON_TILE
    c = d.Canvas(w, h)
    tile = d.rrect(c, (3, 3, w - 3, h - 3), 30)
    c.shadow(tile, 0, 3, 6, style.SHADOW, 0.18)
    c.paint(tile, (255, 255, 255, 225))
    c.place(_button_face(name, pressed), (w - BUTTON[0]) / 2, (h - BUTTON[1]) / 2, *BUTTON)
    return c.image()


def _button_face(name, pressed):
    icon, colour = BUTTONS[name]
    w, h = BUTTON
    c = d.Canvas(w, h)
    box = style.raised(c, (6, 4, w - 6, h - 8), 36, colour, pressed, lip=9)
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    style.symbol(c, icon(c, cx, cy, 78), style.WHITE, 2)
    if name == "bt_ads":
        # The reward: five jewels for a video.
        bx, by = box[2] - 34, box[3] - 30
        pill = d.rrect(c, (bx - 36, by - 17, bx + 30, by + 17), 17)
        c.shadow(pill, 0, 1.5, 2, style.SHADOW, 0.3)
        c.paint(pill, style.WHITE)
        c.paint(d.text(c, bx - 16, by, "+5", 22), style.TEXT)
        style.paint_gem(c, bx + 13, by + 1, 24, items.JEWEL)
    return c.image()


# [SECTION] Store


def store_row(number, price):
    """A store row: the item's button with a badge for its stock, and its price."""
    w, h = STORE_ROW
    c = d.Canvas(w, h)
    style.card(c, (2, 2, w - 2, h - 4), 24, style.CARD, 0.2, border=(222, 229, 240))
    icon, colour = items.ITEMS[number]
    ix, iy = STORE_ICON
    cx, cy = style.disc(c, ix, iy, 26, colour, lip=3)
    style.symbol(c, icon(c, cx, cy, 28), style.WHITE, 1)
    bx, by = STORE_BADGE
    badge = d.rrect(c, (bx - 23, by - 12, bx + 23, by + 12), 12)
    c.paint(badge, style.INK)
    x0, y0, x1, y1 = STORE_PRICE
    style.well(c, STORE_PRICE, (y1 - y0) / 2, STORE_PRICE_WELL)
    style.paint_gem(c, x0 + 26, (y0 + y1) / 2 + 1, 30, items.JEWEL)
    c.paint(d.text(c, x1 - 18, (y0 + y1) / 2, str(price), 32, "rm"), STORE_PRICE_INK)
    return c.image()


def store_close():
    w, h = STORE_CLOSE
    c = d.Canvas(w, h)
    box = style.raised(c, (4, 2, w - 4, h - 4), (h - 6) / 2, style.CORAL, lip=6)
    style.symbol(c, icons.cross(c, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2, 36), style.WHITE, 1.5)
    return c.image()


# [SECTION] Review request


def review_text():
    """The request's message without words: five stars give five jewels."""
    w, h = REVIEW_TEXT
    c = d.Canvas(w, h)
    style.card(c, (2, 2, w - 2, h - 6), 28, style.CARD, 0.22, border=(222, 229, 240))
    for k in range(5):
        x = w / 2 + (k - 2) * 62
        s = d.rounded_polygon(c, d.star_points(x, 58, 27, 12), 2.5)
        c.shadow(s, 0, 2, 2, style.SHADOW, 0.25)
        c.paint(s, d.vgradient(c, d.lighten(style.GOLD, 0.2), d.darken(style.GOLD, 0.05), 31, 85))
    pill = d.rrect(c, (w / 2 - 62, 96, w / 2 + 62, 134), 19)
    c.paint(pill, (255, 244, 214))
    c.paint(d.text(c, w / 2 - 16, 115, "+5", 30), style.TEXT)
    style.paint_gem(c, w / 2 + 30, 116, 32, items.JEWEL)
    return c.image()


def review_button(kind):
    """The close button (light, the game writes its caption on it) or the rate button (a star)."""
    w, h = REVIEW_BUTTON
    c = d.Canvas(w, h)
    colour = (244, 247, 251) if kind == "close" else style.GREEN
    box = style.raised(c, (4, 2, w - 4, h - 6), 26, colour, lip=6)
    if kind == "rate":
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        for k in (-1, 0, 1):
            size = 40 if k == 0 else 26
            style.symbol(c, icons.star(c, cx + k * 44, cy + (0 if k == 0 else 4), size), style.WHITE, 1.5)
    return c.image()


def build(out):
    pngs = d.PngWriter(out)
    put = pngs.put

    put("menu_UI/menu_namebar.png", namebar())
    put("menu_UI/menu_namebar_score2.png", result_bar())
    put("menu_UI/company_logo_bar_b2.png", link_bar(False))
    put("menu_UI/company_logo_bar_b2_t.png", link_bar(True))
    for name in sorted(BUTTONS):
        put("menu_UI/%s.png" % name, window_button(name, False))
        put("menu_UI/%s_t.png" % name, window_button(name, True))
    for number, price in ((1, 20), (2, 30), (3, 50)):
        put("store/store_item_%02d.png" % number, store_row(number, price))
    put("store/store_item_08.png", store_close())
    put("review/menu_namebar.png", namebar(REVIEW_NAMEBAR, style.CORAL, badge=False))
    put("review/text_bar.png", review_text())
    put("review/bt_review_01.png", review_button("close"))
    put("review/bt_review_02.png", review_button("rate"))
    return pngs.written
