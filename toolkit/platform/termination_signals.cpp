// SPDX-License-Identifier: GPL-3.0-or-later
// A self-pipe turns a termination signal into an event of the message loop: the signal handler may only write
// a byte, the loop's socket notifier then does the real work on the user-interface thread.
#include "toolkit/platform/termination_signals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace toolkit {

#if defined(_WIN32)

void InstallTerminationSignals(std::function<void()>) {}

#else

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void InstallTerminationSignals(std::function<void()> onSignal)
{
    static QPointer<QSocketNotifier> notifier;
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            return;
        for (int fd : signalPipe)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }
    delete notifier;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
        char buffer[64];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {}
        onSignal();
    });
}

#endif

}  // namespace toolkit
