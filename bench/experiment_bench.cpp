// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the flights of the experiment page on the real window: the cost of one step (computation, drawing
// and the repaint the message pump does) with the overlay repainted only where a segment changed it, the same
// with the whole overlay repainted every step, and the processor time a paced 45-degree flight takes: in all,
// per display frame it was shown in and per step, and what waking up for a frame costs by itself.
#include "model/throw_model.h"
#include "toolkit/application/application.h"
#include "toolkit/application/pacer.h"
#include "ui/lab_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QEvent>
#include <QRadioButton>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <ctime>

using namespace toolkit;

namespace {

constexpr int kAngles[] = {15, 30, 45, 60, 75};  // [deg] by item index
constexpr int kRounds = 5;                       // flights of each angle per measurement

// Watches the ball. With `RepaintWholeOverlay` it marks the whole overlay for repainting whenever the ball
// moves, which each step does first: the next pass of the message pump then repaints all of it, as a window
// without partial repaints would. It counts the ball's paints: each time the window puts the moving ball on
// the screen.
class BallWatcher : public QObject {
public:
    explicit BallWatcher(LabWindow* form) : form_(form) { form->ball->installEventFilter(this); }
    bool RepaintWholeOverlay = false;
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && RepaintWholeOverlay)
            form_->traceOverlay->update();
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }

private:
    LabWindow* form_;
};

double ProcessSeconds()  // [s]
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double WallSeconds()  // [s]
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Throws at the angle of `index` from a cleared page; returns the wall time of the flight [s].
double Flight(LabWindow* form, int index)
{
    form->resetButton->click();
    form->angleChoice->Item(index)->click();
    Application.ProcessMessages();
    const double start = WallSeconds();
    form->throwButton->click();
    return WallSeconds() - start;
}

int StepCount(int angle)
{
    int steps = 0;
    for ([[maybe_unused]] const auto& step : model::ThrowFlight(angle))
        ++steps;
    return steps;
}

}  // namespace

int main()
{
    // Line by line, so that the figures are out before the program ends, whatever happens at its end.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Application.Initialize();
    Application.SetPacing(false);
    Application.CreateForm(labWindow);
    labWindow->ShowFirstTime();
    const QDeadlineTimer exposed(5000);
    while (!(labWindow->windowHandle() && labWindow->windowHandle()->isExposed()) && !exposed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    labWindow->showPage(labWindow->experimentPage);
    for (int pass = 0; pass < 20; ++pass)
        Application.ProcessMessages();
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    Flight(labWindow, 2);  // warm-up: first paints, caches

    double incremental[5] = {};  // [s] per step
    double whole[5] = {};        // [s] per step
    for (int index = 0; index < 5; ++index) {
        double seconds = 0;
        for (int round = 0; round < kRounds; ++round)
            seconds += Flight(labWindow, index);
        incremental[index] = seconds / (kRounds * StepCount(kAngles[index]));
    }
    BallWatcher ball(labWindow);
    ball.RepaintWholeOverlay = true;
    for (int index = 0; index < 5; ++index) {
        double seconds = 0;
        for (int round = 0; round < kRounds; ++round)
            seconds += Flight(labWindow, index);
        whole[index] = seconds / (kRounds * StepCount(kAngles[index]));
    }
    ball.RepaintWholeOverlay = false;

    std::printf("%6s %6s %18s %18s %7s\n", "angle", "steps", "incremental us/step", "whole us/step", "ratio");
    double incrementalTotal = 0, wholeTotal = 0;
    for (int index = 0; index < 5; ++index) {
        const int steps = StepCount(kAngles[index]);
        incrementalTotal += incremental[index] * steps;
        wholeTotal += whole[index] * steps;
        std::printf("%6d %6d %18.1f %18.1f %7.1f\n", kAngles[index], steps, incremental[index] * 1e6,
                    whole[index] * 1e6, whole[index] / incremental[index]);
    }
    std::printf("all angles: whole / incremental = %.1f\n", wholeTotal / incrementalTotal);

    Application.SetPacing(true);
    labWindow->resetButton->click();
    labWindow->angleChoice->Item(2)->click();
    Application.ProcessMessages();
    ball.Paints = 0;
    double cpuStart = ProcessSeconds();
    double wallStart = WallSeconds();
    labWindow->throwButton->click();
    const double wall = WallSeconds() - wallStart;
    const double cpu = ProcessSeconds() - cpuStart;
    const int frames = ball.Paints;
    const int steps = StepCount(45);
    std::printf("paced 45 degrees: wall %.3f s, processor %.3f s = %.1f %% of a core\n", wall, cpu, 100.0 * cpu / wall);

    // The same frames with nothing to draw: what waking up for each costs.
    cpuStart = ProcessSeconds();
    wallStart = WallSeconds();
    {
        TPacer pacer;
        for (int frame = 0; frame < frames; ++frame)
            pacer.WaitUntil(std::chrono::duration<double>(wall * frame / frames));
    }
    const double idleWall = WallSeconds() - wallStart;
    const double idleCpu = ProcessSeconds() - cpuStart;
    std::printf("  %d steps shown in %d frames: %.1f us per frame, %.1f us per step\n", steps, frames,
                cpu / frames * 1e6, cpu / steps * 1e6);
    std::printf("  waking up alone, %d frames in %.3f s: %.1f us per frame (%.1f %% of a core); the rest: %.1f us "
                "per step\n",
                frames, idleWall, idleCpu / frames * 1e6, 100.0 * idleCpu / idleWall, (cpu - idleCpu) / steps * 1e6);

    Application.Terminate();
    Application.Run();
    return 0;
}
