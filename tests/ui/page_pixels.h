// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the offscreen page tests: exact colours, a desktop colour scheme whose window colour is not
// white, and the check that a shown picture covers its box or lets the page show through.
#pragma once

#include "lab_window_fixture.h"

#include "toolkit/controls/image.h"
#include "toolkit/values/colors.h"

#include <functional>

namespace lab_test {

inline const QColor kLightYellow{255, 255, 224};  // a desktop window colour other than white

inline QRgb Rgb(const QColor& colour)
{
    return colour.rgb() | 0xFF000000u;
}
inline QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// Whether the box holds the colour in full somewhere: a text is drawn in that colour.
inline bool HasPixelsOf(const QImage& image, QRect box, QRgb colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (Pixel(image, x, y) == colour)
                return true;
    return false;
}

// Starts the lab under the default scheme or one whose window colour is light yellow; the test's cleanup puts the
// application's palette back.
inline LabWindow* StartUnderScheme(bool yellow)
{
    if (yellow) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Base, kLightYellow);
        QApplication::setPalette(palette);
    }
    return StartLab();
}

// One row per scheme, the scheme as the row's first column.
inline void AddSchemeRows(const char* name, const std::function<void(QTestData&)>& columns)
{
    for (const bool yellow : {false, true})
        columns(QTest::addRow("%s, %s scheme", name, yellow ? "yellow" : "default") << yellow);
}

// An opaque picture shows its own pixels over its whole box, its see-through colour included; a transparent one
// shows the page's colour where its see-through colour is, over more than half of its box.
inline void RequirePictureShown(const QImage& page, const toolkit::TImage& image, QRgb pageColour)
{
    const toolkit::TGraphic* graphic = image.Picture().Graphic();
    QVERIFY(graphic);
    const QImage& pixels = graphic->Pixels();
    const QRect box = image.geometry();
    QCOMPARE(pixels.size(), box.size());
    const std::optional<QRgb> seeThrough = graphic->TransparentColor();
    int pageShowsThrough = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QRgb own = Pixel(pixels, x, y);
            const bool through = image.Transparent() && seeThrough && own == (*seeThrough | 0xFF000000u);
            pageShowsThrough += through;
            if (Pixel(page, box.left() + x, box.top() + y) != (through ? pageColour : own))
                QFAIL(qPrintable(QStringLiteral("picture pixel %1,%2").arg(x).arg(y)));
        }
    }
    if (image.Transparent())
        QVERIFY(pageShowsThrough > box.width() * box.height() / 2);
}

}  // namespace lab_test
