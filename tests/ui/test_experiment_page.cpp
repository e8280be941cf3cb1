// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment page offscreen: the angle choice with its arrow, the throw and its trace on the see-through
// overlay, the reset, the range entry (typed, committed by an input method, dropped, its context menu) with its
// check, what happens when the pupil acts during a flight, and the paced flight's time and cost.
#include "lab_window_fixture.h"

#include "model/throw_model.h"
#include "toolkit/values/colors.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTranslator>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

using namespace lab_test;

namespace {

// Indexed by the radio group's ItemIndex, so the order must match the items on the page: index 2
// is 45 degrees. With nothing chosen ItemIndex is -1, which must not be used here.
constexpr int kAngles[] = {15, 30, 45, 60, 75};                   // [deg] by item index
// In the 45 degree flight the first step puts the ball at x 95, one pixel left of this rest place.
// Step 0 therefore already moves the ball and gives a move event, which the step counts below rely
// on.
constexpr QPoint kBallRest{96, 575};                              // [px] on the page
// The overlay measures 1000 by 500, so it covers page rows 80 to 579. The chart's ground line,
// overlay row 500, falls on page row 580, just outside the bitmap.
constexpr QPoint kOverlayOrigin{100, 80};                         // [px]: overlay point (0, 0) on the page
// It lies left of the overlay, whose first column is 100, so no trace can change the colour that
// init() samples here.
constexpr QPoint kEmptyPagePoint{50, 300};                        // [px]: nothing but the page's background is there
constexpr std::chrono::duration<double> kDisplayFrame{1.0 / 60};  // [s] of a 60 Hz display

using Clock = std::chrono::steady_clock;

// Gives the model's steps as a vector because the tests look them up by step number, count them
// and read the last one. The tests compare the page with this list, so it is computed from the
// same angle that was chosen.
std::vector<model::ThrowStep> FlightOf(int angle)
{
    std::vector<model::ThrowStep> steps;
    for (const model::ThrowStep& step : model::ThrowFlight(angle))
        steps.push_back(step);
    return steps;
}

// The first point of the overlay, every `step`-th row and column of it, where the page does not show the colour
// `expected` gives for that overlay point (none: not compared); page points that the boxes `covering` (the
// components lying above or below the overlay) take in are left out. `compared` counts the points compared.
std::optional<QPoint> FirstOverlayPointAmiss(const QImage& page, std::initializer_list<QRect> covering, int step,
                                             const std::function<std::optional<QColor>(QPoint)>& expected,
                                             int* compared = nullptr)
{
    // Walks the whole 1000 by 500 overlay. A `step` of 9 looks at 56 rows of 112 points, 6272 in
    // all, while a step of 1 looks at all 500000.
    for (int y = 0; y < 500; y += step)
        for (int x = 0; x < 1000; x += step) {
            const QPoint onPage = kOverlayOrigin + QPoint(x, y);
            // The boxes are in page coordinates, like the geometry of the page's components, so
            // the test uses the translated point and not the overlay's own.
            if (std::any_of(covering.begin(), covering.end(), [onPage](const QRect& r) { return r.contains(onPage); }))
                continue;
            const std::optional<QColor> colour = expected(QPoint(x, y));
            if (!colour)
                continue;
            if (page.pixelColor(onPage) != *colour)
                return QPoint(x, y);
            // Counts matching points only: covered points, points without an expected colour and
            // the one that fails are left out. A caller can thus prove that the comparison did not
            // pass merely by skipping nearly everything.
            if (compared != nullptr)
                ++*compared;
        }
    return std::nullopt;
}

// Says where the page shows what it should not.
QByteArray Amiss(const std::optional<QPoint>& point)
{
    // Callers build this text along with their check even when it holds, so a missing point has to
    // be accepted and gives an empty text.
    return point ? QStringLiteral("overlay point %1,%2").arg(point->x()).arg(point->y()).toUtf8() : QByteArray();
}

// Clicks a quarter of the way in from the left, because a radio button reacts to its indicator and
// text, and these may end before the middle of a wide item. Returns whether the group then reports
// the item, so callers wrap it in QVERIFY.
bool ChooseAngle(TmainForm* form, int index)
{
    QRadioButton* item = form->RadioGroup1->Item(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() / 4, item->height() / 2));
    return form->RadioGroup1->ItemIndex() == index;
}

// The click is delivered synchronously and the form pumps messages while the ball flies, so this
// returns when the flight is over. Anything that has to happen during the flight must be set up
// before the call. Pressed while another flight runs, it returns without moving the ball.
void Throw(TmainForm* form)
{
    QTest::mouseClick(form->SB1, Qt::LeftButton);
}

// Returns a reference to the picture's own pixels, not a snapshot. A test that wants to compare
// before and after has to take a copy.
const QImage& Overlay(TmainForm* form)
{
    return form->Img_1->Picture().Graphic()->Pixels();
}

// Relies on the ball advancing one pixel per step, so its column gives the step number. With the
// first step at x 95, a ball at x 495 is step 400, and its row must be that step's BallTop. A
// column before the first step or past the last is not on the path.
bool OnPath(const std::vector<model::ThrowStep>& flight, QPoint ball)
{
    const int index = ball.x() - flight.front().BallLeft;
    return index >= 0 && index < static_cast<int>(flight.size()) && flight[index].BallTop == ball.y();
}

// Runs `tick` on every pass of the message pump, and so between the steps of a running flight, until it
// returns false.
void OnEveryPass(std::function<bool()> tick)
{
    // The timer has no parent and deletes itself once `tick` returns false, so it can outlive the
    // function that starts it. A `tick` that captures a test's locals by reference must therefore
    // have returned false before that test ends.
    auto* timer = new QTimer;
    // A zero interval makes the timer fire whenever the event loop has handled what was waiting,
    // with no real time spent. That lets a test act between two steps of a flight that is not
    // paced.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tick = std::move(tick)] {
        if (!tick()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Counts the events of one type that a widget receives.
class EventCounter : public QObject {
public:
    // The filter is installed for the counter's lifetime; Qt drops it when either object is
    // destroyed. Counting starts here, so the counter must be created after the set-up moves and
    // before the action under test.
    EventCounter(QWidget* widget, QEvent::Type type) : type_(type) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++Count;
        // False passes the event on, so the widget still handles it and behaves as it would
        // without the counter.
        return false;
    }

private:
    QEvent::Type type_;
};

// The horizontal extent of the pixels of an entry's grab drawn in (or anti-aliased from) a text colour on white.
std::pair<int, int> TextColumns(const QImage& image, const QColor& text)
{
    // These starting values make an image without matching pixels return the pair (width, -1). Its
    // right end lies left of its left end, so the callers' checks fail on missing text.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Text edges are blended with white, which raises the other two channels equally. A
            // pixel of (127, 191, 127) counts as green since 191 > 127 + 20, while a grey (127,
            // 127, 127) or plain white does not. The margin of 20 leaves out the faintest edge
            // pixels.
            const bool green = pixel.red() == pixel.blue() && pixel.green() > pixel.red() + 20;
            const bool red = pixel.green() == pixel.blue() && pixel.red() > pixel.green() + 20;
            // Any colour other than clGreen is measured as red, so this helper serves the two
            // verdict colours and no others.
            if (text == toolkit::clGreen ? green : red) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return {left, right};
}

// Complements TextColumns, which accepts any shade of green or red: here at least one pixel must
// have precisely the requested colour, unblended.
bool HasExactColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

// Notes the column of the ball and the moment of each event of one type it receives (a move: each step it
// shows; a paint: each time it is put on the screen), and runs `onEvent` with the event's index.
class StepRecorder : public QObject {
public:
    StepRecorder(QWidget* ball, QEvent::Type type, std::function<void(int)> onEvent)
        : type_(type)
        , onEvent_(std::move(onEvent))
    {
        // Recording begins at once, so the recorder has to exist before the throw for its event
        // index to equal the step number.
        ball->installEventFilter(this);
    }
    // Runs parallel to Times: entry i of both belongs to the same event. The column stands for the
    // step, since the ball moves one pixel per step.
    std::vector<int> Columns;  // [px]
    std::vector<Clock::time_point> Times;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_) {
            Times.push_back(Clock::now());
            // Qt sends a move event after the widget has taken its new position, so x() is already
            // the column of the step being recorded.
            Columns.push_back(static_cast<QWidget*>(watched)->x());
            // Called last, when both lists hold the event, so the callback may read them. The
            // index passed is the new last one, 0 for the first event.
            onEvent_(static_cast<int>(Times.size()) - 1);
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(int)> onEvent_;
};

// Drags a text from another program over `target` and drops it there, as the platform delivers it: to the
// window, which looks for a widget under the pointer that takes drops. Returns whether one took the drag.
bool DropText(QWidget* target, const QString& text)
{
    // Going through the window exercises Qt's own search for a drop target. Events sent straight
    // to the entry would skip that search and could not show that the entry refuses drops.
    QWindow* window = target->window()->windowHandle();
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // Without a widget that accepts the drag there is nothing to move over or drop on, so the move
    // and drop events are not sent.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return true;
}

// What an input method sends to the focused control: the composition on view, then the text it commits,
// replacing `replaced` characters before the caret.
void CommitText(const QString& composing, const QString& committed, int replaced)
{
    // The composition is sent as its own event first, as preedit text that is not yet part of the
    // entry's content. An empty `composing` skips this stage and commits directly.
    if (!composing.isEmpty()) {
        QInputMethodEvent composition(composing, {});
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composition);
    }
    QInputMethodEvent commit;
    // The start is counted from the caret, so -replaced with length `replaced` takes the
    // characters just before it. With "85", the caret at the end and one character replaced by a
    // full stop, the 5 goes and the result is "8,". Zero removes nothing.
    commit.setCommitString(committed, -replaced, replaced);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
}

}  // namespace

class ExperimentPageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function, and again for each row of its data
    // table, so every row starts with a fresh window. A slot ending in _data fills the table for
    // the test of the same name.
    void init();
    void cleanup();

    void startsWithNothingChosenAndTheVerdictHidden();
    void arrowStandsOnTheChartOrigin_data();
    void arrowStandsOnTheChartOrigin();
    void throwEndsWhereTheModelSaysAndLeavesItsTrace_data();
    void throwEndsWhereTheModelSaysAndLeavesItsTrace();
    void twoThrowsLeaveBothTracesAndTheBackgroundShowsThrough();
    void choosingTheChosenItemAgainKeepsTheBall();
    void resetClearsThePageButKeepsTheEntryColour();
    void throwWithoutAngleOnlyReports_data();
    void throwWithoutAngleOnlyReports();
    void checkShowsItsVerdict_data();
    void checkShowsItsVerdict();
    void checkOfAnEmptyEntryOnlyReports_data();
    void checkOfAnEmptyEntryOnlyReports();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void textReachesTheEntryFiltered_data();
    void textReachesTheEntryFiltered();
    void contextMenuIsInRussian();
    void speedButtonsTakeNoFocus();
    void resetDuringAFlight();
    void angleChoiceDuringAFlight();
    void pageSwitchDuringAFlight();
    void closeDuringAFlightEndsAfterItsLastStep();
    void throwPressDuringAFlightIsIgnored();
    void messageBoxDuringAFlightHoldsIt();
    void pacedFlightLastsItsTimeAndShowsItsStepsFrameByFrame();
    void pacedFlightGoesOnAtItsPaceAfterAMessageBox();

private:
    // Set by init() for each test. The test that closes the program ends with the form destroyed,
    // so this must not be used after that point there.
    TmainForm* form_ = nullptr;
    // The page's background as grabbed, and so the colour expected wherever the overlay is
    // see-through.
    QColor pageColour_;
};

void ExperimentPageTest::init()
{
    // The window is started anew and the experiment page opened by its button. The width check
    // confirms that the page has unfolded; grabs of a page still folded to zero width would tell
    // nothing.
    form_ = StartLab();
    QTest::mouseClick(form_->Btn_exp, Qt::LeftButton);
    QCOMPARE(form_->GB2->width(), 1385);
    pageColour_ = Grab(form_->GB2).pixelColor(kEmptyPagePoint);
    // Blue is the overlay's see-through colour. If the page itself were blue, an overlay drawn
    // opaquely would look the same as a transparent one and the comparisons would prove nothing.
    QVERIFY(pageColour_ != toolkit::clBlue);
}

void ExperimentPageTest::cleanup()
{
    // Pacing belongs to the global application object and would carry over into the next test. It
    // is switched off here and not at the end of the paced tests, because a failing QCOMPARE or
    // QVERIFY returns from the test at once.
    toolkit::Application.SetPacing(false);
    EndLab();
}

void ExperimentPageTest::startsWithNothingChosenAndTheVerdictHidden()
{
    QCOMPARE(form_->RadioGroup1->ItemIndex(), -1);
    for (int index = 0; index < 5; ++index)
        QVERIFY(!form_->RadioGroup1->Item(index)->isChecked());
    QVERIFY(form_->Edit_prov->isHidden());
    QCOMPARE(form_->Img_shar->pos(), kBallRest);
    QVERIFY(form_->Img_vek->Picture().Empty());
    QCOMPARE(Overlay(form_).size(), QSize(1000, 500));
    // The bitmap itself is blue all over, while the grab below must show the page's colour at the
    // same points. Together the two prove that blue is left out when the overlay is painted.
    for (int y = 0; y < 500; y += 9)
        for (int x = 0; x < 1000; x += 9)
            QCOMPARE(Overlay(form_).pixelColor(x, y), toolkit::clBlue);
    const std::optional<QPoint> amiss =
        FirstOverlayPointAmiss(Grab(form_->GB2),
                               {form_->Label20->geometry(), form_->Label23->geometry(), form_->Img_shar->geometry()}, 9,
                               [this](QPoint) { return pageColour_; });
    QVERIFY2(!amiss, Amiss(amiss));
}

void ExperimentPageTest::arrowStandsOnTheChartOrigin_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top");
    // In each row top plus height is 581, for example 552 + 29 and 478 + 103, so each arrow's
    // lowest row is 580, the chart's ground line. Complementary angles have width and height
    // swapped.
    QTest::newRow("15") << 0 << QSize(103, 29) << 552;
    QTest::newRow("30") << 1 << QSize(93, 54) << 527;
    QTest::newRow("45") << 2 << QSize(76, 76) << 505;
    QTest::newRow("60") << 3 << QSize(55, 93) << 488;
    QTest::newRow("75") << 4 << QSize(29, 103) << 478;
}

void ExperimentPageTest::arrowStandsOnTheChartOrigin()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(int, top);
    // Coming from another angle proves that the arrow's size follows the picture both ways.
    QVERIFY(ChooseAngle(form_, (index + 2) % 5));
    QVERIFY(ChooseAngle(form_, index));
    QCOMPARE(form_->SelectedAngle, kAngles[index]);
    QCOMPARE(form_->Img_vek->size(), size);
    QCOMPARE(form_->Img_vek->pos(), QPoint(100, top));
    // QRect's bottom is top + height - 1, so 552 and 29 give 580. The origin stays fixed while the
    // top moves with the arrow's height.
    QCOMPARE(form_->Img_vek->geometry().bottomLeft(), QPoint(100, 580));

    // The dark red pixels on the page are the arrow's, from the origin up to its upper-right corner. The ball at
    // rest covers the arrow's foot, so it is out of the way while the page is grabbed.
    form_->Img_shar->hide();
    const QImage page = Grab(form_->GB2);
    form_->Img_shar->show();
    // Starts as a null rectangle. Uniting it with one-pixel rectangles grows it to the bounding
    // box of the matching pixels, and it stays empty when none match.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 60 && pixel.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY2(!red.isEmpty(), "no arrow on the page");
    // Red anywhere outside the arrow's box would stretch the bounding box beyond it, so this also
    // rules out leftovers of the previous, differently sized arrow.
    QVERIFY(form_->Img_vek->geometry().contains(red));
    QVERIFY2(red.left() <= 102 && red.bottom() >= 578,
             qPrintable(QString("arrow starts at %1,%2").arg(red.left()).arg(red.bottom())));
    // The tip may miss the box's corner by up to 3 pixels. For 15 degrees the box's last column is
    // 100 + 103 - 1 = 202, and red has to reach at least 199.
    QVERIFY(red.right() >= 100 + size.width() - 4 && red.top() <= top + 3);
}

void ExperimentPageTest::throwEndsWhereTheModelSaysAndLeavesItsTrace_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("end");
    // Complementary angles carry equally far: 15 and 75 both end at x 595, 30 and 60 at x 945. The
    // rows are fixed numbers as well, so a change in the model shows up here even if page and
    // model still agree.
    QTest::newRow("15") << 0 << QPoint(595, 574);
    QTest::newRow("30") << 1 << QPoint(945, 575);
    QTest::newRow("45") << 2 << QPoint(1095, 573);
    QTest::newRow("60") << 3 << QPoint(945, 575);
    QTest::newRow("75") << 4 << QPoint(595, 575);
}

void ExperimentPageTest::throwEndsWhereTheModelSaysAndLeavesItsTrace()
{
    QFETCH(int, index);
    QFETCH(QPoint, end);
    QVERIFY(ChooseAngle(form_, index));
    const std::vector<model::ThrowStep> flight = FlightOf(kAngles[index]);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    Throw(form_);
    // One move for each step of the model: a skipped step would lower the count, and an extra
    // move, such as a return to rest, would raise it.
    QCOMPARE(moves.Count, static_cast<int>(flight.size()));
    QCOMPARE(form_->Img_shar->pos(), end);
    QCOMPARE(form_->Img_shar->pos(), QPoint(flight.back().BallLeft, flight.back().BallTop));

    // Every step's start point inside the overlay is black, on the bitmap and on the page; every black pixel
    // lies on some step's segment, so nothing is drawn below the overlay's last row at ground level.
    const QImage& overlay = Overlay(form_);
    const QImage page = Grab(form_->GB2);
    // Both components lie above the overlay and hide parts of the trace, so a hidden trace point
    // is checked on the bitmap but not on the grabbed page.
    const QRect above[] = {form_->Img_shar->geometry(), form_->Label20->geometry()};
    for (const model::ThrowStep& step : flight) {
        const QPoint from(step.TraceFrom.X, step.TraceFrom.Y);
        // A start point at ground level has row 500, one past the bitmap's last row 499, so it has
        // no pixel to check.
        if (!overlay.rect().contains(from))
            continue;
        QCOMPARE(overlay.pixelColor(from), toolkit::clBlack);
        const QPoint onPage = kOverlayOrigin + from;
        if (!above[0].contains(onPage) && !above[1].contains(onPage))
            QCOMPARE(page.pixelColor(onPage), toolkit::clBlack);
    }
    int black = 0;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x) {
            if (overlay.pixelColor(x, y) == toolkit::clBlue)
                continue;
            QCOMPARE(overlay.pixelColor(x, y), toolkit::clBlack);
            ++black;
            // Takes the bounding box of the step's two end points as its segment. This works
            // because a step is narrow; the black pixels of a steep step may fill any row between
            // its ends.
            const bool onASegment = std::any_of(flight.begin(), flight.end(), [x, y](const model::ThrowStep& s) {
                return x >= std::min(s.TraceFrom.X, s.TraceTo.X) && x <= std::max(s.TraceFrom.X, s.TraceTo.X) &&
                    y >= std::min(s.TraceFrom.Y, s.TraceTo.Y) && y <= std::max(s.TraceFrom.Y, s.TraceTo.Y);
            });
            QVERIFY2(onASegment, qPrintable(QString("stray pixel %1,%2").arg(x).arg(y)));
        }
    // Guards the loop above, which would also pass on an overlay with hardly any trace. For a
    // flight of 1001 steps at least 901 black pixels are needed.
    QVERIFY(black >= 0.9 * flight.size());
    QCOMPARE(overlay.pixelColor(0, 499), toolkit::clBlue);
}

void ExperimentPageTest::twoThrowsLeaveBothTracesAndTheBackgroundShowsThrough()
{
    QVERIFY(ChooseAngle(form_, 0));
    Throw(form_);
    QVERIFY(ChooseAngle(form_, 3));
    // Choosing another angle brings the ball back to rest but leaves the first trace, which the
    // checks after the second throw depend on.
    QCOMPARE(form_->Img_shar->pos(), kBallRest);
    Throw(form_);
    const QImage& overlay = Overlay(form_);
    for (const int angle : {15, 60})
        for (const model::ThrowStep& step : FlightOf(angle))
            if (step.Index > 0 && step.TraceFrom.Y < 500)
                QCOMPARE(overlay.pixelColor(step.TraceFrom.X, step.TraceFrom.Y), toolkit::clBlack);
    QCOMPARE(overlay.pixelColor(0, 499), toolkit::clBlue);

    // Blue overlay pixels show the page below, black ones show black, wherever nothing lies above the overlay
    // (the ball, a label) or below it (the arrow).
    int seen = 0;
    const std::optional<QPoint> amiss = FirstOverlayPointAmiss(
        Grab(form_->GB2),
        {form_->Img_shar->geometry(), form_->Label20->geometry(), form_->Label23->geometry(),
         form_->Img_vek->geometry()},
        1,
        [&](QPoint point) -> std::optional<QColor> {
            // Every trace pixel is compared, as the traces are thin and a sample could miss faults
            // in them.
            if (overlay.pixelColor(point) == toolkit::clBlack)
                return toolkit::clBlack;
            // Takes one background point in five along diagonals, so neighbouring rows test
            // different columns. The others are reported as not to be compared.
            if ((point.x() + point.y()) % 5 != 0)
                return std::nullopt;
            return pageColour_;
        },
        &seen);
    QVERIFY2(!amiss, Amiss(amiss));
    // A fifth of the 500000 points makes 100000. The threshold leaves room for those hidden by the
    // ball, the labels and the arrow's box.
    QVERIFY(seen > 90000);
}

void ExperimentPageTest::choosingTheChosenItemAgainKeepsTheBall()
{
    QVERIFY(ChooseAngle(form_, 2));
    Throw(form_);
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
    // A click on the item that is already chosen is not a new choice, so the ball stays where it
    // landed. The click on index 1 afterwards shows that a real change still sends it back.
    QVERIFY(ChooseAngle(form_, 2));
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
    QVERIFY(ChooseAngle(form_, 1));
    QCOMPARE(form_->Img_shar->pos(), kBallRest);
}

void ExperimentPageTest::resetClearsThePageButKeepsTheEntryColour()
{
    QVERIFY(ChooseAngle(form_, 1));
    Throw(form_);
    // A wrong answer for 30 degrees, where 8,5 is expected, so that the check leaves the entry red
    // and the verdict on view for the reset to deal with.
    QTest::keyClicks(form_->Edit_d, "8,6");
    QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
    QCOMPARE(form_->Edit_d->FontColor(), toolkit::clRed);
    QVERIFY(form_->Edit_prov->isVisible());
    const QSize arrowSize = form_->Img_vek->size();
    const QPoint arrowPos = form_->Img_vek->pos();

    QTest::mouseClick(form_->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form_->Img_shar->pos(), kBallRest);
    QVERIFY(form_->Img_vek->Picture().Empty());
    // The reset empties the arrow's picture but not its box: size and position stay those of the
    // last angle until another one is chosen.
    QCOMPARE(form_->Img_vek->size(), arrowSize);
    QCOMPARE(form_->Img_vek->pos(), arrowPos);
    QCOMPARE(form_->Edit_d->text(), QString());
    QVERIFY(form_->Edit_prov->isHidden());
    QCOMPARE(form_->RadioGroup1->ItemIndex(), -1);
    for (int index = 0; index < 5; ++index)
        QVERIFY(!form_->RadioGroup1->Item(index)->isChecked());
    // The last angle's value survives the reset although no item is chosen. A throw must therefore
    // not take this field as proof of a choice; throwWithoutAngleOnlyReports covers that case
    // after a reset.
    QCOMPARE(form_->SelectedAngle, 30);
    QCOMPARE(form_->Edit_d->FontColor(), toolkit::clRed);
    // Clearing the bitmap must leave the overlay see-through, or the blue fill would hide the
    // page.
    QVERIFY(form_->Img_1->Transparent());

    const QImage& overlay = Overlay(form_);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x)
            if (overlay.pixelColor(x, y) != toolkit::clBlue)
                QFAIL(qPrintable(QString("overlay not cleared at %1,%2").arg(x).arg(y)));
    // The page shows neither trace nor arrow any more.
    const std::optional<QPoint> amiss =
        FirstOverlayPointAmiss(Grab(form_->GB2),
                               {form_->Label20->geometry(), form_->Label23->geometry(), form_->Img_shar->geometry()}, 3,
                               [this](QPoint) { return pageColour_; });
    QVERIFY2(!amiss, Amiss(amiss));
    // A new answer shows in the last verdict's colour.
    QTest::keyClicks(form_->Edit_d, "5");
    QCOMPARE(form_->Edit_d->FontColor(), toolkit::clRed);
}

void ExperimentPageTest::throwWithoutAngleOnlyReports_data()
{
    QTest::addColumn<bool>("afterReset");
    QTest::newRow("at start") << false;
    // Here SelectedAngle still holds 75 from the earlier throw, unlike at the start, and the throw
    // must be refused all the same.
    QTest::newRow("after a throw and a reset") << true;
}

void ExperimentPageTest::throwWithoutAngleOnlyReports()
{
    QFETCH(bool, afterReset);
    if (afterReset) {
        QVERIFY(ChooseAngle(form_, 4));
        Throw(form_);
        QTest::mouseClick(form_->SpeedButton1, Qt::LeftButton);
    }
    // A deep copy, because Overlay() returns a reference, and comparing the overlay with itself
    // would not detect new drawing.
    const QImage before = Overlay(form_).copy();
    SeenMessageBox seen;
    // Must be armed before the throw: the message box blocks the click until it is answered.
    AnswerNextMessageBox(seen);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    Throw(form_);
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Text, QStringLiteral("Не установлен угол бросания!"));
    QCOMPARE(moves.Count, 0);
    QCOMPARE(form_->Img_shar->pos(), kBallRest);
    QCOMPARE(Overlay(form_), before);
    QVERIFY(form_->Img_vek->Picture().Empty());
}

void ExperimentPageTest::checkShowsItsVerdict_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("correct");
    // Answers are matched as text and not as numbers: 8,50, 08,5 and 10,0 are errors although
    // their values are right. The accepted ones fit the ball's travel on the page, 945 - 95 = 850
    // pixels for 8,5 and 1000 for 10, which is why 8,66 is an error.
    QTest::newRow("none chosen, 5") << -1 << "5" << false << false;
    QTest::newRow("15, 5") << 0 << "5" << false << true;
    QTest::newRow("75, 5") << 4 << "5" << false << true;
    QTest::newRow("45, 5") << 2 << "5" << false << false;
    QTest::newRow("30, 8,5") << 1 << "8,5" << false << true;
    QTest::newRow("60, 8,5") << 3 << "8,5" << false << true;
    QTest::newRow("30, 8,50") << 1 << "8,50" << false << false;
    QTest::newRow("30, 8,6") << 1 << "8,6" << false << false;
    QTest::newRow("30, 8,66") << 1 << "8,66" << false << false;
    QTest::newRow("30, 08,5") << 1 << "08,5" << false << false;
    // Pasted, because typing could not produce it: the entry turns a typed full stop into a comma
    // and drops a second separator.
    QTest::newRow("30, 8.5 pasted") << 1 << "8.5" << true << false;
    QTest::newRow("30, 8,5,5 pasted") << 1 << "8,5,5" << true << false;
    QTest::newRow("45, 10") << 2 << "10" << false << true;
    QTest::newRow("45, 10,") << 2 << "10," << false << false;
    QTest::newRow("45, 10,0") << 2 << "10,0" << false << false;
}

void ExperimentPageTest::checkShowsItsVerdict()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(bool, correct);
    if (index >= 0)
        QVERIFY(ChooseAngle(form_, index));
    form_->Edit_d->setFocus();
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form_->Edit_d, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(form_->Edit_d, text);
    }
    // Confirms that the text arrived unchanged. Otherwise a filtered entry could get the expected
    // verdict for the wrong reason.
    QCOMPARE(form_->Edit_d->text(), text);

    const QColor colour = correct ? toolkit::clGreen : toolkit::clRed;
    // Twice: the same inputs give the same effects, nothing accumulates.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
        QCOMPARE(form_->Edit_d->FontColor(), colour);
        QCOMPARE(form_->Edit_prov->FontColor(), colour);
        QCOMPARE(form_->Edit_prov->text(), correct ? QStringLiteral("верно") : QStringLiteral("ошибка"));
        QVERIFY(form_->Edit_prov->isVisible());
        QCOMPARE(form_->Edit_d->text(), text);
        QCOMPARE(form_->RadioGroup1->ItemIndex(), index);
    }

    // On screen: the verdict centred in its field in the verdict's colour, the answer at the entry's left.
    form_->Edit_d->clearFocus();
    const QImage verdict = Grab(form_->Edit_prov);
    QVERIFY(HasExactColour(verdict, colour));
    const auto [verdictLeft, verdictRight] = TextColumns(verdict, colour);
    QVERIFY(verdictRight > verdictLeft);
    // The middle of the inclusive span: columns 20 to 59 give (20 + 59 + 1) / 2 = 40, the centre
    // of a field 80 wide. Three pixels are allowed for the uneven margins of the letters.
    const int verdictCentre = (verdictLeft + verdictRight + 1) / 2;
    QVERIFY2(std::abs(verdictCentre - verdict.width() / 2) <= 3,
             qPrintable(
                 QString("verdict text spans %1..%2 of %3").arg(verdictLeft).arg(verdictRight).arg(verdict.width())));
    const QImage entry = Grab(form_->Edit_d);
    QVERIFY(HasExactColour(entry, colour));
    const auto [entryLeft, entryRight] = TextColumns(entry, colour);
    QVERIFY2(entryLeft <= 8 && entryRight < entry.width() / 2,
             qPrintable(QString("answer text spans %1..%2").arg(entryLeft).arg(entryRight)));
}

void ExperimentPageTest::checkOfAnEmptyEntryOnlyReports_data()
{
    QTest::addColumn<bool>("earlierVerdict");
    QTest::newRow("no check before") << false;
    QTest::newRow("after a correct check") << true;
}

void ExperimentPageTest::checkOfAnEmptyEntryOnlyReports()
{
    QFETCH(bool, earlierVerdict);
    QVERIFY(ChooseAngle(form_, 2));
    if (earlierVerdict) {
        QTest::keyClicks(form_->Edit_d, "10");
        QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
        // The entry is emptied by keys and not by the reset, which would hide the verdict that
        // this row needs to keep on view.
        QTest::keyClick(form_->Edit_d, Qt::Key_Backspace);
        QTest::keyClick(form_->Edit_d, Qt::Key_Backspace);
        QCOMPARE(form_->Edit_d->text(), QString());
    }
    // The state is noted before the click, so the same comparisons serve both rows: refusing an
    // empty entry must neither hide an earlier verdict nor show a new one.
    const QColor entryColour = form_->Edit_d->FontColor();
    const bool verdictShown = form_->Edit_prov->isVisible();
    const QString verdictText = form_->Edit_prov->text();
    SeenMessageBox seen;
    AnswerNextMessageBox(seen);
    QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Text, QStringLiteral("Не введен результат!"));
    QCOMPARE(form_->Edit_d->FontColor(), entryColour);
    QCOMPARE(form_->Edit_prov->isVisible(), verdictShown);
    QCOMPARE(form_->Edit_prov->text(), verdictText);
    // Checks the set-up itself: the two rows really began from different states, one with a green
    // verdict showing and one with none.
    QCOMPARE(verdictShown, earlierVerdict);
    QCOMPARE(entryColour == toolkit::clGreen, earlierVerdict);
}

void ExperimentPageTest::pasteIsNotFiltered_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("byMenu");
    for (const bool byMenu : {false, true}) {
        const char* route = byMenu ? "menu" : "Ctrl+V";
        QTest::addRow("full stop, %s", route) << "8.5" << byMenu;
        QTest::addRow("two commas, %s", route) << "8,5,5" << byMenu;
        QTest::addRow("letters and signs, %s", route) << "-1 м." << byMenu;
    }
}

void ExperimentPageTest::pasteIsNotFiltered()
{
    QFETCH(QString, pasted);
    QFETCH(bool, byMenu);
    // The entry already holds a comma and is fully selected, so the paste has to replace it all.
    // Filtering by the rules for typed keys would change each of the pasted texts.
    QTest::keyClicks(form_->Edit_d, "7,");
    form_->Edit_d->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    if (byMenu) {
        // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(form_->Edit_d->createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLineEdit::tr("&Paste")))
                paste = action;
        QVERIFY(paste);
        paste->trigger();
    } else {
        QTest::keyClick(form_->Edit_d, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(form_->Edit_d->text(), pasted);
}

void ExperimentPageTest::textReachesTheEntryFiltered_data()
{
    QTest::addColumn<QString>("route");  // typed, committed (by an input method) or dropped
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("allSelected");
    QTest::addColumn<QString>("composing");  // what the input method shows before it commits
    QTest::addColumn<int>("replaced");       // characters before the caret the input method replaces
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("after");
    const struct {
        const char* name;
        const char* before;
        bool allSelected;
        const char* incoming;
        const char* after;
    } typedOrCommitted[] = {
        {"full stop becomes a comma", "8", false, ".5", "8,5"},
        {"second separator dropped", "", false, "8.,.", "8,"},
        {"comma first", "", false, ",5", ",5"},
        {"letters, signs and blanks dropped", "", false, "-1 a+5", "15"},
        {"only the first separator of many", "", false, "abc.,.-", ","},
        {"no separator after the comma", "8,5", false, ".", "8,5"},
        {"no separator over a selected comma", "8,5", true, ",", "8,5"},
        {"digit over a selection", "8,5", true, "7", "7"},
    };
    for (const auto& row : typedOrCommitted)
        for (const char* route : {"typed", "committed"})
            QTest::addRow("%s, %s", route, row.name)
                << route << row.before << row.allSelected << "" << 0 << row.incoming << row.after;
    QTest::newRow("committed, Cyrillic letters") << "committed"
                                                 << "5" << false << "" << 0 << "дм"
                                                 << "5";
    // The accent appears as a composition first and the finished letter is committed afterwards.
    // Neither may leave anything in the entry.
    QTest::newRow("committed, dead key and letter") << "committed"
                                                    << "5" << false << "´" << 0 << "é"
                                                    << "5";
    QTest::newRow("committed, replacing the digit before the caret") << "committed"
                                                                     << "85" << false << "" << 1 << "."
                                                                     << "8,";
    QTest::newRow("dropped, signs and letters") << "dropped"
                                                << "7" << false << "" << 0 << "x-1"
                                                << "7";
    // Even text that the filter would let through is refused when dropped, as the entry accepts no
    // drags at all.
    QTest::newRow("dropped, a number") << "dropped"
                                       << "" << false << "" << 0 << "5"
                                       << "";
}

void ExperimentPageTest::textReachesTheEntryFiltered()
{
    QFETCH(QString, route);
    QFETCH(QString, before);
    QFETCH(bool, allSelected);
    QFETCH(QString, composing);
    QFETCH(int, replaced);
    QFETCH(QString, incoming);
    QFETCH(QString, after);
    form_->activateWindow();
    form_->Edit_d->setFocus();
    // Window activation and focus arrive through the event loop, so the test waits for them.
    // CommitText sends to whatever object has the focus, which has to be the entry by then.
    QTRY_COMPARE(QGuiApplication::focusObject(), form_->Edit_d);
    // setText puts the starting text in directly and leaves the caret at its end, the place from
    // which `replaced` counts backwards.
    form_->Edit_d->setText(before);
    if (allSelected)
        form_->Edit_d->selectAll();
    if (route == QLatin1String("typed"))
        QTest::keyClicks(form_->Edit_d, incoming);
    else if (route == QLatin1String("committed"))
        CommitText(composing, incoming, replaced);
    else
        QVERIFY2(!DropText(form_->Edit_d, incoming), "the entry took the drag");
    QCOMPARE(form_->Edit_d->text(), after);
}

void ExperimentPageTest::contextMenuIsInRussian()
{
    // The session's locale is not what makes Qt's texts Russian: this test runs under LANG=C.
    QVERIFY(QLocale::system().language() != QLocale::Russian);
    // Loaded but not installed: it supplies the expected words without itself making the menu
    // Russian.
    QTranslator russian;
    QVERIFY2(russian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
             "Qt's Russian translation is not installed");
    QStringList expected;
    for (const char* source : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        const QString translated = russian.translate("QLineEdit", source);
        // An empty or unchanged translation would let the test compare English with English, so
        // each word must really differ from its source.
        QVERIFY2(!translated.isEmpty() && translated != QLatin1String(source), source);
        expected << translated;
    }

    // The pupil right-clicks into the entry; the menu is read and closed once it is up.
    QStringList items;
    // Set up before the click, so that the menu is read and closed whenever it appears.
    OnceShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
              [&items](QWidget* menu) {
                  for (const QAction* action : menu->actions())
                      if (!action->isSeparator())
                          items << action->text().section(QLatin1Char('\t'), 0, 0);
                  menu->close();
              });
    // Sent to the window and not to the entry, since Qt derives the request for a context menu
    // from mouse events that arrive at the window.
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {},
                      form_->Edit_d->mapTo(form_, form_->Edit_d->rect().center()));
    QTRY_VERIFY(!items.isEmpty());
    // Compares the lists in order, so a missing, additional or moved menu item fails as well as a
    // wrong word.
    QCOMPARE(items, expected);
}

void ExperimentPageTest::speedButtonsTakeNoFocus()
{
    QVERIFY(ChooseAngle(form_, 0));
    form_->activateWindow();
    form_->Edit_d->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form_->Edit_d);
    QTest::keyClicks(form_->Edit_d, "5");
    // The order matters: the reset comes last, because it clears the angle and the entry, and
    // throw or check would then open a message box. With 15 degrees chosen and "5" typed, the
    // first two buttons run to their end undisturbed.
    for (toolkit::TSpeedButton* button : {form_->SB1, form_->SpeedButton3, form_->SpeedButton1}) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form_->Edit_d);
    }
}

void ExperimentPageTest::resetDuringAFlight()
{
    constexpr int kResetAfter = 400;  // steps
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    std::vector<QPoint> seen;  // the ball at the reset, then at the pass after the next step
    int resetAt = -1;
    OnEveryPass([&] {
        const QPoint ball = form_->Img_shar->pos();
        if (resetAt < 0) {
            // Waits for a running flight and for the ball to reach step 400, at x 495. The
            // comparison is "at least", so the reset may also fall on a later step.
            if (!form_->FlightRunning || ball.x() < flight[kResetAfter].BallLeft)
                return true;
            // The step actually reached is measured, because the checks at the end depend on where
            // the reset really fell and not on the planned 400.
            resetAt = ball.x() - flight.front().BallLeft;
            QTest::mouseClick(form_->SpeedButton1, Qt::LeftButton);
            seen.push_back(form_->Img_shar->pos());
            return true;
        }
        // Passes that still find the ball at rest are skipped; the first other position is the
        // step that follows the reset.
        if (ball == kBallRest)
            return true;
        seen.push_back(ball);
        return false;
    });
    Throw(form_);
    QCOMPARE(seen.size(), 2u);
    QCOMPARE(seen[0], kBallRest);
    // The flight keeps its own count of steps. Reset at step 400, the ball jumps to rest and then
    // to step 401 at x 496; it does not start again.
    QCOMPARE(seen[1].x(), flight[resetAt + 1].BallLeft);
    QVERIFY(OnPath(flight, seen[1]));
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));

    // Only the part drawn after the reset is on the overlay, from the point last drawn before it.
    const QImage& overlay = Overlay(form_);
    // Overlay columns count from the chart origin, as the steps do. With a reset at step 400,
    // columns 0 to 399 must be blue from top to bottom.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < resetAt; ++x)
            if (overlay.pixelColor(x, y) != toolkit::clBlue)
                QFAIL(qPrintable(QString("trace from before the reset at %1,%2").arg(x).arg(y)));
    for (const model::ThrowStep& step : flight)
        if (step.Index > resetAt && step.TraceFrom.Y < 500)
            QCOMPARE(overlay.pixelColor(step.TraceFrom.X, step.TraceFrom.Y), toolkit::clBlack);
    // The flight's remaining steps must not bring back the choice that the reset cleared.
    QCOMPARE(form_->RadioGroup1->ItemIndex(), -1);
}

void ExperimentPageTest::angleChoiceDuringAFlight()
{
    constexpr int kChooseAfter = 300;  // steps
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    std::vector<QPoint> seen;
    bool chosen = false;
    OnEveryPass([&] {
        const QPoint ball = form_->Img_shar->pos();
        if (!chosen) {
            if (!form_->FlightRunning || ball.x() < flight[kChooseAfter].BallLeft)
                return true;
            // The choice moves the ball to rest at once, even in mid-flight, and the position is
            // noted before the next step can overwrite it.
            chosen = ChooseAngle(form_, 0);
            seen.push_back(form_->Img_shar->pos());
            return true;
        }
        if (ball == kBallRest)
            return true;
        seen.push_back(ball);
        return false;
    });
    Throw(form_);
    QVERIFY(chosen);
    QCOMPARE(seen.size(), 2u);
    QCOMPARE(seen[0], kBallRest);
    // The ball returns to the 45 degree path: a running flight keeps the angle it was thrown with.
    QVERIFY(OnPath(flight, seen[1]));
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
    // The new choice does apply to the page's state and to the arrow, and so to the next throw,
    // while the trace below is still the complete one for 45 degrees.
    QCOMPARE(form_->SelectedAngle, 15);
    QCOMPARE(form_->Img_vek->size(), QSize(103, 29));
    for (const model::ThrowStep& step : flight)
        if (step.TraceFrom.Y < 500)
            QCOMPARE(Overlay(form_).pixelColor(step.TraceFrom.X, step.TraceFrom.Y), toolkit::clBlack);
}

void ExperimentPageTest::pageSwitchDuringAFlight()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    bool switched = false;
    OnEveryPass([&] {
        if (!form_->FlightRunning || form_->Img_shar->x() < flight[500].BallLeft)
            return true;
        QTest::mouseClick(form_->Btn_teor, Qt::LeftButton);
        switched = true;
        return false;
    });
    Throw(form_);
    QVERIFY(switched);
    QCOMPARE(form_->GB2->width(), 0);
    // The count shows that the flight ran through all its steps while the page was folded to zero
    // width.
    QCOMPARE(moves.Count, static_cast<int>(flight.size()));

    // Coming back must show what was drawn while the page was out of sight: the complete trace and
    // the ball at its landing place.
    QTest::mouseClick(form_->Btn_exp, Qt::LeftButton);
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
    const QImage page = Grab(form_->GB2);
    for (const model::ThrowStep& step : flight) {
        const QPoint onPage = kOverlayOrigin + QPoint(step.TraceFrom.X, step.TraceFrom.Y);
        if (step.TraceFrom.Y < 500 && !form_->Img_shar->geometry().contains(onPage))
            QCOMPARE(page.pixelColor(onPage), toolkit::clBlack);
    }
    QVERIFY(page.pixelColor(form_->Img_shar->geometry().center()) != pageColour_);
}

void ExperimentPageTest::closeDuringAFlightEndsAfterItsLastStep()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    QStringList events;
    // Replaces the form's handler to note the moment and then calls FormDestroy, so the form's own
    // work on destruction still takes place.
    form_->OnDestroy = [&events, form = form_](QObject* sender) {
        events << QStringLiteral("destroy");
        form->FormDestroy(sender);
    };
    // The throw has to start from within Application.Run(), as in the real program, so that
    // closing has a running loop to end. The lambdas here hold copies of the form pointer and not
    // the test object's member.
    QTimer::singleShot(0, form_, [&events, form = form_] {
        EventCounter moves(form->Img_shar, QEvent::Move);
        Throw(form);
        events << QStringLiteral("flight ended after %1 steps at %2,%3, shown %4")
                      .arg(moves.Count)
                      .arg(form->Img_shar->x())
                      .arg(form->Img_shar->y())
                      .arg(form->isVisible());
    });
    OnEveryPass([&events, &flight, form = form_] {
        if (!form->FlightRunning || form->Img_shar->x() < flight[200].BallLeft)
            return true;
        QTest::mouseClick(form->Btn_close, Qt::LeftButton);
        events << QStringLiteral("closed");
        return false;
    });
    toolkit::Application.Run();
    // The order is the point: the close press does not cut the flight short, the form is still
    // shown after step 1001, and destruction follows once the flight has returned.
    QCOMPARE(events, QStringList({"closed", "flight ended after 1001 steps at 1095,573, shown 1", "destroy"}));
    QCOMPARE(mainForm, nullptr);
    QCOMPARE(LabDisplay().Requests.size(), 2u);
}

void ExperimentPageTest::throwPressDuringAFlightIsIgnored()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    int pressedAt = -1;
    int afterPress = -1;
    OnEveryPass([&] {
        if (!form_->FlightRunning || form_->Img_shar->x() < flight[600].BallLeft)
            return true;
        // If the press started a second flight, this inner Throw would return only after that
        // flight's steps, and the count would have jumped. Equal counts before and after show that
        // it did nothing.
        pressedAt = moves.Count;
        Throw(form_);
        afterPress = moves.Count;
        return false;
    });
    Throw(form_);
    QVERIFY(pressedAt > 0);
    QCOMPARE(afterPress, pressedAt);
    QCOMPARE(moves.Count, 1001);
    QVERIFY(!form_->FlightRunning);
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
}

void ExperimentPageTest::messageBoxDuringAFlightHoldsIt()
{
    constexpr int kPassesWhileOpen = 50;
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    int openedAt = -1;
    int passesOpen = 0;
    bool held = true;
    QString boxText;
    OnEveryPass([&] {
        if (openedAt < 0) {
            if (!form_->FlightRunning || form_->Img_shar->x() < flight[300].BallLeft)
                return true;
            openedAt = moves.Count;
            // Returns once the box is answered, below.
            QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
            return false;
        }
        return true;
    });
    OnEveryPass([&] {
        // Passes go on within the message box's own event loop. Until the box is up there is no
        // active modal widget, and the callback just waits for its next turn.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return true;
        // One step taken at any pass while the box is open turns this false for good.
        held = held && moves.Count == openedAt;
        if (++passesOpen < kPassesWhileOpen)
            return true;
        boxText = box->text();
        // Escape answers the box after 50 passes, which lets the click in the first callback
        // return and the flight go on.
        QTest::keyClick(box, Qt::Key_Escape);
        return false;
    });
    Throw(form_);
    QVERIFY(openedAt > 0);
    QCOMPARE(passesOpen, kPassesWhileOpen);
    QCOMPARE(boxText, QStringLiteral("Не введен результат!"));
    QVERIFY(held);
    QCOMPARE(moves.Count, 1001);
    QCOMPARE(form_->Img_shar->pos(), QPoint(1095, 573));
}

void ExperimentPageTest::pacedFlightLastsItsTimeAndShowsItsStepsFrameByFrame()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->Img_shar, QEvent::Move);
    StepRecorder paints(form_->Img_shar, QEvent::Paint, [](int) {});
    // Switched on after the set-up, so only this throw runs in real time; cleanup() switches it
    // off again.
    toolkit::Application.SetPacing(true);
    const Clock::time_point thrown = Clock::now();
    // std::clock counts the processor time this process uses and not the time that passes, so
    // comparing the two tells waiting from spinning.
    const std::clock_t processorStart = std::clock();
    Throw(form_);
    const double processor = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;  // [s]
    const double seconds = std::chrono::duration<double>(Clock::now() - thrown).count();
    QVERIFY2(seconds >= flight.back().Time && seconds < 3.0, qPrintable(QString("flight took %1 s").arg(seconds)));
    QCOMPARE(moves.Count, static_cast<int>(flight.size()));
    // Each repaint shows the latest step drawn, none before its time, and the last step is shown. The steps that
    // fall due within one display frame share a repaint, but the picture changes frame by frame: at least
    // one repaint in every other frame of the flight, even on a busy machine.
    QVERIFY(!paints.Columns.empty());
    QCOMPARE(paints.Columns.back(), flight.back().BallLeft);
    for (std::size_t i = 0; i < paints.Columns.size(); ++i) {
        // 95 is the ball's column at step 0, so the difference is the step number: a repaint at x
        // 395 shows step 300.
        const int step = paints.Columns[i] - 95;
        const double shown = std::chrono::duration<double>(paints.Times[i] - thrown).count();  // [s]
        // The test for a negative step comes first and keeps the table from being read before its
        // beginning.
        QVERIFY2(step >= 0 && shown >= flight[step].Time,
                 qPrintable(QString("step %1 shown at %2 s").arg(step).arg(shown)));
    }
    // Whole display frames within the flight. A flight of 1.2 s, for example, would have 72 frames
    // and need at least 36 repaints.
    const int frames = static_cast<int>(flight.back().Time / kDisplayFrame.count());
    QVERIFY2(static_cast<int>(paints.Columns.size()) >= frames / 2,
             qPrintable(QString("%1 repaints over %2 frames").arg(paints.Columns.size()).arg(frames)));
    // The flight waits for its steps' times without spinning: a few per cent of a core, where a busy wait takes
    // all of it.
    QVERIFY2(processor < 0.5 * seconds,
             qPrintable(QString("%1 s of processor time over a flight of %2 s").arg(processor).arg(seconds)));
}

void ExperimentPageTest::pacedFlightGoesOnAtItsPaceAfterAMessageBox()
{
    constexpr int kHeldAfter = 300;                      // the step after which the box opens
    constexpr std::chrono::milliseconds kOpenFor{1500};  // how long the pupil leaves it open
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    Clock::time_point opened, closed;
    QString boxText;
    // After the chosen step, at the next pass of the message pump, the pupil checks the empty entry; the box
    // that says so is answered a while later.
    StepRecorder steps(form_->Img_shar, QEvent::Move, [&](int step) {
        if (step != kHeldAfter)
            return;
        // Deferred to the event loop, because opening the box right here would block inside the
        // ball's move event, before that step is finished.
        QTimer::singleShot(0, form_, [&] {
            // The answer is scheduled before the click, as the click does not return while the box
            // is open. This timer fires within the box's own event loop.
            QTimer::singleShot(kOpenFor, form_, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                boxText = box->text();
                // Noted just before the key press, so every step after the box must carry a time
                // no earlier than this.
                closed = Clock::now();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            opened = Clock::now();
            QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
        });
    });
    StepRecorder paints(form_->Img_shar, QEvent::Paint, [](int) {});
    toolkit::Application.SetPacing(true);
    const Clock::time_point thrown = Clock::now();
    Throw(form_);

    QCOMPARE(boxText, QStringLiteral("Не введен результат!"));
    // Under the box the window shows the step the flight is held at.
    bool heldStepShown = false;
    for (std::size_t i = 0; i < paints.Times.size(); ++i)
        heldStepShown = heldStepShown || (paints.Columns[i] == flight[kHeldAfter].BallLeft && paints.Times[i] < closed);
    QVERIFY(heldStepShown);
    QCOMPARE(steps.Times.size(), flight.size());
    // Each step arrives once and in order, so the flight neither skips nor repeats any because of
    // the pause.
    for (std::size_t i = 0; i < flight.size(); ++i)
        QCOMPARE(steps.Columns[i], flight[i].BallLeft);
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    const double held = seconds(closed - opened);  // [s]
    const double frame = kDisplayFrame.count();    // [s]
    // No step before its time counted from the throw, less the time the flight was held; none while held.
    for (std::size_t i = 0; i < flight.size(); ++i) {
        const double shown = seconds(steps.Times[i] - thrown);
        const bool afterTheBox = static_cast<int>(i) > kHeldAfter;
        if (afterTheBox)
            QVERIFY(steps.Times[i] >= closed);
        // After the box the time held is taken off first. A step due at 0.7 s with the box open
        // for 1.5 s may not come before 2.2 s, less one frame, since `held` is measured around the
        // click and not by the flight itself.
        QVERIFY2(shown - (afterTheBox ? held : 0.0) >= flight[i].Time - (afterTheBox ? frame : 0.0),
                 qPrintable(QString("step %1 at %2 s, held %3 s").arg(i).arg(shown).arg(held)));
    }
    // The steps after the box take their physical time, to a display frame: a step waits for the first frame at
    // or after its time, and the last may come a little after its frame, as the timer wakes up and the steps
    // due in that frame are painted before it.
    const double rest = seconds(steps.Times.back() - closed);
    // Counted from the first step after the box, number 301, to the last, number 1000. Had the
    // flight hurried to catch up with the time lost, `rest` would fall short of this; had it
    // started its clock afresh, `rest` would be too long.
    const double physical = flight.back().Time - flight[kHeldAfter + 1].Time;
    QVERIFY2(rest >= physical - frame && rest <= physical + 2 * frame,
             qPrintable(QString("the last %1 steps took %2 s for %3 s of flight")
                            .arg(flight.size() - kHeldAfter - 1)
                            .arg(rest)
                            .arg(physical)));
}

// Provides a main() that creates a QApplication, which the widgets need, and runs the test slots
// in the order of their declaration.
QTEST_MAIN(ExperimentPageTest)
#include "test_experiment_page.moc"
