// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells screen readers, offscreen, through Qt's accessibility interfaces: the window is a frame
// named by its caption, the outlines are left out, the controls of a page hidden by its width are off screen
// and come back with their page (on the window drawn scaled too), and the ball's description says where each
// throw left it. (The offscreen
// platform has no accessibility bridge, so the events and announcements are checked on the X server, through
// AT-SPI and Orca.)
#include "lab_window_fixture.h"

#include <QAccessible>
#include <QRadioButton>

#include <cstdlib>
#include <vector>

using namespace lab_test;

namespace {

// Reads the state from the interface at each call, so the answer follows the page on view at that
// moment. The widget must be one Qt has an interface for, as the result is dereferenced directly.
bool Offscreen(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->state().offscreen;
}

// Compared whole with the ball's description before a throw, after another angle is chosen and
// after the reset, so a change of wording in the window has to be made here too.
const QString kAtRest = QStringLiteral("Брошенный шар; до броска лежит в начале шкал");

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also when a failed check has left the test early, so
    // the next row starts its own window.
    void cleanup() { EndLab(); }

    void windowIsAFrameNamedByItsCaption();
    void outlinesAreLeftOut();
    void onlyThePageOnViewIsOnScreen_data();
    void onlyThePageOnViewIsOnScreen();
    void ballDescribesWhereItLanded_data();
    void ballDescribesWhereItLanded();
    void buttonsArePressedAndItemsToggled_data();
    void buttonsArePressedAndItemsToggled();
    void entriesGiveTheirTextAndTakeEdits();

private:
    LabWindow* form_ = nullptr;
};

// The rows of a test for each panel the window meets: unscaled, and drawn scaled on the small panels and below
// Xfce's.
void AddPanelRows(const char* name)
{
    // The column has to exist before the first row is added, and its name has to match the one
    // given to QFETCH in the test that uses these rows.
    QTest::addColumn<Panel>("panel");
    QTest::addRow("%s", name) << Panel::Switching;
    QTest::addRow("%s, scaled on 1366 x 768", name) << Panel::Fixed1366x768;
    QTest::addRow("%s, scaled on 1024 x 768", name) << Panel::Fixed1024x768;
    QTest::addRow("%s, scaled below Xfce's panel", name) << Panel::XfcePanel;
}

void AccessibilityTest::windowIsAFrameNamedByItsCaption()
{
    form_ = StartLab();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_);
    QCOMPARE(window->role(), QAccessible::Window);
    // The blank at the end belongs to the caption; the comparison is exact.
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Лабораторные работы "));
}

void AccessibilityTest::outlinesAreLeftOut()
{
    form_ = StartLab();
    for (toolkit::TGroupBox* page : {form_->titlePage, form_->theoryPage, form_->questionsPage}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(page);
        // Without this check a page that reported no children would pass the loop below untested.
        QVERIFY(accessible->childCount() > 0);
        for (int index = 0; index < accessible->childCount(); ++index) {
            QObject* child = accessible->child(index)->object();
            QVERIFY2(!qobject_cast<toolkit::TShape*>(child), qPrintable(page->title()));
            // Walking down to a child and asking its parent for the index has to give the same
            // number. Leaving the outlines out of one direction only would shift the indices of
            // the controls after them.
            QCOMPARE(accessible->indexOfChild(accessible->child(index)), index);
        }
        // The outlines still exist as widgets of the page, so the -1 below means they are hidden
        // from the accessible tree and not that they are missing.
        const auto shapes = page->findChildren<toolkit::TShape*>();
        QVERIFY(!shapes.isEmpty());
        QCOMPARE(accessible->indexOfChild(QAccessible::queryAccessibleInterface(shapes.first())), -1);
    }
}

void AccessibilityTest::onlyThePageOnViewIsOnScreen_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<Panel>("panel");
    // Four unscaled rows here and three panels of four pages below make 16 rows.
    for (int page = 0; page < 4; ++page)
        QTest::addRow("page %d", page) << page << Panel::Switching;
    const std::pair<Panel, const char*> scaled[] = {{Panel::Fixed1366x768, "1366 x 768"},
                                                    {Panel::Fixed1024x768, "1024 x 768"},
                                                    {Panel::XfcePanel, "Xfce's panel"}};
    for (const auto& [panel, name] : scaled)
        for (int page = 0; page < 4; ++page)
            QTest::addRow("page %d, scaled on %s", page, name) << page << panel;
}

void AccessibilityTest::onlyThePageOnViewIsOnScreen()
{
    QFETCH(int, page);
    QFETCH(Panel, panel);
    form_ = StartLabOn(panel);
    // The order gives the row's page number its meaning: 2 is the experiment page, for instance.
    toolkit::TGroupBox* const pages[] = {form_->titlePage, form_->theoryPage, form_->experimentPage,
                                         form_->questionsPage};
    form_->showPage(pages[page]);
    for (int other = 0; other < 4; ++other) {
        // The page's own box is checked together with its descendants at every depth, since
        // findChildren searches recursively.
        std::vector<QWidget*> controls = {pages[other]};
        for (QWidget* child : pages[other]->findChildren<QWidget*>())
            controls.push_back(child);
        for (QWidget* control : controls)
            QVERIFY2(Offscreen(control) == (other != page),
                     qPrintable(QStringLiteral("%1 on page %2").arg(control->metaObject()->className()).arg(other)));
    }
    // These controls stay on screen whichever page is shown.
    for (QWidget* column :
         std::initializer_list<QWidget*>{form_->closeButton, form_->titlePageButton, form_->questionsPageButton,
                                         form_->experimentPageButton, form_->theoryPageButton, form_->pageMarker})
        QVERIFY(!Offscreen(column));
}

void AccessibilityTest::ballDescribesWhereItLanded_data()
{
    QTest::addColumn<int>("item");
    // Held as text with a decimal comma because it is pasted into the expected sentence. Angles
    // that add up to 90 degrees share a figure: 15 and 75 give 5, 30 and 60 give 8,5.
    QTest::addColumn<QString>("figure");  // [m] on the range ruler under the ball
    QTest::newRow("15 degrees") << 0 << "5";
    QTest::newRow("30 degrees") << 1 << "8,5";
    QTest::newRow("45 degrees") << 2 << "10";
    QTest::newRow("60 degrees") << 3 << "8,5";
    QTest::newRow("75 degrees") << 4 << "5";
}

void AccessibilityTest::ballDescribesWhereItLanded()
{
    QFETCH(int, item);
    QFETCH(QString, figure);
    form_ = StartLab();
    QTest::mouseClick(form_->experimentPageButton, Qt::LeftButton);
    QRadioButton* angle = form_->angleChoice->Item(item);
    // QTest clicks the centre by default; this point lies nearer the left edge, where a radio
    // button has its mark and the start of its label.
    QTest::mouseClick(angle, Qt::LeftButton, {}, QPoint(angle->width() / 4, angle->height() / 2));
    // Choosing an angle alone must leave the description at rest, so the change checked next comes
    // from the throw.
    QCOMPARE(form_->ball->accessibleDescription(), kAtRest);
    QTest::mouseClick(form_->throwButton, Qt::LeftButton);
    const QString landed = "Брошенный шар; лежит на шкале дальности у отметки " + figure + " м";
    // Read through the interface, as a screen reader would, and without waiting: the description
    // has to be up to date when the click returns. Item 1 expects the sentence to end in "8,5 м".
    QCOMPARE(QAccessible::queryAccessibleInterface(form_->ball)->text(QAccessible::Description), landed);

    // Choosing another angle puts the ball back at rest, and so does the reset.
    QRadioButton* other = form_->angleChoice->Item((item + 1) % 5);
    // The index wraps, (4 + 1) % 5 being 0, so the other angle is never the one already chosen.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(other->width() / 4, other->height() / 2));
    QCOMPARE(form_->ball->accessibleDescription(), kAtRest);
    // Throws again so that the ball has left its rest; otherwise the reset would have nothing to
    // undo.
    QTest::mouseClick(form_->throwButton, Qt::LeftButton);
    QTest::mouseClick(form_->resetButton, Qt::LeftButton);
    QCOMPARE(form_->ball->accessibleDescription(), kAtRest);
}

void AccessibilityTest::buttonsArePressedAndItemsToggled_data()
{
    AddPanelRows("buttons and items");
}

void AccessibilityTest::buttonsArePressedAndItemsToggled()
{
    QFETCH(Panel, panel);
    form_ = StartLabOn(panel);
    QAccessibleInterface* pageButton = QAccessible::queryAccessibleInterface(form_->experimentPageButton);
    QCOMPARE(pageButton->role(), QAccessible::PushButton);
    QCOMPARE(pageButton->text(QAccessible::Name), QStringLiteral("опыт"));
    QVERIFY(pageButton->state().focusable);
    pageButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A button's press action can finish after doAction returns, so the width is polled. It is
    // 1385 in the scaled rows too: scaling must not change the widgets' own geometry.
    QTRY_COMPARE(form_->experimentPage->width(), 1385);

    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(form_->angleChoice->Item(1));
    QCOMPARE(item->role(), QAccessible::RadioButton);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("30 градусов"));
    QVERIFY(!item->state().checked);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Compared without polling, so the item, the group's index and the selected angle all have to
    // change within doAction.
    QCOMPARE(form_->angleChoice->ItemIndex(), 1);
    QCOMPARE(form_->selectedAngle, 30);
    QVERIFY(item->state().checked);

    // The speed buttons take no focus, but a screen reader presses them.
    QAccessibleInterface* throwButton = QAccessible::queryAccessibleInterface(form_->throwButton);
    QVERIFY(!throwButton->state().focusable);
    QVERIFY(throwButton->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    throwButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The landing place for the 30 degrees toggled above; another angle would need another point.
    QTRY_COMPARE(form_->ball->pos(), QPoint(945, 575));
}

void AccessibilityTest::entriesGiveTheirTextAndTakeEdits()
{
    form_ = StartLab();
    QTest::mouseClick(form_->experimentPageButton, Qt::LeftButton);
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(form_->rangeEntry);
    QCOMPARE(entry->role(), QAccessible::EditableText);
    QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("Дальность, м"));
    QVERIFY(entry->state().editable);
    form_->rangeEntry->setText("8,5");
    QAccessibleTextInterface* text = entry->textInterface();
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), QStringLiteral("8,5"));
    QCOMPARE(entry->text(QAccessible::Value), QStringLiteral("8,5"));
    // The end offset is exclusive: 0 to 1 replaces only the "8" of "8,5".
    entry->editableTextInterface()->replaceText(0, 1, "9");
    QCOMPARE(form_->rangeEntry->text(), QStringLiteral("9,5"));

    // Each character's box lies inside the entry, left to right, and a point in it is that character's offset.
    const QRect field(form_->rangeEntry->mapToGlobal(QPoint(0, 0)), form_->rangeEntry->size());
    int right = field.left();
    for (int offset = 0; offset < 3; ++offset) {
        const QRect character = text->characterRect(offset);
        QVERIFY(field.contains(character));
        // QRect::right() is the last column inside the box, so neighbours may share at most that
        // one column.
        QVERIFY(character.left() >= right);
        right = character.right();
    }
    // One pixel left of the centre keeps the point in the character's left half, so an offset
    // rounded to the nearest gap between characters is still 1.
    QCOMPARE(text->offsetAtPoint(text->characterRect(1).center() - QPoint(1, 0)), 1);

    // The verdict field centres its text.
    form_->verdictField->setText("верно");
    const QRect verdictField(form_->verdictField->mapToGlobal(QPoint(0, 0)), form_->verdictField->size());
    QAccessibleTextInterface* verdict = QAccessible::queryAccessibleInterface(form_->verdictField)->textInterface();
    const int leftMargin = verdict->characterRect(0).left() - verdictField.left();
    // Offset 4 is the last of the word's five letters. Margins of 20 and 21 px would pass; the 2
    // px allowance covers an odd remainder and rounding.
    const int rightMargin = verdictField.right() - verdict->characterRect(4).right();
    QVERIFY2(std::abs(leftMargin - rightMargin) <= 2, qPrintable(QString("%1 %2").arg(leftMargin).arg(rightMargin)));
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
