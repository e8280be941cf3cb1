// SPDX-License-Identifier: GPL-3.0-or-later
// ShowMessage on QMessageBox.
#include "toolkit/application/message_box.h"

#include "toolkit/application/application.h"
#include "toolkit/application/form.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace toolkit {

void ShowMessage(const QString& text)
{
    // Once the program is ending, a new box would hold the end up until someone answers it.
    if (Application.Terminated())
        return;
    QMessageBox box(QMessageBox::NoIcon, Application.Title(), text, QMessageBox::Ok, Application.MainForm());
    // Some styles put a stock check-mark icon on the OK button.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

}  // namespace toolkit
