// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP end the program the way its window's close does, so that the display is
// restored; the handler only wakes the message loop, which then calls `onSignal`.
#pragma once

#include <functional>

namespace toolkit {

void InstallTerminationSignals(std::function<void()> onSignal);

}  // namespace toolkit
