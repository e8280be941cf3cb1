# SPDX-License-Identifier: GPL-3.0-or-later
"""Ends projectile-lab many times by each way a pupil or the system has to end it, on a real X server whose
display mode can switch, and checks every time that the process exits with code 0 and that the display is back
as it was before the program started: screen size, and with a second output (extended or cloned) every
output's CRTC, mode, position and rotation. While the program runs, the primary output shows 1600x900, an
output cloning it follows, and every other output stays as it was. A fault that shows once in twenty ends is
what this is for.

    xharness.py --server xorg --size 1920x1080 --wm openbox [--outputs cloned] -- \
        python3 lab_ends_e2e.py PROGRAM [--repeat N] WAY [WAY...]

WAY is one of the names in WAYS below, or "all". Each way runs N times (20 unless told); the next run starts
as soon as the previous one has ended. Every failed run is reported with its way, its repetition, the exit
code and the display size that xrandr gives.
"""

import argparse
import signal
import sys
import time
import unittest

import lab_driver as lab
import lab_e2e

WAIT = lab.WAIT                   # [s] bound of every wait for the program
END_WAIT = lab.END_WAIT           # [s] bound of the wait for the end once it was asked for
RESTORE_GRACE = 3.0               # [s] after a failed run: how long to watch for a late restoration

ESCAPE_AFTER_THROW = 0.15         # [s] from the throw click to the Escape key
ESCAPE_LATEST = 0.3               # [s] the Escape must be on its way by then, or the run proves nothing
FLIGHT_END_EARLIEST = 1.5         # [s] after the throw click: the flight has to be over first
FLIGHT_END_LATEST = 6.0           # [s] after the throw click


# Each way does what ends the program and returns None, or the moment [s, time.monotonic()] from which the
# end's delay is measured together with the earliest and latest delays [s] allowed.

def by_exit_button(run):
    run.click_button(lab.EXIT_BUTTON_TOP)


def by_escape_on(page):
    def end(run):
        if page != "title":
            run.open_page(page)
        lab_e2e.key("Escape")
    return end


def by_escape_in_range_entry(run):
    run.open_page("experiment")
    lab_e2e.click(*run.range_entry())
    lab_e2e.type_text("7")
    lab_e2e.key("Escape")


def by_close_box(run):
    lab_e2e.click(*run.close_box())


def by_alt_f4(run):
    lab_e2e.key("alt+F4")


def by_escape_during_flight(run):
    thrown_at = lab.throw_75(run)
    time.sleep(max(0.0, thrown_at + ESCAPE_AFTER_THROW - time.monotonic()))
    escape_at = time.monotonic()
    lab_e2e.key("Escape", delay_ms=0)
    run.test.assertLess(escape_at - thrown_at, ESCAPE_LATEST, "the Escape came too late after the throw click")
    return thrown_at, FLIGHT_END_EARLIEST, FLIGHT_END_LATEST


def by_signal(number):
    return lambda run: run.program.process.send_signal(number)


WAYS = {
    "exit_button": by_exit_button,
    "escape_title": by_escape_on("title"),
    "escape_theory": by_escape_on("theory"),
    "escape_experiment": by_escape_on("experiment"),
    "escape_questions": by_escape_on("questions"),
    "escape_range_entry": by_escape_in_range_entry,
    "close_box": by_close_box,
    "alt_f4": by_alt_f4,
    "escape_during_flight": by_escape_during_flight,
    "sigterm": by_signal(signal.SIGTERM),
    "sigint": by_signal(signal.SIGINT),
    "sighup": by_signal(signal.SIGHUP),
}

SELECTED = []
REPEAT = 20


def size_text(size):
    return f"{size[0]}x{size[1]}" if size else "unknown"


class RepeatedEnds(unittest.TestCase):
    """Every selected way, REPEAT times in a row, each run from a fresh start to its end."""

    def setUp(self):
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")
        self.start_configuration = lab_e2e.display_configuration()
        self.start_monitors = lab_e2e.monitors()
        self.running_monitors = lab.monitors_while_running(self.start_configuration, self.start_monitors,
                                                       lab_e2e.output_modes())
        self.delays = {}  # [s] per way that times its end

    def start(self):
        return lab.start_on_switched_display(self, self.running_monitors)

    def one_end(self, way, end):
        """Starts the program, ends it by way and returns None or the text of what went wrong."""
        run = self.start()
        try:
            timing = end(run)
            try:
                code = run.program.wait_exit(END_WAIT)
            except TimeoutError:
                code = None
            ended_at = time.monotonic()
        finally:
            run.program.stop()
        size = lab_e2e.screen_size()
        change = lab_e2e.configuration_change(self.start_configuration, lab_e2e.display_configuration())
        problems = []
        if code != 0:
            problems.append(f"exit code {code}" if code is not None else f"still running after {END_WAIT} s")
        if change:
            later = "back a moment later" if self._returns(RESTORE_GRACE) else f"still so {RESTORE_GRACE} s later"
            problems.append(f"display not as at start: {change} ({later})")
        if lab_e2e.monitors() != self.start_monitors:
            problems.append(f"monitors {lab_e2e.monitors()} at the end, not {self.start_monitors}")
        if timing is not None:
            since, earliest, latest = timing
            delay = ended_at - since
            self.delays.setdefault(way, []).append(delay)
            if not earliest < delay < latest:
                problems.append(f"ended {delay:.2f} s after the throw click, not within {earliest}..{latest} s")
        if problems:
            stderr = run.program.stderr.strip()
            return (f"{'; '.join(problems)} (exit code {code}, xrandr {size_text(size)})"
                    + (f"; stderr: {stderr!r}" if stderr else ""))
        return None

    def _returns(self, timeout):
        try:
            lab_e2e.wait_for(lambda: lab_e2e.display_configuration() == self.start_configuration, timeout)
            return True
        except TimeoutError:
            return False

    def test_every_end_exits_0_and_restores_the_display(self):
        for way in SELECTED:
            failures = 0
            started = time.monotonic()
            for repetition in range(1, REPEAT + 1):
                with self.subTest(way=way, repetition=repetition):
                    if lab_e2e.display_configuration() != self.start_configuration:
                        # A run before failed to restore it; set it back so that this run is one of its own.
                        lab_e2e.set_display_configuration(self.start_configuration)
                    try:
                        problem = self.one_end(way, WAYS[way])
                    except Exception as error:
                        problem = f"{type(error).__name__}: {error} (xrandr {size_text(lab_e2e.screen_size())})"
                    if problem is not None:
                        failures += 1
                        print(f"FAIL way {way}, repetition {repetition}/{REPEAT}: {problem}", flush=True)
                        self.fail(f"way {way}, repetition {repetition}/{REPEAT}: {problem}")
            elapsed = time.monotonic() - started
            print(f"way {way}: {REPEAT - failures}/{REPEAT} ends exited 0 with the display as at start "
                  f"({size_text(self.start_size)}, {len(self.start_monitors)} monitors), {elapsed:.1f} s, {elapsed / REPEAT:.2f} s a run"
                  + (f"; ends {min(self.delays[way]):.2f} .. {max(self.delays[way]):.2f} s after the throw click"
                     if self.delays.get(way) else ""), flush=True)


def main():
    global SELECTED, REPEAT
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--repeat", type=int, default=20, help="runs of each way (default 20)")
    parser.add_argument("ways", nargs="+", choices=[*WAYS, "all"], metavar="WAY")
    args = parser.parse_args()
    lab.PROGRAM = args.program
    REPEAT = args.repeat
    SELECTED = list(WAYS) if "all" in args.ways else args.ways
    lab.load_pictures()
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
