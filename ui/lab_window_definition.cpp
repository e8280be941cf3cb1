// SPDX-License-Identifier: GPL-3.0-or-later
// The window definition: every component of the window with its design values, in definition order, which is
// also the paint order within a page and the keyboard's Tab order. Handlers are connected at the end.
#include "ui/lab_window.h"

#include "model/lab_angles.h"
#include "model/page_geometry.h"
#include "toolkit/values/colors.h"

using namespace toolkit;

namespace {

// Builds the whole window in one pass: the constructor sets the form's own properties, creates the
// controls page by page, names them and then attaches the handlers. The pages made by defineWindow
// are the parents used by the later define functions, so it has to run first; the pointer fields
// of LabWindow are what the steps share. The angle table of the model drives the radio items and
// the stored arrows alike, and storedArrowOfItem ties an item's index to its arrow, both here and
// when an angle is chosen. Handlers are only stored here, not run.
const TFont Arial24{.Name = "Arial", .Height = -24};
const TFont Arial21{.Name = "Arial", .Height = -21};
const TFont Arial19{.Name = "Arial", .Height = -19};
const TFont TimesNewRoman24{.Name = "Times New Roman", .Height = -24};
const TFont TimesNewRoman24Italic{.Name = "Times New Roman", .Height = -24, .Italic = true};
// Here the number in the name is not the height: 8 points at 96 dpi are 8 * 96 / 72 = 10.67, about
// 11 pixels. The fonts above carry the height itself in their names.
const TFont MSSansSerif8{.Name = "MS Sans Serif", .Height = -11};

// The angle choice's items, one per angle: "15 градусов" …
QStringList AngleItems()
{
    QStringList items;
    // Items keep the table's order, so a radio item's index is also the index of its angle in
    // kLabAngles and of its arrow in storedArrowOfItem. Sorting or filtering here would pair a
    // caption with another item's angle.
    for (const model::LabAngle& angle : model::kLabAngles)
        items << QString::number(angle.Degrees) + " градусов";
    return items;
}

}  // namespace

// A const at namespace scope would be private to this file; the extern declaration in the header
// gives it external linkage, so the handlers can use it. It is built at run time like the fonts
// above, so a LabWindow must not be constructed by another file's static initialiser, which might
// run first.
const QString BallAtRestDescription = "Брошенный шар; до броска лежит в начале шкал";

QString BallLandedDescription(const std::string& rulerFigure)
{
    // The figure is inserted as it comes, without parsing or rounding: "8.8" ends the sentence
    // with "у отметки 8.8 м". The unit is added here, so the caller passes the bare number.
    return "Брошенный шар; лежит на шкале дальности у отметки " + QString::fromStdString(rulerFigure) + " м";
}

LabWindow::LabWindow()
{
    SetCaption("Лабораторные работы ");
    SetStayOnTop(true);
    SetPosition(TPosition::poScreenCenter);
    // With the preview on, the form sees a key before the focused control does, so Escape closes
    // the window even while the range entry has the focus.
    KeyPreview = true;
    // Qt hands a widget's font down to children that set none, so this is the fallback for
    // controls defined without a font of their own.
    setFont(MSSansSerif8.ToQFont());
    // The designed client area; startLab replaces it by the outer size 1600 x 900.
    setFixedSize(1584, 822);
    // The window's own properties are all set: its frame is worked out while the controls are built.
    HandleNeeded();

    // Has to come first: it creates the four page boxes that the next four calls pass as parents.
    // The component fields have no initial value, so a parent used before this call would be an
    // indeterminate pointer.
    defineWindow();
    defineTitlePage();
    defineTheoryPage();
    defineExperimentPage();
    defineQuestionsPage();
    // Runs after all the define functions because it calls through every component pointer. A
    // field added to its list must be assigned by one of them first.
    nameComponents();

    // startLab works on the pages, the overlay and the verdict field, so it is attached once they
    // exist. Storing it here does not start it; the display switch waits for the creation event.
    OnCreate = [this](QObject* sender) { startLab(sender); };
    // The counterpart of startLab's display request: the old display mode comes back when the form
    // is destroyed, whichever way it was closed.
    OnDestroy = [this](QObject* sender) { restoreDisplay(sender); };
    OnKeyPress = [this](QObject* sender, char32_t& key) { closeOnEscape(sender, key); };
    // Turns a member function pointer into a callback of the form OnClick takes. The inner lambda
    // copies the pointer and this, because the parameter is gone once click returns. A callback
    // holds the bare window pointer, so it must not be called after the window's end.
    const auto click = [this](void (LabWindow::*handler)(QObject*)) {
        return [this, handler](QObject* sender) { (this->*handler)(sender); };
    };
    closeButton->OnClick = click(&LabWindow::closeLab);
    titlePageButton->OnClick = click(&LabWindow::showTitlePage);
    questionsPageButton->OnClick = click(&LabWindow::showQuestionsPage);
    experimentPageButton->OnClick = click(&LabWindow::showExperimentPage);
    theoryPageButton->OnClick = click(&LabWindow::showTheoryPage);
    throwButton->OnClick = click(&LabWindow::throwBall);
    angleChoice->OnClick = click(&LabWindow::chooseAngle);
    resetButton->OnClick = click(&LabWindow::resetExperiment);
    checkButton->OnClick = click(&LabWindow::checkRange);
    // The key is passed on by reference because filterRangeKey answers through it: it writes back
    // the accepted character, or 0 for a refused one. A lambda taking the key by value would let
    // every character through.
    rangeEntry->OnKeyPress = [this](QObject* sender, char32_t& key) { filterRangeKey(sender, key); };
}

// Every component is named after its field: tests find a component by its name, and Qt's messages name it.
void LabWindow::nameComponents()
{
// The # operator turns the argument into text, so the object name follows when a field is renamed;
// QStringLiteral builds that text at compile time. The argument must be the plain field name,
// since an expression would become the name as written.
#define LAB_NAME(field) field->setObjectName(QStringLiteral(#field))
    // Window frame and page buttons.
    LAB_NAME(closeButton);
    LAB_NAME(titlePageButton);
    LAB_NAME(questionsPageButton);
    LAB_NAME(experimentPageButton);
    LAB_NAME(theoryPageButton);
    LAB_NAME(titlePage);
    LAB_NAME(theoryPage);
    LAB_NAME(experimentPage);
    LAB_NAME(questionsPage);
    LAB_NAME(pageMarker);
    // The five arrows are not assigned by name anywhere: the loop in defineWindow fills these
    // fields through storedArrowOfItem.
    LAB_NAME(storedArrow15);
    LAB_NAME(storedArrow30);
    LAB_NAME(storedArrow45);
    LAB_NAME(storedArrow60);
    LAB_NAME(storedArrow75);
    // Title page.
    LAB_NAME(titlePhotoFrame);
    LAB_NAME(titlePhoto);
    LAB_NAME(titleFootnote);
    LAB_NAME(titleLettering);
    // Theory page.
    LAB_NAME(aimFrame);
    LAB_NAME(aimText);
    LAB_NAME(aimHeading);
    LAB_NAME(taskFrame);
    LAB_NAME(taskText);
    LAB_NAME(rangeFormulaFrame);
    LAB_NAME(rangeFormulaText);
    LAB_NAME(theoryHeading);
    LAB_NAME(rangeFormula);
    // Experiment page.
    LAB_NAME(rangeRuler);
    LAB_NAME(heightRuler);
    LAB_NAME(ball);
    LAB_NAME(rangeRulerFigures);
    LAB_NAME(heightFigure5);
    LAB_NAME(heightFigure4);
    LAB_NAME(heightFigure3);
    LAB_NAME(heightFigure2);
    LAB_NAME(heightFigure1);
    LAB_NAME(heightUnit);
    LAB_NAME(angleArrow);
    LAB_NAME(traceOverlay);
    LAB_NAME(initialSpeed);
    LAB_NAME(resultsTable);
    LAB_NAME(tableHint);
    LAB_NAME(rangePanel);
    LAB_NAME(angleChoice);
    LAB_NAME(throwButton);
    LAB_NAME(rangeEntry);
    LAB_NAME(rangeEntryLabel);
    LAB_NAME(checkButton);
    LAB_NAME(resetButton);
    LAB_NAME(verdictField);
    // Control-questions page.
    LAB_NAME(question1Frame);
    LAB_NAME(question1Text);
    LAB_NAME(question1Heading);
    LAB_NAME(question2Heading);
    LAB_NAME(question2Frame);
    LAB_NAME(question2Text);
    LAB_NAME(question3Heading);
    LAB_NAME(question3Frame);
    LAB_NAME(question4Heading);
    LAB_NAME(question4Frame);
    LAB_NAME(question3Text);
    LAB_NAME(question4Text);
#undef LAB_NAME
}

// Returns a reference to the pointer field itself, not a copy, so that defineWindow can assign the
// new image through it while chooseAngle reads the same field later. The index is not checked: it
// must be below the number of angles, and a radio index of -1 has to be kept out by the caller, as
// it would turn into a huge std::size_t.
TImage*& LabWindow::storedArrowOfItem(std::size_t itemIndex)
{
    // The order has to match kLabAngles: index 2 yields storedArrow45, so the third angle must be
    // 45. The array holds the addresses of the fields, which makes it usable before the images
    // exist.
    TImage** const arrows[] = {&storedArrow15, &storedArrow30, &storedArrow45, &storedArrow60, &storedArrow75};
    // Stops the build when an angle is added or removed without its arrow field. It compares the
    // counts only; a changed order of angles passes unnoticed.
    static_assert(std::size(arrows) == model::kLabAngles.size());
    return *arrows[itemIndex];
}

void LabWindow::defineWindow()
{
    // Coordinates below are relative to this client widget, those of the page functions to their
    // page. The parent given to a control owns it under Qt's rules, so the fields only borrow the
    // pointers and nothing here is deleted by hand.
    QWidget* window = Client();
    // The buttons are not created from top to bottom: their Y values run 800, 580, 700, 660, 620.
    // Sorting these statements by position would therefore change the order in which Tab visits
    // them.
    closeButton = new TButton(window, {.Bounds = {1414, 800, 160, 28}, .Caption = "выход", .Font = Arial24});
    titlePageButton = new TButton(window, {.Bounds = {1414, 580, 160, 28}, .Caption = "начало", .Font = Arial24});
    questionsPageButton = new TButton(window, {.Bounds = {1414, 700, 160, 28}, .Caption = "вопросы", .Font = Arial24});
    experimentPageButton = new TButton(window, {.Bounds = {1414, 660, 160, 28}, .Caption = "опыт", .Font = Arial24});
    theoryPageButton = new TButton(window, {.Bounds = {1414, 620, 160, 28}, .Caption = "теория", .Font = Arial24});
    // All four pages share the corner (8, 8) and lie on top of each other; a width of 0 is what
    // hides one. showPage later swaps widths between 0 and kPageWidth and leaves the corner alone.
    titlePage =
        new TGroupBox(window,
                      {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Лабораторная работа", .Font = Arial24});
    theoryPage =
        new TGroupBox(window, {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Немного теории", .Font = Arial24});
    // The one page built at full width. That is only the state before start-up: startLab calls
    // showPage(titlePage), which narrows this page to 0 and widens the title page.
    experimentPage = new TGroupBox(window,
                                   {.Bounds = {8, 8, model::kPageWidth, model::kPageHeight},
                                    .Caption = "Эксперимент",
                                    .Font = Arial24});
    questionsPage =
        new TGroupBox(window,
                      {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Контрольные вопросы", .Font = Arial24});
    // Only the X value lasts: 1401 + 10 = 1411 leaves 3 pixels before the buttons at 1414.
    // showPage sets Y to the open page's button plus 1, for example 581 for the title page's
    // button at 580.
    pageMarker = new TImage(window,
                            {.Bounds = {1401, 560, 10, 25},
                             .Picture = ":/assets/marker.gif",
                             .Transparent = true,
                             .AccessibleName = "Указатель страницы",
                             .AccessibleDescription = "Серый треугольник у кнопки открытой страницы"});
    // The arrow store: never shown, only copied from by the angle choice; a column of one arrow per angle.
    for (std::size_t item = 0; item < model::kLabAngles.size(); ++item) {
        // The angle's number selects the picture, so 15 loads ":/assets/arrow_15.gif". A new angle
        // in the table needs a resource named in this pattern.
        const QString degrees = QString::number(model::kLabAngles[item].Degrees);
        // Assigns the field behind the returned reference. The rows start at 48 and are 24 apart,
        // so item 2 sits at 48 + 24 * 2 = 96. The cast to int is needed because the braces of
        // Bounds would reject a narrowing std::size_t.
        storedArrowOfItem(item) =
            new TImage(window,
                       {.Bounds = {1424, 48 + 24 * static_cast<int>(item), 105, 17},
                        .Picture = ":/assets/arrow_" + degrees + ".gif",
                        .Transparent = true,
                        .Visible = false,
                        .AccessibleName = "Стрелка " + degrees + "°",
                        .AccessibleDescription = "Красная стрелка под углом " + degrees + "° к горизонту"});
    }
}

void LabWindow::defineTitlePage()
{
    // Leaves a margin of 8 pixels around the photo: 16 - 8 = 8 on the left and 8 + 416 = 424 = 16
    // + 400 + 8 on the right. It is created before the photo so that it is painted beneath it;
    // move or resize the two together.
    titlePhotoFrame = new TShape(titlePage, {.Bounds = {8, 24, 416, 316}});
    titlePhoto =
        new TImage(titlePage,
                   {.Bounds = {16, 32, 400, 300},
                    .Picture = ":/assets/title_photo.jpg",
                    .AutoSize = true,
                    .AccessibleName = "Фотография",
                    .AccessibleDescription = "Самоходная артиллерийская установка ведёт огонь в заснеженном поле; "
                                             "ствол поднят под углом около 45° к горизонту"});
    titleFootnote = new TLabel(titlePage,
                               {.Bounds = {1072, 820, 302, 22},
                                .Caption = "Учебная лаборатория по физике.",
                                .Font = Arial19,
                                .FontColor = clSilver});
    // The lettering is a picture, so its wording reaches a screen reader only through the
    // accessible name, which has to be kept in step with the image.
    titleLettering = new TImage(titlePage,
                                {.Bounds = {440, 272, 524, 73},
                                 .Picture = ":/assets/title_lettering.gif",
                                 .AutoSize = true,
                                 .Transparent = true,
                                 .AccessibleName = "Изучение движения тела, брошенного под углом к горизонту",
                                 .AccessibleDescription = "Название лабораторной работы"});
}

void LabWindow::defineTheoryPage()
{
    // On this page too a frame comes before the text it surrounds, or it would be painted over the
    // text. Frame and text are siblings, not parent and child: moving one does not move the other.
    aimFrame = new TShape(theoryPage, {.Bounds = {16, 60, 1217, 62}});
    // The neighbouring literals are joined without anything between them, so the blanks at the end
    // of a piece belong to the sentence. The label may wrap, but its height is fixed by the
    // bounds; a longer text needs a taller label and frame.
    aimText = new TLabel(theoryPage,
                         {.Bounds = {24, 65, 1108, 27},
                          .Caption = "Исследовать  зависимость  расстояния,  на  которое  улетит шар,  от  угла  "
                                     "наклона броска   к  горизонту.",
                          .Font = TimesNewRoman24Italic,
                          .WordWrap = true});
    aimHeading = new TLabel(theoryPage,
                            {.Bounds = {16, 32, 64, 27},
                             .Caption = "Цель:",
                             .Font = Arial24,
                             .FontColor = clMaroon,
                             .Color = clWhite});
    taskFrame = new TShape(theoryPage, {.Bounds = {16, 276, 1217, 117}});
    // The \r\n forces the second sentence onto a new line wherever word wrap breaks the first.
    // Removing it would run "горизонту" and "Проведите" together.
    taskText = new TLabel(theoryPage,
                          {.Bounds = {24, 288, 1140, 81},
                           .Caption = "Значения  самих проекций  зависит  от  угла  а,  под которым  в  начальном  "
                                      "положении движение  направлено к  горизонту\r\nПроведите  измерения  и  "
                                      "определите  угол,  при  котором  дальность  полёта  шара  максимальна",
                           .Font = TimesNewRoman24Italic,
                           .WordWrap = true});
    rangeFormulaFrame = new TShape(theoryPage, {.Bounds = {16, 164, 1217, 57}});
    rangeFormulaText =
        new TLabel(theoryPage,
                   {.Bounds = {24, 176, 905, 27},
                    .Caption = "При  одном  и  том  же  значении начальной  скорости дальность полёта  тела    равна:",
                    .Font = TimesNewRoman24Italic});
    theoryHeading = new TLabel(theoryPage,
                               {.Bounds = {16, 136, 281, 27},
                                .Caption = "Теоретические сведения:",
                                .Font = Arial24,
                                .FontColor = clMaroon});
    // Continues the sentence of rangeFormulaText, which ends at 24 + 905 = 929, to the left of
    // 952. By its design bounds it reaches down to 176 + 93 = 269, past the frame's edge at 221
    // but short of the task frame at 276. It is created after the frame and so painted over that
    // edge.
    rangeFormula =
        new TImage(theoryPage,
                   {.Bounds = {952, 176, 210, 93},
                    .Picture = ":/assets/formula.gif",
                    .AutoSize = true,
                    .AccessibleName = "l = 2 · v0x · v0y / g",
                    .AccessibleDescription = "Формула дальности полёта: удвоенное произведение проекций начальной "
                                             "скорости, делённое на ускорение свободного падения"});
}

void LabWindow::defineExperimentPage()
{
    // The two rulers form the chart's axes at 100 pixels per metre: 1001 pixels cover 0 to 10 m,
    // the last one closing the scale. The left edge is 0 m, so 3 m lies at X = 100 + 300 = 400.
    // Moving or rescaling a ruler breaks its agreement with the flight, whose positions come from
    // the model.
    rangeRuler = new TImage(experimentPage,
                            {.Bounds = {100, 580, 1001, 15},
                             .Picture = ":/assets/ruler_horizontal.gif",
                             .AutoSize = true,
                             .Transparent = true,
                             .AccessibleName = "Горизонтальная линейка",
                             .AccessibleDescription = "Шкала дальности от 0 до 10 м"});
    // Ends at X = 85 + 15 = 100, where the range ruler begins. Its 501 pixels cover 5 m from the
    // top at 80 down to 80 + 500 = 580, the top row of the range ruler, so the zeros of both
    // scales meet there.
    heightRuler = new TImage(experimentPage,
                             {.Bounds = {85, 80, 15, 501},
                              .Picture = ":/assets/ruler_vertical.gif",
                              .AutoSize = true,
                              .AccessibleName = "Вертикальная линейка",
                              .AccessibleDescription = "Шкала высоты от 0 до 5 м"});
    // Starts at the model's rest position, the same one chooseAngle and resetExperiment return it
    // to. The trace overlay is created later and would cover the ball, which is why
    // prepareExperimentPage brings it to the front.
    ball = new TImage(experimentPage,
                      {.Bounds = {model::kBallRestLeft, model::kBallRestTop, 10, 10},
                       .Picture = ":/assets/ball.gif",
                       .AutoSize = true,
                       .Transparent = true,
                       .AccessibleName = "Шар",
                       .AccessibleDescription = BallAtRestDescription});
    // One label carries all the figures, and the runs of blanks place them under the ruler's
    // marks. The spacing holds only for this font and size: another font, or a blank more or less,
    // shifts every figure after it.
    rangeRulerFigures =
        new TLabel(experimentPage,
                   {.Bounds = {94, 598, 1045, 24},
                    .Caption = "0              1                2              3               4              5  "
                               "             6               7               8              9              10, м",
                    .Font = Arial21,
                    .Transparent = true});
    // Each height figure is centred within 2 pixels of its mark. The marks for 5 to 1 m lie at 80,
    // 180, 280, 380 and 480; the labels are 24 high, so their middles fall at 82, 178, 282, 378
    // and 482.
    heightFigure5 =
        new TLabel(experimentPage, {.Bounds = {70, 70, 12, 24}, .Caption = "5", .Font = Arial21, .Transparent = true});
    heightFigure4 =
        new TLabel(experimentPage, {.Bounds = {70, 166, 12, 24}, .Caption = "4", .Font = Arial21, .Transparent = true});
    heightFigure3 =
        new TLabel(experimentPage, {.Bounds = {70, 270, 12, 24}, .Caption = "3", .Font = Arial21, .Transparent = true});
    heightFigure2 =
        new TLabel(experimentPage, {.Bounds = {70, 366, 12, 24}, .Caption = "2", .Font = Arial21, .Transparent = true});
    heightFigure1 =
        new TLabel(experimentPage, {.Bounds = {70, 470, 12, 24}, .Caption = "1", .Font = Arial21, .Transparent = true});
    heightUnit = new TLabel(experimentPage,
                            {.Bounds = {110, 70, 19, 24}, .Caption = ",м", .Font = Arial21, .Transparent = true});
    // Has no picture until chooseAngle copies one from the arrow store; resetExperiment clears it
    // again. AutoSize matters here: chooseAngle subtracts the height from the foot row, so arrows
    // of different heights all start from the chart's origin.
    angleArrow = new TImage(experimentPage,
                            {.Bounds = {100, 480, 105, 105},
                             .AutoSize = true,
                             .Transparent = true,
                             .AccessibleName = "Стрелка угла бросания",
                             .AccessibleDescription = "Красная стрелка под выбранным углом бросания"});
    // An empty image used as a drawing surface: prepareExperimentPage fills it with one colour and
    // throwBall draws the path on it. Being transparent, it lets the rulers created before it show
    // through.
    traceOverlay =
        new TImage(experimentPage,
                   {.Bounds = {model::kOverlayLeft, model::kOverlayTop, model::kOverlayWidth, model::kOverlayHeight},
                    .Transparent = true,
                    .AccessibleName = "Поле полёта",
                    .AccessibleDescription = "Чёрная линия показывает путь шара после броска"});
    initialSpeed = new TImage(experimentPage,
                              {.Bounds = {1160, 24, 212, 54},
                               .Picture = ":/assets/initial_speed.gif",
                               .AutoSize = true,
                               .Transparent = true,
                               .AccessibleName = "v0 = 10 м/с",
                               .AccessibleDescription = "Начальная скорость шара 10 м/с"});
    // The angles in this picture are fixed, while the radio items follow kLabAngles. Changing the
    // table calls for a new picture and a new description.
    resultsTable =
        new TImage(experimentPage,
                   {.Bounds = {736, 660, 641, 156},
                    .Picture = ":/assets/results_table.jpg",
                    .AutoSize = true,
                    .AccessibleName = "Таблица результатов",
                    .AccessibleDescription = "Столбцы: номер опыта, угол в градусах, дальность полета в метрах; "
                                             "углы опытов 1–5: 15, 30, 45, 60, 75; дальность не заполнена"});
    tableHint = new TLabel(experimentPage,
                           {.Bounds = {966, 86, 406, 27},
                            .Caption = "Приготовьте таблицу и заполните ее",
                            .Font = Arial24,
                            .Transparent = true});
    // The controls made with this parent are placed relative to the panel: the range entry at
    // (424, 51) appears at (8 + 424, 640 + 51) = (432, 691) on the page.
    rangePanel =
        new TGroupBox(experimentPage, {.Bounds = {8, 640, 585, 200}, .Caption = "Дальность полета", .Font = Arial24});
    // No item index is given here; prepareExperimentPage sets it to -1, the value throwBall takes
    // as "no angle chosen".
    angleChoice =
        new TRadioGroup(rangePanel, {.Bounds = {232, 24, 185, 169}, .Caption = "угол бросания", .Items = AngleItems()});
    throwButton = new TSpeedButton(rangePanel, {.Bounds = {424, 19, 145, 28}, .Caption = "бросок", .Font = Arial24});
    // Keeps the default left alignment, since SetAlignment is not called for it. Its text is what
    // checkRange passes to the model.
    rangeEntry =
        new AlignedEdit(rangePanel, {.Bounds = {424, 51, 145, 33}, .Flat = true, .AccessibleName = "Дальность, м"});
    rangeEntryLabel =
        new TLabel(rangePanel, {.Bounds = {427, 85, 135, 27}, .Caption = "Дальность, м", .Font = TimesNewRoman24});
    checkButton = new TSpeedButton(rangePanel, {.Bounds = {424, 116, 145, 28}, .Caption = "проверка", .Font = Arial24});
    resetButton = new TSpeedButton(rangePanel, {.Bounds = {424, 155, 145, 28}, .Caption = "сброс", .Font = Arial24});
    // Belongs to the page, not to the panel: it stands 12 pixels right of the panel's edge at 8 +
    // 585 = 593, level with the range entry. prepareExperimentPage hides and centres it, and
    // checkRange shows it with the result.
    verdictField = new AlignedEdit(experimentPage,
                                   {.Bounds = {605, 692, 121, 33},
                                    .Font = Arial24,
                                    .Flat = true,
                                    .AccessibleName = "Результат проверки"});
}

void LabWindow::defineQuestionsPage()
{
    // The questions are plain text with no answer controls, so no handler touches this page beyond
    // showing and hiding it.
    question1Frame = new TShape(questionsPage, {.Bounds = {16, 60, 1137, 57}});
    question1Text =
        new TLabel(questionsPage,
                   {.Bounds = {24, 72, 808, 27},
                    .Caption = "По  какой  траектории  движется  тело,  брошенное  под  углом  к горизонту?",
                    .Font = TimesNewRoman24Italic});
    question1Heading = new TLabel(questionsPage,
                                  {.Bounds = {16, 32, 134, 27},
                                   .Caption = "Вопрос № 1",
                                   .Font = Arial24,
                                   .FontColor = clGreen,
                                   .Color = clWhite});
    question2Heading = new TLabel(questionsPage,
                                  {.Bounds = {16, 144, 134, 27},
                                   .Caption = "Вопрос № 2",
                                   .Font = Arial24,
                                   .FontColor = clGreen,
                                   .Color = clWhite});
    question2Frame = new TShape(questionsPage, {.Bounds = {16, 176, 1137, 57}});
    question2Text = new TLabel(questionsPage,
                               {.Bounds = {24, 184, 787, 27},
                                .Caption = "С  каким  ускорением  движется  тело,  брошенное  под  углом  к горизонту?",
                                .Font = TimesNewRoman24Italic});
    question3Heading = new TLabel(questionsPage,
                                  {.Bounds = {16, 256, 134, 27},
                                   .Caption = "Вопрос № 3",
                                   .Font = Arial24,
                                   .FontColor = clGreen,
                                   .Color = clWhite});
    question3Frame = new TShape(questionsPage, {.Bounds = {16, 288, 1137, 57}});
    question4Heading = new TLabel(questionsPage,
                                  {.Bounds = {16, 368, 134, 27},
                                   .Caption = "Вопрос № 4",
                                   .Font = Arial24,
                                   .FontColor = clGreen,
                                   .Color = clWhite});
    question4Frame = new TShape(questionsPage, {.Bounds = {16, 416, 1137, 57}});
    // Created after the frame of question 4, which does no harm: that frame starts at 416, well
    // below this text. What has to hold is that question3Frame comes earlier, so that the text is
    // painted over it.
    question3Text = new TLabel(questionsPage,
                               {.Bounds = {24, 304, 798, 27},
                                .Caption = "Зависит  ли  дальность  полета  тела  от  направления  начальной скорости?",
                                .Font = TimesNewRoman24Italic});
    // The theory page's formula gives the answer: 2 · v0x · v0y / g equals v0² · sin 2a / g, which
    // is greatest at 2a = 90°, so at 45°, one of the angles the experiment offers.
    question4Text = new TLabel(questionsPage,
                               {.Bounds = {24, 432, 654, 27},
                                .Caption = "При каком угле бросания дальность полета будет наибольшей?",
                                .Font = TimesNewRoman24Italic});
}
