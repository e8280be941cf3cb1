# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks lab_e2e.py against a small Qt window (probe_window) in an Xorg + openbox session, so that the helpers
are known to work before they drive the lab program, and xharness.py's report on a command that outlives its limit.

    xharness.py --server xorg --wm openbox -- python3 lab_e2e_selftest.py PATH/TO/probe_window
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
from pathlib import Path

import lab_e2e
import xharness

PROBE = None


class LabE2eTest(unittest.TestCase):
    def start_probe(self, *args):
        program = lab_e2e.Program(PROBE, *args)
        self.addCleanup(program.stop)
        window = lab_e2e.wait_for_window(name="^lab-e2e-probe$", pid=program.pid, timeout=10.0)
        return program, window

    def test_frame_is_client_area_plus_frame_extents(self):
        _, window = self.start_probe()
        extents = lab_e2e.wait_for(lambda: lab_e2e.frame_extents(window), 5.0, what="_NET_FRAME_EXTENTS")
        left, right, top, bottom = extents
        self.assertGreater(top, bottom, "openbox puts a title bar on top")
        client = lab_e2e.client_geometry(window)
        frame = lab_e2e.frame_geometry(window)
        self.assertEqual((client.width, client.height), (300, 100))
        self.assertEqual(frame, lab_e2e.Rect(client.x - left, client.y - top, client.width + left + right,
                                             client.height + top + bottom))
        self.assertNotEqual(lab_e2e.frame_window(window), window)

    def test_stay_on_top_shows_in_net_wm_state(self):
        cases = [((), False), (("--above",), True)]
        for args, above in cases:
            with self.subTest(args=args):
                _, window = self.start_probe(*args)
                if above:
                    lab_e2e.wait_for(lambda: "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(window), 5.0,
                                     what="_NET_WM_STATE_ABOVE")
                else:
                    self.assertNotIn("_NET_WM_STATE_ABOVE", lab_e2e.net_wm_state(window))

    def test_typed_text_and_return_reach_the_focused_field(self):
        program, window = self.start_probe()
        lab_e2e.activate(window)
        lab_e2e.type_text("8,5 m")
        lab_e2e.key("BackSpace", "BackSpace", "Return")
        self.assertEqual(program.wait_exit(10.0), 0)
        self.assertEqual(program.stdout, "8,5\n")

    def test_click_in_client_coordinates_presses_the_button(self):
        program, window = self.start_probe()
        lab_e2e.activate(window)
        lab_e2e.click_in(window, 60, 65)
        self.assertEqual(program.wait_exit(10.0), 3)

    def test_wait_exit_times_out_while_the_program_runs(self):
        program, _ = self.start_probe()
        with self.assertRaises(TimeoutError):
            program.wait_exit(0.3)
        self.assertTrue(program.running())

    def test_screenshot_covers_the_current_screen(self):
        with tempfile.TemporaryDirectory() as directory:
            size = lab_e2e.screenshot(os.path.join(directory, "screen.png"))
        self.assertEqual(size, lab_e2e.screen_size())


# A test that hangs in a wait of its own while a second thread waits in another.
HANGING_TEST = textwrap.dedent("""
    import threading
    import time

    def waits_in_a_second_thread():
        time.sleep(600)

    def hangs_in_the_main_thread():
        time.sleep(600)

    threading.Thread(target=waits_in_a_second_thread, daemon=True).start()
    hangs_in_the_main_thread()
""")


class XharnessTest(unittest.TestCase):
    LIMIT = 3.0  # [s] the hanging test's session limit

    def test_a_command_past_its_limit_leaves_every_threads_stack_in_the_log(self):
        with tempfile.TemporaryDirectory() as directory:
            script = Path(directory) / "hanging_test.py"
            script.write_text(HANGING_TEST)
            started = time.monotonic()
            result = subprocess.run([sys.executable, xharness.__file__, "--server", "xvfb", "--wm", "none",
                                     "--timeout", str(self.LIMIT), "--", sys.executable, str(script)],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    text=True, timeout=60)
            took = time.monotonic() - started
        if result.returncode == xharness.SKIP:
            self.skipTest(result.stderr.strip())
        self.assertEqual(result.returncode, 124, result.stderr)
        self.assertIn(f"did not finish within {self.LIMIT} s", result.stderr)
        for frame in (f'File "{script}", line 9 in hangs_in_the_main_thread',
                      f'File "{script}", line 6 in waits_in_a_second_thread'):
            self.assertIn(frame, result.stderr)
        self.assertLess(took, self.LIMIT + xharness.STACK_DUMP_WAIT + 20.0, "the session did not end at its limit")


if __name__ == "__main__":
    PROBE = sys.argv.pop(1)
    unittest.main()
