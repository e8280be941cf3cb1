#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows display switch for real: the user32 backend under wine on the X server of the session.

    wine_display_switch.py PROGRAM PREFIX

Runs PROGRAM (wine_display_switch.exe, which the windows preset builds) under wine in a fresh private wine
prefix PREFIX, and checks from outside with xrandr, while the program still runs, that its
ChangeDisplaySettingsA switched the X display to 1600 x 900 and that the size it saved at start brought the
display back. Exit code 0 when all holds, 1 otherwise (PROGRAM older than its sources included), 77 when wine or
the program is missing.
"""

import os
import re
import selectors
import subprocess
import sys
import time
import unittest
from pathlib import Path

import lab_driver as lab

LAB_SIZE = lab.LAB_SCREEN       # [px]
FIRST_START_TIMEOUT = lab.FIRST_WINE_START  # [s]: a new prefix is made on the first start, about 4 s here
STEP_TIMEOUT = 20.0             # [s] for each later answer of the program
TOOL_TIMEOUT = 10.0             # [s] for xrandr and wineserver


class Failure(Exception):
    """A check did not hold."""


def xrandr_sizes():
    """The screen's size and the primary output's mode, each (width, height) [px], as a new client sees them."""
    text = subprocess.run(["xrandr", "-q"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=TOOL_TIMEOUT, check=True).stdout
    screen = re.search(r"current (\d+) x (\d+)", text)
    output = re.search(r" connected primary (\d+)x(\d+)\+", text)
    if screen is None or output is None:
        raise Failure(f"xrandr shows no screen size or primary output:\n{text}")
    return tuple(map(int, screen.groups())), tuple(map(int, output.groups()))


def require_display(expected, when):
    screen, output = xrandr_sizes()
    if screen != expected or output != expected:
        raise Failure(f"{when}: xrandr shows the screen at {screen} and the primary output at {output}, "
                      f"expected {expected}")
    print(f"{when}: xrandr shows {expected[0]}x{expected[1]}")


class WineProgram:
    """The program under wine, its output read line by line with a time limit."""

    def __init__(self, wine, program, env, stderr):
        self.process = subprocess.Popen([wine, program], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=stderr)
        self._selector = selectors.DefaultSelector()
        self._selector.register(self.process.stdout, selectors.EVENT_READ)
        self._buffer = b""

    def read_report(self, what, timeout):
        """Waits up to timeout [s] for the line "WHAT WxH" and returns (W, H) [px]."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not self._selector.select(left):
                raise Failure(f"no '{what}' line from the program within {timeout} s")
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise Failure(f"the program ended before its '{what}' line (exit code {self.process.wait(5)})")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        text = line.decode(errors="replace").strip()
        match = re.fullmatch(rf"{what} (\d+)x(\d+)", text)
        if match is None:
            raise Failure(f"expected '{what} WxH' from the program, got {text!r}")
        print(f"program: {text}")
        return int(match.group(1)), int(match.group(2))

    def go_on(self):
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise Failure(f"the program still runs {timeout} s after it was told to end") from error

    def stop(self):
        """Ends the wine process by its id if it still runs."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=TOOL_TIMEOUT)
        self._selector.close()
        self.process.stdin.close()
        self.process.stdout.close()


def check_switch(wine, program, env, stderr):
    before, _ = xrandr_sizes()
    run = WineProgram(wine, program, env, stderr)
    try:
        started = time.monotonic()
        saved = run.read_report("saved", FIRST_START_TIMEOUT)
        if saved != before:
            raise Failure(f"the program saved {saved}, the display was {before}")
        switched = run.read_report("switched", STEP_TIMEOUT)
        print(f"switched {time.monotonic() - started:.1f} s after the start")
        require_display(LAB_SIZE, "after the switch")
        if switched != LAB_SIZE:
            raise Failure(f"the program reads {switched} after the switch, expected {LAB_SIZE}")
        run.go_on()
        restored = run.read_report("restored", STEP_TIMEOUT)
        require_display(before, "after the restore, the program still running")
        if restored != before:
            raise Failure(f"the program reads {restored} after the restore, expected {before}")
        run.go_on()
        code = run.wait_exit(STEP_TIMEOUT)
        if code != 0:
            raise Failure(f"the program ended with exit code {code}")
    finally:
        run.stop()


class DisplaySwitch(unittest.TestCase):

    def test_switched_and_restored(self):
        prefix = lab.WinePrefix(PREFIX).create()
        self.addCleanup(prefix.stop)
        wine_log = prefix.path.with_name(prefix.path.name + ".log")
        try:
            with open(wine_log, "wb") as stderr:
                check_switch("wine", str(PROGRAM), prefix.env, stderr)
        except Failure as failure:
            self.fail(f"{failure}\nwine's own messages ({wine_log}):\n{wine_log.read_text(errors='replace')}")
        print("wine switched the X display to 1600x900 and back to the saved size")


PROGRAM = PREFIX = None


def main(argv):
    global PROGRAM, PREFIX
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    PROGRAM, PREFIX = Path(argv[1]), Path(argv[2])
    return lab.run_cases("wine_display_switch", windows_files=[PROGRAM], wine=True, display=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
