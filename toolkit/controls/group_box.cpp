// SPDX-License-Identifier: GPL-3.0-or-later
// TGroupBox paints itself on the window colour: an etched frame whose top runs through the middle of the caption
// line, and the caption in its own text cell at the top left. The styles' group-box frames tint the inside of
// the box, and the pages' content is laid out against the plain window colour.
#include "toolkit/controls/group_box.h"

#include "toolkit/values/colors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace toolkit {

namespace {

constexpr int kCaptionLeft = 8;  // [px]

TGroupBox::ViewChangedHook viewChanged = nullptr;

}  // namespace

void TGroupBox::SetViewChangedHook(ViewChangedHook hook)
{
    viewChanged = hook;
}

TGroupBox::TGroupBox(QWidget* parent, const TGroupBoxProps& props) : QGroupBox(props.Caption, parent)
{
    setGeometry(props.Bounds.ToQRect());
    if (props.Font) {
        QFont font = props.Font->ToQFont();
        font.setHintingPreference(QFont::PreferFullHinting);
        setFont(font);
    }
    setBackgroundRole(clWindow);
    setAutoFillBackground(true);
    MeasureCaption();
}

void TGroupBox::MeasureCaption()
{
    lineHeight_ = static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
    captionCell_ = title().isEmpty()
        ? QRect()
        : QRect(kCaptionLeft, 0, QFontMetrics(font()).horizontalAdvance(title()), lineHeight_);
}

void TGroupBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        MeasureCaption();
    QGroupBox::changeEvent(event);
}

void TGroupBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect frame(0, lineHeight_ / 2, width() - 1, height() - lineHeight_ / 2 - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    // Shaping the caption is the dearest part of a repaint: only where the caption is to be repainted.
    if (!event->rect().intersects(captionCell_))
        return;
    painter.fillRect(captionCell_, palette().color(clWindow));
    painter.setPen(palette().color(clWindowText));
    painter.drawText(QPoint(captionCell_.left(), QFontMetrics(font()).ascent()), title());
}

void TGroupBox::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    const QSize before = event->oldSize();
    if (viewChanged && before.isValid() && before.isEmpty() != event->size().isEmpty())
        viewChanged(*this);
}

}  // namespace toolkit
