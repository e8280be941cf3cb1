// SPDX-License-Identifier: GPL-3.0-or-later
// Xlib helpers of the toolkit: its shared connection, reachability of the X server, frame extents from the
// window manager and the X error guard used around every request that may fail.
#include "toolkit/platform/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <string>

namespace toolkit::x11 {
namespace {

// The innermost trap alive; Xlib's error handler is one per process.
ErrorTrap* activeTrap = nullptr;

// The shared connections by server name: the program has one, tests ask about other servers too.
std::map<std::string, Display*> sharedConnections;

// Waits until the server has answered every request sent on `display` so far. Traps sync on entry, on asking
// and on leaving, mostly right after a request that has a reply or after another sync: when the last request
// sent has been answered, Xlib has handled the errors of every one before it (reading a reply in order is all
// XSync does), and the sync is left out.
void Sync(Display* display)
{
    if (LastKnownRequestProcessed(display) + 1 != XNextRequest(display)) {
        XSync(display, False);
    }
}

// The window whose frame extents were last asked for; 0 when nothing is asked.
Window askedWindow = 0;

// Whether the window manager announces in `supportedAtom` (_NET_SUPPORTED) that it answers `requestAtom`
// (_NET_REQUEST_FRAME_EXTENTS).
bool AnswersFrameExtentsRequest(Display* display, Atom supportedAtom, Atom requestAtom)
{
    const std::vector<long> supported =
        ReadProperty32(display, DefaultRootWindow(display), supportedAtom, XA_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), static_cast<long>(requestAtom)) != supported.end();
}

// Reads _NET_FRAME_EXTENTS (four CARDINALs: left, right, top, bottom) if the window carries it.
std::optional<QMargins> ReadFrameExtents(Display* display, Window window, Atom extentsAtom)
{
    const std::vector<long> values = ReadProperty32(display, window, extentsAtom, XA_CARDINAL, 4);
    if (values.size() != 4) {
        return std::nullopt;
    }
    return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                    static_cast<int>(values[3]));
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
    Sync(display_);
    previousHandler_ = reinterpret_cast<void (*)()>(XSetErrorHandler(&ErrorTrapHandler::Handle));
    activeTrap = this;
}

ErrorTrap::~ErrorTrap()
{
    Sync(display_);
    activeTrap = enclosing_;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

bool ErrorTrap::Caught()
{
    Sync(display_);
    return caught_;
}

std::vector<long> ReadProperty32(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                                 long length)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        actualType == type && format == 32) {
        // Format-32 properties come back as an array of long, whatever the width of long.
        const auto* first = reinterpret_cast<const long*>(data);
        values.assign(first, first + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

_XDisplay* SharedConnection()
{
    const std::string name = XDisplayName(nullptr);
    if (const auto open = sharedConnections.find(name); open != sharedConnections.end()) {
        return open->second;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    sharedConnections.emplace(name, display);
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) != 0) {
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    }
    return display;
}

bool UpdateScreenRecord(_XDisplay* display)
{
    int eventBase = 0;
    int errorBase = 0;
    const bool shared = std::any_of(sharedConnections.begin(), sharedConnections.end(),
                                    [display](const auto& connection) { return connection.second == display; });
    if (!shared || XRRQueryExtension(display, &eventBase, &errorBase) == 0) {
        return false;
    }
    // Every change the server has made so far, others' too, is in the queue once it has answered a request.
    XSync(display, False);
    XEvent event{};
    while (XCheckTypedEvent(display, eventBase + RRScreenChangeNotify, &event)) {
        XRRUpdateConfiguration(&event);
    }
    return true;
}

bool DisplayReachable()
{
    return SharedConnection() != nullptr;
}

bool WindowManagerRunning(_XDisplay* display)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
        (root.all_event_masks & SubstructureRedirectMask) != 0;
}

void RequestFrameExtents(unsigned long window)
{
    askedWindow = 0;
    Display* display = SharedConnection();
    if (display == nullptr) {
        return;
    }
    // One round trip for the names; Xlib keeps them, so FrameExtents finds its own without asking again. Xlib's
    // declaration lacks the const it keeps to.
    std::array<const char*, 3> names{"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};
    std::array<Atom, 3> atoms{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
    const Atom requestAtom = atoms[1];
    if (!WindowManagerRunning(display) || !AnswersFrameExtentsRequest(display, atoms[0], requestAtom)) {
        return;
    }
    {
        ErrorTrap trap(display);
        // Listen before asking, so that an answer given at once is not missed.
        XSelectInput(display, window, PropertyChangeMask);
        if (trap.Caught()) {
            return;
        }
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = requestAtom;
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);
    askedWindow = window;
}

std::optional<QMargins> FrameExtents(unsigned long window, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    Display* display = SharedConnection();
    if (display == nullptr || window == 0 || window != askedWindow) {
        return std::nullopt;
    }
    askedWindow = 0;
    const Atom extentsAtom = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    // Only this window's property changes are taken from the queue: other users of the connection keep theirs.
    bool answered = false;
    XEvent event{};
    for (;;) {
        while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            answered = answered || (event.xproperty.atom == extentsAtom && event.xproperty.state == PropertyNewValue);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (answered || left.count() <= 0) {
            break;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) {
            break;
        }
    }
    // A manager may have set the property before it saw our selection, e.g. for an earlier request. The window
    // may be gone by now.
    ErrorTrap trap(display);
    const std::optional<QMargins> extents = ReadFrameExtents(display, window, extentsAtom);
    XSelectInput(display, window, NoEventMask);
    const bool gone = trap.Caught();
    // Once the server has the deselection, no further change of the window is reported here; those reported
    // meanwhile would otherwise stay in the queue for the life of the connection.
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {}
    return gone ? std::nullopt : extents;
}

std::optional<QMargins> CurrentFrameExtents(unsigned long window)
{
    Display* display = SharedConnection();
    if (display == nullptr || window == 0) {
        return std::nullopt;
    }
    ErrorTrap trap(display);
    const std::optional<QMargins> extents =
        ReadFrameExtents(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False));
    return trap.Caught() ? std::nullopt : extents;
}

}  // namespace toolkit::x11
