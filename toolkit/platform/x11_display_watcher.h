// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher: a small process of the lab's own that gives the display back when the lab cannot (killed, out of
// memory, crashed). Forked just before the lab's display switch, it holds the configuration saved at start and
// waits on a socket to the lab. When the lab says it has restored the display, the watcher ends and touches
// nothing; when the socket closes without that word, it restores the saved configuration, provided the display
// is still exactly as the lab's switch left it (someone who changed the display since keeps their change). It is out of
// the terminal's session, so Ctrl+C or a closed terminal reach only the lab, and it ends quietly with the X
// server.
#pragma once

#include "toolkit/platform/x11_display_configuration.h"

#include <string>

#include <sys/types.h>

namespace toolkit::x11 {

class DisplayWatcher {
public:
    // Starts the watcher for the server named `displayName`, with the configuration to give back and the one
    // the lab is about to switch to; a watcher that could not be forked watches nothing, and the lab runs on
    // without it.
    DisplayWatcher(const std::string& displayName, const DisplayConfiguration& saved,
                   const DisplayConfiguration& switched);
    // Without a Dismiss first, the watcher takes the end as the lab's failure.
    ~DisplayWatcher();
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

    // The lab has restored the display: the watcher ends without touching it, and is waited for.
    void Dismiss();

private:
    int socket_ = -1;
    pid_t process_ = -1;
};

}  // namespace toolkit::x11
