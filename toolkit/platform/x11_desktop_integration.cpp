// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop integration on X11. What the window is told to be and what it hears go over Qt's own connection;
// the claim and the frame asked for before the first show over the toolkit's shared one. The window follows the
// X server's events (its configuration, its map and reparenting, its frame extents, its states and allowed
// actions, the stacking of the others), each of which starts the quiet time anew: nothing runs while nothing
// changes.
#include "toolkit/platform/plain_desktop_integration.h"
#include "toolkit/platform/x11_instance.h"
#include "toolkit/platform/x11_session.h"
#include "toolkit/platform/x11_window_hints.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <utility>

namespace toolkit {
namespace {

// The longest the first show waits for the frame the window manager announces: one display frame. The request
// goes out when the window is made, well before, and managers that answer it have answered by then; a later
// answer reaches the window as a new frame.
constexpr std::chrono::milliseconds kFrameWait{16};

// The longest the window waits for the window manager's answer to a move before it looks where it is: the
// answer (a configure notify, also for a move refused) comes within a few milliseconds, later than the quiet
// time only on a busy machine.
constexpr std::chrono::milliseconds kMoveAnswerWait{1000};

// How long after a raise the window looks again whether it is still covered, and how often at most.
constexpr std::chrono::milliseconds kCoveringRecheck{300};
constexpr int kCoveringRechecks = 3;

class X11DesktopIntegration final : public PlainDesktopIntegration, public QAbstractNativeEventFilter {
public:
    X11DesktopIntegration()
    {
        // A property change may come in bursts (Qt writes the type and the Motif hints together): the window is
        // described again once, after the events waiting have been handled.
        redescribe_.setSingleShot(true);
        redescribe_.setInterval(0);
        connect(&redescribe_, &QTimer::timeout, this, [this] {
            if (window_ != 0)
                x11::MarkFixedToolWindow(window_);
        });
        moveAnswer_.setSingleShot(true);
        moveAnswer_.setInterval(kMoveAnswerWait);
        connect(&moveAnswer_, &QTimer::timeout, this, [this] { RestartSettling(); });
        coveringCheck_.setSingleShot(true);
        coveringCheck_.setInterval(0);
        connect(&coveringCheck_, &QTimer::timeout, this, [this] { CheckCovering(); });
        // A manager may restack the window that came over it once more after the raise (on giving it the
        // focus) without the stacking list changing again: the window looks again a few times after a raise.
        coveringRecheck_.setSingleShot(true);
        coveringRecheck_.setInterval(kCoveringRecheck);
        connect(&coveringRecheck_, &QTimer::timeout, this, [this] {
            if (rechecksLeft_ > 0) {
                --rechecksLeft_;
                CheckCovering();
            }
        });
    }

    ~X11DesktopIntegration() override
    {
        if (filtering_ && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    Claim ClaimSession(const char* name) override
    {
        if (!x11::DisplayReachable())
            return Claim::NoDisplay;
        return x11::ClaimDisplay(name) ? Claim::Taken : Claim::HeldByAnother;
    }

    const char* NoDisplayReason() const override { return "no X display to show the window on (is DISPLAY set?)"; }

    void AnnounceWindow(QWidget& window) override { x11::AnnounceWindow(window.winId()); }

    void DescribeToolWindow(QWidget& window) override
    {
        window_ = window.winId();
        atoms_ = x11::Atoms();
        if (!atoms_)
            return;
        if (!filtering_) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filtering_ = true;
        }
        x11::MarkFixedToolWindow(window_);
        // Asked for once the window carries its final type, while the controls are still being built.
        if (!window.isVisible())
            x11::RequestFrameExtents(window_);
    }

    QMargins FrameBeforeShow(QWidget& window) override
    {
        return x11::FrameExtents(window.winId(), kFrameWait).value_or(QMargins());
    }

    QMargins Frame(const QWidget& window) override
    {
        return x11::CurrentFrameExtents(window.winId()).value_or(PlainDesktopIntegration::Frame(window));
    }

    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& frame) override
    {
        PlainDesktopIntegration::Place(window, frameTopLeft, frame);
        // Looked at before the manager has answered, the window would take the place it is leaving for the one
        // the manager keeps it at.
        if (window.isVisible())
            moveAnswer_.start();
    }

    QRect ClientOnScreen(const QWidget& window) override
    {
        // Qt takes a move it asked for as done, also when the window manager refused it.
        return x11::WindowOnScreen(window.winId()).value_or(window.geometry());
    }

    void Watch(QWidget& window, bool keepAbove) override
    {
        PlainDesktopIntegration::Watch(window, keepAbove);
        window_ = window.winId();
        x11::SelectWatchedEvents(window_);
        // Without a window manager nothing keeps the window above others, as ever: a second start brings it to
        // the front. fvwm keeps no window above others, and fluxbox lets a later window go over this one.
        _XDisplay* const display = x11::SharedConnection();
        keepAbove_ = keepAbove && display != nullptr && x11::WindowManagerRunning(display);
        keepAboveState_ = keepAbove_ && x11::ManagerKeepsWindowsAbove();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t" || !atoms_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const bool watching = Watched() != nullptr;
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == window_) {
                if (property->atom == atoms_->WindowType || property->atom == atoms_->MotifHints) {
                    redescribe_.start();
                } else if (watching && property->atom == atoms_->FrameExtents) {
                    frameChanged_ = true;
                    RestartSettling();
                } else if (watching && (property->atom == atoms_->State || property->atom == atoms_->AllowedActions)) {
                    RestartSettling();
                }
            } else if (keepAbove_ && property->atom == atoms_->ClientListStacking) {
                LookAtCovering();
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            if (watching && static_cast<const xcb_configure_notify_event_t*>(message)->window == window_) {
                moveAnswer_.stop();
                RestartSettling();
            }
            break;
        case XCB_MAP_NOTIFY:
            if (watching && static_cast<const xcb_map_notify_event_t*>(message)->window == window_)
                RestartSettling();
            break;
        case XCB_REPARENT_NOTIFY:
            if (watching && static_cast<const xcb_reparent_notify_event_t*>(message)->window == window_)
                RestartSettling();
            break;
        case XCB_VISIBILITY_NOTIFY: {
            const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
            if (keepAbove_ && visibility->window == window_ && visibility->state != XCB_VISIBILITY_UNOBSCURED)
                LookAtCovering();
            break;
        }
        default: break;
        }
        return false;
    }

protected:
    void Settled() override
    {
        if (moveAnswer_.isActive())
            return;
        // A manager may drop the above state with one it was asked for (full screen) and keep it dropped after
        // the window has undone that: it is asked back once per loss, so that a manager that refuses it is not
        // asked again and again.
        if (keepAboveState_ && Watched() != nullptr && Watched()->isVisible()) {
            if (x11::HasAboveState(window_))
                aboveAsked_ = false;
            else if (!std::exchange(aboveAsked_, true))
                x11::RequestAboveState(window_);
        }
        if (std::exchange(frameChanged_, false))
            emit FrameChanged();
        PlainDesktopIntegration::Settled();
    }

private:
    // After a change of the stacking: looks whether an ordinary window is over the form once the events waiting
    // have been handled, and a few times more after a raise.
    void LookAtCovering()
    {
        rechecksLeft_ = kCoveringRechecks;
        coveringCheck_.start();
    }

    void CheckCovering()
    {
        if (Watched() == nullptr || !x11::CoveredByOrdinaryWindow(window_))
            return;
        emit Covered();
        if (rechecksLeft_ > 0)
            coveringRecheck_.start();
    }

    std::optional<x11::WindowAtoms> atoms_;
    unsigned long window_ = 0;
    bool filtering_ = false;
    bool keepAbove_ = false;       // the window is to stay above ordinary windows, and a manager runs
    bool keepAboveState_ = false;  // and the manager keeps windows above others on request
    bool aboveAsked_ = false;      // the above state has been asked back since it was last seen
    bool frameChanged_ = false;    // new frame extents since the last settling
    int rechecksLeft_ = 0;         // looks left after a raise since the stacking last changed
    QTimer moveAnswer_;  // runs from a move asked for until the manager's answer
    QTimer redescribe_;
    QTimer coveringCheck_;
    QTimer coveringRecheck_;
};

}  // namespace

std::unique_ptr<DesktopIntegration> CreateX11DesktopIntegration()
{
    return std::make_unique<X11DesktopIntegration>();
}

}  // namespace toolkit
