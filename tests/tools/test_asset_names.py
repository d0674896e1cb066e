"""Every asset file the game's code names exists under assets/.

The C++ sources under src/ are scanned for string literals (comments are left out) that
name asset files. Format patterns are expanded over the numbers the game uses with them;
bare sound names are looked up under "sound/", where the sound manager plays them from.
"""

import os
import re
import unittest

import assettest

EXTENSION = re.compile(r"\.(png|mp3|ttf|txt|dat|data)$")
SPECIFIER = re.compile(r"%0?\d*d|%s")
# Files the game writes rather than reads.
WRITTEN = {"captured_image.png", "instantuniquekey.txt"}
# Numbers each format pattern is used with, by a part of its text.
RANGES = [
    ("Block/B", range(1, 10)),
    ("item/it", range(1, 5)),
    ("tutorial_blink/", range(1, 7)),
    ("effect/eff", range(1, 5)),
    (".mp3", range(0, 12)),
]


def string_literals(source):
    """The string literals of C++ source, with comments, character literals and raw
    strings handled; escapes are kept as written."""
    out, i, n = [], 0, len(source)
    while i < n:
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif source.startswith('R"', i) and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            open_paren = source.find("(", i + 2)
            delimiter = source[i + 2 : open_paren]
            end = source.find(")" + delimiter + '"', open_paren)
            out.append(source[open_paren + 1 : end])
            i = end + len(delimiter) + 2
        elif source[i] in "\"'":
            quote, j = source[i], i + 1
            while j < n and source[j] != quote:
                j += 2 if source[j] == "\\" else 1
            if quote == '"':
                out.append(source[i + 1 : j])
            i = j + 1
        else:
            i += 1
    return out


def asset_path(text):
    """Where a name lies under assets/: the sound manager plays bare sound names from "sound/"."""
    return text if "/" in text or not text.endswith(".mp3") else "sound/" + text


def asset_names(literals):
    """Names of asset files among the literals: (name as written, paths it stands for, or
    None for a pattern of unknown use)."""
    found = []
    for text in literals:
        if not EXTENSION.search(text) or text.startswith(".") or text in WRITTEN:
            continue
        path = asset_path(text)
        if not SPECIFIER.search(path):
            found.append((text, [path]))
            continue
        numbers = next((r for key, r in RANGES if key in path), None)
        if numbers is None or "%s" in path:
            found.append((text, None))
        else:
            found.append((text, [SPECIFIER.sub(lambda m, k=k: m.group(0) % k, path) for k in numbers]))
    return found


def pattern_matches(text):
    """True when some asset file matches a pattern, any text standing for its specifiers."""
    rx = re.compile("^" + ".+".join(re.escape(part) for part in SPECIFIER.split(asset_path(text))) + "$")
    for folder, _, names in os.walk(assettest.ASSETS):
        for name in names:
            if rx.match(os.path.relpath(os.path.join(folder, name), assettest.ASSETS)):
                return True
    return False


def game_sources():
    for folder, _, names in os.walk(os.path.join(assettest.REPO, "src")):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


FIXTURE = r"""
// "Block/old.png" in a comment is not a name
/* nor "block.png" here */
auto a = sprite("Block/B%d.png", colour + 1);
char q = '"';
auto b = std::string("item/it%02don.png");
play("drop.mp3"); play(fmt("%d.mp3", n));
auto c = R"(BG.png)";
auto d = std::string("DataSheet/data/") + code + ".data";
write("captured_image.png"); label("say \"hi\".png");
"""


class Scanner(unittest.TestCase):
    def test_fixture(self):
        names = dict(asset_names(string_literals(FIXTURE)))
        self.assertEqual(
            sorted(names),
            sorted(
                ["Block/B%d.png", "item/it%02don.png", "drop.mp3", "%d.mp3", "BG.png", 'say \\"hi\\".png']
            ),
        )
        self.assertEqual(names["Block/B%d.png"][0], "Block/B1.png")
        self.assertEqual(names["Block/B%d.png"][-1], "Block/B9.png")
        self.assertEqual(names["item/it%02don.png"], ["item/it%02don.png" % k for k in range(1, 5)])
        self.assertEqual(names["drop.mp3"], ["sound/drop.mp3"])
        self.assertEqual(names["%d.mp3"], ["sound/%d.mp3" % k for k in range(12)])


class GameAssets(unittest.TestCase):
    def test_every_named_asset_exists(self):
        for source in game_sources():
            with open(source, encoding="utf-8", errors="replace") as f:
                names = asset_names(string_literals(f.read()))
            for text, paths in names:
                with self.subTest(source=os.path.relpath(source, assettest.REPO), name=text):
                    if paths is None:
                        self.assertTrue(pattern_matches(text), "no asset matches this pattern of unknown use")
                    else:
                        missing = [p for p in paths if not os.path.isfile(assettest.asset(p))]
                        self.assertEqual(missing, [], "missing under assets/")

    def test_engine_system_font_exists(self):
        """The engine draws system-font labels with this font from the assets."""
        self.assertTrue(os.path.isfile(assettest.asset("fonts/system.ttf")))


if __name__ == "__main__":
    assettest.run()
