// SPDX-License-Identifier: GPL-3.0-or-later
// TForm on a top-level QWidget holding a QScrollArea.
#include "toolkit/application/form.h"

#include "toolkit/application/screen.h"
#include "toolkit/controls/clipping.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/typed_character.h"
#include "toolkit/values/colors.h"
#if defined(_WIN32)
#include "toolkit/platform/windows_window_style.h"
#else
#include "toolkit/platform/x11_session.h"
#include "toolkit/platform/x11_window_hints.h"
#endif

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace toolkit {

namespace {

// The part of a screen of `screen` [px] that the panels along its edges leave. Qt's screen may still have the
// size from before a switch; the panels are what it adds.
QRect WorkArea(const QSize& screen)
{
    QRect work(QPoint(0, 0), screen);
    if (const QScreen* qtScreen = QGuiApplication::primaryScreen()) {
        const QRect whole = qtScreen->geometry();
        const QRect available = qtScreen->availableGeometry();
        work -= QMargins(available.left() - whole.left(), available.top() - whole.top(),
                         whole.right() - available.right(), whole.bottom() - available.bottom());
    }
    return work;
}

#if defined(_WIN32)
// Of fixed size: the title bar with its close box only, and no sizing border. It is made a tool window by its
// style (windows::MarkToolWindow).
constexpr Qt::WindowFlags kToolFrame = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
    Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
#else
// The window manager is told it is a fixed tool window by its hints (x11::MarkFixedToolWindow).
constexpr Qt::WindowFlags kToolFrame =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
#endif

// How long a window manager may take to tell the frame it will put around the window, and to map it.
constexpr std::chrono::milliseconds kFrameExtentsTimeout{500};
constexpr std::chrono::milliseconds kMapCheckInterval{20};
constexpr int kMapChecks = 100;
constexpr int kSteadyChecks = 3;  // checks in a row with the same frame before it is taken as the manager's

}  // namespace

TForm::TForm() : QWidget(nullptr, kToolFrame), scrollArea_(new QScrollArea(this)), client_(new QWidget)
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
#if defined(_WIN32)
    windows::MarkToolWindow(winId());
#else
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // openbox works out the frame from the window type: the type goes first.
        x11::MarkFixedToolWindow(winId());
        x11::RequestFrameExtents(winId());
    }
#endif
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
    ScaleInto(WorkArea(screen));
}

void TForm::ScaleInto(const QRect& work)
{
    scale_ = std::min(static_cast<double>(work.width()) / outerSize_.width(),
                      static_cast<double>(work.height()) / outerSize_.height());
    outerSize_ = QSize(static_cast<int>(outerSize_.width() * scale_), static_cast<int>(outerSize_.height() * scale_));
    fitArea_ = work;

    // Qt 6.4 draws widgets at a scale factor below 1 unscaled, cut off at their scaled bounds: the client area
    // goes into a scene that is drawn smaller instead.
    auto* scene = new QGraphicsScene(this);
    auto* view = new QGraphicsView(scene, this);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setTransform(QTransform::fromScale(scale_, scale_));
    view->setBackgroundRole(clWindow);
    scrollArea_->takeWidget();
    scene->addWidget(client_);
    delete layout()->replaceWidget(scrollArea_, view);
    scrollArea_->hide();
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
    QMargins frame;
#if defined(_WIN32)
    // Windows knows the frame before the window shows.
    frame = windows::VisibleFrame(winId());
#else
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        frame = x11::FrameExtents(winId(), kFrameExtentsTimeout).value_or(QMargins());
#endif
    FitClientToOuterSize(frame);
    placed_ = PlacedPosition(screen);
#if defined(_WIN32)
    // Qt's own frame position assumes invisible borders that not every desktop has: the client area is placed
    // inside the frame Windows draws instead.
    setGeometry(QRect(placed_ + QPoint(frame.left(), frame.top()), size()));
#else
    move(placed_);
#endif
    FocusFirstTabStop();
#if !defined(_WIN32)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        x11::WindowReports reports;
        // fvwm keeps no window above others, and fluxbox lets a later window go over this one. Without a window
        // manager nothing keeps it above others, as ever: a second start brings it to the front.
        _XDisplay* const display = x11::SharedConnection();
        if ((windowFlags() & Qt::WindowStaysOnTopHint) && display != nullptr && x11::WindowManagerRunning(display))
            reports.Covered = [this] { RaiseOverCoveringWindow(); };
        // mutter may change the frame after its first answer; Qt reads the new one once it has seen the change.
        reports.FrameChanged = [this] {
            QMetaObject::invokeMethod(
                this, [this] { TakeFrame(); }, Qt::QueuedConnection);
        };
        windowWatch_ = x11::WatchWindow(winId(), std::move(reports));
    }
#endif
    show();
    // Without a window manager nobody else gives the window the keyboard focus, and xfwm4 gives none to a tool
    // window by itself.
    activateWindow();
#if !defined(_WIN32)
    // Once the manager has framed and placed the window, and again once it has answered the move back, if one
    // was asked for. Windows draws the frame itself and places the window where it is asked to.
    SettleFrame([this] {
        TakeFrame();
        if (frameGeometry() != geometry())
            SettleFrame([this] { KeepClientOnScreen(); });
    });
#endif
}

void TForm::SettleFrame(std::function<void()> settled)
{
    // Some window managers never answer the frame request, and after a state the window undid they put the
    // frame back where they like: once the frame has stayed the same for a few checks, or none has come in time.
    auto* check = new QTimer(this);
    check->setInterval(kMapCheckInterval);
    QObject::connect(check, &QTimer::timeout, this,
                     [this, check, settled = std::move(settled), checks = 0, steady = 0, last = QRect()]() mutable {
                         const QRect outer = frameGeometry();
                         steady = outer == last ? steady + 1 : 0;
                         last = outer;
                         const bool framed = outer != geometry();
                         if (!(framed && steady >= kSteadyChecks) && ++checks < kMapChecks)
                             return;
                         check->deleteLater();
                         settled();
                     });
    check->start();
}

QRect TForm::ClientOnScreen() const
{
#if !defined(_WIN32)
    // Qt takes a move it asked for as done, also when the window manager refused it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const std::optional<QRect> shown = x11::WindowOnScreen(winId()))
            return *shown;
    }
#endif
    return geometry();
}

QMargins TForm::FrameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
}

void TForm::TakeFrame()
{
    const QRect outer = frameGeometry();
    // Qt may measure the frame before the manager has put the window into it, with the client outside it; a
    // frame always holds its client.
    if (outer.size() != outerSize_ && outer.contains(geometry()))
        FitClientToOuterSize(FrameMargins());
    if (outer.topLeft() != placed_)
        move(placed_);
}

void TForm::KeepClientOnScreen()
{
    // xfwm4 keeps every frame off its panels' strips: below a panel along the top, the bottom of the window
    // would be off the screen. Drawn smaller, the whole window fits into what the panels leave.
    const DisplaySize display = Screen.Size();
    const QSize screen(display.Width, display.Height);
    if (scale_ != 1.0 || QRect(QPoint(0, 0), screen).contains(ClientOnScreen()))
        return;
    QWidget* const focused = client_->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    const QMargins frame = FrameMargins();
    ScaleInto(WorkArea(screen));
    FitClientToOuterSize(frame);
    placed_ = PlacedPosition(screen);
    move(placed_);
    if (focused != nullptr)
        focused->setFocus(Qt::OtherFocusReason);
}

void TForm::changeEvent(QEvent* event)
{
    // A fixed window is neither minimised, maximised nor full screen, whatever a window manager offers.
    if (event->type() == QEvent::WindowStateChange && windowState() != Qt::WindowNoState && isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWindowState(Qt::WindowNoState);
#if !defined(_WIN32)
                // Windows puts the window back where it was by itself.
                SettleFrame([this] { TakeFrame(); });
#endif
            },
            Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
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
#if !defined(_WIN32)
    // Alt+F4 closes the window where no window manager takes the key first (i3, fvwm, none at all); on Windows
    // the system turns it into a close itself.
    if (keyEvent.key() == Qt::Key_F4 && keyEvent.modifiers() == Qt::AltModifier) {
        close();
        return true;
    }
#endif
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
    // Qt's own walk of the focus chain takes every visible control, also those that nothing of shows.
    QWidget* const from = focusWidget() ? focusWidget() : this;
    for (QWidget* widget = from;;) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (widget == from)
            return false;
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() && widget->window() == this &&
            widget->isVisibleTo(this) && !widget->focusProxy() && !ClippedAway(*widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

}  // namespace toolkit
