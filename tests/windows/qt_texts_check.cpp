// SPDX-License-Identifier: GPL-3.0-or-later
// Built into the Windows program's build and run under wine: puts Qt's own texts in Russian the way the program
// does, then prints the texts of the entry field's context menu and of the message box's button, one a line, in
// UTF-8, for the end-to-end test to compare. The Windows program carries these translations inside itself.
#include "toolkit/application/qt_translation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    toolkit::InstallQtTranslation();
    QLineEdit entry;
    const std::unique_ptr<QMenu> menu(entry.createStandardContextMenu());
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            std::printf("%s\n", action->text().toUtf8().constData());
    }
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    std::printf("%s\n", box.button(QMessageBox::Ok)->text().toUtf8().constData());
    return 0;
}
