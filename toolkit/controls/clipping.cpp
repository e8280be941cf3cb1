// SPDX-License-Identifier: GPL-3.0-or-later
// ClippedAway: the widget's box cut by each enclosing box up to the window.
#include "toolkit/controls/clipping.h"

#include <QWidget>

namespace toolkit {

bool ClippedAway(const QWidget& widget)
{
    QRect area = widget.rect();
    for (const QWidget* inner = &widget; !inner->isWindow() && inner->parentWidget(); inner = inner->parentWidget()) {
        area = area.translated(inner->pos()) & inner->parentWidget()->rect();
        if (area.isEmpty())
            return true;
    }
    return area.isEmpty();
}

}  // namespace toolkit
