"""Shared bits of the asset tests: where things are, and a runner whose exit code tells
CTest about skipped suites (77 when every case was skipped)."""

import os
import sys
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(REPO, "assets")
TOOLS = os.path.join(REPO, "tools")
MAKE_ASSETS = os.path.join(TOOLS, "make_assets.py")
SKIP = 77

sys.path.insert(0, TOOLS)


def asset(rel):
    return os.path.join(ASSETS, rel)


def run():
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped and result.testsRun <= len(result.skipped):
        sys.exit(SKIP)
    sys.exit(0)
