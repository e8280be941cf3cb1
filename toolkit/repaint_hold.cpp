// TRepaintHold as an application-wide filter of Qt's widget repaint requests.
#include "toolkit/repaint_hold.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace toolkit {

TRepaintHold::~TRepaintHold() { Show(); }

void TRepaintHold::Hold()
{
    if (holding_)
        return;
    holding_ = true;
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
    // A message box opened between two steps runs a loop of its own until it is answered: the window under it
    // shows what has been drawn so far.
    if (QApplication::activeModalWidget()) {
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
