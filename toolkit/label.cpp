// TLabel lays its text out with QTextLayout, one layout per paragraph of the caption.
#include "toolkit/label.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace toolkit {

// Lays out a caption once, in the constructor, and afterwards only replays the result. Layout
// turns each paragraph into a QTextLayout whose lines are already positioned in widget
// coordinates, and sizes the widget to fit them. paintEvent and LineBoxes both read those stored
// layouts, so painted text and reported boxes agree.
TLabel::TLabel(QWidget* parent, const TLabelProps& props)
    : QWidget(parent), caption_(props.Caption), color_(props.Color), transparent_(props.Transparent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(props.Font.ToQFont());
    if (props.FontColor) {
        QPalette palette = this->palette();
        palette.setColor(clWindowText, *props.FontColor);
        setPalette(palette);
    }
    move(props.Bounds.Left, props.Bounds.Top);
    // Comes after setFont, because Layout measures with the widget's current font. A width of 0
    // stands for no wrapping.
    Layout(props.WordWrap ? props.Bounds.Width : 0);
}

TLabel::~TLabel() = default;

void TLabel::Layout(int wrapWidth)
{
    const QFontMetrics metrics(font());
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    qreal widest = 0;
    int top = 0;
    // "\r\n" comes first in the pattern so that it counts as one break: "a\r\nb" gives two
    // paragraphs, not three. An empty paragraph still gets one line, so blank lines keep their
    // height.
    for (const QString& paragraph : caption_.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
            line.setLeadingIncluded(false);
            line.setPosition(QPointF(0, top));
            widest = std::max(widest, line.naturalTextWidth());
            // Lines advance by the font's height, the same value LineBoxes uses, so the boxes
            // stack without gaps or overlaps.
            top += metrics.height();
        }
        layout->endLayout();
        paragraphs_.push_back(std::move(layout));
    }
    resize(static_cast<int>(std::ceil(widest)), top);
}

std::vector<QRect> TLabel::LineBoxes() const
{
    std::vector<QRect> boxes;
    const int lineHeight = QFontMetrics(font()).height();
    for (const auto& layout : paragraphs_) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            boxes.emplace_back(0, static_cast<int>(line.y()), static_cast<int>(std::ceil(line.naturalTextWidth())),
                               lineHeight);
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
