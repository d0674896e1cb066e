#!/usr/bin/python3
"""Regenerates every file under assets/ (or under --out DIR): pictures, sounds, fonts
and data tables. Running it twice gives byte-identical files.

    /usr/bin/python3 tools/make_assets.py [--out DIR] [--only KIND ...]

Needs Python 3 with PIL, the Debian fonts-nanum package and lame (for the sounds).

How the fixed shapes of the catalogue ("BlockTable.txt") were worked out
------------------------------------------------------------------------
The game stores shape s as table[s][x][y] (x the column from the left, y the row from
the bottom) and turns a shape a quarter turn clockwise with new[y][4 - x] = old[x][y]:
the cell at (x, y) moves to (y, 4 - x). Undoing one turn therefore takes a wanted cell
(X, Y) back to (4 - Y, X). Only a shape's cells up to a shift matter, because the player
drags the piece to the place.

- Title piece, shape 20, turned once, must fill the eight empty squares in the middle of
  the title pattern: the 3 x 3 block of columns and rows 3 to 5 without its top-right
  square (5, 5). Taking that block as (X, Y) in 0..2 without (2, 2) back by one turn
  gives the cells (4 - Y, X): x in 2..4, y in 0..2 without (4 - 2, 2) = (2, 2), that is,
  shifted to the corner, the 3 x 3 block without its top-left square. Shape 20 is that.
- First tutorial piece, shape 2, is dealt unturned and must cover row 2, columns 6 to 8
  exactly (the three empty squares of that row): a lying bar of three.
- Second tutorial piece, shape 6, is turned once clockwise in step 1 and must then fill
  the empty squares of columns 2 and 3, rows 5 to 7: (2, 5), (3, 5), (2, 6), (2, 7),
  (3, 7) (square (3, 6) holds a block), which fills rows 5, 6 and 7. Shifted to the
  corner these are (0, 0), (1, 0), (0, 1), (0, 2), (1, 2), a C open to the right. Back
  by one turn they become (4, 0), (3, 0), (4, 1), (2, 0), (2, 1): the bottom row of
  three with a cell above each end, a cup open upwards. Shape 6 is that cup.
- Third tutorial piece, shape 13, is turned once at the deal but is never placed as it
  is: step 1 turns it once more either way and step 4 makes it a single cell, which
  step 5 drops on (4, 3). Any shape fits there; a long L of five cells keeps it in its
  size class.
The dealing classes take the shape index ranges 0, 1-3, 4-8, 9-13 and 14-18; their cell
counts grow from class to class (1; 2-3; 4-5; 5; 6-9), and the cup (5 cells) sits in
the class 4-8 as the tutorial needs.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from assetgen import blocks, data, desktop, items, screen, sounds, tutorial, web, windows  # noqa: E402

KINDS = {
    "pictures": [blocks.build, screen.build, items.build, windows.build, tutorial.build, desktop.build, web.build],
    "sounds": [sounds.build],
    "fonts": [data.build_fonts],
    "data": [data.build],
}

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument(
        "--out", default=ASSETS, help="folder to write into (default: the repository's assets/)"
    )
    parser.add_argument(
        "--only", choices=sorted(KINDS), action="append", help="write only these kinds of files"
    )
    args = parser.parse_args()
    kinds = args.only or sorted(KINDS)
    if "sounds" in kinds and not sounds.available():
        parser.error("lame is needed for the sounds (apt-get install lame)")
    count = 0
    for kind in kinds:
        for build in KINDS[kind]:
            count += len(build(args.out))
    print("wrote %d files under %s" % (count, args.out))


if __name__ == "__main__":
    main()
