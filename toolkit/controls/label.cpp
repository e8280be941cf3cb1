// SPDX-License-Identifier: GPL-3.0-or-later
// TLabel lays its text out with QTextLayout, one layout per paragraph of the caption. The window's layout was
// designed with whole-pixel glyph advances, a line height of the font's height rounded up and line widths that
// count the blank at a wrap, so the label measures its text that way: with fractional advances long lines come
// out a few pixels wider and wrap early.
#include "toolkit/controls/label.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace toolkit {

TLabel::TLabel(QWidget* parent, const TLabelProps& props)
    : QWidget(parent)
    , caption_(props.Caption)
    , color_(props.Color)
    , transparent_(props.Transparent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = props.Font.ToQFont();
    font.setHintingPreference(QFont::PreferFullHinting);
    setFont(font);
    if (props.FontColor) {
        QPalette palette = this->palette();
        palette.setColor(clWindowText, *props.FontColor);
        setPalette(palette);
    }
    move(props.Bounds.Left, props.Bounds.Top);
    Layout(props.WordWrap ? props.Bounds.Width : 0);
}

TLabel::~TLabel() = default;

int TLabel::LineHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

int TLabel::LineWidth(const QTextLine& line) const
{
    const int advance = static_cast<int>(std::ceil(line.cursorToX(line.textStart() + line.textLength())));
    return wrapWidth_ > 0 ? std::min(advance, wrapWidth_) : advance;
}

void TLabel::Layout(int wrapWidth)
{
    wrapWidth_ = wrapWidth;
    const int lineHeight = LineHeight();
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    int widest = 0;
    int top = 0;
    for (const QString& paragraph : caption_.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
            line.setLeadingIncluded(false);
            line.setPosition(QPointF(0, top));
            widest = std::max(widest, LineWidth(line));
            top += lineHeight;
        }
        layout->endLayout();
        paragraphs_.push_back(std::move(layout));
    }
    resize(widest, top);
}

std::vector<QRect> TLabel::LineBoxes() const
{
    std::vector<QRect> boxes;
    const int lineHeight = LineHeight();
    for (const auto& layout : paragraphs_) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            boxes.emplace_back(0, static_cast<int>(line.y()), LineWidth(line), lineHeight);
        }
    }
    return boxes;
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), color_ ? *color_ : palette().color(clWindow));
    painter.setPen(palette().color(clWindowText));
    for (const auto& layout : paragraphs_)
        layout->draw(&painter, QPointF(0, 0));
}

}  // namespace toolkit
