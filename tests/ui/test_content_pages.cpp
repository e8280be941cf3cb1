// SPDX-License-Identifier: GPL-3.0-or-later
// The title, theory and control-questions pages offscreen: frames, pictures and labels at their places (their
// paint order with the other components' in the window layout tests), the label layout (sizes, line breaks, kept
// blanks), fonts and colours, a desktop colour scheme whose window colour is not white, and pages that neither take
// focus nor react to the mouse.
#include "page_pixels.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>

using namespace lab_test;

namespace {

using BlankRuns = QMap<int, int>;  // blanks in a run -> how many such runs

// The page's own element that is painted last at a page point: the one whose pixel shows there; null: the page.
QWidget* TopmostAt(QWidget* page, QPoint point)
{
    QWidget* topmost = nullptr;
    for (QObject* child : page->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible() && widget->geometry().contains(point))
            topmost = widget;
    }
    return topmost;
}

// One row for each content page, the name of its box in the column "page".
void AddPageRows()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("title") << "titlePage";
    QTest::newRow("theory") << "theoryPage";
    QTest::newRow("questions") << "questionsPage";
}

}  // namespace

class ContentPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { defaultPalette_ = QApplication::palette(); }
    void cleanup()
    {
        EndLab();
        QApplication::setPalette(defaultPalette_);
    }

    void framesOutlineExactlyTheirBox_data();
    void framesOutlineExactlyTheirBox();
    void formulaHidesItsPartOfTheFrameEdge();
    void picturesCoverTheirBoxOrLetThePageShow_data();
    void picturesCoverTheirBoxOrLetThePageShow();
    void captionTextCellIsRowsZeroTo26_data();
    void captionTextCellIsRowsZeroTo26();
    void labelsMatchTheirTable_data();
    void labelsMatchTheirTable();
    void wrappedLabelsBreakAsDesigned_data();
    void wrappedLabelsBreakAsDesigned();
    void runsOfBlanksAreKept_data();
    void runsOfBlanksAreKept();
    void questionHeadingsUseTheNumeroSign_data();
    void questionHeadingsUseTheNumeroSign();
    void nothingTakesFocusOrTheMouse_data();
    void nothingTakesFocusOrTheMouse();
    void showingAPageAgainGivesTheSamePixels_data();
    void showingAPageAgainGivesTheSamePixels();

private:
    // The page shown and grabbed.
    QImage Show(LabWindow* form, QWidget* page)
    {
        form->showPage(static_cast<toolkit::TGroupBox*>(page));
        return Grab(page);
    }

    QPalette defaultPalette_;
};

void ContentPagesTest::framesOutlineExactlyTheirBox_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QRect>("box");
    const struct {
        const char* page;
        const char* shape;
        QRect box;
    } frames[] = {
        {"titlePage", "titlePhotoFrame", {8, 24, 416, 316}},
        {"theoryPage", "aimFrame", {16, 60, 1217, 62}},
        {"theoryPage", "taskFrame", {16, 276, 1217, 117}},
        {"theoryPage", "rangeFormulaFrame", {16, 164, 1217, 57}},
        {"questionsPage", "question1Frame", {16, 60, 1137, 57}},
        {"questionsPage", "question2Frame", {16, 176, 1137, 57}},
        {"questionsPage", "question3Frame", {16, 288, 1137, 57}},
        {"questionsPage", "question4Frame", {16, 416, 1137, 57}},
    };
    for (const auto& frame : frames)
        AddSchemeRows(frame.shape, [&frame](QTestData& row) { row << frame.page << frame.shape << frame.box; });
}

// The outline is grey on exactly the box's outermost rows and columns, white inside, and the ring just outside
// is the page; pixels that a later element covers belong to that element.
void ContentPagesTest::framesOutlineExactlyTheirBox()
{
    QFETCH(bool, yellow);
    QFETCH(QString, page);
    QFETCH(QString, shape);
    QFETCH(QRect, box);
    LabWindow* form = StartUnderScheme(yellow);
    QWidget* pageBox = Component(form, page);
    QWidget* frame = Component(form, shape);
    QCOMPARE(frame->geometry(), box);
    const QImage image = Show(form, pageBox);
    const QRgb pageColour = Rgb(pageBox->palette().color(QPalette::Base));
    QCOMPARE(pageColour, Rgb(yellow ? kLightYellow : toolkit::clWhite));
    constexpr int kCaptionRows = 27;  // the caption's text cell [px]
    int outlinePixels = 0;
    for (int y = box.top() - 1; y <= box.bottom() + 1; ++y) {
        for (int x = box.left() - 1; x <= box.right() + 1; ++x) {
            const QPoint point(x, y);
            QWidget* topmost = TopmostAt(pageBox, point);
            if (!box.contains(point)) {
                if (!topmost && y >= kCaptionRows)
                    QVERIFY2(Pixel(image, x, y) == pageColour,
                             qPrintable(QStringLiteral("outside at %1,%2").arg(x).arg(y)));
                continue;
            }
            if (topmost != frame)
                continue;
            const bool outline = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
            outlinePixels += outline;
            const QRgb expected = Rgb(outline ? toolkit::clGray : toolkit::clWhite);
            QVERIFY2(Pixel(image, x, y) == expected,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(outline ? "outline" : "inside").arg(x).arg(y)));
        }
    }
    QVERIFY(outlinePixels > box.width());
}

// The opaque formula box, later in the paint order, hides the lower edge of the frame around the lead-in sentence
// between its own columns; left and right of it the edge shows.
void ContentPagesTest::formulaHidesItsPartOfTheFrameEdge()
{
    LabWindow* form = StartLab();
    const QImage page = Show(form, form->theoryPage);
    const QRect shape = form->rangeFormulaFrame->geometry();
    const QRect formula = form->rangeFormula->geometry();
    const int edge = shape.bottom();
    QCOMPARE(edge, 220);
    QCOMPARE(formula, QRect(952, 176, 210, 93));
    const QImage picture = Grab(form->rangeFormula);
    int hidden = 0;
    for (int x = shape.left(); x <= shape.right(); ++x) {
        if (formula.left() <= x && x <= formula.right()) {
            const QRgb own = Pixel(picture, x - formula.left(), edge - formula.top());
            QCOMPARE(Pixel(page, x, edge), own);
            hidden += own != Rgb(toolkit::clGray);
        } else {
            QVERIFY2(Pixel(page, x, edge) == Rgb(toolkit::clGray), qPrintable(QString::number(x)));
        }
    }
    QVERIFY(hidden > formula.width() / 2);
}

void ContentPagesTest::picturesCoverTheirBoxOrLetThePageShow_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("transparent");
    AddSchemeRows("photograph", [](QTestData& row) {
        row << "titlePage"
            << "titlePhoto" << QRect(16, 32, 400, 300) << false;
    });
    AddSchemeRows("title lettering", [](QTestData& row) {
        row << "titlePage"
            << "titleLettering" << QRect(440, 272, 524, 73) << true;
    });
    AddSchemeRows("formula", [](QTestData& row) {
        row << "theoryPage"
            << "rangeFormula" << QRect(952, 176, 210, 93) << false;
    });
}

// An opaque picture shows its own pixels over its whole box, its see-through colour included; a transparent one
// shows the page's colour where its see-through colour is, so no coloured rectangle frames its letters.
void ContentPagesTest::picturesCoverTheirBoxOrLetThePageShow()
{
    QFETCH(bool, yellow);
    QFETCH(QString, page);
    QFETCH(QString, picture);
    QFETCH(QRect, box);
    QFETCH(bool, transparent);
    LabWindow* form = StartUnderScheme(yellow);
    QWidget* pageBox = Component(form, page);
    auto* image = static_cast<toolkit::TImage*>(Component(form, picture));
    QCOMPARE(image->geometry(), box);
    QCOMPARE(image->Transparent(), transparent);
    const QImage shown = Show(form, pageBox);
    RequirePictureShown(shown, *image, Rgb(pageBox->palette().color(QPalette::Base)));
}

void ContentPagesTest::captionTextCellIsRowsZeroTo26_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    AddSchemeRows("title", [](QTestData& row) {
        row << "titlePage"
            << "Лабораторная работа";
    });
    AddSchemeRows("theory", [](QTestData& row) {
        row << "theoryPage"
            << "Немного теории";
    });
    AddSchemeRows("questions", [](QTestData& row) {
        row << "questionsPage"
            << "Контрольные вопросы";
    });
}

// The caption is in the page's font, drawn in the window-text colour on the page colour within rows 0 to 26.
void ContentPagesTest::captionTextCellIsRowsZeroTo26()
{
    QFETCH(bool, yellow);
    QFETCH(QString, page);
    QFETCH(QString, caption);
    LabWindow* form = StartUnderScheme(yellow);
    auto* pageBox = static_cast<toolkit::TGroupBox*>(Component(form, page));
    QCOMPARE(pageBox->title(), caption);
    QCOMPARE(QFontInfo(pageBox->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(pageBox->font().pixelSize(), 24);
    const QImage image = Show(form, pageBox);
    const QRgb pageColour = Rgb(pageBox->palette().color(QPalette::Base));
    const int captionWidth = QFontMetrics(pageBox->font()).horizontalAdvance(caption);
    const int captionLeft = 8;  // [px]
    int lowestInk = -1;
    bool textColour = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = captionLeft + 1; x < captionLeft + captionWidth - 1; ++x) {
            if (TopmostAt(pageBox, {x, y}))
                continue;
            const QRgb pixel = Pixel(image, x, y);
            if (pixel != pageColour)
                lowestInk = y;
            textColour |= pixel == Rgb(Qt::black);
        }
    }
    QVERIFY(textColour);
    QVERIFY2(lowestInk >= 20 && lowestInk <= 26, qPrintable(QString::number(lowestInk)));
}

void ContentPagesTest::labelsMatchTheirTable_data()
{
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<bool>("whiteBackground");
    const QString sans = QStringLiteral("Liberation Sans");
    const QString serif = QStringLiteral("Liberation Serif");
    const QColor text = Qt::black;  // the default window-text colour
    const struct {
        const char* label;
        QRect box;
        bool serif;
        int pixelSize;
        QColor colour;
        bool white;
    } labels[] = {
        {"titleFootnote", {1072, 820, 302, 22}, false, 19, toolkit::clSilver, false},
        {"aimText", {24, 65, 1108, 27}, true, 24, text, false},
        {"aimHeading", {16, 32, 64, 27}, false, 24, toolkit::clMaroon, true},
        {"taskText", {24, 288, 1140, 81}, true, 24, text, false},
        {"rangeFormulaText", {24, 176, 905, 27}, true, 24, text, false},
        {"theoryHeading", {16, 136, 281, 27}, false, 24, toolkit::clMaroon, false},
        {"question1Text", {24, 72, 808, 27}, true, 24, text, false},
        {"question1Heading", {16, 32, 134, 27}, false, 24, toolkit::clGreen, true},
        {"question2Heading", {16, 144, 134, 27}, false, 24, toolkit::clGreen, true},
        {"question2Text", {24, 184, 787, 27}, true, 24, text, false},
        {"question3Heading", {16, 256, 134, 27}, false, 24, toolkit::clGreen, true},
        {"question4Heading", {16, 368, 134, 27}, false, 24, toolkit::clGreen, true},
        {"question3Text", {24, 304, 798, 27}, true, 24, text, false},
        {"question4Text", {24, 432, 654, 27}, true, 24, text, false},
    };
    for (const auto& label : labels)
        AddSchemeRows(label.label, [&](QTestData& row) {
            row << label.label << label.box << (label.serif ? serif : sans) << label.pixelSize << label.serif
                << label.colour << label.white;
        });
}

// Place exact, width within 2 px of the design (same advance widths, other rasteriser), height exact; the font
// resolves to the metric-compatible face; the text shows in its colour on the label's background.
void ContentPagesTest::labelsMatchTheirTable()
{
    QFETCH(bool, yellow);
    QFETCH(QString, label);
    QFETCH(QRect, box);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, italic);
    QFETCH(QColor, textColour);
    QFETCH(bool, whiteBackground);
    LabWindow* form = StartUnderScheme(yellow);
    auto* element = static_cast<toolkit::TLabel*>(Component(form, label));
    auto* page = element->parentWidget();
    const QRect geometry = element->geometry();
    QCOMPARE(geometry.topLeft(), box.topLeft());
    QVERIFY2(qAbs(geometry.width() - box.width()) <= 2, qPrintable(QString::number(geometry.width())));
    QCOMPARE(geometry.height(), box.height());
    QVERIFY(geometry.right() < 1385 && geometry.bottom() < 850);  // wholly inside the page

    const QFontInfo font(element->font());
    QCOMPARE(font.family(), family);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.pixelSize(), pixelSize);

    const QImage image = Show(form, page);
    const QRgb background = Rgb(whiteBackground ? toolkit::clWhite : page->palette().color(QPalette::Base));
    for (int x = geometry.left(); x <= geometry.right(); ++x)
        for (const int y : {geometry.top(), geometry.top() + 1})
            QVERIFY2(Pixel(image, x, y) == background, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    QVERIFY(HasPixelsOf(image, geometry, Rgb(textColour)));
}

void ContentPagesTest::wrappedLabelsBreakAsDesigned_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("wrapWidth");
    QTest::addColumn<QStringList>("breakBefore");  // the words that begin the second and later lines
    QTest::newRow("aim on one line") << "aimText" << 1108 << QStringList{};
    QTest::newRow("task on three lines") << "taskText" << 1140 << QStringList{"к  горизонту", "Проведите"};
}

// Each line box is as wide as its text including the blank at its break, never wider than the wrap width, and
// the lines stand one line height apart.
void ContentPagesTest::wrappedLabelsBreakAsDesigned()
{
    QFETCH(QString, label);
    QFETCH(int, wrapWidth);
    QFETCH(QStringList, breakBefore);
    LabWindow* form = StartLab();
    auto* element = static_cast<toolkit::TLabel*>(Component(form, label));
    QString text = element->Caption();
    QCOMPARE(text.count(QStringLiteral("\r\n")), breakBefore.contains("Проведите") ? 1 : 0);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    QStringList lines;
    int start = 0;
    for (const QString& word : breakBefore) {
        const int at = text.indexOf(word, start);
        QVERIFY(at > start);
        lines << text.mid(start, at - start);
        start = at;
    }
    lines << text.mid(start);
    const QFontMetrics metrics(element->font());
    const std::vector<QRect> boxes = element->LineBoxes();
    QCOMPARE(boxes.size(), static_cast<std::size_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (i + 1 < lines.size() && breakBefore[i] == "Проведите")
            line.chop(1);  // the explicit line break, not a blank
        QCOMPARE(boxes[i].y(), 27 * i);
        QCOMPARE(boxes[i].height(), 27);
        QVERIFY2(qAbs(boxes[i].width() - metrics.horizontalAdvance(line)) <= 1, qPrintable(line));
        QVERIFY(boxes[i].width() <= wrapWidth);
    }
    QCOMPARE(element->height(), 27 * static_cast<int>(lines.size()));
}

void ContentPagesTest::runsOfBlanksAreKept_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<BlankRuns>("runs");
    QTest::newRow("lead-in, four") << "rangeFormulaText"
                                   << "тела"
                                   << "равна:" << 4 << BlankRuns{{2, 7}, {4, 1}};
    QTest::newRow("aim, three") << "aimText"
                                << "броска"
                                << "к" << 3 << BlankRuns{{2, 9}, {3, 1}};
    QTest::newRow("question 1, two") << "question1Text"
                                     << "По"
                                     << "какой" << 2 << BlankRuns{{2, 8}};
    QTest::newRow("question 2, two") << "question2Text"
                                     << "каким"
                                     << "ускорением" << 2 << BlankRuns{{2, 8}};
    QTest::newRow("question 3, two") << "question3Text"
                                     << "Зависит"
                                     << "ли" << 2 << BlankRuns{{2, 7}};
    QTest::newRow("question 4, one") << "question4Text"
                                     << "При"
                                     << "каком" << 1 << BlankRuns{};
    QTest::newRow("task, two") << "taskText"
                               << "Значения"
                               << "самих" << 2 << BlankRuns{{2, 21}};
}

// The text holds its runs of blanks, the label is as wide as the whole text with every blank, and on screen the
// gap between the two words is that many blank widths with no ink in it.
void ContentPagesTest::runsOfBlanksAreKept()
{
    QFETCH(QString, label);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, blanks);
    QFETCH(BlankRuns, runs);
    LabWindow* form = StartLab();
    auto* element = static_cast<toolkit::TLabel*>(Component(form, label));
    const QString caption = element->Caption();
    BlankRuns found;
    for (const auto& run : QRegularExpression(QStringLiteral(" {2,}")).globalMatch(caption))
        ++found[static_cast<int>(run.capturedLength())];
    QCOMPARE(found, runs);
    const QString gap = before + QString(blanks, u' ') + after;
    const int at = caption.indexOf(gap);
    QVERIFY2(at >= 0, qPrintable(gap));

    const QFontMetrics metrics(element->font());
    if (element->LineBoxes().size() == 1)
        QCOMPARE(element->width(), metrics.horizontalAdvance(caption));
    const int inkEnd = metrics.horizontalAdvance(caption.left(at + before.size()));                // [px]
    const int inkStart = metrics.horizontalAdvance(caption.left(at + gap.size() - after.size()));  // [px]
    QCOMPARE(inkStart - inkEnd, blanks * metrics.horizontalAdvance(u' '));
    const QImage image = Grab(element);
    const QRgb background = Pixel(image, 0, 0);
    constexpr int kItalicOverhang = 3;  // [px]
    for (int y = 0; y < metrics.height(); ++y)
        for (int x = inkEnd + kItalicOverhang; x < inkStart - kItalicOverhang; ++x)
            QVERIFY2(Pixel(image, x, y) == background, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    bool inkBefore = false, inkAfter = false;
    for (int y = 0; y < metrics.height(); ++y) {
        inkBefore |= Pixel(image, inkEnd - 2, y) != background;
        inkAfter |= Pixel(image, inkStart + 2, y) != background;
    }
    QVERIFY(inkBefore && inkAfter);
}

void ContentPagesTest::questionHeadingsUseTheNumeroSign_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("question");
    QTest::newRow("1") << "question1Heading" << 1;
    QTest::newRow("2") << "question2Heading" << 2;
    QTest::newRow("3") << "question3Heading" << 3;
    QTest::newRow("4") << "question4Heading" << 4;
}

void ContentPagesTest::questionHeadingsUseTheNumeroSign()
{
    QFETCH(QString, label);
    QFETCH(int, question);
    LabWindow* form = StartLab();
    const QString expected = QStringLiteral("Вопрос ") + QChar(0x2116) + u' ' + QString::number(question);
    QCOMPARE(static_cast<toolkit::TLabel*>(Component(form, label))->Caption(), expected);
}

void ContentPagesTest::nothingTakesFocusOrTheMouse_data()
{
    AddPageRows();
}

// Counts the mouse presses that reach the widgets it watches.
class PressCounter : public QObject {
public:
    int Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// Every element lets the mouse through and takes no focus: a click on one reaches the page, not the element, and
// leaves the focus where it was.
void ContentPagesTest::nothingTakesFocusOrTheMouse()
{
    QFETCH(QString, page);
    LabWindow* form = StartLab();
    QWidget* pageBox = Component(form, page);
    form->showPage(static_cast<toolkit::TGroupBox*>(pageBox));
    QTRY_COMPARE(QApplication::focusWidget(), form->closeButton);
    QCOMPARE(pageBox->focusPolicy(), Qt::NoFocus);
    const QList<QWidget*> elements = pageBox->findChildren<QWidget*>();
    QVERIFY(!elements.isEmpty());
    PressCounter onElements;
    PressCounter onPage;
    pageBox->installEventFilter(&onPage);
    for (QWidget* element : elements) {
        QCOMPARE(element->focusPolicy(), Qt::NoFocus);
        QVERIFY(element->testAttribute(Qt::WA_TransparentForMouseEvents));
        element->installEventFilter(&onElements);
    }
    for (QWidget* element : elements) {
        const int before = onPage.Presses;
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, element->mapTo(form, element->rect().center()));
        QCOMPARE(onPage.Presses, before + 1);
        QCOMPARE(QApplication::focusWidget(), form->closeButton);
    }
    QCOMPARE(onElements.Presses, 0);
}

void ContentPagesTest::showingAPageAgainGivesTheSamePixels_data()
{
    AddPageRows();
}

void ContentPagesTest::showingAPageAgainGivesTheSamePixels()
{
    QFETCH(QString, page);
    LabWindow* form = StartLab();
    QWidget* pageBox = Component(form, page);
    const QImage first = Show(form, pageBox);
    for (toolkit::TGroupBox* other : {form->titlePage, form->theoryPage, form->experimentPage, form->questionsPage})
        form->showPage(other);
    toolkit::Application.ProcessMessages();
    const QImage again = Show(form, pageBox);
    QCOMPARE(again, first);
    QCOMPARE(first.size(), QSize(1385, 850));
}

QTEST_MAIN(ContentPagesTest)
#include "test_content_pages.moc"
