// SPDX-License-Identifier: GPL-3.0-or-later
// The form on the X11 desktop integration, against Xvfb without a window manager: the test's own connection
// does to the form's window what a window manager would, once the window has settled, and the form's answer is
// looked at.
#include "toolkit/application/form.h"
#include "toolkit/platform/desktop_integration.h"
#include "toolkit/platform/plain_desktop_integration.h"

#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using XConnection = std::unique_ptr<Display, DisplayCloser>;

// Long enough for the integration to have settled after the last event it heard.
constexpr int kSettled = 4 * toolkit::PlainDesktopIntegration::kQuietTime.count();  // [ms]

// A form as the program shows it, 400 x 300 px outside, centred on the screen, and settled there.
class ShownForm {
public:
    ShownForm()
    {
        Form.SetPosition(toolkit::TPosition::poScreenCenter);
        Form.SetOuterSize(400, 300);
        Form.ShowFirstTime();
        QObject::connect(&toolkit::Desktop(), &toolkit::DesktopIntegration::FrameChanged, &Form,
                         [this] { ++FrameChanges; });
    }
    // Whether it was shown, and the desktop has settled since.
    bool Settle()
    {
        const bool exposed = QTest::qWaitForWindowExposed(&Form);
        QTest::qWait(kSettled);
        return exposed;
    }

    toolkit::TForm Form;
    int FrameChanges = 0;
};

// Tells `window` that it now lies at `geometry` on the screen [px], as a window manager does once it has moved
// or reparented a client (the synthetic ConfigureNotify of the ICCCM, section 4.1.5).
void TellMoved(Display* display, Window window, const QRect& geometry)
{
    XConfigureEvent moved{};
    moved.type = ConfigureNotify;
    moved.send_event = True;
    moved.display = display;
    moved.event = window;
    moved.window = window;
    moved.x = geometry.x();
    moved.y = geometry.y();
    moved.width = geometry.width();
    moved.height = geometry.height();
    XSendEvent(display, window, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&moved));
    XSync(display, False);
}

}  // namespace

class X11DesktopIntegrationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(display_ != nullptr, "no X server on $DISPLAY"); }

    // A window manager may give a window a new frame long after it has settled (a theme changed, the title bar
    // hidden): new frame extents are reported to the form as a new frame, and a change of anything else is not.
    void newFrameExtentsAreReportedAsANewFrame_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("frameChanges");
        QTest::newRow("frame extents") << QByteArrayLiteral("_NET_FRAME_EXTENTS") << 1;
        QTest::newRow("allowed actions") << QByteArrayLiteral("_NET_WM_ALLOWED_ACTIONS") << 0;
    }
    void newFrameExtentsAreReportedAsANewFrame()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, frameChanges);
        ShownForm shown;
        QVERIFY(shown.Settle());
        QCOMPARE(shown.FrameChanges, 0);
        int settlings = 0;
        connect(&toolkit::Desktop(), &toolkit::DesktopIntegration::GeometryChanged, &shown.Form,
                [&settlings] { ++settlings; });

        // left, right, top, bottom [px]
        const std::array<long, 4> extents{1, 1, 20, 1};
        XChangeProperty(display_.get(), shown.Form.winId(), XInternAtom(display_.get(), property.constData(), False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(extents.data()),
                        static_cast<int>(extents.size()));
        XFlush(display_.get());
        QTRY_VERIFY_WITH_TIMEOUT(settlings > 0, 2000);
        QTest::qWait(kSettled);
        QCOMPARE(shown.FrameChanges, frameChanges);
    }

    // A manager may change the frame without moving the client (mutter's second, smaller title bar), and Qt then
    // goes on measuring the frame it knew: the client area fits the extents the manager has written.
    void clientFitsTheFrameExtentsWrittenLater()
    {
        ShownForm shown;
        QVERIFY(shown.Settle());
        QCOMPARE(shown.Form.size(), QSize(400, 300));
        // left, right, top, bottom [px]
        const std::array<long, 4> extents{1, 1, 20, 1};
        XChangeProperty(display_.get(), shown.Form.winId(), XInternAtom(display_.get(), "_NET_FRAME_EXTENTS", False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(extents.data()),
                        static_cast<int>(extents.size()));
        XFlush(display_.get());
        QTRY_COMPARE_WITH_TIMEOUT(shown.Form.size(), QSize(398, 279), 2000);
    }

    // A manager may put the window into its frame after Qt has measured that frame (under a busy KWin a frame of
    // 1 x 1 px above the client): the form takes no frame that does not hold its window, and keeps its size.
    void frameNotHoldingTheWindowIsNotTaken()
    {
        ShownForm shown;
        QVERIFY(shown.Settle());
        const QRect before = shown.Form.geometry();
        Display* const display = display_.get();
        const auto window = static_cast<Window>(shown.Form.winId());
        const QPoint moved = before.topLeft() + QPoint(10, 10);
        const Window frame =
            XCreateSimpleWindow(display, DefaultRootWindow(display), moved.x(), moved.y() - 1, 1, 1, 0, 0, 0);
        XMapWindow(display, frame);
        XReparentWindow(display, window, frame, 0, 1);
        TellMoved(display, window, QRect(moved, before.size()));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.Form.frameGeometry().contains(shown.Form.geometry()), 2000);
        QTest::qWait(kSettled);
        QCOMPARE(shown.Form.size(), before.size());
        XDestroyWindow(display, frame);
        XSync(display, False);
    }

private:
    XConnection display_{XOpenDisplay(nullptr)};
};

QTEST_MAIN(X11DesktopIntegrationTest)
#include "test_x11_desktop_integration.moc"
