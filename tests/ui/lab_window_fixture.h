// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the offscreen window tests: the lab window built as the program builds it, on a recording
// display backend, with flight pacing off; and helpers to answer message boxes and read pixels.
#pragma once

#include "toolkit/application/application.h"
#include "toolkit/application/screen.h"
#include "toolkit/platform/display_backend.h"
#include "ui/lab_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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

// Builds the lab as the program does, on a display that starts as `display`, without showing it.
inline LabWindow* CreateLab(RecordingDisplay::State display = {})
{
    LabDisplay() = std::move(display);
    toolkit::Application.Initialize();
    toolkit::Application.SetPacing(false);
    toolkit::Screen.SetBackend(std::make_unique<RecordingDisplay>(LabDisplay()));
    toolkit::Application.CreateForm(labWindow);
    return labWindow;
}

// Starts the lab as the program does, up to the shown window.
inline LabWindow* StartLab(RecordingDisplay::State display = {})
{
    CreateLab(std::move(display));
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
