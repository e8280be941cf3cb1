// SPDX-License-Identifier: GPL-3.0-or-later
// The program's claim on its X display: a selection owned by a small unmapped window on the toolkit's shared
// connection, which stays open for the life of the process, with the program's top-level window in a property
// of that window.
#include "toolkit/platform/x11_instance.h"

#include "toolkit/platform/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace toolkit::x11 {
namespace {

// The connection that holds the claim, the shared one; never closed, so that the claim ends only with the
// process.
Display* claimDisplay = nullptr;
Window claimWindow = 0;
Atom windowAtom = 0;

Atom InternAtom(Display* display, const std::string& name)
{
    return XInternAtom(display, name.c_str(), False);
}

// The window the holder announced, or 0.
Window AnnouncedWindow(Display* display, Window holder, Atom announcedAtom)
{
    const std::vector<long> window = ReadProperty32(display, holder, announcedAtom, XA_WINDOW, 1);
    return window.size() == 1 ? static_cast<Window>(window.front()) : 0;
}

void BringToFront(Display* display, Window window)
{
    if (WindowManagerRunning(display)) {
        // Source 2, a pager: the request of the user, which managers honour over their focus-stealing rules.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2;
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &request);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
}

}  // namespace

bool ClaimDisplay(const char* name)
{
    Display* display = SharedConnection();
    if (display == nullptr) {
        return true;
    }
    const std::string selectionName = std::string(name) + "_S" + std::to_string(DefaultScreen(display));
    const Atom selection = InternAtom(display, selectionName);
    const Atom announcedAtom = InternAtom(display, selectionName + "_WINDOW");
    const Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);

    // Two starts at the same moment: the server answers one of them at a time while it is grabbed.
    XGrabServer(display);
    const Window holder = XGetSelectionOwner(display, selection);
    if (holder == None) {
        XSetSelectionOwner(display, selection, own, CurrentTime);
    }
    XUngrabServer(display);
    XSync(display, False);
    if (holder == None) {
        claimDisplay = display;
        claimWindow = own;
        windowAtom = announcedAtom;
        return true;
    }
    {
        // The holder may end meanwhile and take its windows with it.
        ErrorTrap trap(display);
        if (const Window window = AnnouncedWindow(display, holder, announcedAtom); window != 0) {
            BringToFront(display, window);
        }
    }
    return false;
}

void AnnounceWindow(unsigned long window)
{
    if (claimDisplay == nullptr) {
        return;
    }
    const long value = static_cast<long>(window);
    XChangeProperty(claimDisplay, claimWindow, windowAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XFlush(claimDisplay);
}

}  // namespace toolkit::x11
