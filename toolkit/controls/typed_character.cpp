// SPDX-License-Identifier: GPL-3.0-or-later
// Maps Qt key events to typed characters.
#include "toolkit/controls/typed_character.h"

namespace toolkit {

std::optional<char32_t> TypedCharacter(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return std::nullopt;
    // These keys go by key code, ahead of the text, because control characters would fail the
    // isPrint test below.
    switch (event.key()) {
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kReturn;
    case Qt::Key_Escape: return kEscape;
    default: break;
    }
    // Counted in code points, so U+1F600, two UTF-16 units, is one character; empty text gives
    // none.
    const QList<uint> codePoints = event.text().toUcs4();
    if (codePoints.size() != 1)
        return std::nullopt;
    const char32_t typed = codePoints.front();
    if (!QChar::isPrint(typed))
        return std::nullopt;
    return typed;
}

}  // namespace toolkit
