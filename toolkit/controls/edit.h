// SPDX-License-Identifier: GPL-3.0-or-later
// A single-line entry. Every character typed into it, or committed to it by an input method (dead keys, compose,
// IBus), goes to OnKeyPress first, one by one, which may let it through, replace it or swallow it (key 0). Keys
// that type nothing and commands (Ctrl+V, the context menu's Paste) keep their ordinary effect, unfiltered. The
// entry takes no drops, which would bring text in past OnKeyPress.
#pragma once

#include "toolkit/values/bounds.h"
#include "toolkit/values/font.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace toolkit {

struct TEditProps {
    TBounds Bounds;
    std::optional<TFont> Font;  // none: the parent's font
    bool Visible = true;
    // A one-pixel window-frame line instead of the style's sunken frame.
    bool Flat = false;
    // What a screen reader calls the entry; the text in it is read as its value.
    QString AccessibleName;
};

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    TEdit(QWidget* parent, const TEditProps& props);

    QColor FontColor() const;
    void SetFontColor(const QColor& colour);

    std::function<void(QObject* sender, char32_t& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts in a character as OnKeyPress handed it on: backspace deletes, 0 puts in nothing.
    void Enter(char32_t key);

    bool flat_;
};

}  // namespace toolkit
