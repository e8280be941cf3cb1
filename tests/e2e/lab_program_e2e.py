"""End-to-end tests of projectile-lab on a real X server, driven with the mouse and the keyboard the way a pupil
meets the program: the display switch and its restoration, where the window lies, the ways to end, the pages
and one experiment from the angle choice to the verdict.

    xharness.py --server xorg --size 1920x1080 --wm openbox -- python3 lab_program_e2e.py PROGRAM StartAndEnd
    python3 lab_program_e2e.py PROGRAM NoDisplay          (needs no X server)

The screenshots of the pages are written into the working directory for people to look at.
"""

import math
import os
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lab_e2e  # noqa: E402
import xharness  # noqa: E402

PROGRAM = None
ASSETS = Path(__file__).resolve().parents[2] / "assets"
WINDOW_TITLE = "^Лабораторные работы $"

WAIT = 10.0                     # [s] bound of every wait for the program
LAB_SCREEN = (1600, 900)        # [px] the display size the program asks for, and its window's outer size
PAGE_ORIGIN = (8, 8)            # [px] the pages' top-left corner in the client area
PAGE_SIZE = (1385, 850)         # [px]
BUTTON_LEFT = 1414              # [px] in the client area, the column of buttons
BUTTON_SIZE = (160, 28)         # [px]
EXIT_BUTTON_TOP = 800           # [px]
PAGE_BUTTON_TOPS = {"title": 580, "theory": 620, "experiment": 660, "questions": 700}  # [px]
MARKER_LEFT = 1401              # [px] in the client area; its top is the active button's top + 1

# The experiment page, in page coordinates [px].
GROUP_BOX1 = (8, 640)
RADIO_GROUP1 = (232, 24)        # in GroupBox1
RADIO_SIZE = (185, 169)
RADIO_CAPTION_HEIGHT = 27       # [px]: "Arial" at 24 px
RADIO_BOTTOM_MARGIN = 4         # [px]
SB1 = (424, 19, 145, 28)        # in GroupBox1: "бросок"
EDIT_D = (424, 51, 145, 33)     # in GroupBox1: the range entry
SPEED_BUTTON3 = (424, 116, 145, 28)  # in GroupBox1: "проверка"
EDIT_PROV = (605, 692, 121, 33)      # the verdict field
ARROW_AREA = (100, 480, 105, 105)    # where the launch arrow stands
CHART_ORIGIN = (100, 580)
PIXELS_PER_METRE = 100
INITIAL_SPEED = 10.0            # [m/s]
GRAVITY = 10.0                  # [m/s^2]
FLIGHT_45_END = (1095, 573)     # [px] where the 45-degree throw leaves the ball
FLIGHT_45_DURATION = 1.412      # [s]
ARROW_RED = (192, 0, 0)


def _box_centre(left, top, width, height):
    return left + width // 2, top + height // 2


def _near(colour, wanted, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def _is_black(colour):
    return max(colour) <= 40


def _is_green(colour):
    return colour[1] >= 90 and colour[0] <= 70 and colour[2] <= 70


def _is_red(colour):
    return colour[0] >= 190 and colour[1] <= 70 and colour[2] <= 70


class LabRun:
    """One run of the program: its process, its window and the screen points of its client area."""

    def __init__(self, test, command=None, env=None):
        """command: the program and its arguments, PROGRAM unless given; env: its environment, this one's unless
        given."""
        self.test = test
        self.program = lab_e2e.Program(*(command or [PROGRAM]), env=env)
        test.addCleanup(self.program.stop)
        self.window = lab_e2e.wait_for_window(name=WINDOW_TITLE, pid=self.program.pid, timeout=WAIT)
        self.origin = None

    def wait_placed(self, position):
        """Waits until the window with its frame is 1600 x 900 at position (x, y) [px]; returns that Rect."""
        wanted = lab_e2e.Rect(position[0], position[1], *LAB_SCREEN)
        try:
            lab_e2e.wait_for(lambda: lab_e2e.frame_geometry(self.window) == wanted, WAIT, what="placement")
        except TimeoutError:
            self.test.fail(f"window frame is {lab_e2e.frame_geometry(self.window)}, expected {wanted}")
        client = lab_e2e.client_geometry(self.window)
        self.origin = (client.x, client.y)
        return wanted

    def wait_page(self, page, save_to=None):
        """Waits until the marker stands beside the page's button; returns that screenshot."""
        def shown():
            image = lab_e2e.grab_screen()
            return image if self.marker_beside(image) == page else None
        image = lab_e2e.wait_for(shown, WAIT, interval=0.2, what=f"marker beside the {page} button")
        if save_to is not None:
            image = lab_e2e.grab_screen(save_to)
        return image

    def wait_focused(self):
        lab_e2e.wait_for(lambda: lab_e2e.active_window() == self.window, WAIT, what="keyboard focus on the window")

    def screen_point(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def page_point(self, x, y):
        return self.screen_point(PAGE_ORIGIN[0] + x, PAGE_ORIGIN[1] + y)

    def group_box1_point(self, x, y):
        return self.page_point(GROUP_BOX1[0] + x, GROUP_BOX1[1] + y)

    def click_button(self, top):
        lab_e2e.click(*self.screen_point(*_box_centre(BUTTON_LEFT, top, *BUTTON_SIZE)))

    def marker_beside(self, image):
        """The page whose button the marker points at in the screenshot, or None; the marker must be nowhere
        else."""
        found = [page for page, top in PAGE_BUTTON_TOPS.items()
                 if self._picture_at(image, MARKER, self.screen_point(MARKER_LEFT, top + 1))]
        return found[0] if len(found) == 1 else None

    @staticmethod
    def _picture_at(image, picture, position):
        """Whether every opaque pixel of picture shows unchanged at screen position (x, y) [px]."""
        x0, y0 = position
        if x0 < 0 or y0 < 0 or x0 + picture.width > image.width or y0 + picture.height > image.height:
            return False
        return all(image.rgb(x0 + x, y0 + y) == picture.rgb(x, y)
                   for y in range(picture.height) for x in range(picture.width) if picture.opaque(x, y))

    def find_picture(self, image, picture, around, reach):
        """The page position within reach [px] of around where picture shows, the nearest first, or None."""
        offsets = sorted(((dx, dy) for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1)),
                         key=lambda d: abs(d[0]) + abs(d[1]))
        for dx, dy in offsets:
            page = (around[0] + dx, around[1] + dy)
            if self._picture_at(image, picture, self.page_point(*page)):
                return page
        return None

    def count_in_page_box(self, image, box, predicate):
        left, top, width, height = box
        x0, y0 = self.page_point(left, top)
        return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
                   if predicate(image.rgb(x, y)))

    def end(self, timeout=WAIT):
        """Waits for the program's end and returns its exit code."""
        try:
            return self.program.wait_exit(timeout)
        except TimeoutError:
            self.test.fail(f"the program still runs {timeout} s after it was asked to end")


MARKER = None
BALL = None


def load_pictures():
    global MARKER, BALL
    MARKER = lab_e2e.read_image(ASSETS / "marker.gif")
    BALL = lab_e2e.read_image(ASSETS / "ball.gif")


def centred_position(screen):
    """Where a 1600 x 900 window is centred on a screen of that size, never above or left of its corner."""
    return tuple(max(0, (side - lab) // 2) for side, lab in zip(screen, LAB_SCREEN))


class StartAndEnd(unittest.TestCase):
    """On a display that can switch modes: the window after start-up and every way to end the program."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, LAB_SCREEN, "the session must start at another size")

    def start(self):
        run = LabRun(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == LAB_SCREEN, WAIT, what="display at 1600x900")
        run.wait_placed((0, 0))
        run.wait_page("title")
        return run

    def test_window_covers_the_switched_display_on_the_title_page(self):
        run = self.start()
        self.assertEqual(lab_e2e.screen_size(), LAB_SCREEN)
        frame = lab_e2e.frame_geometry(run.window)
        self.assertEqual(frame, lab_e2e.Rect(0, 0, *LAB_SCREEN))
        self.assertNotEqual(lab_e2e.frame_window(run.window), run.window, "the window manager frames it")
        left, right, top, bottom = lab_e2e.frame_extents(run.window)
        self.assertEqual(run.origin, (left, top))
        client = lab_e2e.client_geometry(run.window)
        self.assertEqual((client.width, client.height), (LAB_SCREEN[0] - left - right, LAB_SCREEN[1] - top - bottom))
        print(f"frame {frame}, extents (left, right, top, bottom) {(left, right, top, bottom)}, client {client}")
        lab_e2e.wait_for(lambda: "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(run.window), WAIT,
                         what="_NET_WM_STATE_ABOVE")
        run.wait_focused()
        image = lab_e2e.grab_screen()
        self.assertEqual(run.marker_beside(image), "title")
        self.assertTrue(run.program.running())
        run.click_button(EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def test_each_way_to_end_restores_the_display(self):
        exit_button = lambda run: run.click_button(EXIT_BUTTON_TOP)  # noqa: E731
        close_box = lambda run: lab_e2e.click(*lab_e2e.close_button(run.window))  # noqa: E731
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
        run = LabRun(self)
        run.wait_placed(centred_position(start_size))
        self.assertEqual(lab_e2e.screen_size(), start_size)
        print(f"screen {start_size}: frame {lab_e2e.frame_geometry(run.window)}, "
              f"client {lab_e2e.client_geometry(run.window)}")
        run.program.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.end(), 0, f"stderr: {run.program.stderr}")
        self.assertEqual(lab_e2e.screen_size(), start_size)


class Pages(unittest.TestCase):
    """Each page button shows its own page and puts the marker beside it; a screenshot of each is kept."""

    def test_each_page_shows_with_the_marker_at_its_button(self):
        run = LabRun(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == LAB_SCREEN, WAIT, what="display at 1600x900")
        run.wait_placed((0, 0))
        pages = {}
        for page in ("title", "theory", "experiment", "questions"):
            if page != "title":
                run.click_button(PAGE_BUTTON_TOPS[page])
            image = run.wait_page(page, save_to=f"lab_page_{page}.png")
            x0, y0 = run.page_point(0, 0)
            pages[page] = [image.rgb(x, y) for y in range(y0, y0 + PAGE_SIZE[1], 5)
                           for x in range(x0, x0 + PAGE_SIZE[0], 5)]
        names = list(pages)
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                self.assertNotEqual(pages[first], pages[second], f"the {first} and {second} pages look the same")
        run.click_button(PAGE_BUTTON_TOPS["title"])
        run.wait_page("title")
        run.click_button(EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)


def trace_points_45():
    """Page points [px] of the 45-degree flight's path at every whole metre inside the chart."""
    angle = math.radians(45)
    points = []
    for metres in range(1, 10):
        height = metres * math.tan(angle) - GRAVITY * metres ** 2 / (2 * INITIAL_SPEED ** 2 * math.cos(angle) ** 2)
        points.append((CHART_ORIGIN[0] + metres * PIXELS_PER_METRE,
                       CHART_ORIGIN[1] - round(height * PIXELS_PER_METRE)))
    return points


class Experiment(unittest.TestCase):
    """A 45-degree throw with the mouse, the range typed and checked, right and wrong, then Escape."""

    def black_near(self, run, image, point, reach=2):
        return any(_is_black(image.rgb(*run.page_point(point[0] + dx, point[1] + dy)))
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    def verdict(self, run, wanted):
        """Waits until the verdict field and the entry show text of the wanted colour and none of the other."""
        colour, other = (_is_green, _is_red) if wanted == "green" else (_is_red, _is_green)

        def shown():
            image = lab_e2e.grab_screen()
            boxes = [EDIT_PROV, (GROUP_BOX1[0] + EDIT_D[0], GROUP_BOX1[1] + EDIT_D[1], *EDIT_D[2:])]
            counts = [(run.count_in_page_box(image, box, colour), run.count_in_page_box(image, box, other))
                      for box in boxes]
            return counts if all(wanted_count >= 15 and other_count == 0 for wanted_count, other_count in counts) \
                else None
        lab_e2e.wait_for(shown, WAIT, interval=0.2, what=f"{wanted} text in the verdict field and the entry")

    def test_throw_at_45_degrees_and_check_the_range(self):
        start_size = lab_e2e.screen_size()
        run = LabRun(self)
        run.wait_placed((0, 0))
        run.wait_page("title")
        run.click_button(PAGE_BUTTON_TOPS["experiment"])
        run.wait_page("experiment")

        item_height = (RADIO_SIZE[1] - RADIO_CAPTION_HEIGHT - RADIO_BOTTOM_MARGIN) // 5
        item_45 = (RADIO_GROUP1[0] + 60, RADIO_GROUP1[1] + RADIO_CAPTION_HEIGHT + 2 * item_height + item_height // 2)
        lab_e2e.click(*run.group_box1_point(*item_45))
        before = lab_e2e.wait_for(
            lambda: (lambda image: image if run.count_in_page_box(
                image, ARROW_AREA, lambda c: _near(c, ARROW_RED, 40)) >= 50 else None)(lab_e2e.grab_screen()),
            WAIT, interval=0.2, what="the 45-degree arrow")
        path = trace_points_45()
        self.assertEqual([p for p in path if self.black_near(run, before, p)], [], "trace before the throw")
        self.assertIsNotNone(run.find_picture(before, BALL, (96, 575), 0), "ball at rest before the throw")

        thrown_at = time.monotonic()
        lab_e2e.click(*run.group_box1_point(*_box_centre(*SB1)))
        image = lab_e2e.wait_for(
            lambda: (lambda image: image if run.find_picture(image, BALL, FLIGHT_45_END, 0) else None)(
                lab_e2e.grab_screen()), WAIT, interval=0.2, what="the ball at the end of the 45-degree throw")
        flight = time.monotonic() - thrown_at
        self.assertGreaterEqual(flight, FLIGHT_45_DURATION - 0.1, "the flight is paced by its physical time")
        time.sleep(0.3)
        image = lab_e2e.grab_screen()
        self.assertEqual(run.find_picture(image, BALL, FLIGHT_45_END, 8), FLIGHT_45_END)
        self.assertEqual([p for p in path if not self.black_near(run, image, p)], [], "trace after the throw")
        self.assertFalse(any(_is_black(image.rgb(*run.page_point(x, y - 40))) for x, y in path[2:7]),
                         "the chart above the path stays clear")

        edit = _box_centre(*EDIT_D)
        check = _box_centre(*SPEED_BUTTON3)
        lab_e2e.click(*run.group_box1_point(*edit))
        lab_e2e.type_text("10")
        lab_e2e.click(*run.group_box1_point(*check))
        self.verdict(run, "green")

        lab_e2e.click(*run.group_box1_point(*edit))
        lab_e2e.key("End", "BackSpace", "BackSpace")
        lab_e2e.type_text("9")
        lab_e2e.click(*run.group_box1_point(*check))
        self.verdict(run, "red")

        lab_e2e.click(*run.group_box1_point(*edit))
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
                result = subprocess.run([PROGRAM], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, timeout=WAIT)
                self.assertEqual(result.returncode, 1, f"stderr: {result.stderr!r}")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, f"stderr: {result.stderr!r}")
                self.assertIn("DISPLAY", lines[0])
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    load_pictures()
    unittest.main(verbosity=2)
