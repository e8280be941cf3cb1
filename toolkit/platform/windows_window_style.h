// SPDX-License-Identifier: GPL-3.0-or-later
// The form's window style on Windows beyond what Qt's window flags give.
#pragma once

namespace toolkit::windows {

// Gives the native window the tool-window style: the small title bar, and no task bar button. Qt's own
// Qt::Tool would also show the window without activating it, leaving the keyboard to whichever window had it.
// Qt writes the extended style anew whenever the window's flags change: call it again after each change.
void MarkToolWindow(unsigned long long window);

}  // namespace toolkit::windows
