// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the experiment page tests: the lab started with the experiment page shown, the page's fixed
// points, and helpers to choose an angle, throw, read the trace overlay and the model's flight, and count a widget's
// events.
#pragma once

#include "lab_window_fixture.h"

#include "model/throw_model.h"
#include "toolkit/values/colors.h"

#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace lab_test {

inline constexpr int kAngles[] = {15, 30, 45, 60, 75};  // [deg] by item index
inline constexpr QPoint kBallRest{96, 575};             // [px] on the page
inline constexpr QPoint kOverlayOrigin{100, 80};        // [px]: overlay point (0, 0) on the page

// The steps of the model's flight at `angle` degrees.
inline std::vector<model::ThrowStep> FlightOf(int angle)
{
    std::vector<model::ThrowStep> steps;
    for (const model::ThrowStep& step : model::ThrowFlight(angle))
        steps.push_back(step);
    return steps;
}

// The first point of the overlay, every `step`-th row and column of it, where the page does not show the colour
// `expected` gives for that overlay point (none: not compared); page points that the boxes `covering` (the
// components lying above or below the overlay) take in are left out. `compared` counts the points compared.
inline std::optional<QPoint> FirstOverlayPointAmiss(const QImage& page, std::initializer_list<QRect> covering, int step,
                                                    const std::function<std::optional<QColor>(QPoint)>& expected,
                                                    int* compared = nullptr)
{
    for (int y = 0; y < 500; y += step)
        for (int x = 0; x < 1000; x += step) {
            const QPoint onPage = kOverlayOrigin + QPoint(x, y);
            if (std::any_of(covering.begin(), covering.end(), [onPage](const QRect& r) { return r.contains(onPage); }))
                continue;
            const std::optional<QColor> colour = expected(QPoint(x, y));
            if (!colour)
                continue;
            if (page.pixelColor(onPage) != *colour)
                return QPoint(x, y);
            if (compared != nullptr)
                ++*compared;
        }
    return std::nullopt;
}

// Says where the page shows what it should not.
inline QByteArray Amiss(const std::optional<QPoint>& point)
{
    return point ? QStringLiteral("overlay point %1,%2").arg(point->x()).arg(point->y()).toUtf8() : QByteArray();
}

// Clicks the angle item at `index` as the pupil does; says whether it is the chosen one then.
inline bool ChooseAngle(LabWindow* form, int index)
{
    QRadioButton* item = form->angleChoice->Item(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() / 4, item->height() / 2));
    return form->angleChoice->ItemIndex() == index;
}

// Presses the throw button; the flight, if one starts, is over when the press returns.
inline void Throw(LabWindow* form)
{
    QTest::mouseClick(form->throwButton, Qt::LeftButton);
}

// The bitmap of the see-through overlay the trace is drawn on.
inline const QImage& Overlay(LabWindow* form)
{
    return form->traceOverlay->Picture().Graphic()->Pixels();
}

// Counts the events of one type that a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, QEvent::Type type) : type_(type) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++Count;
        return false;
    }

private:
    QEvent::Type type_;
};

// The test cases of the experiment page: each test starts the lab with that page shown and ends it after.
class ExperimentPageFixture : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form_ = StartLab();
        QTest::mouseClick(form_->experimentPageButton, Qt::LeftButton);
        QCOMPARE(form_->experimentPage->width(), 1385);
        pageColour_ = Grab(form_->experimentPage).pixelColor(kEmptyPagePoint);
        QVERIFY(pageColour_ != toolkit::clBlue);
    }
    void cleanup()
    {
        toolkit::Application.SetPacing(false);
        EndLab();
    }

protected:
    static constexpr QPoint kEmptyPagePoint{50, 300};  // [px]: nothing but the page's background is there

    LabWindow* form_ = nullptr;
    QColor pageColour_;
};

}  // namespace lab_test
