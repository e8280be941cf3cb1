// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of the desktop integration by Qt's platform, and the plain integration the others build on.
#include "toolkit/platform/desktop_integration.h"

#include "toolkit/platform/plain_desktop_integration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace toolkit {
namespace {

std::unique_ptr<DesktopIntegration> chosenDesktop;

// The platform Qt runs on, or the one it will start on: Qt's own choice once its application object exists,
// before that what QT_QPA_PLATFORM names (ChooseQtPlatform has set it where there is a display).
QByteArray QtPlatform()
{
    if (qGuiApp != nullptr)
        return QGuiApplication::platformName().toLatin1();
    return qgetenv("QT_QPA_PLATFORM");
}

std::unique_ptr<DesktopIntegration> CreateForPlatform(const QByteArray& platform)
{
    std::unique_ptr<DesktopIntegration> desktop;
#if defined(_WIN32)
    // Windows' Qt has one platform of its own; offscreen and the like are asked for by name.
    if (platform.isEmpty() || platform.startsWith("windows"))
        desktop = CreateWindowsDesktopIntegration();
#else
    // Without a platform named, Qt would try X11 first: a missing display is then reported as a missing X one.
    if (platform.isEmpty() || platform.startsWith("xcb"))
        desktop = CreateX11DesktopIntegration();
    else if (platform.startsWith("wayland"))
        desktop = CreateWaylandDesktopIntegration();
#endif
    return desktop ? std::move(desktop) : CreatePlainDesktopIntegration();
}

}  // namespace

DesktopIntegration& Desktop()
{
    if (!chosenDesktop)
        chosenDesktop = CreateForPlatform(QtPlatform());
    return *chosenDesktop;
}

void SetDesktop(std::unique_ptr<DesktopIntegration> desktop)
{
    chosenDesktop = std::move(desktop);
}

void ChooseQtPlatform()
{
#if !defined(_WIN32)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
#endif
}

PlainDesktopIntegration::PlainDesktopIntegration()
{
    settling_.setSingleShot(true);
    settling_.setInterval(kQuietTime);
    connect(&settling_, &QTimer::timeout, this, [this] { Settled(); });
}

DesktopIntegration::Claim PlainDesktopIntegration::ClaimSession(const char* /*name*/)
{
    return Claim::Taken;
}

const char* PlainDesktopIntegration::NoDisplayReason() const
{
    return "no display to show the window on";
}

void PlainDesktopIntegration::AnnounceWindow(QWidget& /*window*/) {}

Qt::WindowFlags PlainDesktopIntegration::ToolWindowFlags() const
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void PlainDesktopIntegration::DescribeToolWindow(QWidget& /*window*/) {}

QMargins PlainDesktopIntegration::FrameBeforeShow(QWidget& /*window*/)
{
    return {};
}

void PlainDesktopIntegration::Place(QWidget& window, QPoint frameTopLeft, const QMargins& /*frame*/)
{
    window.move(frameTopLeft);
    // Also where nothing answers the move, the window looks again once it has had the time to.
    RestartSettling();
}

QRect PlainDesktopIntegration::ClientOnScreen(const QWidget& window)
{
    return window.geometry();
}

QRect PlainDesktopIntegration::WorkArea(const QSize& screen)
{
    // Qt's screen may still have the size from before a switch; the panels are what it adds.
    QRect work(QPoint(0, 0), screen);
    if (const QScreen* qtScreen = QGuiApplication::primaryScreen()) {
        const QRect whole = qtScreen->geometry();
        const QRect available = qtScreen->availableGeometry();
        work -= QMargins(available.left() - whole.left(), available.top() - whole.top(),
                         whole.right() - available.right(), whole.bottom() - available.bottom());
    }
    return work;
}

QMargins PlainDesktopIntegration::Frame(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
}

void PlainDesktopIntegration::Watch(QWidget& window, bool /*keepAbove*/)
{
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = &window;
    window.installEventFilter(this);
}

bool PlainDesktopIntegration::WindowTakesAltF4() const
{
    return true;
}

bool PlainDesktopIntegration::ApplicationLeftToTheEnd() const
{
    return false;
}

bool PlainDesktopIntegration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: RestartSettling(); break;
        default: break;
        }
    }
    return false;
}

void PlainDesktopIntegration::Settled()
{
    if (watched_)
        emit GeometryChanged();
}

std::unique_ptr<DesktopIntegration> CreatePlainDesktopIntegration()
{
    return std::make_unique<PlainDesktopIntegration>();
}

}  // namespace toolkit
