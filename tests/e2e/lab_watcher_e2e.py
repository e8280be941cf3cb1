# SPDX-License-Identifier: GPL-3.0-or-later
"""The watcher of projectile-lab: the program's own executable started again before its display switch, which
gives the display back when the program dies without doing so itself (SIGKILL, a crash), touches nothing when
the program has restored the display or someone else has changed it since, ignores the terminal's signals and
ends with the X server. It says on the program's standard error which end it took. Only the program can make a
start its watcher: descriptors handed to an ordinary start that look like the program's leave it the lab. Each case runs in an X session of its own (Xorg with the dummy driver and openbox, one
output or two), started here so that a case can kill the server too.

    python3 lab_watcher_e2e.py PROGRAM CASE LAYOUT [ENDING_PARENT]

CASE is a name in CASES, LAYOUT one of xharness.py's output layouts (one, extended, cloned), ENDING_PARENT the
program that starts PROGRAM as an ending lab starts its watcher (ending_parent.cpp), which only the case
started_by_an_ending_lab needs and the other cases run without. Exit code 77 when the session cannot be started
here.
"""

import ctypes
import fcntl
import os
import resource
import signal
import socket
import sys
import time
import unittest
from pathlib import Path
from typing import NamedTuple

import lab_driver as lab
import lab_e2e
import xharness

RESTORE_LIMIT = 1.0     # [s] from the program's death to the display as it was at start
LATE_RESTORE_WAIT = 5.0  # [s] how long a restoration later than that is waited for, to report its delay
GONE_WAIT = 5.0         # [s] bound of the wait for the watcher to end
FLIGHT_UNDER_WAY = 0.5  # [s] after the throw click: the ball is in the air (the flight lasts 1.9 s)
PR_SET_CHILD_SUBREAPER = 36
WATCHER_IGNORES = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
WATCHER_NAME = "lab-watcher"  # the name a start takes once it knows it is the watcher
WATCHER_NAME_WAIT = 2.0  # [s] for the watcher, started by the program, to have taken its name
# What the watcher says as it ends, on the program's standard error.
DISMISSED = "display watcher: dismissed"
RESTORED = "display watcher: pipe broken, restored"
LEFT_ALONE = "display watcher: pipe broken, left alone"
RESTORE_FAILED = "display watcher: pipe broken, restore failed"
RESTORE_REFUSED = "projectile-lab: the display could not be given back as it was; its watcher stays on guard"
# A mode of the user's own, which the display shows when the program starts and which is taken away while it runs.
OWN_MODE = ("lab-own-mode", "120", "1800", "1864", "2048", "2296", "1000", "1001", "1004", "1045", "-hsync", "+vsync")

CASE = None
LAYOUT = None
SESSION = None
ENDING_PARENT = None


def become_subreaper():
    """Orphans of the program (its watcher) are handed to this process, which can then read their exit status."""
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def process_name(pid):
    return Path(f"/proc/{pid}/comm").read_text().strip()


def children(pid):
    """The process's children, whichever of its threads started them."""
    found = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            found += [int(child) for child in (task / "children").read_text().split()]
        except FileNotFoundError:  # a thread that has just ended
            pass
    return found


class WatcherEnd(NamedTuple):
    status: int  # the wait status; -1 when the program itself waited for its watcher


def watcher_end(pid):
    """None while the watcher runs, its WatcherEnd once it has ended."""
    try:
        done, status = os.waitpid(pid, os.WNOHANG)
        return WatcherEnd(status) if done else None
    except ChildProcessError:
        return None if Path(f"/proc/{pid}").exists() else WatcherEnd(-1)


def watcher_report(watcher, start_configuration, program):
    """What the watcher is doing, what the display shows and what was said on the program's standard error, for
    a failure's message. Leaves an ended watcher to be waited for."""
    try:
        ended = os.waitid(os.P_PID, watcher, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    except ChildProcessError:
        ended = None
    if ended is not None:
        how = "exit code" if ended.si_code == os.CLD_EXITED else "signal"
        doing = f"ended with {how} {ended.si_status}"
    else:
        try:
            name = process_name(watcher)
            doing = f"runs as {name!r} with children {children(watcher)}"
            if name != WATCHER_NAME:
                doing += ": it took itself for a lab"
        except FileNotFoundError:
            doing = "is gone"
    change = lab_e2e.configuration_change(start_configuration, lab_e2e.display_configuration()) or "none"
    return (f"watcher {watcher} {doing}; display changed since the start: {change}; lab windows "
            f"{lab_e2e.find_windows(name=lab.WINDOW_TITLE)}; stderr {program.stderr.strip()!r}")


class Watcher(unittest.TestCase):

    def setUp(self):
        self.start_configuration = lab_e2e.display_configuration()
        self.running_monitors = lab.monitors_while_running(self.start_configuration, lab_e2e.monitors(),
                                                            lab_e2e.output_modes())

    def start(self, descriptors=None):
        run = lab.start_on_switched_display(self, self.running_monitors, descriptors)
        watchers = children(run.program.pid)
        self.assertEqual(len(watchers), 1, f"the program has {len(watchers)} child processes, not one watcher")
        # The program's own executable, named apart once it knows it is the watcher.
        self.assertTrue(os.path.samefile(f"/proc/{watchers[0]}/exe", f"/proc/{run.program.pid}/exe"))
        lab_e2e.wait_for(lambda: process_name(watchers[0]) == WATCHER_NAME,
                         WATCHER_NAME_WAIT, what="the watcher's name")
        return run, watchers[0]

    def assert_watcher_said(self, program, *lines):
        """The watcher's lines on the program's standard error, read once the program and its watcher ended."""
        said = [line for line in program.stderr.splitlines() if line.startswith("display watcher:")]
        self.assertEqual(said, list(lines), f"stderr: {program.stderr.strip()!r}")

    def kill_and_measure(self, program, number):
        """Sends the signal, waits for the program to die and returns the delay [s] until the display was back."""
        killed_at = time.monotonic()
        os.kill(program.pid, number)
        # A sanitizer build reports a SIGSEGV and exits 1 instead of dying by it.
        self.assertIn(program.wait_exit(lab.WAIT), (-number, 1))
        try:
            lab_e2e.wait_for(lambda: lab_e2e.display_configuration() == self.start_configuration,
                             LATE_RESTORE_WAIT, interval=0.01)
        except TimeoutError:
            self.fail(f"display not back {LATE_RESTORE_WAIT} s after signal {number}: " + lab_e2e.configuration_change(
                self.start_configuration, lab_e2e.display_configuration()))
        return time.monotonic() - killed_at

    def assert_watcher_ends(self, watcher):
        status = lab_e2e.wait_for(lambda: watcher_end(watcher), GONE_WAIT, what=f"the end of watcher {watcher}").status
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, f"watcher ended with wait status {status}")

    def assert_left_alone(self, configuration):
        lab.assert_left_alone(
            self, lambda: lab_e2e.configuration_change(configuration, lab_e2e.display_configuration()), "")

    def test_case(self):
        CASES[CASE](self)


def sigkill_on_each_page(test):
    delays = {}
    for place in ("title", "theory", "experiment", "questions", "flight"):
        run, watcher = test.start()
        if place == "flight":
            thrown_at = lab.throw_75(run)
            time.sleep(max(0.0, thrown_at + FLIGHT_UNDER_WAY - time.monotonic()))
        elif place != "title":
            run.open_page(place)
        delays[place] = test.kill_and_measure(run.program, signal.SIGKILL)
        test.assert_watcher_ends(watcher)
        test.assert_watcher_said(run.program, RESTORED)
    print("display back after SIGKILL in " + ", ".join(f"{place} {delay * 1000:.0f} ms"
                                                        for place, delay in delays.items()), flush=True)
    slow = {place: delay for place, delay in delays.items() if delay > RESTORE_LIMIT}
    test.assertEqual(slow, {}, f"display back later than {RESTORE_LIMIT} s")


def crash(test):
    run, watcher = test.start()
    delay = test.kill_and_measure(run.program, signal.SIGSEGV)
    test.assert_watcher_ends(watcher)
    test.assert_watcher_said(run.program, RESTORED)
    print(f"display back {delay * 1000:.0f} ms after SIGSEGV", flush=True)
    test.assertLess(delay, RESTORE_LIMIT)


def ordinary_end(test):
    def end(started):
        run, watcher = started
        run.click_button(lab.EXIT_BUTTON_TOP)
        test.assertEqual(run.program.wait_exit(lab.END_WAIT), 0)
        # The program waits for its dismissed watcher before it exits.
        test.assertEqual(watcher_end(watcher), WatcherEnd(-1), "the watcher outlived the program's ordinary end")
        test.assert_watcher_said(run.program, DISMISSED)
        test.assert_left_alone(test.start_configuration)
    lab.assert_end_changes_as_often_as_start(test, test.start, end)


def server_killed(test):
    run, watcher = test.start()
    SESSION.server_process.kill()
    SESSION.server_process.wait(timeout=10)
    # A server that was killed leaves its lock and socket behind; this one was started here.
    for stale in (Path(f"/tmp/.X{SESSION.number}-lock"), Path(f"/tmp/.X11-unix/X{SESSION.number}")):
        stale.unlink(missing_ok=True)
    code = run.program.wait_exit(lab.WAIT)
    test.assertEqual(code, 1, f"stderr: {run.program.stderr.strip()!r}")
    test.assertNotIn("egmentation", run.program.stderr)
    test.assert_watcher_ends(watcher)
    # Nothing can be given back to a server that is gone, and there is nothing to say.
    test.assert_watcher_said(run.program)


def changed_by_another_client(test):
    """Another client changes an output after the switch, the second one where there are two: the watcher must
    leave that alone, and with it the rest of the display."""
    run, watcher = test.start()
    output = sorted(test.start_configuration["outputs"])[-1]
    lab_e2e._tool("xrandr", "--output", output, "--mode", "1366x768")
    changed = lab_e2e.display_configuration()
    test.assertTrue(changed["outputs"][output]["geometry"].startswith("1366x768+"))
    os.kill(run.program.pid, signal.SIGKILL)
    run.program.wait_exit(lab.WAIT)
    test.assert_watcher_ends(watcher)
    test.assert_watcher_said(run.program, LEFT_ALONE)
    test.assert_left_alone(changed)


def terminal_signals(test):
    run, watcher = test.start()
    for number in WATCHER_IGNORES:
        os.kill(watcher, number)
    time.sleep(0.3)
    test.assertIsNone(watcher_end(watcher), "a terminal signal ended the watcher")
    # Ctrl+C reaches the program, whose own ending restores the display and dismisses the watcher.
    run.program.process.send_signal(signal.SIGINT)
    test.assertEqual(run.program.wait_exit(lab.END_WAIT), 0)
    test.assertEqual(watcher_end(watcher), WatcherEnd(-1))
    test.assert_watcher_said(run.program, DISMISSED)
    test.assert_left_alone(test.start_configuration)


def killed_as_watcher_starts(test):
    """SIGKILL as soon as the program has started its watcher, before that has looked at what it was handed: it
    still takes the role, the display ends as it was at start (given back, or never switched), and no second lab
    comes of it."""
    program = lab_e2e.Program(lab.PROGRAM)
    test.addCleanup(program.stop)
    watchers = lab_e2e.wait_for(lambda: children(program.pid), lab.WAIT, interval=0.001, what="the watcher")
    # A watcher that took itself for a lab would hold the program's output open: it is ended first.
    test.addCleanup(lambda: watcher_end(watchers[0]) or os.kill(watchers[0], signal.SIGKILL))
    os.kill(program.pid, signal.SIGKILL)
    killed_at = time.monotonic()
    program.process.wait(timeout=lab.WAIT)
    # The display comes back once the watcher has started, which on a busy machine takes longer than an armed
    # watcher's answer to a death; one that took itself for a lab would keep it switched for good.
    def as_at_start():
        return lab_e2e.display_configuration() == test.start_configuration
    if not xharness.wait_until(as_at_start, lab.WAIT, interval=0.01):
        at_bound = watcher_report(watchers[0], test.start_configuration, program)
        # Whether it was late or is wrong: a start slower than the bound, or a watcher that left the display.
        later = xharness.wait_until(as_at_start, LATE_RESTORE_WAIT, interval=0.01)
        test.fail(f"the display not as at start {lab.WAIT} s after the kill: {at_bound}; " +
                  (f"as at start {time.monotonic() - killed_at:.1f} s after it" if later else
                   f"{LATE_RESTORE_WAIT} s later: {watcher_report(watchers[0], test.start_configuration, program)}"))
    print(f"display as at start {(time.monotonic() - killed_at) * 1000:.0f} ms after the kill", flush=True)
    test.assert_watcher_ends(watchers[0])
    test.assertEqual(lab_e2e.find_windows(name=lab.WINDOW_TITLE), [], "a lab window after the program's death")
    program.wait_exit(lab.WAIT)
    said = [line for line in program.stderr.splitlines() if line.startswith("display watcher:")]
    test.assertEqual(len(said), 1, program.stderr)
    test.assertIn(said[0], (RESTORED, LEFT_ALONE))
    test.assert_left_alone(test.start_configuration)


def started_by_an_ending_lab(test):
    """The program started as its watcher by a parent in the state a killed lab can be in for a while on a
    loaded machine: its main thread gone, and with it what /proc tells of its executable, while it is still the
    start's parent. The start takes the role all the same, and gives the display back once that parent has
    ended; the display is changed in between, as a lab that dies in its switch leaves it."""
    parent = lab_e2e.Program(ENDING_PARENT, lab.PROGRAM)
    test.addCleanup(parent.stop)
    started = lab_e2e.wait_for(lambda: children(parent.pid) or not parent.running(), lab.WAIT,
                               what="the parent's start of the program")
    test.assertTrue(parent.running(), f"the parent ended with {parent.process.returncode}: {parent.stderr.strip()!r}")
    watcher = started[0]
    test.addCleanup(lambda: watcher_end(watcher) or os.kill(watcher, signal.SIGKILL))

    def role_taken():
        return process_name(watcher) == WATCHER_NAME or children(watcher) or lab_e2e.find_windows(name=lab.WINDOW_TITLE)
    lab_e2e.wait_for(role_taken, lab.WAIT, what="the start's role")
    test.assertEqual(process_name(watcher), WATCHER_NAME,
                     watcher_report(watcher, test.start_configuration, parent))
    output = sorted(test.start_configuration["outputs"])[0]
    lab_e2e._tool("xrandr", "--output", output, "--mode", "1366x768")
    delay = test.kill_and_measure(parent, signal.SIGTERM)
    test.assert_watcher_ends(watcher)
    test.assert_watcher_said(parent, RESTORED)
    test.assertLess(delay, RESTORE_LIMIT)


def restore_refused(test):
    """The display as it was at start can no longer be had (its mode was taken away while the program ran): the
    program's restore fails, which it says on stderr, and its watcher stays on guard instead of being dismissed;
    when the program has ended, the watcher tries once more, says that failed too, and ends."""
    output = sorted(test.start_configuration["outputs"])[0]
    lab_e2e._tool("xrandr", "--newmode", *OWN_MODE)
    lab_e2e._tool("xrandr", "--addmode", output, OWN_MODE[0])
    lab_e2e._tool("xrandr", "--output", output, "--mode", OWN_MODE[0])
    test.addCleanup(lab_e2e._tool, "xrandr", "--output", output, "--auto")
    run, watcher = test.start()
    lab_e2e._tool("xrandr", "--delmode", output, OWN_MODE[0])
    lab_e2e._tool("xrandr", "--rmmode", OWN_MODE[0])
    run.click_button(lab.EXIT_BUTTON_TOP)
    test.assertEqual(run.program.wait_exit(lab.END_WAIT), 0, run.program.stderr)
    test.assertIn(RESTORE_REFUSED, run.program.stderr.splitlines())
    test.assert_watcher_ends(watcher)
    test.assert_watcher_said(run.program, RESTORE_FAILED)


def lifted(descriptor):
    """A copy of the descriptor above those a start is handed, the original closed."""
    copy = fcntl.fcntl(descriptor, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(descriptor)
    return copy


def forged_descriptors(test):
    """Starts handed what the program hands its watcher, as nearly as another program can: at 3 a Unix stream
    socket (made by the start's own parent, this test, with the program's saved record waiting in it) or a pipe,
    at 4 the program's executable. Each runs as the lab, with a watcher of its own, and ends as the lab does."""
    executable = lifted(os.open(lab.PROGRAM, os.O_PATH))
    test.addCleanup(os.close, executable)
    record = b"1 1920 1080 508 285 1 0 0 0"
    saved = b"S" + len(record).to_bytes(4, "little") + record
    for kind in ("socket", "pipe"):
        if kind == "socket":
            ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
            ours.sendall(saved)
            handed = lifted(theirs.detach())
        else:
            read_end, write_end = os.pipe()
            os.write(write_end, saved)
            ours = os.fdopen(write_end, "wb")
            handed = lifted(read_end)
        try:
            run, watcher = test.start({3: handed, 4: executable})
        finally:
            os.close(handed)
        run.click_button(lab.EXIT_BUTTON_TOP)
        test.assertEqual(run.program.wait_exit(lab.END_WAIT), 0, run.program.stderr)
        test.assertEqual(watcher_end(watcher), WatcherEnd(-1))
        test.assert_watcher_said(run.program, DISMISSED)
        test.assertEqual(lab_e2e.display_configuration(), test.start_configuration)
        ours.close()


CASES = {
    "sigkill_on_each_page": sigkill_on_each_page,
    "crash": crash,
    "ordinary_end": ordinary_end,
    "server_killed": server_killed,
    "changed_by_another_client": changed_by_another_client,
    "terminal_signals": terminal_signals,
    "forged_descriptors": forged_descriptors,
    "killed_as_watcher_starts": killed_as_watcher_starts,
    "restore_refused": restore_refused,
    "started_by_an_ending_lab": started_by_an_ending_lab,
}


def main():
    global CASE, LAYOUT, SESSION, ENDING_PARENT
    arguments = sys.argv[1:]
    if (len(arguments) not in (3, 4) or arguments[1] not in CASES or arguments[2] not in xharness.OUTPUT_LAYOUTS
            or (arguments[1] == "started_by_an_ending_lab" and len(arguments) != 4)):
        sys.exit(f"usage: {sys.argv[0]} PROGRAM {{{','.join(CASES)}}} {{{','.join(xharness.OUTPUT_LAYOUTS)}}} "
                 "[ENDING_PARENT]")
    program, CASE, LAYOUT, *ending_parent = arguments
    ENDING_PARENT = ending_parent[0] if ending_parent else None
    lab.PROGRAM = program
    lab.load_pictures()
    become_subreaper()
    # A crash of the program under test must not leave a core file behind.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    try:
        with xharness.XSession("xorg", (1920, 1080), "openbox", outputs=LAYOUT) as session:
            SESSION = session
            environment = session.env
            os.environ.clear()
            os.environ.update(environment)
            result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
            return 0 if result.wasSuccessful() else 1
    except xharness.SessionUnavailable as error:
        print(f"skipped, the X session cannot be started here: {error}", file=sys.stderr)
        return xharness.SKIP


if __name__ == "__main__":
    sys.exit(main())
