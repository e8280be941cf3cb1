// SPDX-License-Identifier: GPL-3.0-or-later
// The style the toolkit draws its controls in: the platform's own, except that a push button's caption may use
// the button's whole height, as a desktop's native buttons draw it.
#pragma once

#include <QProxyStyle>

namespace toolkit {

// Qt's styles cut a push button's caption at the frame margins inside the button (2 to 4 px a side, by style).
// The window's buttons are 28 px high with a 24 px font, whose descenders reach below those margins: they
// would be lost. The caption keeps its horizontal margins and its vertical centre.
class CaptionStyle : public QProxyStyle {
public:
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace toolkit
