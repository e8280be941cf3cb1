// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher process. It is forked from the running lab, whose Qt threads do not exist in the child: the child
// first does only what is safe after a fork of a threaded process (session, signal dispositions, descriptors),
// and then works with Xlib alone, on a connection it opens itself, never on one it inherited. glibc keeps
// malloc and stdio usable in a forked child, and no other thread of the lab uses Xlib (Qt draws through xcb),
// so no lock the child needs can be held by a thread that is gone. It never returns into the lab's code:
// every way out is _exit, so no destructor of the lab's static objects runs in it.
#include "toolkit/platform/x11_display_watcher.h"

#include "toolkit/platform/descriptors.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toolkit::x11 {
namespace {

constexpr char kRestored = 'R';
constexpr int kWatcherSocket = 3;  // where the child keeps its end, all other descriptors closed

// The server is gone: nothing can be restored, and there is nothing to report.
int EndWithServer(Display*)
{
    _exit(0);
}

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Leaves the terminal's session and process group, and drops every descriptor of the lab, above all its X
// connections: the server must see the lab's window go when the lab dies.
void Detach(int socket)
{
    // Named apart from the lab in process lists, so that it is not taken for a second lab.
    prctl(PR_SET_NAME, "lab-watcher", 0, 0, 0);
    setsid();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
        sigaction(signal, &ignore, nullptr);
    }
    if (socket != kWatcherSocket) {
        dup2(socket, kWatcherSocket);
    }
    const int null = open("/dev/null", O_RDWR);
    for (const int standard : {0, 1, 2}) {
        dup2(null, standard);
    }
    posix::CloseDescriptorsFrom(kWatcherSocket + 1);
}

[[noreturn]] void Watch(const char* displayName, const DisplayConfiguration& saved,
                        const DisplayConfiguration& switched)
{
    XSetIOErrorHandler(&EndWithServer);
    XSetErrorHandler(&IgnoreError);
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        _exit(0);
    }
    pollfd watched[] = {{kWatcherSocket, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            continue;
        }
        if (watched[1].revents != 0) {
            // Nothing is selected on this connection: it wakes only when the server closes it, and the read
            // then ends the watcher through EndWithServer.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        if (watched[0].revents != 0) {
            char word = 0;
            const ssize_t received = recv(kWatcherSocket, &word, 1, 0);
            if (received < 0) {
                continue;
            }
            if (received == 0) {
                if (DisplayConfiguration::Capture(display) == switched) {
                    saved.Apply(display);
                    XSync(display, False);
                }
            }
            _exit(0);
        }
    }
}

}  // namespace

DisplayWatcher::DisplayWatcher(const std::string& displayName, const DisplayConfiguration& saved,
                               const DisplayConfiguration& switched)
{
    int sockets[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        Detach(sockets[1]);
        Watch(displayName.c_str(), saved, switched);
    }
    close(sockets[1]);
    if (child < 0) {
        close(sockets[0]);
        return;
    }
    socket_ = sockets[0];
    process_ = child;
}

DisplayWatcher::~DisplayWatcher()
{
    if (socket_ >= 0) {
        close(socket_);
    }
}

void DisplayWatcher::Dismiss()
{
    if (socket_ < 0) {
        return;
    }
    // MSG_NOSIGNAL: a watcher that has already gone (with the server) must not take the lab with it by SIGPIPE.
    [[maybe_unused]] const ssize_t sent = send(socket_, &kRestored, 1, MSG_NOSIGNAL);
    close(socket_);
    socket_ = -1;
    waitpid(process_, nullptr, 0);
}

}  // namespace toolkit::x11
