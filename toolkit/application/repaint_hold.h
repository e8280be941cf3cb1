// SPDX-License-Identifier: GPL-3.0-or-later
// Holds back the window's repaints while a run of steps that fall due within one display frame is drawn, so
// that the screen shows those steps at once, with one repaint instead of one each. The message pump goes on
// handling every other event meanwhile; a loop run inside it (a modal message box), and the window under it,
// are painted as usual.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace toolkit {

class TRepaintHold : public QObject {
public:
    ~TRepaintHold() override;

    // From now on the repaints that the message pump would do wait for Show.
    void Hold();
    // Ends the hold and repaints at once what waited.
    void Show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holding_ = false;
    int loopLevel_ = 0;  // of the event loop the hold began in; a deeper one is a loop run between two steps
    // The widgets whose repaint requests were held back: Qt asks once and then waits for the request to be
    // handled, so each needs one request of its own when the hold ends.
    std::vector<QPointer<QObject>> waiting_;
};

}  // namespace toolkit
