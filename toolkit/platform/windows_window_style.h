// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window on Windows beyond what Qt's window flags give: its tool-window style, and its frame as the
// desktop shows it.
#pragma once

#include <QMargins>

namespace toolkit::windows {

// Gives the native window the tool-window style: the small title bar, and no task bar button. Qt's own
// Qt::Tool would also show the window without activating it, leaving the keyboard to whichever window had it.
// Qt writes the extended style anew whenever the window's flags change: call it again after each change.
void MarkToolWindow(unsigned long long window);

// The frame around the native window's client area as the desktop draws it [px]: the window's rectangle less
// the invisible borders a compositor may keep around it. Qt's frameGeometry() takes Windows 10's invisible
// resize borders off every framed window, whether the desktop keeps them or not (wine's keeps none).
QMargins VisibleFrame(unsigned long long window);

}  // namespace toolkit::windows
