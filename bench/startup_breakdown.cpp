// SPDX-License-Identifier: GPL-3.0-or-later
// Where the lab's start goes, phase by phase, up to its first painted frame: the same start as the program's
// (initialise, create the window, show it), timed from outside the window's code. Each component's construction
// is timed from its own creation to the next one's (Qt tells every parent of a new child at once), the display
// backend is wrapped to time the screen read and the switch, and the first frame is the end of the pass of the
// message loop that painted the title photograph. A program for measure.py, not a test.
//
//   startup-breakdown [--launched T]
//
// T is CLOCK_MONOTONIC [s] just before the process was started, for the time to main(). Prints one line per
// phase, "phase<TAB>name<TAB>ms<TAB>resident KiB after it" (empty where the phase's own figure cannot be told),
// each phase of building the window after "detail<TAB>page: component<TAB>ms" lines for its components, in
// definition order, and "memory<TAB>what<TAB>KiB" for what building the window added.
#include "toolkit/application/application.h"
#include "toolkit/application/screen.h"
#include "toolkit/controls/group_box.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/label.h"
#include "toolkit/pictures/bitmap.h"
#include "toolkit/pictures/jpeg_image.h"
#include "toolkit/platform/display_backend.h"
#include "ui/lab_window.h"

#include "startup/phase_clock.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace toolkit;

namespace {

constexpr int kFirstFrameTimeout = 10000;  // [ms]

using phase_clock::NowMs;
using phase_clock::ResidentKiB;

// `resident`: whether the resident memory now is the phase's own, i.e. the phase has just ended.
void Phase(const char* name, double ms, bool resident = true)
{
    if (resident)
        std::printf("phase\t%s\t%.2f\t%ld\n", name, ms, ResidentKiB());
    else
        std::printf("phase\t%s\t%.2f\t\n", name, ms);
}
void Detail(const QString& name, double ms)
{
    std::printf("detail\t%s\t%.2f\n", qPrintable(name), ms);
}

// The platform's backend, made at its first use as Screen makes it, with the time spent in it.
class TimedBackend : public DisplayBackend {
public:
    DisplaySize PrimarySize() override
    {
        const double start = Begin();
        const DisplaySize size = Real().PrimarySize();
        readMs += NowMs() - start;
        return size;
    }
    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        const double start = Begin();
        Real().RequestSize(width, height);
        switchMs += NowMs() - start;
    }
    void Restore() override { Real().Restore(); }

    double firstUse = 0;  // [ms] monotonic
    double readMs = 0;    // [ms] connecting included
    double switchMs = 0;  // [ms]

private:
    double Begin()
    {
        const double now = NowMs();
        if (firstUse == 0)
            firstUse = now;
        return now;
    }
    DisplayBackend& Real()
    {
        if (!real_) {
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                real_ = CreateX11DisplayBackend();
            if (!real_)
                real_ = CreateQtDisplayBackend();
        }
        return *real_;
    }
    std::unique_ptr<DisplayBackend> real_;
};

// Times each component of the window from its creation to the next one's, by the page it lies on.
class ConstructionClock : public QObject {
public:
    struct Piece {
        QString page;
        QWidget* widget;
        double start;  // [ms] monotonic
        double ms = 0;
    };

    // Ends the last piece at `end` [ms].
    void Close(double end)
    {
        if (!pieces.empty())
            pieces.back().ms = end - pieces.back().start;
    }

    std::vector<Piece> pieces;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        auto* parent = qobject_cast<QWidget*>(watched);
        // The window is being built: labWindow is set only once its construction has returned.
        auto* form = parent ? qobject_cast<LabWindow*>(parent->window()) : nullptr;
        if (!child || !form)
            return false;
        // Only the definition's components: a child of the client area or of something inside a page.
        const QString page = PageOf(form->Client(), parent);
        if (page.isEmpty())
            return false;
        const double now = NowMs();
        Close(now);
        pieces.push_back({page, child, now});
        return false;
    }

private:
    static QString PageOf(const QWidget* client, QWidget* parent)
    {
        if (parent == client)
            return QStringLiteral("window: page buttons, page boxes, marker, arrow store");
        for (QWidget* widget = parent; widget; widget = widget->parentWidget()) {
            if (widget->parentWidget() == client) {
                auto* box = qobject_cast<QGroupBox*>(widget);
                return box ? QStringLiteral("page \"%1\"").arg(box->title()) : QString();
            }
        }
        return QString();
    }
};

// A component named by its class, its text and its face: the first text measured in a face loads that face.
QString Describe(const QWidget* widget)
{
    QString text;
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        text = box->title();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const TLabel*>(widget))
        text = label->Caption().left(24);
    const QFont& font = widget->font();
    return QStringLiteral("%1 \"%2\" in %3%4 %5 px")
        .arg(QString::fromLatin1(widget->metaObject()->className()).section(':', -1), text, font.family(),
             font.italic() ? QStringLiteral(" italic") : QString())
        .arg(font.pixelSize());
}

}  // namespace

int main(int argc, char* argv[])
{
    const double mainAt = NowMs();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && std::strcmp(argv[1], "--launched") == 0)
        Phase("process start → main (loading the program and its libraries)", mainAt - std::stod(argv[2]) * 1e3);

    double start = NowMs();
    Application.Initialize();
    Phase("Qt and the toolkit initialised", NowMs() - start);

    auto* backend = new TimedBackend;
    Screen.SetBackend(std::unique_ptr<DisplayBackend>(backend));
    ConstructionClock clock;
    qApp->installEventFilter(&clock);
    const long residentBefore = ResidentKiB();
    start = NowMs();
    Application.CreateForm(labWindow);
    const double created = NowMs();
    qApp->removeEventFilter(&clock);
    clock.Close(backend->firstUse);
    if (!clock.pieces.empty())
        Phase("the window object: its native window created, the window manager asked for its frame",
              clock.pieces.front().start - start, false);

    // Pages in definition order, with their pictures and their dearest other components.
    std::vector<QString> pages;
    for (const ConstructionClock::Piece& piece : clock.pieces) {
        if (std::find(pages.begin(), pages.end(), piece.page) == pages.end())
            pages.push_back(piece.page);
    }
    for (const QString& page : pages) {
        double ms = 0;
        for (const ConstructionClock::Piece& piece : clock.pieces) {
            if (piece.page != page)
                continue;
            ms += piece.ms;
            const auto* image = qobject_cast<const TImage*>(piece.widget);
            const TGraphic* graphic = image ? image->Picture().Graphic() : nullptr;
            if (graphic == nullptr) {
                Detail(page + QStringLiteral(": ") + Describe(piece.widget), piece.ms);
                continue;
            }
            const QString how = dynamic_cast<const TBitmap*>(graphic)
                ? QStringLiteral("its bitmap made by the creation handler")
                : dynamic_cast<const TJPEGImage*>(graphic)
                ? QStringLiteral("header read (its pixels decode on another thread)")
                : QStringLiteral("decoded");
            Detail(QStringLiteral("%1: picture \"%2\" %3 × %4, %5")
                       .arg(page, image->accessibleName().left(24))
                       .arg(image->width())
                       .arg(image->height())
                       .arg(how),
                   piece.ms);
        }
        Phase(qPrintable("built: " + page), ms, false);
    }
    const double readMs = backend->readMs;
    const double switchMs = backend->switchMs;
    Phase("creation handler: display size read", readMs, false);
    Phase("creation handler: display switched to 1600 × 900", switchMs, false);
    Phase("creation handler: window sized, title page shown, experiment page prepared",
          created - backend->firstUse - readMs - switchMs);
    std::printf("memory\tthe window built and prepared\t%ld\n", ResidentKiB() - residentBefore);

    start = NowMs();
    labWindow->ShowFirstTime();
    Phase("first show: the frame extents asked for at the window's creation taken, placement, show", NowMs() - start);

    // The pass of the message loop that paints the photograph also flushes the frame to the server.
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } paintWatch;
    labWindow->titlePhoto->installEventFilter(&paintWatch);
    start = NowMs();
    const QDeadlineTimer deadline(kFirstFrameTimeout);
    while (!paintWatch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    Phase("map, expose and first paint of the title page, flushed", NowMs() - start);
    labWindow->titlePhoto->removeEventFilter(&paintWatch);
    std::printf("total\t%.2f\n", NowMs() - mainAt);

    Application.Terminate();
    Application.Run();
    return paintWatch.painted ? 0 : 2;
}
