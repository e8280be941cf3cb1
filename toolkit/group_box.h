// A framed box with a caption in its frame; the window's pages and the experiment's control panel.
#pragma once

#include "toolkit/bounds.h"
#include "toolkit/font.h"

#include <QGroupBox>

namespace toolkit {

struct TGroupBoxProps {
    TBounds Bounds;
    QString Caption;
    TFont Font;
};

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TGroupBox(QWidget* parent, const TGroupBoxProps& props);
};

}  // namespace toolkit
