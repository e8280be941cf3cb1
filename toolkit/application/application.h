// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: start-up of Qt, creation of the main form, the message loop and the message pump,
// and the program's orderly end, which every way of ending (the form's Close, a termination signal) goes through.
#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QApplication;

namespace toolkit {

class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();

    // Prepares the environment (one layout pixel = one device pixel, fonts at 96 DPI), creates Qt's application
    // object unless one exists, puts Qt's own texts in Russian, and routes SIGTERM, SIGINT and SIGHUP to the main
    // form's Close. Qt goes on X11 where there is an X display, on Wayland where there is only a Wayland one.
    // Without a display to show the window on it says so in one line on stderr and ends the process with exit
    // code 1. Where another process of the program holds the display already, it brings that one's window to the
    // front and ends the process with exit code 0.
    void Initialize();

    // Creates a form, stores it in `reference` before the form's creation handler runs, then runs that handler.
    // The first form created is the main form. `reference` is set back to null when the form is destroyed.
    // A form that cannot be built (a picture that does not decode) ends the process with exit code 1 and one
    // line on stderr saying why; the display has not been touched by then. Pictures decoded while the form was
    // being built are waited for before its creation handler runs.
    template<class Form> void CreateForm(Form*& reference)
    {
        Form* form = nullptr;
        try {
            form = new Form();
            form->FinishLoading();
        } catch (const std::exception& error) {
            FailToStart(error.what());
        }
        reference = form;
        Adopt(form, [&reference] { reference = nullptr; });
    }

    // Shows the main form and runs the message loop until Terminate; then hides the main form, runs its destroy
    // handler and deletes it, and ends Qt's application object if Initialize made it. Nothing is shown when the
    // program was terminated before the loop began.
    void Run();

    // Handles every event waiting in the queue, paints included, and returns.
    void ProcessMessages();

    // Waits until `showAt`, handling events meanwhile, without spinning. Returns at once while pacing is off,
    // as tests have it; TPacer paces a run of steps through it.
    void WaitUntil(std::chrono::steady_clock::time_point showAt);
    void SetPacing(bool on) { pacing_ = on; }
    bool Pacing() const { return pacing_; }

    // Marks the application as terminated and ends the message loop (and any modal loop open inside it) as soon
    // as control returns to it; a handler that is running goes on to its end.
    void Terminate();
    bool Terminated() const { return terminated_; }

    TForm* MainForm() const { return mainForm_; }

    // The executable's file name without directory and extension.
    QString Title() const;

private:
    [[noreturn]] void FailToStart(const char* reason);
    void Adopt(TForm* form, std::function<void()> clearReference);

    std::unique_ptr<QApplication> ownedApplication_;
    TForm* mainForm_ = nullptr;
    std::function<void()> clearMainFormReference_;
    bool terminated_ = false;
    bool pacing_ = true;
};

extern TApplication Application;

}  // namespace toolkit
