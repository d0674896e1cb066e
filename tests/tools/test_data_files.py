"""The data files read as the game reads them, and the fonts draw every text of them."""

import os
import struct
import unittest

from fontTools.ttLib import TTFont

import assettest

LANGUAGES = ["en", "ko"]
ENTRIES_SHOWN = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15]
FONTS = ["ZawgyiOne2008.ttf", "fonts/system.ttf"]
# Besides the table's texts the game draws numbers and the store's "-20", "-30", "-50".
EXTRA_CHARACTERS = "0123456789-"


def text_lines(lang):
    """Entries 1 to 21 as the game splits them: CR dropped, LF ends a line."""
    with open(assettest.asset("DataSheet/data/%s.data" % lang), "rb") as f:
        raw = f.read()
    return raw, raw.replace(b"\r", b"").split(b"\n")[:21]


class DataSheet(unittest.TestCase):
    def test_block_rate_row_one_holds_six_weights(self):
        with open(assettest.asset("DataSheet/blockRate.dat"), "rb") as f:
            sheet = f.read()
        (records,) = struct.unpack_from("<h", sheet, 0)
        self.assertGreaterEqual(records, 1)
        (row_start,) = struct.unpack_from("<i", sheet, 4)  # goOffset(1)
        self.assertGreaterEqual(row_start, 8, "row 1 overlaps the row table")
        self.assertLessEqual(row_start + 12, len(sheet), "row 1 runs past the end of the file")
        weights = struct.unpack_from("<6h", sheet, row_start)
        self.assertTrue(all(w >= 0 for w in weights), weights)
        self.assertEqual(sum(weights), 100, "the deal draws 0..100 against these weights")


class TextTables(unittest.TestCase):
    def test_each_language_has_21_lines_with_the_shown_entries(self):
        for lang in LANGUAGES:
            with self.subTest(lang=lang):
                raw, lines = text_lines(lang)
                self.assertNotIn(b"\r", raw)
                self.assertGreaterEqual(raw.count(b"\n"), 21, "fewer than 21 complete lines")
                raw.decode("utf-8")
                for entry in ENTRIES_SHOWN:
                    self.assertTrue(lines[entry - 1].strip(), "entry %d is empty" % entry)

    def test_fonts_cover_every_character(self):
        needed = set(EXTRA_CHARACTERS)
        for lang in LANGUAGES:
            needed |= set("".join(line.decode("utf-8") for line in text_lines(lang)[1]))
        needed.discard(" ")
        for rel in FONTS:
            with self.subTest(font=rel):
                cmap = TTFont(assettest.asset(rel)).getBestCmap()
                self.assertEqual(sorted(ch for ch in needed if ord(ch) not in cmap), [])

    def test_fonts_carry_no_reserved_name(self):
        """A cut-down face is a modified version: its licence keeps the original's names to it."""
        for rel in FONTS:
            with self.subTest(font=rel):
                names = [str(n) for n in TTFont(assettest.asset(rel))["name"].names]
                self.assertEqual([n for n in names if "nanum" in n.lower()], [])

    def test_fonts_ship_with_their_licence(self):
        for rel in FONTS:
            with self.subTest(font=rel):
                with open(assettest.asset(os.path.splitext(rel)[0] + "-OFL.txt"), encoding="utf-8") as f:
                    self.assertIn("SIL OPEN FONT LICENSE", f.read().upper())


if __name__ == "__main__":
    assettest.run()
