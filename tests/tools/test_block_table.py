"""The shape catalogue "BlockTable.txt", read exactly as the game reads it, holds the
pieces its title and tutorial scripts need, and its dealing classes grow in size."""

import unittest

import assettest

SHAPES = 32

# The title pattern: '#' a block, '.' an empty square; row 9 at the top, column 0 at the left.
TITLE = [
    "...###....",
    "...###....",
    "...###....",
    "...###....",
    "###..#####",
    "###...####",
    "###...####",
    "...###....",
    "...###....",
    "...###....",
]

# The tutorial board, same notation.
TUTORIAL = [
    "....#.....",
    "....#.....",
    "##..######",
    "##.#######",
    "##..######",
    "....#.....",
    "####.#####",
    "######...#",
    "....#.....",
    "....#.....",
]

SIZE_CLASSES = [(0, 0), (1, 3), (4, 8), (9, 13), (14, 18)]


def read_table(raw):
    """As the game loads it: every byte but '0' and '1' is skipped; y runs fastest, then x, then the shape."""
    table = [[[0] * 5 for _ in range(5)] for _ in range(SHAPES)]
    position = 0
    for byte in raw:
        if byte not in b"01":
            continue
        if position < SHAPES * 25:
            s, rest = divmod(position, 25)
            x, y = divmod(rest, 5)
            table[s][x][y] = 1 if byte == ord("1") else 0
        position += 1
    return table, position


def turn(shape):
    """The game's quarter turn: new[y][4 - x] = old[x][y]."""
    new = [[0] * 5 for _ in range(5)]
    for x in range(5):
        for y in range(5):
            new[y][4 - x] = shape[x][y]
    return new


def cells(shape):
    return {(x, y) for x in range(5) for y in range(5) if shape[x][y]}


def normalised(points):
    """The cells shifted so that the smallest x and y are 0: a shape up to where it is dropped."""
    x0 = min(x for x, _ in points)
    y0 = min(y for _, y in points)
    return {(x - x0, y - y0) for x, y in points}


def empty_squares(board, columns, rows):
    return {(x, y) for x in columns for y in rows if board[9 - y][x] == "."}


class BlockTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(assettest.asset("BlockTable.txt"), "rb") as f:
            cls.table, cls.digits = read_table(f.read())

    def test_holds_exactly_32_connected_shapes(self):
        self.assertEqual(self.digits, SHAPES * 25)
        for s, shape in enumerate(self.table):
            with self.subTest(shape=s):
                points = cells(shape)
                self.assertTrue(points, "empty shape")
                seen, todo = set(), [next(iter(points))]
                while todo:
                    x, y = todo.pop()
                    if (x, y) in seen or (x, y) not in points:
                        continue
                    seen.add((x, y))
                    todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
                self.assertEqual(seen, points, "cells not joined side by side")

    def test_title_piece_turned_once_fills_the_empty_centre(self):
        centre = empty_squares(TITLE, range(3, 6), range(3, 6))
        self.assertEqual(len(centre), 8)
        self.assertEqual(normalised(cells(turn(self.table[20]))), normalised(centre))

    def test_tutorial_pieces_fit_their_targets(self):
        cases = [
            ("step 0: shape 2 unturned into row 2, columns 6-8", 2, 0, range(6, 9), range(2, 3)),
            ("step 2: shape 6 turned once into columns 2-3, rows 5-7", 6, 1, range(2, 4), range(5, 8)),
        ]
        for name, index, turns, columns, rows in cases:
            with self.subTest(name):
                shape = self.table[index]
                for _ in range(turns):
                    shape = turn(shape)
                self.assertEqual(normalised(cells(shape)), normalised(empty_squares(TUTORIAL, columns, rows)))

    def test_size_classes_grow(self):
        sizes = [[len(cells(self.table[s])) for s in range(lo, hi + 1)] for lo, hi in SIZE_CLASSES]
        for k in range(len(sizes) - 1):
            with self.subTest(classes=(SIZE_CLASSES[k], SIZE_CLASSES[k + 1])):
                self.assertLessEqual(max(sizes[k]), min(sizes[k + 1]))
                self.assertLess(sum(sizes[k]) / len(sizes[k]), sum(sizes[k + 1]) / len(sizes[k + 1]))


if __name__ == "__main__":
    assettest.run()
