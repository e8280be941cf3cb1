// SPDX-License-Identifier: GPL-3.0-or-later
// Random-use soak of the lab window: a seeded stream of user actions (clicks anywhere, clicks on every button
// and angle item, typed characters, large pastes, close requests) against the real window, also between the
// steps of running flights, with the window's invariants checked after every action. A close ends the window's
// run as the program ends it and a fresh window carries on. The same seed replays the same actions:
//
//     soak_test [--seed S] [--actions N] [--platform-xcb] [--trace]
//
// Offscreen by default; with --platform-xcb on the X display in DISPLAY, with the real XRandR display switch.
#include "tests/ui/lab_window_fixture.h"

#include "model/answer_check.h"
#include "model/throw_model.h"
#include "toolkit/values/colors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExitFailure = 1;
constexpr int kExitHang = 2;
constexpr int kExitSkip = 77;
constexpr int kShownPageWidth = 1385;          // [px]
constexpr int kPageHeight = 850;               // [px]
constexpr QPoint kPageOrigin{8, 8};            // [px] in the window's client area
constexpr QRect kClientArea{0, 0, 1600, 900};  // [px]: the window's area, its frame included
constexpr int kMarkerLeft = 1401;              // [px]
constexpr QPoint kBallRest{96, 575};           // [px] in the experiment page
constexpr int kArrowLeft = 100;                // [px] in the experiment page
constexpr int kArrowFootRow = 581;             // [px]: the row below the chart's origin
constexpr QSize kOverlaySize{1000, 500};       // [px]
constexpr int kMaxPasteLength = 1 << 20;       // [characters]: 1 MiB of text at most
constexpr int kInFlightActionOdds = 150;       // one action per this many flight steps, on average
constexpr auto kHangLimit = std::chrono::seconds(60);
constexpr auto kDisplaySettleLimit = std::chrono::seconds(3);
constexpr int kAngles[] = {15, 30, 45, 60, 75};  // [deg]
const QString kNoAngleMessage = QStringLiteral("Не установлен угол бросания!");
const QString kNoResultMessage = QStringLiteral("Не введен результат!");

// The last actions, kept in fixed storage so that a crash handler can still print them.
constexpr int kRingSize = 400;
constexpr int kEntrySize = 48;
char g_ring[kRingSize][kEntrySize];
std::atomic<std::uint64_t> g_logged{0};
std::atomic<std::uint64_t> g_actions{0};
std::uint64_t g_seed = 1;
std::atomic<std::int64_t> g_lastProgress{0};  // [ms] on the steady clock

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void WriteRaw(const char* text)
{
    (void)!write(STDERR_FILENO, text, std::strlen(text));
}

// Async-signal-safe: only write(2) on fixed storage.
void DumpRing()
{
    char line[96];
    const std::uint64_t logged = g_logged.load();
    const std::uint64_t first = logged > kRingSize ? logged - kRingSize : 0;
    std::snprintf(line, sizeof line, "last %llu of %llu actions:\n", static_cast<unsigned long long>(logged - first),
                  static_cast<unsigned long long>(logged));
    WriteRaw(line);
    for (std::uint64_t index = first; index < logged; ++index) {
        WriteRaw(g_ring[index % kRingSize]);
        WriteRaw((index + 1) % 10 == 0 ? "\n" : " ");
    }
    std::snprintf(line, sizeof line, "\nreplay: soak_test --seed %llu --actions %llu --trace\n",
                  static_cast<unsigned long long>(g_seed), static_cast<unsigned long long>(g_actions.load()));
    WriteRaw(line);
}

void OnFatalSignal(int signal)
{
    char line[96];
    std::snprintf(line, sizeof line, "\nSOAK CRASH: signal %d, seed %llu\n", signal,
                  static_cast<unsigned long long>(g_seed));
    WriteRaw(line);
    DumpRing();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[noreturn]] void Fail(const QString& what)
{
    std::fflush(stdout);
    const std::string text = what.toStdString();
    std::fprintf(stderr, "\nSOAK FAILURE (seed %llu, in action %llu): %s\n", static_cast<unsigned long long>(g_seed),
                 static_cast<unsigned long long>(g_actions.load()), text.c_str());
    std::fflush(stderr);
    DumpRing();
    std::_Exit(kExitFailure);
}

void Expect(bool holds, const QString& what)
{
    if (!holds)
        Fail(what);
}

QString Pos(QPoint point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

std::uint64_t PackPosition(int left, int top)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) | static_cast<std::uint32_t>(top);
}

// Where the ball can be: every position some step of each flight gives it, and where each flight leaves it.
struct FlightPaths {
    std::set<std::uint64_t> Steps[5];
    QPoint Final[5];

    FlightPaths()
    {
        for (int angle = 0; angle < 5; ++angle) {
            for (const model::ThrowStep& step : model::ThrowFlight(kAngles[angle])) {
                Steps[angle].insert(PackPosition(step.BallLeft, step.BallTop));
                Final[angle] = {step.BallLeft, step.BallTop};
            }
        }
    }
};

// Records the display requests and restores while passing them to the real display.
class RecordingPassThrough : public toolkit::DisplayBackend {
public:
    RecordingPassThrough(std::unique_ptr<toolkit::DisplayBackend> real, lab_test::RecordingDisplay::State& record)
        : real_(std::move(real))
        , record_(record)
    {}
    toolkit::DisplaySize PrimarySize() override { return real_->PrimarySize(); }
    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        record_.Requests.push_back({width, height});
        real_->RequestSize(width, height);
    }
    void Restore() override
    {
        ++record_.Restores;
        real_->Restore();
    }

private:
    std::unique_ptr<toolkit::DisplayBackend> real_;
    lab_test::RecordingDisplay::State& record_;
};

// Calls back on every move of the widget it watches.
class MoveWatch : public QObject {
public:
    MoveWatch(QObject* parent, std::function<void()> onMove) : QObject(parent), onMove_(std::move(onMove)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            onMove_();
        return false;
    }

private:
    std::function<void()> onMove_;
};

struct Options {
    std::uint64_t Seed = 1;
    std::uint64_t Actions = 3000;
    bool Xcb = false;
    bool Trace = false;
};

// A key the pupil may type: its Qt code, the text it types and its modifiers.
struct Keystroke {
    Qt::Key Code;
    QString Text;
    Qt::KeyboardModifiers Modifiers;
    QString Name;
};

class Soak {
public:
    explicit Soak(const Options& options) : options_(options), random_(options.Seed) {}

    int Run();

private:
    // Sessions: one run of the window from start to its end.
    void StartSession();
    void EndSession();
    void WrapHandlers();
    // What the window asked of the display in this session.
    lab_test::RecordingDisplay::State& DisplayRecord();

    // Actions.
    void Act(bool inFlight);
    void ClickAt(bool inFlight);
    void ClickControl();
    void TypeKey();
    void Paste();
    void RequestClose();
    void Click(QWidget* widget, QPoint local = {});
    Keystroke DrawKeystroke();
    QString DrawPasteText();
    QWidget* KeyTarget() const;
    // An action's entry carries its number; other events (the end of a window) none.
    void Log(const QString& entry, bool numbered = true);

    // Between two steps of a flight, and answering message boxes.
    void FlightStep();
    void AnswerModal(QWidget* modal);

    void CheckInvariants(const char* where);

    int Draw(int bound) { return static_cast<int>(std::uniform_int_distribution<int>(0, bound - 1)(random_)); }
    template<std::size_t N> int DrawWeighted(const int (&weights)[N])
    {
        return static_cast<int>(std::discrete_distribution<int>(std::begin(weights), std::end(weights))(random_));
    }

    Options options_;
    std::mt19937_64 random_;
    FlightPaths paths_;
    std::uint64_t actions_ = 0;
    bool inFlightAction_ = false;
    bool actionPending_ = false;
    bool checkedSinceReset_ = false;
    toolkit::DisplaySize startSize_;
    lab_test::RecordingDisplay::State xcbDisplayRecord_;
    std::uint64_t logHash_ = 1469598103934665603ull;

    struct {
        std::uint64_t Sessions = 0;
        std::uint64_t Flights = 0;
        std::uint64_t ThrowsIgnored = 0;
        std::uint64_t InFlightActions = 0;
        std::uint64_t Boxes = 0;
        std::uint64_t Checks = 0;
        std::uint64_t Correct = 0;
        std::uint64_t Pastes = 0;
        std::uint64_t LongestPaste = 0;
        std::uint64_t CloseDuringFlight = 0;
    } stats_;
};

lab_test::RecordingDisplay::State& Soak::DisplayRecord()
{
    return options_.Xcb ? xcbDisplayRecord_ : lab_test::LabDisplay();
}

void Soak::Log(const QString& entry, bool numbered)
{
    const std::uint64_t index = g_logged.load();
    const QByteArray text = (numbered ? QStringLiteral("#%1%2").arg(actions_).arg(entry) : entry).toUtf8();
    std::snprintf(g_ring[index % kRingSize], kEntrySize, "%s", text.constData());
    g_logged.store(index + 1);
    g_lastProgress.store(NowMs());
    for (const char byte : text)
        logHash_ = (logHash_ ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    if (options_.Trace)
        std::fprintf(stderr, "%s\n", text.constData());
}

void Soak::StartSession()
{
    if (options_.Xcb) {
        xcbDisplayRecord_ = {};
        toolkit::Application.Initialize();
        toolkit::Application.SetPacing(false);
        std::unique_ptr<toolkit::DisplayBackend> real = toolkit::CreateX11DisplayBackend();
        Expect(real != nullptr, "no XRandR backend on this display");
        startSize_ = real->PrimarySize();
        toolkit::Screen.SetBackend(std::make_unique<RecordingPassThrough>(std::move(real), xcbDisplayRecord_));
        toolkit::Application.CreateForm(labWindow);
        labWindow->ShowFirstTime();
        Expect(QTest::qWaitForWindowExposed(labWindow), "the lab window was never exposed");
        // The switch goes to a mode of the server's list; a server without it is no place for this run.
        const auto settled = Clock::now() + kDisplaySettleLimit;
        while (toolkit::Screen.Width() != 1600 && Clock::now() < settled)
            QTest::qWait(10);
        Expect(toolkit::Screen.Width() == 1600 && toolkit::Screen.Height() == 900,
               QStringLiteral("screen %1x%2 while the lab runs, not 1600x900")
                   .arg(toolkit::Screen.Width())
                   .arg(toolkit::Screen.Height()));
    } else {
        startSize_ = toolkit::DisplaySize{1920, 1080};
        lab_test::StartLab({.Size = startSize_});
    }
    ++stats_.Sessions;
    checkedSinceReset_ = false;
    WrapHandlers();
    CheckInvariants("start");
}

// Observes the throw, check and reset as they run, keeping what the invariants need to know.
void Soak::WrapHandlers()
{
    LabWindow* form = labWindow;
    // Every step of a flight moves the ball: its move events count the steps, whatever the timers do.
    form->ball->installEventFilter(new MoveWatch(form->ball, [this] { FlightStep(); }));
    form->throwButton->OnClick = [this, throwClick = form->throwButton->OnClick](QObject* sender) {
        const bool chosen = labWindow->angleChoice->ItemIndex() >= 0;
        const bool running = labWindow->flightRunning;
        throwClick(sender);
        if (chosen)
            ++(running ? stats_.ThrowsIgnored : stats_.Flights);
    };
    form->checkButton->OnClick = [this, check = form->checkButton->OnClick](QObject* sender) {
        const QString text = labWindow->rangeEntry->text();
        const int index = labWindow->angleChoice->ItemIndex();
        check(sender);
        if (text.isEmpty())
            return;
        ++stats_.Checks;
        checkedSinceReset_ = true;
        const bool correct = model::CheckAnswer(index, text.toStdString()) == model::AnswerVerdict::Correct;
        stats_.Correct += correct;
        const QString verdict = correct ? QStringLiteral("верно") : QStringLiteral("ошибка");
        Expect(labWindow->verdictField->text() == verdict,
               QStringLiteral("check of %1 characters at index %2 shows \"%3\", not \"%4\"")
                   .arg(text.size())
                   .arg(index)
                   .arg(labWindow->verdictField->text(), verdict));
        const QColor colour = correct ? toolkit::clGreen : toolkit::clRed;
        Expect(labWindow->verdictField->FontColor() == colour && labWindow->rangeEntry->FontColor() == colour,
               "verdict colours do not match the verdict");
    };
    form->resetButton->OnClick = [this, reset = form->resetButton->OnClick](QObject* sender) {
        reset(sender);
        checkedSinceReset_ = false;
    };
}

void Soak::EndSession()
{
    Log(QStringLiteral("|end|"), false);
    toolkit::Application.Run();
    Expect(labWindow == nullptr, "the window outlived the end of its run");
    const std::vector<toolkit::DisplaySize>& requests = DisplayRecord().Requests;
    Expect(requests.size() == 1, QStringLiteral("%1 display requests in one run, not 1").arg(requests.size()));
    Expect(requests[0].Width == 1600 && requests[0].Height == 900,
           QStringLiteral("display request %1x%2").arg(requests[0].Width).arg(requests[0].Height));
    const int restores = DisplayRecord().Restores;
    Expect(restores == 1, QStringLiteral("%1 display restores in one run, not 1").arg(restores));
    toolkit::Screen.ResetBackend();
    if (options_.Xcb) {
        const auto settled = Clock::now() + kDisplaySettleLimit;
        while (toolkit::Screen.Width() != startSize_.Width && Clock::now() < settled)
            QTest::qWait(10);
        Expect(toolkit::Screen.Width() == startSize_.Width && toolkit::Screen.Height() == startSize_.Height,
               QStringLiteral("screen %1x%2 after the end, not %3x%4")
                   .arg(toolkit::Screen.Width())
                   .arg(toolkit::Screen.Height())
                   .arg(startSize_.Width)
                   .arg(startSize_.Height));
    }
}

void Soak::Click(QWidget* widget, QPoint local)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, local);
}

void Soak::ClickAt(bool inFlight)
{
    // Half of the clicks land where the controls are: the range box of the experiment page or the button column.
    // The designed client area, not the live one: the window corrects its size once its frame is known, at a
    // moment the clock decides, and the draws must not depend on it.
    QRect area = kClientArea;
    if (Draw(2) == 0) {
        area = labWindow->experimentPage->width() > 0 && Draw(3) > 0
            ? QRect(labWindow->rangePanel->mapTo(labWindow, QPoint(0, 0)), labWindow->rangePanel->size())
            : QRect(labWindow->titlePageButton->mapTo(labWindow, QPoint(0, 0)), QSize(160, 248));
    }
    const QPoint point(area.left() + Draw(area.width()), area.top() + Draw(area.height()));
    Log(QStringLiteral("%1c%2").arg(inFlight ? "~" : "", Pos(point)));
    QWidget* target = labWindow->childAt(point);
    if (!target)
        target = labWindow;
    Click(target, target->mapFrom(labWindow, point));
}

void Soak::ClickControl()
{
    LabWindow* form = labWindow;
    struct Control {
        QWidget* Widget;
        const char* Name;
        int Weight;
    };
    const Control controls[] = {
        {form->closeButton, "closeButton", 1},
        {form->titlePageButton, "titlePageButton", 3},
        {form->theoryPageButton, "theoryPageButton", 3},
        {form->experimentPageButton, "experimentPageButton", 6},
        {form->questionsPageButton, "questionsPageButton", 3},
        {form->throwButton, "throwButton", 14},
        {form->checkButton, "checkButton", 7},
        {form->resetButton, "resetButton", 5},
        {form->angleChoice->Item(0), "r0", 3},
        {form->angleChoice->Item(1), "r1", 3},
        {form->angleChoice->Item(2), "r2", 3},
        {form->angleChoice->Item(3), "r3", 3},
        {form->angleChoice->Item(4), "r4", 3},
        {form->rangeEntry, "rangeEntry", 4},
        {form->verdictField, "verdictField", 1},
    };
    int weights[std::size(controls)];
    for (std::size_t index = 0; index < std::size(controls); ++index)
        weights[index] = controls[index].Weight;
    const Control& chosen = controls[DrawWeighted(weights)];
    // A control the pupil cannot see cannot be clicked: the way to it is the experiment page's button.
    const bool reachable = chosen.Widget->isVisible() && !chosen.Widget->visibleRegion().isEmpty();
    const Control& clicked = reachable ? chosen : controls[3];
    Log(QStringLiteral("%1b:%2").arg(inFlightAction_ ? "~" : "", clicked.Name));
    // Radio items answer where their mark and text are; the middle of the item is beyond a short caption.
    const QPoint local =
        qobject_cast<QRadioButton*>(clicked.Widget) ? QPoint(10, clicked.Widget->height() / 2) : QPoint();
    Click(clicked.Widget, local);
}

Keystroke Soak::DrawKeystroke()
{
    static const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString cyrillic =
        QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    const auto printable = [](QChar character) {
        const Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        return Keystroke{Qt::Key(character.toUpper().unicode()), QString(character), modifiers,
                         QStringLiteral("'%1'").arg(character)};
    };
    const auto named = [](Qt::Key code, const char* text, const char* name) {
        return Keystroke{code, QString::fromLatin1(text), Qt::NoModifier, QString::fromLatin1(name)};
    };
    //                  digit , .  latin cyr space Enter Tab Esc BkSp Del arrows
    const int weights[] = {30, 8, 6, 6, 6, 3, 3, 6, 1, 8, 4, 8};
    switch (DrawWeighted(weights)) {
    case 0: return printable(QChar(u'0' + Draw(10)));
    case 1: return printable(QChar(u','));
    case 2: return printable(QChar(u'.'));
    case 3: return printable(latin[Draw(static_cast<int>(latin.size()))]);
    case 4: return printable(cyrillic[Draw(static_cast<int>(cyrillic.size()))]);
    case 5: return named(Qt::Key_Space, " ", "Space");
    case 6: return named(Qt::Key_Return, "\r", "Enter");
    case 7: return named(Qt::Key_Tab, "\t", "Tab");
    case 8: return named(Qt::Key_Escape, "\x1b", "Esc");
    case 9: return named(Qt::Key_Backspace, "\b", "BkSp");
    case 10: return named(Qt::Key_Delete, "\x7f", "Del");
    default: {
        const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        const char* names[] = {"Left", "Right", "Up", "Down"};
        const int arrow = Draw(4);
        return named(arrows[arrow], "", names[arrow]);
    }
    }
}

// Keys go where the keyboard focus is, as a desktop delivers them; with no focused control, to the window.
QWidget* Soak::KeyTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == labWindow ? focus : labWindow;
}

void Soak::TypeKey()
{
    const Keystroke key = DrawKeystroke();
    Log(QStringLiteral("%1k%2").arg(inFlightAction_ ? "~" : "", key.Name));
    QTest::sendKeyEvent(QTest::Click, KeyTarget(), key.Code, key.Text, key.Modifiers);
}

QString Soak::DrawPasteText()
{
    // Mostly short texts, the expected ranges among them; some long ones up to the full 1 MiB.
    const int weights[] = {40, 20, 30, 10};
    int length = 0;
    switch (DrawWeighted(weights)) {
    case 0: length = 1 + Draw(12); break;
    case 1: return QString::fromStdString(std::string(model::ExpectedRange(Draw(5))));
    case 2: length = static_cast<int>(std::exp2(std::uniform_real_distribution<double>(4.0, 20.0)(random_))); break;
    default: length = kMaxPasteLength; break;
    }
    static const QString pool = QStringLiteral("0123456789,.,,  abcXYZжЖщЩёЁ\t\n-+e\u00A0\u2028😀");
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        const QChar character = pool[Draw(static_cast<int>(pool.size()))];
        // The emoji is a surrogate pair in the pool: keep the pair together.
        if (character.isHighSurrogate() || character.isLowSurrogate())
            text += QStringLiteral("😀");
        else
            text += character;
    }
    text.truncate(length);
    return text;
}

void Soak::Paste()
{
    const QString text = DrawPasteText();
    Log(QStringLiteral("%1v%2").arg(inFlightAction_ ? "~" : "").arg(text.size()));
    ++stats_.Pastes;
    stats_.LongestPaste = std::max<std::uint64_t>(stats_.LongestPaste, text.size());
    QGuiApplication::clipboard()->setText(text);
    // The pupil clicks into the entry when the page is shown, or reaches it with Tab when it is not.
    if (QApplication::focusWidget() != labWindow->rangeEntry) {
        if (!labWindow->rangeEntry->visibleRegion().isEmpty())
            Click(labWindow->rangeEntry);
        else
            labWindow->rangeEntry->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(labWindow->rangeEntry, Qt::Key_V, Qt::ControlModifier);
}

void Soak::RequestClose()
{
    const int way = Draw(3);
    const char* names[] = {"esc", "btn", "close"};
    Log(QStringLiteral("%1x:%2").arg(inFlightAction_ ? "~" : "", names[way]));
    if (labWindow->flightRunning)
        ++stats_.CloseDuringFlight;
    switch (way) {
    case 0: QTest::keyClick(KeyTarget(), Qt::Key_Escape); break;
    case 1: Click(labWindow->closeButton); break;
    default: labWindow->close(); break;
    }
}

void Soak::Act(bool inFlight)
{
    g_actions.store(++actions_);
    inFlightAction_ = inFlight;
    //                      click anywhere, control, key, paste, close
    const int topWeights[] = {44, 80, 60, 6, 3};
    const int flightWeights[] = {30, 90, 50, 6, 3};
    switch (DrawWeighted(inFlight ? flightWeights : topWeights)) {
    case 0: ClickAt(inFlight); break;
    case 1: ClickControl(); break;
    case 2: TypeKey(); break;
    case 3: Paste(); break;
    default: RequestClose(); break;
    }
    CheckInvariants(inFlight ? "between two flight steps" : "after an action");
}

void Soak::AnswerModal(QWidget* modal)
{
    ++stats_.Boxes;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QString text = box->text();
        Expect(box->windowTitle() == toolkit::Application.Title(), "message box caption " + box->windowTitle());
        Expect(box->buttons().size() == 1 && box->button(QMessageBox::Ok), "message box without its one OK");
        if (text == kNoAngleMessage)
            Expect(labWindow->angleChoice->ItemIndex() == -1, "no-angle message while an angle is chosen");
        else if (text == kNoResultMessage)
            Expect(labWindow->rangeEntry->text().isEmpty(), "no-result message while a result is typed");
        else
            Fail("unexpected message box: " + text);
        Expect(!toolkit::Application.Terminated(), "a message box opened after the close request");
    } else {
        Fail(QStringLiteral("unexpected modal window of class %1").arg(modal->metaObject()->className()));
    }
    QTest::keyClick(modal, Qt::Key_Escape);
}

void Soak::FlightStep()
{
    g_lastProgress.store(NowMs());
    // One draw per step of a flight, never for a move that an action of the soak made itself.
    if (!labWindow->flightRunning || inFlightAction_ || actionPending_ || actions_ >= options_.Actions)
        return;
    if (Draw(kInFlightActionOdds) != 0)
        return;
    actionPending_ = true;
    // A zero timeout runs in the step's own pass of the message pump, where the pupil's clicks and keys arrive.
    QTimer::singleShot(0, labWindow, [this] {
        actionPending_ = false;
        if (!labWindow->flightRunning || QApplication::activeModalWidget())
            return;
        ++stats_.InFlightActions;
        Act(true);
        inFlightAction_ = false;
    });
}

void Soak::CheckInvariants(const char* where)
{
    LabWindow* form = labWindow;
    const QString at = QStringLiteral(" (%1)").arg(where);

    // One page shown, at full width; the marker beside its button.
    toolkit::TGroupBox* const pages[] = {form->titlePage, form->theoryPage, form->experimentPage, form->questionsPage};
    toolkit::TButton* const buttons[] = {form->titlePageButton, form->theoryPageButton, form->experimentPageButton,
                                         form->questionsPageButton};
    int shown = -1;
    for (int page = 0; page < 4; ++page) {
        const int width = pages[page]->width();
        Expect(width == 0 || width == kShownPageWidth, QStringLiteral("GB%1 is %2 wide").arg(page).arg(width) + at);
        Expect(pages[page]->height() == kPageHeight && pages[page]->pos() == kPageOrigin,
               QStringLiteral("GB%1 at %2, %3 high").arg(page).arg(Pos(pages[page]->pos())).arg(pages[page]->height()) +
                   at);
        if (width == kShownPageWidth) {
            Expect(shown == -1, QStringLiteral("GB%1 and GB%2 both shown").arg(shown).arg(page) + at);
            shown = page;
        }
    }
    Expect(shown >= 0, "no page shown" + at);
    const QPoint marker = form->pageMarker->pos();
    Expect(marker == QPoint(kMarkerLeft, buttons[shown]->y() + 1),
           QStringLiteral("marker at %1 with GB%2 shown").arg(Pos(marker)).arg(shown) + at);

    // The angle choice and its angle.
    const int index = form->angleChoice->ItemIndex();
    Expect(index >= -1 && index < 5, QStringLiteral("item index %1").arg(index) + at);
    if (index >= 0)
        Expect(form->selectedAngle == 15 * (index + 1),
               QStringLiteral("selectedAngle %1 with item %2 chosen").arg(form->selectedAngle).arg(index) + at);
    for (int item = 0; item < 5; ++item)
        Expect(form->angleChoice->Item(item)->isChecked() == (item == index),
               QStringLiteral("item %1 marked %2 while the index is %3")
                       .arg(item)
                       .arg(form->angleChoice->Item(item)->isChecked())
                       .arg(index) +
                   at);

    // The ball: at rest, on the path of the flight under way, or where the last flight left it.
    int flightAngle = -1;
    for (int angle = 0; angle < 5; ++angle)
        if (form->launchAngle == model::ToLaunchAngle(kAngles[angle]))
            flightAngle = angle;
    Expect(flightAngle >= 0 || form->launchAngle == 0.0, QStringLiteral("launchAngle %1").arg(form->launchAngle) + at);
    const QPoint ball = form->ball->pos();
    bool ballPlaced = ball == kBallRest;
    if (!ballPlaced && flightAngle >= 0) {
        ballPlaced = form->flightRunning ? paths_.Steps[flightAngle].count(PackPosition(ball.x(), ball.y())) > 0
                                         : ball == paths_.Final[flightAngle];
    }
    Expect(ballPlaced,
           QStringLiteral("ball at %1, %2 flight at %3 degrees")
                   .arg(Pos(ball), form->flightRunning ? "during a" : "after the last")
                   .arg(flightAngle >= 0 ? kAngles[flightAngle] : 0) +
               at);

    // The verdict is shown from a check with a typed result until the next reset.
    Expect(form->verdictField->isVisible() == checkedSinceReset_,
           QStringLiteral("verdict %1 though %2 check since the reset")
                   .arg(form->verdictField->isVisible() ? "shown" : "hidden", checkedSinceReset_ ? "a" : "no") +
               at);

    // The overlay stays see-through: its bottom-left pixel is the blue of the fill.
    const toolkit::TGraphic* overlay = form->traceOverlay->Picture().Graphic();
    Expect(overlay && overlay->Pixels().size() == kOverlaySize, "overlay bitmap missing or resized" + at);
    const QRgb corner = overlay->Pixels().pixel(0, kOverlaySize.height() - 1);
    Expect(qRed(corner) == 0 && qGreen(corner) == 0 && qBlue(corner) == 255,
           QStringLiteral("overlay corner pixel #%1").arg(corner & 0xFFFFFF, 6, 16, QLatin1Char('0')) + at);

    // The launch arrow of the chosen angle, standing on the chart's origin.
    if (!form->angleArrow->Picture().Empty()) {
        toolkit::TImage* const arrows[] = {form->storedArrow15, form->storedArrow30, form->storedArrow45,
                                           form->storedArrow60, form->storedArrow75};
        const int arrow = form->selectedAngle / 15 - 1;
        Expect(arrow >= 0 && arrow < 5,
               QStringLiteral("arrow shown with selectedAngle %1").arg(form->selectedAngle) + at);
        const toolkit::TGraphic* stored = arrows[arrow]->Picture().Graphic();
        Expect(form->angleArrow->size() == QSize(stored->Width(), stored->Height()),
               QStringLiteral("arrow %1x%2 for %3 degrees")
                       .arg(form->angleArrow->width())
                       .arg(form->angleArrow->height())
                       .arg(form->selectedAngle) +
                   at);
        Expect(form->angleArrow->x() == kArrowLeft &&
                   form->angleArrow->y() + form->angleArrow->height() == kArrowFootRow,
               QStringLiteral("arrow at %1, %2 high")
                       .arg(Pos(form->angleArrow->pos()))
                       .arg(form->angleArrow->height()) +
                   at);
    }
}

int Soak::Run()
{
    const auto started = Clock::now();
    StartSession();
    QTimer answer;
    // Message boxes are answered from a timer of their own: Qt does not fire a timer again while its own timeout
    // is being handled, so no action may run from it.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget())
            AnswerModal(modal);
    });
    answer.start();

    while (actions_ < options_.Actions) {
        if (!labWindow)
            StartSession();
        Act(false);
        // A close request ends the run of the window once the action (a whole flight, perhaps) has returned.
        if (toolkit::Application.Terminated())
            EndSession();
        else
            QCoreApplication::processEvents();
    }
    if (labWindow) {
        labWindow->Close();
        EndSession();
    }
    answer.stop();

    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("soak passed: seed %llu, %llu actions (%llu between flight steps) in %.1f s; %llu windows, "
                "%llu flights, %llu throws ignored, %llu closes during a flight, %llu message boxes, "
                "%llu checks (%llu correct), %llu pastes (longest %llu characters); action log hash %016llx\n",
                static_cast<unsigned long long>(options_.Seed), static_cast<unsigned long long>(actions_),
                static_cast<unsigned long long>(stats_.InFlightActions), seconds,
                static_cast<unsigned long long>(stats_.Sessions), static_cast<unsigned long long>(stats_.Flights),
                static_cast<unsigned long long>(stats_.ThrowsIgnored),
                static_cast<unsigned long long>(stats_.CloseDuringFlight),
                static_cast<unsigned long long>(stats_.Boxes), static_cast<unsigned long long>(stats_.Checks),
                static_cast<unsigned long long>(stats_.Correct), static_cast<unsigned long long>(stats_.Pastes),
                static_cast<unsigned long long>(stats_.LongestPaste), static_cast<unsigned long long>(logHash_));
    return 0;
}

// Clicks on controls that take no mouse input and keys nobody takes are part of random use, not faults.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const harmless[] = {"not accepted by receiving widget", "propagateSizeHints",
                                           "This plugin does not support"};
    for (const char* text : harmless)
        if (message.contains(QLatin1String(text)))
            return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtFatalMsg)
        std::abort();
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--seed" && hasValue)
            options.Seed = std::stoull(argv[++index]);
        else if (argument == "--actions" && hasValue)
            options.Actions = std::stoull(argv[++index]);
        else if (argument == "--platform-xcb")
            options.Xcb = true;
        else if (argument == "--trace")
            options.Trace = true;
        else
            return false;
    }
    return true;
}

// Reports a run that has stopped making progress, with the actions that led there, and ends it.
void WatchForHang()
{
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (NowMs() - g_lastProgress.load() > std::chrono::milliseconds(kHangLimit).count()) {
                char line[96];
                std::snprintf(line, sizeof line, "\nSOAK HANG: no progress for %lld s, seed %llu\n",
                              static_cast<long long>(std::chrono::seconds(kHangLimit).count()),
                              static_cast<unsigned long long>(g_seed));
                WriteRaw(line);
                DumpRing();
                std::_Exit(kExitHang);
            }
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--seed S] [--actions N] [--platform-xcb] [--trace]\n", argv[0]);
        return kExitFailure;
    }
    if (options.Xcb) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "soak_test: skipped, --platform-xcb needs an X display in DISPLAY\n");
            return kExitSkip;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object lives for the whole soak, as a test's does, across the windows it starts; the
    // environment is the one the program's start-up prepares.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    g_seed = options.Seed;
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(signal, OnFatalSignal);
    qInstallMessageHandler(FilterMessages);
    g_lastProgress.store(NowMs());
    WatchForHang();
    std::printf("soak: seed %llu, %llu actions, %s\n", static_cast<unsigned long long>(options.Seed),
                static_cast<unsigned long long>(options.Actions), options.Xcb ? "xcb" : "offscreen");
    std::fflush(stdout);
    return Soak(options).Run();
}
