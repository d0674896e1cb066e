"""The nine block pictures stay apart for players with protanopia or deuteranopia.

Each picture is seen through the simulation of Machado, Oliveira and Fernandes (2009,
severity 1.0, applied to linear RGB) and compared pixel by pixel in CIELAB. Two pictures
count as different when at least MIN_SHARE of their pixels differ by more than
DELTA_E: a difference anyone sees at a glance. The colours alone do not pass this: the
same blocks drawn without their marks have pairs (teal and pink, indigo and violet...)
that fall together, which the last case checks, so the marks are what keeps them apart.
"""

import itertools
import unittest

from PIL import Image

import assettest
from assetgen import blocks

PROTANOPIA = [
    [0.152286, 1.052583, -0.204868],
    [0.114503, 0.786281, 0.099216],
    [-0.003882, -0.048116, 1.051998],
]
DEUTERANOPIA = [
    [0.367322, 0.860646, -0.227968],
    [0.280085, 0.672501, 0.047413],
    [-0.011820, 0.042940, 0.968881],
]
SIMULATIONS = {"protanopia": PROTANOPIA, "deuteranopia": DEUTERANOPIA}
DELTA_E = 20.0
MIN_SHARE = 0.03
BOARD = (240, 244, 248, 255)  # The pale board plate the blocks lie on


def _linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


LINEAR = [_linear(i) for i in range(256)]


def _lab(rgb, matrix):
    r, g, b = (LINEAR[v] for v in rgb)
    s = [min(1.0, max(0.0, row[0] * r + row[1] * g + row[2] * b)) for row in matrix]
    x = (0.4124 * s[0] + 0.3576 * s[1] + 0.1805 * s[2]) / 0.95047
    y = 0.2126 * s[0] + 0.7152 * s[1] + 0.0722 * s[2]
    z = (0.0193 * s[0] + 0.1192 * s[1] + 0.9505 * s[2]) / 1.08883
    fx, fy, fz = (t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116 for t in (x, y, z))
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def seen(img, matrix):
    flat = Image.new("RGBA", img.size, BOARD)
    flat.alpha_composite(img.convert("RGBA"))
    return [_lab(p, matrix) for p in flat.convert("RGB").getdata()]


def share_different(a, b):
    far = sum(1 for p, q in zip(a, b) if sum((u - v) ** 2 for u, v in zip(p, q)) > DELTA_E**2)
    return far / len(a)


def pairs_too_close(pictures, matrix):
    views = [seen(p, matrix) for p in pictures]
    close = []
    for i, j in itertools.combinations(range(9), 2):
        share = share_different(views[i], views[j])
        if share < MIN_SHARE:
            close.append((i + 1, j + 1, round(share, 3)))
    return close


class BlockColours(unittest.TestCase):
    def test_shipped_blocks_differ_pairwise(self):
        pictures = [Image.open(assettest.asset("Block/B%d.png" % (i + 1))) for i in range(9)]
        for name, matrix in SIMULATIONS.items():
            with self.subTest(simulation=name):
                self.assertEqual(pairs_too_close(pictures, matrix), [], "pairs (B, B, share) that look alike")

    def test_colours_alone_would_not(self):
        """Without the marks some pairs fall together, so the threshold really needs them."""
        plain = [blocks.block_image(i, with_mark=False) for i in range(9)]
        for name, matrix in SIMULATIONS.items():
            with self.subTest(simulation=name):
                self.assertNotEqual(pairs_too_close(plain, matrix), [])


if __name__ == "__main__":
    assettest.run()
