// SPDX-License-Identifier: GPL-3.0-or-later
// TEdit on QLineEdit. A Qt key event's character cannot be changed, so a replaced character is inserted in
// its place, which replaces the selection as the typed one would have; committed text is inserted the same way,
// a character at a time, so that OnKeyPress judges each against the text the ones before it left.
#include "toolkit/controls/edit.h"

#include "toolkit/controls/typed_character.h"
#include "toolkit/values/colors.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

TEdit::TEdit(QWidget* parent, const TEditProps& props) : QLineEdit(parent), flat_(props.Flat)
{
    if (flat_) {
        setFrame(false);
        setTextMargins(1, 1, 1, 1);
    }
    setGeometry(props.Bounds.ToQRect());
    if (props.Font)
        setFont(props.Font->ToQFont());
    setVisible(props.Visible);
    setAccessibleName(props.AccessibleName);
    setAcceptDrops(false);
}

QColor TEdit::FontColor() const
{
    return palette().color(clWindowText);
}

void TEdit::SetFontColor(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(clWindowText, colour);
    setPalette(palette);
}

void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!flat_)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const std::optional<char32_t> typed = TypedCharacter(*event);
    if (!typed || !OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    char32_t key = *typed;
    OnKeyPress(this, key);
    if (key == *typed)
        QLineEdit::keyPressEvent(event);
    else
        Enter(key);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || !OnKeyPress) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // In the order Qt applies them: the text the input method replaces goes first, the commit in between, and
    // the composition it goes on with (and the selection it sets) last.
    QInputMethodEvent replacement;
    replacement.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&replacement);
    for (char32_t key : event->commitString().toUcs4()) {
        OnKeyPress(this, key);
        Enter(key);
    }
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composition);
}

void TEdit::Enter(char32_t key)
{
    if (key == kBackspace)
        backspace();
    else if (key != 0)
        insert(QString::fromUcs4(&key, 1));
}

}  // namespace toolkit
