// SPDX-License-Identifier: GPL-3.0-or-later
// A text label. It sizes itself to its text (the longest line's width, the number of lines times the line
// height), keeps every blank of its text, breaks at explicit line breaks and, with WordWrap, at blanks within
// its given width. Opaque labels fill their box with their colour first; transparent ones let the page show.
#pragma once

#include "toolkit/values/bounds.h"
#include "toolkit/values/colors.h"
#include "toolkit/values/font.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;
class QTextLine;

namespace toolkit {

struct TLabelProps {
    TBounds Bounds;
    QString Caption;
    TFont Font;
    std::optional<QColor> FontColor;  // none: the desktop's window-text colour
    std::optional<QColor> Color;      // none: the desktop's window colour
    bool Transparent = false;
    bool WordWrap = false;
};

class TLabel : public QWidget {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const TLabelProps& props);
    ~TLabel() override;

    QString Caption() const { return caption_; }
    // Each laid-out line's box, in the label's own pixels.
    std::vector<QRect> LineBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int LineHeight() const;                      // [px]
    int LineWidth(const QTextLine& line) const;  // [px]
    void Layout(int wrapWidth);

    QString caption_;
    std::optional<QColor> color_;
    bool transparent_;
    int wrapWidth_ = 0;  // [px]; 0: one line per paragraph
    std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
};

}  // namespace toolkit
