// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window-manager hints on X11: window type and Motif hints, written on the toolkit's shared
// connection; and the watch that tells the form when another window covers it, on Qt's own connection.
#include "toolkit/platform/x11_window_hints.h"

#include "toolkit/platform/x11_session.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::x11 {
namespace {

// The Motif hints record: flags, functions, decorations, input mode, status; flag and bit values of Motif's
// MwmUtil.h.
constexpr long kMotifFunctionsFlag = 1L << 0;
constexpr long kMotifDecorationsFlag = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifFunctionClose = 1L << 5;
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationResizeHandles = 1L << 2;
constexpr long kMotifDecorationTitle = 1L << 3;
constexpr long kMotifDecorationMenu = 1L << 4;
constexpr long kMotifDecorationMinimize = 1L << 5;
constexpr long kMotifDecorationMaximize = 1L << 6;
constexpr int kMotifHintsLength = 5;

// The window's Motif hints as Qt wrote them, or those of a bordered window with a title bar and its menu.
std::array<long, kMotifHintsLength> ReadMotifHints(Display* display, Window window, Atom motifAtom)
{
    std::array<long, kMotifHintsLength> hints{kMotifDecorationsFlag, 0,
                                              kMotifDecorationBorder | kMotifDecorationTitle | kMotifDecorationMenu, 0,
                                              0};
    const std::vector<long> written = ReadProperty32(display, window, motifAtom, motifAtom, kMotifHintsLength);
    std::copy(written.begin(), written.end(), hints.begin());
    return hints;
}

// The name the running window manager gives itself: _NET_WM_NAME of the window that _NET_SUPPORTING_WM_CHECK
// names; empty where none runs or it gives no name.
std::string WindowManagerName(Display* display, Atom checkAtom, Atom nameAtom, Atom utf8Atom)
{
    const std::vector<long> check = ReadProperty32(display, DefaultRootWindow(display), checkAtom, XA_WINDOW, 1);
    if (check.empty()) {
        return {};
    }
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    constexpr long kNameLength = 16;  // [32-bit units]
    if (XGetWindowProperty(display, static_cast<Window>(check.front()), nameAtom, 0, kNameLength, False, utf8Atom,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        actualType == utf8Atom && format == 8) {
        name.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

// Hands the events of one window that Qt's connection receives on to the form's reports.
class WindowWatch : public QAbstractNativeEventFilter {
public:
    WindowWatch(xcb_window_t window, xcb_atom_t frameExtentsAtom, WindowReports reports)
        : window_(window)
        , frameExtentsAtom_(frameExtentsAtom)
        , reports_(std::move(reports))
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_VISIBILITY_NOTIFY: {
            const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
            if (visibility->window == window_ && visibility->state != XCB_VISIBILITY_UNOBSCURED && reports_.Covered) {
                reports_.Covered();
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == window_ && property->atom == frameExtentsAtom_ && reports_.FrameChanged) {
                reports_.FrameChanged();
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    xcb_window_t window_;
    xcb_atom_t frameExtentsAtom_;
    WindowReports reports_;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> WatchWindow(unsigned long window, WindowReports reports)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr) {
        return nullptr;
    }
    // Both questions in one round trip.
    const auto xcbWindow = static_cast<xcb_window_t>(window);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, xcbWindow);
    constexpr std::string_view kFrameExtents = "_NET_FRAME_EXTENTS";
    const xcb_intern_atom_cookie_t atomAsked =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(kFrameExtents.size()), kFrameExtents.data());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)>
        attributes(xcb_get_window_attributes_reply(connection, attributesAsked, nullptr), &std::free);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(connection,
                                                                                                    atomAsked, nullptr),
                                                                              &std::free);
    if (!attributes || !atom) {
        return nullptr;
    }
    // Event masks are per connection: Qt's own gains the visibility reports and keeps what Qt selected (property
    // changes among them).
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection, xcbWindow, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    auto watch = std::make_unique<WindowWatch>(xcbWindow, atom->atom, std::move(reports));
    qGuiApp->installNativeEventFilter(watch.get());
    return watch;
}

void MarkFixedToolWindow(unsigned long window)
{
    Display* display = SharedConnection();
    if (display == nullptr) {
        return;
    }
    ErrorTrap trap(display);

    // All the names in one round trip; Xlib's declaration lacks the const it keeps to.
    std::array<const char*, 7> names{"_NET_WM_WINDOW_TYPE_TOOLBAR",
                                     "_NET_WM_WINDOW_TYPE_UTILITY",
                                     "_NET_WM_WINDOW_TYPE",
                                     "_MOTIF_WM_HINTS",
                                     "_NET_SUPPORTING_WM_CHECK",
                                     "_NET_WM_NAME",
                                     "UTF8_STRING"};
    std::array<Atom, 7> atoms{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
    const Atom typeAtom = atoms[2];
    const Atom motifAtom = atoms[3];

    // The toolbar and utility types, in this order, head the atoms. A utility window gets a frame with a close
    // box and neither minimise, maximise nor full screen from KWin, mutter, marco, icewm, fluxbox and i3; a
    // toolbar gets no frame from mutter and marco and no close from KWin. openbox offers to minimise a utility
    // window and keeps its minimise button whatever the Motif hints say, and xfwm4 first frames a utility window
    // with borders it later shows and moves it on its resize key: there the window is a toolbar first.
    const std::string manager = WindowManagerName(display, atoms[4], atoms[5], atoms[6]);
    const bool toolbarFirst = manager == "Openbox" || manager == "Xfwm4";
    const Atom* types = toolbarFirst ? &atoms[0] : &atoms[1];
    XChangeProperty(display, window, typeAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types), toolbarFirst ? 2 : 1);

    std::array<long, kMotifHintsLength> hints = ReadMotifHints(display, window, motifAtom);
    if (trap.Caught()) {
        return;
    }
    hints[0] |= kMotifFunctionsFlag;
    hints[1] = kMotifFunctionMove | kMotifFunctionClose;
    hints[2] &= ~(kMotifDecorationResizeHandles | kMotifDecorationMinimize | kMotifDecorationMaximize);
    XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), kMotifHintsLength);
}

}  // namespace toolkit::x11
