// SPDX-License-Identifier: GPL-3.0-or-later
// The clock and the memory figure that bare-window and startup-breakdown time their phases with, so that the two
// starts are measured alike: CLOCK_MONOTONIC (the clock of Python's time.monotonic()) and the resident set.
#pragma once

#include <QByteArray>
#include <QFile>

#include <ctime>

namespace phase_clock {

inline double NowMs()  // [ms]
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

inline long ResidentKiB()  // [KiB]
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return 0;
}

}  // namespace phase_clock
