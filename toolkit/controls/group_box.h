// SPDX-License-Identifier: GPL-3.0-or-later
// A framed box with a caption in its frame; the window's pages and the experiment's control panel.
#pragma once

#include "toolkit/values/bounds.h"
#include "toolkit/values/font.h"

#include <QGroupBox>

#include <optional>

namespace toolkit {

struct TGroupBoxProps {
    TBounds Bounds;
    QString Caption;
    std::optional<TFont> Font;  // none: the parent's font
};

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TGroupBox(QWidget* parent, const TGroupBoxProps& props);

    // Called when a change of a box's size clips the controls in it away or brings them back (a page is hidden
    // by its width alone). The accessibility sets it when it is installed, so that screen readers learn that
    // those controls came or went; until then nobody is told.
    using ViewChangedHook = void (*)(QWidget& box);
    static void SetViewChangedHook(ViewChangedHook hook);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MeasureCaption();

    // Measured once per font: a flight repaints small pieces of the page many times a second.
    int lineHeight_ = 0;  // [px]
    QRect captionCell_;
};

}  // namespace toolkit
