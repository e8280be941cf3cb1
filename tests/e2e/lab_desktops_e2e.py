# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of projectile-lab on the desktops a school has besides Xorg with openbox's close-only title
bar: other window managers, those of the distributions' desktops, none at all, a second start on the same
display, Xwayland under weston, a Wayland-only session, and panels smaller than the window that cannot switch
to 1600 x 900.

    xharness.py --server xorg --wm openbox-default -- python3 lab_desktops_e2e.py PROGRAM WindowFrame
    xharness.py --server xorg --wm kwin -- python3 lab_desktops_e2e.py PROGRAM DesktopManager
    xharness.py --server xvfb --wm none -- python3 lab_desktops_e2e.py PROGRAM NoWindowManager
    xharness.py --server xorg --wm openbox -- python3 lab_desktops_e2e.py PROGRAM SecondStart
    xharness.py --server weston-xwayland -- python3 lab_desktops_e2e.py PROGRAM Xwayland
    xharness.py --server wayland -- python3 lab_desktops_e2e.py PROGRAM WaylandOnly
    xharness.py --server xorg --size 1366x768 --largest 1366x768 -- python3 lab_desktops_e2e.py PROGRAM SmallPanel
    xharness.py --server xorg --wm fluxbox -- python3 lab_desktops_e2e.py PROGRAM KeepAboveWindows PROBE
"""

import os
import re
import signal
import subprocess
import sys
import time
import unittest

import lab_driver as lab
import lab_e2e
import xharness

WAIT = lab.WAIT                 # [s] bound of every wait for the program
SETTLE = lab.SETTLE             # [s] for a window manager to act on a request, before its outcome is read
CONTENT = (1574, 858)           # [px] what the controls span in the client area: buttons and pages
UNWANTED_STATES = {"_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                   "_NET_WM_STATE_FULLSCREEN"}
# What the window managers bind to minimise, maximise, full screen and a keyboard resize in their default
# configurations (openbox binds none of them; its window menu offers only the allowed actions).
KEYBOARD_RESIZE = ("alt+F8", "Right", "Right", "Down", "Down", "Return")
WM_KEYS = {"icewm": [("alt+F9",), ("alt+F10",), ("alt+F11",), KEYBOARD_RESIZE],
           "xfwm4": [("alt+F9",), ("alt+F10",), ("alt+F11",), KEYBOARD_RESIZE]}


# The keys of the desktops' managers in their default configurations: minimise, maximise, full screen and a
# keyboard resize, those each binds (KWin's Meta+PgDown and Meta+PgUp, GNOME's Super+H, i3's Alt+F for full
# screen; fvwm's default configuration maximises upward with Ctrl+Shift+Alt+Up).
WM_KEYS.update({
    "kwin": [("super+Next",), ("super+Prior",), KEYBOARD_RESIZE],
    "mutter": [("super+h",), ("alt+F10",), KEYBOARD_RESIZE],
    "metacity": [("alt+F9",), ("alt+F10",), KEYBOARD_RESIZE],  # marco calls itself "Metacity (Marco)"
    "fluxbox": [("alt+F9",), ("alt+F10",), ("alt+F11",)],
    "fvwm": [("ctrl+shift+alt+Up",)],
    "i3": [("alt+f",)],
})
# What a manager does whatever the window asks, as README's table of desktops says: fvwm's default configuration
# honours no Motif hints and offers minimise and maximise to every window; the window stays on view with its
# size and place, but fvwm leaves the states it set.
OFFERED_ANYWAY = {"fvwm": {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}}
STATES_LEFT = {"fvwm": {"_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}}
# The attempts on the window that each manager refuses itself, as measured: nothing happens to the window, so
# there is nothing for it to undo, while the same attempt shows on an ordinary window. (openbox here is the tests'
# close-only configuration and the one it comes with.)
REFUSED = {
    "openbox": {"minimise request"},
    "icewm": {"minimise request", "maximise request", "above state taken away"},
    "xfwm4": {"maximise request"},
    "kwin": {"minimise request", "maximise request"},
    "mutter": {"minimise request", "maximise request", "full-screen request"},
    "metacity": {"maximise request", "full-screen request"},
    "fvwm": {"full-screen request"},
}
# The attempts that a manager ignores for every window: i3 keeps neither a maximised nor an above state.
IGNORED = {"i3": {"maximise request", "above state taken away"}}
LATER_WINDOW_AT = (100, 100)  # [px] where the window started after the lab is put
# The managers that keep every frame off the panels' strips: there the window is drawn scaled down into the work
# area, so that its bottom is not off the screen.
FRAMES_OFF_PANELS = {"xfwm4"}
# The panels and docks that are windows of their own: Xfce's, fvwm's right-hand panel, i3's bar.
PANEL_CLASSES = "^(Xfce4-panel|FvwmButtons|i3bar)$"


def work_area():
    """The work area (x, y, width, height) [px] the window manager announces, or None."""
    area = [int(part) for part in (lab_e2e.root_property("_NET_WORKAREA") or "").split(",")[:4] if part.strip()]
    return tuple(area) if len(area) == 4 else None


def panel_points():
    """Points [px] of the screen that panels or docks hold: the middle of each strip the work area
    (_NET_WORKAREA) leaves out, and of each panel window that shows."""
    width, height = lab_e2e.screen_size()
    points = []
    area = work_area()
    if area is not None:
        left, top, area_width, area_height = area
        right, bottom = left + area_width, top + area_height
        points += [(x, y) for x, y, present in [(width // 2, top // 2, top > 0),
                                                (width // 2, (bottom + height) // 2, bottom < height),
                                                (left // 2, height // 2, left > 0),
                                                ((right + width) // 2, height // 2, right < width)] if present]
    for panel in lab_e2e.find_windows(class_name=PANEL_CLASSES):
        box = lab_e2e.frame_geometry(panel)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        if 0 <= x < width and 0 <= y < height:
            points.append((x, y))
    return points


def window_manager_name():
    """The name the running window manager gives itself (_NET_WM_NAME of its check window)."""
    check = re.search(r"window id # (0x[0-9a-f]+)", lab_e2e.root_property("_NET_SUPPORTING_WM_CHECK") or "")
    if check is None:
        return None
    name = lab_e2e.window_property(int(check.group(1), 16), "_NET_WM_NAME")
    return name.strip('"').split()[0].lower() if name else None


def context_switches(pid):
    """The voluntary and involuntary context switches of all of a process's threads so far: its wake-ups."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as status:
                total += sum(int(line.split()[1]) for line in status if "ctxt_switches" in line)
        except OSError:
            pass
    return total


def check_above_a_later_window(test, window):
    """An ordinary window started after the lab goes under it."""
    x, y = LATER_WINDOW_AT
    later = subprocess.Popen(["xmessage", "-geometry", f"+{x}+{y}", "a later window"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (later.kill(), later.wait(timeout=WAIT)))
    later_window = lab_e2e.wait_for_window(name="^xmessage$", timeout=WAIT)
    time.sleep(SETTLE)
    lab_e2e.wait_for(lambda: lab_e2e.stacked_above(window, later_window), WAIT, what="the window above the later one")
    later.kill()
    later.wait(timeout=WAIT)


def start_lab(test):
    run = lab.Lab(test)
    return run.program, run.window


def stable_frame(window):
    """The window's frame once it has stayed put for a moment (the form corrects its size once after the map)."""
    last = [None]

    def settled():
        now = lab_e2e.frame_geometry(window)
        same = now == last[0]
        last[0] = now
        return now if same else None
    return lab_e2e.wait_for(settled, WAIT, interval=0.3, what="a frame that stays put")


class WindowFrame(unittest.TestCase):
    """Under the running window manager the window cannot be minimised, maximised, made full screen or resized
    by its title bar, its menu or the keyboard; it has a close box and ends by it."""

    def test_fixed_tool_window_with_only_a_close_box(self):
        start_size = lab_e2e.screen_size()
        program, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, WAIT, what="display at 1600x900")
        frame = stable_frame(window)
        client = lab_e2e.client_geometry(window)
        manager = window_manager_name()
        print(f"{manager}: frame {frame}, client {client}, extents {lab_e2e.frame_extents(window)}")
        self.assertGreaterEqual(client.width, CONTENT[0])
        self.assertGreaterEqual(client.height, CONTENT[1])

        minimum, maximum = lab_e2e.size_hints(window)
        self.assertIsNotNone(maximum, "WM_NORMAL_HINTS gives no maximum size")
        self.assertEqual(minimum, maximum, "WM_NORMAL_HINTS leaves the size open")
        actions = lab_e2e.wait_for(lambda: lab_e2e.allowed_actions(window), WAIT, what="_NET_WM_ALLOWED_ACTIONS")
        print(f"{manager}: allowed actions {sorted(actions)}")
        self.assertIn("CLOSE", actions)
        self.assertEqual(actions & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}, set())
        # openbox offers full screen to no tool window; icewm and xfwm4 offer it to every window, and the window
        # undoes it, as the requests below check.
        if manager == "openbox":
            self.assertNotIn("FULLSCREEN", actions)
            # openbox makes each title-bar button a window of its own; icewm and xfwm4 draw theirs.
            self.assertEqual(self.title_bar_buttons(window), 1, "the title bar has more than the close box")

        lab_e2e.activate(window)
        above = {"_NET_WM_STATE_ABOVE"} & lab_e2e.net_wm_state(window)
        self.assertEqual(above, {"_NET_WM_STATE_ABOVE"}, "the window is not kept above others")
        attempts = [
            ("minimise request", lab_e2e.request_iconify),
            ("maximise request", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_MAXIMIZED")),
            ("full-screen request", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_FULLSCREEN")),
        ] + [(f"keys {' '.join(keys)}", lambda _target, keys=keys: lab_e2e.key(*keys))
             for keys in WM_KEYS.get(manager, [])]
        # As a manager that drops the above state with another one does.
        attempts.append(("above state taken away",
                         lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_ABOVE", add=False)))
        lab.assert_attempts_undone(
            self, window, attempts,
            as_it_was=lambda _name: lab_e2e.viewable(window) and lab_e2e.frame_geometry(window) == frame
            and not lab_e2e.net_wm_state(window) & UNWANTED_STATES and above <= lab_e2e.net_wm_state(window),
            describe=lambda: f"viewable {lab_e2e.viewable(window)}, frame {lab_e2e.frame_geometry(window)} "
                             f"(was {frame}), state {lab_e2e.net_wm_state(window)}",
            program=program, refused=REFUSED.get(manager, set()),
            ignored=IGNORED.get(manager, set()))

        lab_e2e.activate(window)
        if manager == "openbox":
            lab_e2e.click(*lab_e2e.close_button(window))
        else:
            lab_e2e.key("alt+F4")
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), start_size)

    @staticmethod
    def title_bar_buttons(window):
        """How many viewable square windows (the buttons) the window manager put into the title bar, the
        window's icon not counted (openbox shows it at the left end)."""
        frame = lab_e2e.frame_geometry(window)
        client = lab_e2e.client_geometry(window)
        squares = lab_e2e.title_bar_squares(window)
        return sum(1 for x, _y, _size, button in squares
                   if lab_e2e.viewable(button) and x > frame.x + client.width // 2)


class DesktopManager(unittest.TestCase):
    """Under a desktop's window manager as a distribution installs it, from the first start of the session on:
    a frame with a title bar that offers to close and neither to minimise, maximise nor resize; the outer
    1600 x 900 over the whole display from (0, 0), above any panel; above a window started later; minimise,
    maximise, full screen, the manager's keys and another client's resize undone at once; the manager's close,
    the close box and Alt+F4 end it as its exit button does, the display restored; and every later start the same
    as the first."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.manager = window_manager_name()
        self.scale = 1.0  # of the window drawn smaller, set from the work area once the display is switched

    def expected_outer(self):
        """Where the outer frame belongs: over the whole display, or where the manager keeps frames off its
        panels, the largest window of the same shape in the work area, centred in it."""
        width, height = lab.LAB_SCREEN
        area = work_area()
        if self.manager not in FRAMES_OFF_PANELS or area is None or area == (0, 0, width, height):
            return lab_e2e.Rect(0, 0, width, height)
        left, top, area_width, area_height = area
        self.scale = min(area_width / width, area_height / height)
        outer_width, outer_height = int(width * self.scale), int(height * self.scale)
        return lab_e2e.Rect(left + (area_width - outer_width) // 2, top + (area_height - outer_height) // 2,
                            outer_width, outer_height)

    def tearDown(self):
        lab.release_keys("alt", "F4")

    def start(self):
        program, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, WAIT, what="display at 1600x900")
        stable_frame(window)
        # A manager may announce a second frame after the first has stood still for a while (mutter draws a
        # smaller title bar than it first announced); on a busy machine the window takes it later.
        xharness.wait_until(lambda: lab_e2e.outer_geometry(window) == self.expected_outer(), WAIT)
        return program, window

    def test_first_and_later_starts(self):
        program, window = self.start()
        first = lab_e2e.outer_geometry(window), lab_e2e.client_geometry(window)
        print(f"{self.manager}: outer {first[0]}, client {first[1]}, extents {lab_e2e.frame_extents(window)}, "
              f"work area {lab_e2e.root_property('_NET_WORKAREA')}")
        self.check_geometry(window)
        self.check_frame(window)
        self.check_above_a_later_window(window)
        self.check_fixed(program, window)
        lab_e2e.request_close(window)
        self.check_ended(program)

        # i3 draws no close box: its own close key stands for it.
        ends = [("the close box", lambda window: lab_e2e.click(*lab_e2e.title_bar_right_end(window)))
                if self.manager != "i3" else ("i3's close key", lambda _window: lab_e2e.key("alt+shift+q")),
                ("Alt+F4", lambda _window: lab_e2e.key("alt+F4"))]
        for name, end in ends:
            with self.subTest(end=name):
                program, window = self.start()
                # A start left running would make the next one a second start, which shows no window of its own.
                try:
                    self.assertEqual((lab_e2e.outer_geometry(window), lab_e2e.client_geometry(window)), first,
                                     "a later start differs from the first")
                    lab_e2e.activate(window)
                    end(window)
                    self.check_ended(program)
                finally:
                    program.stop()

    def check_ended(self, program):
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def check_frame(self, window):
        frame = lab_e2e.frame_geometry(window)
        client = lab_e2e.client_geometry(window)
        self.assertNotEqual(lab_e2e.frame_window(window), window, "the window has no frame")
        self.assertGreater(client.y, frame.y, "the frame has no title bar")
        self.assertGreaterEqual(client.width, int(CONTENT[0] * self.scale))
        self.assertGreaterEqual(client.height, int(CONTENT[1] * self.scale))
        actions = lab_e2e.allowed_actions(window)
        print(f"{self.manager}: allowed actions {sorted(actions)}")
        # i3 lists no actions at all; every other manager lists close.
        if self.manager != "i3":
            self.assertIn("CLOSE", actions)
        offered = {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"} - OFFERED_ANYWAY.get(self.manager, set())
        self.assertEqual(actions & offered, set())

    def check_geometry(self, window):
        outer = self.expected_outer()
        self.assertEqual(lab_e2e.outer_geometry(window), outer)
        frame = lab_e2e.frame_window(window)
        points = panel_points()
        print(f"{self.manager}: panels at {points}")
        for x, y in points:
            if outer.x <= x < outer.x + outer.width and outer.y <= y < outer.y + outer.height:
                self.assertEqual(lab_e2e.window_at(x, y), frame, f"a panel shows at ({x}, {y}) over the window")

    def check_above_a_later_window(self, window):
        check_above_a_later_window(self, window)

    def check_fixed(self, program, window):
        frame = lab_e2e.frame_geometry(window)
        unwanted = UNWANTED_STATES - STATES_LEFT.get(self.manager, set())
        # Where the manager keeps the window above others, it stays so after every state it was asked for.
        above = {"_NET_WM_STATE_ABOVE"} & lab_e2e.net_wm_state(window)
        lab_e2e.activate(window)
        attempts = [
            ("minimise request", lab_e2e.request_iconify),
            ("maximise request", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_MAXIMIZED")),
            ("full-screen request", lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_FULLSCREEN")),
            ("another client's resize", lambda target: lab_e2e.resize_window(target, 800, 600)),
        ] + [(f"keys {' '.join(keys)}", lambda _target, keys=keys: lab_e2e.key(*keys))
             for keys in WM_KEYS.get(self.manager, [])]
        # As a manager that drops the above state with another one does.
        if above:
            attempts.append(("above state taken away",
                             lambda target: lab_e2e.request_window_state(target, "_NET_WM_STATE_ABOVE", add=False)))
        # A manager may move a window it cannot resize by its resize key (xfwm4 does); the window may be moved.
        kept = {name: (lambda now: now.width == frame.width and now.height == frame.height) if "alt+F8" in name
                else (lambda now: now == frame) for name, _attempt in attempts}
        lab.assert_attempts_undone(
            self, window, attempts,
            as_it_was=lambda name: lab_e2e.viewable(window) and kept[name](lab_e2e.frame_geometry(window))
            and not lab_e2e.net_wm_state(window) & unwanted and above <= lab_e2e.net_wm_state(window),
            describe=lambda: f"viewable {lab_e2e.viewable(window)}, frame {lab_e2e.frame_geometry(window)} "
                             f"(was {frame}), state {lab_e2e.net_wm_state(window)}",
            before=lambda: lab_e2e.activate(window), program=program, refused=REFUSED.get(self.manager, set()),
            ignored=IGNORED.get(self.manager, set()))


class KeepAboveWindows(unittest.TestCase):
    """The window raises itself over ordinary windows only: a window that keeps itself above others (an on-screen
    keyboard that raises itself again and again, or one made keep-above while the lab runs) stays over it, and
    the two do not fight; an ordinary window started later still goes under it."""

    PROBE = None  # the probe window's program, from the command line
    WATCH = 2.0   # [s] over which the keep-above window must stay on top

    def start_probe(self, *args):
        """The probe window's process and window."""
        probe = subprocess.Popen([self.PROBE, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (probe.kill(), probe.wait(timeout=WAIT)))
        return probe, lab_e2e.wait_for_window(name="^lab-e2e-probe$", pid=probe.pid, timeout=WAIT)

    def stays_above(self, upper, lab_window, program):
        """Samples the stacking for WATCH seconds; returns the lab's context switches meanwhile."""
        switches = context_switches(program.pid)
        deadline = time.monotonic() + self.WATCH
        while time.monotonic() < deadline:
            self.assertTrue(lab_e2e.stacked_above(upper, lab_window), "the lab came over the keep-above window")
            time.sleep(0.1)
        return context_switches(program.pid) - switches

    def test_keep_above_windows_stay_over_it(self):
        program, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, WAIT, what="display at 1600x900")
        stable_frame(window)

        probe, keyboard = self.start_probe("--above", "--reraise")
        time.sleep(SETTLE)
        # fvwm keeps no window's states (it drops the above state the keyboard asks for): there an on-screen
        # keyboard tells that it stays above as a dock, as some do anyway.
        keeps_states = "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(keyboard)
        if not keeps_states:
            probe.kill()
            probe.wait(timeout=WAIT)
            _, keyboard = self.start_probe("--dock", "--reraise")
        lab_e2e.wait_for(lambda: lab_e2e.stacked_above(keyboard, window), WAIT, what="the keyboard over the lab")
        time.sleep(SETTLE)
        woken = self.stays_above(keyboard, window, program)
        print(f"lab woken {woken} times in {self.WATCH} s under a window raising itself ten times a second")
        # Each of the keyboard's ten raises a second may wake the lab's threads a few times to look at the
        # stacking (the event, a round trip or two), and nothing more: no raise of its own, no loop.
        self.assertLess(woken, 10 * 10 * self.WATCH)

        if keeps_states:
            _, made_above = self.start_probe()
            lab_e2e.request_window_state(made_above, "_NET_WM_STATE_ABOVE")
            lab_e2e.wait_for(lambda: "_NET_WM_STATE_ABOVE" in lab_e2e.net_wm_state(made_above), WAIT,
                             what="the window made keep-above")
            lab_e2e.wait_for(lambda: lab_e2e.stacked_above(made_above, window), WAIT, what="it over the lab")
            time.sleep(SETTLE)
            self.stays_above(made_above, window, program)

        check_above_a_later_window(self, window)
        self.assertTrue(program.running())
        lab_e2e.request_close(window)
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)


class NoWindowManager(unittest.TestCase):
    """Without a window manager the window takes the keyboard focus itself: Escape works at once; and a second
    start raises it above another program's window and gives it the focus back."""

    def test_escape_ends_without_a_click(self):
        start_size = lab_e2e.screen_size()
        # Away from the window, so that no pointer focus can stand in for the keyboard focus.
        lab_e2e.move_pointer(0, 0)
        program, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.input_focus() == window, WAIT, what="keyboard focus on the window")
        lab_e2e.key("Escape")
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), start_size)

    def test_second_start_raises_and_focuses_the_first(self):
        program, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.input_focus() == window, WAIT, what="keyboard focus on the window")
        other = subprocess.Popen(["xmessage", "-geometry", "+300+300", "another program"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait(timeout=WAIT)))
        other_window = lab_e2e.wait_for_window(name="^xmessage$", timeout=WAIT)
        lab_e2e.focus(other_window)
        lab_e2e.wait_for(lambda: lab_e2e.topmost_child_of_root() == other_window, WAIT, what="xmessage on top")

        second = lab_e2e.Program(lab.PROGRAM)
        self.addCleanup(second.stop)
        self.assertEqual(second.wait_exit(WAIT), 0, second.stderr)
        lab_e2e.wait_for(lambda: lab_e2e.input_focus() == window, WAIT, what="keyboard focus back on the window")
        self.assertEqual(lab_e2e.topmost_child_of_root(), window)
        lab_e2e.key("Escape")
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)


class SecondStart(unittest.TestCase):
    """One lab per display: a second start brings the first one's window to the front and exits 0 without
    touching the display, whichever of two starts at the same moment wins; the claim ends with the process."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")

    def tearDown(self):
        if lab_e2e.screen_size() != self.start_size:
            lab_e2e.set_screen_size(*self.start_size)

    def test_second_start_brings_the_first_to_the_front_and_exits_0(self):
        first = lab.Lab(self)
        first.wait_switched()
        second = lab.assert_second_start_brings_first_forward(
            self, first, lambda: lab.Lab(self, window_wait=None),
            in_front=lambda: lab_e2e.active_window() == first.window)
        self.assertEqual(second.program.stderr, "")

        lab_e2e.key("Escape")
        self.assertEqual(first.program.wait_exit(WAIT), 0, first.program.stderr)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)

    def test_two_starts_at_once_leave_one_window_and_the_display_restored(self):
        lab.assert_one_of_two_starts_runs(self, lambda: lab.Lab(self, window_wait=None))

    def test_claim_ends_with_a_killed_process(self):
        first, _window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, WAIT, what="display at 1600x900")
        first.process.send_signal(signal.SIGKILL)
        first.wait_exit(WAIT)
        lab_e2e.set_screen_size(*self.start_size)

        second, window = start_lab(self)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, WAIT, what="display at 1600x900")
        second.process.send_signal(signal.SIGTERM)
        self.assertEqual(second.wait_exit(WAIT), 0, second.stderr)
        self.assertEqual(lab_e2e.screen_size(), self.start_size)


class Xwayland(unittest.TestCase):
    """Under weston's Xwayland, which switches no mode and reports no frame, with both the X and the Wayland
    display named as in a Wayland desktop: the window goes on X, its client area still shows every control, and
    the program ends leaving the display as it was."""

    def test_client_area_holds_every_control(self):
        self.assertIn("WAYLAND_DISPLAY", os.environ)
        start_size = lab_e2e.screen_size()
        program, window = start_lab(self)
        stable_frame(window)
        client = lab_e2e.client_geometry(window)
        print(f"Xwayland: screen {start_size}, frame {lab_e2e.frame_geometry(window)}, client {client}")
        self.assertGreaterEqual(client.width, CONTENT[0])
        self.assertGreaterEqual(client.height, CONTENT[1])
        self.assertEqual(lab_e2e.screen_size(), start_size)
        # weston's headless backend has no seat, so no input reaches the window: it ends by a signal.
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), start_size)


WAYLAND_TITLE = "Лабораторные работы "


def wayland_window_requests(log):
    """The title and the minimum and maximum sizes [px] the client asked for its xdg_toplevel, as WAYLAND_DEBUG
    writes its requests; None until it has asked for all three."""
    asked = {}
    for request, arguments in re.findall(r"-> xdg_toplevel@\d+\.(set_title|set_min_size|set_max_size)\((.*)\)", log):
        if request == "set_title":
            asked["title"] = arguments.strip('"')
        else:
            asked[request.removeprefix("set_")] = tuple(int(part) for part in arguments.split(","))
    return asked if {"title", "min_size", "max_size"} <= asked.keys() else None


class WaylandOnly(unittest.TestCase):
    """With a Wayland display and no X display: the program runs on Wayland and ends cleanly, a second start
    ends at once with exit code 0, and a compositor that is not there gives one line and exit code 1."""

    def test_runs_on_wayland(self):
        self.assertNotIn("DISPLAY", os.environ)
        # The client's side of the protocol on its standard error: the window it asks the compositor for.
        program = lab.Lab(self, env=dict(os.environ, WAYLAND_DEBUG="client"), window_wait=None).program
        try:
            asked = lab_e2e.wait_for(lambda: wayland_window_requests(program.stderr), WAIT,
                                     what="a titled toplevel of fixed size in the client's requests")
        except TimeoutError:
            requests = sorted(set(re.findall(r"xdg_toplevel@\d+\.(\w+)", program.stderr)))
            self.fail(f"no toplevel with a title and a fixed size: running {program.running()}, toplevel requests "
                      f"{requests}")
        print(f"Wayland: toplevel {asked}")
        self.assertEqual(asked["title"], WAYLAND_TITLE)
        self.assertEqual(asked["min_size"], lab.LAB_SCREEN)
        self.assertEqual(asked["max_size"], lab.LAB_SCREEN)
        self.assertTrue(program.running(), "the program ended on Wayland")
        second = lab.Lab(self, window_wait=None).program
        self.assertEqual(second.wait_exit(WAIT), 0, second.stderr)
        self.assertTrue(program.running())
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertNotIn("Failed", program.stderr)

        # The claim goes with the process, however it ends: a new start runs, after an orderly end as after a kill.
        for ending in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(after=ending.name):
                later = lab_e2e.Program(lab.PROGRAM)
                self.addCleanup(later.stop)
                time.sleep(1.0)
                self.assertTrue(later.running(), "" if later.running() else later.stderr)
                later.process.send_signal(ending)
                later.wait_exit(WAIT)
        last = lab_e2e.Program(lab.PROGRAM)
        self.addCleanup(last.stop)
        time.sleep(1.0)
        self.assertTrue(last.running(), "" if last.running() else last.stderr)

    def test_dead_compositor_gives_one_line_and_exit_code_1(self):
        env = dict(os.environ, WAYLAND_DISPLAY="lab-no-such-compositor")
        result = subprocess.run([lab.PROGRAM], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=WAIT)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("Wayland", lines[0])


class SmallPanel(unittest.TestCase):
    """On a screen smaller than 1600 x 900 that cannot switch: the whole window shows within the screen,
    scaled down uniformly, every button works, a throw and its check work, and Escape ends the program."""

    def test_whole_window_on_screen_and_usable(self):
        width, height = start_size = lab_e2e.screen_size()
        self.assertTrue(width < lab.LAB_SCREEN[0] or height < lab.LAB_SCREEN[1], "the screen must be small")
        run = lab.Lab(self)
        program, window = run.program, run.window
        frame = stable_frame(window)
        client = lab_e2e.client_geometry(window)
        print(f"screen {start_size}: frame {frame}, client {client}")
        self.assertEqual(lab_e2e.screen_size(), start_size, "the display was switched")
        self.assertGreaterEqual(min(frame.x, frame.y), 0)
        self.assertLessEqual(frame.x + frame.width, width)
        self.assertLessEqual(frame.y + frame.height, height)
        scale = min(width / lab.LAB_SCREEN[0], height / lab.LAB_SCREEN[1])
        self.assertAlmostEqual(frame.width, lab.LAB_SCREEN[0] * scale, delta=2)
        self.assertAlmostEqual(frame.height, lab.LAB_SCREEN[1] * scale, delta=2)
        run.place_scaled(scale)

        def page_sample():
            image = lab_e2e.grab_screen()
            return [image.rgb(*run.page_point(x, y)) for y in range(0, lab.PAGE_SIZE[1], 25)
                    for x in range(0, lab.PAGE_SIZE[0], 25)]

        lab_e2e.wait_for(lambda: lab_e2e.active_window() == window or lab_e2e.input_focus() == window, WAIT,
                         what="keyboard focus on the window")
        seen = {"title": lab_e2e.wait_for(page_sample, WAIT)}
        for page in ("theory", "experiment", "questions", "title"):
            before = page_sample()
            run.click_button(lab.PAGE_BUTTON_TOPS[page])
            seen[page] = lab_e2e.wait_for(lambda: (lambda now: now if now != before else None)(page_sample()),
                                          WAIT, interval=0.2, what=f"the {page} page")
        self.assertEqual(len({tuple(sample) for sample in seen.values()}), 4, "the four pages do not differ")

        run.click_button(lab.PAGE_BUTTON_TOPS["experiment"])
        time.sleep(0.3)
        lab_e2e.click(*run.angle_item(2))
        time.sleep(0.3)
        lab_e2e.click(*run.throw_button())
        time.sleep(lab.FLIGHT_45_DURATION + 1.0)
        image = lab_e2e.grab_screen()
        path = [run.page_point(x, y) for x, y in lab.trace_points_45()]
        missing = [p for p in path if not any(lab.is_black(image.rgb(p[0] + dx, p[1] + dy))
                                              for dx in range(-3, 4) for dy in range(-3, 4))]
        self.assertEqual(missing, [], "the trace of the throw")

        lab_e2e.click(*run.range_entry())
        lab_e2e.type_text("10")
        lab_e2e.click(*run.check_button())
        lab_e2e.wait_for(lambda: run.count_in_page_box(lab_e2e.grab_screen(), lab.VERDICT_FIELD, lab.is_green) >= 15,
                         WAIT, interval=0.2, what="the green verdict")

        lab_e2e.click(*run.range_entry())
        lab_e2e.key("Escape")
        self.assertEqual(program.wait_exit(WAIT), 0, program.stderr)
        self.assertEqual(lab_e2e.screen_size(), start_size)

    def test_exit_button_ends(self):
        start_size = lab_e2e.screen_size()
        run = lab.Lab(self)
        stable_frame(run.window)
        run.place_scaled(min(start_size[0] / lab.LAB_SCREEN[0], start_size[1] / lab.LAB_SCREEN[1]))
        run.click_button(lab.EXIT_BUTTON_TOP)
        self.assertEqual(run.program.wait_exit(WAIT), 0, run.program.stderr)
        self.assertEqual(lab_e2e.screen_size(), start_size)


if __name__ == "__main__":
    lab.PROGRAM = sys.argv.pop(1)
    if sys.argv[1:2] == ["KeepAboveWindows"] and len(sys.argv) > 2:
        KeepAboveWindows.PROBE = sys.argv.pop(2)
    lab.load_pictures()
    unittest.main(verbosity=2)
