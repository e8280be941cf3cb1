// SPDX-License-Identifier: GPL-3.0-or-later
// What the toolkit needs to know of a Wayland session before Qt connects to it: whether its compositor can be
// reached, and the claim that lets only one program run on it.
#pragma once

namespace toolkit::wayland {

// True when $WAYLAND_DISPLAY names a compositor's socket (absolute, or in $XDG_RUNTIME_DIR) that accepts a
// connection; the connection is closed again at once.
bool DisplayReachable();

// Claims the Wayland display for the program `name`, with a lock file in $XDG_RUNTIME_DIR that names the
// holder's process, so a lock left by a process that has gone counts for nothing. False when another process
// holds it: Wayland lets no program bring another's window to the front, so the later start just ends.
bool ClaimDisplay(const char* name);

}  // namespace toolkit::wayland
