// SPDX-License-Identifier: GPL-3.0-or-later
// ScaledView on a QGraphicsScene with the client area in a proxy widget.
#include "toolkit/application/scaled_view.h"

#include "toolkit/values/colors.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

// Qt's own proxy walks the client area's focus chain to its end and then looks for another item of the scene:
// with none, Tab stops at the last control and Shift+Tab at the first. The form's walk goes round instead.
class ClientProxy : public QGraphicsProxyWidget {
public:
    explicit ClientProxy(ScaledView::TabWalk tabWalk) : tabWalk_(std::move(tabWalk)) {}

protected:
    bool focusNextPrevChild(bool next) override { return tabWalk_(next); }

private:
    ScaledView::TabWalk tabWalk_;
};

}  // namespace

double ScaledView::ScaleFor(const QSize& outer, const QRect& work)
{
    if (outer.isEmpty() || work.isEmpty())
        return 1.0;
    return std::min(
        {1.0, static_cast<double>(work.width()) / outer.width(), static_cast<double>(work.height()) / outer.height()});
}

ScaledView::ScaledView(QWidget* client, double scale, TabWalk tabWalk, QWidget* form)
    : QGraphicsView(new QGraphicsScene, form)
{
    scene()->setParent(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransform(QTransform::fromScale(scale, scale));
    setBackgroundRole(clWindow);
    auto* proxy = new ClientProxy(std::move(tabWalk));
    proxy->setWidget(client);
    scene()->addItem(proxy);
}

}  // namespace toolkit
