// SPDX-License-Identifier: GPL-3.0-or-later
// What the form tells the window manager about its top-level window on X11, beyond what Qt says for it: that
// it is a tool window of fixed size, which can be moved and closed and nothing else.
#pragma once

namespace toolkit::x11 {

// Marks `window`, created and not yet mapped, as a tool window: window type toolbar, then utility (openbox
// offers to minimise any other type), and Motif functions without resize, minimise and maximise (icewm and
// xfwm4 take those from the Motif hints; Qt always allows resizing there). Decorations stay as Qt set them,
// less the resize handles. Does nothing when the X server cannot be reached or the window does not exist.
void MarkFixedToolWindow(unsigned long window);

}  // namespace toolkit::x11
