// SPDX-License-Identifier: GPL-3.0-or-later
// TApplication on QApplication.
#include "toolkit/application/application.h"

#include "toolkit/accessibility/accessibility.h"
#include "toolkit/application/form.h"
#include "toolkit/application/qt_translation.h"
#include "toolkit/controls/caption_style.h"
#include "toolkit/platform/desktop_integration.h"
#include "toolkit/platform/display_watcher.h"
#include "toolkit/platform/termination_signals.h"
#if !defined(_WIN32)
#include "toolkit/platform/fontconfig_warm_up.h"
#endif

#include <QApplication>
#include <QFileInfo>
#include <QFont>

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

// The name Qt is given for the program, as the build names its executable; it also names the program's claim on
// its display and starts its messages.
char kProgramName[] = LAB_PROGRAM_NAME;

#if !defined(_WIN32)
// The window draws with the lab's own faces (toolkit/platform/fontconfig_warm_up.h), made fontconfig's
// configuration before the first font is looked up. Qt's default "Sans Serif", which draws the message boxes,
// and the form font "MS Sans Serif" both go to the proportional sans, the face the window's "Arial" is drawn in,
// so that they look the same on every machine, also where the machine's own configuration stays (fontconfig
// answers a face it does not know with whatever it finds first, a monospace face on some); Windows has both
// faces itself.
void ResolveSansFaces()
{
    UseLabFaces();
    const QString sans = QStringLiteral("Liberation Sans");
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
    QFont messageFont(sans);
    messageFont.setPixelSize(12);  // [px] Qt's own default, 9 pt at 96 DPI
    QApplication::setFont(messageFont);
}
#endif

// Qt aborts with a core dump when its platform cannot connect; find that out first and end plainly. Then claim
// the desktop: a second start brings the first one's window to the front and ends with exit code 0 before it has
// read or switched anything. Those ends come while the font warm-up may still be reading the faces compiled into
// the program, which the static destructors of an ordinary exit would take away under it: they end the process
// at once, with nothing to tidy.
void ClaimDesktop()
{
    ChooseQtPlatform();
    DesktopIntegration& desktop = Desktop();
    switch (desktop.ClaimSession(kProgramName)) {
    case DesktopIntegration::Claim::Taken: break;
    case DesktopIntegration::Claim::HeldByAnother: std::_Exit(0);
    case DesktopIntegration::Claim::NoDisplay:
        std::fprintf(stderr, "%s: %s\n", kProgramName, desktop.NoDisplayReason());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// Wakes a waiting event loop when a timer it started fires; the timer event itself needs no handling.
class WakeUp : public QObject {
protected:
    void timerEvent(QTimerEvent*) override {}
};

}  // namespace

TApplication::TApplication() = default;
TApplication::~TApplication()
{
    // Still here among the static objects means exit() was called from inside the loop: Qt does that when the
    // X server goes away. Its application object would then tear down windows on the dead connection and
    // crash; the process is ending, so it is left to the operating system.
    if (ownedApplication_ && mainForm_)
        static_cast<void>(ownedApplication_.release());
}

void TApplication::Initialize()
{
    // The lab's watcher is this executable too, and never gets further than this. A program that made its Qt
    // application itself has run code of its own before, and starts no watchers of itself.
    if (!QCoreApplication::instance())
        RunDisplayWatcherIfStartedAsOne();
    PrepareEnvironment();
    if (!QCoreApplication::instance()) {
#if !defined(_WIN32)
        // Ends with this block, before the first font is looked up.
        FontconfigWarmUp fontconfig;
#endif
        ClaimDesktop();
        // The program reads no command line: Qt gets only a program name.
        static int argc = 1;
        static char* argv[] = {kProgramName, nullptr};
        ownedApplication_ = std::make_unique<QApplication>(argc, argv);
    }
#if !defined(_WIN32)
    ResolveSansFaces();
#endif
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new CaptionStyle);
    InstallQtTranslation();
    InstallAccessibility(TForm::staticMetaObject);
    InstallTerminationSignals([this] {
        if (mainForm_)
            mainForm_->Close();
        else
            Terminate();
    });
}

void TApplication::FailToStart(const char* reason)
{
    std::fprintf(stderr, "%s: cannot start: %s\n", kProgramName, reason);
    ownedApplication_.reset();
    std::exit(1);
}

void TApplication::Adopt(TForm* form, std::function<void()> clearReference)
{
    if (!mainForm_) {
        mainForm_ = form;
        clearMainFormReference_ = std::move(clearReference);
        form->BecomeMainForm([this] { Terminate(); });
    }
    form->DoCreate();
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    if (!terminated_) {
        mainForm_->ShowFirstTime();
        Desktop().AnnounceWindow(*mainForm_);
    }
    // An exit requested outside the loop would be forgotten by exec(), and a later modal loop would return at
    // once: end a loop that must not run through the queue instead.
    if (terminated_)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QApplication::exec();
    mainForm_->hide();
    mainForm_->DoDestroy();
    delete mainForm_;
    mainForm_ = nullptr;
    if (clearMainFormReference_)
        std::exchange(clearMainFormReference_, nullptr)();
    terminated_ = false;
    // Qt's own global objects are gone by the time static objects are destroyed, and its application object
    // would then crash on its way out: the one Initialize made ends here, before main returns, unless the
    // desktop's must be left to the process's end.
    if (Desktop().ApplicationLeftToTheEnd())
        static_cast<void>(ownedApplication_.release());
    else
        ownedApplication_.reset();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::WaitUntil(std::chrono::steady_clock::time_point showAt)
{
    if (!pacing_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (showAt <= now)
        return;
    const auto interval = std::chrono::ceil<std::chrono::milliseconds>(showAt - now);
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
