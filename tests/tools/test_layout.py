"""The pictures fit where the game places them, at the design size 809 x 1439: the elements
of each window do not overlap and stay inside the area that keeps the window open, the
title and play screens leave room for one another, and the shown texts of every language
fit their bars and buttons (measured with the shipped fonts, as the game draws them)."""

import itertools
import unittest

from PIL import Image, ImageFont

import assettest
from assetgen import windows
from assetgen.layout import (
    BOARD_BOTTOM,
    BOARD_BOTTOM_SHARE,
    BOARD_LEFT,
    BOARD_RIGHT,
    BOARD_TOP,
    ITEM_Y,
    H,
    W,
    X,
    Y,
)

XM = (X(0) + X(9)) / 2
BOARD = (BOARD_LEFT, BOARD_BOTTOM, BOARD_RIGHT, BOARD_TOP)
PAUSE_AREA = (X(1), Y(0) - 93, X(8), Y(8))
STORE_AREA = (X(1), Y(0), X(8), Y(9) + 93)
SCORE_BAR_BOTTOM = 0.833217 * H
LANGUAGES = ["en", "ko"]


def size(rel):
    with Image.open(assettest.asset(rel)) as img:
        return img.size


def rect(rel, x, y):
    """The box (left, bottom, right, top) of a picture centred on (x, y)."""
    w, h = size(rel)
    return (x - w / 2, y - h / 2, x + w / 2, y + h / 2)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(a, area):
    return area[0] <= a[0] and a[2] <= area[2] and area[1] <= a[1] and a[3] <= area[3]


def store_rows():
    rows, y = [], Y(9) - 81.5
    for k in (1, 2, 3):
        rows.append(("store/store_item_%02d.png" % k, XM, y))
        y -= 97
    return rows + [("store/store_item_08.png", XM, y)]


WINDOWS = {
    "pause": (
        PAUSE_AREA,
        [
            ("menu_UI/company_logo_bar_b2.png", XM, Y(0) - 15.5),
            ("menu_UI/menu_namebar.png", XM, Y(7)),
            ("menu_UI/bt_ads.png", X(6), Y(5)),
            ("menu_UI/bt_sound_on.png", X(3), Y(5)),
            ("menu_UI/bt_home.png", X(3), Y(2)),
            ("menu_UI/bt_re.png", X(6), Y(2)),
        ],
    ),
    "options": (
        PAUSE_AREA,
        [
            ("menu_UI/company_logo_bar_b2.png", XM, Y(0) - 15.5),
            ("menu_UI/menu_namebar.png", XM, Y(7)),
            ("menu_UI/bt_ads.png", X(6), Y(5)),
            ("menu_UI/bt_sound_off.png", X(3), Y(5)),
            ("menu_UI/bt_back.png", X(3), Y(2)),
            ("menu_UI/bt_staff.png", X(6), Y(2)),
        ],
    ),
    "game over": (
        BOARD,
        [
            ("menu_UI/menu_namebar.png", XM, Y(9)),
            ("menu_UI/menu_namebar_score2.png", XM, Y(8)),
            ("menu_UI/menu_namebar_score2.png", XM, Y(7)),
            ("menu_UI/bt_ranking.png", X(3), Y(5)),
            ("menu_UI/bt_store.png", X(6), Y(5)),
            ("menu_UI/bt_home.png", X(3), Y(2)),
            ("menu_UI/bt_retry.png", X(6), Y(2)),
        ],
    ),
    "store": (STORE_AREA, [("menu_UI/menu_namebar.png", XM, Y(9))] + store_rows()),
    "review": (
        BOARD,
        [
            ("review/menu_namebar.png", XM, Y(7)),
            ("review/text_bar.png", XM, Y(5)),
            ("review/bt_review_01.png", X(3), Y(3)),
            ("review/bt_review_02.png", X(6), Y(3)),
        ],
    ),
}

# Image buttons and their pressed twins.
PRESSED_TWINS = [
    "ui/pause_d.png:ui/pause_t.png",
    "menu_UI/company_logo_bar_b2.png:menu_UI/company_logo_bar_b2_t.png",
]
PRESSED_TWINS += [
    "menu_UI/%s.png:menu_UI/%s_t.png" % (n, n)
    for n in (
        "bt_ads",
        "bt_sound_on",
        "bt_sound_off",
        "bt_home",
        "bt_re",
        "bt_back",
        "bt_staff",
        "bt_ranking",
        "bt_store",
        "bt_retry",
    )
]
PRESSED_TWINS += [
    "title/menubutton/%s.png:title/menubutton/%s_t.png" % (n, n)
    for n in ("02_ra", "03_ac", "04_st", "05_op", "06_tu")
]


class Windows(unittest.TestCase):
    def test_elements_do_not_overlap_and_stay_inside(self):
        for name, (area, elements) in WINDOWS.items():
            boxes = [(rel, rect(rel, x, y)) for rel, x, y in elements]
            for (a, ra), (b, rb) in itertools.combinations(boxes, 2):
                with self.subTest(window=name, pictures=(a, b)):
                    self.assertFalse(overlap(ra, rb))
            for rel, box in boxes:
                with self.subTest(window=name, picture=rel):
                    self.assertTrue(inside(box, area), "outside %s: %s" % (area, box))

    def test_pressed_twins_match(self):
        for pair in PRESSED_TWINS:
            normal, pressed = pair.split(":")
            with self.subTest(button=normal):
                self.assertEqual(size(normal), size(pressed))


class Screens(unittest.TestCase):
    def test_title_elements_leave_room(self):
        boxes = {
            "logo": rect("title/logo.png", 0.45 * W, 0.85 * H),
            "community": rect("icon1.png", 0.75 * W, 0.85 * H),
            "board": BOARD,
        }
        for k in range(5):
            x = 0.159456 * W + 31 + k * 0.187378 * W * 0.8
            boxes["menu %d" % k] = rect(
                "title/menubutton/0%d_%s.png" % (k + 2, ["ra", "ac", "st", "op", "tu"][k]), x, ITEM_Y
            )
        for (a, ra), (b, rb) in itertools.combinations(boxes.items(), 2):
            with self.subTest(pictures=(a, b)):
                self.assertFalse(overlap(ra, rb))
        for name, box in boxes.items():
            with self.subTest(picture=name):
                self.assertTrue(inside(box, (0, 0, W, H)))

    def test_buttons_that_slide_below_the_screen_hide_there(self):
        """The title's menu and the item buttons leave by moving their centre to y = -31."""
        names = [
            "title/menubutton/0%d_%s.png" % (k, n)
            for k, n in zip(range(2, 7), ["ra", "ac", "st", "op", "tu"])
        ]
        names += ["item/it%02d%s.png" % (i, s) for i in (1, 2, 3) for s in ("on", "off", "_t")]
        for rel in names:
            with self.subTest(picture=rel):
                self.assertLessEqual(size(rel)[1], 62)

    def test_score_bar_fits_above_the_board(self):
        w, h = size("ui/top_score.png")
        self.assertEqual(w, BOARD[2] - BOARD[0], "as wide as the board")
        bar = (BOARD_LEFT, SCORE_BAR_BOTTOM, BOARD_LEFT + w, SCORE_BAR_BOTTOM + h)
        self.assertGreater(bar[1], BOARD[3])
        self.assertLessEqual(bar[3], H)
        self.assertTrue(inside(rect("ui/pause_d.png", X(9), SCORE_BAR_BOTTOM + 31), bar))

    def test_full_screen_pictures_cover_wide_screens(self):
        for rel in ["BG.png"] + ["tutorial_blink/tutorial_b%02d.png" % k for k in range(1, 7)]:
            with self.subTest(picture=rel):
                w, h = size(rel)
                self.assertGreaterEqual(w, 1200)
                self.assertGreaterEqual(h, H)

    def test_full_screen_pictures_cover_tall_screens(self):
        # On a screen narrower than the design the width stays 809 and the height grows;
        # the game raises these pictures with the board (by its share of the extra height).
        for rel in ["BG.png"] + ["tutorial_blink/tutorial_b%02d.png" % k for k in range(1, 7)]:
            _, h = size(rel)
            for pixels in [(1080, 1920), (1080, 2340), (1080, 2400), (1440, 3200), (1080, 2520)]:
                visible_h = max(H, pixels[1] * W / pixels[0])
                centre = H / 2 + BOARD_BOTTOM_SHARE * (visible_h - H)
                with self.subTest(picture=rel, screen=pixels):
                    self.assertLessEqual(centre - h / 2, 0)
                    self.assertGreaterEqual(centre + h / 2, visible_h)

    def test_cells_and_targets_match_the_board_grid(self):
        cases = [("Block/BasicBlock.png", 1, 1)] + [("Block/B%d.png" % k, 1, 1) for k in range(1, 10)]
        cases += [
            ("ui/tile_guide.png", 3, 3),
            ("ui/guide_brick02.png", 3, 1),
            ("ui/guide_brick02_2.png", 3, 1),
            ("ui/guide_brick03.png", 2, 3),
            ("ui/guide_brick03_2.png", 2, 3),
            ("ui/guide_brick04.png", 1, 1),
            ("ui/guide_brick04_2.png", 1, 1),
        ]
        for rel, columns, rows in cases:
            with self.subTest(picture=rel):
                self.assertEqual(size(rel), (62 * columns + 8 * (columns - 1), 62 * rows + 7 * (rows - 1)))


# [SECTION] Texts

SYSTEM, TTF = "fonts/system.ttf", "ZawgyiOne2008.ttf"


def entries(lang):
    with open(assettest.asset("DataSheet/data/%s.data" % lang), "rb") as f:
        return [""] + [line.decode("utf-8") for line in f.read().replace(b"\r", b"").split(b"\n")[:21]]


def width(text, font_file, points):
    return ImageFont.truetype(assettest.asset(font_file), points).getlength(text)


def text_room():
    """(what, entry, font, size, left edge, right limit) for left-aligned texts; centred
    texts have no left edge and the room they have as limit."""
    bar_w, _ = size("menu_UI/menu_namebar.png")
    bar_right = XM + bar_w / 2 - 20
    jewel_w, _ = size("store/jewel_icon.png")
    store_jewel_left = XM - bar_w / 2 + 0.65 * bar_w - jewel_w / 2 - 8
    row_w, _ = size("store/store_item_01.png")
    row_left = XM - row_w / 2
    review_w, _ = size("review/menu_namebar.png")
    close_w, _ = size("review/bt_review_01.png")
    go_value_left = X(7) - width("88888", TTF, 30) - 6
    pause_left = X(9) - 31
    return [
        ("best caption", 3, SYSTEM, 24, BOARD_LEFT + 15.5, BOARD_LEFT + 330.5 - 10),
        ("score caption", 4, SYSTEM, 24, BOARD_LEFT + 330.5, BOARD_LEFT + 541.3 - 10),
        ("jewel caption", 5, SYSTEM, 24, BOARD_LEFT + 541.3, pause_left - 4),
        ("pause title", 6, SYSTEM, 48, X(2), bar_right),
        ("options title", 15, SYSTEM, 48, X(2), bar_right),
        ("game-over title", 7, TTF, 48, X(2), bar_right),
        ("game-over best caption", 3, SYSTEM, 24, X(2) - 9.3, go_value_left),
        ("game-over score caption", 4, TTF, 24, X(2) - 9.3, go_value_left),
        ("store title", 8, SYSTEM, 48, X(2), store_jewel_left),
        ("rotate name", 9, SYSTEM, 32, row_left + 92.5, row_left + windows.STORE_PRICE[0] - 8),
        ("bomb name", 10, SYSTEM, 32, row_left + 92.5, row_left + windows.STORE_PRICE[0] - 8),
        ("single name", 11, SYSTEM, 32, row_left + 92.5, row_left + windows.STORE_PRICE[0] - 8),
        ("review title", 13, SYSTEM, 42, None, review_w - 40),
        ("review close", 15, SYSTEM, 30, None, close_w - 30),
    ]


class Texts(unittest.TestCase):
    def test_shown_texts_fit(self):
        for lang in LANGUAGES:
            table = entries(lang)
            for what, entry, font_file, points, left, limit in text_room():
                text = table[entry]
                with self.subTest(lang=lang, text=what):
                    w = width(text, font_file, points)
                    if left is None:
                        self.assertLessEqual(w, limit, "%r is %.0f wide, the room %.0f" % (text, w, limit))
                    else:
                        self.assertLessEqual(
                            left + w, limit, "%r ends at %.0f, past %.0f" % (text, left + w, limit)
                        )


def luminance(rgb):
    """Relative luminance of an sRGB colour (0..255 components)."""

    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(v) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def tinted(rel, tint):
    """The picture as the game draws it with a colour multiplied in, flattened on black
    where it is transparent."""
    with Image.open(assettest.asset(rel)) as img:
        img = img.convert("RGBA")
    out = Image.new("RGB", img.size)
    out.putdata([tuple(c * t // 255 * a // 255 for c, t in zip(p[:3], tint)) for p, a in
                 ((p, p[3]) for p in img.getdata())])
    return out


def ink_rows(font_file, points, text):
    """The rows (from the top of the label's box) the glyphs of a text cover, and the
    box's height, as the game's text renderer lays them out: the box is ascent plus
    descent high and glyphs hang from the ascent."""
    font = ImageFont.truetype(assettest.asset(font_file), points)
    ascent, descent = font.getmetrics()
    _, top, _, bottom = font.getbbox(text)
    return top, bottom, ascent + descent


class Fields(unittest.TestCase):
    """Each value the game writes into a field of a picture sits inside it with a margin,
    the pause button sits on the score bar, and the texts of a greyed store row stay
    readable on the tinted picture."""

    def test_values_sit_inside_their_wells(self):
        from assetgen import screen

        cases = []
        # Score bar: values right-aligned at X(k) + 18.6, bottom 5 points above the bar's
        # bottom edge, in the 23-point font.
        bar_h = screen.SCORE_BAR[1]
        for column, well in zip((3, 6, 8), screen.SCORE_WELLS):
            top, bottom, box_h = ink_rows(TTF, 23, "0123456789")
            box_top = bar_h - 5 - box_h  # y down in the picture
            right = X(column) + 18.6 - BOARD_LEFT
            cases.append(("score bar column %d" % column, well, right, box_top + top, box_top + bottom))
            with self.subTest(field="score bar well %d on the card" % column):
                cx0, cy0, cx1, cy1 = screen.SCORE_CARD
                self.assertTrue(cx0 + 2 <= well[0] and well[2] <= cx1 - 2 and cy0 + 2 <= well[1] and well[3] <= cy1 - 2)
        # Game-over results: right-aligned at x 420, centred 9.3 below the bar's middle.
        h = windows.SCORE_BAR[1]
        top, bottom, box_h = ink_rows(TTF, 30, "0123456789")
        box_top = h / 2 + 9.3 - box_h / 2
        cases.append(("game-over result", windows.RESULT_WELL, 420, box_top + top, box_top + bottom))
        for what, (x0, y0, x1, y1), right, ink_top, ink_bottom in cases:
            with self.subTest(field=what):
                self.assertGreaterEqual(ink_top, y0 + 3)
                self.assertLessEqual(ink_bottom, y1 - 3)
                self.assertLessEqual(right, x1 - 3)

    def test_pause_button_sits_on_the_score_bar(self):
        from assetgen import screen

        with Image.open(assettest.asset("ui/pause_d.png")) as img:
            # The disc itself, not its faint shadow.
            x0, y0, x1, y1 = img.getchannel("A").point(lambda a: 255 if a > 128 else 0).getbbox()
        # The 62-point picture is centred on the last column, 31 above the bar's bottom.
        left = X(9) - 31 - BOARD_LEFT
        top = screen.SCORE_BAR[1] - 62
        cx0, cy0, cx1, cy1 = screen.SCORE_CARD
        self.assertGreaterEqual(left + x0, cx0 + 2)
        self.assertLessEqual(left + x1, cx1 - 2)
        self.assertLessEqual(top + y1, cy1)

    def test_floating_price_reads_on_the_store_title_bar(self):
        # The "-20" starts at (w - 50, h / 2) of the bar, white, 24 points: large text,
        # for which 3:1 is the threshold; the old dark colour read at about 2.3:1.
        with Image.open(assettest.asset("menu_UI/menu_namebar.png")) as img:
            img = img.convert("RGB")
            w, h = img.size
            under = img.crop((w - 50 - 20, h // 2 - 12, w - 50 + 20, h // 2 + 12)).getdata()
        self.assertGreaterEqual(min(contrast((255, 255, 255), p) for p in under), 3.0)

    def test_greyed_store_rows_keep_their_texts_readable(self):
        grey = (100, 100, 100)
        for k in (1, 2, 3):
            rel = "store/store_item_%02d.png" % k
            picture = tinted(rel, grey)
            w, h = picture.size
            # The name: white from x 92.5, centred on the row (the longest name of any language).
            longest = max(width(entries(lang)[8 + k], SYSTEM, 32) for lang in LANGUAGES)
            _, _, box_h = ink_rows(SYSTEM, 32, "Ag")
            box = (92, round(h / 2 - box_h / 2), round(92.5 + longest) + 1, round(h / 2 + box_h / 2))
            under = picture.crop(box).getdata()
            with self.subTest(row=rel, text="name"):
                self.assertGreaterEqual(min(contrast((255, 255, 255), p) for p in under), 4.5)
            # The price is part of the picture: its ink against its well, both tinted. A grey
            # tint leaves at most 3.5:1 to anything drawn in the picture; 3:1 is the
            # threshold for text this large.
            ink = tuple(c * g // 255 for c, g in zip(windows.STORE_PRICE_INK, grey))
            well = tuple(c * g // 255 for c, g in zip(windows.STORE_PRICE_WELL, grey))
            with self.subTest(row=rel, text="price"):
                self.assertGreaterEqual(contrast(ink, well), 3.0)


if __name__ == "__main__":
    assettest.run()
