// SPDX-License-Identifier: GPL-3.0-or-later
// MarkToolWindow on user32.
#include "toolkit/platform/windows_window_style.h"

#include <windows.h>

namespace toolkit::windows {

void MarkToolWindow(unsigned long long window)
{
    const auto handle = reinterpret_cast<HWND>(window);
    const LONG_PTR extended = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    if ((extended & WS_EX_TOOLWINDOW) == 0) {
        SetWindowLongPtrW(handle, GWL_EXSTYLE, extended | WS_EX_TOOLWINDOW);
        // The frame is measured anew only when told so.
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}

}  // namespace toolkit::windows
