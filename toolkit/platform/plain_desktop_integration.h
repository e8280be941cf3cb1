// SPDX-License-Identifier: GPL-3.0-or-later
// The integration with a desktop that tells the program nothing beyond what Qt does (offscreen, and any platform
// without one of its own), on which the others build: no claim, no description beyond Qt's window flags, no
// frame known before the window shows, the window put where it asks, and its place, size and state followed by
// Qt's own events through one restartable single-shot timer. Nothing ever covers the window here.
#pragma once

#include "toolkit/platform/desktop_integration.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace toolkit {

class PlainDesktopIntegration : public DesktopIntegration {
public:
    // How long the desktop must stay quiet after a change before the window follows what it did: longer than the
    // gaps between the events of one answer of a window manager (a reparent, a move, a new frame), so that the
    // window acts once per answer.
    static constexpr std::chrono::milliseconds kQuietTime{50};

    PlainDesktopIntegration();

    Claim ClaimSession(const char* name) override;
    const char* NoDisplayReason() const override;
    void AnnounceWindow(QWidget& window) override;
    Qt::WindowFlags ToolWindowFlags() const override;
    void DescribeToolWindow(QWidget& window) override;
    QMargins FrameBeforeShow(QWidget& window) override;
    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& frame) override;
    QRect ClientOnScreen(const QWidget& window) override;
    QRect WorkArea(const QSize& screen) override;
    QMargins Frame(const QWidget& window) override;
    void Watch(QWidget& window, bool keepAbove) override;
    bool WindowTakesAltF4() const override;
    bool ApplicationLeftToTheEnd() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every report of a change starts the quiet time anew; the timer fires once it has passed.
    void RestartSettling() { settling_.start(); }
    // Once the desktop has been quiet: what the window is told.
    virtual void Settled();
    // The window being watched, or nullptr.
    QWidget* Watched() const { return watched_; }

private:
    QTimer settling_;
    QPointer<QWidget> watched_;
};

}  // namespace toolkit
