// SPDX-License-Identifier: GPL-3.0-or-later
// The program's claim on its X display, against a holder of the claim on a connection of the test's own: a
// running holder keeps it; a holder whose process has ended, but whose connection the server has not yet
// dropped, gives way as soon as the server drops it.
#include "toolkit/platform/x11_instance.h"
#include "toolkit/platform/x11_session.h"

#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The id of a process that has ended and been waited for.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

std::string HostName()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// Another start's claim on `name`, marked as the claims of the program are.
struct Holder {
    std::unique_ptr<Display, CloseDisplay> connection{XOpenDisplay(nullptr)};
    Window window = 0;
    Atom selection = 0;

    Holder(const std::string& name, pid_t pid, const std::string& host)
    {
        Display* display = connection.get();
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host.data()), static_cast<int>(host.size()));
        const long value = pid;
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        selection = XInternAtom(display, (name + "_S" + std::to_string(DefaultScreen(display))).c_str(), False);
        XSetSelectionOwner(display, selection, window, CurrentTime);
        XSync(display, False);
    }

    // The server dropping the claim, as it does when it reads the end of the holder's connection.
    void Drop()
    {
        XSetSelectionOwner(connection.get(), selection, None, CurrentTime);
        XSync(connection.get(), False);
    }
};

}  // namespace

class DisplayClaimTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(toolkit::x11::DisplayReachable(), "no X server on $DISPLAY"); }

    void claimHeldByAnotherStart_data()
    {
        QTest::addColumn<bool>("holderEnded");
        QTest::addColumn<bool>("holderOnThisHost");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("holder running") << false << true << false;
        QTest::newRow("holder ended, its connection not yet dropped") << true << true << true;
        QTest::newRow("holder of another host") << true << false << false;
    }
    void claimHeldByAnotherStart()
    {
        QFETCH(bool, holderEnded);
        QFETCH(bool, holderOnThisHost);
        QFETCH(bool, claimed);
        constexpr std::chrono::milliseconds kDroppedAfter{300};
        // Each row claims a name of its own: a claim that succeeds lasts as long as this process.
        const std::string name = std::string("lab-claim-test-") + QTest::currentDataTag();
        Holder holder(name, holderEnded ? EndedProcess() : getpid(), holderOnThisHost ? HostName() : "elsewhere");
        std::thread server([&] {
            std::this_thread::sleep_for(kDroppedAfter);
            holder.Drop();
        });
        const Clock::time_point asked = Clock::now();
        const bool result = toolkit::x11::ClaimDisplay(name.c_str());
        const auto took = Clock::now() - asked;
        server.join();
        QCOMPARE(result, claimed);
        if (claimed) {
            QVERIFY(took >= kDroppedAfter);
        } else {
            // A running holder, or one this host cannot see, is taken at its word at once.
            QVERIFY(took < kDroppedAfter);
        }
    }
};

QTEST_GUILESS_MAIN(DisplayClaimTest)
#include "test_display_claim.moc"
