// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers learn about the toolkit's controls: the form reads as a frame named by its caption, a label
// as static text with its caption as name, a picture as a graphic with the name and description it was given, a
// group box (a radio group too) by its own caption, and buttons, radio items and entries as Qt would present
// them. A frame (TShape) only decorates and is left out. A control that its boxes clip away (on a page hidden
// by its width) is not on screen, although Qt counts it visible: it reports neither "showing" nor "visible".
#pragma once

struct QMetaObject;
class QString;
class QWidget;

namespace toolkit {

// Registers the toolkit's accessibility with Qt (the QApplication must exist): the widgets of class `form` (the
// application object's forms) read as frames named by their captions and hold the announcements, and the group
// boxes tell it when their controls come into view or go out of it. Calling it again changes nothing.
void InstallAccessibility(const QMetaObject& form);

// Has screen readers say text at once, wherever the keyboard focus is: for what appears or changes outside the
// focus. `window` is the form the text belongs to.
void Announce(QWidget& window, const QString& text);

}  // namespace toolkit
