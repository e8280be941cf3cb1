// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's named colours. clWindow and clWindowText follow the desktop's colour scheme (Qt's Base and
// Text palette roles: the background and text of content areas), the others are fixed RGB values.
#pragma once

#include <QColor>
#include <QPalette>

namespace toolkit {

inline const QColor clBlack{0, 0, 0};
inline const QColor clBlue{0, 0, 255};
inline const QColor clGreen{0, 128, 0};
inline const QColor clRed{255, 0, 0};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clWhite{255, 255, 255};

inline constexpr QPalette::ColorRole clWindow = QPalette::Base;
inline constexpr QPalette::ColorRole clWindowText = QPalette::Text;

}  // namespace toolkit
