// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the offscreen window tests: the lab window built as the program builds it, on a recording
// display backend, with flight pacing off; and helpers to answer message boxes and read pixels.
#pragma once

#include "toolkit/application/application.h"
#include "toolkit/application/screen.h"
#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/plain_desktop_integration.h"
#include "ui/lab_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lab_test {

// Remembers every mode request and restore and, like a display that can switch, takes the requested size and
// gives back the size the first request found.
class RecordingDisplay : public toolkit::DisplayBackend {
public:
    struct State {
        toolkit::DisplaySize Size{1920, 1080};
        bool Switches = true;
        std::vector<toolkit::DisplaySize> Requests;
        int Restores = 0;
    };

    explicit RecordingDisplay(State& state) : state_(state) {}
    toolkit::DisplaySize PrimarySize() override { return state_.Size; }
    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        if (!sizeAtFirstRequest_)
            sizeAtFirstRequest_ = state_.Size;
        state_.Requests.push_back({width, height});
        if (state_.Switches)
            state_.Size = {width, height};
    }
    void Restore() override
    {
        ++state_.Restores;
        if (sizeAtFirstRequest_)
            state_.Size = *std::exchange(sizeAtFirstRequest_, std::nullopt);
    }

private:
    State& state_;
    std::optional<toolkit::DisplaySize> sizeAtFirstRequest_;
};

// The desktop the lab under test runs on: the plain one, which follows the window by Qt's own events, with what
// the form asks of it recorded, and a window manager's ways that the tests set: panels that leave less than the
// screen, a strip along the top that no frame may cover (xfwm4 below a panel), a key the manager takes itself.
class RecordingDesktop : public toolkit::PlainDesktopIntegration {
public:
    struct State {
        QRect WorkArea;       // [px] what the panels leave; the whole screen where not valid
        int FramesBelow = 0;  // [px] a frame asked to go higher is kept at this height, as Qt is not told
        std::optional<QMargins> Frame;  // [px] the frame the manager reports, unknown to Qt; Qt's where not set
        bool TakesAltF4 = true;
        int Descriptions = 0;           // how often the window was described
        int DescribedShown = 0;         // of them while the window was on view
        std::vector<QPoint> Places;     // [px] each place asked for the frame's top-left corner
        std::optional<bool> KeepAbove;  // what the watch was asked for, once asked
        int Announced = 0;
        bool ShownWhenAnnounced = false;
    };

    explicit RecordingDesktop(State& state) : state_(state) {}

    void DescribeToolWindow(QWidget& window) override
    {
        ++state_.Descriptions;
        state_.DescribedShown += window.isVisible() ? 1 : 0;
    }
    void Place(QWidget& window, QPoint frameTopLeft, const QMargins& frame) override
    {
        state_.Places.push_back(frameTopLeft);
        PlainDesktopIntegration::Place(window, frameTopLeft, frame);
    }
    QRect ClientOnScreen(const QWidget& window) override
    {
        const int refused = std::max(0, state_.FramesBelow - window.frameGeometry().top());
        return window.geometry().translated(0, refused);
    }
    QMargins Frame(const QWidget& window) override
    {
        return state_.Frame.value_or(PlainDesktopIntegration::Frame(window));
    }
    QRect WorkArea(const QSize& screen) override
    {
        return state_.WorkArea.isValid() ? state_.WorkArea : QRect(QPoint(0, 0), screen);
    }
    void Watch(QWidget& window, bool keepAbove) override
    {
        state_.KeepAbove = keepAbove;
        PlainDesktopIntegration::Watch(window, keepAbove);
    }
    void AnnounceWindow(QWidget& window) override
    {
        ++state_.Announced;
        state_.ShownWhenAnnounced = window.isVisible();
    }
    bool WindowTakesAltF4() const override { return state_.TakesAltF4; }

private:
    State& state_;
};

// What a message box showed before it was answered.
struct SeenMessageBox {
    bool Shown = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int ButtonCount = 0;
    bool OkButtonHasIcon = false;
    QString TextFace;    // the family the text is drawn in
    QString ButtonFace;  // and the OK button's caption
};

// Looks every few milliseconds, from the message loop and so from inside a modal box or a menu too, for the
// widget `find` returns, and runs `act` on it once, as soon as there is one.
inline void OnceShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, find = std::move(find), act = std::move(act)] {
        QWidget* widget = find();
        if (!widget)
            return;
        poll->deleteLater();
        act(widget);
    });
    poll->start();
}

// Answers the next modal message box with Escape once it is open, noting what it showed.
inline void AnswerNextMessageBox(SeenMessageBox& seen)
{
    OnceShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
              [&seen](QWidget* widget) {
                  auto* box = static_cast<QMessageBox*>(widget);
                  seen.Shown = true;
                  seen.Title = box->windowTitle();
                  seen.Text = box->text();
                  seen.Icon = box->icon();
                  seen.ButtonCount = static_cast<int>(box->buttons().size());
                  seen.OkButtonHasIcon = box->button(QMessageBox::Ok) && !box->button(QMessageBox::Ok)->icon().isNull();
                  if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                      seen.TextFace = QFontInfo(text->font()).family();
                  if (box->button(QMessageBox::Ok))
                      seen.ButtonFace = QFontInfo(box->button(QMessageBox::Ok)->font()).family();
                  QTest::keyClick(box, Qt::Key_Escape);
              });
}

// The display the lab under test runs on; it outlives each test so that the end can still be recorded.
inline RecordingDisplay::State& LabDisplay()
{
    static RecordingDisplay::State state;
    return state;
}

// The desktop the lab under test runs on; it outlives each test so that the end can still be recorded.
inline RecordingDesktop::State& LabDesktop()
{
    static RecordingDesktop::State state;
    return state;
}

// Builds the lab as the program does, on a display that starts as `display` and a desktop set up as `desktop`,
// without showing it.
inline LabWindow* CreateLab(RecordingDisplay::State display = {}, RecordingDesktop::State desktop = {})
{
    LabDisplay() = std::move(display);
    LabDesktop() = std::move(desktop);
    toolkit::Application.Initialize();
    toolkit::Application.SetPacing(false);
    toolkit::Screen.SetBackend(std::make_unique<RecordingDisplay>(LabDisplay()));
    toolkit::SetDesktop(std::make_unique<RecordingDesktop>(LabDesktop()));
    toolkit::Application.CreateForm(labWindow);
    return labWindow;
}

// Starts the lab as the program does, up to the shown window.
inline LabWindow* StartLab(RecordingDisplay::State display = {}, RecordingDesktop::State desktop = {})
{
    CreateLab(std::move(display), std::move(desktop));
    labWindow->ShowFirstTime();
    if (!QTest::qWaitForWindowExposed(labWindow))
        qFatal("the lab window was never exposed");
    return labWindow;
}

// Ends the lab the way the program ends after its message loop: hide, destroy handler, delete.
inline void EndLab()
{
    if (!labWindow)
        return;
    toolkit::Application.Terminate();
    toolkit::Application.Run();
    toolkit::Screen.ResetBackend();
    toolkit::SetDesktop(nullptr);
}

// The panels a lab window meets, as the rows of the window tests name them.
enum class Panel {
    Switching,      // a display that switches to 1600 x 900: the window unscaled
    Fixed1366x768,  // a 1366 x 768 panel that cannot switch: drawn scaled, 0.853
    Fixed1024x768,  // a 1024 x 768 panel: drawn scaled, 0.64, centred vertically
    XfcePanel,      // 1600 x 900 under a 27-pixel panel that no frame may cover: drawn scaled, 0.97, into the rest
};

// Starts the lab on `panel`, up to the window as the desktop leaves it (drawn scaled where it must be).
inline LabWindow* StartLabOn(Panel panel)
{
    switch (panel) {
    case Panel::Switching: return StartLab();
    case Panel::Fixed1366x768: return StartLab({.Size = {1366, 768}, .Switches = false});
    case Panel::Fixed1024x768: return StartLab({.Size = {1024, 768}, .Switches = false});
    case Panel::XfcePanel: break;
    }
    LabWindow* form = StartLab({}, {.WorkArea = QRect(0, 27, 1600, 873), .FramesBelow = 27});
    if (!QTest::qWaitFor([form] { return form->Client()->isWindow(); }))
        qFatal("the lab window was not drawn scaled below the panel");
    return form;
}

// The control that has the keyboard focus in the lab window, drawn scaled or not.
inline QWidget* FocusedControl(const LabWindow* form)
{
    // Drawn scaled, the client area is a window of its own inside the form's scene, with a focus of its own.
    return form->Client()->isWindow() ? form->Client()->focusWidget() : QApplication::focusWidget();
}

// The window's component named `name`, the name of its field in the window definition; the test stops when
// there is none.
inline QWidget* Component(const LabWindow* form, const QString& name)
{
    auto* component = form->findChild<QWidget*>(name);
    if (component == nullptr)
        qFatal("no component %s", qPrintable(name));
    return component;
}

// A widget as painted now: the window's client area, a page or a control.
inline QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace lab_test

Q_DECLARE_METATYPE(lab_test::Panel)
