// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a control is out of view because the boxes it lies in clip all of it away: a page hidden by its width
// leaves its controls visible to Qt, but nothing of them is on screen.
#pragma once

class QWidget;

namespace toolkit {

bool ClippedAway(const QWidget& widget);

}  // namespace toolkit
