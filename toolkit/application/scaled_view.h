// SPDX-License-Identifier: GPL-3.0-or-later
// The form's client area drawn scaled down uniformly, for a screen or a work area smaller than the window. Qt 6.4
// draws widgets at a scale factor below 1 unscaled, cut off at their scaled bounds: the client area goes into a
// scene that is drawn smaller instead, through which the keys, the pointer and screen readers still reach its
// controls. The client area is then a window of its own inside the scene, with a focus of its own; Tab and
// Shift+Tab go round it by the walk the form gives, as they do in the unscaled form.
#pragma once

#include <QGraphicsView>
#include <QRect>
#include <QSize>

#include <functional>

namespace toolkit {

class ScaledView : public QGraphicsView {
public:
    // Moves the focus to the next (or previous) control of the client area; false where none takes it.
    using TabWalk = std::function<bool(bool next)>;

    // The device pixels per layout pixel that fit `outer` [px] into `work` [px] keeping its shape; never above 1.
    static double ScaleFor(const QSize& outer, const QRect& work);

    // Takes `client` into a scene drawn at `scale` (below 1), as a child of `form`.
    ScaledView(QWidget* client, double scale, TabWalk tabWalk, QWidget* form);
};

}  // namespace toolkit
