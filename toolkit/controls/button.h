// SPDX-License-Identifier: GPL-3.0-or-later
// Push buttons: TButton takes the keyboard focus and is pressed by Space or Enter while it has it;
// TSpeedButton is a drawn button that takes no focus and answers to the mouse only.
#pragma once

#include "toolkit/values/bounds.h"
#include "toolkit/values/font.h"

#include <QPushButton>

#include <functional>

namespace toolkit {

struct TButtonProps {
    TBounds Bounds;
    QString Caption;
    TFont Font;
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, const TButtonProps& props);

    std::function<void(QObject* sender)> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TSpeedButton : public TButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const TButtonProps& props);
};

}  // namespace toolkit
