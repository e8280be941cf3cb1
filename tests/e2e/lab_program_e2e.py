# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of projectile-lab on a real X server, driven with the mouse and the keyboard the way a pupil
meets the program: the display switch and its restoration, where the window lies, the ways to end, the pages
and one experiment from the angle choice to the verdict.

    xharness.py --server xorg --size 1920x1080 --wm openbox -- python3 lab_program_e2e.py PROGRAM StartAndEnd
    python3 lab_program_e2e.py PROGRAM NoDisplay          (needs no X server)

The screenshots of the pages are written into the working directory for people to look at.
"""

import os
import signal
import subprocess
import sys
import time
import unittest

import lab_driver as lab
import lab_e2e
import xharness

class StartAndEnd(unittest.TestCase):
    """On a display that can switch modes: the window after start-up and every way to end the program."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")

    def start(self):
        run = lab.Lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, lab.WAIT, what="display at 1600x900")
        run.wait_placed((0, 0))
        run.wait_page("title")
        return run

    def test_window_covers_the_switched_display_on_the_title_page(self):
        run = self.start()
        self.assertEqual(lab_e2e.screen_size(), lab.LAB_SCREEN)
        frame = lab_e2e.frame_geometry(run.window)
        self.assertEqual(frame, lab_e2e.Rect(0, 0, *lab.LAB_SCREEN))
        self.assertNotEqual(lab_e2e.frame_window(run.window), run.window, "the window manager frames it")
        left, right, top, bottom = lab_e2e.frame_extents(run.window)
        self.assertEqual(run.origin, (left, top))
        client = lab_e2e.client_geometry(run.window)
        self.assertEqual((client.width, client.height),
                         (lab.LAB_SCREEN[0] - left - right, lab.LAB_SCREEN[1] - top - bottom))
        print(f"frame {frame}, extents (left, right, top, bottom) {(left, right, top, bottom)}, client {client}")
        lab_e2e.wait_for(lambda: "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(run.window), lab.WAIT,
                         what="_NET_WM_STATE_ABOVE")
        run.wait_focused()
        image = lab_e2e.grab_screen()
        self.assertEqual(run.marker_beside(image), "title")
        self.assertTrue(run.program.running())
        run.click_button(lab.EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def test_each_way_to_end_restores_the_display(self):
        exit_button = lambda run: run.click_button(lab.EXIT_BUTTON_TOP)  # noqa: E731
        close_box = lambda run: lab_e2e.click(*run.close_box())  # noqa: E731
        keys = lambda *names: lambda run: lab_e2e.key(*names)  # noqa: E731
        send = lambda number: lambda run: run.program.process.send_signal(number)  # noqa: E731
        ways = [
            ("exit button", exit_button),
            ("Escape", keys("Escape")),
            ("close box", close_box),
            ("Alt+F4", keys("alt+F4")),
            ("Enter right after start", keys("Return")),
            ("space bar right after start", keys("space")),
            ("SIGTERM", send(signal.SIGTERM)),
            ("SIGINT", send(signal.SIGINT)),
            ("SIGHUP", send(signal.SIGHUP)),
        ]
        for name, end in ways:
            with self.subTest(way=name):
                if lab_e2e.screen_size() != self.start_size:
                    lab_e2e.set_screen_size(*self.start_size)
                run = self.start()
                run.wait_focused()
                end(run)
                self.assertEqual(run.end(), 0, f"stderr: {run.program.stderr}")
                self.assertEqual(lab_e2e.screen_size(), self.start_size)


class FixedDisplay(unittest.TestCase):
    """On a display whose mode does not change (a fixed-mode server, or one already at 1600 x 900): the
    window is centred on what the display is, and the program ends leaving the display as it found it."""

    def test_window_centred_on_the_display_it_finds(self):
        start_size = lab_e2e.screen_size()
        run = lab.Lab(self)
        run.wait_placed(lab.centred_position(start_size))
        self.assertEqual(lab_e2e.screen_size(), start_size)
        print(f"screen {start_size}: frame {lab_e2e.frame_geometry(run.window)}, "
              f"client {lab_e2e.client_geometry(run.window)}")
        run.program.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.end(), 0, f"stderr: {run.program.stderr}")
        self.assertEqual(lab_e2e.screen_size(), start_size)


class Pages(unittest.TestCase):
    """Each page button shows its own page and puts the marker beside it; a screenshot of each is kept."""

    def test_each_page_shows_with_the_marker_at_its_button(self):
        run = lab.Lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, lab.WAIT, what="display at 1600x900")
        run.wait_placed((0, 0))
        pages = {}
        for page in ("title", "theory", "experiment", "questions"):
            if page != "title":
                run.click_button(lab.PAGE_BUTTON_TOPS[page])
            image = run.wait_page(page, save_to=f"lab_page_{page}.png")
            x0, y0 = run.page_point(0, 0)
            pages[page] = [image.rgb(x, y) for y in range(y0, y0 + lab.PAGE_SIZE[1], 5)
                           for x in range(x0, x0 + lab.PAGE_SIZE[0], 5)]
        names = list(pages)
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                self.assertNotEqual(pages[first], pages[second], f"the {first} and {second} pages look the same")
        run.click_button(lab.PAGE_BUTTON_TOPS["title"])
        run.wait_page("title")
        run.click_button(lab.EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)


class Experiment(unittest.TestCase):
    """A 45-degree throw with the mouse, the range typed and checked, right and wrong, then Escape."""

    def black_near(self, run, image, point, reach=2):
        return any(lab.is_black(image.rgb(*run.page_point(point[0] + dx, point[1] + dy)))
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    def verdict(self, run, wanted):
        """Waits until the verdict field and the entry show text of the wanted colour and none of the other."""
        colour, other = (lab.is_green, lab.is_red) if wanted == "green" else (lab.is_red, lab.is_green)

        def shown():
            image = lab_e2e.grab_screen()
            boxes = [lab.VERDICT_FIELD,
                     (lab.RANGE_PANEL[0] + lab.RANGE_ENTRY[0], lab.RANGE_PANEL[1] + lab.RANGE_ENTRY[1], *lab.RANGE_ENTRY[2:])]
            counts = [(run.count_in_page_box(image, box, colour), run.count_in_page_box(image, box, other))
                      for box in boxes]
            return counts if all(wanted_count >= 15 and other_count == 0 for wanted_count, other_count in counts) \
                else None
        lab_e2e.wait_for(shown, lab.WAIT, interval=0.2, what=f"{wanted} text in the verdict field and the entry")

    def test_throw_at_45_degrees_and_check_the_range(self):
        start_size = lab_e2e.screen_size()
        run = lab.Lab(self)
        run.wait_placed((0, 0))
        run.wait_page("title")
        run.click_button(lab.PAGE_BUTTON_TOPS["experiment"])
        run.wait_page("experiment")

        lab_e2e.click(*run.angle_item(2))
        def arrow_shown():
            image = lab_e2e.grab_screen()
            red = run.count_in_page_box(image, lab.ARROW_AREA, lambda c: lab.near(c, lab.ARROW_RED, 40))
            return image if red >= 50 else None
        before = lab_e2e.wait_for(arrow_shown, lab.WAIT, interval=0.2, what="the 45-degree arrow")
        path = lab.trace_points_45()
        self.assertEqual([p for p in path if self.black_near(run, before, p)], [], "trace before the throw")
        self.assertIsNotNone(run.find_picture(before, lab.BALL, (96, 575), 0), "ball at rest before the throw")

        thrown_at = time.monotonic()
        lab_e2e.click(*run.range_panel_point(*lab.box_centre(*lab.THROW_BUTTON)))
        image = lab_e2e.wait_for(
            lambda: (lambda image: image if run.find_picture(image, lab.BALL, lab.FLIGHT_45_END, 0) else None)(
                lab_e2e.grab_screen()), lab.WAIT, interval=0.2, what="the ball at the end of the 45-degree throw")
        flight = time.monotonic() - thrown_at
        self.assertGreaterEqual(flight, lab.FLIGHT_45_DURATION - 0.1, "the flight is paced by its physical time")
        time.sleep(0.3)
        image = lab_e2e.grab_screen()
        self.assertEqual(run.find_picture(image, lab.BALL, lab.FLIGHT_45_END, 8), lab.FLIGHT_45_END)
        self.assertEqual([p for p in path if not self.black_near(run, image, p)], [], "trace after the throw")
        self.assertFalse(any(lab.is_black(image.rgb(*run.page_point(x, y - 40))) for x, y in path[2:7]),
                         "the chart above the path stays clear")

        edit = lab.box_centre(*lab.RANGE_ENTRY)
        check = lab.box_centre(*lab.CHECK_BUTTON)
        lab_e2e.click(*run.range_panel_point(*edit))
        lab_e2e.type_text("10")
        lab_e2e.click(*run.range_panel_point(*check))
        self.verdict(run, "green")

        lab_e2e.click(*run.range_panel_point(*edit))
        lab_e2e.key("End", "BackSpace", "BackSpace")
        lab_e2e.type_text("9")
        lab_e2e.click(*run.range_panel_point(*check))
        self.verdict(run, "red")

        lab_e2e.click(*run.range_panel_point(*edit))
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), start_size)


class NoDisplay(unittest.TestCase):
    """Without an X display the program says so in one line and ends with exit code 1, not by a signal."""

    def test_one_line_and_exit_code_1(self):
        # Far above the numbers the sessions take, so that no test starts a server there meanwhile.
        unused = f":{xharness.free_display_number(first=900, last=1000)}"
        for display in (None, unused):
            with self.subTest(DISPLAY=display):
                env = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
                if display is not None:
                    env["DISPLAY"] = display
                result = subprocess.run([lab.PROGRAM], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, timeout=lab.WAIT)
                self.assertEqual(result.returncode, 1, f"stderr: {result.stderr!r}")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, f"stderr: {result.stderr!r}")
                self.assertIn("DISPLAY", lines[0])
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    lab.PROGRAM = sys.argv.pop(1)
    lab.load_pictures()
    unittest.main(verbosity=2)
