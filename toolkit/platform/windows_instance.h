// SPDX-License-Identifier: GPL-3.0-or-later
// One program per Windows desktop session: the claim a start makes before it touches the display, and the
// window a later start brings to the front instead of starting a second time.
#pragma once

namespace toolkit::windows {

// Claims the session for the program, as the named section Local\`name` (the session's own namespace, so that
// every user logged on to a terminal server has a lab of their own). The claim is a handle that ends with the
// process however it ends, so no stale claim is ever left behind. False when another process holds it; that
// process's window, once it has announced one, has then been brought to the front.
bool ClaimSession(const char* name);

// Tells later starts which window to bring to the front; does nothing without a claim.
void AnnounceWindow(unsigned long long window);

}  // namespace toolkit::windows
