"""The data files: the shape catalogue, the dealing weights, the text tables and the fonts."""

import io
import os
import struct

# [SECTION] Shape catalogue

# Each shape as a picture, top row first ('#' a cell); it is stored from the bottom-left
# corner of the 5 x 5 matrix. Dealing classes: 0 | 1-3 | 4-8 | 9-13 | 14-18 (growing).
SHAPES = [
    ["#"],  # 0 single cell
    ["##"],  # 1 domino
    ["###"],  # 2 bar of three, lying (first tutorial piece)
    ["#.", "##"],  # 3 small corner
    ["####"],  # 4 bar of four
    ["##", "##"],  # 5 square of four
    ["#.#", "###"],  # 6 cup opening upwards (second tutorial piece)
    ["###", ".#."],  # 7 T
    ["#.", "#.", "##"],  # 8 L
    ["#####"],  # 9 bar of five
    ["#..", "#..", "###"],  # 10 big corner
    ["##", "##", "#."],  # 11 P
    ["###", ".#.", ".#."],  # 12 tall T
    ["#.", "#.", "#.", "##"],  # 13 long L (third tutorial piece)
    ["###", "###"],  # 14 block of six
    ["###", "###", "###"],  # 15 square of nine
    ["#..", "#..", "#..", "###"],  # 16 long corner
    ["##.", "###", "###"],  # 17 square of nine without a corner
    ["#...", "#...", "#...", "####"],  # 18 huge corner
    [".##", "##."],  # 19 S
    [".##", "###", "###"],  # 20 title piece
    ["##.", ".##"],  # 21 Z
    [".#", ".#", "##"],  # 22 J
    ["##", "##", ".#"],  # 23 mirrored P
    [".#", ".#", ".#", "##"],  # 24 long J
    [".#.", "###", ".#."],  # 25 plus
    ["##..", ".###"],  # 26 N
    ["#..", "##.", ".##"],  # 27 W
    [".#", "##", ".#", ".#"],  # 28 Y
    ["####", "####"],  # 29 block of eight
    [".##", "##.", ".#."],  # 30 F
    ["##.", ".#.", ".##"],  # 31 Z of five
]

SIZE_CLASSES = [(0, 0), (1, 3), (4, 8), (9, 13), (14, 18)]


def shape_matrix(picture):
    """The picture as matrix[x][y], x from the left and y from the bottom."""
    m = [[0] * 5 for _ in range(5)]
    for row, line in enumerate(reversed(picture)):
        for x, ch in enumerate(line):
            m[x][row] = 1 if ch == "#" else 0
    return m


def block_table_text():
    """One shape per line: five groups of five digits, column 0 first, each from row 0 up."""
    lines = []
    for picture in SHAPES:
        m = shape_matrix(picture)
        lines.append(" ".join("".join(str(m[x][y]) for y in range(5)) for x in range(5)))
    return "\n".join(lines) + "\n"


# [SECTION] Dealing weights

# The level-1 weights of the six size classes: the deal starts as level 1 plays.
START_WEIGHTS = [10, 25, 30, 20, 10, 5]


def block_rate_sheet():
    """A data sheet of one record: the record count, two unread bytes, the start of row 1
    and row 1 itself, six signed 16-bit weights (all little-endian)."""
    row_start = 8
    return struct.pack("<hhi", 1, 0, row_start) + struct.pack("<6h", *START_WEIGHTS)


# [SECTION] Text tables

# Lines 1 to 21 of each language file. The screens read lines 3 to 11, 13 and 15:
# 3 best, 4 score, 5 jewel captions; 6 pause, 7 game over, 8 store titles; 9 to 11 the
# item names; 13 the review title; 15 the options title and the review's close button.
TEXTS = {
    "en": [
        "Oxbow Blocks",
        "Drop the block into the middle",
        "BEST",
        "SCORE",
        "JEWEL",
        "PAUSE",
        "GAME OVER",
        "STORE",
        "Rotate",
        "Bomb",
        "Single",
        "Not enough jewels",
        "Enjoying the game?",
        "Rate us and get 5 jewels!",
        "MENU",
        "Sound",
        "Watch a video for 5 jewels",
        "More games",
        "Retry",
        "Home",
        "Resume",
    ],
    "ko": [
        "옥스보 블록",
        "블록을 가운데에 놓으세요",
        "최고",
        "점수",
        "보석",
        "일시 정지",
        "게임 오버",
        "상점",
        "회전",
        "폭탄",
        "한 칸",
        "보석이 부족해요",
        "게임이 즐거우세요?",
        "평가하고 보석 5개 받기!",
        "메뉴",
        "소리",
        "영상 보고 보석 5개 받기",
        "다른 게임",
        "다시 하기",
        "처음으로",
        "계속하기",
    ],
}


def text_file(lang):
    return "".join(line + "\n" for line in TEXTS[lang]).encode("utf-8")


# [SECTION] Fonts

# One openly licensed face serves both fonts: it covers Latin and every Hangul syllable.
# The game keeps only what it draws: every character of the text tables, and printable
# ASCII for the numbers ("0".."9", the store's "-20") and any Latin text: about 40 KB
# in place of the face's 1 MB of 15,000 glyphs.
FONT_SOURCE = "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"
FONT_COPYRIGHT = "/usr/share/doc/fonts-nanum/copyright"
FONT_FILES = ["ZawgyiOne2008.ttf", "fonts/system.ttf"]
# A modified version may not carry the face's reserved names (its licence, section 3).
FONT_FAMILY = "Oxbow Round"
FONT_STYLE = "Bold"


def font_characters():
    """Every character the fonts must draw, as code points."""
    shown = {ord(ch) for lines in TEXTS.values() for line in lines for ch in line}
    return sorted(shown | set(range(0x20, 0x7F)))


def subset_font():
    """The face cut down to font_characters() and renamed, as bytes; the same bytes on
    every run (the font's own timestamps are kept)."""
    from fontTools import subset  # Only the font step needs fonttools

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    font = subset.load_font(FONT_SOURCE, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=font_characters())
    subsetter.subset(font)
    # Every name record that spells the face's name gets ours.
    names = {
        1: FONT_FAMILY,
        3: "%s %s" % (FONT_FAMILY, FONT_STYLE),
        4: "%s %s" % (FONT_FAMILY, FONT_STYLE),
        6: "%s-%s" % (FONT_FAMILY.replace(" ", ""), FONT_STYLE),
        16: FONT_FAMILY,
    }
    table = font["name"]
    table.names = [n for n in table.names if n.nameID != 7]  # The trademark notice names the face
    for record in table.names:
        if record.nameID in names:
            record.string = names[record.nameID]
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def licence_text(font_file):
    """The provenance of the font file followed by its licence as Debian ships it."""
    with open(FONT_COPYRIGHT, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("License: OFL-1.1"))
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("Files:"))
    body = []
    for line in lines[start + 1 : end]:
        line = line[1:] if line.startswith(" ") else line
        body.append("" if line == "." else line)
    while body and not body[-1].strip():
        body.pop()
    head = [
        "%s is \"%s %s\", a modified version of NanumSquareRound Bold by" % (os.path.basename(font_file), FONT_FAMILY, FONT_STYLE),
        "NAVER Corporation: cut down to the characters the game shows, renamed as the",
        "licence asks of a modified version, and saved under the file name the game",
        "loads. It is licensed under the SIL Open Font License, Version 1.1:",
        "",
    ]
    return "\n".join(head + body) + "\n"


def licence_path(font_file):
    return os.path.splitext(font_file)[0] + "-OFL.txt"


# [SECTION] Writing


def _write(out, rel, data):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return rel


def build(out):
    written = [
        _write(out, "BlockTable.txt", block_table_text().encode("ascii")),
        _write(out, "DataSheet/blockRate.dat", block_rate_sheet()),
    ]
    for lang in sorted(TEXTS):
        written.append(_write(out, "DataSheet/data/%s.data" % lang, text_file(lang)))
    return written


def build_fonts(out):
    face = subset_font()
    written = []
    for rel in FONT_FILES:
        written.append(_write(out, rel, face))
        written.append(_write(out, licence_path(rel), licence_text(rel).encode("utf-8")))
    return written
