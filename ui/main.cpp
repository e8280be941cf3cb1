// SPDX-License-Identifier: GPL-3.0-or-later
// The window's handlers: start-up and end with the display switch, page navigation, and the experiment
// (angle choice, throw, reset, typed range and its check). Handlers read the controls, call the model and
// write the controls.
#include "ui/main.h"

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

TmainForm* mainForm = nullptr;

namespace {

constexpr std::uint16_t kLabDisplayWidth = 1600;                               // [px]
constexpr std::uint16_t kLabDisplayHeight = 900;                               // [px]
constexpr QPoint kBallRest{model::kBallRestLeft, model::kBallRestTop};         // [px] in the experiment page
constexpr int kArrowFootRow = model::kOverlayTop + model::kOverlayHeight + 1;  // [px]: below the chart's origin

// The entry's key handler hands the toolkit's typed characters to the model's filter as they are.
static_assert(kBackspace == model::kBackspace);

}  // namespace

void TmainForm::FormKeyPress(QObject*, char32_t& Key)
{
    if (Key == kEscape)
        Close();
}

void TmainForm::FormCreate(QObject*)
{
    Screen.RequestDisplayMode(kLabDisplayWidth, kLabDisplayHeight);
    mainForm->SetOuterSize(kLabDisplayWidth, kLabDisplayHeight);
    ShowPage(GB0);
    PrepareExperimentPage();
}

void TmainForm::Btn_closeClick(QObject*)
{
    Close();
}

void TmainForm::Btn_teorClick(QObject*)
{
    ShowPage(GB1);
}
void TmainForm::Btn_expClick(QObject*)
{
    ShowPage(GB2);
}
void TmainForm::Btn_titClick(QObject*)
{
    ShowPage(GB0);
}
void TmainForm::Btn_voprClick(QObject*)
{
    ShowPage(GB3);
}

void TmainForm::FormDestroy(QObject*)
{
    Screen.RestoreDisplayMode();
}

void TmainForm::ShowPage(TGroupBox* page)
{
    // A page is hidden by its width alone, so nothing on it is reset and a running flight goes on.
    const struct {
        TGroupBox* Page;
        TButton* Button;
    } pages[] = {{GB0, Btn_tit}, {GB1, Btn_teor}, {GB2, Btn_exp}, {GB3, Btn_vopr}};
    for (const auto& [box, button] : pages) {
        box->resize(box == page ? model::kPageWidth : 0, model::kPageHeight);
        if (box == page)
            Img_str->move(Img_str->x(), button->y() + 1);
    }
}

void TmainForm::PrepareExperimentPage()
{
    TCanvas& overlay = Img_1->Canvas();
    overlay.Pen.Color = clBlack;
    overlay.Brush.Color = clBlue;
    overlay.FillRect(0, 0, model::kOverlayWidth, model::kOverlayHeight);
    Img_1->SetTransparent(true);
    Edit_prov->setVisible(false);
    Edit_prov->SetAlignment(taCenter);
    RadioGroup1->SetItemIndex(-1);
    Img_shar->BringToFront();
    // Qt's backing store already paints the page off-screen and shows it at once, as double buffering would.
}

void TmainForm::RadioGroup1Click(QObject*)
{
    const int index = RadioGroup1->ItemIndex();
    SelectedAngle = model::AngleOfItem(index)->Degrees;
    Img_vek->Picture().Assign(ArrowOfItem(static_cast<std::size_t>(index))->Picture());
    Img_vek->move(model::kChartOriginLeft, kArrowFootRow - Img_vek->height());
    Img_shar->move(kBallRest);
    Img_shar->setAccessibleDescription(BallAtRestDescription);
}

void TmainForm::SB1Click(QObject*)
{
    if (RadioGroup1->ItemIndex() == -1) {
        ShowMessage("Не установлен угол бросания!");
        return;
    }
    if (FlightRunning)
        return;
    const QScopedValueRollback flightEnd(FlightRunning, true);

    const model::ThrowFlight flight(SelectedAngle);
    LaunchAngle = flight.LaunchAngle();
    // A step is shown no earlier than its flight time after the throw, the time the flight was held up not
    // counted: the flight lasts its physical time, also after a message box.
    TPacer pacer;
    for (const model::ThrowStep& step : flight) {
        pacer.WaitUntil(std::chrono::duration<double>(step.Time));
        Img_shar->move(step.BallLeft, step.BallTop);
        TCanvas& overlay = Img_1->Canvas();
        overlay.MoveTo(step.TraceFrom.X, step.TraceFrom.Y);
        overlay.LineTo(step.TraceTo.X, step.TraceTo.Y);
        Application.ProcessMessages();
    }
    Img_shar->setAccessibleDescription(BallLandedDescription(model::RangeOnRuler(Img_shar->x())));
    Announce(*this, Img_shar->accessibleDescription());
}

void TmainForm::SpeedButton1Click(QObject*)
{
    Img_shar->move(kBallRest);
    Img_shar->setAccessibleDescription(BallAtRestDescription);
    Img_vek->Picture().Clear();
    Img_1->Canvas().FillRect(0, 0, model::kOverlayWidth, model::kOverlayHeight);
    Img_1->SetTransparent(true);
    Edit_d->setText(QString());
    Edit_prov->setVisible(false);
    RadioGroup1->SetItemIndex(-1);
}

void TmainForm::Edit_dKeyPress(QObject*, char32_t& Key)
{
    Key = model::FilterRangeKey(Edit_d->text().toStdString(), Key).value_or(0);
}

void TmainForm::SpeedButton3Click(QObject*)
{
    const model::AnswerVerdict verdict = model::CheckAnswer(RadioGroup1->ItemIndex(), Edit_d->text().toStdString());
    if (verdict == model::AnswerVerdict::NoResult) {
        ShowMessage("Не введен результат!");
        return;
    }
    const bool correct = verdict == model::AnswerVerdict::Correct;
    const QColor colour = correct ? clGreen : clRed;
    Edit_d->SetFontColor(colour);
    Edit_prov->setText(correct ? "верно" : "ошибка");
    Edit_prov->SetFontColor(colour);
    Edit_prov->setVisible(true);
    Announce(*this, Edit_prov->text());
}
