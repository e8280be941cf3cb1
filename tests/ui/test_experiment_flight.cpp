// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment page during a flight offscreen: a reset, an angle choice, a page switch, the window's close, a
// throw press and a message box while the ball flies, and the paced flight's time and cost.
#include "experiment_page_fixture.h"

#include <chrono>
#include <ctime>

using namespace lab_test;

namespace {

constexpr std::chrono::duration<double> kDisplayFrame{1.0 / 60};  // [s] of a 60 Hz display

using Clock = std::chrono::steady_clock;

// Whether the ball picture stands where the flight's step for its column puts it.
bool OnPath(const std::vector<model::ThrowStep>& flight, QPoint ball)
{
    const int index = ball.x() - flight.front().BallLeft;
    return index >= 0 && index < static_cast<int>(flight.size()) && flight[index].BallTop == ball.y();
}

// Runs `tick` on every pass of the message pump, and so between the steps of a running flight, until it
// returns false.
void OnEveryPass(std::function<bool()> tick)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tick = std::move(tick)] {
        if (!tick()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Where the ball stood around an act of the pupil during a flight: the step it showed when the act came (-1: the
// act never came), then its place right after the act and at the first later pass of the message pump that found
// it off its rest.
struct BallAroundAnAct {
    int Step = -1;
    std::vector<QPoint> Seen;
};

// Runs `act` at the first pass of the message pump at which the running flight has reached step `after`, and notes
// in `noted` where the ball stood around it.
void ActDuringTheFlight(LabWindow* form, const std::vector<model::ThrowStep>& flight, int after, BallAroundAnAct& noted,
                        std::function<void()> act)
{
    OnEveryPass([form, &flight, after, act = std::move(act), &noted] {
        const QPoint ball = form->ball->pos();
        if (noted.Step < 0) {
            if (!form->flightRunning || ball.x() < flight[after].BallLeft)
                return true;
            noted.Step = ball.x() - flight.front().BallLeft;
            act();
            noted.Seen.push_back(form->ball->pos());
            return true;
        }
        if (ball == kBallRest)
            return true;
        noted.Seen.push_back(ball);
        return false;
    });
}

// Notes the column of the ball and the moment of each event of one type it receives (a move: each step it
// shows; a paint: each time it is put on the screen), and runs `onEvent` with the event's index.
class StepRecorder : public QObject {
public:
    StepRecorder(QWidget* ball, QEvent::Type type, std::function<void(int)> onEvent)
        : type_(type)
        , onEvent_(std::move(onEvent))
    {
        ball->installEventFilter(this);
    }
    std::vector<int> Columns;  // [px]
    std::vector<Clock::time_point> Times;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_) {
            Times.push_back(Clock::now());
            Columns.push_back(static_cast<QWidget*>(watched)->x());
            onEvent_(static_cast<int>(Times.size()) - 1);
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(int)> onEvent_;
};

}  // namespace

class ExperimentFlightTest : public ExperimentPageFixture {
    Q_OBJECT

private slots:
    void resetDuringAFlight();
    void angleChoiceDuringAFlight();
    void pageSwitchDuringAFlight();
    void closeDuringAFlightEndsAfterItsLastStep();
    void throwPressDuringAFlightIsIgnored();
    void messageBoxDuringAFlightHoldsIt();
    void pacedFlightLastsItsTimeAndShowsItsStepsFrameByFrame();
    void pacedFlightGoesOnAtItsPaceAfterAMessageBox();
};

void ExperimentFlightTest::resetDuringAFlight()
{
    constexpr int kResetAfter = 400;  // steps
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    BallAroundAnAct reset;  // the ball at the reset, then at the pass after the next step
    ActDuringTheFlight(form_, flight, kResetAfter, reset,
                       [this] { QTest::mouseClick(form_->resetButton, Qt::LeftButton); });
    Throw(form_);
    QCOMPARE(reset.Seen.size(), 2u);
    QCOMPARE(reset.Seen[0], kBallRest);
    QCOMPARE(reset.Seen[1].x(), flight[reset.Step + 1].BallLeft);
    QVERIFY(OnPath(flight, reset.Seen[1]));
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));

    // Only the part drawn after the reset is on the overlay, from the point last drawn before it.
    const QImage& overlay = Overlay(form_);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < reset.Step; ++x)
            if (overlay.pixelColor(x, y) != toolkit::clBlue)
                QFAIL(qPrintable(QString("trace from before the reset at %1,%2").arg(x).arg(y)));
    for (const model::ThrowStep& step : flight)
        if (step.Index > reset.Step && step.TraceFrom.Y < 500)
            QCOMPARE(overlay.pixelColor(step.TraceFrom.X, step.TraceFrom.Y), toolkit::clBlack);
    QCOMPARE(form_->angleChoice->ItemIndex(), -1);
}

void ExperimentFlightTest::angleChoiceDuringAFlight()
{
    constexpr int kChooseAfter = 300;  // steps
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    bool chosen = false;
    BallAroundAnAct choice;
    ActDuringTheFlight(form_, flight, kChooseAfter, choice, [this, &chosen] { chosen = ChooseAngle(form_, 0); });
    Throw(form_);
    QVERIFY(chosen);
    QCOMPARE(choice.Seen.size(), 2u);
    QCOMPARE(choice.Seen[0], kBallRest);
    QVERIFY(OnPath(flight, choice.Seen[1]));
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
    QCOMPARE(form_->selectedAngle, 15);
    QCOMPARE(form_->angleArrow->size(), QSize(103, 29));
    for (const model::ThrowStep& step : flight)
        if (step.TraceFrom.Y < 500)
            QCOMPARE(Overlay(form_).pixelColor(step.TraceFrom.X, step.TraceFrom.Y), toolkit::clBlack);
}

void ExperimentFlightTest::pageSwitchDuringAFlight()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->ball, QEvent::Move);
    bool switched = false;
    OnEveryPass([&] {
        if (!form_->flightRunning || form_->ball->x() < flight[500].BallLeft)
            return true;
        QTest::mouseClick(form_->theoryPageButton, Qt::LeftButton);
        switched = true;
        return false;
    });
    Throw(form_);
    QVERIFY(switched);
    QCOMPARE(form_->experimentPage->width(), 0);
    QCOMPARE(moves.Count, static_cast<int>(flight.size()));

    QTest::mouseClick(form_->experimentPageButton, Qt::LeftButton);
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
    const QImage page = Grab(form_->experimentPage);
    for (const model::ThrowStep& step : flight) {
        const QPoint onPage = kOverlayOrigin + QPoint(step.TraceFrom.X, step.TraceFrom.Y);
        if (step.TraceFrom.Y < 500 && !form_->ball->geometry().contains(onPage))
            QCOMPARE(page.pixelColor(onPage), toolkit::clBlack);
    }
    QVERIFY(page.pixelColor(form_->ball->geometry().center()) != pageColour_);
}

void ExperimentFlightTest::closeDuringAFlightEndsAfterItsLastStep()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    QStringList events;
    form_->OnDestroy = [&events, form = form_](QObject* sender) {
        events << QStringLiteral("destroy");
        form->restoreDisplay(sender);
    };
    QTimer::singleShot(0, form_, [&events, form = form_] {
        EventCounter moves(form->ball, QEvent::Move);
        Throw(form);
        events << QStringLiteral("flight ended after %1 steps at %2,%3, shown %4")
                      .arg(moves.Count)
                      .arg(form->ball->x())
                      .arg(form->ball->y())
                      .arg(form->isVisible());
    });
    OnEveryPass([&events, &flight, form = form_] {
        if (!form->flightRunning || form->ball->x() < flight[200].BallLeft)
            return true;
        QTest::mouseClick(form->closeButton, Qt::LeftButton);
        events << QStringLiteral("closed");
        return false;
    });
    toolkit::Application.Run();
    QCOMPARE(events, QStringList({"closed", "flight ended after 1001 steps at 1095,573, shown 1", "destroy"}));
    QCOMPARE(labWindow, nullptr);
    QCOMPARE(LabDisplay().Restores, 1);
}

void ExperimentFlightTest::throwPressDuringAFlightIsIgnored()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->ball, QEvent::Move);
    int pressedAt = -1;
    int afterPress = -1;
    OnEveryPass([&] {
        if (!form_->flightRunning || form_->ball->x() < flight[600].BallLeft)
            return true;
        pressedAt = moves.Count;
        Throw(form_);
        afterPress = moves.Count;
        return false;
    });
    Throw(form_);
    QVERIFY(pressedAt > 0);
    QCOMPARE(afterPress, pressedAt);
    QCOMPARE(moves.Count, 1001);
    QVERIFY(!form_->flightRunning);
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
}

void ExperimentFlightTest::messageBoxDuringAFlightHoldsIt()
{
    constexpr int kPassesWhileOpen = 50;
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->ball, QEvent::Move);
    int openedAt = -1;
    int passesOpen = 0;
    bool held = true;
    QString boxText;
    OnEveryPass([&] {
        if (openedAt < 0) {
            if (!form_->flightRunning || form_->ball->x() < flight[300].BallLeft)
                return true;
            openedAt = moves.Count;
            // Returns once the box is answered, below.
            QTest::mouseClick(form_->checkButton, Qt::LeftButton);
            return false;
        }
        return true;
    });
    OnEveryPass([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return true;
        held = held && moves.Count == openedAt;
        if (++passesOpen < kPassesWhileOpen)
            return true;
        boxText = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
        return false;
    });
    Throw(form_);
    QVERIFY(openedAt > 0);
    QCOMPARE(passesOpen, kPassesWhileOpen);
    QCOMPARE(boxText, QStringLiteral("Не введен результат!"));
    QVERIFY(held);
    QCOMPARE(moves.Count, 1001);
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
}

void ExperimentFlightTest::pacedFlightLastsItsTimeAndShowsItsStepsFrameByFrame()
{
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    EventCounter moves(form_->ball, QEvent::Move);
    StepRecorder paints(form_->ball, QEvent::Paint, [](int) {});
    toolkit::Application.SetPacing(true);
    const Clock::time_point thrown = Clock::now();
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
        const int step = paints.Columns[i] - 95;
        const double shown = std::chrono::duration<double>(paints.Times[i] - thrown).count();  // [s]
        QVERIFY2(step >= 0 && shown >= flight[step].Time,
                 qPrintable(QString("step %1 shown at %2 s").arg(step).arg(shown)));
    }
    const int frames = static_cast<int>(flight.back().Time / kDisplayFrame.count());
    QVERIFY2(static_cast<int>(paints.Columns.size()) >= frames / 2,
             qPrintable(QString("%1 repaints over %2 frames").arg(paints.Columns.size()).arg(frames)));
    // The flight waits for its steps' times without spinning: a few per cent of a core, where a busy wait takes
    // all of it.
    QVERIFY2(processor < 0.5 * seconds,
             qPrintable(QString("%1 s of processor time over a flight of %2 s").arg(processor).arg(seconds)));
}

void ExperimentFlightTest::pacedFlightGoesOnAtItsPaceAfterAMessageBox()
{
    constexpr int kHeldAfter = 300;                      // the step after which the box opens
    constexpr std::chrono::milliseconds kOpenFor{1500};  // how long the pupil leaves it open
    QVERIFY(ChooseAngle(form_, 2));
    const std::vector<model::ThrowStep> flight = FlightOf(45);
    Clock::time_point opened, closed;
    QString boxText;
    // After the chosen step, at the next pass of the message pump, the pupil checks the empty entry; the box
    // that says so is answered a while later.
    StepRecorder steps(form_->ball, QEvent::Move, [&](int step) {
        if (step != kHeldAfter)
            return;
        QTimer::singleShot(0, form_, [&] {
            QTimer::singleShot(kOpenFor, form_, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                boxText = box->text();
                closed = Clock::now();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            opened = Clock::now();
            QTest::mouseClick(form_->checkButton, Qt::LeftButton);
        });
    });
    StepRecorder paints(form_->ball, QEvent::Paint, [](int) {});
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
        QVERIFY2(shown - (afterTheBox ? held : 0.0) >= flight[i].Time - (afterTheBox ? frame : 0.0),
                 qPrintable(QString("step %1 at %2 s, held %3 s").arg(i).arg(shown).arg(held)));
    }
    // The steps after the box take their physical time, and the time the box was open is not waited out again.
    // A step waits for the first display frame at or after its time, so the rest takes at least its physical time
    // less a frame. It may take longer on a busy machine, which wakes the program late, but not by half the time
    // the box was open: that is the mark of a flight held up twice.
    const double rest = seconds(steps.Times.back() - closed);
    const double physical = flight.back().Time - flight[kHeldAfter + 1].Time;
    QVERIFY2(rest >= physical - frame && rest < physical + held / 2,
             qPrintable(QString("the last %1 steps took %2 s for %3 s of flight after a hold of %4 s")
                            .arg(flight.size() - kHeldAfter - 1)
                            .arg(rest)
                            .arg(physical)
                            .arg(held)));
}

QTEST_MAIN(ExperimentFlightTest)
#include "test_experiment_flight.moc"
