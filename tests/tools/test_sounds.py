"""The sound effects are short, mono, click-free at both ends and equally loud.

Each mp3 is decoded with lame; the suite is skipped when lame is not installed."""

import os
import shutil
import subprocess
import tempfile
import unittest
import wave

import assettest
from assetgen import sounds

NAMES = ["do", "drop", "get"] + [str(n) for n in range(12)]
MAX_SECONDS = 0.6
EDGE = 16  # Samples at each end (a third of a millisecond) that must be near silence
EDGE_LEVEL = 0.02  # Of full scale
LOUDNESS_SPREAD_DB = 3.0


def decode(path, tmp):
    out = os.path.join(tmp, os.path.basename(path) + ".wav")
    subprocess.run(["lame", "--quiet", "--decode", path, out], check=True)
    with wave.open(out, "rb") as w:
        raw = w.readframes(w.getnframes())
        samples = [
            int.from_bytes(raw[i : i + 2], "little", signed=True) / 32768 for i in range(0, len(raw), 2)
        ]
        return w.getnchannels(), w.getframerate(), samples


class Sounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("lame"):
            raise unittest.SkipTest("lame is not installed; the mp3 files cannot be decoded")
        cls.tmp = tempfile.mkdtemp(prefix="sounds-")
        cls.decoded = {name: decode(assettest.asset("sound/%s.mp3" % name), cls.tmp) for name in NAMES}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_short_mono_and_silent_at_both_ends(self):
        for name, (channels, rate, samples) in self.decoded.items():
            with self.subTest(sound=name):
                self.assertEqual(channels, 1)
                self.assertLess(len(samples) / rate, MAX_SECONDS)
                self.assertGreater(max(abs(v) for v in samples), 0.1, "silent")
                self.assertLess(max(abs(v) for v in samples[:EDGE]), EDGE_LEVEL, "clicks at the start")
                self.assertLess(max(abs(v) for v in samples[-EDGE:]), EDGE_LEVEL, "clicks at the end")

    def test_equally_loud_without_clipping(self):
        levels = {name: sounds.loudness_db(samples) for name, (_, _, samples) in self.decoded.items()}
        for name, (_, _, samples) in self.decoded.items():
            with self.subTest(sound=name):
                self.assertLess(max(abs(v) for v in samples), 0.99, "clipped")
        self.assertLessEqual(max(levels.values()) - min(levels.values()), LOUDNESS_SPREAD_DB, levels)


if __name__ == "__main__":
    assettest.run()
