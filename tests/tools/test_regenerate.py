"""Running the asset tool again reproduces the committed assets byte for byte.

    test_regenerate.py           pictures, fonts and data files
    test_regenerate.py --sounds  the sounds; skipped when lame is not installed"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import assettest

SOUNDS = "--sounds" in sys.argv
if SOUNDS:
    sys.argv.remove("--sounds")
KINDS = ["sounds"] if SOUNDS else ["pictures", "fonts", "data"]


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


class Regenerate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if SOUNDS and not shutil.which("lame"):
            raise unittest.SkipTest("lame is not installed; the sounds cannot be regenerated")
        cls.tmp = tempfile.mkdtemp(prefix="assets-")
        only = [arg for kind in KINDS for arg in ("--only", kind)]
        subprocess.run([sys.executable, assettest.MAKE_ASSETS, "--out", cls.tmp] + only, check=True)
        cls.made = files_under(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_every_file_is_identical(self):
        self.assertTrue(self.made, "the tool wrote nothing")
        for rel in self.made:
            with self.subTest(file=rel):
                self.assertTrue(os.path.isfile(assettest.asset(rel)), "not committed under assets/")
                self.assertTrue(
                    filecmp.cmp(os.path.join(self.tmp, rel), assettest.asset(rel), shallow=False),
                    "differs from the committed file: run tools/make_assets.py",
                )

    def test_no_stale_files(self):
        """Every committed file of these kinds is still made by the tool."""
        mine = [rel for rel in files_under(assettest.ASSETS) if rel.startswith("sound/") == SOUNDS]
        stale = sorted(set(mine) - set(self.made))
        self.assertEqual(stale, [], "committed files the tool no longer makes")


if __name__ == "__main__":
    assettest.run()
