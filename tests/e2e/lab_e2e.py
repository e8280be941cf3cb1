# SPDX-License-Identifier: GPL-3.0-or-later
"""Helpers for driving a program on the X server of an end-to-end session.

Everything goes through the standard X tools: xdotool (windows, keys, mouse), xwininfo (geometry, including
the window manager's frame, which xdotool misreports for reparented windows), xprop (window properties),
xrandr (screen size) and ImageMagick's import (screenshots). DISPLAY must name the session's server, as
xharness.py sets it for the command it runs.
"""

import os
import re
import struct
import subprocess
import tempfile
from dataclasses import dataclass

import xharness

TOOL_TIMEOUT = 10.0  # [s] for every single tool call


def _tool(*command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=TOOL_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def wait_for(condition, timeout, interval=0.05, what="condition"):
    """Polls condition() until it returns a true value, which is returned; TimeoutError after timeout [s]."""
    value = xharness.wait_until(condition, timeout, interval)
    if not value:
        raise TimeoutError(f"{what} not reached within {timeout} s")
    return value


@dataclass(frozen=True)
class Rect:
    x: int       # [px] from the screen's left edge
    y: int       # [px] from the screen's top edge
    width: int   # [px]
    height: int  # [px]


class Program:
    """A program under test, started with its output captured.

    The output goes to files, not pipes: a process the program starts may outlive it holding their write ends
    (wine's wineserver does), and the end of a pipe would then never come. The program's end is its process's
    end."""

    def __init__(self, path, *args, env=None, descriptors=None):
        """descriptors: {number in the program: descriptor of this process}, handed to the program at those numbers;
        each given descriptor must lie above them all."""
        descriptors = descriptors or {}

        def hand_over():
            for number, descriptor in descriptors.items():
                os.dup2(descriptor, number)

        self._output = {name: tempfile.TemporaryFile() for name in ("stdout", "stderr")}
        self.process = subprocess.Popen([str(path), *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._output["stdout"], stderr=self._output["stderr"],
                                        pass_fds=tuple(descriptors), preexec_fn=hand_over if descriptors else None)

    @property
    def pid(self):
        return self.process.pid

    @property
    def stdout(self):
        return self._read("stdout")

    @property
    def stderr(self):
        return self._read("stderr")

    def _read(self, name):
        file = self._output[name]
        if isinstance(file, str):
            return file
        file.seek(0)
        return file.read().decode(errors="replace")

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        """Waits up to timeout [s] for the program to end and returns its exit code; TimeoutError if it runs on."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise TimeoutError(f"program {self.pid} still runs after {timeout} s") from error

    def stop(self, timeout=5.0):
        """Ends the program by its process id if it still runs: SIGTERM, then SIGKILL after timeout [s]. Its output
        stays readable."""
        xharness.stop_process(self.process, timeout)
        for name, file in self._output.items():
            if not isinstance(file, str):
                self._output[name] = self._read(name)
                file.close()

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


def display_configuration():
    """The whole RandR configuration, as xrandr --verbose and xdpyinfo report it: the screen's size [px] and
    [mm], and for every output that shows a picture its CRTC, mode id, geometry (WxH+X+Y [px]), rotation and
    whether it is the primary output."""
    verbose = _tool("xrandr", "--verbose")
    screen = re.search(r"current (\d+) x (\d+)", verbose)
    millimetres = re.search(r"dimensions:\s+\d+x\d+ pixels \((\d+)x(\d+) millimeters\)", _tool("xdpyinfo"))
    if screen is None or millimetres is None:
        raise RuntimeError("xrandr or xdpyinfo gave no screen size")
    outputs = {}
    output = None
    for line in verbose.splitlines():
        header = re.match(r"(\S+) (?:dis)?connected( primary)?(?: (\d+x\d+\+\d+\+\d+) \((0x[0-9a-f]+)\) (\S+))?", line)
        if header:
            output = header.group(1) if header.group(3) else None
            if output:
                outputs[output] = {"primary": bool(header.group(2)), "geometry": header.group(3),
                                   "mode": header.group(4), "rotation": header.group(5)}
            continue
        crtc = re.match(r"\s+CRTC:\s+(\d+)", line)
        if crtc and output:
            outputs[output]["crtc"] = int(crtc.group(1))
    return {"screen": (int(screen.group(1)), int(screen.group(2))),
            "mm": (int(millimetres.group(1)), int(millimetres.group(2))), "outputs": outputs}


def set_display_configuration(configuration):
    """Sets a configuration that display_configuration() read through xrandr, outputs not in it turned off."""
    width, height = configuration["screen"]
    width_mm, height_mm = configuration["mm"]
    command = ["xrandr", "--fb", f"{width}x{height}", "--fbmm", f"{width_mm}x{height_mm}"]
    shown = configuration["outputs"]
    for output in re.findall(r"^(\S+) (?:dis)?connected", _tool("xrandr", "-q"), re.MULTILINE):
        if output not in shown:
            command += ["--output", output, "--off"]
            continue
        settings = shown[output]
        position = settings["geometry"].split("+", 1)[1].replace("+", "x")
        command += ["--output", output, "--mode", settings["mode"], "--pos", position,
                    "--rotate", settings["rotation"]] + (["--primary"] if settings["primary"] else [])
    _tool(*command)


def configuration_change(before, after):
    """What differs between two display configurations of display_configuration(), as text; empty when they are
    the same."""
    changes = [f"{part} {before[part]} -> {after[part]}" for part in ("screen", "mm") if before[part] != after[part]]
    for name in sorted(set(before["outputs"]) | set(after["outputs"])):
        was, now = before["outputs"].get(name), after["outputs"].get(name)
        if was != now:
            changes.append(f"{name} {was or 'off'} -> {now or 'off'}")
    return "; ".join(changes)


class RandrEvents:
    """A client of its own that listens for the screen's RandR changes (xev), counting RRScreenChangeNotify."""

    def __init__(self):
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "randr"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.text = ""

    def count(self):
        self.text += self.process.stdout.read() or ""
        return len(re.findall(r"^RRScreenChangeNotify event", self.text, re.MULTILINE))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=5)
        self.process.stdout.close()


def monitors():
    """xrandr --listmonitors: {name: (width, height, x, y)} [px]."""
    found = {}
    for match in re.finditer(r"^\s*\d+: [+*]*(\S+) (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", _tool("xrandr", "--listmonitors"),
                             re.MULTILINE):
        found[match.group(1)] = tuple(int(match.group(n)) for n in range(2, 6))
    return found


def output_modes():
    """xrandr -q: {output: set of its modes' sizes "WxH"}."""
    modes = {}
    output = None
    for line in _tool("xrandr", "-q").splitlines():
        header = re.match(r"(\S+) (?:dis)?connected", line)
        if header:
            output = header.group(1)
            modes[output] = set()
        elif output and (mode := re.match(r"\s+(\d+x\d+)\s", line)):
            modes[output].add(mode.group(1))
    return modes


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


def title_bar_squares(window):
    """The small square windows of the frame above window's client area (buttons, the icon), as
    (x, y, size, id) with x and y [px] on the screen."""
    frame = frame_geometry(window)
    client = client_geometry(window)
    tree = _tool("xwininfo", "-tree", "-id", str(frame_window(window)))
    squares = []
    for match in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$",
                             tree, re.MULTILINE):
        width, height, x, y = (int(match.group(i)) for i in range(2, 6))
        if 4 <= width == height < client.y - frame.y and frame.y <= y and y + height <= client.y:
            squares.append((x, y, width, int(match.group(1), 16)))
    return squares


def close_button(window):
    """Centre (x, y) [px] of the close box in the title bar that the window manager drew for window: the
    rightmost small square window of the frame above the client area."""
    for x, y, size, button in sorted(title_bar_squares(window), reverse=True):
        if _viewable(button):
            return x + size // 2, y + size // 2
    raise RuntimeError(f"no close button in the title bar of window {window}")


def title_bar_right_end(window):
    """Point (x, y) [px] in the middle of the last square of the title bar that the window manager drew for window,
    where the desktops' managers put their close box; from _NET_FRAME_EXTENTS."""
    _left, right, top, _bottom = frame_extents(window)
    client = client_geometry(window)
    return client.x + client.width + right - top // 2 - 2, client.y - top // 2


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


def move_pointer(x, y):
    """Moves the pointer to screen point (x, y) [px]."""
    _tool("xdotool", "mousemove", str(x), str(y))


def root_property(name):
    """What xprop shows for the root window's property after its name and type, or None if it has none."""
    match = re.match(r"^[^(]+\([^)]*\)\s*[:=]\s*(.*)$", _tool("xprop", "-root", name).strip(), re.DOTALL)
    return match.group(1) if match else None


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


def request_window_state(window, state, add=True):
    """Asks the window manager, as a pager or a task bar would, to add (or remove) a _NET_WM_STATE atom of
    window, e.g. "_NET_WM_STATE_FULLSCREEN"; "_NET_WM_STATE_MAXIMIZED" stands for both maximised states."""
    if state == "_NET_WM_STATE_MAXIMIZED":
        atoms = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
    else:
        atoms = (state, None)
    _send_client_message(window, "_NET_WM_STATE", [1 if add else 0, *atoms, 2])


def resize_window(window, width, height):
    """Asks for window's size [px] as another client may (xdotool windowsize): a configure request that the
    window manager receives."""
    _tool("xdotool", "windowsize", str(window), str(width), str(height))


def request_close(window):
    """Asks the window manager to close window, as a task bar's or a pager's close does (_NET_CLOSE_WINDOW)."""
    pager = 2  # the source indication of a pager or a task bar
    _send_client_message(window, "_NET_CLOSE_WINDOW", [0, pager])


def request_iconify(window):
    """Asks the window manager to minimise window (ICCCM WM_CHANGE_STATE to IconicState)."""
    _send_client_message(window, "WM_CHANGE_STATE", [3])


def _send_client_message(window, message_type, data):
    """Sends a format-32 client message about window to the root window, where the window manager hears it;
    items of data that are strings are sent as the atoms of those names."""
    import ctypes

    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        # XEvent is a union padded to 24 longs.
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, message_type.encode(), 0)
        event.xclient.format = 32
        for index, item in enumerate(data):
            if isinstance(item, str):
                item = xlib.XInternAtom(display, item.encode(), 0)
            event.xclient.data[index] = item or 0
        substructure_notify_and_redirect = (1 << 19) | (1 << 20)
        xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), 0, substructure_notify_and_redirect,
                        ctypes.byref(event))
        xlib.XSync(display, 0)
    finally:
        xlib.XCloseDisplay(display)


def focus(window):
    """Gives window the keyboard focus directly (xdotool windowfocus), as there is no window manager to ask."""
    _tool("xdotool", "windowfocus", "--sync", str(window))


def _root_children():
    """The children of the root window from the top of the stacking order down, as xwininfo lists them."""
    tree = _tool("xwininfo", "-root", "-children")
    return [int(match.group(1), 16) for match in re.finditer(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE)]


def named_windows():
    """The windows that have a name, each as xwininfo shows it (its id, name, class and geometry), for a report of
    what the screen held."""
    tree = _tool("xwininfo", "-root", "-tree")
    return [line.strip() for line in tree.splitlines() if re.match(r'^\s+0x[0-9a-f]+ "', line)]


def topmost_child_of_root():
    """The mapped child of the root window that is highest in the stacking order (a frame, where there is a
    window manager), or None."""
    for child in _root_children():
        if _viewable(child):
            return child
    return None


def stacked_above(upper, lower):
    """Whether window upper's frame is above window lower's in the stacking order of the root's children."""
    children = _root_children()
    return children.index(frame_window(upper)) < children.index(frame_window(lower))


def window_at(x, y):
    """The viewable child of the root (a frame, where there is a window manager) that shows at screen point
    (x, y) [px]: the highest in the stacking order that holds it; None where only the root shows."""
    tree = _tool("xwininfo", "-root", "-children")
    # xwininfo lists the children from the top of the stack down, each with "WxH+X+Y  +absX+absY".
    for match in re.finditer(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$", tree,
                             re.MULTILINE):
        child, width, height, left, top = int(match.group(1), 16), *(int(match.group(i)) for i in range(2, 6))
        if left <= x < left + width and top <= y < top + height and _viewable(child):
            return child
    return None


def outer_geometry(window):
    """The window with the frame the window manager says it drew (_NET_FRAME_EXTENTS), which leaves out the
    invisible borders some managers give their frame windows; the frame window where it says nothing."""
    extents = frame_extents(window)
    if extents is None:
        return frame_geometry(window)
    left, right, top, bottom = extents
    client = client_geometry(window)
    return Rect(client.x - left, client.y - top, client.width + left + right, client.height + top + bottom)


def input_focus():
    """The window that has the keyboard focus (xdotool getwindowfocus), or None."""
    result = subprocess.run(["xdotool", "getwindowfocus", "-f"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, timeout=TOOL_TIMEOUT)
    return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def viewable(window):
    """Whether window is mapped and all its ancestors are (not minimised, not withdrawn)."""
    return _viewable(window)


def allowed_actions(window):
    """The atoms of _NET_WM_ALLOWED_ACTIONS, without their "_NET_WM_ACTION_" prefix, e.g. {"CLOSE", "MOVE"}."""
    value = window_property(window, "_NET_WM_ALLOWED_ACTIONS") or ""
    return {atom.strip().removeprefix("_NET_WM_ACTION_") for atom in value.split(",") if atom.strip()}


def size_hints(window):
    """The minimum and maximum sizes of WM_NORMAL_HINTS, ((w, h), (w, h)) [px], None where not given."""
    out = _tool("xprop", "-id", str(window), "WM_NORMAL_HINTS")
    sizes = {}
    for kind in ("minimum", "maximum"):
        match = re.search(rf"program specified {kind} size: (\d+) by (\d+)", out)
        sizes[kind] = (int(match.group(1)), int(match.group(2))) if match else None
    return sizes["minimum"], sizes["maximum"]
