// SPDX-License-Identifier: GPL-3.0-or-later
// TForm on a top-level QWidget holding a QScrollArea.
#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/clipping.h"
#include "toolkit/colors.h"
#include "toolkit/image.h"
#include "toolkit/screen.h"
#include "toolkit/typed_character.h"
#if defined(_WIN32)
#include "toolkit/platform/windows_window_style.h"
#else
#include "toolkit/platform/x11_session.h"
#include "toolkit/platform/x11_window_hints.h"
#endif

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace toolkit {

namespace {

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
    if (Application.MainForm() == this)
        Application.Terminate();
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
    // Qt's screen may still have the size from before a switch; the panels along its edges are what it adds.
    QRect work(QPoint(0, 0), screen);
    if (const QScreen* qtScreen = QGuiApplication::primaryScreen()) {
        const QRect whole = qtScreen->geometry();
        const QRect available = qtScreen->availableGeometry();
        work -= QMargins(available.left() - whole.left(), available.top() - whole.top(),
                         whole.right() - available.right(), whole.bottom() - available.bottom());
    }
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
#if defined(_WIN32)
    // Windows knows the frame before the window shows: the client area is placed inside it, since Qt's own
    // frame position assumes invisible borders that not every desktop has.
    const QMargins frame = windows::VisibleFrame(winId());
    FitClientToOuterSize(frame);
    const QPoint placed = PlacedPosition(screen);
    setGeometry(QRect(placed + QPoint(frame.left(), frame.top()), size()));
    FocusFirstTabStop();
    show();
    activateWindow();
    sizeKept_ = true;
#else
    QMargins frame;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        frame = x11::FrameExtents(winId(), kFrameExtentsTimeout).value_or(QMargins());
    FitClientToOuterSize(frame);
    const QPoint placed = PlacedPosition(screen);
    move(placed);
    FocusFirstTabStop();
    show();
    // Without a window manager nobody else gives the window the keyboard focus, and xfwm4 gives none to a tool
    // window by itself.
    activateWindow();

    // Some window managers never answer the request: once the frame is known, correct the size and place once.
    auto* check = new QTimer(this);
    check->setInterval(kMapCheckInterval);
    QObject::connect(check, &QTimer::timeout, this, [this, check, placed, checks = 0]() mutable {
        const QRect outer = frameGeometry();
        const bool framed = outer != geometry();
        if (!framed && ++checks < kMapChecks)
            return;
        check->deleteLater();
        if (outer.size() != outerSize_) {
            const QRect client = geometry();
            FitClientToOuterSize({client.left() - outer.left(), client.top() - outer.top(),
                                  outer.right() - client.right(), outer.bottom() - client.bottom()});
        }
        if (outer.topLeft() != placed)
            move(placed);
    });
    check->start();
#endif
}

void TForm::changeEvent(QEvent* event)
{
    // A fixed window is neither minimised, maximised nor full screen, whatever a window manager offers.
    if (event->type() == QEvent::WindowStateChange && windowState() != Qt::WindowNoState && isVisible()) {
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(Qt::WindowNoState); }, Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

#if defined(_WIN32)
bool TForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // Once shown, the window's size is fixed: the size its first show gave it stays.
    if (sizeKept_ && eventType == "windows_generic_MSG")
        windows::KeepWindowSize(message);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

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
    if (event->type() != QEvent::KeyPress || !KeyPreview || !OnKeyPress)
        return false;
    // A key event travels up to the parents when a control ignores it: act on its first delivery only, and
    // only for this form's own controls (not a message box's).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !OwnsFocused(widget))
        return false;
    const std::optional<char32_t> typed = TypedCharacter(*static_cast<QKeyEvent*>(event));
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
