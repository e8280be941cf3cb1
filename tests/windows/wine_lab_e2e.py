#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows program under wine on the session's X server (Xorg with the dummy driver, which really switches
modes): one lab per desktop session, and its watcher, the second process of the same executable that gives the
display back when the lab dies without doing so itself, and says on the lab's standard error which end it took. Each case runs in a private wine prefix of its own.

    wine_lab_e2e.py CASE PROGRAM CONTROL WORK

CASE is a name in CASES; PROGRAM the built projectile-lab.exe; CONTROL wine_lab_control.exe, which ends, crashes
or outdoes the lab from inside wine as another Windows program would; WORK a folder of this case's own. Run it
inside xharness.py. Exit code 0 when all holds, 1 otherwise, 77 when wine or a program is missing.
"""

import os
import signal
import sys
import time
import unittest
from pathlib import Path

import lab_driver as lab
import lab_e2e

FIRST_START_WAIT = lab.FIRST_WINE_START  # [s] to the first window in a new prefix
START_WAIT = 20.0        # [s] to a later start's window or exit
RESTORE_LIMIT = 2.0      # [s] from the lab's death to the display as it was at start
# [s] after the lab's window, for its watcher (a second start of the executable, a few hundred milliseconds
# under wine) to be on guard; a death before that is a case of its own.
WATCHER_READY = 1.0
OTHER_MODE = (1366, 768)  # [px] a mode another program sets while the lab runs
CONTROL_TIMEOUT = 30.0   # [s] for one run of the control program
# What the watcher says as it ends, on the lab's standard error.
DISMISSED = "display watcher: dismissed"
RESTORED = "display watcher: pipe broken, restored"
LEFT_ALONE = "display watcher: pipe broken, left alone"

CASE = CONTROL = WORK = None


def lab_processes(prefix):
    """Unix ids of the prefix's processes that run the lab's executable: the lab, and its watcher."""
    executable = Path(lab.EXE).name
    return sorted(pid for pid, command in prefix.processes().items() if executable in command)


def process_ended(pid):
    """Whether the process has ended, waited for or not yet (a zombie)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class WineLab(unittest.TestCase):

    def setUp(self):
        self.prefix = lab.WinePrefix(Path(WORK) / "wine-prefix").create()
        self.addCleanup(self.prefix.stop)
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")
        self.first_start = True

    def start(self, arguments=(), environment=None):
        """A start of the lab that runs: its window shown, the display switched, the watcher standing by."""
        run = self.lab(arguments, environment, window_wait=FIRST_START_WAIT if self.first_start else START_WAIT)
        run.wait_switched()
        window = run.window
        self.first_start = False
        processes = lab_e2e.wait_for(lambda: len(lab_processes(self.prefix)) == 2 and lab_processes(self.prefix),
                                     START_WAIT, what="the lab and its watcher")
        self.assertIn(run.program.pid, processes)
        return run, window

    def lab(self, arguments=(), environment=None, window_wait=None):
        """A start of the lab in this case's prefix."""
        return lab.Lab(self, prefix=self.prefix, arguments=arguments, env=environment, window_wait=window_wait)

    def control(self, *arguments, check=True):
        result = self.prefix.run(CONTROL, *arguments, timeout=CONTROL_TIMEOUT)
        if check:
            self.assertEqual(result.returncode, 0, f"wine_lab_control.exe {' '.join(arguments)}: {result.stdout}")
        return result.returncode == 0

    def lab_in_foreground(self):
        """Whether Windows (wine's server) has the lab's window as its foreground window. wine 8 does not pass
        a foreground window set by a program on to the X server's focus, so this is asked inside wine."""
        return self.control("foreground", check=False)

    def assert_no_lab_left(self):
        lab_e2e.wait_for(lambda: lab_processes(self.prefix) == [], lab.WAIT, what="no lab and no watcher left")

    def assert_watcher_said(self, run, *lines):
        """The watcher's lines on the lab's standard error, read once the lab and its watcher have ended."""
        said = [line.strip() for line in run.program.stderr.splitlines() if line.startswith("display watcher:")]
        self.assertEqual(said, list(lines), f"stderr: {run.program.stderr.strip()[-2000:]!r}")

    def assert_left_alone(self, size):
        lab.assert_left_alone(self, lab_e2e.screen_size, size)

    def end_by_escape(self, run, window):
        lab_e2e.activate(window)
        lab_e2e.key("Escape")
        self.assertEqual(run.program.wait_exit(START_WAIT), 0)

    def assert_display_back_after(self, death, run):
        """Brings the lab to its death; returns the delays [s] from the request to the end of the lab's process,
        and from that end to the display as it was at start."""
        asked_at = time.monotonic()
        death(run)
        lab_e2e.wait_for(lambda: process_ended(run.program.pid), START_WAIT, interval=0.01, what="the lab's end")
        ended_at = time.monotonic()
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == self.start_size, RESTORE_LIMIT, interval=0.01,
                         what=f"the display back at {self.start_size}")
        restored_at = time.monotonic()
        run.program.wait_exit(START_WAIT)
        self.assert_no_lab_left()
        self.assert_left_alone(self.start_size)
        return ended_at - asked_at, restored_at - ended_at

    def test_case(self):
        CASES[CASE](self)


# The ways a lab dies without restoring the display: from Unix, and from another Windows program.
DEATHS = {
    "sigkill": lambda test, run: os.kill(run.program.pid, signal.SIGKILL),
    "terminate_process": lambda test, run: test.control("terminate"),
    "crash": lambda test, run: test.control("crash"),
}


def killed(test):
    """The display back after the lab's death, and a start after it runs as the lab: the claim on the session
    ended with the dead process."""
    run, _ = test.start()
    time.sleep(WATCHER_READY)
    dying, restoring = test.assert_display_back_after(lambda r: DEATHS[CASE](test, r), run)
    test.assert_watcher_said(run, RESTORED)
    print(f"{CASE}: the lab ended {dying * 1000:.0f} ms after the request, the display was back "
          f"{restoring * 1000:.0f} ms after that", flush=True)
    run, window = test.start()
    test.end_by_escape(run, window)
    test.assert_no_lab_left()
    test.assert_watcher_said(run, DISMISSED)
    test.assertEqual(lab_e2e.screen_size(), test.start_size)


def killed_as_watcher_starts(test):
    """The lab killed the moment its display switch shows, while its watcher (started just before the switch) is
    still starting: the watcher takes the role all the same, gives the display back once it is up, and no
    second lab comes of it. (A kill during the lab's CreateProcess itself leaves wine's new process waiting in
    its start for good, which Windows does not do; it is not tried here.)"""
    run = test.lab()
    # A watcher that took itself for a lab would hold the lab's output open: it is ended first.
    test.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in lab_processes(test.prefix)])
    lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, FIRST_START_WAIT, interval=0.002,
                     what="the display switched")
    os.kill(run.program.pid, signal.SIGKILL)
    ended_at = time.monotonic()
    lab_e2e.wait_for(lambda: process_ended(run.program.pid), START_WAIT, interval=0.01, what="the lab's end")
    lab_e2e.wait_for(lambda: lab_e2e.screen_size() == test.start_size, RESTORE_LIMIT, interval=0.01,
                     what=f"the display back at {test.start_size}")
    print(f"display back {(time.monotonic() - ended_at) * 1000:.0f} ms after the kill", flush=True)
    test.assert_no_lab_left()
    test.assertEqual(lab_e2e.find_windows(name=lab.WINDOW_TITLE), [], "a lab window after the lab's death")
    run.program.wait_exit(START_WAIT)
    test.assert_watcher_said(run, RESTORED)
    test.assert_left_alone(test.start_size)


def second_start(test):
    """A second start brings the first one's window to the front and ends with exit code 0, the display as the
    first one switched it; then the first ends, and a start after that runs as the lab again."""
    first, window = test.start()
    # openbox gives wine's tool window the keyboard only when asked to, as a click on it would; only then does
    # another window's activation take the foreground from it.
    lab_e2e.activate(window)
    processes = lab_processes(test.prefix)
    lab.assert_second_start_brings_first_forward(test, first, test.lab, in_front=test.lab_in_foreground,
                                                 wait=START_WAIT)
    test.assertEqual(lab_processes(test.prefix), processes, "the second start left a process behind")

    test.end_by_escape(first, window)
    test.assert_no_lab_left()
    test.assertEqual(lab_e2e.screen_size(), test.start_size)
    third, window = test.start()
    test.end_by_escape(third, window)
    test.assertEqual(lab_e2e.screen_size(), test.start_size)


def two_starts_at_once(test):
    """Of two starts at the same moment one runs as the lab, the other ends with exit code 0."""
    lab.assert_one_of_two_starts_runs(test, test.lab, wait=FIRST_START_WAIT)
    test.assert_no_lab_left()


# What a user might type to start the lab: arguments, and the environment entry by which the lab starts its
# watcher, naming handles of no process of the lab's. The lab reads no command line, and only the lab itself can
# make a start its watcher.
USER_ARGUMENTS = ("/watch", "--help")
FORGED_WATCHER_ENTRY = {"PROJECTILE_LAB_DISPLAY_WATCHER": "4;8"}


def ordinary_end(test):
    """The lab's own end restores the display once: the watcher, dismissed, ends with it and changes nothing. The
    lab is started with what a user might type; it runs as the lab all the same."""
    def end(started):
        run, window = started
        test.end_by_escape(run, window)
        test.assertEqual(lab_processes(test.prefix), [], "the watcher outlived the lab's ordinary end")
        # The watcher was told the display is restored: it did not take the lab's end for a death.
        test.assert_watcher_said(run, DISMISSED)
        test.assert_left_alone(test.start_size)
    lab.assert_end_changes_as_often_as_start(test, lambda: test.start(USER_ARGUMENTS, FORGED_WATCHER_ENTRY), end)


def changed_by_another_program(test):
    """Another program changes the display after the switch: the watcher leaves its change alone."""
    run, _ = test.start()
    test.control("mode", *map(str, OTHER_MODE))
    lab_e2e.wait_for(lambda: lab_e2e.screen_size() == OTHER_MODE, lab.WAIT, what=f"the display at {OTHER_MODE}")
    os.kill(run.program.pid, signal.SIGKILL)
    run.program.wait_exit(START_WAIT)
    test.assert_no_lab_left()
    test.assert_watcher_said(run, LEFT_ALONE)
    test.assert_left_alone(OTHER_MODE)


CASES = {**{death: killed for death in DEATHS},
         "killed_as_watcher_starts": killed_as_watcher_starts,
         "second_start": second_start,
         "two_starts_at_once": two_starts_at_once,
         "ordinary_end": ordinary_end,
         "changed_by_another_program": changed_by_another_program}


def main(argv):
    global CASE, CONTROL, WORK
    if len(argv) != 5 or argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    CASE, lab.EXE, CONTROL, WORK = argv[1:]
    return lab.run_cases(f"wine_lab_{CASE}", windows_files=[lab.EXE, CONTROL], wine=True, display=True, work=WORK)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
