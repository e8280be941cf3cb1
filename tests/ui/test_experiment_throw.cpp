// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment page's throw offscreen: the page at start, the angle choice with its arrow, the throw and its
// trace on the see-through overlay, a second throw over the first, and a press of the throw or the check button
// without its input, which only reports.
#include "experiment_page_fixture.h"

using namespace lab_test;

namespace {

// The panel's buttons that want an input first: the throw an angle, the check an answer.
enum class Press { Throw, Check };

}  // namespace

Q_DECLARE_METATYPE(Press)

class ExperimentThrowTest : public ExperimentPageFixture {
    Q_OBJECT

private slots:
    void startsWithNothingChosenAndTheVerdictHidden();
    void arrowStandsOnTheChartOrigin_data();
    void arrowStandsOnTheChartOrigin();
    void throwEndsWhereTheModelSaysAndLeavesItsTrace_data();
    void throwEndsWhereTheModelSaysAndLeavesItsTrace();
    void twoThrowsLeaveBothTracesAndTheBackgroundShowsThrough();
    void choosingTheChosenItemAgainKeepsTheBall();
    void pressWithoutItsInputOnlyReports_data();
    void pressWithoutItsInputOnlyReports();
};

void ExperimentThrowTest::startsWithNothingChosenAndTheVerdictHidden()
{
    QCOMPARE(form_->angleChoice->ItemIndex(), -1);
    for (int index = 0; index < 5; ++index)
        QVERIFY(!form_->angleChoice->Item(index)->isChecked());
    QVERIFY(form_->verdictField->isHidden());
    QCOMPARE(form_->ball->pos(), kBallRest);
    QVERIFY(form_->angleArrow->Picture().Empty());
    QCOMPARE(Overlay(form_).size(), QSize(1000, 500));
    for (int y = 0; y < 500; y += 9)
        for (int x = 0; x < 1000; x += 9)
            QCOMPARE(Overlay(form_).pixelColor(x, y), toolkit::clBlue);
    const std::optional<QPoint> amiss =
        FirstOverlayPointAmiss(Grab(form_->experimentPage),
                               {form_->tableHint->geometry(), form_->heightUnit->geometry(), form_->ball->geometry()},
                               9, [this](QPoint) { return pageColour_; });
    QVERIFY2(!amiss, Amiss(amiss));
}

void ExperimentThrowTest::arrowStandsOnTheChartOrigin_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top");
    QTest::newRow("15") << 0 << QSize(103, 29) << 552;
    QTest::newRow("30") << 1 << QSize(93, 54) << 527;
    QTest::newRow("45") << 2 << QSize(76, 76) << 505;
    QTest::newRow("60") << 3 << QSize(55, 93) << 488;
    QTest::newRow("75") << 4 << QSize(29, 103) << 478;
}

void ExperimentThrowTest::arrowStandsOnTheChartOrigin()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(int, top);
    // Coming from another angle proves that the arrow's size follows the picture both ways.
    QVERIFY(ChooseAngle(form_, (index + 2) % 5));
    QVERIFY(ChooseAngle(form_, index));
    QCOMPARE(form_->selectedAngle, kAngles[index]);
    QCOMPARE(form_->angleArrow->size(), size);
    QCOMPARE(form_->angleArrow->pos(), QPoint(100, top));
    QCOMPARE(form_->angleArrow->geometry().bottomLeft(), QPoint(100, 580));

    // The dark red pixels on the page are the arrow's, from the origin up to its upper-right corner. The ball at
    // rest covers the arrow's foot, so it is out of the way while the page is grabbed.
    form_->ball->hide();
    const QImage page = Grab(form_->experimentPage);
    form_->ball->show();
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 60 && pixel.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY2(!red.isEmpty(), "no arrow on the page");
    QVERIFY(form_->angleArrow->geometry().contains(red));
    QVERIFY2(red.left() <= 102 && red.bottom() >= 578,
             qPrintable(QString("arrow starts at %1,%2").arg(red.left()).arg(red.bottom())));
    QVERIFY(red.right() >= 100 + size.width() - 4 && red.top() <= top + 3);
}

void ExperimentThrowTest::throwEndsWhereTheModelSaysAndLeavesItsTrace_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("15") << 0 << QPoint(595, 574);
    QTest::newRow("30") << 1 << QPoint(945, 575);
    QTest::newRow("45") << 2 << QPoint(1095, 573);
    QTest::newRow("60") << 3 << QPoint(945, 575);
    QTest::newRow("75") << 4 << QPoint(595, 575);
}

void ExperimentThrowTest::throwEndsWhereTheModelSaysAndLeavesItsTrace()
{
    QFETCH(int, index);
    QFETCH(QPoint, end);
    QVERIFY(ChooseAngle(form_, index));
    const std::vector<model::ThrowStep> flight = FlightOf(kAngles[index]);
    EventCounter moves(form_->ball, QEvent::Move);
    Throw(form_);
    QCOMPARE(moves.Count, static_cast<int>(flight.size()));
    QCOMPARE(form_->ball->pos(), end);
    QCOMPARE(form_->ball->pos(), QPoint(flight.back().BallLeft, flight.back().BallTop));

    // Every step's start point inside the overlay is black, on the bitmap and on the page; every black pixel
    // lies on some step's segment, so nothing is drawn below the overlay's last row at ground level.
    const QImage& overlay = Overlay(form_);
    const QImage page = Grab(form_->experimentPage);
    const QRect above[] = {form_->ball->geometry(), form_->tableHint->geometry()};
    for (const model::ThrowStep& step : flight) {
        const QPoint from(step.TraceFrom.X, step.TraceFrom.Y);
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
            const bool onASegment = std::any_of(flight.begin(), flight.end(), [x, y](const model::ThrowStep& s) {
                return x >= std::min(s.TraceFrom.X, s.TraceTo.X) && x <= std::max(s.TraceFrom.X, s.TraceTo.X) &&
                    y >= std::min(s.TraceFrom.Y, s.TraceTo.Y) && y <= std::max(s.TraceFrom.Y, s.TraceTo.Y);
            });
            QVERIFY2(onASegment, qPrintable(QString("stray pixel %1,%2").arg(x).arg(y)));
        }
    QVERIFY(black >= 0.9 * flight.size());
    QCOMPARE(overlay.pixelColor(0, 499), toolkit::clBlue);
}

void ExperimentThrowTest::twoThrowsLeaveBothTracesAndTheBackgroundShowsThrough()
{
    QVERIFY(ChooseAngle(form_, 0));
    Throw(form_);
    QVERIFY(ChooseAngle(form_, 3));
    QCOMPARE(form_->ball->pos(), kBallRest);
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
        Grab(form_->experimentPage),
        {form_->ball->geometry(), form_->tableHint->geometry(), form_->heightUnit->geometry(),
         form_->angleArrow->geometry()},
        1,
        [&](QPoint point) -> std::optional<QColor> {
            if (overlay.pixelColor(point) == toolkit::clBlack)
                return toolkit::clBlack;
            if ((point.x() + point.y()) % 5 != 0)
                return std::nullopt;
            return pageColour_;
        },
        &seen);
    QVERIFY2(!amiss, Amiss(amiss));
    QVERIFY(seen > 90000);
}

void ExperimentThrowTest::choosingTheChosenItemAgainKeepsTheBall()
{
    QVERIFY(ChooseAngle(form_, 2));
    Throw(form_);
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
    QVERIFY(ChooseAngle(form_, 2));
    QCOMPARE(form_->ball->pos(), QPoint(1095, 573));
    QVERIFY(ChooseAngle(form_, 1));
    QCOMPARE(form_->ball->pos(), kBallRest);
}

void ExperimentThrowTest::pressWithoutItsInputOnlyReports_data()
{
    QTest::addColumn<Press>("press");
    QTest::addColumn<bool>("thrownAndReset");    // a throw at 75 degrees and a reset before the press
    QTest::addColumn<int>("index");              // the angle item chosen before the press; -1: none
    QTest::addColumn<QString>("checkedAnswer");  // a correct answer checked and erased before the press; empty: none
    QTest::addColumn<QString>("message");
    const QString noAngle = QStringLiteral("Не установлен угол бросания!");
    const QString noAnswer = QStringLiteral("Не введен результат!");
    QTest::newRow("throw without an angle, at start") << Press::Throw << false << -1 << "" << noAngle;
    QTest::newRow("throw without an angle, after a throw and a reset") << Press::Throw << true << -1 << "" << noAngle;
    QTest::newRow("check of an empty entry, no check before") << Press::Check << false << 2 << "" << noAnswer;
    QTest::newRow("check of an empty entry, after a correct check") << Press::Check << false << 2 << "10" << noAnswer;
}

void ExperimentThrowTest::pressWithoutItsInputOnlyReports()
{
    QFETCH(Press, press);
    QFETCH(bool, thrownAndReset);
    QFETCH(int, index);
    QFETCH(QString, checkedAnswer);
    QFETCH(QString, message);
    if (thrownAndReset) {
        QVERIFY(ChooseAngle(form_, 4));
        Throw(form_);
        QTest::mouseClick(form_->resetButton, Qt::LeftButton);
    }
    if (index >= 0)
        QVERIFY(ChooseAngle(form_, index));
    if (!checkedAnswer.isEmpty()) {
        QTest::keyClicks(form_->rangeEntry, checkedAnswer);
        QTest::mouseClick(form_->checkButton, Qt::LeftButton);
        for (int typed = 0; typed < checkedAnswer.size(); ++typed)
            QTest::keyClick(form_->rangeEntry, Qt::Key_Backspace);
        QCOMPARE(form_->rangeEntry->text(), QString());
    }
    const QImage overlay = Overlay(form_).copy();
    const QColor entryColour = form_->rangeEntry->FontColor();
    const bool verdictShown = form_->verdictField->isVisible();
    const QString verdictText = form_->verdictField->text();
    SeenMessageBox seen;
    AnswerNextMessageBox(seen);
    EventCounter moves(form_->ball, QEvent::Move);
    QTest::mouseClick(press == Press::Throw ? form_->throwButton : form_->checkButton, Qt::LeftButton);
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Text, message);

    // Nothing else on the page changes: the ball stays at rest, the trace, the arrow, the entry and the verdict
    // as they were.
    QCOMPARE(moves.Count, 0);
    QCOMPARE(form_->ball->pos(), kBallRest);
    QCOMPARE(Overlay(form_), overlay);
    QCOMPARE(form_->angleArrow->Picture().Empty(), index < 0);
    QCOMPARE(form_->rangeEntry->FontColor(), entryColour);
    QCOMPARE(form_->verdictField->isVisible(), verdictShown);
    QCOMPARE(form_->verdictField->text(), verdictText);
    // The verdict before the press was the one the row left: shown, and the entry green, after a correct check only.
    QCOMPARE(verdictShown, !checkedAnswer.isEmpty());
    QCOMPARE(entryColour == toolkit::clGreen, !checkedAnswer.isEmpty());
}

QTEST_MAIN(ExperimentThrowTest)
#include "test_experiment_throw.moc"
