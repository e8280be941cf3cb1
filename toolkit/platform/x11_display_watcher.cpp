// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher process on X11. The lab starts /proc/self/exe again through posix_spawn, so that its child runs
// nothing of the threaded lab's code between the fork and the exec, with two descriptors of its own: at 3 its end
// of a socket pair to the lab, at 4 the lab's executable. The watcher closes whatever else of the lab's came
// along first thing (posix_spawn's closefrom needs a newer glibc than the portable build's). A start is the watcher only where
// both are what the lab hands over: 3 a Unix stream socket made by another process of this user that is this
// process's parent and runs this executable (or is ending or gone: the lab may be killed while its watcher is
// still loading), and 4 this very executable. No command line and no environment setting can make a start the
// watcher, and a stray descriptor is no such pair.
#include "toolkit/platform/x11_display_watcher.h"

#include "toolkit/platform/descriptors.h"
#include "toolkit/platform/display_watch_protocol.h"
#include "toolkit/platform/display_watcher.h"
#include "toolkit/platform/x11_display_plan.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace toolkit {
namespace x11 {
namespace {

constexpr int kWatcherSocket = 3;  // the watcher's end of the socket pair
constexpr int kLabExecutable = 4;  // an O_PATH descriptor of the lab's executable
constexpr int kAboveStandard = 10;  // where the lab keeps both while it sets up the spawn

// Only an executable that looks for the watcher's role at its start may be started as its own watcher: any
// other (a test program linking the display backend) would run its whole self a second time.
bool executableAnswersWatcherRole = false;

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StartedByTheLab()
{
    struct stat socketStatus {};
    int domain = 0;
    int type = 0;
    socklen_t length = sizeof domain;
    if (fstat(kWatcherSocket, &socketStatus) != 0 || !S_ISSOCK(socketStatus.st_mode) ||
        getsockopt(kWatcherSocket, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX) {
        return false;
    }
    length = sizeof type;
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (getsockopt(kWatcherSocket, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM ||
        getsockopt(kWatcherSocket, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.pid <= 0 ||
        peer.pid == getpid() || peer.uid != getuid()) {
        return false;
    }
    struct stat own {};
    struct stat handed {};
    if (stat("/proc/self/exe", &own) != 0 || fstat(kLabExecutable, &handed) != 0 || !SameFile(own, handed)) {
        return false;
    }
    struct stat peerExecutable {};
    const std::string peerPath = "/proc/" + std::to_string(peer.pid) + "/exe";
    if (stat(peerPath.c_str(), &peerExecutable) == 0) {
        return peer.pid == getppid() && SameFile(own, peerExecutable);
    }
    // Ending or gone. An ending lab lets go of its executable as it frees its memory, but stays this process's
    // parent until it has ended, and a loaded machine can hold it between the two for a while; once gone (or a
    // zombie whose parent has not waited for it yet) it has handed this process on.
    return errno == ENOENT;
}

// The server is gone: nothing can be restored, and there is nothing to report.
int EndWithServer(Display*)
{
    _exit(0);
}

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

[[noreturn]] void End(watch::WatchEnd end)
{
    const std::string line = std::string(watch::WatchEndLine(end)) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(0);
}

std::optional<DisplayConfiguration> Parsed(const std::optional<std::string>& record)
{
    return record ? DisplayConfiguration::FromRecord(*record) : std::nullopt;
}

watch::WatchEnd AfterBreak(Display* display, const watch::WatchLog& log)
{
    const std::optional<DisplayConfiguration> saved = Parsed(log.Saved());
    const std::optional<DisplayConfiguration> current = DisplayConfiguration::Capture(display);
    const std::optional<DisplayPlan> plan =
        current ? PlanAfterBreak(saved, Parsed(log.Switched()), *current) : std::nullopt;
    if (!plan) {
        return watch::WatchEnd::LeftAlone;
    }
    CarryOut(display, *plan, *current, false);
    const std::optional<DisplayConfiguration> after = DisplayConfiguration::Capture(display);
    return after && StillAsLeft(*after, *saved) ? watch::WatchEnd::GaveBack : watch::WatchEnd::GiveBackFailed;
}

[[noreturn]] void Watch()
{
    close(kLabExecutable);
    // The lab hands over nothing else, but every descriptor it did not mark close-on-exec came along: its X
    // connections among them, which the server must see go when the lab dies.
    posix::CloseDescriptorsFrom(kLabExecutable + 1);
    // Named apart from the lab in process lists, so that it is not taken for a second lab.
    prctl(PR_SET_NAME, "lab-watcher", 0, 0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
        sigaction(signal, &ignore, nullptr);
    }
    XSetIOErrorHandler(&EndWithServer);
    XSetErrorHandler(&IgnoreError);
    // $DISPLAY as the lab has it: the watcher's environment is the lab's.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        _exit(0);
    }
    watch::WatchLog log;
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
        if (watched[0].revents == 0) {
            continue;
        }
        char bytes[4096];
        const ssize_t received = recv(kWatcherSocket, bytes, sizeof bytes, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        const bool heard = received > 0 && log.Feed({bytes, static_cast<std::size_t>(received)});
        if (log.Restored()) {
            End(watch::WatchEnd::Dismissed);
        }
        if (!heard) {
            End(AfterBreak(display, log));
        }
    }
}

// A copy of `descriptor` above the standard ones and the two the spawn puts in place, closed on exec.
int Lifted(int descriptor)
{
    return descriptor < 0 ? -1 : fcntl(descriptor, F_DUPFD_CLOEXEC, kAboveStandard);
}

}  // namespace

DisplayWatcher::DisplayWatcher(const DisplayConfiguration& saved)
{
    if (!executableAnswersWatcherRole) {
        return;
    }
    int sockets[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return;
    }
    const int executable = open("/proc/self/exe", O_PATH | O_CLOEXEC);
    const int watcherEnd = Lifted(sockets[1]);
    const int handedExecutable = Lifted(executable);
    close(sockets[1]);
    if (executable >= 0) {
        close(executable);
    }
    // The record fits the socket's buffer: it is there before the watcher reads.
    const std::string message = watch::EncodeSaved(saved.ToRecord());
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its own session, out of the terminal's; no signal blocked or caught; the lab's standard error, on which
    // it says how it ended.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, watcherEnd, kWatcherSocket);
    posix_spawn_file_actions_adddup2(&actions, handedExecutable, kLabExecutable);
    char name[] = "lab-watcher";
    char* arguments[] = {name, nullptr};
    pid_t child = -1;
    const bool started = watcherEnd >= 0 && handedExecutable >= 0 &&
        send(sockets[0], message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()) &&
        posix_spawn(&child, "/proc/self/exe", &actions, &attributes, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (const int descriptor : {watcherEnd, handedExecutable}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    if (!started) {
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

void DisplayWatcher::Send(const std::string& message)
{
    if (socket_ >= 0) {
        // MSG_NOSIGNAL: a watcher that has already gone (with the server) must not take the lab with it by
        // SIGPIPE.
        [[maybe_unused]] const ssize_t sent = send(socket_, message.data(), message.size(), MSG_NOSIGNAL);
    }
}

void DisplayWatcher::Arm(const DisplayConfiguration& switched)
{
    Send(watch::EncodeSwitched(switched.ToRecord()));
}

void DisplayWatcher::Dismiss()
{
    if (socket_ < 0) {
        return;
    }
    Send(watch::EncodeRestored());
    close(socket_);
    socket_ = -1;
    waitpid(process_, nullptr, 0);
}

}  // namespace x11

void RunDisplayWatcherIfStartedAsOne()
{
    x11::executableAnswersWatcherRole = true;
    if (x11::StartedByTheLab()) {
        x11::Watch();
    }
}

}  // namespace toolkit
