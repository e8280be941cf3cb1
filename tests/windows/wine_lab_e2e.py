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
import subprocess
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[0] / "e2e"))
sys.path.insert(0, str(HERE))
import lab_e2e  # noqa: E402
import lab_run as lab  # noqa: E402
import wine_case  # noqa: E402
import wine_prefix  # noqa: E402
from lab_watcher_e2e import assert_end_changes_as_often_as_start  # noqa: E402

FIRST_START_WAIT = 60.0  # [s] to the first window in a new prefix, about 3 s here
START_WAIT = 20.0        # [s] to a later start's window or exit
RESTORE_LIMIT = 2.0      # [s] from the lab's death to the display as it was at start
# [s] after the lab's window, for its watcher (a second start of the executable, a few hundred milliseconds
# under wine) to be on guard; a death before that is a case of its own.
WATCHER_READY = 1.0
LEAVE_ALONE = 1.5        # [s] how long a display that must not change is watched
OTHER_MODE = (1366, 768)  # [px] a mode another program sets while the lab runs
CONTROL_TIMEOUT = 30.0   # [s] for one run of the control program
# What the watcher says as it ends, on the lab's standard error.
DISMISSED = "display watcher: dismissed"
RESTORED = "display watcher: pipe broken, restored"
LEFT_ALONE = "display watcher: pipe broken, left alone"

CASE = PROGRAM = CONTROL = WORK = None


def lab_processes(prefix):
    """Unix ids of the prefix's processes that run the lab's executable: the lab, and its watcher."""
    executable = Path(PROGRAM).name.encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes()
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if executable in command and f"WINEPREFIX={prefix.path}".encode() in environment:
            found.append(int(entry.name))
    return sorted(found)


def process_ended(pid):
    """Whether the process has ended, waited for or not yet (a zombie)."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class Lab:
    """One start of the lab in the prefix, its Unix process the one wine's loader became."""

    def __init__(self, test, prefix, arguments=(), environment=None):
        self.program = lab_e2e.Program("wine", PROGRAM, *arguments, env=dict(prefix.env, **(environment or {})))
        test.addCleanup(self.program.stop)

    def wait_running(self, test, timeout):
        """Waits for the window on the display switched to 1600x900 and returns the window."""
        window = lab_e2e.wait_for_window(name=lab.WINDOW_TITLE, timeout=timeout)
        lab_e2e.wait_for(lambda: lab_e2e.screen_size() == lab.LAB_SCREEN, lab.WAIT, what="display at 1600x900")
        return window


class WineLab(unittest.TestCase):

    def setUp(self):
        self.prefix = wine_prefix.WinePrefix(Path(WORK) / "wine-prefix").create()
        self.addCleanup(self.prefix.stop)
        # A crash ends the process, as with Windows' error reporting turned off, instead of waiting in wine's
        # crash dialog for someone to close it.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t",
                        "REG_DWORD", "/d", "0", "/f"], env=self.prefix.env, check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.start_size = lab_e2e.screen_size()
        self.assertNotEqual(self.start_size, lab.LAB_SCREEN, "the session must start at another size")
        self.first_start = True

    def start(self, arguments=(), environment=None):
        """A start of the lab that runs: its window shown, the display switched, the watcher standing by."""
        run = Lab(self, self.prefix, arguments, environment)
        window = run.wait_running(self, FIRST_START_WAIT if self.first_start else START_WAIT)
        self.first_start = False
        processes = lab_e2e.wait_for(lambda: len(lab_processes(self.prefix)) == 2 and lab_processes(self.prefix),
                                     START_WAIT, what="the lab and its watcher")
        self.assertIn(run.program.pid, processes)
        return run, window

    def control(self, *arguments, check=True):
        result = subprocess.run(["wine", CONTROL, *arguments], env=self.prefix.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, timeout=CONTROL_TIMEOUT)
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
        deadline = time.monotonic() + LEAVE_ALONE
        while time.monotonic() < deadline:
            self.assertEqual(lab_e2e.screen_size(), size)
            time.sleep(0.1)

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
    run = Lab(test, test.prefix)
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
    other = subprocess.Popen(["xmessage", "-geometry", "+100+100", "another program"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (other.kill(), other.wait(timeout=lab.WAIT)))
    lab_e2e.activate(lab_e2e.wait_for_window(name="^xmessage$", timeout=lab.WAIT))
    lab_e2e.wait_for(lambda: not test.lab_in_foreground(), lab.WAIT, what="another window in the foreground")
    processes = lab_processes(test.prefix)

    second = lab_e2e.Program("wine", PROGRAM, env=test.prefix.env)
    test.addCleanup(second.stop)
    test.assertEqual(second.wait_exit(START_WAIT), 0)
    lab_e2e.wait_for(test.lab_in_foreground, lab.WAIT, what="the first window in the foreground")
    test.assertEqual(lab_e2e.find_windows(name=lab.WINDOW_TITLE), [window])
    test.assertEqual(lab_processes(test.prefix), processes, "the second start left a process behind")
    test.assertEqual(lab_e2e.screen_size(), lab.LAB_SCREEN)

    test.end_by_escape(first, window)
    test.assert_no_lab_left()
    test.assertEqual(lab_e2e.screen_size(), test.start_size)
    third, window = test.start()
    test.end_by_escape(third, window)
    test.assertEqual(lab_e2e.screen_size(), test.start_size)


def two_starts_at_once(test):
    """Of two starts at the same moment one runs as the lab, the other ends with exit code 0."""
    starts = [lab_e2e.Program("wine", PROGRAM, env=test.prefix.env) for _ in range(2)]
    for start in starts:
        test.addCleanup(start.stop)
    ended = lab_e2e.wait_for(lambda: [s for s in starts if not s.running()], FIRST_START_WAIT, what="one start ending")
    test.assertEqual(len(ended), 1)
    test.assertEqual(ended[0].wait_exit(START_WAIT), 0)
    survivor = next(s for s in starts if s is not ended[0])
    window = Lab.wait_running(None, test, START_WAIT)
    test.assertEqual(lab_e2e.find_windows(name=lab.WINDOW_TITLE), [window])
    lab_e2e.activate(window)
    lab_e2e.key("Escape")
    test.assertEqual(survivor.wait_exit(START_WAIT), 0)
    test.assert_no_lab_left()
    test.assertEqual(lab_e2e.screen_size(), test.start_size)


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
    assert_end_changes_as_often_as_start(test, lambda: test.start(USER_ARGUMENTS, FORGED_WATCHER_ENTRY), end)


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
    global CASE, PROGRAM, CONTROL, WORK
    if len(argv) != 5 or argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    CASE, PROGRAM, CONTROL, WORK = argv[1:]
    return wine_case.run(f"wine_lab_{CASE}", [(PROGRAM, "scripts/windows builds it"),
                                              (CONTROL, "it needs x86_64-w64-mingw32-g++, Debian package "
                                                        "g++-mingw-w64-x86-64")], WORK, needs_display=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
