// SPDX-License-Identifier: GPL-3.0-or-later
// Xlib helpers of the toolkit: reachability of the X server, frame extents from the window manager and the
// X error guard used around every request that may fail.
#include "toolkit/platform/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cerrno>
#include <memory>

namespace toolkit::x11 {
namespace {

// The innermost trap alive; Xlib's error handler is one per process.
ErrorTrap* activeTrap = nullptr;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Reads _NET_FRAME_EXTENTS (four CARDINALs: left, right, top, bottom) if the window carries it.
std::optional<QMargins> ReadFrameExtents(Display* display, Window window, Atom extentsAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, extentsAtom, 0, 4, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data);
    std::optional<QMargins> extents;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4) {
        // Format-32 properties come back as an array of long, whatever the width of long.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                           static_cast<int>(values[3]));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return extents;
}

}  // namespace

struct ErrorTrapHandler {
    static int Handle(Display* display, XErrorEvent* error)
    {
        for (ErrorTrap* trap = activeTrap; trap != nullptr; trap = trap->enclosing_) {
            if (trap->display_ == display) {
                trap->caught_ = true;
                return 0;
            }
        }
        // The outermost trap holds the handler that was installed before any trap.
        ErrorTrap* outermost = activeTrap;
        while (outermost != nullptr && outermost->enclosing_ != nullptr) {
            outermost = outermost->enclosing_;
        }
        const auto previous =
            outermost == nullptr ? nullptr : reinterpret_cast<XErrorHandler>(outermost->previousHandler_);
        return previous == nullptr ? 0 : previous(display, error);
    }
};

ErrorTrap::ErrorTrap(_XDisplay* display) : display_(display), previousHandler_(nullptr), enclosing_(activeTrap)
{
    // Errors of requests sent before the trap belong to whoever sent them, not to this trap.
    XSync(display_, False);
    previousHandler_ = reinterpret_cast<void (*)()>(XSetErrorHandler(&ErrorTrapHandler::Handle));
    activeTrap = this;
}

ErrorTrap::~ErrorTrap()
{
    XSync(display_, False);
    activeTrap = enclosing_;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

bool ErrorTrap::Caught()
{
    XSync(display_, False);
    return caught_;
}

bool DisplayReachable()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

std::optional<QMargins> RequestFrameExtents(unsigned long window, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;

    const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) {
        return std::nullopt;
    }
    Display* display = connection.get();
    const Atom requestAtom = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    ErrorTrap trap(display);
    // Listen before asking, so that an answer given at once is not missed.
    XSelectInput(display, window, PropertyChangeMask);
    if (trap.Caught()) {
        return std::nullopt;
    }

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = requestAtom;
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);

    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == window &&
                event.xproperty.atom == extentsAtom && event.xproperty.state == PropertyNewValue) {
                return ReadFrameExtents(display, window, extentsAtom);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // A manager may have set the property before it saw our selection, e.g. for an earlier request.
            return ReadFrameExtents(display, window, extentsAtom);
        }
        pollfd descriptor{fd, POLLIN, 0};
        const int ready = poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace toolkit::x11
