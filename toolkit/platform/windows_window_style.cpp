// SPDX-License-Identifier: GPL-3.0-or-later
// MarkToolWindow and VisibleFrame on user32 and the desktop window manager.
#include "toolkit/platform/windows_window_style.h"

#include <windows.h>

#include <dwmapi.h>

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

QMargins VisibleFrame(unsigned long long window)
{
    const auto handle = reinterpret_cast<HWND>(window);
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(handle, &outer) || !GetClientRect(handle, &client))
        return {};
    // Without a compositor's answer the whole window rectangle shows.
    RECT shown = outer;
    if (FAILED(DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &shown, sizeof shown)))
        shown = outer;
    POINT clientOrigin{0, 0};
    ClientToScreen(handle, &clientOrigin);
    return {clientOrigin.x - shown.left, clientOrigin.y - shown.top, shown.right - (clientOrigin.x + client.right),
            shown.bottom - (clientOrigin.y + client.bottom)};
}

}  // namespace toolkit::windows
