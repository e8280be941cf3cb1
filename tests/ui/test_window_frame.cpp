// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frame offscreen: start-up and end with the display switch, close semantics, the key preview,
// page navigation with the marker, and the message box.
#include "lab_window_fixture.h"

#include "toolkit/application/message_box.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <optional>

using namespace lab_test;

namespace {

// A style that, like some desktops' own, puts stock icons on the buttons of dialogs.
class DialogButtonIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Overrides a single hint and passes the rest to the base style, so a box drawn with it
    // differs from a plain one in its button icons alone.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The window states, sizes and raises a widget goes through, as its events tell them.
class WindowChanges : public QObject {
public:
    // The filter sees each event before the widget does, so a state or size is recorded even if
    // the widget's own handling undoes it at once. It keeps a bare pointer to the widget and reads
    // it while handling that widget's events.
    explicit WindowChanges(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }

    QList<Qt::WindowStates> States;
    QList<QSize> Sizes;  // [px]
    int Raises = 0;
    qint64 ShortestRaiseGap = std::numeric_limits<qint64>::max();  // [ms] between two raises

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            States << widget_->windowState();
        else if (event->type() == QEvent::Resize)
            Sizes << static_cast<QResizeEvent*>(event)->size();
        else if (event->type() == QEvent::ZOrderChange) {
            if (Raises++ > 0)
                ShortestRaiseGap = std::min(ShortestRaiseGap, sinceRaise_.restart());
            else
                sinceRaise_.start();
        }
        return false;
    }

private:
    QWidget* widget_;
    QElapsedTimer sinceRaise_;
};

// The application's style for as long as it lives; the one before comes back afterwards.
class StyleInUse {
public:
    // The name is saved rather than the pointer, because QApplication deletes the old style when a
    // new one is set. The initialiser runs before the body, so the name read is still the old
    // style's.
    explicit StyleInUse(QStyle* style) : previous_(QApplication::style()->name()) { QApplication::setStyle(style); }
    ~StyleInUse() { QApplication::setStyle(previous_); }

private:
    QString previous_;
};

}  // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, also when a check has failed, so no window is left for the next
    // start. Tests that have already ended the lab get here without a window.
    void cleanup() { EndLab(); }

    void displayIsSwitchedOnceAtStartAndRestoredAfterHiding_data();
    void displayIsSwitchedOnceAtStartAndRestoredAfterHiding();
    void windowIsCentredByTheLiveScreenSize_data();
    void windowIsCentredByTheLiveScreenSize();
    void scrollBarsOnlyWhenTheClientAreaIsTooSmall();
    void startsOnTheTitlePageWithTheExitButtonFocused();
    void scaledDownWindowKeepsFocusAndKeyPreview();
    void closeDuringAHandlerLetsItFinish();
    void closeBeforeTheLoopShowsNothing();
    void closeBoxEndsTheProgram();
    void escapeClosesAndStillReachesTheFocusedControl();
    void altF4EndsFromAnyControl_data();
    void altF4EndsFromAnyControl();
    void statesAndResizesAreUndone_data();
    void statesAndResizesAreUndone();
    void desktopIsToldBeforeTheShowAndWatchedAfter();
    void clientFollowsTheFrameTheDesktopReports();
    void coveredRaisesAtMostAFewTimesASecond_data();
    void coveredRaisesAtMostAFewTimesASecond();
    void enterOrSpaceOnTheExitButtonEnds_data();
    void enterOrSpaceOnTheExitButtonEnds();
    void keysOfAMessageBoxAreNotPreviewed_data();
    void keysOfAMessageBoxAreNotPreviewed();
    void showPageSetsWidthsAndMarker_data();
    void showPageSetsWidthsAndMarker();
    void messageBoxHasTitleOneButtonNoIcon_data();
    void messageBoxHasTitleOneButtonNoIcon();
    void formFontIsTheSansFace();
};

void WindowFrameTest::displayIsSwitchedOnceAtStartAndRestoredAfterHiding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("full HD") << 1920 << 1080;
    QTest::newRow("already 1600 x 900") << 1600 << 900;
    // The sum is 66816. Cut to 16 bits it would read 1280, narrower than 1600, so a width that
    // passes through a 16-bit type would show here.
    QTest::newRow("wider than 16 bits") << 65536 + 1280 << 1024;
}

void WindowFrameTest::displayIsSwitchedOnceAtStartAndRestoredAfterHiding()
{
    QFETCH(int, width);
    QFETCH(int, height);
    LabWindow* form = StartLab({.Size = {width, height}});
    RecordingDisplay::State& display = LabDisplay();
    // One request in each row, also where the screen already has the wanted size.
    QCOMPARE(display.Requests.size(), 1u);
    QCOMPARE(display.Requests[0].Width, 1600);
    QCOMPARE(display.Requests[0].Height, 900);

    // Starts as false, so the check below also fails if the destroy handler does not run.
    bool hiddenAtRestore = false;
    // Assigning OnDestroy takes the place of the handler set before, so this one has to call
    // restoreDisplay itself. Visibility is read first, because the order is the point: the window
    // is gone from the screen before the display changes back.
    form->OnDestroy = [form, &hiddenAtRestore](QObject* sender) {
        hiddenAtRestore = !form->isVisible();
        form->restoreDisplay(sender);
    };
    EndLab();
    QVERIFY(hiddenAtRestore);
    // The display's record is read after the window has ended. Restoring counts in Restores and
    // adds no request.
    QCOMPARE(display.Requests.size(), 1u);
    QCOMPARE(display.Restores, 1);
    QCOMPARE(labWindow, nullptr);
}

void WindowFrameTest::windowIsCentredByTheLiveScreenSize_data()
{
    QTest::addColumn<bool>("switches");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("workArea");   // [px] what the panels leave; not valid: the whole screen
    QTest::addColumn<int>("framesBelow");  // [px] where the manager keeps every frame below a panel
    QTest::newRow("switched") << true << 1920 << 1080 << QPoint(0, 0) << QSize(1600, 900) << QRect() << 0;
    QTest::newRow("switch fails, larger")
        << false << 1920 << 1080 << QPoint(160, 90) << QSize(1600, 900) << QRect() << 0;
    QTest::newRow("odd difference rounds toward zero")
        << false << 1601 << 903 << QPoint(0, 1) << QSize(1600, 900) << QRect() << 0;
    // A smaller screen gets the whole window, scaled down uniformly and centred on the axis it does not fill.
    QTest::newRow("switch fails, smaller") << false << 1366 << 768 << QPoint(0, 0) << QSize(1365, 768) << QRect() << 0;
    QTest::newRow("switch fails, 4:3 panel")
        << false << 1024 << 768 << QPoint(0, 96) << QSize(1024, 576) << QRect() << 0;
    QTest::newRow("switch fails, narrower only")
        << false << 1440 << 1050 << QPoint(0, 120) << QSize(1440, 810) << QRect() << 0;
    // A smaller panel is scaled into what its task bar leaves, once the window is on view.
    QTest::newRow("switch fails, smaller, task bar along the bottom")
        << false << 1366 << 768 << QPoint(15, 0) << QSize(1336, 752) << QRect(0, 0, 1366, 752) << 0;
    // Switched, but under a panel along the top that no frame may cover, the bottom would be off the screen:
    // the window goes scaled into the rest, once the manager has kept it below the panel.
    QTest::newRow("switched, below a panel no frame may cover")
        << true << 1920 << 1080 << QPoint(24, 27) << QSize(1552, 873) << QRect(0, 27, 1600, 873) << 27;
    QTest::newRow("switched, panel along the top that frames may cover")
        << true << 1920 << 1080 << QPoint(0, 0) << QSize(1600, 900) << QRect(0, 27, 1600, 873) << 0;
}

void WindowFrameTest::windowIsCentredByTheLiveScreenSize()
{
    QFETCH(bool, switches);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QPoint, placed);
    QFETCH(QSize, outer);
    QFETCH(QRect, workArea);
    QFETCH(int, framesBelow);
    LabWindow* form =
        StartLab({.Size = {width, height}, .Switches = switches}, {.WorkArea = workArea, .FramesBelow = framesBelow});
    QTRY_COMPARE(form->frameGeometry().topLeft(), placed);
    QTRY_COMPARE(form->OuterSize(), outer);
    // Scaled at the first show, the client area fills the outer size until the frame is known.
    if (framesBelow == 0)
        QCOMPARE(form->size(), outer);
    // Scaled once, and never larger: however long the desktop is then left alone, nothing changes.
    QTest::qWait(3 * toolkit::PlainDesktopIntegration::kQuietTime.count());
    QCOMPARE(form->frameGeometry(), QRect(placed, outer));
    QVERIFY(form->OuterSize().width() <= 1600 && form->OuterSize().height() <= 900);
    QCOMPARE(form->Client()->size().expandedTo(form->Client()->minimumSize()), form->Client()->size());
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(form->windowTitle(), QStringLiteral("Лабораторные работы "));
}

void WindowFrameTest::scrollBarsOnlyWhenTheClientAreaIsTooSmall()
{
    LabWindow* form = StartLab();
    auto* scroll = form->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // The room the controls need: the exit button ends at 1414 + 160 = 1574, and the pages at 8 +
    // 850 = 858.
    QCOMPARE(form->Client()->minimumSize(), QSize(1574, 858));

    // Both sides fall below the minimum of 1574 x 858, so both bars are due. setFixedSize() moves
    // the size limits as well; a plain resize() would be held to the old ones.
    form->setFixedSize(1500, 800);
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
    QVERIFY(scroll->verticalScrollBar()->isVisible());
}

void WindowFrameTest::startsOnTheTitlePageWithTheExitButtonFocused()
{
    LabWindow* form = StartLab();
    // Focus comes with the window's activation, which arrives as an event, so the check has to
    // wait for it.
    QTRY_COMPARE(QApplication::focusWidget(), form->closeButton);
    QCOMPARE(form->titlePage->width(), 1385);
    QCOMPARE(form->pageMarker->y(), 581);
}

void WindowFrameTest::scaledDownWindowKeepsFocusAndKeyPreview()
{
    LabWindow* form = StartLab({.Size = {1024, 768}, .Switches = false});
    // The geometry stays in unscaled coordinates: 1414 lies beyond the 1024 pixels of the screen,
    // so the scaling happens in the display of the client area and leaves the controls' own
    // positions alone.
    QCOMPARE(form->closeButton->geometry(), QRect(1414, 800, 160, 28));
    // Asks for the focus within the client area, which does not depend on where the application's
    // focus lies.
    QTRY_COMPARE(form->Client()->focusWidget(), form->closeButton);
    QTest::keyClick(form->closeButton, Qt::Key_Escape);
    QVERIFY(toolkit::Application.Terminated());
}

void WindowFrameTest::closeDuringAHandlerLetsItFinish()
{
    LabWindow* form = StartLab();
    RecordingDisplay::State& display = LabDisplay();
    QStringList events;
    // Logs the moment of destruction, to be compared with the end of the handler below.
    form->OnDestroy = [&events, form](QObject* sender) {
        events << QStringLiteral("destroy");
        form->restoreDisplay(sender);
    };
    // A handler that closes the window and then goes on pumping messages, as a flight does.
    QTimer::singleShot(0, form, [&events, form] {
        // The timer fires inside Run(), so the close comes from a running handler. The twenty
        // rounds of messages give an early destruction every chance to happen before the handler
        // ends.
        form->closeLab(form->closeButton);
        for (int step = 0; step < 20; ++step)
            toolkit::Application.ProcessMessages();
        events << QStringLiteral("handler finished");
        QVERIFY(form->isVisible());
    });
    toolkit::Application.Run();
    QCOMPARE(events, QStringList({"handler finished", "destroy"}));
    QCOMPARE(display.Restores, 1);
    QCOMPARE(labWindow, nullptr);
}

void WindowFrameTest::closeBeforeTheLoopShowsNothing()
{
    LabWindow* form = CreateLab();
    RecordingDisplay::State& display = LabDisplay();
    // Starts as true, so a destroy handler that does not run fails the test too.
    bool shownAtDestroy = true;
    form->OnDestroy = [&shownAtDestroy, form](QObject* sender) {
        shownAtDestroy = form->isVisible();
        form->restoreDisplay(sender);
    };
    // The close comes before the loop exists, so Run() has to notice it and return; otherwise the
    // test would hang.
    form->Close();
    toolkit::Application.Run();
    QVERIFY(!shownAtDestroy);
    QCOMPARE(display.Restores, 1);
}

void WindowFrameTest::closeBoxEndsTheProgram()
{
    LabWindow* form = StartLab();
    RecordingDisplay::State& display = LabDisplay();
    // close() returns false because the window refuses Qt's own closing. The program ends through
    // the loop instead, which is why Run() returns and the window is gone afterwards.
    QTimer::singleShot(0, form, [form] { QVERIFY(!form->close()); });
    toolkit::Application.Run();
    QCOMPARE(labWindow, nullptr);
    QCOMPARE(display.Restores, 1);
}

void WindowFrameTest::escapeClosesAndStillReachesTheFocusedControl()
{
    LabWindow* form = StartLab();
    form->showPage(form->experimentPage);
    form->rangeEntry->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->rangeEntry);
    QStringList order;
    // Each wrapper logs the key and then calls the form's own method, so the behaviour under test
    // stays in place.
    form->OnKeyPress = [&order, form](QObject* sender, char32_t& key) {
        order << QStringLiteral("form %1").arg(static_cast<int>(key));
        form->closeOnEscape(sender, key);
    };
    form->rangeEntry->OnKeyPress = [&order, form](QObject* sender, char32_t& key) {
        order << QStringLiteral("entry %1").arg(static_cast<int>(key));
        form->filterRangeKey(sender, key);
    };
    QTest::keyClick(form->rangeEntry, Qt::Key_5);
    QTest::keyClick(form->rangeEntry, Qt::Key_Escape);
    // 53 is the character "5" and 27 is Escape. The form comes first for both keys, and it must
    // leave the key as it is, or the entry would not get 27.
    QCOMPARE(order, QStringList({"form 53", "entry 53", "form 27", "entry 27"}));
    QVERIFY(toolkit::Application.Terminated());
    QCOMPARE(form->rangeEntry->text(), QStringLiteral("5"));
}

// Where no window manager takes Alt+F4 first, the window sees it: it ends the program from any control, and the
// control does not see the key.
void WindowFrameTest::altF4EndsFromAnyControl_data()
{
    QTest::addColumn<bool>("inRangeEntry");
    QTest::addColumn<bool>("windowTakesKey");
    QTest::newRow("exit button") << false << true;
    QTest::newRow("range entry") << true << true;
    // Where the system turns Alt+F4 into a close itself (Windows), a key that reaches the window is not a close.
    QTest::newRow("exit button, the system takes the key") << false << false;
    QTest::newRow("range entry, the system takes the key") << true << false;
}

void WindowFrameTest::altF4EndsFromAnyControl()
{
    QFETCH(bool, inRangeEntry);
    QFETCH(bool, windowTakesKey);
    LabWindow* form = StartLab({}, {.TakesAltF4 = windowTakesKey});
    QWidget* control = form->closeButton;
    if (inRangeEntry) {
        form->showPage(form->experimentPage);
        control = form->rangeEntry;
    }
    control->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control);
    bool previewed = false;
    form->OnKeyPress = [&previewed](QObject*, char32_t&) { previewed = true; };
    QTest::keyClick(control, Qt::Key_F4, Qt::AltModifier);
    QCOMPARE(toolkit::Application.Terminated(), windowTakesKey);
    QVERIFY(!previewed);
    QCOMPARE(form->rangeEntry->text(), QString());
}

// Whatever a window manager or another client does to the window, it comes back as it was: not minimised,
// maximised or full screen, and of its fixed size.
void WindowFrameTest::statesAndResizesAreUndone_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("movedTo");  // [px] where the frame is moved; the state or size is changed otherwise
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << QSize() << QPoint();
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << QSize() << QPoint();
    QTest::newRow("full screen") << int(Qt::WindowFullScreen) << QSize() << QPoint();
    QTest::newRow("resized smaller") << int(Qt::WindowNoState) << QSize(800, 600) << QPoint();
    QTest::newRow("resized larger") << int(Qt::WindowNoState) << QSize(1700, 1000) << QPoint();
    QTest::newRow("moved away") << int(Qt::WindowNoState) << QSize() << QPoint(200, 150);
}

void WindowFrameTest::statesAndResizesAreUndone()
{
    QFETCH(int, state);
    QFETCH(QSize, size);
    QFETCH(QPoint, movedTo);
    LabWindow* form = StartLab();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QSize fixed = form->size();
    QCOMPARE(form->minimumSize(), fixed);
    QCOMPARE(form->maximumSize(), fixed);
    const WindowChanges changes(form);
    // As a window manager does it: past the size limits that Qt keeps to when the program itself resizes.
    if (size.isValid())
        form->windowHandle()->resize(size);
    else if (!movedTo.isNull())
        form->windowHandle()->setFramePosition(movedTo);
    else
        form->windowHandle()->setWindowStates(Qt::WindowStates(state));
    QTRY_VERIFY(size.isValid()          ? changes.Sizes.contains(size)
                    : !movedTo.isNull() ? form->frameGeometry().topLeft() == movedTo
                                        : changes.States.contains(Qt::WindowStates(state)));
    QTRY_COMPARE(form->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(form->size(), fixed);
    QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(0, 0));
    QVERIFY(form->isVisible());
}

// The desktop learns what the window is before it shows, is asked to put it over the display, and is watched for
// what happens to it from the show on; later starts learn of the window once it is on view.
void WindowFrameTest::desktopIsToldBeforeTheShowAndWatchedAfter()
{
    CreateLab();
    RecordingDesktop::State& desktop = LabDesktop();
    QVERIFY(desktop.Descriptions >= 1);
    QCOMPARE(desktop.Places.size(), 0u);
    QTimer::singleShot(0, labWindow, [] { labWindow->Close(); });
    toolkit::Application.Run();
    QCOMPARE(desktop.DescribedShown, 0);
    QCOMPARE(desktop.Places.size(), 1u);
    QCOMPARE(desktop.Places[0], QPoint(0, 0));
    QCOMPARE(desktop.KeepAbove, std::optional<bool>(true));
    QCOMPARE(desktop.Announced, 1);
    QVERIFY(desktop.ShownWhenAnnounced);
}

// A manager may give the window a new frame without moving its client, and Qt then goes on measuring the old
// one: the client area takes what the desktop reports (mutter's second, smaller title bar).
void WindowFrameTest::clientFollowsTheFrameTheDesktopReports()
{
    LabWindow* form = StartLab();
    const QSize whole = form->size();
    LabDesktop().Frame = QMargins(0, 35, 0, 0);
    emit toolkit::Desktop().FrameChanged();
    QTRY_COMPARE(form->size(), whole.shrunkBy(QMargins(0, 35, 0, 0)));
}

// Each time an ordinary window comes over it the window raises itself, but however often that is, no more
// than four times a second (a window that raises itself over every other would otherwise fight it at full
// speed); never over one of its own message boxes. Drawn scaled, its client area is a window of its own, which
// is no message box.
void WindowFrameTest::coveredRaisesAtMostAFewTimesASecond_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<int>("reports");      // how often the desktop reports the window covered
    QTest::addColumn<int>("interval");     // [ms] between two reports
    QTest::addColumn<bool>("messageBox");  // a message box of the program's own is on view
    QTest::addColumn<int>("fewest");       // raises
    QTest::addColumn<int>("most");
    QTest::newRow("covered once") << Panel::Switching << 1 << 0 << false << 1 << 1;
    QTest::newRow("twice, a second apart") << Panel::Switching << 2 << 1000 << false << 2 << 2;
    QTest::newRow("50 times in a second") << Panel::Switching << 50 << 20 << false << 4 << 7;
    QTest::newRow("50 times at once") << Panel::Switching << 50 << 0 << false << 2 << 2;
    QTest::newRow("with a message box on view") << Panel::Switching << 5 << 100 << true << 0 << 0;
    QTest::newRow("drawn scaled, covered once") << Panel::Fixed1366x768 << 1 << 0 << false << 1 << 1;
    QTest::newRow("drawn scaled, with a message box on view") << Panel::Fixed1366x768 << 5 << 100 << true << 0 << 0;
}

void WindowFrameTest::coveredRaisesAtMostAFewTimesASecond()
{
    QFETCH(Panel, panel);
    QFETCH(int, reports);
    QFETCH(int, interval);
    QFETCH(bool, messageBox);
    QFETCH(int, fewest);
    QFETCH(int, most);
    LabWindow* form = StartLabOn(panel);
    QCOMPARE(form->Client()->isWindow(), panel != Panel::Switching);
    std::optional<QMessageBox> box;
    if (messageBox) {
        box.emplace(QMessageBox::NoIcon, QString(), QStringLiteral("Не введен результат!"), QMessageBox::Ok);
        box->show();
    }
    const WindowChanges changes(form);
    for (int report = 0; report < reports; ++report) {
        emit toolkit::Desktop().Covered();
        QTest::qWait(interval);
    }
    // Long enough for a raise held back to be made.
    QTest::qWait(600);
    QVERIFY2(changes.Raises >= fewest && changes.Raises <= most, qPrintable(QString::number(changes.Raises)));
    // At most five a second. The form holds raises back a quarter of a second, on a coarse timer, which may fire
    // up to 5 % early.
    QVERIFY2(changes.ShortestRaiseGap >= 200, qPrintable(QString::number(changes.ShortestRaiseGap)));
}

void WindowFrameTest::enterOrSpaceOnTheExitButtonEnds_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void WindowFrameTest::enterOrSpaceOnTheExitButtonEnds()
{
    QFETCH(int, key);
    LabWindow* form = StartLab();
    QTRY_COMPARE(QApplication::focusWidget(), form->closeButton);
    // keyClick() sends press and release; a Qt button acts on Space at the release, so a press
    // alone would not do.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(toolkit::Application.Terminated());
}

void WindowFrameTest::keysOfAMessageBoxAreNotPreviewed_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void WindowFrameTest::keysOfAMessageBoxAreNotPreviewed()
{
    QFETCH(int, key);
    LabWindow* form = StartLab();
    QStringList previewed;
    // Closes on Escape as well as logging, so a key that leaks from the box shows up both in the
    // list and in Terminated().
    form->OnKeyPress = [&previewed, form](QObject* sender, char32_t& typed) {
        previewed << QString::number(typed);
        form->closeOnEscape(sender, typed);
    };
    // As a pupil does: the keys go to the box's focused widget, its OK button; first a few that do nothing there.
    bool okFocused = false;
    bool openAfterTyping = false;
    bool closedByTheKey = false;
    // Has to be set up before ShowMessage(), which does not return until the box is closed.
    OnceShown(
        []() -> QWidget* {
            // Gives null until the focus lies in a message box, so the keys are not typed too
            // early or into the main window.
            QWidget* focused = QApplication::focusWidget();
            return focused && qobject_cast<QMessageBox*>(focused->window()) ? focused : nullptr;
        },
        [&, key](QWidget* focused) {
            auto* box = static_cast<QMessageBox*>(focused->window());
            okFocused = focused == box->button(QMessageBox::Ok);
            QTest::keyClicks(focused, "5,a");
            openAfterTyping = box->isVisible();
            QTest::keyClick(focused, Qt::Key(key));
            closedByTheKey = !box->isVisible();
            // Closes the box by other means if the key did not, so that ShowMessage() returns and
            // the test fails instead of hanging.
            if (!closedByTheKey)
                box->reject();
        });
    toolkit::ShowMessage(QStringLiteral("Не введен результат!"));
    QVERIFY(okFocused);
    QVERIFY(openAfterTyping);
    QVERIFY(closedByTheKey);
    QCOMPARE(previewed, QStringList());
    QVERIFY(!toolkit::Application.Terminated());
    QVERIFY(form->isVisible());
}

// Sixteen rows, including those from a page to itself, where a second press must change nothing.
void WindowFrameTest::showPageSetsWidthsAndMarker_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            QTest::addRow("GB%d to GB%d", from, to) << from << to;
}

void WindowFrameTest::showPageSetsWidthsAndMarker()
{
    QFETCH(int, from);
    QFETCH(int, to);
    LabWindow* form = StartLab();
    // Both arrays and the marker's rows share one order, so an index means the same page in all
    // three. It is not the Tab order.
    toolkit::TButton* const buttons[] = {form->titlePageButton, form->theoryPageButton, form->experimentPageButton,
                                         form->questionsPageButton};
    toolkit::TGroupBox* const pages[] = {form->titlePage, form->theoryPage, form->experimentPage, form->questionsPage};
    QTest::mouseClick(buttons[from], Qt::LeftButton);
    QTest::mouseClick(buttons[to], Qt::LeftButton);
    for (int page = 0; page < 4; ++page) {
        // A page is put away by its width alone; height and position stay the same for shown and
        // hidden pages.
        QCOMPARE(pages[page]->width(), page == to ? 1385 : 0);
        QCOMPARE(pages[page]->height(), 850);
        QCOMPARE(pages[page]->pos(), QPoint(8, 8));
    }
    // The marker moves 40 pixels per button: for the experiment page, index 2, it stands at 581 +
    // 80 = 661.
    QCOMPARE(form->pageMarker->pos(), QPoint(1401, 581 + 40 * to));
    QTest::mouseClick(form->closeButton, Qt::LeftButton);
    QCOMPARE(form->pageMarker->pos(), QPoint(1401, 581 + 40 * to));
}

void WindowFrameTest::messageBoxHasTitleOneButtonNoIcon_data()
{
    QTest::addColumn<bool>("buttonIconStyle");
    QTest::newRow("the platform's style") << false;
    QTest::newRow("a style with icons on dialog buttons") << true;
}

void WindowFrameTest::messageBoxHasTitleOneButtonNoIcon()
{
    QFETCH(bool, buttonIconStyle);
    StartLab();
    // Stays empty in the first row. In the second it lives to the end of the function, so the old
    // style is back before cleanup() ends the lab.
    std::optional<StyleInUse> style;
    if (buttonIconStyle) {
        style.emplace(new DialogButtonIconStyle(QApplication::style()->name()));
        // A control: an ordinary box must show an icon under this style, or its absence from the
        // program's box would prove nothing.
        const QMessageBox plain(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
        QVERIFY2(!plain.button(QMessageBox::Ok)->icon().isNull(), "the style puts no icon on an OK button");
    }
    SeenMessageBox seen;
    // Queued first, because ShowMessage() blocks until the box is answered.
    AnswerNextMessageBox(seen);
    toolkit::ShowMessage(QStringLiteral("Не установлен угол бросания!"));
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Title, QStringLiteral("window_frame_tests"));
    QCOMPARE(seen.Text, QStringLiteral("Не установлен угол бросания!"));
    QCOMPARE(seen.Icon, QMessageBox::NoIcon);
    QCOMPARE(seen.ButtonCount, 1);
    QVERIFY(!seen.OkButtonHasIcon);
    // Whatever else the machine has: a face of its own would be fontconfig's first guess, monospace on some.
    QCOMPARE(seen.TextFace, QStringLiteral("Liberation Sans"));
    // Checked apart from the text, since Qt can give a class of widgets a font of its own.
    QCOMPARE(seen.ButtonFace, QStringLiteral("Liberation Sans"));
}

void WindowFrameTest::formFontIsTheSansFace()
{
    LabWindow* form = StartLab();
    // QFontInfo tells the face really in use, while font() would just repeat the one asked for,
    // even after a fallback.
    QCOMPARE(QFontInfo(form->font()).family(), QStringLiteral("Liberation Sans"));
    // pixelSize() is -1 for a font sized in points, so this also shows that the size is set in
    // pixels.
    QCOMPARE(form->font().pixelSize(), 11);
}

QTEST_MAIN(WindowFrameTest)
#include "test_window_frame.moc"
