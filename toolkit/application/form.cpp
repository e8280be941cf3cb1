// SPDX-License-Identifier: GPL-3.0-or-later
// TForm on a top-level QWidget holding a QScrollArea.
#include "toolkit/application/form.h"

#include "toolkit/application/scaled_view.h"
#include "toolkit/application/screen.h"
#include "toolkit/controls/clipping.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/typed_character.h"
#include "toolkit/platform/desktop_integration.h"
#include "toolkit/values/colors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

namespace toolkit {

namespace {

// However often another window comes over the form, it raises itself no more often than this: a window that keeps
// raising itself over every other (an on-screen keyboard of a kind that does not say it stays above) and the form
// then take turns at most a few times a second instead of fighting at full speed.
constexpr std::chrono::milliseconds kRaiseInterval{250};

// Moves the focus from the focused control of `root`'s window to the next (or previous) control of `root` that
// Tab stops at, round from the last to the first; false where none does. Qt's own walk of the focus chain takes
// every visible control, also those that nothing of shows.
bool FocusNextTabStop(QWidget* root, bool next)
{
    QWidget* const window = root->window();
    QWidget* const from = window->focusWidget() ? window->focusWidget() : root;
    for (QWidget* widget = from;;) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (widget == from)
            return false;
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
            widget->window() == window && root->isAncestorOf(widget) && widget->isVisibleTo(root) &&
            !widget->focusProxy() && !ClippedAway(*widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

}  // namespace

TForm::TForm() : QWidget(nullptr, Desktop().ToolWindowFlags()), scrollArea_(new QScrollArea(this)), client_(new QWidget)
{
    setBackgroundRole(clWindow);
    client_->setBackgroundRole(clWindow);
    client_->setAutoFillBackground(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(client_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
    qApp->installEventFilter(this);
    raiseHold_.setSingleShot(true);
    raiseHold_.setInterval(kRaiseInterval);
    connect(&raiseHold_, &QTimer::timeout, this, [this] {
        if (std::exchange(raisePending_, false))
            RaiseWhenCovered();
    });
}

TForm::~TForm() = default;

void TForm::SetStayOnTop(bool on)
{
    // Qt writes the window type of a native window anew on a change of its flags.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (described_) {
        described_ = false;
        DescribeToWindowManager();
    }
}

void TForm::HandleNeeded()
{
    winId();
    if (!described_)
        DescribeToWindowManager();
}

void TForm::DescribeToWindowManager()
{
    Desktop().DescribeToolWindow(*this);
    described_ = true;
}

void TForm::SetOuterSize(int width, int height)
{
    outerSize_ = {width, height};
    FitClientToOuterSize({});
}

void TForm::Close()
{
    if (endProgram_)
        endProgram_();
    else
        hide();
}

void TForm::FinishLoading() const
{
    for (const TImage* image : client_->findChildren<TImage*>())
        image->Picture().FinishLoading();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

QPoint TForm::PlacedPosition(const QSize& screen) const
{
    if (position_ != TPosition::poScreenCenter)
        return pos();
    if (fitArea_.isValid()) {
        return {fitArea_.left() + std::max(0, (fitArea_.width() - outerSize_.width()) / 2),
                fitArea_.top() + std::max(0, (fitArea_.height() - outerSize_.height()) / 2)};
    }
    return {std::max(0, (screen.width() - outerSize_.width()) / 2),
            std::max(0, (screen.height() - outerSize_.height()) / 2)};
}

void TForm::FitClientToOuterSize(const QMargins& frame)
{
    // However wide a frame the window manager reports, or fails to report, every control stays in view.
    if (!outerSize_.isValid())
        return;
    const QSize shown = client_->minimumSize() * scale_;
    setFixedSize(outerSize_.shrunkBy(frame).expandedTo(shown));
    if (scale_ != 1.0)
        client_->resize((size() / scale_).expandedTo(client_->minimumSize()));
}

void TForm::ScaleIntoSmallScreen(const QSize& screen)
{
    if (!outerSize_.isValid() || (screen.width() >= outerSize_.width() && screen.height() >= outerSize_.height()))
        return;
    ScaleInto(Desktop().WorkArea(screen));
}

void TForm::ScaleInto(const QRect& work)
{
    const double scale = ScaledView::ScaleFor(outerSize_, work);
    if (scale_ != 1.0 || scale >= 1.0)
        return;
    scale_ = scale;
    outerSize_ = QSize(static_cast<int>(outerSize_.width() * scale_), static_cast<int>(outerSize_.height() * scale_));
    fitArea_ = work;
    scrollArea_->takeWidget();
    auto* view = new ScaledView(
        client_, scale_, [this](bool next) { return FocusNextTabStop(client_, next); }, this);
    delete layout()->replaceWidget(scrollArea_, view);
    scrollArea_->hide();
    // Put into a window on view, the view would show only once the events waiting have been handled, and could
    // not take the focus before.
    view->show();
    view->setFocus();
}

void TForm::FocusFirstTabStop()
{
    for (QWidget* widget = client_->nextInFocusChain(); widget != client_; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && client_->isAncestorOf(widget) &&
            widget->isVisibleTo(client_)) {
            widget->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void TForm::ShowFirstTime()
{
    // Scroll bars appear only where the client area is smaller than what the controls span.
    const QRect content = client_->childrenRect();
    client_->setMinimumSize(content.right() + 1, content.bottom() + 1);
    const DisplaySize display = Screen.Size();
    const QSize screen(display.Width, display.Height);
    ScaleIntoSmallScreen(screen);

    HandleNeeded();
    DesktopIntegration& desktop = Desktop();
    const QMargins frame = desktop.FrameBeforeShow(*this);
    FitClientToOuterSize(frame);
    placed_ = PlacedPosition(screen);
    desktop.Place(*this, placed_, frame);
    FocusFirstTabStop();
    connect(&desktop, &DesktopIntegration::Covered, this, &TForm::RaiseWhenCovered, Qt::UniqueConnection);
    // mutter may change the frame after its first answer; Qt reads the new one once it has seen the change.
    connect(&desktop, &DesktopIntegration::FrameChanged, this, &TForm::FollowDesktop, Qt::UniqueConnection);
    connect(&desktop, &DesktopIntegration::GeometryChanged, this, &TForm::FollowDesktop, Qt::UniqueConnection);
    desktop.Watch(*this, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    show();
    // Without a window manager nobody else gives the window the keyboard focus, and xfwm4 gives none to a tool
    // window by itself.
    activateWindow();
}

QMargins TForm::FrameMargins() const
{
    return Desktop().Frame(*this);
}

void TForm::FollowDesktop()
{
    // Qt may measure the frame before the manager has put the window into it, with the client outside it (under
    // a busy KWin a frame of 1 x 1 px above the client): a frame always holds its client, and until the desktop
    // has one that does there is nothing to follow; it reports again once it has. A new size is looked at once
    // the window system has answered it.
    const QMargins frame = FrameMargins();
    const QRect outer = geometry().marginsAdded(frame);
    if (!isVisible() || !outer.contains(geometry()))
        return;
    if (outer.size() != outerSize_) {
        const QSize before = size();
        FitClientToOuterSize(frame);
        if (size() != before)
            return;
    }
    // The manager answers the move back with another change, or refuses it; a refused move is not asked again.
    if (outer.topLeft() != placed_ && !std::exchange(placeAsked_, true)) {
        Desktop().Place(*this, placed_, frame);
        return;
    }
    placeAsked_ = false;
    KeepClientOnScreen();
}

void TForm::KeepClientOnScreen()
{
    // xfwm4 keeps every frame off its panels' strips: below a panel along the top, the bottom of the window
    // would be off the screen. Drawn smaller, the whole window fits into what the panels leave.
    const DisplaySize display = Screen.Size();
    const QSize screen(display.Width, display.Height);
    DesktopIntegration& desktop = Desktop();
    if (scale_ != 1.0 || QRect(QPoint(0, 0), screen).contains(desktop.ClientOnScreen(*this)))
        return;
    QWidget* const focused = client_->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    const QMargins frame = FrameMargins();
    ScaleInto(desktop.WorkArea(screen));
    FitClientToOuterSize(frame);
    placed_ = PlacedPosition(screen);
    desktop.Place(*this, placed_, frame);
    if (focused != nullptr)
        focused->setFocus(Qt::OtherFocusReason);
}

bool TForm::event(QEvent* event)
{
    // Qt writes what it says of a native window anew when it makes one: the form's description follows.
    if (event->type() == QEvent::WinIdChange && described_)
        DescribeToWindowManager();
    return QWidget::event(event);
}

void TForm::changeEvent(QEvent* event)
{
    // A fixed window is neither minimised, maximised nor full screen, whatever a window manager offers. Where
    // the manager then moves it, the desktop reports the change and the window goes back to its place.
    if (event->type() == QEvent::WindowStateChange && windowState() != Qt::WindowNoState && isVisible()) {
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(Qt::WindowNoState); }, Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

void TForm::RaiseWhenCovered()
{
    if (raiseHold_.isActive()) {
        raisePending_ = true;
        return;
    }
    RaiseOverCoveringWindow();
    raiseHold_.start();
}

void TForm::RaiseOverCoveringWindow()
{
    // Drawn scaled, the client area is a window of its own inside the form's scene.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool ownWindowOnView = std::any_of(windows.begin(), windows.end(), [this](const QWidget* window) {
        return window != this && window != client_ && window->isVisible();
    });
    if (!ownWindowOnView && isVisible())
        raise();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    // A window manager or another client may resize a window whatever size it asks for (fluxbox and i3 obey
    // other clients' requests): a fixed form takes its size back at once.
    if (isVisible() && minimumSize() == maximumSize() && event->size() != minimumSize())
        QMetaObject::invokeMethod(
            this, [this] { resize(minimumSize()); }, Qt::QueuedConnection);
    QWidget::resizeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The close box and Alt+F4 end the program the same way as Close.
    event->ignore();
    Close();
}

bool TForm::OwnsFocused(const QWidget* widget) const
{
    // Drawn scaled, the client area is a window of its own inside the scene, with a focus of its own.
    if (client_->isWindow())
        return widget->window() == client_ && widget == client_->focusWidget();
    return widget == QApplication::focusWidget() && widget->window() == this;
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key event travels up to the parents when a control ignores it: act on its first delivery only, and
    // only for this form's own controls (not a message box's).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !OwnsFocused(widget))
        return false;
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    // Alt+F4 closes the window where no window manager takes the key first (i3, fvwm, none at all); on Windows
    // the system turns it into a close itself.
    if (keyEvent.key() == Qt::Key_F4 && keyEvent.modifiers() == Qt::AltModifier && Desktop().WindowTakesAltF4()) {
        close();
        return true;
    }
    if (!KeyPreview || !OnKeyPress)
        return false;
    const std::optional<char32_t> typed = TypedCharacter(keyEvent);
    if (!typed)
        return false;
    char32_t key = *typed;
    OnKeyPress(this, key);
    return key == 0;
}

bool TForm::focusNextPrevChild(bool next)
{
    return FocusNextTabStop(this, next);
}

}  // namespace toolkit
