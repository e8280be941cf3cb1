# SPDX-License-Identifier: GPL-3.0-or-later
"""How a script of the wine tests runs its one case: skipped (exit code 77) where wine or a program it needs is
missing, refused without the X display it needs, then the case's unittest run in a work folder of its own."""

import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import wine_prefix  # noqa: E402

SKIP = 77


def run(test_name, needed_files, work, needs_display):
    """needed_files: (path, what builds it) pairs. Returns the script's exit code: 0 when the case holds."""
    for path, builder in needed_files:
        if not Path(path).is_file():
            print(f"{test_name}: skipped, {path} is not built ({builder})")
            return SKIP
    if not wine_prefix.wine_found():
        print(f"{test_name}: skipped, wine is not installed (Debian packages wine, wine64)")
        return SKIP
    if needs_display and not os.environ.get("DISPLAY"):
        print(f"{test_name}: DISPLAY is not set; run it inside xharness.py", file=sys.stderr)
        return 2
    Path(work).mkdir(parents=True, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0]], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1
