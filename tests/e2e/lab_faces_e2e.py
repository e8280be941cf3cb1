# SPDX-License-Identifier: GPL-3.0-or-later
"""The program built with its faces compiled in (as -DLAB_BUNDLE_FONTS=ON builds it) shows the same pixels as
the ordinary program, on every page, with the entry's context menu open and with the message box open: once with
the machine's fonts, and once where fontconfig knows no face but DejaVu, where the ordinary program would draw in
DejaVu. The ordinary program runs with the machine's fonts and is the reference.

    xharness.py --server xvfb --size 1920x1080 --wm openbox -- python3 lab_faces_e2e.py PROGRAM BUNDLED_PROGRAM
"""

import os
import signal
import sys
import tempfile
import unittest
from pathlib import Path

import lab_e2e
import lab_driver as lab

SCREEN = (1920, 1080)  # [px] Xvfb's one mode: the window is centred on it
BUNDLED_PROGRAM = None


def screens(test, program, env=None):
    """{what: lab_e2e.Image} of the whole screen: each page, the entry's context menu, the message box."""
    seen = {}
    run = lab.Lab(test, [program], env=env)
    run.wait_placed(lab.centred_position(SCREEN))
    for page in ("title", "theory", "questions", "experiment"):
        run.click_button(lab.PAGE_BUTTON_TOPS[page])
        run.wait_page(page)
        seen[f"{page} page"] = lab.stable_screen()
    before = set(lab_e2e.find_windows(pid=run.program.pid))
    lab_e2e.click(*run.range_panel_point(*lab.box_centre(*lab.RANGE_ENTRY)), button=3)
    menu = lab_e2e.wait_for(lambda: set(lab_e2e.find_windows(pid=run.program.pid)) - before, lab.WAIT,
                            what="the context menu")
    seen["context menu"] = lab.stable_screen()
    lab_e2e.key("Escape")
    lab_e2e.wait_for(lambda: not menu & set(lab_e2e.find_windows(pid=run.program.pid)), lab.WAIT,
                     what="the context menu closed")
    lab_e2e.click(*run.range_panel_point(*lab.box_centre(*lab.THROW_BUTTON)))
    lab_e2e.wait_for_window(name=lab.MESSAGE_BOX_TITLE, pid=run.program.pid, timeout=lab.WAIT)
    seen["message box"] = lab.stable_screen()
    os.kill(run.program.pid, signal.SIGTERM)
    test.assertEqual(run.end(), 0)
    return seen


class BundledFaces(unittest.TestCase):
    reference = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="lab-faces-")
        folder = Path(cls.scratch.name)
        (folder / "fonts.conf").write_text(
            '<?xml version="1.0"?>\n<fontconfig>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n'
            f'  <cachedir>{folder / "cache"}</cachedir>\n</fontconfig>\n')
        cls.dejavu_only = dict(os.environ, FONTCONFIG_FILE=str(folder / "fonts.conf"))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def reference_screens(self):
        if BundledFaces.reference is None:
            BundledFaces.reference = screens(self, lab.PROGRAM)
        return BundledFaces.reference

    def check_same_as_reference(self, env):
        reference = self.reference_screens()
        seen = screens(self, BUNDLED_PROGRAM, env)
        for what, image in reference.items():
            with self.subTest(what):
                differing = sum(1 for y in range(image.height) for x in range(image.width)
                                if image.rgb(x, y) != seen[what].rgb(x, y)) if image.data != seen[what].data else 0
                self.assertEqual(differing, 0, f"{what}: {differing} pixels differ")

    def test_machines_fonts(self):
        self.check_same_as_reference(None)

    def test_only_dejavu_installed(self):
        self.check_same_as_reference(self.dejavu_only)


if __name__ == "__main__":
    lab.PROGRAM = sys.argv.pop(1)
    BUNDLED_PROGRAM = sys.argv.pop(1)
    lab.load_pictures()
    unittest.main(verbosity=2)
