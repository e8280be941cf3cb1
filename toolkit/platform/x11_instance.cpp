// SPDX-License-Identifier: GPL-3.0-or-later
// The program's claim on its X display: a selection owned by a small unmapped window on the toolkit's shared
// connection, which stays open for the life of the process, with the program's top-level window and the
// process's id and host in properties of that window.
#include "toolkit/platform/x11_instance.h"

#include "toolkit/platform/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace toolkit::x11 {
namespace {

// The connection that holds the claim, the shared one; never closed, so that the claim ends only with the
// process.
Display* claimDisplay = nullptr;
Window claimWindow = 0;
Atom windowAtom = 0;

// How long a start waits for the claim of a process that has ended to be dropped: the server drops it once it has
// read the end of that process's connection, a moment after the process has gone, longer on a busy machine.
constexpr std::chrono::milliseconds kEndedClaimWait{2000};
constexpr std::chrono::milliseconds kEndedClaimPoll{5};

Atom InternAtom(Display* display, const std::string& name)
{
    return XInternAtom(display, name.c_str(), False);
}

std::string HostName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// Marks the claim as this process's, on this host (WM_CLIENT_MACHINE and _NET_WM_PID, as clients mark their
// windows).
void MarkOwnClaim(Display* display, Window own)
{
    const std::string host = HostName();
    XTextProperty machine{};
    machine.value = reinterpret_cast<unsigned char*>(const_cast<char*>(host.c_str()));
    machine.encoding = XA_STRING;
    machine.format = 8;
    machine.nitems = host.size();
    XSetWMClientMachine(display, own, &machine);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, own, InternAtom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

// Whether the claim's holder is a process of this host that no longer runs. Its connection may outlive it for a
// moment: the server drops the claim only once it has read the connection's end.
bool HolderHasEnded(Display* display, Window holder)
{
    const std::vector<long> pid = ReadProperty32(display, holder, InternAtom(display, "_NET_WM_PID"), XA_CARDINAL, 1);
    XTextProperty machine{};
    if (pid.size() != 1 || pid.front() <= 0 || XGetWMClientMachine(display, holder, &machine) == 0) {
        return false;
    }
    const std::string host(reinterpret_cast<const char*>(machine.value), machine.nitems);
    XFree(machine.value);
    return host == HostName() && kill(static_cast<pid_t>(pid.front()), 0) != 0 && errno == ESRCH;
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
    MarkOwnClaim(display, own);

    // A start right after the last one ended may find that one's claim still held: it runs once the server has
    // dropped it, instead of ending with nothing on the screen.
    const auto waitUntil = std::chrono::steady_clock::now() + kEndedClaimWait;
    for (;;) {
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
        // The holder may end meanwhile and take its windows with it.
        ErrorTrap trap(display);
        if (!HolderHasEnded(display, holder) || std::chrono::steady_clock::now() >= waitUntil) {
            if (const Window window = AnnouncedWindow(display, holder, announcedAtom); window != 0) {
                BringToFront(display, window);
            }
            return false;
        }
        std::this_thread::sleep_for(kEndedClaimPoll);
    }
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
