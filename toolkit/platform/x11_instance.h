// SPDX-License-Identifier: GPL-3.0-or-later
// One program per X display: the claim a start makes before it touches the display, and the window a later
// start brings to the front instead of starting a second time.
#pragma once

namespace toolkit::x11 {

// Claims the X display the program is about to use, as the selection `name`_S<screen> of its screen. The
// claim lasts as long as the process and ends with it however it ends (the X server drops the selection with
// the connection), so no stale claim is ever left behind. False when another process holds it; that process's
// window, once it has announced one, has then been asked to come to the front. True as well when the X
// server cannot be reached: there is nothing to share then. A claim whose process has ended on this host, the
// server not yet having dropped it, is waited for for a moment and then taken.
bool ClaimDisplay(const char* name);

// Tells later starts which window to bring to the front; does nothing without a claim.
void AnnounceWindow(unsigned long window);

}  // namespace toolkit::x11
