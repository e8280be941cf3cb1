// SPDX-License-Identifier: GPL-3.0-or-later
// The display-mode backends, the Xlib helpers and what the form tells the window manager, against a real X
// server: the Xorg dummy driver with openbox (modes can be switched, a window manager answers) or Xvfb without a
// window manager (one fixed mode). The end-to-end harness starts the server and names the cases that fit it on
// the command line.
#include "toolkit/application/form.h"
#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/x11_display_configuration.h"
#include "toolkit/platform/x11_session.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <memory>

using toolkit::DisplaySize;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using XConnection = std::unique_ptr<Display, DisplayCloser>;

// xrandr's report: what the server says, through a tool that shares no code with the backends; empty when it fails.
QString Xrandr(const QString& argument)
{
    QProcess xrandr;
    xrandr.start("xrandr", {argument});
    if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(xrandr.readAllStandardOutput());
}

DisplaySize XrandrCurrentSize()
{
    const QString out = Xrandr("-q");
    const QRegularExpressionMatch match = QRegularExpression(R"(current (\d+) x (\d+))").match(out);
    return match.hasMatch() ? DisplaySize{match.captured(1).toInt(), match.captured(2).toInt()} : DisplaySize{};
}

QStringList XrandrModes()
{
    QStringList modes;
    const QString out = Xrandr("-q");
    auto it = QRegularExpression(R"(^\s+(\d+x\d+)\s)", QRegularExpression::MultilineOption).globalMatch(out);
    while (it.hasNext()) {
        modes << it.next().captured(1);
    }
    return modes;
}

// xrandr --listmonitors: one "name WxH+X+Y" per monitor.
QStringList XrandrMonitors()
{
    QStringList monitors;
    const QString out = Xrandr("--listmonitors");
    auto it = QRegularExpression(R"(^\s*\d+: [+*]*(\S+) (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))",
                                 QRegularExpression::MultilineOption)
                  .globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        monitors << QStringLiteral("%1 %2x%3+%4+%5")
                        .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4),
                             match.captured(5));
    }
    return monitors;
}

// The configuration as a connection opened now finds it.
std::optional<toolkit::x11::DisplayConfiguration> FreshConfiguration()
{
    const XConnection fresh(XOpenDisplay(nullptr));
    return toolkit::x11::DisplayConfiguration::Capture(fresh.get());
}

QString Text(DisplaySize size)
{
    return QStringLiteral("%1x%2").arg(size.Width).arg(size.Height);
}

int errors_seen_by_test_handler = 0;
int TestHandler(Display*, XErrorEvent*)
{
    ++errors_seen_by_test_handler;
    return 0;
}

// The connection of the test's own windows, one for the whole run: a connection opened after another has closed
// may be given the same window ids, and a window manager still busy with the last test's window would take the
// new one for it.
Display* TestWindowConnection()
{
    static const XConnection connection(XOpenDisplay(nullptr));
    return connection.get();
}

// A window on a connection other than the toolkit's, as the form's window would be before it is shown.
struct TestWindow {
    Display* display = TestWindowConnection();
    Window window = 0;

    TestWindow(unsigned width, unsigned height)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        // The window must exist on the server before the toolkit's own connection, which the server serves in
        // an order of its own, names it.
        XSync(display, False);
    }
    ~TestWindow()
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
};

// The names of the window types `window` carries, once Qt's own connection has sent everything it holds.
// The name the running window manager gives itself (_NET_WM_NAME of its check window); empty without one.
QString RunningManagerName(Display* display)
{
    QString name;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
        count == 1) {
        const auto check = static_cast<Window>(*reinterpret_cast<const long*>(data));
        XFree(data);
        data = nullptr;
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        if (XGetWindowProperty(display, check, XInternAtom(display, "_NET_WM_NAME", False), 0, 16, False, utf8, &type,
                               &format, &count, &remaining, &data) == Success &&
            format == 8) {
            name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return name;
}

// A form whose native window a test can have Qt make anew.
class NativeWindowRemade : public toolkit::TForm {
public:
    using QWidget::create;
    using QWidget::destroy;
};

// The functions and decorations fields of `window`'s Motif hints, as "functions/decorations" in hexadecimal;
// empty without them.
QString MotifHints(Display* display, Window window)
{
    if (const auto* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        XSync(qt->display(), False);
    }
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString hints;
    if (XGetWindowProperty(display, window, motif, 0, 5, False, motif, &type, &format, &count, &remaining, &data) ==
            Success &&
        format == 32 && count >= 3) {
        const auto* fields = reinterpret_cast<const long*>(data);
        hints = QStringLiteral("%1/%2").arg(fields[1], 0, 16).arg(fields[2], 0, 16);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return hints;
}

QStringList WindowTypes(Display* display, Window window)
{
    if (const auto* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        XSync(qt->display(), False);
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QStringList names;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM,
                           &type, &format, &count, &remaining, &data) == Success &&
        format == 32) {
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, static_cast<Atom>(atoms[i]));
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return names;
}

bool WindowHasProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                                          AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// The window manager's frame around a mapped client: the ancestor that is a child of the root.
QRect TopLevelFrame(Display* display, Window window)
{
    Window current = window;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) {
            return {};
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            break;
        }
        current = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, current, &attributes);
    return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width);
}

}  // namespace

class DisplayBackendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(toolkit::x11::DisplayReachable(), "no X server on $DISPLAY");
        backend_ = toolkit::CreateX11DisplayBackend();
        QVERIFY(backend_ != nullptr);
        start_size_ = XrandrCurrentSize();
        QVERIFY2(start_size_.Width > 0, "xrandr gave no current size");
    }

    void cleanupTestCase()
    {
        if (backend_ != nullptr) {
            backend_->Restore();
        }
    }

    // Any server.
    void primarySizeMatchesXrandr() { QCOMPARE(Text(backend_->PrimarySize()), Text(start_size_)); }

    void displayUnreachableWithoutServer()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":32000");
        const bool reachable = toolkit::x11::DisplayReachable();
        const auto unreachable_backend = toolkit::CreateX11DisplayBackend();
        qputenv("DISPLAY", display);
        QVERIFY(!reachable);
        QVERIFY(unreachable_backend == nullptr);
    }

    // A RandR request that the server rejects, inside the trap: recorded, not fatal, and the handler that
    // was installed before is back afterwards and still sees the errors of other connections.
    void errorTrapCatchesRandrErrors()
    {
        const XConnection own(XOpenDisplay(nullptr));
        const XConnection other(XOpenDisplay(nullptr));
        const XErrorHandler before = XSetErrorHandler(&TestHandler);
        errors_seen_by_test_handler = 0;
        {
            toolkit::x11::ErrorTrap trap(own.get());
            QVERIFY(!trap.Caught());
            XRRScreenResources* resources = XRRGetScreenResourcesCurrent(own.get(), DefaultRootWindow(own.get()));
            QVERIFY(resources != nullptr);
            XRRCrtcInfo* info = XRRGetCrtcInfo(own.get(), resources, 0x1fffffff);
            QVERIFY(info == nullptr);
            XRRFreeScreenResources(resources);
            QVERIFY(trap.Caught());

            XRRScreenResources* other_resources =
                XRRGetScreenResourcesCurrent(other.get(), DefaultRootWindow(other.get()));
            XRRGetCrtcInfo(other.get(), other_resources, 0x1fffffff);
            XRRFreeScreenResources(other_resources);
            QCOMPARE(errors_seen_by_test_handler, 1);
        }
        XSelectInput(own.get(), 0x1fffffff, PropertyChangeMask);
        XSync(own.get(), False);
        QCOMPARE(errors_seen_by_test_handler, 2);
        QVERIFY(XSetErrorHandler(before) == &TestHandler);
    }

    // A trap leaves out the syncs that have no request to wait for, and no error goes astray for that: one of a
    // request sent before the trap reaches the handler installed before, one sent after Caught() is still the
    // trap's. On the shared connection, where the traps of the backend, the hints and the frame extents follow
    // one another.
    void errorTrapOnSharedConnection()
    {
        Display* shared = toolkit::x11::SharedConnection();
        QVERIFY(shared != nullptr);
        const auto failingRequest = [shared] { XSelectInput(shared, 0x1fffffff, PropertyChangeMask); };
        const XErrorHandler before = XSetErrorHandler(&TestHandler);
        errors_seen_by_test_handler = 0;
        {
            toolkit::x11::ErrorTrap trap(shared);
            QVERIFY(!trap.Caught());
            failingRequest();
        }
        QCOMPARE(errors_seen_by_test_handler, 0);
        failingRequest();
        {
            toolkit::x11::ErrorTrap trap(shared);
            QVERIFY(!trap.Caught());
        }
        QCOMPARE(errors_seen_by_test_handler, 1);
        {
            toolkit::x11::ErrorTrap trap(shared);
            failingRequest();
            QVERIFY(trap.Caught());
            QVERIFY(trap.Caught());
        }
        QCOMPARE(errors_seen_by_test_handler, 1);
        QVERIFY(XSetErrorHandler(before) == &TestHandler);
    }

    void requestsLeaveErrorHandlerInPlace()
    {
        const XErrorHandler before = XSetErrorHandler(&TestHandler);
        errors_seen_by_test_handler = 0;
        backend_->PrimarySize();
        backend_->RequestSize(1234, 567);
        toolkit::x11::RequestFrameExtents(0x1fffffff);
        toolkit::x11::FrameExtents(0x1fffffff, std::chrono::milliseconds(100));
        QVERIFY(XSetErrorHandler(before) == &TestHandler);
        QCOMPARE(errors_seen_by_test_handler, 0);
    }

    void sizeOutsideModeListIsIgnored_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1234x567") << 1234 << 567;
        QTest::newRow("0x0") << 0 << 0;
        QTest::newRow("65535x65535") << 65535 << 65535;
    }
    void sizeOutsideModeListIsIgnored()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QVERIFY(!XrandrModes().contains(QStringLiteral("%1x%2").arg(width).arg(height)));
        const DisplaySize before = XrandrCurrentSize();
        backend_->RequestSize(width, height);
        QCOMPARE(Text(XrandrCurrentSize()), Text(before));
        QCOMPARE(Text(backend_->PrimarySize()), Text(before));
    }

    void frameExtentsOfMissingWindow()
    {
        const auto started = std::chrono::steady_clock::now();
        toolkit::x11::RequestFrameExtents(0x1fffffff);
        QVERIFY(!toolkit::x11::FrameExtents(0x1fffffff, std::chrono::milliseconds(3000)).has_value());
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::milliseconds(1000));
    }

    // Xorg with the dummy driver: several modes.
    void switchesToListedModes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1600x900") << 1600 << 900;
        QTest::newRow("1366x768") << 1366 << 768;
        QTest::newRow("1600x900 again") << 1600 << 900;
        QTest::newRow("restored to the start size") << -1 << -1;
    }
    void switchesToListedModes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const DisplaySize target = width < 0 ? start_size_ : DisplaySize{width, height};
        QVERIFY2(XrandrModes().contains(Text(target)), qPrintable(Text(target) + " is not a mode of this server"));
        if (width < 0) {
            backend_->Restore();
        } else {
            backend_->RequestSize(target.Width, target.Height);
        }
        QCOMPARE(Text(XrandrCurrentSize()), Text(target));
        QCOMPARE(Text(backend_->PrimarySize()), Text(target));
        // Another connection, opened afterwards, agrees.
        const auto fresh = toolkit::CreateX11DisplayBackend();
        QCOMPARE(Text(fresh->PrimarySize()), Text(target));
    }

    // Xorg with the dummy driver, one output or a second one extended or cloned: the switch changes the primary
    // output and its clones only, and the restore brings every output back as it was.
    void wholeConfigurationComesBack()
    {
        const auto before = FreshConfiguration();
        QVERIFY(before.has_value());
        const QStringList monitors_before = XrandrMonitors();
        QVERIFY(!monitors_before.isEmpty());
        const QString primary_place = monitors_before.first().section('+', 1);
        QStringList monitors_switched;
        for (const QString& monitor : monitors_before) {
            const bool follows = monitor.section('+', 1) == primary_place;
            monitors_switched << (follows ? monitor.section(' ', 0, 0) + " 1600x900+" + primary_place : monitor);
        }

        backend_->RequestSize(1600, 900);
        QCOMPARE(XrandrMonitors(), monitors_switched);
        QCOMPARE(Text(FreshConfiguration()->PrimarySize()), QStringLiteral("1600x900"));
        backend_->Restore();
        QCOMPARE(XrandrMonitors(), monitors_before);
        QVERIFY(FreshConfiguration() == before);
    }

    // The toolkit's long-lived connection captures the screen as a connection opened now finds it, millimetres
    // included, after the backend's own switch and after another client's change of the millimetres alone.
    void sharedConnectionFollowsScreenChanges()
    {
        Display* shared = toolkit::x11::SharedConnection();
        QVERIFY(shared != nullptr);
        const XConnection fresh(XOpenDisplay(nullptr));
        const QString startMm = QStringLiteral("%1x%2")
                                    .arg(DisplayWidthMM(fresh.get(), DefaultScreen(fresh.get())))
                                    .arg(DisplayHeightMM(fresh.get(), DefaultScreen(fresh.get())));
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) == FreshConfiguration());

        backend_->RequestSize(1600, 900);
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) == FreshConfiguration());
        backend_->Restore();
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) == FreshConfiguration());

        QCOMPARE(QProcess::execute("xrandr", {"--fbmm", "123x45"}), 0);
        const auto changed = FreshConfiguration();
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) == changed);
        QCOMPARE(QProcess::execute("xrandr", {"--fbmm", startMm}), 0);
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) != changed);
        QVERIFY(toolkit::x11::DisplayConfiguration::Capture(shared) == FreshConfiguration());
    }

    void qtBackendFollowsScreenAndRequestsNothing()
    {
        const auto qt_backend = toolkit::CreateQtDisplayBackend();
        QCOMPARE(Text(qt_backend->PrimarySize()), Text(XrandrCurrentSize()));
        qt_backend->RequestSize(1600, 900);
        QCOMPARE(Text(XrandrCurrentSize()), Text(start_size_));
        qt_backend->Restore();
        QCOMPARE(Text(XrandrCurrentSize()), Text(start_size_));

        backend_->RequestSize(1600, 900);
        QCOMPARE(Text(XrandrCurrentSize()), QStringLiteral("1600x900"));
        QTRY_COMPARE_WITH_TIMEOUT(Text(qt_backend->PrimarySize()), QStringLiteral("1600x900"), 5000);
        backend_->Restore();
        QTRY_COMPARE_WITH_TIMEOUT(Text(qt_backend->PrimarySize()), Text(start_size_), 5000);
    }

    // The margins announced before the map are the frame the manager then puts around the window, whether they
    // are waited for at once or the answer came while the connection served other requests (the program asks
    // before it builds its controls and switches the display, and takes the answer at the first show).
    void frameExtentsFromWindowManager_data()
    {
        QTest::addColumn<bool>("answeredBeforeCollected");
        QTest::newRow("collected at once") << false;
        QTest::newRow("answered before collected") << true;
    }
    void frameExtentsFromWindowManager()
    {
        QFETCH(bool, answeredBeforeCollected);
        constexpr std::chrono::milliseconds kAnswerWait{3000};
        TestWindow client(400, 300);
        toolkit::x11::RequestFrameExtents(client.window);
        if (answeredBeforeCollected) {
            // The answer is on the window, and the toolkit's connection has read its report while serving
            // another request.
            QTRY_VERIFY_WITH_TIMEOUT(WindowHasProperty(client.display, client.window, "_NET_FRAME_EXTENTS"),
                                     5000);
            backend_->PrimarySize();
        }
        const auto collecting = std::chrono::steady_clock::now();
        const auto extents = toolkit::x11::FrameExtents(client.window, kAnswerWait);
        if (answeredBeforeCollected) {
            // An answer already read is taken at once; one lost on the way would be waited for to the end.
            QVERIFY(std::chrono::steady_clock::now() - collecting < kAnswerWait / 2);
        }
        QVERIFY2(extents.has_value(), "the window manager did not answer _NET_REQUEST_FRAME_EXTENTS");
        qInfo("frame extents: left %d, top %d, right %d, bottom %d", extents->left(), extents->top(), extents->right(),
              extents->bottom());
        QVERIFY(extents->top() > extents->bottom());  // the title bar
        QVERIFY(extents->left() >= 0 && extents->right() >= 0 && extents->bottom() >= 0);

        Display* display = client.display;
        XMapWindow(display, client.window);
        XSync(display, False);
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT((frame = TopLevelFrame(display, client.window)).width() > 400, 5000);
        QCOMPARE(frame.width(), 400 + extents->left() + extents->right());
        QCOMPARE(frame.height(), 300 + extents->top() + extents->bottom());
    }

    // Xvfb: one fixed mode, no window manager.
    void fixedModeIgnoresRequestAndRestore()
    {
        QCOMPARE(XrandrModes(), QStringList{Text(start_size_)});
        const XErrorHandler before = XSetErrorHandler(&TestHandler);
        errors_seen_by_test_handler = 0;
        backend_->RequestSize(1600, 900);
        QCOMPARE(Text(XrandrCurrentSize()), Text(start_size_));
        QCOMPARE(Text(backend_->PrimarySize()), Text(start_size_));
        backend_->Restore();
        QCOMPARE(Text(XrandrCurrentSize()), Text(start_size_));
        QVERIFY(XSetErrorHandler(before) == &TestHandler);
        QCOMPARE(errors_seen_by_test_handler, 0);
    }

    // The form's window is a tool window whether it stays on top from before its native window was made or from
    // after, when Qt writes the window's type anew, and after Qt has set its flags again by itself, also with the
    // minimise and maximise buttons, or made its native window anew: a utility window, under openbox and xfwm4 a
    // toolbar first, that can be moved and closed and nothing else, with a border and a title bar with its menu and
    // neither resize handles nor minimise or maximise buttons.
    void formWindowIsToolWindow_data()
    {
        QTest::addColumn<bool>("stayOnTopAfterWindow");
        QTest::addColumn<int>("rewrite");  // 0: none; 1: Qt sets the flags again, 2: with minimise and maximise;
                                           // 3: Qt makes the native window anew
        QTest::newRow("stay on top before the window") << false << 0;
        QTest::newRow("stay on top after the window") << true << 0;
        QTest::newRow("flags set again by Qt") << false << 1;
        QTest::newRow("flags set again with minimise and maximise") << false << 2;
        QTest::newRow("native window made anew") << false << 3;
    }
    void formWindowIsToolWindow()
    {
        QFETCH(bool, stayOnTopAfterWindow);
        QFETCH(int, rewrite);
        NativeWindowRemade form;
        if (!stayOnTopAfterWindow) {
            form.SetStayOnTop(true);
        }
        form.HandleNeeded();
        if (stayOnTopAfterWindow) {
            form.SetStayOnTop(true);
        }
        if (rewrite == 1 || rewrite == 2) {
            const Qt::WindowFlags flags = form.windowHandle()->flags();
            form.windowHandle()->setFlags(flags & ~Qt::WindowStaysOnTopHint);
            form.windowHandle()->setFlags(rewrite == 2 ? flags | Qt::WindowMinMaxButtonsHint : flags);
        } else if (rewrite == 3) {
            form.destroy();
            form.create();
        }
        const XConnection own(XOpenDisplay(nullptr));
        const QString manager = RunningManagerName(own.get());
        const QStringList expected = manager == "Openbox" || manager == "Xfwm4"
            ? QStringList{"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_UTILITY"}
            : QStringList{"_NET_WM_WINDOW_TYPE_UTILITY"};
        QTRY_COMPARE_WITH_TIMEOUT(WindowTypes(own.get(), form.winId()), expected, 2000);
        // Motif's MWM_FUNC_MOVE | MWM_FUNC_CLOSE, and MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU.
        QTRY_COMPARE_WITH_TIMEOUT(MotifHints(own.get(), form.winId()), QStringLiteral("24/1a"), 2000);
    }

    // Nobody would answer: nothing is asked, and nothing waited for.
    void frameExtentsWithoutWindowManager()
    {
        constexpr std::chrono::milliseconds kAnswerWait{700};
        TestWindow client(400, 300);
        const auto started = std::chrono::steady_clock::now();
        toolkit::x11::RequestFrameExtents(client.window);
        QVERIFY(!toolkit::x11::FrameExtents(client.window, kAnswerWait).has_value());
        // A wait for an answer would last to its end.
        QVERIFY(std::chrono::steady_clock::now() - started < kAnswerWait / 2);
    }

private:
    std::unique_ptr<toolkit::DisplayBackend> backend_;
    DisplaySize start_size_;
};

QTEST_MAIN(DisplayBackendTest)
#include "test_display_backends.moc"
