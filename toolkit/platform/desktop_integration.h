// SPDX-License-Identifier: GPL-3.0-or-later
// The window's dealings with the desktop it runs on, behind one interface, as the display backends are behind
// DisplayBackend: how a fixed tool window is described to the window manager, the frame it gets and where it is
// put at its first show, what the desktop later does to it (told as signals), the claim that lets one program
// run on the desktop, and who takes Alt+F4. One implementation per platform Qt runs on (X11, Wayland, Windows)
// and a plain one for the rest (offscreen); it is chosen once, from the platform.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace toolkit {

class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Taken,          // the program runs on this desktop from now on
        HeldByAnother,  // another process of the program runs on it; its window has been asked to the front
        NoDisplay,      // there is no desktop to show the window on
    };

    // Before Qt connects to the desktop: whether there is one, and the claim on it for the program `name`, which
    // lasts as long as the process.
    virtual Claim ClaimSession(const char* name) = 0;
    // After Claim::NoDisplay: why, in a few words for one line on stderr.
    virtual const char* NoDisplayReason() const = 0;
    // Tells later starts which window to bring to the front; nothing without a claim.
    virtual void AnnounceWindow(QWidget& window) = 0;

    // Qt's flags for a fixed window with the small title bar and its close box only.
    virtual Qt::WindowFlags ToolWindowFlags() const = 0;
    // Tells the desktop that `window`'s native window, created and not yet shown, is a tool window of fixed
    // size that can be moved and closed and nothing else, and asks for the frame it will get. Called again
    // whenever Qt has made the native window anew or set its flags again, which rewrites what Qt says for it.
    virtual void DescribeToolWindow(QWidget& window) = 0;
    // The frame's left, top, right and bottom widths [px] as far as the desktop has told them before the first
    // show, waiting at most one display frame for them; none where it tells nothing.
    virtual QMargins FrameBeforeShow(QWidget& window) = 0;
    // Puts the outer frame's top-left corner at `frameTopLeft` [px], `frame` being the frame the window has.
    virtual void Place(QWidget& window, QPoint frameTopLeft, const QMargins& frame) = 0;
    // The client area's place on the screen [px] as the window system has it, which may differ from what Qt
    // believes after a move the window manager refused.
    virtual QRect ClientOnScreen(const QWidget& window) = 0;
    // The part of a screen of `screen` [px] that the panels along its edges leave.
    virtual QRect WorkArea(const QSize& screen) = 0;
    // The frame around `window` now: its left, top, right and bottom widths [px].
    virtual QMargins Frame(const QWidget& window) = 0;
    // From the first show on, reports what happens to `window` as the signals below; Covered only of a window
    // that is to stay above others.
    virtual void Watch(QWidget& window, bool keepAbove) = 0;
    // Whether Alt+F4 reaches the window as a key that it must turn into a close itself (no window manager or
    // system takes it first).
    virtual bool WindowTakesAltF4() const = 0;
    // Whether Qt's application object must be left to the process's end instead of being destroyed after the
    // message loop, because destroying it can hang there.
    virtual bool ApplicationLeftToTheEnd() const = 0;

signals:
    // An ordinary window has come over the watched one (not one that keeps itself above others, such as an
    // on-screen keyboard, a dock or a notification).
    void Covered();
    // The window manager has given the window another frame; Frame() has it.
    void FrameChanged();
    // The window's place, size or state may have changed, and the desktop has gone quiet since.
    void GeometryChanged();
};

// The integration for the platform Qt runs on, or is about to start on (before Qt's application object exists,
// QT_QPA_PLATFORM names it); chosen at the first call and kept.
DesktopIntegration& Desktop();
// Replaces the integration chosen for the platform (tests put a recording one here); nullptr lets the next
// Desktop() choose again.
void SetDesktop(std::unique_ptr<DesktopIntegration> desktop);

// Qt picks a platform by its build's own order. An X display, Xwayland's too, keeps the window on top and places
// it, and is where the display can switch: the window goes on X11 wherever there is one, on Wayland only where
// there is none. Sets QT_QPA_PLATFORM unless it is set already; nothing on Windows, which has one platform.
void ChooseQtPlatform();

// Offscreen and any platform without an integration of its own.
std::unique_ptr<DesktopIntegration> CreatePlainDesktopIntegration();
#if defined(_WIN32)
// user32: the tool-window style, the frame Windows draws, the session's claim.
std::unique_ptr<DesktopIntegration> CreateWindowsDesktopIntegration();
#else
// Qt's own X connection for what is said of the window and heard of it; the toolkit's shared one for the claim
// and the frame asked for before the first show.
std::unique_ptr<DesktopIntegration> CreateX11DesktopIntegration();
// Qt's Wayland platform: the lock-file claim; the compositor places the window and tells nothing of its frame.
std::unique_ptr<DesktopIntegration> CreateWaylandDesktopIntegration();
#endif

}  // namespace toolkit
