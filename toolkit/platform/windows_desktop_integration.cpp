// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop integration on Windows: the tool-window style, the frame Windows draws, which is known before the
// window shows, and the session's claim. Windows keeps a topmost window above the others, places the window
// where it is asked to and puts it back by itself after a state, and turns Alt+F4 into a close: nothing is
// watched.
#include "toolkit/platform/plain_desktop_integration.h"
#include "toolkit/platform/windows_instance.h"
#include "toolkit/platform/windows_window_style.h"

namespace toolkit {
namespace {

class WindowsDesktopIntegration final : public PlainDesktopIntegration {
public:
    Claim ClaimSession(const char* name) override
    {
        return windows::ClaimSession(name) ? Claim::Taken : Claim::HeldByAnother;
    }

    void AnnounceWindow(QWidget& window) override { windows::AnnounceWindow(window.winId()); }

    // The tool-window style (DescribeToolWindow) makes it a tool window; the hint keeps the sizing border off.
    Qt::WindowFlags ToolWindowFlags() const override
    {
        return PlainDesktopIntegration::ToolWindowFlags() | Qt::MSWindowsFixedSizeDialogHint;
    }

    void DescribeToolWindow(QWidget& window) override { windows::MarkToolWindow(window.winId()); }

    QMargins FrameBeforeShow(QWidget& window) override { return windows::VisibleFrame(window.winId()); }

    // Qt's own frame position assumes invisible borders that not every desktop has: the client area is placed
    // inside the frame Windows draws instead.
    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& frame) override
    {
        window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
    }

    void Watch(QWidget& /*window*/, bool /*keepAbove*/) override {}

    bool WindowTakesAltF4() const override { return false; }
};

}  // namespace

std::unique_ptr<DesktopIntegration> CreateWindowsDesktopIntegration()
{
    return std::make_unique<WindowsDesktopIntegration>();
}

}  // namespace toolkit
