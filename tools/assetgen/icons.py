"""Pictograms as masks: each function draws one symbol centred on (cx, cy) inside a
square of side s (final pixels) and returns its mask, to be painted in any colour."""

import math

from . import draw as d


def pause(c, cx, cy, s):
    w, h = s * 0.22, s * 0.72
    return d.union(
        d.rrect(c, (cx - s * 0.3, cy - h / 2, cx - s * 0.3 + w, cy + h / 2), w * 0.4),
        d.rrect(c, (cx + s * 0.3 - w, cy - h / 2, cx + s * 0.3, cy + h / 2), w * 0.4),
    )


def play(c, cx, cy, s):
    r = s * 0.42
    pts = [(cx - r * 0.75, cy - r), (cx + r * 1.05, cy), (cx - r * 0.75, cy + r)]
    return d.rounded_polygon(c, pts, s * 0.07)


def home(c, cx, cy, s):
    roof = d.rounded_polygon(
        c, [(cx, cy - s * 0.45), (cx + s * 0.5, cy + s * 0.02), (cx - s * 0.5, cy + s * 0.02)], s * 0.05
    )
    body = d.rrect(c, (cx - s * 0.33, cy - s * 0.08, cx + s * 0.33, cy + s * 0.42), s * 0.06)
    door = d.rrect(c, (cx - s * 0.1, cy + s * 0.12, cx + s * 0.1, cy + s * 0.43), s * 0.05)
    return d.subtract(d.union(roof, body), door)


def back(c, cx, cy, s):
    w = s * 0.16
    shaft = d.stroke(c, [(cx - s * 0.3, cy), (cx + s * 0.36, cy)], w)
    head = d.stroke(
        c, [(cx - s * 0.02, cy - s * 0.32), (cx - s * 0.34, cy), (cx - s * 0.02, cy + s * 0.32)], w
    )
    return d.union(shaft, head)


def _arrow_head(c, x, y, angle, size):
    """A triangle pointing along angle (degrees, screen y down) with its tip at (x, y)."""
    a = math.radians(angle)
    bx, by = x - size * math.cos(a), y - size * math.sin(a)
    nx, ny = -math.sin(a) * size * 0.62, math.cos(a) * size * 0.62
    return d.rounded_polygon(c, [(x, y), (bx + nx, by + ny), (bx - nx, by - ny)], size * 0.08)


def _curved_arrow(c, cx, cy, r, start, end, width, head):
    """An arc running clockwise from start to end (degrees) with an arrow head at its end."""
    body = d.arc(c, cx, cy, r, start, end - 8, width)
    a = math.radians(end)
    base = (cx + r * math.cos(a), cy + r * math.sin(a))
    direction = end + 90
    t = math.radians(direction)
    tip = (base[0] + head * 0.55 * math.cos(t), base[1] + head * 0.55 * math.sin(t))
    return d.union(body, _arrow_head(c, tip[0], tip[1], direction, head))


def retry(c, cx, cy, s):
    return _curved_arrow(c, cx, cy, s * 0.31, -20, 250, s * 0.14, s * 0.32)


def rotate(c, cx, cy, s):
    """Two arrows chasing each other round a small block: the rotate item."""
    out = d.rrect(c, (cx - s * 0.13, cy - s * 0.13, cx + s * 0.13, cy + s * 0.13), s * 0.05)
    for start in (195, 15):
        out = d.union(out, _curved_arrow(c, cx, cy, s * 0.35, start, start + 125, s * 0.11, s * 0.25))
    return out


def bomb(c, cx, cy, s):
    body = d.circle(c, cx - s * 0.06, cy + s * 0.08, s * 0.33)
    cap = d.rounded_polygon(
        c,
        [
            (cx + s * 0.1, cy - s * 0.3),
            (cx + s * 0.27, cy - s * 0.13),
            (cx + s * 0.16, cy - s * 0.02),
            (cx - s * 0.01, cy - s * 0.19),
        ],
        s * 0.03,
    )
    fuse = d.stroke(
        c,
        [(cx + s * 0.2, cy - s * 0.22), (cx + s * 0.3, cy - s * 0.34), (cx + s * 0.38, cy - s * 0.36)],
        s * 0.06,
    )
    spark = d.star(c, cx + s * 0.39, cy - s * 0.37, s * 0.19, s * 0.07, 4, -45)
    return d.union(body, cap, fuse, spark)


def single(c, cx, cy, s):
    """One block with a 1 on it: every piece becomes one cell."""
    blockm = d.rrect(c, (cx - s * 0.36, cy - s * 0.36, cx + s * 0.36, cy + s * 0.36), s * 0.12)
    one = d.rounded_polygon(
        c,
        [
            (cx - s * 0.13, cy - s * 0.14),
            (cx + s * 0.04, cy - s * 0.24),
            (cx + s * 0.1, cy - s * 0.24),
            (cx + s * 0.1, cy + s * 0.24),
            (cx - s * 0.04, cy + s * 0.24),
            (cx - s * 0.04, cy - s * 0.06),
            (cx - s * 0.13, cy - s * 0.02),
        ],
        s * 0.02,
    )
    return d.subtract(blockm, one)


def gem_outline(cx, cy, s):
    """Corner points of the jewel: a crown of four points over a pointed base."""
    top, mid, bot = cy - s * 0.3, cy - s * 0.08, cy + s * 0.4
    return [(cx - s * 0.24, top), (cx + s * 0.24, top), (cx + s * 0.46, mid), (cx, bot), (cx - s * 0.46, mid)]


def gem(c, cx, cy, s):
    return d.rounded_polygon(c, gem_outline(cx, cy, s), s * 0.03)


def gem_facets(c, cx, cy, s):
    """Masks of the lit facets of the jewel: the table, the left crown and a base facet."""
    top, mid, bot = cy - s * 0.3, cy - s * 0.08, cy + s * 0.4
    table = d.polygon(
        c, [(cx - s * 0.24, top), (cx + s * 0.24, top), (cx + s * 0.12, mid), (cx - s * 0.12, mid)]
    )
    left = d.polygon(c, [(cx - s * 0.24, top), (cx - s * 0.12, mid), (cx - s * 0.46, mid)])
    base = d.polygon(c, [(cx - s * 0.12, mid), (cx + s * 0.12, mid), (cx, bot)])
    return table, left, base


def podium(c, cx, cy, s):
    w = s * 0.27
    bars = [(-1, 0.1), (0, -0.22), (1, 0.02)]
    out = None
    for k, top in bars:
        x0 = cx + k * (w + s * 0.035) - w / 2
        m = d.rrect(c, (x0, cy + top * s, x0 + w, cy + s * 0.4), s * 0.05)
        out = m if out is None else d.union(out, m)
    crown = d.star(c, cx, cy - s * 0.36, s * 0.13, s * 0.055)
    return d.union(out, crown)


def medal(c, cx, cy, s):
    ribbon = d.union(
        d.polygon(
            c,
            [
                (cx - s * 0.3, cy - s * 0.45),
                (cx - s * 0.1, cy - s * 0.45),
                (cx + s * 0.08, cy - s * 0.02),
                (cx - s * 0.1, cy + s * 0.02),
            ],
        ),
        d.polygon(
            c,
            [
                (cx + s * 0.3, cy - s * 0.45),
                (cx + s * 0.1, cy - s * 0.45),
                (cx - s * 0.08, cy - s * 0.02),
                (cx + s * 0.1, cy + s * 0.02),
            ],
        ),
    )
    disc = d.circle(c, cx, cy + s * 0.16, s * 0.28)
    starm = d.star(c, cx, cy + s * 0.17, s * 0.17, s * 0.075)
    return d.union(ribbon, d.subtract(disc, d.subtract(d.circle(c, cx, cy + s * 0.16, s * 0.21), starm)))


def bag(c, cx, cy, s):
    body = d.rounded_polygon(
        c,
        [
            (cx - s * 0.36, cy - s * 0.14),
            (cx + s * 0.36, cy - s * 0.14),
            (cx + s * 0.42, cy + s * 0.42),
            (cx - s * 0.42, cy + s * 0.42),
        ],
        s * 0.07,
    )
    handle = d.arc(c, cx, cy - s * 0.14, s * 0.19, 180, 360, s * 0.09)
    return d.union(body, handle)


def gear(c, cx, cy, s):
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360 / (teeth * 4) + 360 / (teeth * 8))
        r = s * (0.46 if (i // 2) % 2 == 0 else 0.34)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return d.subtract(d.rounded_polygon(c, pts, s * 0.03), d.circle(c, cx, cy, s * 0.15))


def question(c, cx, cy, s):
    return d.text(c, cx, cy + s * 0.04, "?", s * 0.95)


def speaker(c, cx, cy, s):
    return d.rounded_polygon(
        c,
        [
            (cx - s * 0.42, cy - s * 0.14),
            (cx - s * 0.22, cy - s * 0.14),
            (cx + s * 0.04, cy - s * 0.38),
            (cx + s * 0.04, cy + s * 0.38),
            (cx - s * 0.22, cy + s * 0.14),
            (cx - s * 0.42, cy + s * 0.14),
        ],
        s * 0.04,
    )


def sound_on(c, cx, cy, s):
    out = speaker(c, cx - s * 0.06, cy, s)
    for r in (0.2, 0.36):
        out = d.union(out, d.arc(c, cx + s * 0.02, cy, s * r, -48, 48, s * 0.085))
    return out


def sound_off(c, cx, cy, s):
    x0, w = cx + s * 0.2, s * 0.085
    cross = d.union(
        d.stroke(c, [(x0 - s * 0.11, cy - s * 0.13), (x0 + s * 0.15, cy + s * 0.13)], w),
        d.stroke(c, [(x0 - s * 0.11, cy + s * 0.13), (x0 + s * 0.15, cy - s * 0.13)], w),
    )
    return d.union(speaker(c, cx - s * 0.1, cy, s), cross)


def star(c, cx, cy, s):
    return d.rounded_polygon(c, d.star_points(cx, cy + s * 0.03, s * 0.5, s * 0.22), s * 0.04)


def video(c, cx, cy, s):
    screen = d.rrect(c, (cx - s * 0.44, cy - s * 0.3, cx + s * 0.44, cy + s * 0.3), s * 0.1)
    tri = play(c, cx + s * 0.02, cy, s * 0.42)
    return d.subtract(screen, tri)


def chat(c, cx, cy, s):
    """Two speech bubbles: the community."""
    big = d.union(
        d.rrect(c, (cx - s * 0.46, cy - s * 0.4, cx + s * 0.2, cy + s * 0.08), s * 0.16),
        d.polygon(
            c, [(cx - s * 0.3, cy + s * 0.02), (cx - s * 0.34, cy + s * 0.22), (cx - s * 0.12, cy + s * 0.04)]
        ),
    )
    small = d.union(
        d.rrect(c, (cx - s * 0.06, cy - s * 0.06, cx + s * 0.46, cy + s * 0.34), s * 0.14),
        d.polygon(
            c, [(cx + s * 0.26, cy + s * 0.3), (cx + s * 0.34, cy + s * 0.46), (cx + s * 0.1, cy + s * 0.3)]
        ),
    )
    gap = d.grow(c, small, s * 0.05)
    dots = d.union(*(d.circle(c, cx + s * (0.06 + 0.14 * k), cy + s * 0.14, s * 0.045) for k in range(3)))
    return d.union(d.subtract(big, gap), d.subtract(small, dots))


def grid(c, cx, cy, s):
    out = None
    for i in (-1, 1):
        for j in (-1, 1):
            x, y = cx + i * s * 0.22, cy + j * s * 0.22
            m = d.rrect(c, (x - s * 0.18, y - s * 0.18, x + s * 0.18, y + s * 0.18), s * 0.06)
            out = m if out is None else d.union(out, m)
    return out


def cross(c, cx, cy, s):
    w = s * 0.17
    return d.union(
        d.stroke(c, [(cx - s * 0.3, cy - s * 0.3), (cx + s * 0.3, cy + s * 0.3)], w),
        d.stroke(c, [(cx - s * 0.3, cy + s * 0.3), (cx + s * 0.3, cy - s * 0.3)], w),
    )
