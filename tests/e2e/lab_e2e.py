"""Helpers for driving a program on the X server of an end-to-end session.

Everything goes through the standard X tools: xdotool (windows, keys, mouse), xwininfo (geometry, including
the window manager's frame, which xdotool misreports for reparented windows), xprop (window properties),
xrandr (screen size) and ImageMagick's import (screenshots). DISPLAY must name the session's server, as
xharness.py sets it for the command it runs.
"""

import re
import struct
import subprocess
import time
from dataclasses import dataclass

TOOL_TIMEOUT = 10.0  # [s] for every single tool call


def _tool(*command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=TOOL_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def wait_for(condition, timeout, interval=0.05, what="condition"):
    """Polls condition() until it returns a true value, which is returned; TimeoutError after timeout [s]."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"{what} not reached within {timeout} s")
        time.sleep(interval)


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


@dataclass(frozen=True)
class Rect:
    x: int       # [px] from the screen's left edge
    y: int       # [px] from the screen's top edge
    width: int   # [px]
    height: int  # [px]


class Program:
    """A program under test, started with its output captured."""

    def __init__(self, path, *args, env=None):
        self.process = subprocess.Popen([str(path), *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.stdout = ""
        self.stderr = ""

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        """Waits up to timeout [s] for the program to end and returns its exit code; TimeoutError if it runs on."""
        try:
            self.stdout, self.stderr = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise TimeoutError(f"program {self.pid} still runs after {timeout} s") from error
        return self.process.returncode

    def stop(self, timeout=5.0):
        """Ends the program by its process id if it still runs: SIGTERM, then SIGKILL after timeout [s]."""
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.stdout, self.stderr = self.process.communicate()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


def find_windows(name=None, class_name=None, pid=None, visible=True):
    """Ids of the windows that match all the given criteria (name and class are regular expressions)."""
    command = ["xdotool", "search"]
    if visible:
        command.append("--onlyvisible")
    if pid is not None:
        command += ["--pid", str(pid)]
    if name is not None:
        command += ["--name", name]
    if class_name is not None:
        command += ["--class", class_name]
    if name is None and class_name is None:
        command += ["--name", ""]
    if len([c for c in (name, class_name, pid) if c is not None]) > 1:
        command.insert(2, "--all")
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            timeout=TOOL_TIMEOUT)
    return [int(line) for line in result.stdout.split()]


def wait_for_window(name=None, class_name=None, pid=None, timeout=10.0):
    """The first mapped window matching the criteria, waited for up to timeout [s]."""
    windows = wait_for(lambda: find_windows(name, class_name, pid), timeout,
                       what=f"window name={name!r} class={class_name!r} pid={pid}")
    return windows[0]


def _parse_xwininfo(text):
    def field(label):
        match = re.search(rf"^\s*{label}:\s+(-?\d+)", text, re.MULTILINE)
        if match is None:
            raise RuntimeError(f"xwininfo gave no {label!r}")
        return int(match.group(1))

    border = field("Border width")
    return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width") + 2 * border, field("Height") + 2 * border)


def client_geometry(window):
    """The window's own area on the screen, without the window manager's frame."""
    return _parse_xwininfo(_tool("xwininfo", "-id", str(window)))


def frame_window(window):
    """The window manager's frame around window: its ancestor that is a child of the root (window itself if
    it is not reparented)."""
    current = window
    while True:
        tree = _tool("xwininfo", "-tree", "-id", str(current))
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        if parent == root:
            return current
        current = parent


def frame_geometry(window):
    """Position and outer size of the window with its frame, title bar included."""
    return _parse_xwininfo(_tool("xwininfo", "-frame", "-id", str(frame_window(window))))


def window_property(window, name):
    """The text xprop shows after "=" for the property, or None if the window does not have it."""
    out = _tool("xprop", "-id", str(window), name)
    if "=" not in out:
        return None
    return out.split("=", 1)[1].strip()


def net_wm_state(window):
    """The atoms of _NET_WM_STATE, e.g. {"_NET_WM_STATE_ABOVE"}."""
    value = window_property(window, "_NET_WM_STATE")
    return {atom.strip() for atom in value.split(",") if atom.strip()} if value else set()


def frame_extents(window):
    """_NET_FRAME_EXTENTS as (left, right, top, bottom) [px], or None."""
    value = window_property(window, "_NET_FRAME_EXTENTS")
    return tuple(int(part) for part in value.split(",")) if value else None


def screen_size():
    """The screen's current size (width, height) [px] as xrandr reports it."""
    match = re.search(r"current (\d+) x (\d+)", _tool("xrandr", "-q"))
    if match is None:
        raise RuntimeError("xrandr gave no current size")
    return int(match.group(1)), int(match.group(2))


def set_screen_size(width, height):
    """Asks the X server for a screen size [px] through xrandr."""
    _tool("xrandr", "-s", f"{width}x{height}")


def screenshot(path):
    """Writes the whole screen to path as PNG and returns its size (width, height) [px]."""
    _tool("import", "-window", "root", f"PNG:{path}")
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


@dataclass(frozen=True)
class Image:
    """Pixels read through ImageMagick: rows top to bottom, `depth` bytes per pixel (RGB or RGB and alpha)."""
    width: int   # [px]
    height: int  # [px]
    depth: int   # bytes per pixel: 3 or 4
    data: bytes

    def rgb(self, x, y):
        offset = (y * self.width + x) * self.depth
        return tuple(self.data[offset:offset + 3])

    def opaque(self, x, y):
        return self.depth < 4 or self.data[(y * self.width + x) * self.depth + 3] != 0


def _parse_pam(blob):
    header_end = blob.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in blob[:header_end].split(b"\n")[1:-2])
    width, height, depth = (int(fields[name]) for name in (b"WIDTH", b"HEIGHT", b"DEPTH"))
    if blob[:3] != b"P7\n" or int(fields[b"MAXVAL"]) != 255 or depth not in (3, 4):
        raise RuntimeError("ImageMagick gave an unexpected PAM header")
    return Image(width, height, depth, blob[header_end:header_end + width * height * depth])


def read_image(path):
    """The pixels of an image file (PNG, GIF, JPEG...); a GIF's transparent pixels are not opaque."""
    result = subprocess.run(["convert", f"{path}[0]", "-depth", "8", "pam:-"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=TOOL_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"convert {path} failed: {result.stderr.decode(errors='replace').strip()}")
    return _parse_pam(result.stdout)


def grab_screen(save_to=None):
    """The whole screen's pixels; also written to save_to as PNG if given."""
    if save_to is not None:
        screenshot(save_to)
        return read_image(save_to)
    result = subprocess.run(["import", "-window", "root", "-depth", "8", "pam:-"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=TOOL_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"import failed: {result.stderr.decode(errors='replace').strip()}")
    return _parse_pam(result.stdout)


def _viewable(window):
    return "IsViewable" in _tool("xwininfo", "-id", str(window))


def close_button(window):
    """Centre (x, y) [px] of the close box in the title bar that the window manager drew for window: the
    rightmost small square window of the frame above the client area."""
    frame = frame_geometry(window)
    client = client_geometry(window)
    tree = _tool("xwininfo", "-tree", "-id", str(frame_window(window)))
    squares = []
    for match in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$",
                             tree, re.MULTILINE):
        width, height, x, y = (int(match.group(i)) for i in range(2, 6))
        if 4 <= width == height < client.y - frame.y and frame.y <= y and y + height <= client.y:
            squares.append((x, y, width, int(match.group(1), 16)))
    for x, y, size, button in sorted(squares, reverse=True):
        if _viewable(button):
            return x + size // 2, y + size // 2
    raise RuntimeError(f"no close button in the title bar of window {window}")


def activate(window):
    """Raises window and gives it the keyboard focus, waiting until the window manager has done so."""
    _tool("xdotool", "windowactivate", "--sync", str(window))
    wait_for(lambda: active_window() == window, 5.0, what=f"focus on window {window}")


def active_window():
    result = subprocess.run(["xdotool", "getactivewindow"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, timeout=TOOL_TIMEOUT)
    return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def key(*keys, delay_ms=30):
    """Presses and releases each key (xdotool key names: "Return", "Escape", "alt+F4") on the focused window."""
    _tool("xdotool", "key", "--delay", str(delay_ms), *keys)


def type_text(text, delay_ms=30):
    """Types text, character by character, into the focused window."""
    _tool("xdotool", "type", "--delay", str(delay_ms), text)


def pointer_position():
    """Where the pointer is now, (x, y) [px] on the screen."""
    match = re.search(r"x:(-?\d+) y:(-?\d+)", _tool("xdotool", "getmouselocation"))
    return int(match.group(1)), int(match.group(2))


def click(x, y, button=1):
    """Moves the pointer to screen point (x, y) [px] and clicks there."""
    # xdotool's --sync waits for a motion event, which never comes when the pointer is there already.
    if pointer_position() != (x, y):
        _tool("xdotool", "mousemove", "--sync", str(x), str(y))
    _tool("xdotool", "click", str(button))


def click_in(window, x, y, button=1):
    """Clicks at point (x, y) [px] of window's own area (not its frame)."""
    area = client_geometry(window)
    click(area.x + x, area.y + y, button)
