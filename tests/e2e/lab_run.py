# SPDX-License-Identifier: GPL-3.0-or-later
"""The lab as the end-to-end tests meet it: where its parts lie on the screen, the colours they show, and one run
of the program (LabRun) with its window and the points of its client area. Set PROGRAM and call load_pictures()
before the first run."""

import math
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lab_e2e  # noqa: E402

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
RANGE_PANEL = (8, 640)
ANGLE_CHOICE = (232, 24)        # in the range panel
ANGLE_CHOICE_SIZE = (185, 169)
RADIO_CAPTION_HEIGHT = 27       # [px]: "Arial" at 24 px
RADIO_BOTTOM_MARGIN = 4         # [px]
THROW_BUTTON = (424, 19, 145, 28)        # in the range panel: "бросок"
RANGE_ENTRY = (424, 51, 145, 33)     # in the range panel: the range entry
CHECK_BUTTON = (424, 116, 145, 28)  # in the range panel: "проверка"
VERDICT_FIELD = (605, 692, 121, 33)      # the verdict field
ARROW_AREA = (100, 480, 105, 105)    # where the launch arrow stands
CHART_ORIGIN = (100, 580)
PIXELS_PER_METRE = 100
INITIAL_SPEED = 10.0            # [m/s]
GRAVITY = 10.0                  # [m/s^2]
FLIGHT_45_END = (1095, 573)     # [px] where the 45-degree throw leaves the ball
FLIGHT_45_DURATION = 1.412      # [s]
ARROW_RED = (192, 0, 0)


def box_centre(left, top, width, height):
    return left + width // 2, top + height // 2


def near(colour, wanted, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def is_black(colour):
    return max(colour) <= 40


def is_green(colour):
    return colour[1] >= 90 and colour[0] <= 70 and colour[2] <= 70


def is_red(colour):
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

    def range_panel_point(self, x, y):
        return self.page_point(RANGE_PANEL[0] + x, RANGE_PANEL[1] + y)

    def click_button(self, top):
        lab_e2e.click(*self.screen_point(*box_centre(BUTTON_LEFT, top, *BUTTON_SIZE)))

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


def trace_points_45():
    """Page points [px] of the 45-degree flight's path at every whole metre inside the chart."""
    angle = math.radians(45)
    points = []
    for metres in range(1, 10):
        height = metres * math.tan(angle) - GRAVITY * metres ** 2 / (2 * INITIAL_SPEED ** 2 * math.cos(angle) ** 2)
        points.append((CHART_ORIGIN[0] + metres * PIXELS_PER_METRE,
                       CHART_ORIGIN[1] - round(height * PIXELS_PER_METRE)))
    return points
