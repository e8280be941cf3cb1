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
or EXE is missing.
"""

import math
import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lab_e2e  # noqa: E402
import lab_run as lab  # noqa: E402
import wine_prefix  # noqa: E402

SKIP = 77
EXE = None
PREFIX = None
FIRST_START = 60.0              # [s]: wine's first start in a prefix sets it up
MESSAGE_BOX_TITLE = "^projectile-lab$"
POINTER_ROOT = 1                # the X server's focus when it follows the pointer
ORIGIN_SEARCH = (12, 48)        # [px] how far right and down of the window's corner its client area may start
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

# Each angle's flight, the radio items top to bottom: (time step [s], height scale [px/m], baseline [px] in the
# trace overlay, steps). Step i lasts until i x the time step and leaves the ball i px right of its start.
FLIGHTS = {15: (0.00103, 108, 500, 501), 30: (0.001177, 102, 500, 851), 45: (0.001412, 100, 500, 1001),
           60: (0.002038, 100, 501, 851), 75: (0.003864, 100, 502, 501)}
FLIGHT_LEFT = 95                # [px] the ball's left at step 0
BALL_REST = (96, 575)           # [px] where a chosen angle puts the ball
FLIGHT_TOP = 575                # [px] the ball's top at height 0
OVERLAY_ORIGIN = (100, 80)      # [px] where the trace overlay's corner lies on the page


def step_height(degrees, step):
    """The ball's height at a step of the flight [px]."""
    time_step, scale, _, _ = FLIGHTS[degrees]
    t = step * time_step
    metres = math.sin(math.radians(degrees)) * lab.INITIAL_SPEED * t - lab.GRAVITY / 2 * t * t
    return round(scale * metres)


def trace_point(degrees, step):
    """Page point [px] of the trace at a step of the flight."""
    baseline = FLIGHTS[degrees][2]
    return OVERLAY_ORIGIN[0] + step, OVERLAY_ORIGIN[1] + baseline - step_height(degrees, step)


def client_origin(image, page, corner=(0, 0)):
    """Where the client area starts in a screenshot of a window at corner (x, y) [px] showing page, found by
    the marker beside that page's button; None where it is not there."""
    marker_top = lab.PAGE_BUTTON_TOPS[page] + 1
    for dy in range(ORIGIN_SEARCH[1] + 1):
        for dx in range(ORIGIN_SEARCH[0] + 1):
            at = (corner[0] + dx + lab.MARKER_LEFT, corner[1] + dy + marker_top)
            if lab.LabRun._picture_at(image, lab.MARKER, at):
                return corner[0] + dx, corner[1] + dy
    return None


class WineLabRun(lab.LabRun):
    """One run of the Windows program. Wine draws the frame inside the X window, so the client area is found
    on the screen by the marker, which stands beside the title page's button after the start."""

    def __init__(self, test, prefix, timeout=lab.WAIT):
        self.test = test
        # A program stopped by its process id, as a failed test stops it, leaves the display switched.
        start_size = lab_e2e.screen_size()
        test.addCleanup(lambda: lab_e2e.screen_size() != start_size and lab_e2e.set_screen_size(*start_size))
        self.program = lab_e2e.Program(*prefix.command(EXE), env=prefix.env)
        test.addCleanup(self.program.stop)
        self.window = lab_e2e.wait_for_window(name=lab.WINDOW_TITLE, timeout=timeout)
        self.origin = None

    def wait_placed(self, position):
        wanted = lab_e2e.Rect(position[0], position[1], *lab.LAB_SCREEN)
        try:
            lab_e2e.wait_for(lambda: lab_e2e.client_geometry(self.window) == wanted, lab.WAIT, what="placement")
        except TimeoutError:
            self.test.fail(f"window is {lab_e2e.client_geometry(self.window)}, expected {wanted}")
        self.origin = lab_e2e.wait_for(lambda: client_origin(lab_e2e.grab_screen(), "title", position), lab.WAIT,
                                       interval=0.2, what="the marker beside 'начало'")
        return wanted

    def close_box(self):
        """Centre of the close box that wine draws at the right end of the small title bar [px]."""
        border = self.origin[0]
        caption = self.origin[1] - 2 * border
        return lab.LAB_SCREEN[0] - border - caption // 2 - 2, border + caption // 2


def start_windows_lab(test, prefix=None):
    run = WineLabRun(test, prefix or PREFIX, timeout=FIRST_START)
    lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, lab.WAIT, what="display at 1600x900")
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
            ("maximise", lambda: lab_e2e.request_window_state(run.window, "_NET_WM_STATE_MAXIMIZED")),
            ("full screen off", lambda: lab_e2e.request_window_state(run.window, "_NET_WM_STATE_FULLSCREEN", False)),
            ("another client's resize", lambda: lab_e2e.resize_window(run.window, 800, 600)),
        ]
        for name, request in requests:
            with self.subTest(request=name):
                request()
                time.sleep(0.5)
                lab_e2e.wait_for(lambda: lab_e2e.viewable(run.window)
                                 and lab_e2e.client_geometry(run.window) == whole, lab.WAIT, what=f"{name} undone")
        self.assertEqual(run.marker_beside(lab_e2e.grab_screen()), "title")
        run.click_button(lab.EXIT_BUTTON_TOP)
        self.assertEqual(run.end(), 0)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def test_each_way_to_end_restores_the_display(self):
        ways = [
            ("exit button", lambda run: run.click_button(lab.EXIT_BUTTON_TOP)),
            ("Escape", lambda run: lab_e2e.key("Escape")),
            ("close box", lambda run: lab_e2e.click(*run.close_box())),
            ("Alt+F4", lambda run: lab_e2e.key("alt+F4")),
            ("Enter right after start", lambda run: lab_e2e.key("Return")),
        ]
        for name, end in ways:
            with self.subTest(way=name):
                if lab_e2e.screen_size() != self.start_size:
                    lab_e2e.set_screen_size(*self.start_size)
                run = start_windows_lab(self)
                end(run)
                self.assertEqual(run.end(), 0)
                self.assertEqual(lab_e2e.screen_size(), self.start_size)
                # A key that ends the program may leave its release unsent: the next start must not find it held.
                subprocess.run(["xdotool", "keyup", "Escape", "alt", "F4", "Return"], timeout=lab.WAIT)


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
        subprocess.run(["xdotool", "keyup", "Escape"], timeout=lab.WAIT)
        return pages

    def pages_at_96(self):
        """The pages as the program shows them on a desktop at 100 %, in a prefix of this run's own."""
        prefix = wine_prefix.WinePrefix(PREFIX.path.with_name(f"{PREFIX.path.name}-96dpi"), 96).create()
        self.addCleanup(prefix.stop)
        return self.pages(start_windows_lab(self, prefix), "windows_96dpi_page")

    def test_pages_match_the_linux_build(self):
        linux_run = lab.LabRun(self)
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


class Experiment(unittest.TestCase):
    """A throw at every angle with its trace, both verdicts and both message boxes, and the entry's context
    menu."""

    def item_point(self, run, index):
        item_height = (lab.ANGLE_CHOICE_SIZE[1] - lab.RADIO_CAPTION_HEIGHT - lab.RADIO_BOTTOM_MARGIN) // 5
        return run.range_panel_point(lab.ANGLE_CHOICE[0] + 60, lab.ANGLE_CHOICE[1] + lab.RADIO_CAPTION_HEIGHT
                                    + index * item_height + item_height // 2)

    def black_near(self, run, image, point, reach=2):
        return any(lab.is_black(image.rgb(*run.page_point(point[0] + dx, point[1] + dy)))
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    def wait_angle_chosen(self, run):
        """Waits until the page shows a chosen angle: its arrow drawn and the ball back at its rest."""
        def chosen():
            image = lab_e2e.grab_screen()
            arrow = run.count_in_page_box(image, lab.ARROW_AREA, lambda c: lab.near(c, lab.ARROW_RED, 40))
            return arrow >= 50 and run.find_picture(image, lab.BALL, BALL_REST, 0)
        lab_e2e.wait_for(chosen, lab.WAIT, interval=0.2, what="the angle chosen")

    def message_box_closes(self, run, action):
        action()
        box = lab_e2e.wait_for_window(name=MESSAGE_BOX_TITLE, timeout=lab.WAIT)
        self.assertEqual(lab_e2e.active_window(), box, "the message box has the keyboard")
        lab_e2e.key("Return")
        lab_e2e.wait_for(lambda: not lab_e2e.find_windows(name=MESSAGE_BOX_TITLE), lab.WAIT,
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

    def test_throws_verdicts_and_message_boxes(self):
        run = start_windows_lab(self)
        run.click_button(lab.PAGE_BUTTON_TOPS["experiment"])
        run.wait_page("experiment")
        throw = run.range_panel_point(*lab.box_centre(*lab.THROW_BUTTON))
        check = run.range_panel_point(*lab.box_centre(*lab.CHECK_BUTTON))
        entry = run.range_panel_point(*lab.box_centre(*lab.RANGE_ENTRY))

        with self.subTest(message="throw without an angle"):
            self.message_box_closes(run, lambda: lab_e2e.click(*throw))
        with self.subTest(message="check without a range"):
            self.message_box_closes(run, lambda: lab_e2e.click(*check))

        for index, degrees in enumerate(FLIGHTS):
            with self.subTest(angle=degrees):
                lab_e2e.click(*self.item_point(run, index))
                self.wait_angle_chosen(run)
                lab_e2e.click(*throw)
                last = FLIGHTS[degrees][3] - 1
                end = (FLIGHT_LEFT + last, FLIGHT_TOP - step_height(degrees, last))
                try:
                    image = lab_e2e.wait_for(
                        lambda: (lambda image: image if run.find_picture(image, lab.BALL, end, 0) else None)(
                            lab_e2e.grab_screen()), lab.WAIT, interval=0.2, what=f"the ball at the end, {end}")
                except TimeoutError:
                    lab_e2e.screenshot(f"windows_{PREFIX.dpi}dpi_no_ball_at_{degrees}.png")
                    raise
                path = [trace_point(degrees, step) for step in range(50, last, 50)]
                self.assertEqual([p for p in path if not self.black_near(run, image, p, reach=1)], [],
                                 f"the {degrees}-degree trace")

        # The angle chosen last, 75 degrees, throws 5 m.
        lab_e2e.click(*entry)
        lab_e2e.type_text("5")
        lab_e2e.click(*check)
        self.verdict(run, lab.is_green)
        lab_e2e.click(*entry)
        lab_e2e.key("End", "BackSpace")
        lab_e2e.type_text("8,5")
        lab_e2e.click(*check)
        self.verdict(run, lab.is_red)

        lab_e2e.click(*entry)
        lab_e2e.key("Escape")
        self.assertEqual(run.end(), 0)


class QtTexts(unittest.TestCase):
    """Qt's own texts, which the program carries inside itself, in Russian: the entry's context menu and the
    message box's button, as the check built beside the program (qt-texts-check.exe) finds them."""

    RUSSIAN = ["&Отменить действие\tCtrl+Z", "&Повторить действие\tCtrl+Y", "&Вырезать\tCtrl+X",
               "&Копировать\tCtrl+C", "В&ставить\tCtrl+V", "Удалить", "Выделить всё\tCtrl+A", "OK"]

    def test_context_menu_and_message_box_button(self):
        check = EXE.with_name("qt-texts-check.exe")
        result = subprocess.run(PREFIX.command(check), env=PREFIX.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=FIRST_START)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode().splitlines(), self.RUSSIAN)


def main():
    global EXE, PREFIX
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    EXE, lab.PROGRAM, prefix, dpi = Path(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    del sys.argv[1:5]
    if not wine_prefix.wine_found():
        print("lab_windows_e2e: skipped, wine is not installed (Debian packages wine, wine64)")
        return SKIP
    if not EXE.is_file():
        print(f"lab_windows_e2e: skipped, {EXE} was not built (scripts/windows builds it)")
        return SKIP
    PREFIX = wine_prefix.WinePrefix(prefix, dpi).create()
    lab.load_pictures()
    try:
        result = unittest.main(verbosity=2, exit=False).result
    finally:
        PREFIX.stop()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
