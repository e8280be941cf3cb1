// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher on X11: a second process of the lab's own executable that gives the display back when the lab
// cannot (killed, out of memory, crashed). The lab starts it just before its first display switch, sends it the
// configuration saved at start and then the one its switch left, and waits on nothing. When the lab says it has
// restored the display, the watcher ends and touches nothing; when the socket closes without that word, it gives
// the saved configuration back, provided the display is still as the lab left it (someone who changed the
// display since keeps their change). It is out of the terminal's session, so Ctrl+C or a closed terminal reach
// only the lab, and it ends quietly with the X server.
#pragma once

#include "toolkit/platform/x11_display_configuration.h"

#include <sys/types.h>

namespace toolkit::x11 {

class DisplayWatcher {
public:
    // Starts the watcher with the configuration to give back; a watcher that could not be started watches
    // nothing, and the lab runs on without it. Only an executable that answers the watcher's role at its start
    // (RunDisplayWatcherIfStartedAsOne) starts one.
    explicit DisplayWatcher(const DisplayConfiguration& saved);
    // Without a Dismiss first, the watcher takes the end as the lab's failure.
    ~DisplayWatcher();
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

    // The display as the lab has left it, read back from the server: what the watcher guards from now on.
    void Arm(const DisplayConfiguration& switched);
    // The lab has restored the display: the watcher ends without touching it, and is waited for.
    void Dismiss();

private:
    void Send(const std::string& message);

    int socket_ = -1;
    pid_t process_ = -1;
};

}  // namespace toolkit::x11
