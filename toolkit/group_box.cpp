// TGroupBox on QGroupBox, on the window colour.
#include "toolkit/group_box.h"

#include "toolkit/colors.h"

namespace toolkit {

TGroupBox::TGroupBox(QWidget* parent, const TGroupBoxProps& props) : QGroupBox(props.Caption, parent)
{
    setGeometry(props.Bounds.ToQRect());
    setFont(props.Font.ToQFont());
    setBackgroundRole(clWindow);
    setAutoFillBackground(true);
}

}  // namespace toolkit
