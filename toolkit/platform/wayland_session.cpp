// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland session checks: a plain connect to the compositor's socket, and a QLockFile as the claim.
#include "toolkit/platform/wayland_session.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace toolkit::wayland {
namespace {

QByteArray SocketPath()
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.startsWith('/'))
        return display;
    return qgetenv("XDG_RUNTIME_DIR") + '/' + display;
}

}  // namespace

bool DisplayReachable()
{
    const QByteArray path = SocketPath();
    sockaddr_un address{};
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || path.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

bool ClaimDisplay(const char* name)
{
    const QString display = QFileInfo(QString::fromLocal8Bit(SocketPath())).fileName();
    // Held for the life of the process; the file is removed with it at an orderly end, and a later start
    // takes over one whose holder has gone.
    static std::unique_ptr<QLockFile> claim;
    claim = std::make_unique<QLockFile>(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()))
                                            .filePath(QStringLiteral("%1-%2.lock").arg(name, display)));
    claim->setStaleLockTime(0);
    return claim->tryLock(0) || claim->error() != QLockFile::LockFailedError;
}

}  // namespace toolkit::wayland
