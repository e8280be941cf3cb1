// SPDX-License-Identifier: GPL-3.0-or-later
// The window's handlers: start-up and end with the display switch, page navigation, and the experiment
// (angle choice, throw, reset, typed range and its check). Handlers read the controls, call the model and
// write the controls.
#include "ui/lab_window.h"

#include "model/answer_check.h"
#include "model/lab_angles.h"
#include "model/page_geometry.h"
#include "model/ruler_reading.h"
#include "model/throw_model.h"
#include "toolkit/accessibility/accessibility.h"
#include "toolkit/application/application.h"
#include "toolkit/application/message_box.h"
#include "toolkit/application/pacer.h"
#include "toolkit/application/screen.h"
#include "toolkit/controls/typed_character.h"
#include "toolkit/values/colors.h"

#include <QScopedValueRollback>

#include <chrono>

using namespace toolkit;

LabWindow* labWindow = nullptr;

namespace {

constexpr std::uint16_t kLabDisplayWidth = 1600;                               // [px]
constexpr std::uint16_t kLabDisplayHeight = 900;                               // [px]
constexpr QPoint kBallRest{model::kBallRestLeft, model::kBallRestTop};         // [px] in the experiment page
constexpr int kArrowFootRow = model::kOverlayTop + model::kOverlayHeight + 1;  // [px]: below the chart's origin

// The entry's key handler hands the toolkit's typed characters to the model's filter as they are.
static_assert(kBackspace == model::kBackspace);

}  // namespace

void LabWindow::closeOnEscape(QObject*, char32_t& key)
{
    if (key == kEscape)
        Close();
}

void LabWindow::startLab(QObject*)
{
    Screen.RequestDisplayMode(kLabDisplayWidth, kLabDisplayHeight);
    SetOuterSize(kLabDisplayWidth, kLabDisplayHeight);
    showPage(titlePage);
    prepareExperimentPage();
}

void LabWindow::closeLab(QObject*)
{
    Close();
}

void LabWindow::showTheoryPage(QObject*)
{
    showPage(theoryPage);
}
void LabWindow::showExperimentPage(QObject*)
{
    showPage(experimentPage);
}
void LabWindow::showTitlePage(QObject*)
{
    showPage(titlePage);
}
void LabWindow::showQuestionsPage(QObject*)
{
    showPage(questionsPage);
}

void LabWindow::restoreDisplay(QObject*)
{
    Screen.RestoreDisplayMode();
}

void LabWindow::showPage(TGroupBox* page)
{
    // A page is hidden by its width alone, so nothing on it is reset and a running flight goes on.
    const struct {
        TGroupBox* Page;
        TButton* Button;
    } pages[] = {{titlePage, titlePageButton},
                 {theoryPage, theoryPageButton},
                 {experimentPage, experimentPageButton},
                 {questionsPage, questionsPageButton}};
    for (const auto& [box, button] : pages) {
        box->resize(box == page ? model::kPageWidth : 0, model::kPageHeight);
        if (box == page)
            pageMarker->move(pageMarker->x(), button->y() + 1);
    }
}

void LabWindow::prepareExperimentPage()
{
    TCanvas& overlay = traceOverlay->Canvas();
    overlay.Pen.Color = clBlack;
    overlay.Brush.Color = clBlue;
    overlay.FillRect(0, 0, model::kOverlayWidth, model::kOverlayHeight);
    traceOverlay->SetTransparent(true);
    verdictField->setVisible(false);
    verdictField->SetAlignment(taCenter);
    angleChoice->SetItemIndex(-1);
    ball->BringToFront();
    // Qt's backing store already paints the page off-screen and shows it at once, as double buffering would.
}

void LabWindow::chooseAngle(QObject*)
{
    const int index = angleChoice->ItemIndex();
    selectedAngle = model::AngleOfItem(index)->Degrees;
    angleArrow->Picture().Assign(storedArrowOfItem(static_cast<std::size_t>(index))->Picture());
    angleArrow->move(model::kChartOriginLeft, kArrowFootRow - angleArrow->height());
    ball->move(kBallRest);
    ball->setAccessibleDescription(BallAtRestDescription);
}

void LabWindow::throwBall(QObject*)
{
    if (angleChoice->ItemIndex() == -1) {
        ShowMessage("Не установлен угол бросания!");
        return;
    }
    if (flightRunning)
        return;
    const QScopedValueRollback flightEnd(flightRunning, true);

    const model::ThrowFlight flight(selectedAngle);
    launchAngle = flight.LaunchAngle();
    // A step is shown no earlier than its flight time after the throw, the time the flight was held up not
    // counted: the flight lasts its physical time, also after a message box.
    TPacer pacer;
    for (const model::ThrowStep& step : flight) {
        pacer.WaitUntil(std::chrono::duration<double>(step.Time));
        ball->move(step.BallLeft, step.BallTop);
        TCanvas& overlay = traceOverlay->Canvas();
        overlay.MoveTo(step.TraceFrom.X, step.TraceFrom.Y);
        overlay.LineTo(step.TraceTo.X, step.TraceTo.Y);
        Application.ProcessMessages();
    }
    ball->setAccessibleDescription(BallLandedDescription(model::RangeOnRuler(ball->x())));
    Announce(*this, ball->accessibleDescription());
}

void LabWindow::resetExperiment(QObject*)
{
    ball->move(kBallRest);
    ball->setAccessibleDescription(BallAtRestDescription);
    angleArrow->Picture().Clear();
    traceOverlay->Canvas().FillRect(0, 0, model::kOverlayWidth, model::kOverlayHeight);
    traceOverlay->SetTransparent(true);
    rangeEntry->setText(QString());
    verdictField->setVisible(false);
    angleChoice->SetItemIndex(-1);
}

void LabWindow::filterRangeKey(QObject*, char32_t& key)
{
    key = model::FilterRangeKey(rangeEntry->text().toStdString(), key).value_or(0);
}

void LabWindow::checkRange(QObject*)
{
    const model::AnswerVerdict verdict = model::CheckAnswer(angleChoice->ItemIndex(), rangeEntry->text().toStdString());
    if (verdict == model::AnswerVerdict::NoResult) {
        ShowMessage("Не введен результат!");
        return;
    }
    const bool correct = verdict == model::AnswerVerdict::Correct;
    const QColor colour = correct ? clGreen : clRed;
    rangeEntry->SetFontColor(colour);
    verdictField->setText(correct ? "верно" : "ошибка");
    verdictField->SetFontColor(colour);
    verdictField->setVisible(true);
    Announce(*this, verdictField->text());
}
