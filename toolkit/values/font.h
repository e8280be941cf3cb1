// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts as the window definition gives them: a face name and a negative height, which is the character (em)
// height in pixels. Pixel sizes keep the layout exact whatever the desktop's font DPI.
#pragma once

#include <QFont>
#include <QString>

namespace toolkit {

struct TFont {
    const char* Name = "Arial";
    int Height = -24;  // negative: character height [px]
    bool Italic = false;

    QFont ToQFont() const
    {
        QFont font{QString::fromLatin1(Name)};
        font.setPixelSize(-Height);
        font.setItalic(Italic);
        font.setStyleStrategy(QFont::PreferDefault);
        return font;
    }
};

}  // namespace toolkit
