// SPDX-License-Identifier: GPL-3.0-or-later
// The form: a fixed-size top-level window with a tool-style frame, optionally kept above other windows and
// centred on the screen at its first show (drawn smaller on a screen smaller than the window), whose client
// area scrolls when it is smaller than its content.
// With KeyPreview on, every typed character reaches OnKeyPress before the focused control.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class QScrollArea;

namespace toolkit {

enum class TPosition { poDesigned, poScreenCenter };

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // The parent of the form's controls: its client area, inside the scrolling viewport.
    QWidget* Client() const { return client_; }

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetStayOnTop(bool on);
    void SetPosition(TPosition position) { position_ = position; }
    // The outer size, title bar and frame included.
    void SetOuterSize(int width, int height);  // [px]
    QSize OuterSize() const { return outerSize_; }

    bool KeyPreview = false;
    std::function<void(QObject* sender)> OnCreate;
    std::function<void(QObject* sender)> OnDestroy;
    // `key` is the typed character; setting it to 0 keeps it from the focused control.
    std::function<void(QObject* sender, char32_t& key)> OnKeyPress;

    // Creates the window now rather than at the first show, once its caption and flags (SetStayOnTop) are set,
    // so that the window manager works out its frame while the controls are being built.
    void HandleNeeded();

    // Of the main form: ends the program once the running handler has returned. Of any other form: hides it.
    void Close();

    // Called by the application object.
    // Makes this the main form, whose Close calls `endProgram`.
    void BecomeMainForm(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }
    // Waits for the pictures of the form's controls still being decoded; throws PictureError for one that
    // cannot be.
    void FinishLoading() const;
    void DoCreate();
    void DoDestroy();
    void ShowFirstTime();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab skip the controls that their boxes clip away (on a page hidden by its width).
    bool focusNextPrevChild(bool next) override;

private:
    QPoint PlacedPosition(const QSize& screen) const;
    void FitClientToOuterSize(const QMargins& frame);
    // The frame's left, top, right and bottom widths [px] as the desktop knows them now.
    QMargins FrameMargins() const;
    // Once the desktop has gone quiet after a change: fits the client area to the frame the window manager has
    // given the window, puts the frame back at the position of the first show, and where the window manager
    // keeps the client area running off the screen, draws it scaled down into the work area (ScaleInto).
    void FollowDesktop();
    // Where the window manager has kept the window where its client area runs off the screen, draws it scaled
    // down into the screen's work area.
    void KeepClientOnScreen();
    // On a screen smaller than the outer size, draws the client area scaled down uniformly so that the whole
    // window fits into the screen's work area, where it is then centred; the layout stays as it is.
    void ScaleIntoSmallScreen(const QSize& screen);
    // Draws the client area scaled down uniformly so that the outer size fits into `work` [px], where the window
    // is then centred; once only, and never larger.
    void ScaleInto(const QRect& work);
    // Whether `widget` is the focused control of this form (not of a message box).
    bool OwnsFocused(const QWidget* widget) const;
    void FocusFirstTabStop();
    // Tells the desktop what kind of window the form's native window is and asks it for the frame.
    void DescribeToWindowManager();
    // Of a form that stays on top, once an ordinary window has come over it: raises it again, at most a few
    // times a second however often that happens.
    void RaiseWhenCovered();
    // Raises the form, unless one of the program's own windows (a message box) is on view, which the window
    // manager keeps above it.
    void RaiseOverCoveringWindow();

    QScrollArea* scrollArea_;
    QWidget* client_;
    TPosition position_ = TPosition::poDesigned;
    QSize outerSize_;
    double scale_ = 1.0;                // device pixels per layout pixel of the client area
    QRect fitArea_;                     // [px] the work area the scaled window is centred in
    QPoint placed_;                     // [px] where the frame's top-left corner was put at the first show
    bool described_ = false;            // the window manager has been told about the native window as it is now
    bool placeAsked_ = false;           // the frame was asked back to its place, and has not been seen there since
    QTimer raiseHold_;                  // runs for the time after a raise in which no other raise is made
    bool raisePending_ = false;         // covered again while raiseHold_ ran
    std::function<void()> endProgram_;  // of the main form: what its Close does
};

}  // namespace toolkit
