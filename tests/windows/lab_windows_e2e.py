# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the Windows program, projectile-lab.exe, under wine on a real X server, driven with the
mouse and the keyboard as a pupil drives it: the display switch and its restoration for every way to end, the
window's frame and place, every page against the Linux build's, a throw at every angle, both verdicts, both
message boxes, and Qt's own texts in Russian.

    xharness.py --server xorg --size 1920x1080 --wm openbox -- \\
        python3 lab_windows_e2e.py EXE LINUX_PROGRAM PREFIX DPI [unittest arguments]

EXE runs in a private wine prefix made afresh at PREFIX, at DPI dots per inch (96, 120 or 144: a Windows desktop
at 100, 125 or 150 %). Wine draws the window's frame itself, as Windows does; the X window is the whole window.
Screenshots of the pages are written into the working directory. Above 96 dpi the pages must also be pixel for
pixel those the program shows at 96 dpi, in a second prefix of the run's own beside PREFIX. Exit code 77 when wine
or EXE is missing, 1 when EXE is older than its sources.
"""

import math
import sys
import unittest
from pathlib import Path

import lab_driver as lab
import lab_e2e

PREFIX = None
POINTER_ROOT = 1                # the X server's focus when it follows the pointer
TEXT_REACH = 2                  # [px] how far a text's pixel may lie from where the Linux build draws it
TEXT_COLOUR_TOLERANCE = 110     # per channel: the two rasterisers smooth the edges of glyphs differently

# The pictures on each page, (left, top, width, height) in page coordinates [px]: drawn from the same files by
# the same code on both systems, so pixel for pixel the same.
PAGE_PICTURES = {
    "title": [(16, 32, 400, 300), (440, 272, 524, 73)],
    "theory": [(952, 176, 210, 93)],
    "experiment": [(100, 580, 1001, 15), (85, 80, 15, 501)],
    "questions": [],
}

# The push buttons on each page, drawn by each system in its own visual style, page coordinates [px].
PAGE_BUTTONS = {
    "experiment": [(lab.RANGE_PANEL[0] + left, lab.RANGE_PANEL[1] + top, 145, 28) for left, top in
                   ((424, 19), (424, 116), (424, 155))],
}

# The radio items' indicators on the experiment page, page coordinates [px]: Windows' visual style draws them
# from its theme at the desktop's scale, within the same 13-px boxes.
RADIO_INDICATORS = (lab.RANGE_PANEL[0] + lab.ANGLE_CHOICE[0] + 8, lab.RANGE_PANEL[1] + lab.ANGLE_CHOICE[1] + 34,
                    13, 121)

# Where the ball flies and leaves its trace, page coordinates [px]: the chart with its axes, the ball at rest
# included. Drawn by the same code from the same pictures on both systems.
FLIGHT_AREA = (80, 60, 1040, 540)
SCREEN_STILL = 0.4              # [s] between two screenshots that agree once the ball has come to rest
GROUND_REACH = 3                # [px] above and below the ball's rest where a landed ball lies


def start_windows_lab(test, prefix=None):
    run = lab.Lab(test, prefix=prefix or PREFIX, window_wait=lab.FIRST_WINE_START)
    run.wait_switched()
    run.wait_placed((0, 0))
    if lab_e2e.root_property("_NET_SUPPORTING_WM_CHECK"):
        # Wine marks a tool window as kept off the task bar, and openbox gives such a window the keyboard only
        # when the user asks, not when it appears nor when another window closes: the window is activated as a
        # click on it would. On Windows, the window's show activates it.
        lab_e2e.activate(run.window)
    else:
        # Without a window manager wine leaves the X server's focus following the pointer (PointerRoot), and
        # the window covers the whole display.
        lab_e2e.wait_for(lambda: lab_e2e.input_focus() in (run.window, POINTER_ROOT), lab.WAIT,
                         what="the keyboard on the window")
    return run


def page_pixels(image, origin):
    """The page box's pixels from a screenshot of a window whose client area starts at origin, rows of
    (r, g, b) tuples."""
    x0, y0 = origin[0] + lab.PAGE_ORIGIN[0], origin[1] + lab.PAGE_ORIGIN[1]
    return [[image.rgb(x, y) for x in range(x0, x0 + lab.PAGE_SIZE[0])]
            for y in range(y0, y0 + lab.PAGE_SIZE[1])]


def close(first, second, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(first, second))


def inside(point, boxes):
    return any(left <= point[0] < left + width and top <= point[1] < top + height
               for left, top, width, height in boxes)


def unmatched(pixels, others, reach, tolerance, skip=()):
    """Points of pixels whose colour shows nowhere within reach [px] in others, within tolerance a channel;
    points inside the boxes of skip are not looked at."""
    height, width = len(pixels), len(pixels[0])
    missing = []
    for y in range(height):
        row, other_row = pixels[y], others[y]
        if row == other_row:
            continue
        for x in range(width):
            colour = row[x]
            if colour == other_row[x] or inside((x, y), skip):
                continue
            if not any(close(colour, others[yy][xx], tolerance)
                       for yy in range(max(0, y - reach), min(height, y + reach + 1))
                       for xx in range(max(0, x - reach), min(width, x + reach + 1))):
                missing.append((x, y))
    return missing


class WindowAndEnds(unittest.TestCase):
    """The window after start-up, what the window manager may do with it, and every way to end."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")

    def test_a_fixed_tool_window_on_top_covering_the_switched_display(self):
        run = start_windows_lab(self)
        border, top = run.origin
        self.assertGreater(top, border, "a title bar above the client area")
        state = lab_e2e.net_wm_state(run.window)
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state, "a tool window has no task bar button")
        actions = lab_e2e.allowed_actions(run.window)
        self.assertIn("CLOSE", actions)
        self.assertFalse(actions & {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}, f"allowed: {actions}")
        print(f"client area at {run.origin}, allowed actions {sorted(actions)}, state {state}")

        # What a pager or another client may ask leaves the window where it is, or is undone at once. (A minimise that
        # openbox makes at the X level is never passed on by wine to a window without a minimise box: the program cannot
        # learn of it, and Windows offers no minimise for such a window.)
        whole = lab_e2e.Rect(0, 0, *lab.LAB_SCREEN)
        requests = [
            ("maximise", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_MAXIMIZED")),
            ("full screen off", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_FULLSCREEN", False)),
            ("another client's resize", lambda target: lab_e2e.resize_window(target, 800, 600)),
        ]
        lab.assert_attempts_undone(
            self, run.window, requests,
            as_it_was=lambda _name: lab_e2e.viewable(run.window) and lab_e2e.client_geometry(run.window) == whole,
            describe=lambda: f"viewable {lab_e2e.viewable(run.window)}, window {lab_e2e.client_geometry(run.window)}",
            program=run.program)
        self.assertEqual(run.marker_beside(lab_e2e.grab_screen()), "title")
        run.click_button(lab.EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def assert_end_restores_the_display(self, end):
        """A start ended by end(run) ends with 0 and leaves the display as it was at start."""
        if lab_e2e.screen_size() != self.start_size:
            lab_e2e.set_screen_size(*self.start_size)
        run = start_windows_lab(self)
        end(run)
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)
        lab.release_keys("Escape", "alt", "F4", "Return")

    # Each way to end is a case of its own, so that a run of one is one start of wine's.
    def test_exit_button_restores_the_display(self):
        self.assert_end_restores_the_display(lambda run: run.click_button(lab.EXIT_BUTTON_TOP))

    def test_escape_restores_the_display(self):
        self.assert_end_restores_the_display(lambda run: lab_e2e.key("Escape"))

    def test_close_box_restores_the_display(self):
        self.assert_end_restores_the_display(lambda run: lab_e2e.click(*run.close_box()))

    def test_alt_f4_restores_the_display(self):
        self.assert_end_restores_the_display(lambda run: lab_e2e.key("alt+F4"))

    def test_enter_right_after_start_restores_the_display(self):
        self.assert_end_restores_the_display(lambda run: lab_e2e.key("Return"))


class PagesAgainstLinux(unittest.TestCase):
    """Each page as the Windows program shows it against the same page of the Linux build on the same server:
    the pictures pixel for pixel, everything else (texts, frames, fields) where Linux has it within a pixel or
    two, in a colour close to it; push buttons are left out, each system draws them in its own style. At a
    higher scale, also pixel for pixel the same as at 96 dpi."""

    def pages(self, run, prefix):
        pages = {}
        for page in ("title", "theory", "experiment", "questions"):
            run.click_button(lab.PAGE_BUTTON_TOPS[page])
            pages[page] = page_pixels(run.wait_page(page, save_to=f"{prefix}_{page}.png"), run.origin)
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)
        lab.release_keys("Escape")
        return pages

    def pages_at_96(self):
        """The pages as the program shows them on a desktop at 100 %, in a prefix of this run's own."""
        prefix = lab.WinePrefix(PREFIX.path.with_name(f"{PREFIX.path.name}-96dpi"), 96).create()
        self.addCleanup(prefix.stop)
        return self.pages(start_windows_lab(self, prefix), "windows_96dpi_page")

    def test_pages_match_the_linux_build(self):
        linux_run = lab.Lab(self)
        linux_run.wait_placed((0, 0))
        linux_run.wait_page("title")
        linux = self.pages(linux_run, "linux_page")
        windows = self.pages(start_windows_lab(self), f"windows_{PREFIX.dpi}dpi_page")
        at_96 = None if PREFIX.dpi == 96 else self.pages_at_96()
        for page in linux:
            with self.subTest(page=page):
                for left, top, width, height in PAGE_PICTURES[page]:
                    rows = slice(top, top + height)
                    self.assertEqual([row[left:left + width] for row in windows[page][rows]],
                                     [row[left:left + width] for row in linux[page][rows]],
                                     f"the picture at ({left}, {top}) differs")
                differing = sum(a != b for wrow, lrow in zip(windows[page], linux[page]) for a, b in zip(wrow, lrow))
                for name, first, second in (("Windows", windows[page], linux[page]),
                                            ("Linux", linux[page], windows[page])):
                    missing = unmatched(first, second, TEXT_REACH, TEXT_COLOUR_TOLERANCE,
                                        skip=PAGE_BUTTONS.get(page, ()))
                    self.assertEqual(missing[:20], [], f"{len(missing)} pixels of the {name} page have no "
                                                      f"counterpart within {TEXT_REACH} px")
                print(f"{page}: {differing} pixels differ, each within {TEXT_REACH} px of its like")
                if at_96 is not None:
                    changed = [(x, y) for y, (row, row_96) in enumerate(zip(windows[page], at_96[page]))
                               if row != row_96
                               for x, (colour, colour_96) in enumerate(zip(row, row_96))
                               if colour != colour_96 and not inside((x, y), [RADIO_INDICATORS])]
                    self.assertEqual(changed[:20], [], f"{len(changed)} pixels of the {page} page at "
                                                       f"{PREFIX.dpi} dpi differ from the same page at 96 dpi")


def flight_changes(before, after, run):
    """The page points [px] of FLIGHT_AREA whose colour a throw changed, from the screenshots before and after it."""
    left, top, width, height = FLIGHT_AREA
    changed = set()
    for y in range(top, top + height):
        for x in range(left, left + width):
            point = run.page_point(x, y)
            if before.rgb(*point) != after.rgb(*point):
                changed.add((x, y))
    return changed


def throw_and_wait_landed(run, index):
    """Chooses the angle of the angle choice's item index and throws; returns the page points the flight changed,
    once the ball has landed and the screen has settled. A quiet moment alone is no sign of the end: on a loaded
    machine a program's flight can stall mid-air for longer than any such moment."""
    lab_e2e.click(*run.angle_item(index))
    before = run.wait_angle_chosen()
    lab_e2e.click(*run.throw_button())
    lab_e2e.wait_for(lambda: landed(run, lab_e2e.grab_screen()), lab.WAIT, interval=0.1, what="the ball landed")
    after = lab.stable_screen(SCREEN_STILL)
    return flight_changes(before, after, run)


def landed(run, image):
    """The page position of the ball where it lies on the ground away from its rest before the throw, which in a
    flight it does only once it has landed; or None."""
    rest_x, rest_y = lab.BALL_REST
    for y in range(rest_y - GROUND_REACH, rest_y + GROUND_REACH + 1):
        for x in range(rest_x + lab.PIXELS_PER_METRE, lab.CHART_ORIGIN[0] + lab.CHART_WIDTH * lab.PIXELS_PER_METRE):
            if lab.picture_at(image, lab.BALL, run.page_point(x, y)):
                return x, y
    return None


def expected_range(degrees):
    """The range [m] of a throw at degrees as the ruler reads it, with a decimal comma: v0^2 sin(2a) / g to a
    tenth."""
    metres = round(lab.INITIAL_SPEED ** 2 * math.sin(math.radians(2 * degrees)) / lab.GRAVITY, 1)
    return f"{metres:g}".replace(".", ",")


class Experiment(unittest.TestCase):
    """A throw at every angle, its flight and trace as the Linux build draws them on the same server, both verdicts
    and both message boxes."""

    def message_box_closes(self, run, action):
        action()
        box = lab_e2e.wait_for_window(name=lab.MESSAGE_BOX_TITLE, timeout=lab.WAIT)
        self.assertEqual(lab_e2e.active_window(), box, "the message box has the keyboard")
        lab_e2e.key("Return")
        lab_e2e.wait_for(lambda: not lab_e2e.find_windows(name=lab.MESSAGE_BOX_TITLE), lab.WAIT,
                         what="the message box closed")
        # As at the start, openbox gives the keyboard back to wine's tool window only when asked to.
        lab_e2e.activate(run.window)

    def verdict(self, run, colour):
        try:
            lab_e2e.wait_for(lambda: run.count_in_page_box(lab_e2e.grab_screen(), lab.VERDICT_FIELD, colour) >= 15,
                             lab.WAIT, interval=0.2, what="the verdict")
        except TimeoutError:
            lab_e2e.screenshot(f"windows_{PREFIX.dpi}dpi_no_verdict.png")
            raise

    def linux_flights(self):
        """What each throw changes on the page of the Linux build, on the same server."""
        run = lab.Lab(self)
        run.wait_placed((0, 0))
        run.wait_page("title")
        run.open_page("experiment")
        flights = [throw_and_wait_landed(run, index) for index in range(lab.ANGLE_ITEMS)]
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)
        lab.release_keys("Escape")
        return flights

    def test_throws_verdicts_and_message_boxes(self):
        linux = self.linux_flights()
        run = start_windows_lab(self)
        run.open_page("experiment")

        with self.subTest(message="throw without an angle"):
            self.message_box_closes(run, lambda: lab_e2e.click(*run.throw_button()))
        with self.subTest(message="check without a range"):
            self.message_box_closes(run, lambda: lab_e2e.click(*run.check_button()))

        for index in range(lab.ANGLE_ITEMS):
            with self.subTest(angle_item=index):
                try:
                    changed = throw_and_wait_landed(run, index)
                except TimeoutError:
                    lab_e2e.screenshot(f"windows_{PREFIX.dpi}dpi_throw_{index}.png")
                    raise
                print(f"throw {index}: {len(changed)} page pixels changed, {len(linux[index])} on Linux", flush=True)
                self.assertEqual(sorted(changed - linux[index])[:20], [], "changed on Windows only")
                self.assertEqual(sorted(linux[index] - changed)[:20], [], "changed on Linux only")

        # The angle chosen last is the last item's, 75 degrees.
        lab_e2e.click(*run.range_entry())
        lab_e2e.type_text(expected_range(75))
        lab_e2e.click(*run.check_button())
        self.verdict(run, lab.is_green)
        lab_e2e.click(*run.range_entry())
        lab_e2e.key("End", "BackSpace")
        lab_e2e.type_text("8,5")
        lab_e2e.click(*run.check_button())
        self.verdict(run, lab.is_red)

        lab_e2e.click(*run.range_entry())
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)


class QtTexts(unittest.TestCase):
    """Qt's own texts, which the program carries inside itself, in Russian: the entry's context menu and the
    message box's button, as the check built beside the program (qt-texts-check.exe) finds them."""

    RUSSIAN = ["&Отменить действие\tCtrl+Z", "&Повторить действие\tCtrl+Y", "&Вырезать\tCtrl+X",
               "&Копировать\tCtrl+C", "В&ставить\tCtrl+V", "Удалить", "Выделить всё\tCtrl+A", "OK"]

    def test_context_menu_and_message_box_button(self):
        result = PREFIX.run(texts_check())
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), self.RUSSIAN)


def texts_check():
    return Path(lab.EXE).with_name("qt-texts-check.exe")


def setUpModule():
    global PREFIX
    PREFIX = lab.WinePrefix(PREFIX_PATH, DPI).create()
    lab.load_pictures()


def tearDownModule():
    PREFIX.stop()


PREFIX_PATH = DPI = None


def main(argv):
    global PREFIX_PATH, DPI
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    lab.EXE, lab.PROGRAM, PREFIX_PATH, DPI = Path(argv[1]), argv[2], argv[3], int(argv[4])
    return lab.run_cases("lab_windows_e2e", argv[5:], files=[(lab.PROGRAM, "the default build makes it")],
                         windows_files=[lab.EXE, texts_check()], wine=True, display=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
