// SPDX-License-Identifier: GPL-3.0-or-later
// TButton and TSpeedButton on QPushButton.
#include "toolkit/controls/button.h"

#include <QKeyEvent>

namespace toolkit {

TButton::TButton(QWidget* parent, const TButtonProps& props) : QPushButton(props.Caption, parent)
{
    setGeometry(props.Bounds.ToQRect());
    setFont(props.Font.ToQFont());
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Outside dialogs Qt presses a focused button with Space only; a desktop button answers Enter as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TSpeedButton::TSpeedButton(QWidget* parent, const TButtonProps& props) : TButton(parent, props)
{
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace toolkit
