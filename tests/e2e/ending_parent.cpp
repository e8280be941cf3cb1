// SPDX-License-Identifier: GPL-3.0-or-later
// A parent in the state of a lab that is ending on a loaded machine: its main thread has gone, and with it what
// /proc tells of its executable, while the process still runs and is still its children's parent. It captures
// the display, lets its main thread end, and from its other thread starts PROGRAM as the lab starts its
// watcher: its end of a socket pair at descriptor 3, with the display's record waiting in it, PROGRAM opened
// O_PATH at 4, and its own standard streams. It then waits to be ended by a signal, which breaks the socket.
//
//     ending_parent PROGRAM
//
// Exit code 2 when it cannot get there.
#include "toolkit/platform/display_watch_protocol.h"
#include "toolkit/platform/x11_display_configuration.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kAboveHanded = 10;  // where the descriptors wait, above the two the start is handed
constexpr int kMainThreadEndPolls = 500;
constexpr useconds_t kMainThreadEndPoll = 10'000;  // [µs]: the main thread's end is waited for 5 s at most

const char* program = nullptr;
int handedSocket = -1;
int handedExecutable = -1;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "ending_parent: %s: %s\n", what, std::strerror(errno));
    _exit(2);
}

int Lifted(int descriptor)
{
    const int copy = descriptor < 0 ? -1 : fcntl(descriptor, F_DUPFD_CLOEXEC, kAboveHanded);
    if (descriptor >= 0) {
        close(descriptor);
    }
    return copy;
}

// What a child sees of a lab that is ending: the process is there, its executable is not.
bool ExecutableGone()
{
    const std::string path = "/proc/" + std::to_string(getpid()) + "/exe";
    char target[4096];
    return readlink(path.c_str(), target, sizeof target) < 0 && errno == ENOENT;
}

void* StartWhenMainThreadHasEnded(void*)
{
    int polls = 0;
    while (!ExecutableGone()) {
        if (++polls > kMainThreadEndPolls) {
            errno = ETIMEDOUT;
            Fail("the executable still shows after the main thread's end");
        }
        usleep(kMainThreadEndPoll);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, handedSocket, 3);
    posix_spawn_file_actions_adddup2(&actions, handedExecutable, 4);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    pid_t child = -1;
    const int error = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        Fail("posix_spawn");
    }
    close(handedSocket);
    close(handedExecutable);
    for (;;) {
        pause();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    program = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("XOpenDisplay");
    }
    using toolkit::x11::DisplayConfiguration;
    const std::optional<DisplayConfiguration> saved = DisplayConfiguration::Capture(display);
    XCloseDisplay(display);
    if (!saved) {
        Fail("the display could not be captured");
    }
    int sockets[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        Fail("socketpair");
    }
    const std::string message = toolkit::watch::EncodeSaved(saved->ToRecord());
    if (send(sockets[0], message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
        Fail("send");
    }
    handedSocket = Lifted(sockets[1]);
    handedExecutable = Lifted(open(program, O_PATH | O_CLOEXEC));
    if (handedSocket < 0 || handedExecutable < 0) {
        Fail("the descriptors to hand over");
    }
    pthread_t starter;
    if (const int error = pthread_create(&starter, nullptr, &StartWhenMainThreadHasEnded, nullptr); error != 0) {
        errno = error;
        Fail("pthread_create");
    }
    // Ends the main thread alone; sockets[0], the lab's end, stays open with the process.
    pthread_exit(nullptr);
}
