"""Anti-aliased 2D drawing on top of PIL.

A `Canvas` is drawn at `ss` times its final size and scaled down with LANCZOS when saved,
which gives smooth edges to every shape. Shapes are made as masks (mode "L" images at
the drawing scale), combined with the mask operations below and painted with a solid
colour or a gradient. All coordinates given to the helpers are in final pixels.
"""

import functools
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# The font every picture writes with; the same face is shipped as the game's fonts.
FONT_BOLD = "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"


# [SECTION] Colours


def mix(a, b, t):
    """Blend colour a towards b by t (0 = a, 1 = b)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def rgba(c):
    return tuple(c[:3]) + ((c[3],) if len(c) == 4 else (255,))


# [SECTION] Canvas


class Canvas:
    def __init__(self, w, h, ss=4, background=None):
        self.w, self.h, self.ss = w, h, ss
        self.size = (w * ss, h * ss)
        self.img = Image.new("RGBA", self.size, background or (0, 0, 0, 0))

    def px(self, v):
        return v * self.ss

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def blank(self):
        return Image.new("L", self.size, 0)

    def full(self):
        return Image.new("L", self.size, 255)

    def paint(self, mask, fill, opacity=1.0):
        """Paints fill (an RGB or RGBA colour, or an RGBA image of the canvas size) through mask."""
        if isinstance(fill, Image.Image):
            layer = fill.copy()
            alpha = ImageChops.multiply(layer.getchannel("A"), mask)
        else:
            a = rgba(fill)[3]
            layer = Image.new("RGBA", self.size, tuple(fill[:3]) + (0,))
            alpha = mask.point(lambda v, a=a: v * a // 255)
        if opacity < 1.0:
            alpha = alpha.point(lambda v: round(v * opacity))
        layer.putalpha(alpha)
        self.img.alpha_composite(layer)

    def shadow(self, mask, dx=0.0, dy=2.0, blur=3.0, colour=(40, 52, 70), opacity=0.35):
        """A soft shadow of mask, moved by (dx, dy) and blurred by blur pixels."""
        moved = Image.new("L", self.size, 0)
        moved.paste(mask, (round(self.px(dx)), round(self.px(dy))))
        if blur > 0:
            moved = moved.filter(ImageFilter.GaussianBlur(self.px(blur)))
        self.paint(moved, colour, opacity)

    def glow(self, mask, blur, colour, opacity):
        self.shadow(mask, 0, 0, blur, colour, opacity)

    def place(self, img, x, y, w, h):
        """Draws a finished picture into the box at (x, y) of size w x h."""
        scaled = img.resize((round(self.px(w)), round(self.px(h))), Image.LANCZOS)
        self.img.alpha_composite(scaled, (round(self.px(x)), round(self.px(y))))

    def image(self):
        """The picture at its final size."""
        if self.ss == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def rotated(img, angle):
    """The picture turned by angle degrees counter-clockwise about its centre."""
    return img.rotate(angle, resample=Image.BICUBIC)


def save_png(img, out, rel):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", optimize=False, compress_level=9)


class PngWriter:
    """Saves pictures under one output folder and keeps the list of what it wrote."""

    def __init__(self, out):
        self.out = out
        self.written = []

    def put(self, rel, img):
        save_png(img, self.out, rel)
        self.written.append(rel)


# [SECTION] Masks


def rrect(c, box, r):
    m = c.blank()
    x0, y0, x1, y1 = (c.px(v) for v in box)
    ImageDraw.Draw(m).rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=c.px(r), fill=255)
    return m


def ellipse(c, box):
    m = c.blank()
    x0, y0, x1, y1 = (c.px(v) for v in box)
    ImageDraw.Draw(m).ellipse((x0, y0, x1 - 1, y1 - 1), fill=255)
    return m


def circle(c, cx, cy, r):
    return ellipse(c, (cx - r, cy - r, cx + r, cy + r))


def polygon(c, points):
    m = c.blank()
    ImageDraw.Draw(m).polygon(c.pts(points), fill=255)
    return m


def stroke(c, points, width, closed=False):
    """A polyline of the given width with round joins and round ends."""
    m = c.blank()
    d = ImageDraw.Draw(m)
    p = c.pts(points + points[:1] if closed else points)
    w = c.px(width)
    d.line(p, fill=255, width=round(w), joint="curve")
    for x, y in p:
        d.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=255)
    return m


def arc(c, cx, cy, r, start, end, width):
    """A circular arc (angles in degrees, clockwise from the +x axis, screen y down)."""
    steps = max(8, int(abs(end - start) / 4))
    pts = [
        (
            cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
            cy + r * math.sin(math.radians(start + (end - start) * i / steps)),
        )
        for i in range(steps + 1)
    ]
    return stroke(c, pts, width)


def star_points(cx, cy, r_out, r_in, points=5, rotation=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(c, cx, cy, r_out, r_in, points=5, rotation=-90):
    return polygon(c, star_points(cx, cy, r_out, r_in, points, rotation))


def _inset(points, r):
    """The polygon with every edge moved inwards by r (its vertices recomputed)."""
    n = len(points)
    area = sum(
        points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n)
    )
    sign = 1.0 if area > 0 else -1.0
    out = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        lines = []
        for a, b in ((p0, p1), (p1, p2)):
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy) or 1.0
            nx, ny = -dy / length * sign, dx / length * sign
            lines.append(((a[0] + nx * r, a[1] + ny * r), (dx, dy)))
        (q1, d1), (q2, d2) = lines
        den = d1[0] * d2[1] - d1[1] * d2[0]
        if abs(den) < 1e-9:
            out.append((p1[0] + q1[0] - p0[0], p1[1] + q1[1] - p0[1]))  # Straight on: just move the vertex
            continue
        t = ((q2[0] - q1[0]) * d2[1] - (q2[1] - q1[1]) * d2[0]) / den
        out.append((q1[0] + d1[0] * t, q1[1] + d1[1] * t))
    return out


def rounded_polygon(c, points, r):
    """A polygon whose convex corners are rounded with radius r: the polygon moved in by r
    and widened again by a disc of radius r."""
    inner = _inset(points, r)
    m = polygon(c, inner)
    return union(m, stroke(c, inner, 2 * r, closed=True))


def heart(c, cx, cy, size):
    s = size / 2
    m = circle(c, cx - s * 0.5, cy - s * 0.25, s * 0.52)
    m = union(m, circle(c, cx + s * 0.5, cy - s * 0.25, s * 0.52))
    return union(
        m, polygon(c, [(cx - s * 0.98, cy - s * 0.08), (cx + s * 0.98, cy - s * 0.08), (cx, cy + s * 0.95)])
    )


@functools.lru_cache(maxsize=None)
def _font(size):
    return ImageFont.truetype(FONT_BOLD, size)


def font(size):
    return _font(max(1, round(size)))


def text(c, x, y, s, size, anchor="mm"):
    """Text at (x, y) with a PIL anchor ("mm" centre, "lm" left middle, "rm" right middle)."""
    m = c.blank()
    ImageDraw.Draw(m).text((c.px(x), c.px(y)), s, font=font(c.px(size)), fill=255, anchor=anchor)
    return m


def text_width(s, size):
    return font(size).getlength(s)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def subtract(a, b):
    return ImageChops.subtract(a, b)


def grow(c, m, r):
    """The mask widened by about r pixels, with rounded corners."""
    blurred = m.filter(ImageFilter.GaussianBlur(c.px(r) / 2))
    return blurred.point(lambda v: 0 if v < 3 else 255 if v > 9 else (v - 3) * 255 // 6)


def moved(c, m, dx, dy):
    out = c.blank()
    out.paste(m, (round(c.px(dx)), round(c.px(dy))))
    return out


def blur(c, m, r):
    return m.filter(ImageFilter.GaussianBlur(c.px(r)))


# [SECTION] Fills


def vgradient(c, top, bottom, y0=0.0, y1=None):
    """An RGBA image of the canvas size running from top (at y0 and above) to bottom (at y1 and below)."""
    y1 = c.h if y1 is None else y1
    a0, a1 = c.px(y0), max(c.px(y0) + 1, c.px(y1))
    column = Image.new("L", (1, c.size[1]))
    column.putdata([round(255 * min(1.0, max(0.0, (y - a0) / (a1 - a0)))) for y in range(c.size[1])])
    t = column.resize(c.size, Image.NEAREST)
    return Image.composite(Image.new("RGBA", c.size, rgba(bottom)), Image.new("RGBA", c.size, rgba(top)), t)


def radial(c, cx, cy, r, inner, outer):
    """An RGBA image: inner colour at (cx, cy) fading to outer at radius r and beyond."""
    g = Image.radial_gradient("L").resize((round(c.px(2 * r)),) * 2, Image.BILINEAR)
    t = Image.new("L", c.size, 255)
    t.paste(g, (round(c.px(cx - r)), round(c.px(cy - r))))
    return Image.composite(Image.new("RGBA", c.size, rgba(outer)), Image.new("RGBA", c.size, rgba(inner)), t)
