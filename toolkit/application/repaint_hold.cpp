// SPDX-License-Identifier: GPL-3.0-or-later
// TRepaintHold as an application-wide filter of Qt's widget repaint requests.
#include "toolkit/application/repaint_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <utility>

namespace toolkit {

TRepaintHold::~TRepaintHold()
{
    Show();
}

void TRepaintHold::Hold()
{
    if (holding_)
        return;
    holding_ = true;
    loopLevel_ = QThread::currentThread()->loopLevel();
    qApp->installEventFilter(this);
}

void TRepaintHold::Show()
{
    if (!holding_)
        return;
    holding_ = false;
    qApp->removeEventFilter(this);
    for (const QPointer<QObject>& widget : std::exchange(waiting_, {}))
        if (widget) {
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(widget, &request);
        }
}

bool TRepaintHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType())
        return false;
    // A message box opened between two steps (or a drag) runs a loop of its own until it is answered: it is
    // painted as usual, and the window under it shows what has been drawn so far.
    if (QThread::currentThread()->loopLevel() > loopLevel_) {
        for (const QPointer<QObject>& widget : std::exchange(waiting_, {}))
            if (widget)
                QCoreApplication::postEvent(widget, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return false;
    }
    if (std::find(waiting_.begin(), waiting_.end(), watched) == waiting_.end())
        waiting_.emplace_back(watched);
    return true;
}

}  // namespace toolkit
