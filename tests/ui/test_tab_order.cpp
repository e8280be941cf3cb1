// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's Tab order offscreen: on each page, Tab and Shift+Tab go round from "выход" through the page
// buttons and the controls of the page on view only, never into a page hidden by its width, on the window drawn
// scaled as on the unscaled one; a hidden page's controls keep their text and choice and come back with their
// page; Escape reaches the window from each.
#include "lab_window_fixture.h"

#include "toolkit/controls/typed_character.h"

#include <QRadioButton>

using namespace lab_test;

namespace {

enum class Setup {
    Nothing,       // as the program starts
    VerdictShown,  // 45 degrees chosen, "10" typed and checked on the experiment page
};

// The controls Tab stops at, by the names the rows give them.
QWidget* Control(LabWindow* form, const QString& name)
{
    const std::pair<const char*, QWidget*> controls[] = {
        {"closeButton", form->closeButton},
        {"titlePageButton", form->titlePageButton},
        {"questionsPageButton", form->questionsPageButton},
        {"experimentPageButton", form->experimentPageButton},
        {"theoryPageButton", form->theoryPageButton},
        {"15", form->angleChoice->Item(0)},
        {"45", form->angleChoice->Item(2)},
        {"rangeEntry", form->rangeEntry},
        {"verdictField", form->verdictField},
    };
    for (const auto& [controlName, control] : controls)
        if (name == QLatin1String(controlName))
            return control;
    qFatal("no control named %s", qPrintable(name));
}

QString NameOf(LabWindow* form, const QWidget* widget)
{
    for (const char* name : {"closeButton", "titlePageButton", "questionsPageButton", "experimentPageButton",
                             "theoryPageButton", "15", "45", "rangeEntry", "verdictField"})
        if (Control(form, name) == widget)
            return name;
    return widget ? widget->metaObject()->className() : QStringLiteral("no focus");
}

void ShowVerdict(LabWindow* form)
{
    QTest::mouseClick(form->experimentPageButton, Qt::LeftButton);
    QRadioButton* item = form->angleChoice->Item(2);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() / 4, item->height() / 2));
    form->rangeEntry->setFocus();
    QTest::keyClicks(form->rangeEntry, "10");
    QTest::mouseClick(form->checkButton, Qt::LeftButton);
}

// The names of the controls that `count` presses of Tab (or Shift+Tab) reach one after the other. The keys go
// where the window system sends them: to the window's focused widget (drawn scaled, the view of the scene).
QStringList Press(LabWindow* form, int count, Qt::KeyboardModifiers modifiers)
{
    QStringList reached;
    for (int press = 0; press < count; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        reached << NameOf(form, FocusedControl(form));
    }
    return reached;
}

// The rows of `rows` for each panel the window meets.
void ForEachPanel(const std::function<void(Panel, const char*)>& rows)
{
    const std::pair<Panel, const char*> panels[] = {{Panel::Switching, ""},
                                                    {Panel::Fixed1366x768, ", scaled on 1366 x 768"},
                                                    {Panel::Fixed1024x768, ", scaled on 1024 x 768"},
                                                    {Panel::XfcePanel, ", scaled below Xfce's panel"}};
    for (const auto& [panel, suffix] : panels)
        rows(panel, suffix);
}

}  // namespace

Q_DECLARE_METATYPE(Setup)

class TabOrderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { EndLab(); }

    void tabGoesRoundThePageOnView_data();
    void tabGoesRoundThePageOnView();
    void hiddenControlsKeepTextAndChoiceAndComeBack();

private:
    void Start(Panel panel);

    LabWindow* form_ = nullptr;
};

void TabOrderTest::Start(Panel panel)
{
    form_ = StartLabOn(panel);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QTRY_COMPARE(FocusedControl(form_), form_->closeButton);
}

void TabOrderTest::tabGoesRoundThePageOnView_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("pageButton");
    QTest::addColumn<QStringList>("order");  // from "выход", before it comes round again
    const QStringList column = {"closeButton", "titlePageButton", "questionsPageButton", "experimentPageButton",
                                "theoryPageButton"};
    ForEachPanel([&column](Panel panel, const char* on) {
        QTest::addRow("title page%s", on) << panel << Setup::Nothing << "titlePageButton" << column;
        QTest::addRow("theory page%s", on) << panel << Setup::Nothing << "theoryPageButton" << column;
        QTest::addRow("questions page%s", on) << panel << Setup::Nothing << "questionsPageButton" << column;
        // With no angle chosen the first item takes the focus, and then stands for the group.
        QTest::addRow("experiment page%s", on)
            << panel << Setup::Nothing << "experimentPageButton" << column + QStringList{"15", "rangeEntry"};
        QTest::addRow("experiment page, verdict shown%s", on)
            << panel << Setup::VerdictShown << "experimentPageButton"
            << column + QStringList{"45", "rangeEntry", "verdictField"};
        QTest::addRow("title page, verdict shown on the experiment page%s", on)
            << panel << Setup::VerdictShown << "titlePageButton" << column;
        QTest::addRow("questions page, verdict shown on the experiment page%s", on)
            << panel << Setup::VerdictShown << "questionsPageButton" << column;
    });
}

void TabOrderTest::tabGoesRoundThePageOnView()
{
    QFETCH(Panel, panel);
    QFETCH(Setup, setup);
    QFETCH(QString, pageButton);
    QFETCH(QStringList, order);
    Start(panel);
    if (setup == Setup::VerdictShown)
        ShowVerdict(form_);
    QTest::mouseClick(static_cast<QPushButton*>(Control(form_, pageButton)), Qt::LeftButton);
    form_->closeButton->setFocus(Qt::OtherFocusReason);
    QCOMPARE(FocusedControl(form_), form_->closeButton);

    const int stops = static_cast<int>(order.size());
    QCOMPARE(Press(form_, stops, Qt::NoModifier), order.mid(1) << order.first());
    QCOMPARE(Press(form_, stops, Qt::ShiftModifier), QStringList(order.rbegin(), order.rend() - 1) << order.first());

    // Escape reaches the window's key preview from every control on the way.
    QStringList escapedFrom;
    form_->OnKeyPress = [&](QObject*, char32_t& key) {
        if (key == toolkit::kEscape)
            escapedFrom << NameOf(form_, FocusedControl(form_));
    };
    for (const QString& name : order) {
        Control(form_, name)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QCOMPARE(escapedFrom, order);
}

void TabOrderTest::hiddenControlsKeepTextAndChoiceAndComeBack()
{
    Start(Panel::Switching);
    ShowVerdict(form_);
    QTest::mouseClick(form_->theoryPageButton, Qt::LeftButton);
    form_->closeButton->setFocus(Qt::OtherFocusReason);
    QCOMPARE(Press(form_, 5, Qt::NoModifier),
             QStringList({"titlePageButton", "questionsPageButton", "experimentPageButton", "theoryPageButton",
                          "closeButton"}));
    QCOMPARE(form_->rangeEntry->text(), QStringLiteral("10"));
    QCOMPARE(form_->verdictField->text(), QStringLiteral("верно"));
    QVERIFY(form_->angleChoice->Item(2)->isChecked());
    QCOMPARE(form_->angleChoice->ItemIndex(), 2);

    QTest::mouseClick(form_->experimentPageButton, Qt::LeftButton);
    form_->theoryPageButton->setFocus(Qt::OtherFocusReason);
    QCOMPARE(Press(form_, 3, Qt::NoModifier), QStringList({"45", "rangeEntry", "verdictField"}));
    QCOMPARE(form_->rangeEntry->text(), QStringLiteral("10"));
}

QTEST_MAIN(TabOrderTest)
#include "test_tab_order.moc"
