# SPDX-License-Identifier: GPL-3.0-or-later
"""The portable program's .tar.xz as a technician meets it on a USB stick: one folder holding the program, its
icon, its licence and copyright, and the program run from where it was unpacked, on an X server (the end-to-end
suite's fixed-display case: its window placed, its end on SIGTERM with exit code 0).

    python3 test_archive.py --packages build/portable/packages

Exits 77 (skipped) when the archive has not been built or no X server can be started.
"""

import argparse
import os
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

SKIP = 77
E2E = Path(__file__).resolve().parents[1] / "e2e"
CONTENTS = {"projectile-lab", "projectile-lab-256.png", "LICENSE", "copyright"}

ARCHIVE = None


class ArchiveTest(unittest.TestCase):

    def test_one_folder_that_runs_where_it_is_unpacked(self):
        with tarfile.open(ARCHIVE) as archive:
            names = archive.getnames()
            folder = ARCHIVE.name[:-len(".tar.xz")]
            self.assertEqual({name.split("/")[0] for name in names}, {folder})
            self.assertEqual({name.split("/", 1)[1] for name in names if "/" in name}, CONTENTS)
            with tempfile.TemporaryDirectory(prefix="lab-archive-") as unpacked:
                archive.extractall(unpacked)
                program = Path(unpacked, folder, "projectile-lab")
                self.assertTrue(os.access(program, os.X_OK), "the program is not executable")
                result = subprocess.run(
                    [sys.executable, str(E2E / "xharness.py"), "--server", "xvfb", "--size", "1920x1080", "--wm",
                     "openbox", "--timeout", "100", "--", sys.executable, str(E2E / "lab_program_e2e.py"),
                     str(program), "FixedDisplay"],
                    cwd=unpacked, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=150)
                if result.returncode == SKIP:
                    self.skipTest("no X server can be started here")
                self.assertEqual(result.returncode, 0, result.stdout[-4000:])


def main():
    global ARCHIVE
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--packages", type=Path, required=True)
    args, rest = parser.parse_known_args()
    found = sorted(args.packages.glob("projectile-lab-*-linux-x86_64.tar.xz"))
    if not found:
        print(f"test_archive: skipped, no archive in {args.packages} (scripts/portable)", file=sys.stderr)
        return SKIP
    ARCHIVE = found[-1]
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        return 1
    return SKIP if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main())
