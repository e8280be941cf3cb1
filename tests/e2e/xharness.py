#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""X server sessions for the end-to-end tests.

Starts Xorg with the dummy video driver (modes can be switched through RandR), Xvfb (one fixed mode), or weston
on its headless backend (with Xwayland, or Wayland alone), optionally a window manager (openbox with a
close-button-only title bar or with its own default configuration, icewm, xfwm4, and the desktops' managers with
their default configurations: KWin, mutter, marco, xfwm4 with Xfce's panel, fluxbox, fvwm3, i3), optionally a
second output of the dummy driver beside the first (extended) or showing the same picture (cloned, as a
classroom projector), runs a command with DISPLAY (or WAYLAND_DISPLAY) pointing at the session and stops
everything it started, by process id, also when the command fails or the harness is interrupted.

    xharness.py --server xorg --size 1920x1080 --wm openbox [--outputs extended] -- COMMAND [ARG...]
    xharness.py --server xorg --size 1920x1080 --wm kwin -- COMMAND   (also mutter, marco, xfwm4-panel, fluxbox, ...)
    xharness.py --server xorg --size 1366x768 --largest 1366x768 --wm openbox -- COMMAND   (a small panel)
    xharness.py --server weston-xwayland --size 1920x1080 -- COMMAND
    xharness.py --server wayland --size 1920x1080 -- COMMAND

The exit code is the command's; 77 (CTest's SKIP_RETURN_CODE) when the session cannot be started here.
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
XORG_CONFIG = HERE / "xorg-dummy.conf"
SKIP = 77
STACK_DUMP_WAIT = 5.0  # [s] for a command that ran past its limit to write where it was and end

# A second output of the dummy driver: DUMMY1 gets the session's size and is put beside DUMMY0 or on top of it.
# Once it has a mode, the driver gives it all of DUMMY0's modes too.
OUTPUT_LAYOUTS = {"one": None, "extended": "--right-of", "cloned": "--same-as"}
TWO_OUTPUT_VIRTUAL = "Virtual 3840 1080"  # the screen must hold both outputs side by side

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <!-- the title bar carries only the window label and the close button -->
    <titleLayout>LC</titleLayout>
  </theme>
  <desktops><number>1</number></desktops>
  <!-- openbox has no mouse bindings at all when its file gives none, and the close box would not work.
       A plain-button binding on "Frame" would grab the whole frame and take the release from the close box. -->
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


# The desktops' window managers besides openbox, each with its own default configuration in a home folder of
# the session's own: KDE's KWin with its Breeze frames, GNOME's mutter, MATE's marco, Xfce's xfwm4 with its
# panel, and the light managers fluxbox, fvwm3 and the tiling i3.
WINDOW_MANAGERS = ("openbox", "openbox-default", "icewm", "xfwm4", "xfwm4-panel", "kwin", "mutter", "marco",
                   "fluxbox", "fvwm3", "i3")
SERVERS = ("xorg", "xvfb", "weston-xwayland", "wayland")


class SessionUnavailable(RuntimeError):
    """The X server or the window manager could not be started on this machine."""


class _Interrupted(BaseException):
    """SIGTERM or SIGHUP reached the harness; unwinds so that everything started gets stopped."""


def _display_taken(number):
    return (Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists())


def free_display_number(first=40, last=400):
    for number in range(first, last):
        if not _display_taken(number):
            return number
    raise SessionUnavailable(f"no free X display number in {first}..{last - 1}")


def wait_until(condition, timeout, interval=0.1):
    """Polls condition() until it is true or timeout [s] has passed; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def stop_process(process, timeout=5.0):
    """SIGTERM, then SIGKILL after timeout [s], to this one process."""
    if process is None or process.poll() is not None:
        return
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=timeout)
    except ProcessLookupError:
        pass


def parse_size(text):
    width, height = text.lower().split("x")
    return int(width), int(height)


class StartedInWith:
    """Something started by `with`, through its _start(), and stopped by its close(), also when _start() fails
    half-way."""

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class XSession(StartedInWith):
    """An X server or weston, optionally with a window manager, for as long as the `with` block runs.

    server: "xorg" (dummy driver, switchable modes), "xvfb" (one fixed mode), "weston-xwayland" (Xwayland under
    weston, which refuses mode changes and is its own window manager) or "wayland" (weston alone: no X at all);
    size: (width, height) [px] of the screen at start; wm: one of WINDOW_MANAGERS or None;
    largest: for Xorg, the largest screen (width, height) [px] it can show, as a small panel has, or None for
    the usual 1920 x 1080.
    """

    def __init__(self, server="xorg", size=(1920, 1080), wm="openbox", start_timeout=10.0, largest=None,
                 outputs="one"):
        self.server = server
        self.size = size
        self.wm = wm
        self.largest = largest
        self.outputs = outputs
        self.wayland_display = None
        self.runtime_dir = None
        self.start_timeout = start_timeout  # [s]
        self.number = None
        self.display = None
        self._processes = []
        self._tempdir = None
        self.server_log = None
        self.server_process = None

    @property
    def env(self):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"):
            env.pop(name, None)
        if self.display is not None:
            env["DISPLAY"] = self.display
        if self.wayland_display is not None:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.runtime_dir is not None:
            env["XDG_RUNTIME_DIR"] = self.runtime_dir
        # Without a session bus, libdbus would start one of its own for every Qt program, left running after
        # the session; a test that needs a bus starts one and sets the address itself.
        env.setdefault("DBUS_SESSION_BUS_ADDRESS", "disabled:")
        return env

    def _start(self):
        self._tempdir = tempfile.TemporaryDirectory(prefix="lab-e2e-")
        if self.server in ("weston-xwayland", "wayland"):
            self._start_weston()
        else:
            self._start_server()
            self._arrange_outputs()
        self._start_window_manager()

    def close(self):
        # The window manager before the server, so that it does not die of a lost connection first.
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()
        if self._tempdir is not None:
            self._tempdir.cleanup()
            self._tempdir = None

    def run(self, command, timeout=None):
        """Runs command inside the session and returns its exit code; stops it after timeout [s].

        A command that runs past timeout is told so with SIGABRT before it is stopped, so that the log shows where
        it was: Python's fault handler, which the command's environment turns on, writes every thread's stack to
        its standard error, and QTest names the test function it was in."""
        process = subprocess.Popen(command, env={**self.env, "PYTHONFAULTHANDLER": "1"})
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            print(f"xharness: {command[0]} did not finish within {timeout} s; where it was:", file=sys.stderr,
                  flush=True)
            process.send_signal(signal.SIGABRT)
            try:
                process.wait(timeout=STACK_DUMP_WAIT)
            except subprocess.TimeoutExpired:
                print(f"xharness: {command[0]} did not end on SIGABRT within {STACK_DUMP_WAIT} s", file=sys.stderr)
            return 124
        finally:
            stop_process(process)

    def _query(self, *command):
        return subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=10)

    def _server_answers(self):
        return self._query("xdpyinfo", "-display", self.display).returncode == 0

    def _start_server(self):
        width, height = self.size
        # Sessions started side by side (ctest -j) would all race for the lowest free number: each starts its
        # search at a number of its own and moves on past a number another server has just taken.
        first = random.Random(os.getpid()).randrange(40, 300)
        for _attempt in range(12):
            self.number = free_display_number(first)
            first = self.number + 1
            self.display = f":{self.number}"
            self.server_log = Path(self._tempdir.name) / "server.log"
            if self.server == "xorg":
                command = ["Xorg", self.display, "-config", str(self._xorg_config()), "-configdir", "/nonexistent",
                           "-noreset", "-nolisten", "tcp", "-logfile", str(self.server_log)]
            elif self.server == "xvfb":
                command = ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-noreset",
                           "-nolisten", "tcp"]
            else:
                raise ValueError(f"unknown X server {self.server!r}")
            with open(Path(self._tempdir.name) / "server.out", "wb") as out:
                try:
                    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
                except FileNotFoundError as error:
                    raise SessionUnavailable(f"{command[0]} is not installed") from error
            self._processes.append(process)
            if wait_until(lambda: process.poll() is not None or self._server_answers(), self.start_timeout) \
                    and process.poll() is None:
                break
            stop_process(process)
            self._processes.remove(process)
            # Another server may have taken the number between the check and the start: try the next one.
            if not _display_taken(self.number):
                raise SessionUnavailable(f"{command[0]} did not start: {self._server_output()}")
        else:
            raise SessionUnavailable("no X server could be started on a free display number")
        self.server_process = process
        if self.server == "xorg" and self.current_size() != self.size:
            self._query("xrandr", "-s", f"{width}x{height}")
            if self.current_size() != self.size:
                raise SessionUnavailable(f"Xorg cannot show {width}x{height}")

    def _arrange_outputs(self):
        """Lights DUMMY1 at the session's size, beside DUMMY0 or cloning it."""
        layout = OUTPUT_LAYOUTS[self.outputs]
        if layout is None:
            return
        mode = f"{self.size[0]}x{self.size[1]}"
        self._query("xrandr", "--addmode", "DUMMY1", mode)
        self._query("xrandr", "--output", "DUMMY1", "--mode", mode, layout, "DUMMY0")
        monitors = self._query("xrandr", "--listmonitors").stdout
        if not monitors.startswith("Monitors: 2"):
            raise SessionUnavailable(f"the dummy driver shows no second output: {monitors.strip()!r}")

    def _server_output(self):
        out = Path(self._tempdir.name) / "server.out"
        lines = out.read_text(errors="replace").splitlines() if out.exists() else []
        errors = [line for line in lines if "(EE)" in line or "rror" in line]
        return " | ".join((errors or lines)[-5:])

    def current_size(self):
        for line in self._query("xrandr", "-q").stdout.splitlines():
            if " current " in line:
                current = line.split(" current ")[1].split(",")[0]
                width, height = current.split(" x ")
                return int(width), int(height)
        return None

    def _xorg_config(self):
        """The dummy server's configuration: the common one; for a small panel, one whose screen and modes end at
        its size; for two outputs, one whose screen is wide enough to hold both side by side."""
        two_outputs = OUTPUT_LAYOUTS[self.outputs] is not None
        if two_outputs and self.server != "xorg":
            raise SessionUnavailable(f"a second output needs Xorg, not {self.server}")
        if self.largest is None and not two_outputs:
            return XORG_CONFIG
        lines = []
        for line in XORG_CONFIG.read_text().splitlines():
            words = line.split()
            if words[:1] == ["Virtual"]:
                if two_outputs:
                    line = line.replace(" ".join(words), TWO_OUTPUT_VIRTUAL)
                else:
                    line = line.replace(" ".join(words), "Virtual {} {}".format(*self.largest))
            elif words[:1] == ["Modes"] and self.largest is not None:
                # The driver adds its own VESA modes up to the Virtual size; only the fitting listed ones stay.
                fitting = [mode for mode in words[1:] if all(
                    a <= b for a, b in zip(parse_size(mode.strip('"')), self.largest))]
                if not fitting:
                    continue
                line = line.replace(" ".join(words), " ".join(["Modes", *fitting]))
            lines.append(line)
        config = Path(self._tempdir.name) / "xorg.conf"
        config.write_text("\n".join(lines) + "\n")
        return config

    def _wm_running(self):
        result = self._query("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        return result.returncode == 0 and "window id" in result.stdout

    def _desktop_shows(self, panel_class):
        """Whether the window manager announces itself and the panel its configuration starts shows: fvwm and i3
        start their panels after they announce themselves, and a pupil's desktop is whole before the lab starts."""
        return self._wm_running() and bool(
            self._query("xdotool", "search", "--onlyvisible", "--class", panel_class).stdout.split())

    def _start_window_manager(self):
        if self.wm is None:
            return
        if self.server in ("weston-xwayland", "wayland"):
            raise ValueError("weston is the window manager of its own sessions")
        if self.wm == "openbox":
            rc = Path(self._tempdir.name) / "rc.xml"
            rc.write_text(OPENBOX_RC)
            self._start_wm_process(["openbox", "--config-file", str(rc)])
        elif self.wm == "openbox-default":
            # The configuration openbox comes with: a title bar with icon, label, iconify, maximise and close.
            self._start_wm_process(["openbox", "--config-file", "/etc/xdg/openbox/rc.xml"])
        elif self.wm == "icewm":
            # A private configuration folder, so that no user's preferences change what the tests see.
            self._start_wm_process(["icewm"], {"ICEWM_PRIVCFG": str(Path(self._tempdir.name) / "icewm")})
        elif self.wm == "xfwm4":
            self._start_wm_process(["xfwm4", "--compositor=off"], {"DBUS_SESSION_BUS_ADDRESS": self._start_bus()})
        elif self.wm == "xfwm4-panel":
            self._start_xfce()
        elif self.wm == "kwin":
            # KWin is a Qt program itself: it must not inherit a platform or scaling meant for the lab.
            self._start_wm_process(["kwin_x11"], {**self._home(), "DBUS_SESSION_BUS_ADDRESS": self._start_bus(),
                                                  "QT_QPA_PLATFORM": "xcb"})
        elif self.wm == "mutter":
            self._start_wm_process(["mutter", "--x11", "--sm-disable"],
                                   {**self._home(), "DBUS_SESSION_BUS_ADDRESS": self._start_bus()})
        elif self.wm == "marco":
            self._start_wm_process(["marco", "--sm-disable"],
                                   {**self._home(), "DBUS_SESSION_BUS_ADDRESS": self._start_bus()})
        elif self.wm == "fluxbox":
            self._start_wm_process(["fluxbox"], self._home())
        elif self.wm == "fvwm3":
            self._start_wm_process(["fvwm3"], self._home(), started=lambda: self._desktop_shows("^FvwmButtons$"))
        elif self.wm == "i3":
            home = self._home()
            # The distribution's configuration where i3's first-start wizard would write it, so that the wizard
            # leaves the session alone.
            config = Path(home["XDG_CONFIG_HOME"]) / "i3" / "config"
            config.parent.mkdir(parents=True)
            config.write_text(Path("/etc/i3/config").read_text())
            self._start_wm_process(["i3"], home, started=lambda: self._desktop_shows("^i3bar$"))
        else:
            raise ValueError(f"unknown window manager {self.wm!r}")

    def _home(self):
        """A home, configuration, cache and runtime folder of this session's own, so that a window manager starts
        with its default configuration and leaves no user's files changed; the environment naming them."""
        home = Path(self._tempdir.name) / "home"
        runtime = Path(self._tempdir.name) / "wm-runtime"
        if not home.exists():
            home.mkdir()
            runtime.mkdir(mode=0o700)
        return {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"), "XDG_CACHE_HOME": str(home / ".cache"),
                "XDG_DATA_HOME": str(home / ".local" / "share"), "XDG_RUNTIME_DIR": str(runtime),
                "GSETTINGS_BACKEND": "memory"}

    def _start_xfce(self):
        """xfwm4 and Xfce's panel as Xfce starts them, on one session bus, the panel with the configuration it
        offers at its first start (without asking which); waits until the panel has taken its strip of the
        screen."""
        home = self._home()
        channels = Path(home["XDG_CONFIG_HOME"]) / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        channels.mkdir(parents=True)
        (channels / "xfce4-panel.xml").write_text(Path("/etc/xdg/xfce4/panel/default.xml").read_text())
        env = {**home, "DBUS_SESSION_BUS_ADDRESS": self._start_bus()}
        self._start_wm_process(["xfwm4", "--compositor=off"], env)
        full = self._query("xprop", "-root", "_NET_WORKAREA").stdout
        self._start_wm_process(["xfce4-panel"], env, started=lambda: (
            (area := self._query("xprop", "-root", "_NET_WORKAREA").stdout) and area != full))

    def _start_bus(self):
        """A session bus of this session's own (xfwm4 dies without one); returns its address."""
        try:
            process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       text=True)
        except FileNotFoundError as error:
            raise SessionUnavailable("dbus-daemon is not installed") from error
        self._processes.append(process)
        address = process.stdout.readline().strip()
        if not address:
            raise SessionUnavailable("the session bus did not start")
        return address

    def _start_wm_process(self, command, extra_env=None, started=None):
        """Starts command and waits until started() (by default: a window manager announces itself)."""
        started = started or self._wm_running
        out = open(Path(self._tempdir.name) / f"{command[0]}.out", "wb")
        try:
            process = subprocess.Popen(command, env={**self.env, **(extra_env or {})},
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        except FileNotFoundError as error:
            raise SessionUnavailable(f"{command[0]} is not installed") from error
        finally:
            out.close()
        self._processes.append(process)
        if not wait_until(lambda: process.poll() is not None or started(), self.start_timeout) \
                or process.poll() is not None:
            raise SessionUnavailable(f"{command[0]} did not start")

    def _start_weston(self):
        """weston on its headless backend in a private runtime folder; with Xwayland for "weston-xwayland"."""
        width, height = self.size
        self.runtime_dir = str(Path(self._tempdir.name) / "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.wayland_display = "lab-wayland"
        log = Path(self._tempdir.name) / "weston.log"
        command = ["weston", "--backend=headless-backend.so", f"--socket={self.wayland_display}", "--idle-time=0",
                   f"--width={width}", f"--height={height}", f"--log={log}"]
        if self.server == "weston-xwayland":
            command.append("--xwayland")
        try:
            process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        except FileNotFoundError as error:
            raise SessionUnavailable("weston is not installed") from error
        self._processes.append(process)
        socket = Path(self.runtime_dir) / self.wayland_display
        if not wait_until(lambda: process.poll() is not None or socket.exists(), self.start_timeout) \
                or process.poll() is not None:
            raise SessionUnavailable("weston did not start")
        if self.server != "weston-xwayland":
            return

        # weston takes the first free X display number counting from 0, past any other server's lock file, and
        # says which one in its log; Xwayland itself starts when the first X client connects.
        def listening():
            for line in log.read_text(errors="replace").splitlines() if log.exists() else []:
                if "xserver listening on display" in line:
                    return line.rsplit(" ", 1)[1]
            return None
        self.display = wait_until(lambda: process.poll() is None and listening(), self.start_timeout)
        if not self.display or not wait_until(self._server_answers, self.start_timeout):
            raise SessionUnavailable("weston's Xwayland did not start")


def _raise_interrupted(signum, _frame):
    raise _Interrupted(signum)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", choices=SERVERS, default="xorg")
    parser.add_argument("--size", type=parse_size, default=(1920, 1080), help="screen size at start, WxH [px]")
    parser.add_argument("--largest", type=parse_size, default=None,
                        help="Xorg: the largest screen size it can show, WxH [px] (a small panel)")
    parser.add_argument("--wm", choices=(*WINDOW_MANAGERS, "none"), default="openbox")
    parser.add_argument("--outputs", choices=tuple(OUTPUT_LAYOUTS), default="one",
                        help="a second output beside the first or cloning it")
    parser.add_argument("--timeout", type=float, default=None, help="limit for the command [s]")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")

    signal.signal(signal.SIGTERM, _raise_interrupted)
    signal.signal(signal.SIGHUP, _raise_interrupted)
    try:
        wm = None if args.wm == "none" or args.server in ("weston-xwayland", "wayland") else args.wm
        with XSession(args.server, args.size, wm, largest=args.largest, outputs=args.outputs) as session:
            return session.run(command, args.timeout)
    except SessionUnavailable as error:
        print(f"xharness: skipped, the X session cannot be started here: {error}", file=sys.stderr)
        return SKIP
    except (_Interrupted, KeyboardInterrupt):
        print("xharness: interrupted, session stopped", file=sys.stderr)
        return 128 + signal.SIGTERM


if __name__ == "__main__":
    sys.exit(main())
