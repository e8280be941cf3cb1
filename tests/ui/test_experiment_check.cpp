// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment page's check and reset offscreen: the reset, the range entry (typed, committed by an input
// method, pasted, dropped, its context menu) with the check's verdict, and the speed buttons that leave the focus
// in the entry.
#include "experiment_page_fixture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTranslator>

using namespace lab_test;

namespace {

// The horizontal extent of the pixels of an entry's grab drawn in (or anti-aliased from) a text colour on white.
std::pair<int, int> TextColumns(const QImage& image, const QColor& text)
{
    // With no matching pixel the result stays {width, -1}, so the left end lies beyond the right
    // one and a caller that wants right > left fails.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Blending a pure green with white raises red and blue alike, so equal red and blue
            // with a greater green marks a text pixel at any coverage. The margin of 20 leaves out
            // near-white edges: (120,190,120) counts, (240,248,240) does not.
            const bool green = pixel.red() == pixel.blue() && pixel.green() > pixel.red() + 20;
            const bool red = pixel.green() == pixel.blue() && pixel.red() > pixel.green() + 20;
            // Just two colours are told apart: any colour other than clGreen is looked for as red.
            if (text == toolkit::clGreen ? green : red) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return {left, right};
}

// Whether some pixel of the image is exactly the colour.
bool HasExactColour(const QImage& image, const QColor& colour)
{
    // The comparison covers the alpha too, since rgb() gives an opaque value: anti-aliased shades
    // and see-through pixels do not match.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

// Drags a text from another program over `target` and drops it there, as the platform delivers it: to the
// window, which looks for a widget under the pointer that takes drops. Returns whether one took the drag.
bool DropText(QWidget* target, const QString& text)
{
    QWindow* window = target->window()->windowHandle();
    // The events go to the window, so the entry's centre must be in the window's coordinates, not
    // in the entry's own.
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    // The drag events below keep just a pointer to this data, so it has to outlive all three of
    // them.
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // An enter event left unaccepted ends the drag here, with neither a move nor a drop sent. The
    // result therefore tells whether the drag was taken, not what the drop did to the text.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return true;
}

// What an input method sends to the focused control: the composition on view, then the text it commits,
// replacing `replaced` characters before the caret.
void CommitText(const QString& composing, const QString& committed, int replaced)
{
    if (!composing.isEmpty()) {
        // The composition event carries no commit string: it changes what is on view, while the
        // control's text waits for the commit.
        QInputMethodEvent composition(composing, {});
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composition);
    }
    QInputMethodEvent commit;
    // The start counts from the caret, so it is negative. With "85", the caret at the end and
    // replaced = 1, the range from -1 of length 1 covers the 5; with replaced = 0 the text is
    // inserted at the caret.
    commit.setCommitString(committed, -replaced, replaced);
    // The receiver is whatever object holds the focus, so the caller must have seen the focus
    // arrive in the intended control first.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
}

}  // namespace

// The slots drive the page through form_. A slot ending in _data fills a table, and Qt Test runs
// the slot of the same name once for each of its rows.
class ExperimentCheckTest : public ExperimentPageFixture {
    Q_OBJECT

private slots:
    void resetClearsThePageButKeepsTheEntryColour();
    void checkShowsItsVerdict_data();
    void checkShowsItsVerdict();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void textReachesTheEntryFiltered_data();
    void textReachesTheEntryFiltered();
    void contextMenuIsInRussian();
    void speedButtonsTakeNoFocus();
};

// Puts the page into a state where everything the reset touches differs from its cleared value,
// then presses reset and compares piece by piece, including the two things that must survive: the
// selected angle and the entry's colour.
void ExperimentCheckTest::resetClearsThePageButKeepsTheEntryColour()
{
    QVERIFY(ChooseAngle(form_, 1));
    // Without a flight the ball would still be at rest and the overlay bare, and the checks after
    // the reset would prove nothing.
    Throw(form_);
    // A wrong answer for 30 degrees, whose accepted text is "8,5", so the entry turns red before
    // the reset.
    QTest::keyClicks(form_->rangeEntry, "8,6");
    QTest::mouseClick(form_->checkButton, Qt::LeftButton);
    QCOMPARE(form_->rangeEntry->FontColor(), toolkit::clRed);
    QVERIFY(form_->verdictField->isVisible());
    // The size and place are noted while the arrow is drawn: the reset must empty the picture
    // without resizing or moving it.
    const QSize arrowSize = form_->angleArrow->size();
    const QPoint arrowPos = form_->angleArrow->pos();

    QTest::mouseClick(form_->resetButton, Qt::LeftButton);
    QCOMPARE(form_->ball->pos(), kBallRest);
    QVERIFY(form_->angleArrow->Picture().Empty());
    QCOMPARE(form_->angleArrow->size(), arrowSize);
    QCOMPARE(form_->angleArrow->pos(), arrowPos);
    QCOMPARE(form_->rangeEntry->text(), QString());
    QVERIFY(form_->verdictField->isHidden());
    QCOMPARE(form_->angleChoice->ItemIndex(), -1);
    // An index of -1 does not by itself show that no button is still marked, so each of the five
    // is asked.
    for (int index = 0; index < 5; ++index)
        QVERIFY(!form_->angleChoice->Item(index)->isChecked());
    // The choice is gone but the angle of index 1 stays in force, so the two must not be taken as
    // one state.
    QCOMPARE(form_->selectedAngle, 30);
    QCOMPARE(form_->rangeEntry->FontColor(), toolkit::clRed);
    QVERIFY(form_->traceOverlay->Transparent());

    const QImage& overlay = Overlay(form_);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x)
            if (overlay.pixelColor(x, y) != toolkit::clBlue)
                QFAIL(qPrintable(QString("overlay not cleared at %1,%2").arg(x).arg(y)));
    // The page shows neither trace nor arrow any more.
    const std::optional<QPoint> amiss =
        FirstOverlayPointAmiss(Grab(form_->experimentPage),
                               {form_->tableHint->geometry(), form_->heightUnit->geometry(), form_->ball->geometry()},
                               3, [this](QPoint) { return pageColour_; });
    QVERIFY2(!amiss, Amiss(amiss));
    // A new answer shows in the last verdict's colour.
    QTest::keyClicks(form_->rangeEntry, "5");
    QCOMPARE(form_->rangeEntry->FontColor(), toolkit::clRed);
}

// The index counts the angles 15, 30, 45, 60, 75 from 0, with -1 for none chosen. Angles that add
// up to 90 share a range, hence the same answer for 15 and 75 and for 30 and 60.
void ExperimentCheckTest::checkShowsItsVerdict_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("correct");
    QTest::newRow("none chosen, 5") << -1 << "5" << false << false;
    QTest::newRow("15, 5") << 0 << "5" << false << true;
    QTest::newRow("75, 5") << 4 << "5" << false << true;
    QTest::newRow("45, 5") << 2 << "5" << false << false;
    QTest::newRow("30, 8,5") << 1 << "8,5" << false << true;
    QTest::newRow("60, 8,5") << 3 << "8,5" << false << true;
    // The answer is compared as written, not as a number: "8,50", "08,5" and "10,0" equal accepted
    // values but count as wrong.
    QTest::newRow("30, 8,50") << 1 << "8,50" << false << false;
    QTest::newRow("30, 8,6") << 1 << "8,6" << false << false;
    QTest::newRow("30, 8,66") << 1 << "8,66" << false << false;
    QTest::newRow("30, 08,5") << 1 << "08,5" << false << false;
    // This text can only be pasted: typed, its full stop would become a comma and make the correct
    // "8,5". Likewise the second comma of "8,5,5" would be dropped in typing.
    QTest::newRow("30, 8.5 pasted") << 1 << "8.5" << true << false;
    QTest::newRow("30, 8,5,5 pasted") << 1 << "8,5,5" << true << false;
    QTest::newRow("45, 10") << 2 << "10" << false << true;
    QTest::newRow("45, 10,") << 2 << "10," << false << false;
    QTest::newRow("45, 10,0") << 2 << "10,0" << false << false;
}

void ExperimentCheckTest::checkShowsItsVerdict()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(bool, correct);
    // A row with index -1 relies on the page starting with no angle chosen.
    if (index >= 0)
        QVERIFY(ChooseAngle(form_, index));
    form_->rangeEntry->setFocus();
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form_->rangeEntry, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(form_->rangeEntry, text);
    }
    // Guards the row itself: if the entry had altered the text, the verdict below would be about
    // another answer.
    QCOMPARE(form_->rangeEntry->text(), text);

    const QColor colour = correct ? toolkit::clGreen : toolkit::clRed;
    // Twice: the same inputs give the same effects, nothing accumulates.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(form_->checkButton, Qt::LeftButton);
        QCOMPARE(form_->rangeEntry->FontColor(), colour);
        QCOMPARE(form_->verdictField->FontColor(), colour);
        QCOMPARE(form_->verdictField->text(), correct ? QStringLiteral("верно") : QStringLiteral("ошибка"));
        QVERIFY(form_->verdictField->isVisible());
        // The check only reads its inputs: neither the answer nor the choice may change with it.
        QCOMPARE(form_->rangeEntry->text(), text);
        QCOMPARE(form_->angleChoice->ItemIndex(), index);
    }

    // On screen: the verdict centred in its field in the verdict's colour, the answer at the entry's left.
    form_->rangeEntry->clearFocus();
    const QImage verdict = Grab(form_->verdictField);
    // TextColumns accepts any shade of green or red, so the exact colour is proved separately.
    QVERIFY(HasExactColour(verdict, colour));
    const auto [verdictLeft, verdictRight] = TextColumns(verdict, colour);
    // Also rejects the result for an image without text, where the right end is -1.
    QVERIFY(verdictRight > verdictLeft);
    // The right column is part of the text, hence the + 1: a text over columns 10..19 has its
    // centre at 15.
    const int verdictCentre = (verdictLeft + verdictRight + 1) / 2;
    QVERIFY2(std::abs(verdictCentre - verdict.width() / 2) <= 3,
             qPrintable(
                 QString("verdict text spans %1..%2 of %3").arg(verdictLeft).arg(verdictRight).arg(verdict.width())));
    const QImage entry = Grab(form_->rangeEntry);
    QVERIFY(HasExactColour(entry, colour));
    const auto [entryLeft, entryRight] = TextColumns(entry, colour);
    // Centred or right-aligned text would start beyond the first 8 pixels or reach into the right
    // half.
    QVERIFY2(entryLeft <= 8 && entryRight < entry.width() / 2,
             qPrintable(QString("answer text spans %1..%2").arg(entryLeft).arg(entryRight)));
}

void ExperimentCheckTest::pasteIsNotFiltered_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("byMenu");
    // Both routes get the same three texts, six rows in all, as they reach the entry by different
    // code: a key press and a menu action.
    for (const bool byMenu : {false, true}) {
        const char* route = byMenu ? "menu" : "Ctrl+V";
        QTest::addRow("full stop, %s", route) << "8.5" << byMenu;
        QTest::addRow("two commas, %s", route) << "8,5,5" << byMenu;
        QTest::addRow("letters and signs, %s", route) << "-1 м." << byMenu;
    }
}

void ExperimentCheckTest::pasteIsNotFiltered()
{
    QFETCH(QString, pasted);
    QFETCH(bool, byMenu);
    // The old text holds a comma, so a filter on pasting would have something to object to.
    // Selecting it makes the paste replace everything, and the entry must then equal the
    // clipboard.
    QTest::keyClicks(form_->rangeEntry, "7,");
    form_->rangeEntry->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    if (byMenu) {
        // The caller owns the menu that createStandardContextMenu returns; it is never shown, its
        // action is triggered directly.
        std::unique_ptr<QMenu> menu(form_->rangeEntry->createStandardContextMenu());
        QAction* paste = nullptr;
        // The label is looked up through Qt's translation, as the menu may not be in English, and
        // matched by its start, since a shortcut can follow it.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLineEdit::tr("&Paste")))
                paste = action;
        QVERIFY(paste);
        paste->trigger();
    } else {
        QTest::keyClick(form_->rangeEntry, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(form_->rangeEntry->text(), pasted);
}

void ExperimentCheckTest::textReachesTheEntryFiltered_data()
{
    QTest::addColumn<QString>("route");  // typed, committed (by an input method) or dropped
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("allSelected");
    QTest::addColumn<QString>("composing");  // what the input method shows before it commits
    QTest::addColumn<int>("replaced");       // characters before the caret the input method replaces
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("after");
    // Typed and committed text is filtered alike; only an input method composes or replaces, and the entry takes
    // no drop.
    const struct {
        // One row becomes a test for each route listed, so typed and committed text share their
        // expectations.
        std::vector<const char*> routes;
        const char* name;
        const char* before;
        bool allSelected;
        const char* composing;
        int replaced;
        const char* incoming;
        // For "8.,." the 8 stays, the full stop becomes the comma and the two later separators go,
        // leaving "8,". For a dropped text this equals `before`.
        const char* after;
    } rows[] = {
        {{"typed", "committed"}, "full stop becomes a comma", "8", false, "", 0, ".5", "8,5"},
        {{"typed", "committed"}, "second separator dropped", "", false, "", 0, "8.,.", "8,"},
        {{"typed", "committed"}, "comma first", "", false, "", 0, ",5", ",5"},
        {{"typed", "committed"}, "letters, signs and blanks dropped", "", false, "", 0, "-1 a+5", "15"},
        {{"typed", "committed"}, "only the first separator of many", "", false, "", 0, "abc.,.-", ","},
        {{"typed", "committed"}, "no separator after the comma", "8,5", false, "", 0, ".", "8,5"},
        {{"typed", "committed"}, "no separator over a selected comma", "8,5", true, "", 0, ",", "8,5"},
        {{"typed", "committed"}, "digit over a selection", "8,5", true, "", 0, "7", "7"},
        {{"committed"}, "Cyrillic letters", "5", false, "", 0, "дм", "5"},
        {{"committed"}, "dead key and letter", "5", false, "´", 0, "é", "5"},
        {{"committed"}, "replacing the digit before the caret", "85", false, "", 1, ".", "8,"},
        {{"dropped"}, "signs and letters", "7", false, "", 0, "x-1", "7"},
        {{"dropped"}, "a number", "", false, "", 0, "5", ""},
    };
    for (const auto& row : rows)
        for (const char* route : row.routes)
            QTest::addRow("%s, %s", route, row.name)
                << route << row.before << row.allSelected << row.composing << row.replaced << row.incoming << row.after;
}

// Sets the entry up with a text and perhaps a selection, sends the incoming text by the row's
// route and compares what the entry then holds.
void ExperimentCheckTest::textReachesTheEntryFiltered()
{
    QFETCH(QString, route);
    QFETCH(QString, before);
    QFETCH(bool, allSelected);
    QFETCH(QString, composing);
    QFETCH(int, replaced);
    QFETCH(QString, incoming);
    QFETCH(QString, after);
    form_->activateWindow();
    form_->rangeEntry->setFocus();
    // Activation may arrive later through the event loop, and CommitText sends to the focus
    // object, so the test waits until that is the entry.
    QTRY_COMPARE(QGuiApplication::focusObject(), form_->rangeEntry);
    // setText leaves the caret at the end with nothing selected, so incoming text is appended, and
    // selectAll has to come after it.
    form_->rangeEntry->setText(before);
    if (allSelected)
        form_->rangeEntry->selectAll();
    // Keys arrive one character at a time, a commit as one string, so the filter has to cope with
    // several characters at once.
    if (route == QLatin1String("typed"))
        QTest::keyClicks(form_->rangeEntry, incoming);
    else if (route == QLatin1String("committed"))
        CommitText(composing, incoming, replaced);
    else
        QVERIFY2(!DropText(form_->rangeEntry, incoming), "the entry took the drag");
    QCOMPARE(form_->rangeEntry->text(), after);
}

void ExperimentCheckTest::contextMenuIsInRussian()
{
    // The session's locale is not what makes Qt's texts Russian: this test runs under LANG=C.
    QVERIFY(QLocale::system().language() != QLocale::Russian);
    // This translator is not installed: it only supplies the expected words, so it cannot make the
    // menu Russian itself.
    QTranslator russian;
    QVERIFY2(russian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
             "Qt's Russian translation is not installed");
    QStringList expected;
    // The order matters, as the list is compared with the menu's items from top to bottom.
    for (const char* source : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        const QString translated = russian.translate("QLineEdit", source);
        // A missing translation comes back empty or as the English source; either would let an
        // untranslated menu pass.
        QVERIFY2(!translated.isEmpty() && translated != QLatin1String(source), source);
        expected << translated;
    }

    // The pupil right-clicks into the entry; the menu is read and closed once it is up.
    QStringList items;
    // Set up before the click, so that the watcher is already waiting when the menu opens. It
    // writes to `items`, which must therefore live until the menu has been read.
    OnceShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
              [&items](QWidget* menu) {
                  // Separators have no place in the expected list, and a label is cut at its tab,
                  // so "Copy\tCtrl+C" gives "Copy".
                  for (const QAction* action : menu->actions())
                      if (!action->isSeparator())
                          items << action->text().section(QLatin1Char('\t'), 0, 0);
                  menu->close();
              });
    // The click goes to the window at the entry's centre, so Qt itself finds the entry and asks
    // for its menu, as with a real pointer.
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {},
                      form_->rangeEntry->mapTo(form_, form_->rangeEntry->rect().center()));
    QTRY_VERIFY(!items.isEmpty());
    QCOMPARE(items, expected);
}

void ExperimentCheckTest::speedButtonsTakeNoFocus()
{
    QVERIFY(ChooseAngle(form_, 0));
    form_->activateWindow();
    form_->rangeEntry->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form_->rangeEntry);
    // The entry must not be empty when the check is pressed, or a message box would open and take
    // the focus.
    QTest::keyClicks(form_->rangeEntry, "5");
    // The reset comes last because it empties the entry, which the check needs filled.
    for (toolkit::TSpeedButton* button : {form_->throwButton, form_->checkButton, form_->resetButton}) {
        // The policy alone is not enough: a button's handler could still move the focus, so the
        // focus is looked at after each click as well.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form_->rangeEntry);
    }
}

// The class is declared in a source file, so its generated meta-object code has to be included
// below, after the class.
QTEST_MAIN(ExperimentCheckTest)
#include "test_experiment_check.moc"
