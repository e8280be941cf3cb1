// SPDX-License-Identifier: GPL-3.0-or-later
// Small Xlib helpers for the desktop integration and the display backend: the toolkit's own connection to the X
// server, whether a window manager runs, the frame extents it will give a window, and a guard that keeps X errors
// from ending the process.
// Xlib's own headers stay out of this file: their macros (None, Bool, Status) and their `Screen` typedef
// clash with the toolkit's names.
#pragma once

#include <QMargins>

#include <chrono>
#include <optional>
#include <vector>

struct _XDisplay;

namespace toolkit::x11 {

// The toolkit's connection to the X server named by $DISPLAY, opened at the first call for that name and kept
// for the life of the process; nullptr when the server cannot be reached. The display claim, the display
// backend, the frame-extents request and the announcement of the window all go through it:
// a connection apiece would cost the start a setup exchange with the server each (0.2-0.7 ms here). Sharing
// is sound because only the main thread uses Xlib, error traps are per connection and nest, and the one user
// that reads events, the frame-extents wait, takes only the PropertyNotify events of the window it asked about.
// It is never closed: the claim must last as long as the process, and when the server has gone, closing would
// write to the dead server from inside exit(). Apart from it stay Qt's own connection, which carries what is said
// of the form's window and heard of it (x11_window_hints.h), and the watcher's (a forked process cannot use its
// parent's).
_XDisplay* SharedConnection();

// Xlib learns the screen's size in pixels and millimetres when a connection opens and keeps it, and no request
// asks the server for the millimetres. The shared connection hears of every change of the screen from its
// opening (RRScreenChangeNotify, the only events selected on it for that): this brings its record up to date
// and returns true. False for any other connection, whose record is that of its opening.
bool UpdateScreenRecord(_XDisplay* display);

// True when the X server on $DISPLAY can be reached; the connection it took stays open as the shared one.
bool DisplayReachable();

// Whether a window manager runs on `display`: it alone may select SubstructureRedirect on the root window.
bool WindowManagerRunning(_XDisplay* display);

// Asks the window manager (_NET_REQUEST_FRAME_EXTENTS) which frame it will put around `window`, a window that
// is not yet mapped and carries its final window type, and returns without waiting; FrameExtents takes the
// answer. Asks nothing where no window manager runs or the one that runs does not announce the request in
// _NET_SUPPORTED (weston's), or the window does not exist.
void RequestFrameExtents(unsigned long window);

// The answer to the last RequestFrameExtents, which must have been for `window`, waiting for it up to `timeout`
// unless it has come already. The margins are the frame's left, top, right and bottom widths [px]; nothing when
// nothing was asked, or no answer came in time.
std::optional<QMargins> FrameExtents(unsigned long window, std::chrono::milliseconds timeout);

// The frame extents (_NET_FRAME_EXTENTS) the window manager has set on `window` now, as left, top, right and
// bottom widths [px]; nothing where it has set none or the window is gone. Qt reads them again only after the
// window's next configure notify, and a manager may change the frame without one.
std::optional<QMargins> CurrentFrameExtents(unsigned long window);

// The values of `window`'s format-32 property `property` of type `type`, at most `length` of them; none when the
// window lacks it or it has another type or format.
std::vector<long> ReadProperty32(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                                 long length);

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
