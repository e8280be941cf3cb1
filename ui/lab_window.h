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
#include "ui/aligned_edit.h"

#include <cstdint>
#include <string>

class LabWindow : public toolkit::TForm {
    Q_OBJECT
public:
    // Builds every component from the window definition; the creation handler runs afterwards.
    LabWindow();

    // Window frame and page buttons.
    toolkit::TButton* closeButton;
    toolkit::TButton* titlePageButton;
    toolkit::TButton* questionsPageButton;
    toolkit::TButton* experimentPageButton;
    toolkit::TButton* theoryPageButton;
    toolkit::TGroupBox* titlePage;
    toolkit::TGroupBox* theoryPage;
    toolkit::TGroupBox* experimentPage;
    toolkit::TGroupBox* questionsPage;
    toolkit::TImage* pageMarker;
    toolkit::TImage* storedArrow15;
    toolkit::TImage* storedArrow30;
    toolkit::TImage* storedArrow45;
    toolkit::TImage* storedArrow60;
    toolkit::TImage* storedArrow75;

    // Title page.
    toolkit::TShape* titlePhotoFrame;
    toolkit::TImage* titlePhoto;
    toolkit::TLabel* titleFootnote;
    toolkit::TImage* titleLettering;

    // Theory page.
    toolkit::TShape* aimFrame;
    toolkit::TLabel* aimText;
    toolkit::TLabel* aimHeading;
    toolkit::TShape* taskFrame;
    toolkit::TLabel* taskText;
    toolkit::TShape* rangeFormulaFrame;
    toolkit::TLabel* rangeFormulaText;
    toolkit::TLabel* theoryHeading;
    toolkit::TImage* rangeFormula;

    // Experiment page.
    toolkit::TImage* rangeRuler;
    toolkit::TImage* heightRuler;
    toolkit::TImage* ball;
    toolkit::TLabel* rangeRulerFigures;
    toolkit::TLabel* heightFigure5;
    toolkit::TLabel* heightFigure4;
    toolkit::TLabel* heightFigure3;
    toolkit::TLabel* heightFigure2;
    toolkit::TLabel* heightFigure1;
    toolkit::TLabel* heightUnit;
    toolkit::TImage* angleArrow;
    toolkit::TImage* traceOverlay;
    toolkit::TImage* initialSpeed;
    toolkit::TImage* resultsTable;
    toolkit::TLabel* tableHint;
    toolkit::TGroupBox* rangePanel;
    toolkit::TRadioGroup* angleChoice;
    toolkit::TSpeedButton* throwButton;
    AlignedEdit* rangeEntry;
    toolkit::TLabel* rangeEntryLabel;
    toolkit::TSpeedButton* checkButton;
    toolkit::TSpeedButton* resetButton;
    AlignedEdit* verdictField;

    // Control-questions page.
    toolkit::TShape* question1Frame;
    toolkit::TLabel* question1Text;
    toolkit::TLabel* question1Heading;
    toolkit::TLabel* question2Heading;
    toolkit::TShape* question2Frame;
    toolkit::TLabel* question2Text;
    toolkit::TLabel* question3Heading;
    toolkit::TShape* question3Frame;
    toolkit::TLabel* question4Heading;
    toolkit::TShape* question4Frame;
    toolkit::TLabel* question3Text;
    toolkit::TLabel* question4Text;

    // The handlers; ui/README.md says which control runs each.
    void closeOnEscape(QObject* sender, char32_t& key);
    void startLab(QObject* sender);
    void closeLab(QObject* sender);
    void showTheoryPage(QObject* sender);
    void showExperimentPage(QObject* sender);
    void showTitlePage(QObject* sender);
    void showQuestionsPage(QObject* sender);
    void restoreDisplay(QObject* sender);
    void throwBall(QObject* sender);
    void chooseAngle(QObject* sender);
    void resetExperiment(QObject* sender);
    void filterRangeKey(QObject* sender, char32_t& key);
    void checkRange(QObject* sender);

    void showPage(toolkit::TGroupBox* page);
    void prepareExperimentPage();
    // The arrow of the angle choice's item itemIndex, one per angle of model/lab_angles.h.
    toolkit::TImage*& storedArrowOfItem(std::size_t itemIndex);

    // Angle of the last item chosen [degrees]; 0 until one is chosen.
    std::int32_t selectedAngle = 0;
    // Launch angle of the flight under way [rad].
    double launchAngle = 0.0;
    // Whether a throw is under way: a press of the throw button then is ignored, so flights never nest.
    bool flightRunning = false;

private:
    void nameComponents();
    void defineWindow();
    void defineTitlePage();
    void defineTheoryPage();
    void defineExperimentPage();
    void defineQuestionsPage();
};

extern LabWindow* labWindow;

// What the ball picture tells a screen reader: before a throw, and where a throw left it, with the range
// ruler's figure under it [m].
extern const QString BallAtRestDescription;
QString BallLandedDescription(const std::string& rulerFigure);
