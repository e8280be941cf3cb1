// TApplication on QApplication.
#include "toolkit/application.h"

#include "toolkit/accessibility.h"
#include "toolkit/form.h"
#include "toolkit/termination_signals.h"
#if !defined(_WIN32)
#include "toolkit/wayland_session.h"
#include "toolkit/x11_instance.h"
#include "toolkit/x11_session.h"
#endif

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace toolkit {

TApplication Application;

namespace {

// How Qt is to draw for the lab. The layout is in device pixels at 96 DPI: no desktop scale factor may stretch
// it.
void PrepareEnvironment()
{
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_DEVICE_PIXEL_RATIO", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    // A flight flushes a few small rectangles to the X server for each of up to 1001 steps. Through shared
    // memory every flush waits for the server to be done with the last one; sent over the connection, the few
    // kilobytes cost a third as much.
    qputenv("QT_XCB_NO_MITSHM", "1");
}

// The name Qt is given for the program; it also names the program's claim on its display.
char kProgramName[] = "projectile-lab";

#if !defined(_WIN32)
// Qt picks a platform by its build's own order. An X display, Xwayland's too, keeps the window on top and places
// it, and is where the display can switch: the window goes on X11 wherever there is one, on Wayland only where
// there is none.
void ChoosePlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
}

// Qt aborts with a core dump when its X11 or Wayland platform cannot connect; find that out first and end
// plainly. Then claim the display: a second start brings the first one's window to the front and ends with
// exit code 0 before it has read or switched anything.
void CheckDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        if (!x11::DisplayReachable()) {
            std::fputs("projectile-lab: no X display to show the window on (is DISPLAY set?)\n", stderr);
            std::exit(1);
        }
        if (!x11::ClaimDisplay(kProgramName))
            std::exit(0);
    } else if (platform.startsWith("wayland")) {
        if (!wayland::DisplayReachable()) {
            std::fputs("projectile-lab: no Wayland display to show the window on (is the compositor running?)\n",
                       stderr);
            std::exit(1);
        }
        if (!wayland::ClaimDisplay(kProgramName))
            std::exit(0);
    }
}
#endif

// The grid WaitUntil wakes on: about one frame of a 60 Hz display, which could not show apart the steps that
// fall due within it anyway; each of them is still shown, one after the other.
constexpr std::chrono::steady_clock::duration kPacingTick = std::chrono::milliseconds(16);

// Wakes a waiting event loop when a timer it started fires; the timer event itself needs no handling.
class WakeUp : public QObject {
protected:
    void timerEvent(QTimerEvent*) override {}
};

}  // namespace

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize()
{
    PrepareEnvironment();
    if (!QCoreApplication::instance()) {
#if !defined(_WIN32)
        ChoosePlatform();
        CheckDisplay();
#endif
        // The program reads no command line: Qt gets only a program name.
        static int argc = 1;
        static char* argv[] = {kProgramName, nullptr};
        ownedApplication_ = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibility();
    InstallTerminationSignals([this] {
        if (mainForm_)
            mainForm_->Close();
        else
            Terminate();
    });
}

void TApplication::FailToStart(const char* reason)
{
    std::fprintf(stderr, "projectile-lab: cannot start: %s\n", reason);
    ownedApplication_.reset();
    std::exit(1);
}

void TApplication::Adopt(TForm* form, std::function<void()> clearReference)
{
    if (!mainForm_) {
        mainForm_ = form;
        clearMainFormReference_ = std::move(clearReference);
    }
    form->DoCreate();
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    if (!terminated_) {
        mainForm_->ShowFirstTime();
#if !defined(_WIN32)
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            x11::AnnounceWindow(mainForm_->winId());
#endif
    }
    // An exit requested outside the loop would be forgotten by exec(), and a later modal loop would return at
    // once: end a loop that must not run through the queue instead.
    if (terminated_)
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QApplication::exec();
    mainForm_->hide();
    mainForm_->DoDestroy();
    delete mainForm_;
    mainForm_ = nullptr;
    if (clearMainFormReference_)
        std::exchange(clearMainFormReference_, nullptr)();
    terminated_ = false;
    // Qt's own global objects are gone by the time static objects are destroyed, and its application object
    // would then crash on its way out: the one Initialize made ends here, before main returns.
    ownedApplication_.reset();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::WaitUntil(std::chrono::steady_clock::time_point showAt)
{
    if (!pacing_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (showAt <= now)
        return;
    // Waking up costs more than a step's paint: wake on a coarse grid of ticks, no earlier than showAt, so that
    // the steps falling due within one tick are shown one after the other on a single wake-up.
    const auto wakeAt = showAt + (kPacingTick - (showAt.time_since_epoch() % kPacingTick)) % kPacingTick;
    const auto interval = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    // The timer fires again every `interval` should a wake-up come early.
    WakeUp wakeUp;
    const int timer = wakeUp.startTimer(interval, Qt::PreciseTimer);
    while (std::chrono::steady_clock::now() < showAt)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeUp.killTimer(timer);
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

QString TApplication::Title() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace toolkit
