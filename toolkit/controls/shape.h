// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangular frame: a one-pixel grey outline on the outermost pixels of its box, white inside.
#pragma once

#include "toolkit/values/bounds.h"

#include <QWidget>

namespace toolkit {

struct TShapeProps {
    TBounds Bounds;
};

class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(QWidget* parent, const TShapeProps& props);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace toolkit
