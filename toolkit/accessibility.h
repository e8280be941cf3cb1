// What screen readers learn about the toolkit's controls that Qt cannot see into: a label reads as static text
// with its caption as name, a picture as a graphic with the name and description it was given, a frame as a
// nameless border, and a group box (a radio group too) by its own caption. Buttons, radio items and entries are
// left to Qt's own accessibility.
#pragma once

namespace toolkit {

// Registers the toolkit's accessibility with Qt; calling it again changes nothing.
void InstallAccessibility();

}  // namespace toolkit
