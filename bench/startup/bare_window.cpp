// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the lab's start-up figures: the least a Qt 6 Widgets program must do to show a window like
// the lab's (1600 x 900, a caption, stay-on-top, the five navigation buttons at the lab's places in its font),
// with no pictures, no pages and no display switch. Escape ends it, as it ends the lab.
//
//   bare-window [--phases T]
//
// With --phases it prints where its start went, as startup-breakdown does for the lab, T being CLOCK_MONOTONIC
// [s] just before the process was started, and ends after its first frame.
#include "phase_clock.h"

#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using phase_clock::NowMs;
using phase_clock::ResidentKiB;

// Prints the phase that ends now, begun at `start` [ms], when phases are asked for; returns now [ms].
double Phase(bool phases, const char* name, double start)
{
    const double now = NowMs();
    if (phases)
        std::printf("phase\t%s\t%.2f\t%ld\n", name, now - start, ResidentKiB());
    return now;
}

// Ends the program once the button it watches has been painted and that pass of the message loop has flushed.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(double start) : start_(start) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    Phase(true, "map, expose and first paint, flushed", start_);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    double start_;  // [ms]
    bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    double start = NowMs();
    const bool phases = argc == 3 && std::strcmp(argv[1], "--phases") == 0;
    if (phases) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        std::printf("phase\tprocess start → main (loading the program and its libraries)\t%.2f\t%ld\n",
                    start - std::stod(argv[2]) * 1e3, ResidentKiB());
    }
    QApplication app(argc, argv);
    start = Phase(phases, "Qt initialised", start);

    QWidget window(nullptr,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
    window.setWindowTitle("bare-window");
    window.setFixedSize(1600, 900);  // [px]

    QFont font("Arial");
    font.setPixelSize(24);  // [px]
    struct Place {
        const char* caption;
        int top;  // [px]
    };
    QPushButton* exitButton = nullptr;
    for (const Place& place :
         {Place{"начало", 580}, Place{"теория", 620}, Place{"опыт", 660}, Place{"вопросы", 700}, Place{"выход", 800}}) {
        auto* button = new QPushButton(QString::fromUtf8(place.caption), &window);
        button->setGeometry(1414, place.top, 160, 28);  // [px]
        button->setFont(font);
        exitButton = button;
    }

    QShortcut escape(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(&escape, &QShortcut::activated, &window, &QWidget::close);
    start = Phase(phases, "window and its buttons built", start);

    window.show();
    start = Phase(phases, "show", start);
    FirstPaint firstPaint(start);
    if (phases)
        exitButton->installEventFilter(&firstPaint);
    return app.exec();
}
