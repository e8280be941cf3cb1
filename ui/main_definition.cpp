// SPDX-License-Identifier: GPL-3.0-or-later
// The window definition: every component of the window with its design values, in definition order, which is
// also the paint order within a page and the keyboard's Tab order. Handlers are connected at the end.
#include "ui/main.h"

#include "model/lab_angles.h"
#include "model/page_geometry.h"
#include "toolkit/values/colors.h"

using namespace toolkit;

namespace {

// The names of the first five fonts carry the height in pixels, the last one the point size: 11
// pixels at 96 dots per inch are about 8 points. A negative height, as in form definitions,
// measures the characters without the extra line spacing.
const TFont Arial24{.Name = "Arial", .Height = -24};
const TFont Arial21{.Name = "Arial", .Height = -21};
const TFont Arial19{.Name = "Arial", .Height = -19};
const TFont TimesNewRoman24{.Name = "Times New Roman", .Height = -24};
const TFont TimesNewRoman24Italic{.Name = "Times New Roman", .Height = -24, .Italic = true};
const TFont MSSansSerif8{.Name = "MS Sans Serif", .Height = -11};

// The angle choice's items, one per angle: "15 градусов" …
QStringList AngleItems()
{
    // The items come out in the order of model::kLabAngles, so an item's index is also the index
    // of its angle. RadioGroup1Click relies on this when it passes one index to both
    // model::AngleOfItem and ArrowOfItem.
    QStringList items;
    // The plus binds tighter than the stream operator, so number and word are joined first and one
    // string is appended per angle.
    for (const model::LabAngle& angle : model::kLabAngles)
        items << QString::number(angle.Degrees) + " градусов";
    return items;
}

}  // namespace

// The extern declaration in ui/main.h gives this constant external linkage; without it a const at
// namespace scope would stay private to this source and the handlers in ui/main.cpp would not
// link. It is built during static initialization, so a form must not be constructed from another
// source's static initializer, where the text could still be empty.
const QString BallAtRestDescription = "Брошенный шар; до броска лежит в начале шкал";

// SB1Click calls this once the flight has ended and announces the result. The figure is inserted
// exactly as the model worded it, with no rounding or conversion here, so the spoken range is the
// one read off the ruler.
QString BallLandedDescription(const std::string& rulerFigure)
{
    return "Брошенный шар; лежит на шкале дальности у отметки " + QString::fromStdString(rulerFigure) + " м";
}

// Builds the window in a fixed order: its own properties, the controls, their names, and last the
// handlers. The handlers use the control pointers without checking them, so none is connected
// before the controls exist.
TmainForm::TmainForm()
{
    SetCaption("Лабораторные работы ");
    SetStayOnTop(true);
    SetPosition(TPosition::poScreenCenter);
    // The form sees a typed key before the focused control does, which lets Escape close the
    // window while the cursor is in the range entry.
    KeyPreview = true;
    setFont(MSSansSerif8.ToQFont());
    // The designed client area; FormCreate replaces it by the outer size 1600 x 900.
    setFixedSize(1584, 822);
    // The window's own properties are all set: its frame is worked out while the controls are built.
    HandleNeeded();

    // This call has to come first: it creates the four group boxes that the page methods below use
    // as parents. NameComponents has to come last, because it goes through the pointers that the
    // five calls fill in.
    DefineWindow();
    DefineTitlePage();
    DefineTheoryPage();
    DefineExperimentPage();
    DefineQuestionsPage();
    NameComponents();

    // FormCreate shows the title page and prepares the experiment page, so it needs the finished
    // controls; here it is only stored, not called.
    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    OnDestroy = [this](QObject* sender) { FormDestroy(sender); };
    OnKeyPress = [this](QObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    // Turns a member function into a callback. The returned lambda outlives this helper and
    // therefore copies the form pointer and the handler instead of referring to local variables.
    // The form must live as long as its controls can still send clicks.
    const auto click = [this](void (TmainForm::*handler)(QObject*)) {
        return [this, handler](QObject* sender) { (this->*handler)(sender); };
    };
    Btn_close->OnClick = click(&TmainForm::Btn_closeClick);
    Btn_tit->OnClick = click(&TmainForm::Btn_titClick);
    Btn_vopr->OnClick = click(&TmainForm::Btn_voprClick);
    Btn_exp->OnClick = click(&TmainForm::Btn_expClick);
    Btn_teor->OnClick = click(&TmainForm::Btn_teorClick);
    SB1->OnClick = click(&TmainForm::SB1Click);
    RadioGroup1->OnClick = click(&TmainForm::RadioGroup1Click);
    SpeedButton1->OnClick = click(&TmainForm::SpeedButton1Click);
    SpeedButton3->OnClick = click(&TmainForm::SpeedButton3Click);
    // The key travels by reference through both layers, so Edit_dKeyPress can replace it. A
    // character the model's filter refuses becomes 0; taking the key by value here would lose that
    // change.
    Edit_d->OnKeyPress = [this](QObject* sender, char32_t& key) { Edit_dKeyPress(sender, key); };
}

// Every component is named after its field, as generated form code does: tests find a component by its name,
// and Qt's messages name it.
void TmainForm::NameComponents()
{
// The macro turns the field's own spelling into the object name, so renaming a field renames the
// component too. A misspelled field does not compile, but a field missing from the list goes
// unnoticed and its component stays unnamed. The pointer must already be set.
#define LAB_NAME(field) field->setObjectName(QStringLiteral(#field))
    // Window frame and page buttons.
    LAB_NAME(Btn_close);
    LAB_NAME(Btn_tit);
    LAB_NAME(Btn_vopr);
    LAB_NAME(Btn_exp);
    LAB_NAME(Btn_teor);
    LAB_NAME(GB0);
    LAB_NAME(GB1);
    LAB_NAME(GB2);
    LAB_NAME(GB3);
    LAB_NAME(Img_str);
    // The arrows are created in a loop but named one by one, since the macro needs the field's
    // spelling and not an index.
    LAB_NAME(Img_15);
    LAB_NAME(Img_30);
    LAB_NAME(Img_45);
    LAB_NAME(Img_60);
    LAB_NAME(Img_75);
    // Title page.
    LAB_NAME(Shape1);
    LAB_NAME(Image2);
    LAB_NAME(Label1);
    LAB_NAME(Image1);
    // Theory page.
    LAB_NAME(Shape2);
    LAB_NAME(Label2);
    LAB_NAME(Label3);
    LAB_NAME(Shape3);
    LAB_NAME(Label4);
    LAB_NAME(Shape4);
    LAB_NAME(Label6);
    LAB_NAME(Label7);
    LAB_NAME(Image6);
    // Experiment page.
    LAB_NAME(Img_lin1);
    LAB_NAME(Image5);
    LAB_NAME(Img_shar);
    LAB_NAME(Label13);
    LAB_NAME(Label14);
    LAB_NAME(Label15);
    LAB_NAME(Label16);
    LAB_NAME(Label21);
    LAB_NAME(Label22);
    LAB_NAME(Label23);
    LAB_NAME(Img_vek);
    LAB_NAME(Img_1);
    LAB_NAME(Image4);
    LAB_NAME(Image3);
    LAB_NAME(Label20);
    LAB_NAME(GroupBox1);
    LAB_NAME(RadioGroup1);
    LAB_NAME(SB1);
    LAB_NAME(Edit_d);
    LAB_NAME(Label12);
    LAB_NAME(SpeedButton3);
    LAB_NAME(SpeedButton1);
    LAB_NAME(Edit_prov);
    // Control-questions page.
    LAB_NAME(Shape5);
    LAB_NAME(Label8);
    LAB_NAME(Label9);
    LAB_NAME(Label10);
    LAB_NAME(Shape6);
    LAB_NAME(Label11);
    LAB_NAME(Label5);
    LAB_NAME(Shape7);
    LAB_NAME(Label18);
    LAB_NAME(Shape8);
    LAB_NAME(Label17);
    LAB_NAME(Label19);
#undef LAB_NAME
}

// Returns a reference to the field itself, not a copy of the pointer: DefineWindow assigns the new
// image through it, and RadioGroup1Click later reads the same field. The index is not checked, so
// it must be below model::kLabAngles.size(); the -1 of an empty choice must not get here.
TImage*& TmainForm::ArrowOfItem(std::size_t itemIndex)
{
    // The local table holds addresses of the fields, so the returned reference stays valid after
    // the table is gone. Its order must match that of model::kLabAngles.
    TImage** const arrows[] = {&Img_15, &Img_30, &Img_45, &Img_60, &Img_75};
    // Stops the build when an angle is added or removed without its arrow field. It compares the
    // counts alone; a swapped order would still compile and put the wrong arrow beside an angle.
    static_assert(std::size(arrows) == model::kLabAngles.size());
    return *arrows[itemIndex];
}

void TmainForm::DefineWindow()
{
    // The window's direct children take their coordinates from this client widget, the controls of
    // a page from their group box.
    QWidget* window = Client();
    // Creation order differs from screen order here: Tab goes through exit, start, questions,
    // experiment and theory, while from the top the buttons stand at 580 start, 620 theory, 660
    // experiment, 700 questions and 800 exit. Sorting these lines by position would change the
    // keyboard order.
    Btn_close = new TButton(window, {.Bounds = {1414, 800, 160, 28}, .Caption = "выход", .Font = Arial24});
    Btn_tit = new TButton(window, {.Bounds = {1414, 580, 160, 28}, .Caption = "начало", .Font = Arial24});
    Btn_vopr = new TButton(window, {.Bounds = {1414, 700, 160, 28}, .Caption = "вопросы", .Font = Arial24});
    Btn_exp = new TButton(window, {.Bounds = {1414, 660, 160, 28}, .Caption = "опыт", .Font = Arial24});
    Btn_teor = new TButton(window, {.Bounds = {1414, 620, 160, 28}, .Caption = "теория", .Font = Arial24});
    // The four pages lie on the same spot, and the one with a width above zero is the one seen.
    // ShowPage later switches between them by changing that width.
    GB0 = new TGroupBox(window,
                        {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Лабораторная работа", .Font = Arial24});
    GB1 =
        new TGroupBox(window, {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Немного теории", .Font = Arial24});
    // The experiment page is the one defined at full width, but FormCreate calls ShowPage with the
    // title page, which narrows this one to 0.
    GB2 = new TGroupBox(window,
                        {.Bounds = {8, 8, model::kPageWidth, model::kPageHeight},
                         .Caption = "Эксперимент",
                         .Font = Arial24});
    GB3 = new TGroupBox(window,
                        {.Bounds = {8, 8, 0, model::kPageHeight}, .Caption = "Контрольные вопросы", .Font = Arial24});
    // The height given here lasts until the first ShowPage, which sets the marker one pixel below
    // the top of the open page's button, for example 581 for the start button at 580. The column
    // stays: 1401 plus a width of 10 ends 3 pixels left of the buttons at 1414.
    Img_str = new TImage(window,
                         {.Bounds = {1401, 560, 10, 25},
                          .Picture = ":/assets/marker.gif",
                          .Transparent = true,
                          .AccessibleName = "Указатель страницы",
                          .AccessibleDescription = "Серый треугольник у кнопки открытой страницы"});
    // The arrow store: never shown, only copied from by the angle choice; a column of one arrow per angle.
    for (std::size_t item = 0; item < model::kLabAngles.size(); ++item) {
        // The angle picks the picture file and the texts, the index picks the row. Item 2, for
        // instance, is 45 degrees if the angles run as the fields do, which gives arrow_45.gif at
        // a top of 48 + 24 * 2 = 96. A new angle therefore needs a resource named the same way.
        const QString degrees = QString::number(model::kLabAngles[item].Degrees);
        ArrowOfItem(item) =
            new TImage(window,
                       {.Bounds = {1424, 48 + 24 * static_cast<int>(item), 105, 17},
                        .Picture = ":/assets/arrow_" + degrees + ".gif",
                        .Transparent = true,
                        .Visible = false,
                        .AccessibleName = "Стрелка " + degrees + "°",
                        .AccessibleDescription = "Красная стрелка под углом " + degrees + "° к горизонту"});
    }
}

void TmainForm::DefineTitlePage()
{
    // The frame is created before the photo so that it is painted behind it. It is 8 pixels larger
    // on every side: 8 + 8 = 16 and 24 + 8 = 32 give the photo's corner, and 400 + 16 by 300 + 16
    // the frame's size.
    Shape1 = new TShape(GB0, {.Bounds = {8, 24, 416, 316}});
    Image2 = new TImage(GB0,
                        {.Bounds = {16, 32, 400, 300},
                         .Picture = ":/assets/title_photo.jpg",
                         .AutoSize = true,
                         .AccessibleName = "Фотография",
                         .AccessibleDescription = "Самоходная артиллерийская установка ведёт огонь в заснеженном поле; "
                                                  "ствол поднят под углом около 45° к горизонту"});
    Label1 = new TLabel(GB0,
                        {.Bounds = {1072, 820, 302, 22},
                         .Caption = "Учебная лаборатория по физике.",
                         .Font = Arial19,
                         .FontColor = clSilver});
    Image1 = new TImage(GB0,
                        {.Bounds = {440, 272, 524, 73},
                         .Picture = ":/assets/title_lettering.gif",
                         .AutoSize = true,
                         .Transparent = true,
                         .AccessibleName = "Изучение движения тела, брошенного под углом к горизонту",
                         .AccessibleDescription = "Название лабораторной работы"});
}

void TmainForm::DefineTheoryPage()
{
    // On this page, too, a shape must be created before the text it backs, or it would be painted
    // over the text.
    Shape2 = new TShape(GB1, {.Bounds = {16, 60, 1217, 62}});
    Label2 = new TLabel(GB1,
                        {.Bounds = {24, 65, 1108, 27},
                         .Caption = "Исследовать  зависимость  расстояния,  на  которое  улетит шар,  от  угла  "
                                    "наклона броска   к  горизонту.",
                         .Font = TimesNewRoman24Italic,
                         .WordWrap = true});
    Label3 = new TLabel(GB1,
                        {.Bounds = {16, 32, 64, 27},
                         .Caption = "Цель:",
                         .Font = Arial24,
                         .FontColor = clMaroon,
                         .Color = clWhite});
    Shape3 = new TShape(GB1, {.Bounds = {16, 276, 1217, 117}});
    // The caption combines a forced line break with word wrap. The height of 81 has room for three
    // lines of 27, the height of the one-line labels in this font.
    Label4 = new TLabel(GB1,
                        {.Bounds = {24, 288, 1140, 81},
                         .Caption = "Значения  самих проекций  зависит  от  угла  а,  под которым  в  начальном  "
                                    "положении движение  направлено к  горизонту\r\nПроведите  измерения  и  "
                                    "определите  угол,  при  котором  дальность  полёта  шара  максимальна",
                         .Font = TimesNewRoman24Italic,
                         .WordWrap = true});
    Shape4 = new TShape(GB1, {.Bounds = {16, 164, 1217, 57}});
    // The sentence ends in a colon and is completed by the formula picture. The label ends at 24 +
    // 905 = 929 and the picture starts at 952 on the same top of 176, so a longer text or a wider
    // font would run into it.
    Label6 =
        new TLabel(GB1,
                   {.Bounds = {24, 176, 905, 27},
                    .Caption = "При  одном  и  том  же  значении начальной  скорости дальность полёта  тела    равна:",
                    .Font = TimesNewRoman24Italic});
    Label7 = new TLabel(GB1,
                        {.Bounds = {16, 136, 281, 27},
                         .Caption = "Теоретические сведения:",
                         .Font = Arial24,
                         .FontColor = clMaroon});
    // The formula is readable on screen only as a picture, so the accessible name spells it out. A
    // changed picture needs both texts changed with it.
    Image6 = new TImage(GB1,
                        {.Bounds = {952, 176, 210, 93},
                         .Picture = ":/assets/formula.gif",
                         .AutoSize = true,
                         .AccessibleName = "l = 2 · v0x · v0y / g",
                         .AccessibleDescription = "Формула дальности полёта: удвоенное произведение проекций начальной "
                                                  "скорости, делённое на ускорение свободного падения"});
}

void TmainForm::DefineExperimentPage()
{
    // At 1001 pixels for 0 to 10 m, a metre is 100 pixels and the last pixel holds the end mark: 5
    // m lies at 100 + 500 = 600. The rulers are placed with plain numbers, while the ball and the
    // flight overlay take theirs from model/page_geometry.h, so a move of the chart has to change
    // both.
    Img_lin1 = new TImage(GB2,
                          {.Bounds = {100, 580, 1001, 15},
                           .Picture = ":/assets/ruler_horizontal.gif",
                           .AutoSize = true,
                           .Transparent = true,
                           .AccessibleName = "Горизонтальная линейка",
                           .AccessibleDescription = "Шкала дальности от 0 до 10 м"});
    // The same scale upwards, 501 pixels for 5 m. The right edge, 85 + 15 = 100, and the last row,
    // 80 + 500 = 580, meet the horizontal ruler's top left corner.
    Image5 = new TImage(GB2,
                        {.Bounds = {85, 80, 15, 501},
                         .Picture = ":/assets/ruler_vertical.gif",
                         .AutoSize = true,
                         .AccessibleName = "Вертикальная линейка",
                         .AccessibleDescription = "Шкала высоты от 0 до 5 м"});
    // The ball is created before the overlay Img_1 and would be painted beneath it;
    // PrepareExperimentPage brings it to the front. Position and description are the same ones
    // that an angle choice and a reset restore.
    Img_shar = new TImage(GB2,
                          {.Bounds = {model::kBallRestLeft, model::kBallRestTop, 10, 10},
                           .Picture = ":/assets/ball.gif",
                           .AutoSize = true,
                           .Transparent = true,
                           .AccessibleName = "Шар",
                           .AccessibleDescription = BallAtRestDescription});
    // One label carries the whole row of figures, spaced by blanks, so their places under the
    // ruler depend on this font and its width. Another font or an edited blank shifts them against
    // the marks.
    Label13 = new TLabel(GB2,
                         {.Bounds = {94, 598, 1045, 24},
                          .Caption = "0              1                2              3               4              5  "
                                     "             6               7               8              9              10, м",
                          .Font = Arial21,
                          .Transparent = true});
    // The figures of the height scale are centred on their marks to within 2 pixels: the 4 has its
    // middle at 166 + 12 = 178, and its mark lies at 80 + 100 = 180. The zero is left to the row
    // below the horizontal ruler.
    Label14 = new TLabel(GB2, {.Bounds = {70, 70, 12, 24}, .Caption = "5", .Font = Arial21, .Transparent = true});
    Label15 = new TLabel(GB2, {.Bounds = {70, 166, 12, 24}, .Caption = "4", .Font = Arial21, .Transparent = true});
    Label16 = new TLabel(GB2, {.Bounds = {70, 270, 12, 24}, .Caption = "3", .Font = Arial21, .Transparent = true});
    Label21 = new TLabel(GB2, {.Bounds = {70, 366, 12, 24}, .Caption = "2", .Font = Arial21, .Transparent = true});
    Label22 = new TLabel(GB2, {.Bounds = {70, 470, 12, 24}, .Caption = "1", .Font = Arial21, .Transparent = true});
    Label23 = new TLabel(GB2, {.Bounds = {110, 70, 19, 24}, .Caption = ",м", .Font = Arial21, .Transparent = true});
    // Starts without a picture; RadioGroup1Click copies one in and a reset clears it. AutoSize
    // matters here: the handler reads the height right after the copy to set the arrow's foot on
    // the chart's origin, so these bounds are just a start value.
    Img_vek = new TImage(GB2,
                         {.Bounds = {100, 480, 105, 105},
                          .AutoSize = true,
                          .Transparent = true,
                          .AccessibleName = "Стрелка угла бросания",
                          .AccessibleDescription = "Красная стрелка под выбранным углом бросания"});
    // This image has no picture file: the throw draws its trace on the canvas, and a reset fills
    // the canvas again. It lies above the rulers and the arrow, hence the transparency. The size
    // must stay that of the model's overlay, as the trace coordinates and the fill both count on
    // it.
    Img_1 =
        new TImage(GB2,
                   {.Bounds = {model::kOverlayLeft, model::kOverlayTop, model::kOverlayWidth, model::kOverlayHeight},
                    .Transparent = true,
                    .AccessibleName = "Поле полёта",
                    .AccessibleDescription = "Чёрная линия показывает путь шара после броска"});
    Image4 = new TImage(GB2,
                        {.Bounds = {1160, 24, 212, 54},
                         .Picture = ":/assets/initial_speed.gif",
                         .AutoSize = true,
                         .Transparent = true,
                         .AccessibleName = "v0 = 10 м/с",
                         .AccessibleDescription = "Начальная скорость шара 10 м/с"});
    // The angles in the picture and its description are fixed text, unlike the radio items, which
    // follow model::kLabAngles. A change of the angles has to be carried over here by hand.
    Image3 = new TImage(GB2,
                        {.Bounds = {736, 660, 641, 156},
                         .Picture = ":/assets/results_table.jpg",
                         .AutoSize = true,
                         .AccessibleName = "Таблица результатов",
                         .AccessibleDescription = "Столбцы: номер опыта, угол в градусах, дальность полета в метрах; "
                                                  "углы опытов 1–5: 15, 30, 45, 60, 75; дальность не заполнена"});
    Label20 = new TLabel(GB2,
                         {.Bounds = {966, 86, 406, 27},
                          .Caption = "Приготовьте таблицу и заполните ее",
                          .Font = Arial24,
                          .Transparent = true});
    // The controls inside count from this box's corner: the throw button at 424, 19 stands at
    // about 432, 659 on the page.
    GroupBox1 = new TGroupBox(GB2, {.Bounds = {8, 640, 585, 200}, .Caption = "Дальность полета", .Font = Arial24});
    // PrepareExperimentPage sets the choice to -1, and SB1Click refuses to throw while it is so.
    RadioGroup1 =
        new TRadioGroup(GroupBox1, {.Bounds = {232, 24, 185, 169}, .Caption = "угол бросания", .Items = AngleItems()});
    SB1 = new TSpeedButton(GroupBox1, {.Bounds = {424, 19, 145, 28}, .Caption = "бросок", .Font = Arial24});
    // No visible caption is tied to the entry, so the accessible name repeats the wording of the
    // label beneath it.
    Edit_d =
        new edit_interceptor::TEdit(GroupBox1,
                                    {.Bounds = {424, 51, 145, 33}, .Flat = true, .AccessibleName = "Дальность, м"});
    Label12 = new TLabel(GroupBox1, {.Bounds = {427, 85, 135, 27}, .Caption = "Дальность, м", .Font = TimesNewRoman24});
    SpeedButton3 = new TSpeedButton(GroupBox1, {.Bounds = {424, 116, 145, 28}, .Caption = "проверка", .Font = Arial24});
    SpeedButton1 = new TSpeedButton(GroupBox1, {.Bounds = {424, 155, 145, 28}, .Caption = "сброс", .Font = Arial24});
    // The verdict field belongs to the page, not to the group box: it starts at 605, 12 pixels
    // right of the box's edge at 8 + 585 = 593, and level with the entry at 640 + 51 = 691. It is
    // hidden at start-up and by a reset, and the check button shows it with text and colour set.
    Edit_prov = new edit_interceptor::TEdit(GB2,
                                            {.Bounds = {605, 692, 121, 33},
                                             .Font = Arial24,
                                             .Flat = true,
                                             .AccessibleName = "Результат проверки"});
}

void TmainForm::DefineQuestionsPage()
{
    // Nothing on this page is read by a handler; it is a fixed list of four questions, each made
    // of a heading, a frame and a text.
    Shape5 = new TShape(GB3, {.Bounds = {16, 60, 1137, 57}});
    Label8 = new TLabel(GB3,
                        {.Bounds = {24, 72, 808, 27},
                         .Caption = "По  какой  траектории  движется  тело,  брошенное  под  углом  к горизонту?",
                         .Font = TimesNewRoman24Italic});
    Label9 = new TLabel(GB3,
                        {.Bounds = {16, 32, 134, 27},
                         .Caption = "Вопрос № 1",
                         .Font = Arial24,
                         .FontColor = clGreen,
                         .Color = clWhite});
    Label10 = new TLabel(GB3,
                         {.Bounds = {16, 144, 134, 27},
                          .Caption = "Вопрос № 2",
                          .Font = Arial24,
                          .FontColor = clGreen,
                          .Color = clWhite});
    Shape6 = new TShape(GB3, {.Bounds = {16, 176, 1137, 57}});
    Label11 = new TLabel(GB3,
                         {.Bounds = {24, 184, 787, 27},
                          .Caption = "С  каким  ускорением  движется  тело,  брошенное  под  углом  к горизонту?",
                          .Font = TimesNewRoman24Italic});
    // Field numbers do not follow question numbers: Label5 heads the third question and Label18
    // the fourth.
    Label5 = new TLabel(GB3,
                        {.Bounds = {16, 256, 134, 27},
                         .Caption = "Вопрос № 3",
                         .Font = Arial24,
                         .FontColor = clGreen,
                         .Color = clWhite});
    Shape7 = new TShape(GB3, {.Bounds = {16, 288, 1137, 57}});
    Label18 = new TLabel(GB3,
                         {.Bounds = {16, 368, 134, 27},
                          .Caption = "Вопрос № 4",
                          .Font = Arial24,
                          .FontColor = clGreen,
                          .Color = clWhite});
    Shape8 = new TShape(GB3, {.Bounds = {16, 416, 1137, 57}});
    // This text belongs to the third question, whose frame spans 288 to 345, although it is
    // created after the fourth frame. That does no harm to the painting, since its own frame was
    // created earlier.
    Label17 = new TLabel(GB3,
                         {.Bounds = {24, 304, 798, 27},
                          .Caption = "Зависит  ли  дальность  полета  тела  от  направления  начальной скорости?",
                          .Font = TimesNewRoman24Italic});
    Label19 = new TLabel(GB3,
                         {.Bounds = {24, 432, 654, 27},
                          .Caption = "При каком угле бросания дальность полета будет наибольшей?",
                          .Font = TimesNewRoman24Italic});
}
