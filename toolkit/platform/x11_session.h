// SPDX-License-Identifier: GPL-3.0-or-later
// Small Xlib helpers for the form and the display backend: whether an X server can be reached, the frame
// extents the window manager will give a window, and a guard that keeps X errors from ending the process.
// Xlib's own headers stay out of this file: their macros (None, Bool, Status) and their `Screen` typedef
// clash with the toolkit's names.
#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

struct _XDisplay;

namespace toolkit::x11 {

// True when XOpenDisplay on $DISPLAY succeeds; the connection is closed again at once.
bool DisplayReachable();

// Asks the window manager (_NET_REQUEST_FRAME_EXTENTS) which frame it will put around `window`, a window that
// is not yet mapped, and waits up to `timeout` for its answer in _NET_FRAME_EXTENTS. The margins are the
// frame's left, top, right and bottom widths [px]; nothing when no window manager answers in time or the
// window does not exist.
std::optional<QMargins> RequestFrameExtents(unsigned long window, std::chrono::milliseconds timeout);

// While alive, X errors caused on `display` are recorded here instead of reaching Xlib's default handler,
// which prints them and exits the process. Errors of other connections go on to the handler that was installed
// before. The destructor waits for the server to have answered every request sent so far, so that their errors
// are caught too, and then puts the previous handler back. Traps nest.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the answers to all requests sent so far and tells whether any of them failed.
    bool Caught();

private:
    friend struct ErrorTrapHandler;

    _XDisplay* display_;
    void (*previousHandler_)();  // Xlib's XErrorHandler, its type erased to keep Xlib out of this header
    ErrorTrap* enclosing_;
    bool caught_ = false;
};

}  // namespace toolkit::x11
