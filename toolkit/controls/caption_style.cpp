// SPDX-License-Identifier: GPL-3.0-or-later
// CaptionStyle: push button captions over the button's whole height.
#include "toolkit/controls/caption_style.h"

#include <QStyleOption>

namespace toolkit {

QRect CaptionStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_PushButtonContents) {
        rect.setTop(option->rect.top());
        rect.setBottom(option->rect.bottom());
    }
    return rect;
}

}  // namespace toolkit
