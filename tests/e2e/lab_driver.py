# SPDX-License-Identifier: GPL-3.0-or-later
"""The lab as every end-to-end script drives it, natively or under wine: where its parts lie on the screen and the
colours they show, one start of the program (Lab) with its window and the points of its client area, the wine
prefix it runs in on Windows' side, the checks that a desktop's attempts on the window were undone and that a
display was left alone, and the entry by which a script runs its cases or is skipped.

Set PROGRAM (and EXE for the Windows program) and call load_pictures() before the first start. The scripts find
this module on PYTHONPATH, which CTest sets to this folder."""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import lab_e2e
import xharness

PROGRAM = None                  # the Linux program
EXE = None                      # the Windows program, projectile-lab.exe
SOURCE = Path(__file__).resolve().parents[2]
ASSETS = SOURCE / "assets"
WINDOW_TITLE = "^Лабораторные работы $"
MESSAGE_BOX_TITLE = "^projectile-lab$"  # the message box's caption: the executable's name
SKIP = xharness.SKIP

WAIT = 10.0                     # [s] bound of every wait for the program
FIRST_WINE_START = 60.0         # [s]: wine's first start in a prefix sets it up, about 3 s here
SETTLE = 0.7                    # [s] for a window manager to act on a request, before its outcome is read
QUIET = 0.3                     # [s] without an event on the window: what came before an attempt is over
LEAVE_ALONE = 1.5               # [s] how long a display that must not change is watched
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
ANGLE_ITEMS = 5                 # the angle choice's items, 15 to 75 degrees top to bottom
RADIO_CAPTION_HEIGHT = 27       # [px]: "Arial" at 24 px
RADIO_BOTTOM_MARGIN = 4         # [px]
RADIO_TEXT_LEFT = 60            # [px] from the angle choice's left edge, inside each item's text
THROW_BUTTON = (424, 19, 145, 28)        # in the range panel: "бросок"
RANGE_ENTRY = (424, 51, 145, 33)     # in the range panel: the range entry
CHECK_BUTTON = (424, 116, 145, 28)  # in the range panel: "проверка"
VERDICT_FIELD = (605, 692, 121, 33)      # the verdict field
ARROW_AREA = (100, 480, 105, 105)    # where the launch arrow stands
CHART_ORIGIN = (100, 580)
PIXELS_PER_METRE = 100
CHART_WIDTH = 10                # [m]
INITIAL_SPEED = 10.0            # [m/s]
GRAVITY = 10.0                  # [m/s^2]
FLIGHT_45_END = (1095, 573)     # [px] where the 45-degree throw leaves the ball
FLIGHT_45_DURATION = 1.412      # [s]
BALL_REST = (96, 575)           # [px] where a chosen angle puts the ball
ARROW_RED = (192, 0, 0)
ORIGIN_SEARCH = (12, 48)        # [px] how far right and down of wine's window corner its client area may start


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


def is_arrow_red(colour):
    return near(colour, ARROW_RED, 40)


def angle_item_point(index):
    """Range panel point [px] in the middle of the text of the angle choice's item with this index."""
    item_height = (ANGLE_CHOICE_SIZE[1] - RADIO_CAPTION_HEIGHT - RADIO_BOTTOM_MARGIN) // ANGLE_ITEMS
    return (ANGLE_CHOICE[0] + RADIO_TEXT_LEFT,
            ANGLE_CHOICE[1] + RADIO_CAPTION_HEIGHT + index * item_height + item_height // 2)


MARKER = None
BALL = None


def load_pictures():
    global MARKER, BALL
    MARKER = lab_e2e.read_image(ASSETS / "marker.gif")
    BALL = lab_e2e.read_image(ASSETS / "ball.gif")


def picture_at(image, picture, position):
    """Whether every opaque pixel of picture shows unchanged at screen position (x, y) [px]."""
    x0, y0 = position
    if x0 < 0 or y0 < 0 or x0 + picture.width > image.width or y0 + picture.height > image.height:
        return False
    return all(image.rgb(x0 + x, y0 + y) == picture.rgb(x, y)
               for y in range(picture.height) for x in range(picture.width) if picture.opaque(x, y))


def centred_position(screen):
    """Where a 1600 x 900 window is centred on a screen of that size, never above or left of its corner."""
    return tuple(max(0, (side - lab) // 2) for side, lab in zip(screen, LAB_SCREEN))


def trace_points_45():
    """Page points [px] of the 45-degree flight's path at every whole metre inside the chart."""
    angle = math.radians(45)
    points = []
    for metres in range(1, CHART_WIDTH):
        height = metres * math.tan(angle) - GRAVITY * metres ** 2 / (2 * INITIAL_SPEED ** 2 * math.cos(angle) ** 2)
        points.append((CHART_ORIGIN[0] + metres * PIXELS_PER_METRE,
                       CHART_ORIGIN[1] - round(height * PIXELS_PER_METRE)))
    return points


def stable_screen(interval=0.3):
    """The screen once two grabs interval [s] apart agree, so that a window that has just appeared is painted and a
    ball in flight has come to rest."""
    last = [None]

    def settled():
        image = lab_e2e.grab_screen()
        same = last[0] is not None and image.data == last[0].data
        last[0] = image
        return image if same else None
    return lab_e2e.wait_for(settled, WAIT, interval=interval, what="a settled screen")


def release_keys(*keys):
    """Releases keys that a key press which ended a program may have left held: the next start must not find them
    so."""
    subprocess.run(["xdotool", "keyup", *keys], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=lab_e2e.TOOL_TIMEOUT)


def wine_found():
    return shutil.which("wine") is not None and shutil.which("wineserver") is not None


def stale_windows_build(path):
    """Why the Windows build's file at path is older than the sources it is built from, or None when it is up to
    date: the Windows build's own ninja is asked what it would do to make it."""
    path = Path(path)
    if not (path.parent / "build.ninja").is_file():
        return f"{path} has no build.ninja beside it; build it with scripts/windows"
    result = subprocess.run(["ninja", "-C", str(path.parent), "-n", path.name], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=60)
    if result.returncode == 0 and "no work to do" in result.stdout:
        return None
    work = [line for line in result.stdout.splitlines() if line.startswith("[")]
    return (f"{path} is older than the sources it is built from ({len(work)} build steps to go, the first: "
            f"{work[0] if work else result.stdout.strip()[-300:]}); run scripts/windows")


class WinePrefix:
    """A private wine prefix made afresh at path, set up as a Windows desktop at a scale would be: its fonts (wine
    has no Arial and no Times New Roman of its own; a Windows desktop has both, and Liberation Sans and Serif have
    their metrics) and its dots per inch (96 is 100 %, 120 is 125 %, 144 is 150 %)."""

    TOOL_TIMEOUT = 120.0        # [s]: making a prefix takes about 5 s here, on a loaded machine much longer
    FONT_REPLACEMENTS = {"Arial": "Liberation Sans", "Times New Roman": "Liberation Serif"}

    def __init__(self, path, dpi=96):
        self.path = Path(path)
        self.dpi = dpi
        # The overrides keep wine from offering to install Mono and Gecko, which nothing here needs.
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")

    def create(self):
        """Makes the prefix anew: one left half-made by an interrupted run would fail in ways of its own."""
        shutil.rmtree(self.path, ignore_errors=True)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        self._run("wineboot", "--init")
        lines = ["REGEDIT4", "", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
        lines += [f'"{face}"="{replacement}"' for face, replacement in self.FONT_REPLACEMENTS.items()]
        lines += ["", r"[HKEY_CURRENT_USER\Control Panel\Desktop]", f'"LogPixels"=dword:{self.dpi:08x}', ""]
        # A crash ends the process, as with Windows' error reporting turned off, instead of waiting in wine's
        # crash dialog for someone to close it.
        lines += [r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]", '"ShowCrashDialog"=dword:00000000', ""]
        with tempfile.NamedTemporaryFile("w", suffix=".reg", dir=self.path, delete=False) as settings:
            settings.write("\r\n".join(lines))
        self._run("regedit", "/S", str(Path(settings.name)))
        os.unlink(settings.name)
        self.wait_idle()
        return self

    def command(self, program, *arguments):
        """The command line that runs the Windows program in this prefix."""
        return ["wine", str(program), *arguments]

    def run(self, program, *arguments, timeout=FIRST_WINE_START, env=None):
        """Runs a console program of Windows' in the prefix to its end; the finished process, its output as text."""
        return subprocess.run(self.command(program, *arguments), env=dict(self.env, **(env or {})),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              encoding="utf-8", errors="replace", timeout=timeout)

    def wait_idle(self):
        """Waits until every process of the prefix has ended, its registry written to disk with them."""
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=self.TOOL_TIMEOUT, check=False)

    def processes(self):
        """The processes that run in this prefix, wine's own services among them: {Unix id: command line}."""
        wanted = f"WINEPREFIX={self.path}".encode()
        found = {}
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                command = (entry / "cmdline").read_bytes()
                environment = (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if wanted in environment:
                found[int(entry.name)] = command.replace(b"\0", b" ").decode(errors="replace").strip()
        return found

    def stop(self):
        """Ends the prefix's server and whatever still runs in it, nothing of another prefix, and removes the
        prefix: each run makes its own afresh, and a prefix takes most of a gigabyte."""
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=self.TOOL_TIMEOUT, check=False,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.path, ignore_errors=True)

    def _run(self, *command):
        subprocess.run(["wine", *command], env=self.env, timeout=self.TOOL_TIMEOUT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Lab:
    """One start of the lab: the Linux program, or with a prefix the Windows program under wine; its process, its
    window and the screen points of its client area, which a window drawn scaled down maps by its scale.

    Wine draws the frame inside the X window, so there the client area is found on the screen by the marker, which
    stands beside the title page's button after the start. A start that may end at once (a second start) is made
    with window_wait=None; otherwise its window is waited for that long [s]."""

    def __init__(self, test, command=None, *, prefix=None, arguments=(), env=None, descriptors=None,
                 window_wait=WAIT):
        """command: the program and its arguments, PROGRAM (natively) or EXE in prefix unless given; env: its
        environment, this one's unless given; descriptors: as lab_e2e.Program takes them."""
        self.test = test
        self.prefix = prefix
        if prefix is not None:
            command = command or prefix.command(EXE, *arguments)
            env = dict(prefix.env, **(env or {}))
            # A start stopped by its process id, as a failed test stops it, may leave the display switched.
            start_size = lab_e2e.screen_size()
            test.addCleanup(lambda: lab_e2e.screen_size() != start_size and lab_e2e.set_screen_size(*start_size))
        else:
            command = [*(command or [PROGRAM]), *arguments]
        self.program = lab_e2e.Program(*command, env=env, descriptors=descriptors)
        test.addCleanup(self.program.stop)
        self.origin = None
        self.scale = 1.0
        self.window = None if window_wait is None else self.wait_window(window_wait)

    @property
    def under_wine(self):
        return self.prefix is not None

    def wait_window(self, timeout=WAIT):
        """The lab's window, waited for up to timeout [s] while the program runs; under wine the process that
        shows it is wine's own. A program that ended or never showed it fails the test with what it left: its
        output, the display, the named windows and under wine the prefix's processes."""
        pid = None if self.under_wine else self.program.pid
        found = xharness.wait_until(
            lambda: lab_e2e.find_windows(name=WINDOW_TITLE, pid=pid) or not self.program.running(), timeout)
        if not isinstance(found, list):
            state = "still runs" if self.program.running() else f"ended with {self.program.process.returncode}"
            processes = f", the prefix's processes: {list(self.prefix.processes().values())}" if self.under_wine else ""
            self.test.fail(f"no window of the lab within {timeout} s; the program {state}, the display is "
                           f"{lab_e2e.screen_size()}, the named windows: {lab_e2e.named_windows()}{processes}, "
                           f"its standard error: {self.program.stderr[-2000:]!r}, its standard output: "
                           f"{self.program.stdout[-500:]!r}")
        self.window = found[0]
        return self.window

    def wait_switched(self, timeout=WAIT):
        """Waits for the display switched to 1600 x 900."""
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == LAB_SCREEN, timeout, what="display at 1600x900")

    def geometry(self):
        """The window as the placement is checked: with its frame natively, the X window under wine (wine draws
        its frame inside)."""
        return lab_e2e.client_geometry(self.window) if self.under_wine else lab_e2e.frame_geometry(self.window)

    def wait_placed(self, position):
        """Waits until the window with its frame is 1600 x 900 at position (x, y) [px]; returns that Rect."""
        wanted = lab_e2e.Rect(position[0], position[1], *LAB_SCREEN)
        try:
            lab_e2e.wait_for(lambda: self.geometry() == wanted, WAIT, what="placement")
        except TimeoutError:
            self.test.fail(f"window is {self.geometry()}, expected {wanted}")
        if self.under_wine:
            self.origin = lab_e2e.wait_for(lambda: self.client_origin(lab_e2e.grab_screen(), "title", position),
                                           WAIT, interval=0.2, what="the marker beside 'начало'")
        else:
            client = lab_e2e.client_geometry(self.window)
            self.origin = (client.x, client.y)
        return wanted

    def place_scaled(self, scale):
        """Takes the client area from the window's geometry, its layout drawn scaled down by scale."""
        client = lab_e2e.client_geometry(self.window)
        self.origin = (client.x, client.y)
        self.scale = scale

    @staticmethod
    def client_origin(image, page, corner=(0, 0)):
        """Where the client area starts in a screenshot of a window at corner (x, y) [px] showing page, found by
        the marker beside that page's button; None where it is not there."""
        marker_top = PAGE_BUTTON_TOPS[page] + 1
        for dy in range(ORIGIN_SEARCH[1] + 1):
            for dx in range(ORIGIN_SEARCH[0] + 1):
                if picture_at(image, MARKER, (corner[0] + dx + MARKER_LEFT, corner[1] + dy + marker_top)):
                    return corner[0] + dx, corner[1] + dy
        return None

    def wait_page(self, page, save_to=None):
        """Waits until the marker stands beside the page's button; returns that screenshot."""
        def shown():
            image = lab_e2e.grab_screen()
            return image if self.marker_beside(image) == page else None
        image = lab_e2e.wait_for(shown, WAIT, interval=0.2, what=f"marker beside the {page} button")
        if save_to is not None:
            image = lab_e2e.grab_screen(save_to)
        return image

    def open_page(self, page):
        self.click_button(PAGE_BUTTON_TOPS[page])
        self.wait_page(page)

    def wait_focused(self):
        lab_e2e.wait_for(lambda: lab_e2e.active_window() == self.window, WAIT, what="keyboard focus on the window")

    def screen_point(self, x, y):
        return self.origin[0] + round(x * self.scale), self.origin[1] + round(y * self.scale)

    def page_point(self, x, y):
        return self.screen_point(PAGE_ORIGIN[0] + x, PAGE_ORIGIN[1] + y)

    def range_panel_point(self, x, y):
        return self.page_point(RANGE_PANEL[0] + x, RANGE_PANEL[1] + y)

    def angle_item(self, index):
        """Screen point [px] of the angle choice's item with this index."""
        return self.range_panel_point(*angle_item_point(index))

    def throw_button(self):
        return self.range_panel_point(*box_centre(*THROW_BUTTON))

    def check_button(self):
        return self.range_panel_point(*box_centre(*CHECK_BUTTON))

    def range_entry(self):
        return self.range_panel_point(*box_centre(*RANGE_ENTRY))

    def click_button(self, top):
        lab_e2e.click(*self.screen_point(*box_centre(BUTTON_LEFT, top, *BUTTON_SIZE)))

    def close_box(self):
        """Centre of the window's close box [px]: in the manager's frame natively, at the right end of the small
        title bar that wine draws inside the window under wine."""
        if not self.under_wine:
            return lab_e2e.close_button(self.window)
        border = self.origin[0]
        caption = self.origin[1] - 2 * border
        return LAB_SCREEN[0] - border - caption // 2 - 2, border + caption // 2

    def marker_beside(self, image):
        """The page whose button the marker points at in the screenshot, or None; the marker must be nowhere
        else."""
        found = [page for page, top in PAGE_BUTTON_TOPS.items()
                 if picture_at(image, MARKER, self.screen_point(MARKER_LEFT, top + 1))]
        return found[0] if len(found) == 1 else None

    def find_picture(self, image, picture, around, reach):
        """The page position within reach [px] of around where picture shows, the nearest first, or None."""
        offsets = sorted(((dx, dy) for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1)),
                         key=lambda d: abs(d[0]) + abs(d[1]))
        for dx, dy in offsets:
            page = (around[0] + dx, around[1] + dy)
            if picture_at(image, picture, self.page_point(*page)):
                return page
        return None

    def count_in_page_box(self, image, box, predicate):
        left, top, width, height = box
        x0, y0 = self.page_point(left, top)
        x1, y1 = self.page_point(left + width, top + height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(image.rgb(x, y)))

    def wait_angle_chosen(self, arrow=lambda count_in_arrow_area: count_in_arrow_area(ARROW_AREA) >= 50):
        """Waits until the page shows a chosen angle, its arrow drawn (arrow() of a function that counts the arrow's
        red pixels in a page box) and the ball at its rest; returns that screenshot."""
        def chosen():
            image = lab_e2e.grab_screen()
            red = lambda box: self.count_in_page_box(image, box, is_arrow_red)  # noqa: E731
            return image if arrow(red) and self.find_picture(image, BALL, BALL_REST, 0) else None
        return lab_e2e.wait_for(chosen, WAIT, interval=0.1, what="the angle chosen")

    def end(self, timeout=WAIT):
        """Waits for the program's end and returns its exit code."""
        try:
            return self.program.wait_exit(timeout)
        except TimeoutError:
            self.test.fail(f"the program still runs {timeout} s after it was asked to end")


END_WAIT = 8.0                  # [s] bound of the wait for the end once it was asked for
ITEM_75 = 4                     # index of "75 градусов" in the angle choice
NARROW_ARROW_WIDTH = 40         # [px] the 75-degree arrow is 29 wide; every other one is wider than this


def throw_75(run):
    """Chooses 75 degrees on the experiment page and clicks the throw button; returns the moment of the click
    [s, time.monotonic()]."""
    run.open_page("experiment")
    lab_e2e.click(*run.angle_item(ITEM_75))
    left, top, width, height = ARROW_AREA
    narrow = (left + NARROW_ARROW_WIDTH, top, width - NARROW_ARROW_WIDTH, height)
    run.wait_angle_chosen(lambda red: red(ARROW_AREA) >= 50 and red(narrow) == 0)
    thrown_at = time.monotonic()
    lab_e2e.click(*run.throw_button())
    return thrown_at


def monitors_while_running(configuration, monitors, modes):
    """The monitors [px] the program shows while it runs, from those before its start: the primary output at
    1600x900 in its place, an output at the same place (a clone) too where it has that mode, the rest as they
    were."""
    primary = next(name for name, output in configuration["outputs"].items() if output["primary"])
    place = monitors[primary][2:]
    lab_mode = f"{LAB_SCREEN[0]}x{LAB_SCREEN[1]}"
    return {name: (*LAB_SCREEN, *place)
            if name == primary or (geometry[2:] == place and lab_mode in modes.get(name, ())) else geometry
            for name, geometry in monitors.items()}


def start_on_switched_display(test, running_monitors, descriptors=None):
    """Starts the program (with these descriptors of lab_e2e.Program's) and waits until it shows its title page on
    the display it switched to, with the keyboard; a start that does not get so far is stopped at once."""
    run = Lab(test, descriptors=descriptors, window_wait=None)
    try:
        run.wait_window()
        lab_e2e.wait_for(lambda: lab_e2e.monitors() == running_monitors, WAIT, what=f"monitors {running_monitors}")
        run.wait_placed((0, 0))
        run.wait_page("title")
        run.wait_focused()
    except BaseException:
        run.program.stop()
        raise
    return run


class WindowEvents:
    """What happens to a window and its frame as another client sees it (xev): changes of its geometry, mapping,
    properties and focus, and the keys that reach it. An attempt on the window shows here first, reaching either
    the window (a key it gets) or the manager (a key the manager grabs takes the focus away for a moment; a state
    or a geometry it gives)."""

    EVENTS = re.compile(r"^(\w+) event, serial", re.MULTILINE)

    def __init__(self, window):
        self._files = []
        self._processes = []
        watched = {window, lab_e2e.frame_window(window)}
        for watched_window in watched:
            output = tempfile.TemporaryFile()
            self._files.append(output)
            self._processes.append(subprocess.Popen(
                ["stdbuf", "-oL", "xev", "-id", str(watched_window), "-event", "structure", "-event", "property",
                 "-event", "focus", "-event", "keyboard"], stdout=output, stderr=subprocess.DEVNULL))
        self._seen = 0

    def all(self):
        """The names of every event so far, in the order each window had them."""
        names = []
        for output in self._files:
            output.seek(0)
            names += self.EVENTS.findall(output.read().decode(errors="replace"))
        return names

    def new(self):
        """The names of the events since the last call."""
        names = self.all()
        fresh, self._seen = names[self._seen:], len(names)
        return fresh

    def wait_quiet(self, quiet=QUIET, timeout=WAIT):
        """Waits until no event has come for quiet [s], and takes what came as seen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.new() and not xharness.wait_until(lambda: self.all()[self._seen:], quiet, 0.05):
                return
        raise TimeoutError(f"the window had events for {timeout} s on end")

    def stop(self):
        for process in self._processes:
            xharness.stop_process(process)
        for output in self._files:
            output.close()


class OrdinaryWindow:
    """Another program's ordinary window (xmessage), kept above others as the lab's is where the manager lets it:
    what a manager does with a request to any window."""

    def __init__(self, test):
        self.process = subprocess.Popen(["xmessage", "-geometry", "+200+200", "an ordinary window"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(self.close)
        self.window = lab_e2e.wait_for_window(name="^xmessage$", timeout=WAIT)
        lab_e2e.request_window_state(self.window, "_NET_WM_STATE_ABOVE")
        xharness.wait_until(lambda: "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(self.window), SETTLE)

    def close(self):
        xharness.stop_process(self.process)


def events_on_ordinary_window(test, attempt, timeout):
    """The events that the attempt brings to another program's ordinary window within timeout [s]."""
    ordinary = OrdinaryWindow(test)
    events = WindowEvents(ordinary.window)
    try:
        events.wait_quiet()
        attempt(ordinary.window)
        seen = xharness.wait_until(events.new, timeout, 0.05)
    finally:
        events.stop()
        ordinary.close()
    return seen


def assert_attempts_undone(test, window, attempts, as_it_was, describe, before=None, program=None, refused=(),
                           ignored=()):
    """For each (name, attempt) of attempts, as a subtest: attempt(window) is made, after proving that it reaches
    the window or its manager, and then undone. The proof is an event on the window or its frame from the attempt
    on; undone is as_it_was(name) holding within WAIT once SETTLE has passed, and program, if given, still running.
    The attempts named in refused are those the manager refuses itself for this window: the same attempt on another
    program's ordinary window must show there, and on this one nothing at all may happen; those named in ignored,
    the manager ignores for every window, and they may show on neither. describe() tells what the
    window is like when it is not as it was; before(), if given, runs ahead of each attempt (an activation, say),
    its events over before the attempt starts."""
    events = WindowEvents(window)
    test.addCleanup(events.stop)
    for name, attempt in attempts:
        with test.subTest(attempt=name):
            if name in refused or name in ignored:
                on_ordinary = events_on_ordinary_window(test, attempt, SETTLE if name in ignored else SETTLE + WAIT)
                if name in refused and not on_ordinary:
                    test.fail(f"the manager does nothing with the {name} for an ordinary window either: nothing "
                              "shows that it reached the manager")
                if name in ignored:
                    test.assertEqual(on_ordinary, [], f"the manager now takes the {name} for an ordinary window")
            if before is not None:
                before()
            events.wait_quiet()
            attempt(window)
            if name in refused or name in ignored:
                time.sleep(SETTLE)
                seen = events.new()
                test.assertEqual(seen, [], f"the manager did not refuse the {name} as it does")
            else:
                seen = xharness.wait_until(events.new, SETTLE + WAIT, 0.05)
                if not seen:
                    test.fail(f"the {name} reached neither the window nor its manager: no event on the window "
                              f"within {SETTLE + WAIT} s")
                time.sleep(SETTLE)
            try:
                lab_e2e.wait_for(lambda: as_it_was(name), WAIT, what="the window as it was")
            except TimeoutError:
                test.fail(f"after the {name} ({', '.join(seen)}): {describe()}")
            if program is not None:
                test.assertTrue(program.running(), f"the program ended after the {name}")
            if name in ignored:
                outcome = "ignored by the manager, for an ordinary window too"
            elif name in refused:
                outcome = ("refused by the manager, which takes it for an ordinary window "
                           f"({', '.join(on_ordinary[:4])})")
            else:
                outcome = f"{', '.join(seen[:8])}{' ...' if len(seen) > 8 else ''}; undone"
            print(f"{name}: {outcome}", flush=True)


def assert_second_start_brings_first_forward(test, first, start_second, in_front, wait=WAIT):
    """With another program's window in front of the first start's, a second start (start_second() makes it)
    ends with exit code 0 and brings the first one's window forward (in_front() tells), the only lab window, the
    display as the first one switched it. Returns the second start."""
    other = subprocess.Popen(["xmessage", "-geometry", "+100+100", "another program"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (other.kill(), other.wait(timeout=WAIT)))
    lab_e2e.activate(lab_e2e.wait_for_window(name="^xmessage$", timeout=WAIT))
    lab_e2e.wait_for(lambda: not in_front(), WAIT, what="another window in front")
    second = start_second()
    test.assertEqual(second.program.wait_exit(wait), 0, second.program.stderr)
    lab_e2e.wait_for(in_front, WAIT, what="the first window in front")
    test.assertEqual(lab_e2e.find_windows(name=WINDOW_TITLE), [first.window])
    test.assertEqual(lab_e2e.screen_size(), LAB_SCREEN)
    return second


def assert_one_of_two_starts_runs(test, start, wait=WAIT):
    """Of two starts at the same moment (start() makes one, its window not waited for), one ends with exit code 0
    and the other runs as the lab, its window the only one, until Escape ends it with the display as it was."""
    start_size = lab_e2e.screen_size()
    starts = [start() for _ in range(2)]
    ended = lab_e2e.wait_for(lambda: [s for s in starts if not s.program.running()], wait, what="one start ending")
    test.assertEqual(len(ended), 1)
    test.assertEqual(ended[0].program.wait_exit(WAIT), 0, ended[0].program.stderr)
    survivor = next(s for s in starts if s is not ended[0])
    window = survivor.wait_window(wait)
    survivor.wait_switched()
    test.assertEqual(lab_e2e.find_windows(name=WINDOW_TITLE), [window])
    lab_e2e.activate(window)
    lab_e2e.key("Escape")
    test.assertEqual(survivor.program.wait_exit(wait), 0, survivor.program.stderr)
    test.assertEqual(lab_e2e.screen_size(), start_size)


def assert_left_alone(test, current, expected, what="the display"):
    """Watches for LEAVE_ALONE seconds that current() stays expected."""
    deadline = time.monotonic() + LEAVE_ALONE
    while time.monotonic() < deadline:
        test.assertEqual(current(), expected, f"{what} changed")
        time.sleep(0.1)


SWITCH_SETTLED = 0.5  # [s] after the start, for the switch's RandR events to have come


def assert_end_changes_as_often_as_start(test, start, end):
    """Runs start() and, once its switch has settled, end(), counting the screen's RandR changes of each: an end
    that restores the display once changes it as often as the switch did. start() returns what end() is given."""
    events = lab_e2e.RandrEvents()
    try:
        started = start()
        time.sleep(SWITCH_SETTLED)
        at_switch = events.count()
        end(started)
        at_end = events.count() - at_switch
    finally:
        events.stop()
    print(f"RRScreenChangeNotify: {at_switch} at the switch, {at_end} at the end", flush=True)
    test.assertGreater(at_switch, 0)
    test.assertEqual(at_end, at_switch, "the end changed the screen more often than the switch did")


def run_cases(name, argv=None, *, files=(), windows_files=(), wine=False, display=False, work=None):
    """The entry of a script: its unittest cases run (argv the arguments left for unittest) and the exit code
    returned, 0 when they hold. Skipped (exit code 77) where wine (wine=True) or one of files, (path, what builds
    it) pairs, is missing, and where one of windows_files, the Windows build's, is not built; failed where one of
    those is older than its sources, or DISPLAY is not set and display=True. work: a folder made first."""
    for path, builder in [*files, *((path, "scripts/windows builds it") for path in windows_files)]:
        if not Path(path).is_file():
            print(f"{name}: skipped, {path} is not built ({builder})")
            return SKIP
    if wine and not wine_found():
        print(f"{name}: skipped, wine is not installed (Debian packages wine, wine64)")
        return SKIP
    for path in windows_files:
        stale = stale_windows_build(path)
        if stale is not None:
            print(f"{name}: {stale}", file=sys.stderr)
            return 1
    if display and not os.environ.get("DISPLAY"):
        print(f"{name}: DISPLAY is not set; run it inside xharness.py", file=sys.stderr)
        return 2
    if work is not None:
        Path(work).mkdir(parents=True, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0], *(argv or [])], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


def run_in_prefix(argv):
    """python3 lab_driver.py run-in-prefix PREFIX EXE: runs a console check of Windows' in a fresh prefix, with no
    display, and gives its output and exit code; the prefix is removed after it. Exit code 77 where wine is
    missing, 1 where EXE is older than its sources."""
    prefix_path, exe = argv
    if not wine_found():
        print("skipped the run, wine is not installed (Debian packages wine, wine64)")
        return SKIP
    stale = stale_windows_build(exe)
    if stale is not None:
        print(stale, file=sys.stderr)
        return 1
    without_display = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    prefix = WinePrefix(prefix_path)
    prefix.env = dict(without_display, **{name: prefix.env[name] for name in
                                          ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES")})
    try:
        prefix.create()
        result = subprocess.run(prefix.command(exe), env=prefix.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=FIRST_WINE_START)
    finally:
        prefix.stop()
    print(result.stdout, end="")
    print(result.stderr, end="", file=sys.stderr)
    return result.returncode


if __name__ == "__main__":
    if sys.argv[1:2] != ["run-in-prefix"] or len(sys.argv) != 4:
        sys.exit(f"usage: {sys.argv[0]} run-in-prefix PREFIX EXE")
    sys.exit(run_in_prefix(sys.argv[2:]))
