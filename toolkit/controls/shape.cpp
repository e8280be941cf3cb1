// SPDX-License-Identifier: GPL-3.0-or-later
// TShape paints itself; it takes no focus and lets the mouse through.
#include "toolkit/controls/shape.h"

#include "toolkit/values/colors.h"

#include <QPainter>

namespace toolkit {

TShape::TShape(QWidget* parent, const TShapeProps& props) : QWidget(parent)
{
    setGeometry(props.Bounds.ToQRect());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), clGray);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), clWhite);
}

}  // namespace toolkit
