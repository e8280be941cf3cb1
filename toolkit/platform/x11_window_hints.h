// SPDX-License-Identifier: GPL-3.0-or-later
// What the form tells the window manager about its top-level window on X11, beyond what Qt says for it: that
// it is a tool window of fixed size, which can be moved and closed and nothing else; and what the form hears of
// its window that Qt does not tell: other windows covering it, a new frame.
#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>

namespace toolkit::x11 {

// Marks `window`, created and not yet mapped, as a tool window: window type utility (toolbar first under openbox,
// which offers to minimise any type but a toolbar, and xfwm4), and Motif functions without resize, minimise and
// maximise (icewm and xfwm4 take those from the Motif hints; Qt always allows resizing there). Decorations stay
// as Qt set them, less the resize handles. Does nothing when the X server cannot be reached or the window does
// not exist.
void MarkFixedToolWindow(unsigned long window);

// What the form hears of its window from the X server beyond what Qt tells it; either may be left empty.
struct WindowReports {
    std::function<void()> Covered;       // another window has come over part of it (mapped or raised above it)
    std::function<void()> FrameChanged;  // the window manager has given it other frame extents
};

// Makes the reports for `window` for as long as the returned filter lives, from the events of Qt's own
// connection, where they are added to what Qt selects. Nothing where Qt is not on X11.
std::unique_ptr<QAbstractNativeEventFilter> WatchWindow(unsigned long window, WindowReports reports);

}  // namespace toolkit::x11
