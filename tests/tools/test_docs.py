"""The documents read on a screen: no line of a Markdown file of the repository runs past
100 columns (wide tables are written as lists instead)."""

import os
import sys
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
WIDEST = 100
SKIPPED = {".git", "node_modules"}


def documents():
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = [d for d in subfolders if d not in SKIPPED and not d.startswith("build")]
        for name in files:
            if name.endswith(".md"):
                yield os.path.join(folder, name)


class Documents(unittest.TestCase):
    def test_no_line_is_wider_than_a_screen(self):
        wide = []
        for path in documents():
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if len(line.rstrip("\n")) > WIDEST:
                        wide.append("%s:%d (%d columns)" % (os.path.relpath(path, ROOT), number, len(line) - 1))
        self.assertEqual(wide, [], "lines wider than %d columns" % WIDEST)


if __name__ == "__main__":
    unittest.main()
