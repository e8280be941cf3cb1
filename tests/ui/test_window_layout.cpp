// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed parts of the window offscreen, read from the real widgets of the started window: every page's
// components in their paint order, the experiment page's labels, rulers and pictures, its control panel (the group
// box, the angle group, the speed buttons, the two entries), and the window's button column with the page marker
// and the hidden arrow store.
#include "page_pixels.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRadioButton>
#include <QRegularExpression>

using namespace lab_test;

namespace {

const QColor kBackdrop{255, 0, 255};  // drawn under a widget to see what it leaves unpainted
constexpr int kSideBearings = 5;      // [px]: a caption's ink is this much narrower than its advance, at most

// The columns of a box that hold a dark pixel (text ink, anti-aliasing aside): first and last, or -1, -1.
std::pair<int, int> InkColumns(const QImage& image, QRect box)
{
    int left = -1, right = -1;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 96) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

// The widgets among a parent's children, in the order they are painted.
QList<QWidget*> ChildWidgets(const QWidget* parent)
{
    QList<QWidget*> widgets;
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widgets << widget;
    return widgets;
}

// The widget alone, painted over the backdrop colour without its background: what it draws itself.
QImage OwnPaint(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(kBackdrop);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A button's caption is drawn in black inside its face, its ink as wide as the text in the button's font, bearings
// aside.
void RequireCaptionInk(QPushButton* button)
{
    const QImage image = Grab(button);
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    QVERIFY(HasPixelsOf(image, inside, Rgb(toolkit::clBlack)));
    const auto [inkLeft, inkRight] = InkColumns(image, inside);
    const int ink = inkRight - inkLeft + 1;                                            // [px]
    const int width = QFontMetrics(button->font()).horizontalAdvance(button->text());  // [px]
    QVERIFY2(ink <= width && ink >= width - kSideBearings,
             qPrintable(QStringLiteral("ink %1..%2, text %3 px").arg(inkLeft).arg(inkRight).arg(width)));
}

// Every font of these parts is regular: neither italic nor bold.
void RequireFont(const QFont& font, const QString& family, int pixelSize)
{
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.italic(), false);
    QCOMPARE(info.bold(), false);
}

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { defaultPalette_ = QApplication::palette(); }
    void cleanup()
    {
        EndLab();
        QApplication::setPalette(defaultPalette_);
    }
    void componentsAreNamedOnceEach();

    void componentsStandInTheirPaintOrder_data();
    void componentsStandInTheirPaintOrder();
    void labelsMatchTheirTable_data();
    void labelsMatchTheirTable();
    void axisFiguresKeepTheirRunsOfBlanksUnderTheTicks();
    void picturesCoverTheirBoxOrLetThePageShow_data();
    void picturesCoverTheirBoxOrLetThePageShow();
    void rulerTicksMarkTheMetresOfTheChart_data();
    void rulerTicksMarkTheMetresOfTheChart();
    void controlPanelFrames_data();
    void controlPanelFrames();
    void angleItemsStandInOneColumn();
    void speedButtonsMatchTheirTable_data();
    void speedButtonsMatchTheirTable();
    void entriesAreFlatWithTheirFontAndAlignment_data();
    void entriesAreFlatWithTheirFontAndAlignment();
    void buttonColumnMatchesItsTable_data();
    void buttonColumnMatchesItsTable();
    void markerPointsFromTheButtonToThePage_data();
    void markerPointsFromTheButtonToThePage();
    void arrowStoreIsHiddenBesideTheColumn_data();
    void arrowStoreIsHiddenBesideTheColumn();

private:
    // The experiment page shown and grabbed, without the ball, which at rest covers the rulers' corner.
    static QImage ShowExperimentPage(LabWindow* form)
    {
        form->showPage(form->experimentPage);
        form->ball->hide();
        const QImage page = Grab(form->experimentPage);
        form->ball->show();
        return page;
    }

    QPalette defaultPalette_;
};

// Every component carries its field's name, and no two widgets share a name of ours (Qt's own begin with
// "qt_"): a test that finds a component by its name finds that one.
void WindowLayoutTest::componentsAreNamedOnceEach()
{
    LabWindow* form = StartLab();
    QMap<QString, int> uses;
    for (const QWidget* widget : form->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            ++uses[widget->objectName()];
    for (auto use = uses.cbegin(); use != uses.cend(); ++use)
        QVERIFY2(use.value() == 1, qPrintable(use.key()));
    const struct {
        const char* Name;
        QWidget* Field;
    } samples[] = {{"closeButton", form->closeButton},
                   {"experimentPage", form->experimentPage},
                   {"storedArrow75", form->storedArrow75},
                   {"rangeEntry", form->rangeEntry},
                   {"question4Text", form->question4Text}};
    for (const auto& [name, field] : samples)
        QCOMPARE(Component(form, name), field);
}

void WindowLayoutTest::componentsStandInTheirPaintOrder_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("title page") << "titlePage"
                                << QStringList{"titlePhotoFrame", "titlePhoto", "titleFootnote", "titleLettering"};
    QTest::newRow("theory page") << "theoryPage"
                                 << QStringList{"aimFrame",         "aimText",       "aimHeading",
                                                "taskFrame",        "taskText",      "rangeFormulaFrame",
                                                "rangeFormulaText", "theoryHeading", "rangeFormula"};
    QTest::newRow("questions page") << "questionsPage"
                                    << QStringList{"question1Frame",   "question1Text",  "question1Heading",
                                                   "question2Heading", "question2Frame", "question2Text",
                                                   "question3Heading", "question3Frame", "question4Heading",
                                                   "question4Frame",   "question3Text",  "question4Text"};
    // The ball is brought to the front when the page is prepared.
    QTest::newRow("experiment page") << "experimentPage"
                                     << QStringList{"rangeRuler",    "heightRuler",   "rangeRulerFigures",
                                                    "heightFigure5", "heightFigure4", "heightFigure3",
                                                    "heightFigure2", "heightFigure1", "heightUnit",
                                                    "angleArrow",    "traceOverlay",  "initialSpeed",
                                                    "resultsTable",  "tableHint",     "rangePanel",
                                                    "verdictField",  "ball"};
    QTest::newRow("control panel") << "rangePanel" << QStringList{"angleChoice",     "throwButton", "rangeEntry",
                                                                  "rangeEntryLabel", "checkButton", "resetButton"};
}

void WindowLayoutTest::componentsStandInTheirPaintOrder()
{
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    LabWindow* form = StartLab();
    QList<QWidget*> expected;
    for (const QString& name : children)
        expected << Component(form, name);
    QCOMPARE(ChildWidgets(Component(form, parent)), expected);
}

void WindowLayoutTest::labelsMatchTheirTable_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("transparent");
    const struct {
        const char* label;
        const char* parent;
        QRect box;
        const char* caption;
        bool serif;
        int pixelSize;
        bool transparent;
    } labels[] = {
        {"rangeEntryLabel", "rangePanel", {427, 85, 135, 27}, "Дальность, м", true, 24, false},
        {"rangeRulerFigures",
         "experimentPage",
         {94, 598, 1045, 24},
         "0              1                2              3               4              5               6              "
         " 7               8              9              10, м",
         false,
         21,
         true},
        {"heightFigure5", "experimentPage", {70, 70, 12, 24}, "5", false, 21, true},
        {"heightFigure4", "experimentPage", {70, 166, 12, 24}, "4", false, 21, true},
        {"heightFigure3", "experimentPage", {70, 270, 12, 24}, "3", false, 21, true},
        {"heightFigure2", "experimentPage", {70, 366, 12, 24}, "2", false, 21, true},
        {"heightFigure1", "experimentPage", {70, 470, 12, 24}, "1", false, 21, true},
        {"heightUnit", "experimentPage", {110, 70, 19, 24}, ",м", false, 21, true},
        {"tableHint", "experimentPage", {966, 86, 406, 27}, "Приготовьте таблицу и заполните ее", false, 24, true},
    };
    for (const auto& label : labels)
        AddSchemeRows(label.label, [&](QTestData& row) {
            row << label.label << label.parent << label.box << QString::fromUtf8(label.caption)
                << (label.serif ? kSerif : kSans) << label.pixelSize << label.transparent;
        });
}

// Place exact, width within 2 px of the design (same advance widths, other rasteriser), height exact; the text
// exact, every blank of it kept, in the metric-compatible face and the window-text colour; a transparent label
// paints nothing but its text, an opaque one fills its box with the page's colour.
void WindowLayoutTest::labelsMatchTheirTable()
{
    QFETCH(bool, yellow);
    QFETCH(QString, label);
    QFETCH(QString, parent);
    QFETCH(QRect, box);
    QFETCH(QString, caption);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, transparent);
    LabWindow* form = StartUnderScheme(yellow);
    auto* element = static_cast<toolkit::TLabel*>(Component(form, label));
    QCOMPARE(element->parentWidget(), Component(form, parent));
    QCOMPARE(element->Caption(), caption);
    const QRect geometry = element->geometry();
    QCOMPARE(geometry.topLeft(), box.topLeft());
    QVERIFY2(qAbs(geometry.width() - box.width()) <= 2, qPrintable(QString::number(geometry.width())));
    QCOMPARE(geometry.height(), box.height());
    RequireFont(element->font(), family, pixelSize);

    const QImage own = OwnPaint(element);
    const QRgb pageColour = Rgb(yellow ? kLightYellow : toolkit::clWhite);
    const QRgb background = transparent ? Rgb(kBackdrop) : pageColour;
    QCOMPARE(Pixel(own, 0, 0), background);
    QCOMPARE(Pixel(own, own.width() - 1, own.height() - 1), background);
    QVERIFY(HasPixelsOf(own, own.rect(), Rgb(toolkit::clBlack)));

    form->showPage(form->experimentPage);
    const QImage shown = Grab(element->parentWidget());
    QVERIFY(HasPixelsOf(shown, geometry, Rgb(toolkit::clBlack)));
    QCOMPARE(Pixel(shown, geometry.right(), geometry.top()), pageColour);
}

// The figures of the x axis are one label whose runs of blanks set each figure under its metre tick: the blanks
// after "0" ... "9" are 14, 16, 14, 15, 14, 15, 15, 15, 14 and 14, and the ink of figure k is centred within a few
// pixels of the tick at page column 100 + 100 k.
void WindowLayoutTest::axisFiguresKeepTheirRunsOfBlanksUnderTheTicks()
{
    LabWindow* form = StartLab();
    const toolkit::TLabel* figures = form->rangeRulerFigures;
    const QString caption = figures->Caption();
    QList<int> runs;
    for (const auto& run : QRegularExpression(QStringLiteral(" +")).globalMatch(caption))
        runs << static_cast<int>(run.capturedLength());
    QCOMPARE(runs, QList<int>({14, 16, 14, 15, 14, 15, 15, 15, 14, 14, 1}));
    QVERIFY(caption.endsWith(QStringLiteral("10, м")));

    const QImage page = ShowExperimentPage(form);
    const QFontMetrics metrics(figures->font());
    const QRect box = figures->geometry();
    constexpr int kTolerance = 4;  // [px]
    int from = 0;
    for (int metre = 0; metre <= 10; ++metre) {
        const QString figure = QString::number(metre);
        const int at = static_cast<int>(caption.indexOf(figure, from));
        QVERIFY(at >= 0);
        from = at + static_cast<int>(figure.size());
        const int left = box.left() + metrics.horizontalAdvance(caption.left(at));
        const QRect cell(left, box.top(), metrics.horizontalAdvance(figure), box.height());
        const auto [inkLeft, inkRight] = InkColumns(page, cell);
        QVERIFY2(inkLeft >= 0, qPrintable(figure));
        const int tick = 100 + 100 * metre;
        QVERIFY2(qAbs((inkLeft + inkRight) / 2 - tick) <= kTolerance,
                 qPrintable(
                     QStringLiteral("%1 m: ink %2..%3, tick %4").arg(metre).arg(inkLeft).arg(inkRight).arg(tick)));
    }
}

void WindowLayoutTest::picturesCoverTheirBoxOrLetThePageShow_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("transparent");
    AddSchemeRows("horizontal ruler", [](QTestData& row) { row << "rangeRuler" << QRect(100, 580, 1001, 15) << true; });
    AddSchemeRows("vertical ruler", [](QTestData& row) { row << "heightRuler" << QRect(85, 80, 15, 501) << false; });
    AddSchemeRows("initial speed", [](QTestData& row) { row << "initialSpeed" << QRect(1160, 24, 212, 54) << true; });
    AddSchemeRows("results table", [](QTestData& row) { row << "resultsTable" << QRect(736, 660, 641, 156) << false; });
}

void WindowLayoutTest::picturesCoverTheirBoxOrLetThePageShow()
{
    QFETCH(bool, yellow);
    QFETCH(QString, picture);
    QFETCH(QRect, box);
    QFETCH(bool, transparent);
    LabWindow* form = StartUnderScheme(yellow);
    auto* image = static_cast<toolkit::TImage*>(Component(form, picture));
    QCOMPARE(image->parentWidget(), form->experimentPage);
    QCOMPARE(image->geometry(), box);
    QCOMPARE(image->Transparent(), transparent);
    // Nothing else is drawn over these pictures: the launch arrow is empty and the ball is out of the way.
    QVERIFY(form->angleArrow->Picture().Empty());
    RequirePictureShown(ShowExperimentPage(form), *image, Rgb(yellow ? kLightYellow : toolkit::clWhite));
}

void WindowLayoutTest::rulerTicksMarkTheMetresOfTheChart_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<bool>("horizontal");
    AddSchemeRows("horizontal", [](QTestData& row) { row << true; });
    AddSchemeRows("vertical", [](QTestData& row) { row << false; });
}

// On the page, about the chart's origin (100, 580): the horizontal ruler hangs a black tick from row 580 at every
// tenth column, 15 px long at every fiftieth and 10 px otherwise, on the page's colour; the vertical ruler, on
// white whatever the desktop's window colour, has a black tick on every tenth row up from 580, across its whole
// width at every fiftieth row and across its ten columns next to the chart otherwise.
void WindowLayoutTest::rulerTicksMarkTheMetresOfTheChart()
{
    QFETCH(bool, yellow);
    QFETCH(bool, horizontal);
    LabWindow* form = StartUnderScheme(yellow);
    const QImage page = ShowExperimentPage(form);
    const QRgb pageColour = Rgb(yellow ? kLightYellow : toolkit::clWhite);
    const QRect ruler = horizontal ? QRect(100, 580, 1001, 15) : QRect(85, 80, 15, 501);
    int ticks = 0;
    for (int y = ruler.top(); y <= ruler.bottom(); ++y) {
        for (int x = ruler.left(); x <= ruler.right(); ++x) {
            bool tick;
            if (horizontal) {
                const int column = x - 100;
                tick = column % 10 == 0 && y - 580 < (column % 50 == 0 ? 15 : 10);
            } else {
                const int row = 580 - y;
                tick = row % 10 == 0 && (row % 50 == 0 || x - 85 >= 5);
            }
            ticks += tick && (horizontal ? y == 580 : x == ruler.right());
            const QRgb expected = tick ? Rgb(toolkit::clBlack) : horizontal ? pageColour : Rgb(toolkit::clWhite);
            if (Pixel(page, x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 at page %2,%3").arg(tick ? "tick" : "no tick").arg(x).arg(y)));
        }
    }
    QCOMPARE(ticks, horizontal ? 101 : 51);
}

void WindowLayoutTest::controlPanelFrames_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("range panel") << "rangePanel"
                                 << "experimentPage" << QRect(8, 640, 585, 200) << "Дальность полета";
    QTest::newRow("angle group") << "angleChoice"
                                 << "rangePanel" << QRect(232, 24, 185, 169) << "угол бросания";
}

// The group box and the angle group: place, caption in Arial 24 px drawn in the window-text colour at the top
// left of the box.
void WindowLayoutTest::controlPanelFrames()
{
    QFETCH(QString, box);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    LabWindow* form = StartLab();
    auto* group = static_cast<toolkit::TGroupBox*>(Component(form, box));
    QCOMPARE(group->parentWidget(), Component(form, parent));
    QCOMPARE(group->geometry(), geometry);
    QCOMPARE(group->title(), caption);
    RequireFont(group->font(), kSans, 24);
    form->showPage(form->experimentPage);
    const QImage image = Grab(group);
    const QFontMetrics metrics(group->font());
    const QRect captionCell(8, 0, metrics.horizontalAdvance(caption), metrics.height());
    QVERIFY(HasPixelsOf(image, captionCell, Rgb(toolkit::clBlack)));
    const auto [inkLeft, inkRight] = InkColumns(image, captionCell.adjusted(0, 0, 0, -1));
    QVERIFY2(inkLeft >= 8 && inkLeft <= 11 && qAbs(inkRight - captionCell.right()) <= 3,
             qPrintable(QStringLiteral("caption ink %1..%2").arg(inkLeft).arg(inkRight)));
}

// Five items in one column inside the angle group, below its caption, in the group's font, none chosen; each
// shows its text.
void WindowLayoutTest::angleItemsStandInOneColumn()
{
    LabWindow* form = StartLab();
    const toolkit::TRadioGroup* group = form->angleChoice;
    const QStringList texts{"15 градусов", "30 градусов", "45 градусов", "60 градусов", "75 градусов"};
    QCOMPARE(group->ItemCount(), 5);
    form->showPage(form->experimentPage);
    const QImage image = Grab(form->angleChoice);
    const int captionBottom = QFontMetrics(group->font()).height();  // [px]
    int below = captionBottom;
    for (int index = 0; index < 5; ++index) {
        const QRadioButton* item = group->Item(index);
        QCOMPARE(item->text(), texts[index]);
        QVERIFY(!item->isChecked());
        RequireFont(item->font(), kSans, 24);
        const QRect place = item->geometry();
        QCOMPARE(place.left(), group->Item(0)->x());
        QVERIFY2(place.top() >= below, qPrintable(QString::number(place.top())));
        QVERIFY(group->rect().contains(place));
        QVERIFY(place.height() >= QFontMetrics(item->font()).height());
        below = place.bottom() + 1;
        QVERIFY(HasPixelsOf(image, place, Rgb(toolkit::clBlack)));
    }
}

void WindowLayoutTest::speedButtonsMatchTheirTable_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("throw") << "throwButton" << QRect(424, 19, 145, 28) << "бросок";
    QTest::newRow("check") << "checkButton" << QRect(424, 116, 145, 28) << "проверка";
    QTest::newRow("reset") << "resetButton" << QRect(424, 155, 145, 28) << "сброс";
}

// Place, caption and font, and the caption drawn in that font.
void WindowLayoutTest::speedButtonsMatchTheirTable()
{
    QFETCH(QString, button);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    LabWindow* form = StartLab();
    auto* speedButton = qobject_cast<toolkit::TSpeedButton*>(Component(form, button));
    QVERIFY(speedButton);
    QCOMPARE(speedButton->parentWidget(), form->rangePanel);
    QCOMPARE(speedButton->geometry(), geometry);
    QCOMPARE(speedButton->text(), caption);
    RequireFont(speedButton->font(), kSans, 24);
    form->showPage(form->experimentPage);
    RequireCaptionInk(speedButton);
}

void WindowLayoutTest::entriesAreFlatWithTheirFontAndAlignment_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("alignment");
    QTest::newRow("range entry") << "rangeEntry"
                                 << "rangePanel" << QRect(424, 51, 145, 33) << int(toolkit::taLeftJustify);
    QTest::newRow("verdict field") << "verdictField"
                                   << "experimentPage" << QRect(605, 692, 121, 33) << int(toolkit::taCenter);
}

// Place, Arial 24 px (the verdict field's own, the range entry's from its group box), the alignment and the
// flat border: a one-pixel line in the window-text colour round the box instead of a sunken frame, left-to-right.
void WindowLayoutTest::entriesAreFlatWithTheirFontAndAlignment()
{
    QFETCH(QString, entry);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(int, alignment);
    LabWindow* form = StartLab();
    auto* field = static_cast<AlignedEdit*>(Component(form, entry));
    QCOMPARE(field->parentWidget(), Component(form, parent));
    QCOMPARE(field->geometry(), geometry);
    RequireFont(field->font(), kSans, 24);
    const Qt::Alignment horizontal = alignment == toolkit::taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, horizontal);
    QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
    QVERIFY(!field->hasFrame());

    form->showPage(form->experimentPage);
    field->show();
    const QImage image = Grab(field);
    const QRgb border = Rgb(toolkit::clBlack);
    for (int x = 0; x < image.width(); ++x) {
        QCOMPARE(Pixel(image, x, 0), border);
        QCOMPARE(Pixel(image, x, image.height() - 1), border);
    }
    for (int y = 0; y < image.height(); ++y) {
        QCOMPARE(Pixel(image, 0, y), border);
        QCOMPARE(Pixel(image, image.width() - 1, y), border);
    }
    QCOMPARE(Pixel(image, 1, 1), Rgb(toolkit::clWhite));
}

void WindowLayoutTest::buttonColumnMatchesItsTable_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("caption");
    QTest::newRow("exit") << "closeButton" << 800 << "выход";
    QTest::newRow("title") << "titlePageButton" << 580 << "начало";
    QTest::newRow("questions") << "questionsPageButton" << 700 << "вопросы";
    QTest::newRow("experiment") << "experimentPageButton" << 660 << "опыт";
    QTest::newRow("theory") << "theoryPageButton" << 620 << "теория";
}

// A push button, 160 x 28 at left 1414 of the client area, its caption drawn in Arial 24 px.
void WindowLayoutTest::buttonColumnMatchesItsTable()
{
    QFETCH(QString, button);
    QFETCH(int, top);
    QFETCH(QString, caption);
    LabWindow* form = StartLab();
    auto* pushButton = qobject_cast<toolkit::TButton*>(Component(form, button));
    QVERIFY(pushButton);
    QVERIFY(!qobject_cast<toolkit::TSpeedButton*>(pushButton));
    QCOMPARE(pushButton->parentWidget(), form->Client());
    QCOMPARE(pushButton->geometry(), QRect(1414, top, 160, 28));
    QCOMPARE(pushButton->text(), caption);
    RequireFont(pushButton->font(), kSans, 24);
    RequireCaptionInk(pushButton);
}

void WindowLayoutTest::markerPointsFromTheButtonToThePage_data()
{
    QTest::addColumn<bool>("yellow");
    AddSchemeRows("marker", [](QTestData&) {});
}

// The marker, 10 x 25 at (1401, 581) beside the title button, between the pages' right edge (1393) and the
// buttons' left (1414): a 9 x 25 grey triangle whose point is at mid-height on the left and whose upright side is
// its right edge, darker there than inside; around it, and in the tenth column, the window's colour shows.
void WindowLayoutTest::markerPointsFromTheButtonToThePage()
{
    QFETCH(bool, yellow);
    LabWindow* form = StartUnderScheme(yellow);
    const toolkit::TImage* marker = form->pageMarker;
    QCOMPARE(marker->parentWidget(), form->Client());
    QCOMPARE(marker->geometry(), QRect(1401, 581, 10, 25));
    QVERIFY(marker->Transparent());
    QVERIFY(marker->Picture().Graphic());
    QCOMPARE(marker->Picture().Graphic()->Pixels().size(), QSize(9, 25));
    QVERIFY(form->titlePage->geometry().right() < marker->x() &&
            marker->geometry().right() < form->titlePageButton->x());

    const QImage client = Grab(form->Client());
    const QRgb windowColour = Rgb(yellow ? kLightYellow : toolkit::clWhite);
    const auto at = [&](int x, int y) { return Pixel(client, marker->x() + x, marker->y() + y); };
    const auto grey = [](QRgb pixel) {
        return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qGray(pixel) < 240;
    };
    for (int y = 0; y < 25; ++y)
        QCOMPARE(at(9, y), windowColour);
    for (const QPoint corner : {QPoint(0, 0), QPoint(0, 24), QPoint(4, 1), QPoint(4, 23)})
        QCOMPARE(at(corner.x(), corner.y()), windowColour);
    QVERIFY(grey(at(0, 12)));
    QVERIFY(grey(at(4, 12)));
    for (const int y : {0, 12, 24})
        QVERIFY(grey(at(8, y)));
    QVERIFY(qGray(at(8, 12)) < qGray(at(4, 12)));
}

void WindowLayoutTest::arrowStoreIsHiddenBesideTheColumn_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("top");
    QTest::newRow("15") << "storedArrow15" << 48;
    QTest::newRow("30") << "storedArrow30" << 72;
    QTest::newRow("45") << "storedArrow45" << 96;
    QTest::newRow("60") << "storedArrow60" << 120;
    QTest::newRow("75") << "storedArrow75" << 144;
}

void WindowLayoutTest::arrowStoreIsHiddenBesideTheColumn()
{
    QFETCH(QString, store);
    QFETCH(int, top);
    LabWindow* form = StartLab();
    const auto* image = static_cast<toolkit::TImage*>(Component(form, store));
    QCOMPARE(image->parentWidget(), form->Client());
    QCOMPARE(image->geometry(), QRect(1424, top, 105, 17));
    QVERIFY(image->isHidden());
    QVERIFY(image->Transparent());
    QVERIFY(!image->Picture().Empty());
}

QTEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
