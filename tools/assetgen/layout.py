"""Where the game places its pictures, at the design size 809 x 1439 (layer coordinates,
y up from the bottom of the screen). The pictures are sized from these positions, and
the full-screen pictures use them to line their content up with the board."""

W, H = 809, 1439

# Full-screen pictures are wider than the design width: on wider screens the visible
# width grows while the height stays 1439, and the picture is centred.
FULL_W = 1200
# The background is also taller than the design height: on screens narrower than the
# design's aspect the design width stays and the visible height grows (to 1888 at 21:9).
# The game lines the picture's board plate up with the board, so the design band sits
# in its middle with FULL_PAD rows above and below.
FULL_H = 2199
FULL_PAD = (FULL_H - 1439) // 2

BOARD_LEFT = 0.5 * W - 341  # boardOriginX
BOARD_BOTTOM_SHARE = 0.284225  # The board's bottom edge, as a share of the visible height
BOARD_BOTTOM = BOARD_BOTTOM_SHARE * H  # boardOriginY, 409.0
CELL = 62


def X(a):
    """Centre x of board column a."""
    return BOARD_LEFT + 31 + 70 * a


def Y(b):
    """Centre y of board row b (row 0 at the bottom)."""
    return BOARD_BOTTOM + 31 + 69 * b


BOARD_RIGHT = X(9) + 31
BOARD_TOP = Y(9) + 31

TRAY_Y = (0.138985 * H + 0.23002 * H) / 2  # 265.5
SLOT_SPACING = 209.56


def slot_x(p):
    return W / 2 + (p - 1) * SLOT_SPACING


def item_x(i):
    return 0.245982 * W + 31 + i * 0.216316 * W


ITEM_Y = 0.061848 * H + 31  # 120.0


def to_full(x, y):
    """Layer point to pixel coordinates (y down) of a full-screen picture centred on the screen."""
    return x - W / 2 + FULL_W / 2, H - y


def cell_box_full(a, b, grow=0.0):
    """Pixel box of board square (a, b) in a full-screen picture."""
    x, y = to_full(X(a), Y(b))
    return (x - 31 - grow, y - 31 - grow, x + 31 + grow, y + 31 + grow)
