// SPDX-License-Identifier: GPL-3.0-or-later
// The display watcher's side of the lab's executable. The lab starts its own executable again as its watcher
// just before its first display switch; the role comes only from what the lab hands that process (on X11
// descriptors, on Windows handles), never from a command line or an environment setting, so that an ordinary
// start cannot be made one.
#pragma once

namespace toolkit {

// Where the lab started this process as its watcher, watches and ends the process; otherwise returns at once,
// and from then on this executable starts watchers of its own. Called first of all at the program's start.
void RunDisplayWatcherIfStartedAsOne();

}  // namespace toolkit
