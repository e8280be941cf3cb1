// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's one window: four pages (title, theory, experiment, control questions) beside a column of page
// buttons, the experiment's throw, reset and check, and the display switch to 1600 x 900 while it runs.
#pragma once

#include "toolkit/application/form.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/group_box.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/radio_group.h"
#include "toolkit/controls/shape.h"
#include "ui/edit_interceptor.h"

#include <cstdint>
#include <string>

class TmainForm : public toolkit::TForm {
    Q_OBJECT
public:
    // Builds every component from the window definition; the creation handler runs afterwards.
    TmainForm();

    // Window frame and page buttons.
    toolkit::TButton* Btn_close;
    toolkit::TButton* Btn_tit;
    toolkit::TButton* Btn_vopr;
    toolkit::TButton* Btn_exp;
    toolkit::TButton* Btn_teor;
    toolkit::TGroupBox* GB0;
    toolkit::TGroupBox* GB1;
    toolkit::TGroupBox* GB2;
    toolkit::TGroupBox* GB3;
    toolkit::TImage* Img_str;
    toolkit::TImage* Img_15;
    toolkit::TImage* Img_30;
    toolkit::TImage* Img_45;
    toolkit::TImage* Img_60;
    toolkit::TImage* Img_75;

    // Title page.
    toolkit::TShape* Shape1;
    toolkit::TImage* Image2;
    toolkit::TLabel* Label1;
    toolkit::TImage* Image1;

    // Theory page.
    toolkit::TShape* Shape2;
    toolkit::TLabel* Label2;
    toolkit::TLabel* Label3;
    toolkit::TShape* Shape3;
    toolkit::TLabel* Label4;
    toolkit::TShape* Shape4;
    toolkit::TLabel* Label6;
    toolkit::TLabel* Label7;
    toolkit::TImage* Image6;

    // Experiment page.
    toolkit::TImage* Img_lin1;
    toolkit::TImage* Image5;
    toolkit::TImage* Img_shar;
    toolkit::TLabel* Label13;
    toolkit::TLabel* Label14;
    toolkit::TLabel* Label15;
    toolkit::TLabel* Label16;
    toolkit::TLabel* Label21;
    toolkit::TLabel* Label22;
    toolkit::TLabel* Label23;
    toolkit::TImage* Img_vek;
    toolkit::TImage* Img_1;
    toolkit::TImage* Image4;
    toolkit::TImage* Image3;
    toolkit::TLabel* Label20;
    toolkit::TGroupBox* GroupBox1;
    toolkit::TRadioGroup* RadioGroup1;
    toolkit::TSpeedButton* SB1;
    edit_interceptor::TEdit* Edit_d;
    toolkit::TLabel* Label12;
    toolkit::TSpeedButton* SpeedButton3;
    toolkit::TSpeedButton* SpeedButton1;
    edit_interceptor::TEdit* Edit_prov;

    // Control-questions page.
    toolkit::TShape* Shape5;
    toolkit::TLabel* Label8;
    toolkit::TLabel* Label9;
    toolkit::TLabel* Label10;
    toolkit::TShape* Shape6;
    toolkit::TLabel* Label11;
    toolkit::TLabel* Label5;
    toolkit::TShape* Shape7;
    toolkit::TLabel* Label18;
    toolkit::TShape* Shape8;
    toolkit::TLabel* Label17;
    toolkit::TLabel* Label19;

    void FormKeyPress(QObject* Sender, char32_t& Key);
    void FormCreate(QObject* Sender);
    void Btn_closeClick(QObject* Sender);
    void Btn_teorClick(QObject* Sender);
    void Btn_expClick(QObject* Sender);
    void Btn_titClick(QObject* Sender);
    void Btn_voprClick(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void SB1Click(QObject* Sender);
    void RadioGroup1Click(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void Edit_dKeyPress(QObject* Sender, char32_t& Key);
    void SpeedButton3Click(QObject* Sender);

    void ShowPage(toolkit::TGroupBox* page);
    void PrepareExperimentPage();
    // The arrow of the angle choice's item itemIndex, one per angle of model/lab_angles.h.
    toolkit::TImage*& ArrowOfItem(std::size_t itemIndex);

    // Angle of the last item chosen [degrees]; 0 until one is chosen.
    std::int32_t SelectedAngle = 0;
    // Launch angle of the flight under way [rad].
    double LaunchAngle = 0.0;
    // Whether a throw is under way: a press of the throw button then is ignored, so flights never nest.
    bool FlightRunning = false;

private:
    void NameComponents();
    void DefineWindow();
    void DefineTitlePage();
    void DefineTheoryPage();
    void DefineExperimentPage();
    void DefineQuestionsPage();
};

extern TmainForm* mainForm;

// What the ball picture tells a screen reader: before a throw, and where a throw left it, with the range
// ruler's figure under it [m].
extern const QString BallAtRestDescription;
QString BallLandedDescription(const std::string& rulerFigure);
