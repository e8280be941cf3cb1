// SPDX-License-Identifier: GPL-3.0-or-later
// The controls the experiment page is built from, offscreen: the canvas's lines and fills with the rectangles
// they report, the picture control's see-through colour and partial repaints, the radio group's click rule and
// the entry's key filter, for typed and committed text.
#include "toolkit/controls/edit.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/radio_group.h"
#include "toolkit/pictures/bitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPaintEvent>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <vector>

using namespace toolkit;

// Draws on bitmaps or drives child controls of a small window, then compares what came out with
// rows of expected values. The bitmap tests paint through a canvas, read the pixels back as lists
// of points and check the change reports against them. The widget tests first expose a window,
// then grab it, count its paint events or send it mouse, key and input-method events, collecting
// what the controls' callbacks hand over. Each test builds its own bitmap or window, so none
// relies on an earlier one having run. The free helpers find pixels, bound them and check that
// they connect.
Q_DECLARE_METATYPE(std::vector<QPoint>)

namespace {

// What is done to a 20 x 10 bitmap, in order.
enum class BitmapStep { FillWholeBlue, FillCornerRed, BlackLine, Clone, ReadPixels };

}  // namespace

// Stands between two unnamed namespaces because the macro specializes a template of the global
// namespace. The type is the "steps" column of the late-pixels table.
Q_DECLARE_METATYPE(std::vector<BitmapStep>)

namespace {

// A bitmap with the rectangles its canvas reported.
struct RecordingBitmap {
    // The callback keeps the address of this object, so a RecordingBitmap has to stay where it was
    // built: in a moved or copied one the reports would still go to the old address.
    explicit RecordingBitmap(QSize size) : bitmap(size)
    {
        bitmap.OnChange = [this](const QRect& changed) { reports.push_back(changed); };
    }
    TBitmap bitmap;
    std::vector<QRect> reports;
};

// Scans row by row from the top and left to right within a row. Callers may therefore compare two
// results element by element, with no sorting. Only exact matches count, so a blended edge pixel
// would be missed and show up as a wrong count.
std::vector<QPoint> PixelsOf(const QImage& image, const QColor& colour)
{
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                found.push_back({x, y});
    return found;
}

// An empty list gives the null QRect(), which is what the "empty" fill row expects. Otherwise each
// point counts as a 1 x 1 square: (2, 3) and (4, 6) give QRect(2, 3, 3, 4).
QRect BoundsOf(const std::vector<QPoint>& points)
{
    QRect bounds;
    for (const QPoint& point : points)
        bounds |= QRect(point, QSize(1, 1));
    return bounds;
}

// Pixels a line of the canvas covers from `from` up to, not including, `to`: one per step of the longer axis.
int LineLength(QPoint from, QPoint to)
{
    // From (10, 0) to (13, 9) the differences are 3 and 9, so 9 pixels; equal end points give 0.
    return std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
}

// Whether the pixels form one chain from `from` on, each a neighbour (diagonals included) of one before it.
bool Chained(std::vector<QPoint> pixels, QPoint from)
{
    // Grows the reached set by one pixel per round and takes that pixel out of the by-value copy,
    // until nothing is left or nothing left touches the set. `from` is the seed and need not be
    // among the pixels. This proves connection only, not order or thinness, so callers check the
    // pixel count as well. An empty list passes.
    std::vector<QPoint> reached{from};
    while (!pixels.empty()) {
        const auto next = std::find_if(pixels.begin(), pixels.end(), [&reached](QPoint p) {
            return std::any_of(reached.begin(), reached.end(),
                               [p](QPoint r) { return std::abs(r.x() - p.x()) <= 1 && std::abs(r.y() - p.y()) <= 1; });
        });
        if (next == pixels.end())
            return false;
        reached.push_back(*next);
        pixels.erase(next);
    }
    return true;
}

// Records the rectangle of every paint event of a widget.
class PaintRecorder : public QObject {
public:
    // The filter only listens: it returns false, so the widget still paints as usual. Paints that
    // happened before construction are not in the list.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// A shown top-level widget with a plain background, to put controls on.
std::unique_ptr<QWidget> ShownBackground(QSize size, const QColor& colour)
{
    // The window is handed back still hidden. Tests add their controls first and then call
    // Expose(), because a child made before its parent is shown becomes visible along with it. The
    // filled background gives a known colour wherever a control leaves a pixel unpainted.
    auto window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->resize(size);
    return window;
}

bool Expose(QWidget* window)
{
    // False when the window system does not expose the window within Qt Test's time limit; callers
    // wrap the call in QVERIFY so that they do not go on with an unpainted window.
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void lineCoversItsStartAndStopsBeforeItsEnd_data();
    void lineCoversItsStartAndStopsBeforeItsEnd();
    void consecutiveSegmentsMeetWithoutGapOrOverlap();
    void fillRectExcludesRightAndBottom_data();
    void fillRectExcludesRightAndBottom();
    void bitmapHoldsEveryChangeWhenItsPixelsAreMadeLate_data();
    void bitmapHoldsEveryChangeWhenItsPixelsAreMadeLate();
    void imageLetsItsBottomLeftColourThrough();
    void imageShowsWhatChangedWhileItWasNotShown();
    void imageRepaintsOnlyTheChangedRectangle();
    void radioGroupRunsOnClickOnlyForANewChoice();
    void radioGroupArrowKeysChoose_data();
    void radioGroupArrowKeysChoose();
    void editKeyPress_data();
    void editKeyPress();
    void editCtrlVBypassesKeyPress();
};

void ControlsTest::lineCoversItsStartAndStopsBeforeItsEnd_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // No pixel is drawn here, not even the start, and so no change may be reported.
    QTest::newRow("zero length") << QPoint(5, 5) << QPoint(5, 5);
    QTest::newRow("one step right") << QPoint(5, 5) << QPoint(6, 5);
    QTest::newRow("horizontal left") << QPoint(15, 2) << QPoint(3, 2);
    QTest::newRow("vertical down") << QPoint(4, 1) << QPoint(4, 9);
    QTest::newRow("diagonal up") << QPoint(2, 9) << QPoint(9, 2);
    QTest::newRow("steep") << QPoint(10, 0) << QPoint(13, 9);
    QTest::newRow("shallow") << QPoint(0, 7) << QPoint(19, 3);
    // The line has 14 pixels, x from -6 to 7; the 8 from x = 0 to 7 lie in the bitmap, so the
    // report must be QRect(0, 4, 8, 1).
    QTest::newRow("from outside, clipped") << QPoint(-6, 4) << QPoint(8, 4);
    // The bitmap's last row is 9, so only (3, 7), (4, 8) and (5, 9) remain of the six pixels.
    QTest::newRow("into the row below, clipped") << QPoint(3, 7) << QPoint(9, 13);
    QTest::newRow("wholly outside") << QPoint(-8, -3) << QPoint(-1, -9);
}

void ControlsTest::lineCoversItsStartAndStopsBeforeItsEnd()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    RecordingBitmap target(QSize(20, 10));
    TCanvas& canvas = target.bitmap.Canvas();
    // The search below looks for black, so the test depends on black being the pen's colour when
    // nothing has set it.
    QCOMPARE(canvas.Pen.Color, clBlack);
    canvas.MoveTo(from.x(), from.y());
    canvas.LineTo(to.x(), to.y());
    // The pen rests on the end point although that pixel is not drawn, and it does so even when
    // the point is outside the bitmap.
    QCOMPARE(canvas.PenPos(), to);

    const std::vector<QPoint> drawn = PixelsOf(target.bitmap.Pixels(), clBlack);
    const QRect bitmap = target.bitmap.Pixels().rect();
    // The pixels of the unclipped line that fall inside the bitmap, by a line drawn on a larger bitmap.
    RecordingBitmap large(QSize(60, 40));
    // Moves the rows' coordinates, x from -8 to 19 and y from -9 to 13, to 12..39 and 11..33. All
    // of that fits in 60 x 40, so this line is never clipped. A new row has to stay within that
    // room too.
    const QPoint shift(20, 20);
    large.bitmap.Canvas().MoveTo(from.x() + shift.x(), from.y() + shift.y());
    large.bitmap.Canvas().LineTo(to.x() + shift.x(), to.y() + shift.y());
    std::vector<QPoint> whole = PixelsOf(large.bitmap.Pixels(), clBlack);
    for (QPoint& point : whole)
        point -= shift;
    // The count shows that no step of the longer axis was left out or drawn twice as wide; the two
    // checks after it settle which end is missing.
    QCOMPARE(static_cast<int>(whole.size()), LineLength(from, to));
    QVERIFY(std::find(whole.begin(), whole.end(), to) == whole.end());
    // A line of zero length has no pixels, so its start cannot be looked for.
    if (from != to) {
        QVERIFY(std::find(whole.begin(), whole.end(), from) != whole.end());
        QVERIFY(Chained(whole, from));
    }
    std::vector<QPoint> inside;
    // Shifting and filtering both keep the scan order, so the lists can be compared directly.
    // Equality means that clipping only removes pixels and does not alter the slope of the part
    // that stays.
    std::copy_if(whole.begin(), whole.end(), std::back_inserter(inside),
                 [&bitmap](QPoint p) { return bitmap.contains(p); });
    QCOMPARE(drawn, inside);

    // One LineTo gives one report, the tight bounds of the pixels inside the bitmap, or no report
    // when none are inside.
    if (inside.empty()) {
        QVERIFY(target.reports.empty());
    } else {
        QCOMPARE(target.reports.size(), 1u);
        QCOMPARE(target.reports[0], BoundsOf(inside));
    }
}

void ControlsTest::consecutiveSegmentsMeetWithoutGapOrOverlap()
{
    // A trace of a parabola's kind: one column per segment, rising steeply, then falling back.
    const std::vector<QPoint> points{{0, 30}, {1, 26}, {2, 23}, {3, 21}, {4, 20}, {5, 20}, {6, 21}, {7, 24}, {8, 29}};
    // Large enough for all points (x up to 8, y up to 30), so clipping cannot lower the count.
    RecordingBitmap target(QSize(10, 32));
    TCanvas& canvas = target.bitmap.Canvas();
    int expected = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        canvas.MoveTo(points[i - 1].x(), points[i - 1].y());
        canvas.LineTo(points[i].x(), points[i].y());
        // The segments add up to 4 + 3 + 2 + 1 + 1 + 1 + 3 + 5 = 20. If two segments shared a
        // pixel, it would be found only once in the image and the count would fall short of this
        // sum.
        expected += LineLength(points[i - 1], points[i]);
    }
    const std::vector<QPoint> drawn = PixelsOf(target.bitmap.Pixels(), clBlack);
    QCOMPARE(static_cast<int>(drawn.size()), expected);
    QVERIFY(Chained(drawn, points.front()));
    // Each point but the last starts a segment and so must be black. The last one only ends a
    // segment and must stay unpainted.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        QVERIFY(std::find(drawn.begin(), drawn.end(), points[i]) != drawn.end());
    QVERIFY(std::find(drawn.begin(), drawn.end(), points.back()) == drawn.end());
    // Nine points make eight segments and eight reports: MoveTo alone reports nothing.
    QCOMPARE(target.reports.size(), points.size() - 1);
}

void ControlsTest::fillRectExcludesRightAndBottom_data()
{
    // The two-point QRect serves only to carry four numbers, since right() and bottom() return the
    // second point as given. Its width() would count one column too many for this use.
    QTest::addColumn<QRect>("given");   // left, top, right, bottom as the call's arguments
    QTest::addColumn<QRect>("filled");  // the pixels that must change
    // Columns 2 to 4 and rows 3 to 6: 5 - 2 = 3 wide and 7 - 3 = 4 high.
    QTest::newRow("inside") << QRect(QPoint(2, 3), QPoint(5, 7)) << QRect(2, 3, 3, 4);
    QTest::newRow("whole bitmap") << QRect(QPoint(0, 0), QPoint(20, 10)) << QRect(0, 0, 20, 10);
    QTest::newRow("clipped at top left") << QRect(QPoint(-4, -2), QPoint(3, 2)) << QRect(0, 0, 3, 2);
    QTest::newRow("clipped at bottom right") << QRect(QPoint(17, 8), QPoint(40, 40)) << QRect(17, 8, 3, 2);
    // Left equals right, so there is no column to fill although the height is 3.
    QTest::newRow("empty") << QRect(QPoint(6, 6), QPoint(6, 9)) << QRect();
}

void ControlsTest::fillRectExcludesRightAndBottom()
{
    QFETCH(QRect, given);
    QFETCH(QRect, filled);
    RecordingBitmap target(QSize(20, 10));
    TCanvas& canvas = target.bitmap.Canvas();
    canvas.Brush.Color = clBlue;
    canvas.FillRect(given.left(), given.top(), given.right(), given.bottom());
    const std::vector<QPoint> blue = PixelsOf(target.bitmap.Pixels(), clBlue);
    // Count and bounds together prove a solid rectangle: 12 distinct pixels within a 3 x 4 frame
    // leave no room for a hole. For the empty row both sides are 0 and QRect().
    QCOMPARE(static_cast<int>(blue.size()), filled.width() * filled.height());
    QCOMPARE(BoundsOf(blue), filled);
    if (filled.isEmpty()) {
        QVERIFY(target.reports.empty());
    } else {
        QCOMPARE(target.reports.size(), 1u);
        QCOMPARE(target.reports[0], filled);
    }
}

void ControlsTest::bitmapHoldsEveryChangeWhenItsPixelsAreMadeLate_data()
{
    using enum BitmapStep;
    // The three sample points tell the steps apart: the line touches only the first, the red fill
    // only the second, and a whole fill all three.
    QTest::addColumn<std::vector<BitmapStep>>("steps");
    QTest::addColumn<QColor>("onLine");     // at (5, 5), on the black line from (2, 5) to (9, 5)
    QTest::addColumn<QColor>("corner");     // at (0, 9), the bottom-left pixel: the see-through colour
    QTest::addColumn<QColor>("elsewhere");  // at (15, 2)
    QTest::newRow("as made") << std::vector<BitmapStep>{} << QColor(clWhite) << QColor(clWhite) << QColor(clWhite);
    QTest::newRow("whole fill") << std::vector{FillWholeBlue} << QColor(clBlue) << QColor(clBlue) << QColor(clBlue);
    QTest::newRow("whole fill, then a line")
        << std::vector{FillWholeBlue, BlackLine} << QColor(clBlack) << QColor(clBlue) << QColor(clBlue);
    QTest::newRow("whole fill, then part of it")
        << std::vector{FillWholeBlue, FillCornerRed} << QColor(clBlue) << QColor(clRed) << QColor(clBlue);
    QTest::newRow("a line, then a whole fill")
        << std::vector{BlackLine, FillWholeBlue} << QColor(clBlue) << QColor(clBlue) << QColor(clBlue);
    // Reading first makes the pixels exist before anything is drawn; the other rows leave that to
    // the checks at the end of the test.
    QTest::newRow("whole fill after the pixels were read")
        << std::vector{ReadPixels, BlackLine, FillWholeBlue} << QColor(clBlue) << QColor(clBlue) << QColor(clBlue);
    QTest::newRow("copy of a filled bitmap")
        << std::vector{FillWholeBlue, Clone} << QColor(clBlue) << QColor(clBlue) << QColor(clBlue);
    QTest::newRow("copy, then a line on the copy")
        << std::vector{FillWholeBlue, Clone, BlackLine} << QColor(clBlack) << QColor(clBlue) << QColor(clBlue);
}

void ControlsTest::bitmapHoldsEveryChangeWhenItsPixelsAreMadeLate()
{
    QFETCH(std::vector<BitmapStep>, steps);
    QFETCH(QColor, onLine);
    QFETCH(QColor, corner);
    QFETCH(QColor, elsewhere);
    // Held by pointer so that the Clone step can put the copy in the place of the original.
    auto bitmap = std::make_unique<TBitmap>(QSize(20, 10));
    for (const BitmapStep step : steps) {
        // Fetched anew for each step, because a Clone step destroys the bitmap that an earlier
        // reference came from.
        TCanvas& canvas = bitmap->Canvas();
        switch (step) {
        case BitmapStep::FillWholeBlue:
            canvas.Brush.Color = clBlue;
            canvas.FillRect(0, 0, 20, 10);
            break;
        case BitmapStep::FillCornerRed:
            canvas.Brush.Color = clRed;
            // Covers columns 0 to 2 of rows 8 and 9, which includes the sampled corner (0, 9) but
            // neither of the other two points.
            canvas.FillRect(0, 8, 3, 10);
            break;
        case BitmapStep::BlackLine:
            canvas.MoveTo(2, 5);
            canvas.LineTo(10, 5);
            break;
        // The copy is complete before reset() deletes the original, since the argument is
        // evaluated first. The later steps and checks then work on the copy alone.
        case BitmapStep::Clone: bitmap.reset(static_cast<TBitmap*>(bitmap->Clone().release())); break;
        case BitmapStep::ReadPixels: QCOMPARE(bitmap->Pixels().size(), QSize(20, 10)); break;
        }
    }
    // The see-through colour is told the same before the pixels are made and after.
    QCOMPARE(bitmap->TransparentColor(), std::optional<QRgb>(corner.rgb()));
    QCOMPARE(bitmap->Size(), QSize(20, 10));
    const QImage& pixels = bitmap->Pixels();
    QCOMPARE(pixels.size(), QSize(20, 10));
    QCOMPARE(pixels.format(), QImage::Format_RGB32);
    QCOMPARE(pixels.pixelColor(5, 5), onLine);
    QCOMPARE(pixels.pixelColor(0, 9), corner);
    QCOMPARE(pixels.pixelColor(15, 2), elsewhere);
    QCOMPARE(bitmap->TransparentColor(), std::optional<QRgb>(corner.rgb()));
}

void ControlsTest::imageLetsItsBottomLeftColourThrough()
{
    // Differs from both blue and black, so a grabbed pixel tells whether the fill, the line or the
    // window behind is showing.
    const QColor background(10, 200, 90);
    auto window = ShownBackground(QSize(60, 40), background);
    // The window owns the control as its child, so the plain `new` needs no delete.
    auto* image = new TImage(window.get(), {.Bounds = {10, 5, 40, 30}, .Transparent = true});
    TCanvas& canvas = image->Canvas();
    QCOMPARE(image->Picture().Graphic()->Pixels().size(), QSize(40, 30));
    canvas.Brush.Color = clBlue;
    canvas.FillRect(0, 0, 40, 30);
    canvas.MoveTo(5, 10);
    canvas.LineTo(30, 10);
    QVERIFY(Expose(window.get()));
    const auto at = [&window, image](int x, int y) {
        // grab() renders the window on the spot, so each call sees the picture as it is now
        // without waiting for a paint event. Coordinates are the image's own: (20, 10) is read at
        // (30, 15) in the window.
        return window->grab().toImage().pixelColor(image->pos() + QPoint(x, y));
    };
    QCOMPARE(at(20, 10), clBlack);
    QCOMPARE(at(20, 20), background);
    QCOMPARE(at(0, 29), background);

    // The bottom-left pixel turns black: black is now the see-through colour and the blue shows.
    canvas.MoveTo(0, 29);
    // The end is left out, so this draws the single pixel (0, 29). The long black line is not
    // touched, yet it vanishes because its colour is now the see-through one.
    canvas.LineTo(1, 29);
    QCOMPARE(at(20, 10), background);
    QCOMPARE(at(0, 29), background);
    QCOMPARE(at(20, 20), clBlue);

    // Back to blue there: the first rule holds again, taken afresh.
    canvas.FillRect(0, 29, 1, 30);
    QCOMPARE(at(20, 10), clBlack);
    QCOMPARE(at(20, 20), background);

    image->SetTransparent(false);
    QCOMPARE(at(20, 20), clBlue);
    QCOMPARE(at(0, 29), clBlue);
}

void ControlsTest::imageShowsWhatChangedWhileItWasNotShown()
{
    const QColor background(10, 200, 90);
    auto window = ShownBackground(QSize(60, 40), background);
    auto* image = new TImage(window.get(), {.Bounds = {10, 5, 40, 30}, .Transparent = true});
    TCanvas& canvas = image->Canvas();
    canvas.Brush.Color = clBlue;
    canvas.FillRect(0, 0, 40, 30);
    canvas.MoveTo(5, 10);
    canvas.LineTo(30, 10);
    const auto at = [&window, image](int x, int y) {
        return window->grab().toImage().pixelColor(image->pos() + QPoint(x, y));
    };
    // Shown and grabbed once before hiding, so that the image has already been painted and the
    // later lines must be added to what was shown then.
    QVERIFY(Expose(window.get()));
    QCOMPARE(at(20, 10), clBlack);
    QCOMPARE(at(20, 20), background);

    // Drawn on while hidden, as the overlay is while another page is shown: every line shows on the next paint.
    window->hide();
    // Neither new line touches the bottom-left pixel, so blue stays the see-through colour.
    canvas.MoveTo(5, 20);
    canvas.LineTo(30, 20);
    canvas.MoveTo(35, 2);
    canvas.LineTo(35, 28);
    QVERIFY(Expose(window.get()));
    QCOMPARE(at(20, 10), clBlack);
    QCOMPARE(at(20, 20), clBlack);
    QCOMPARE(at(35, 15), clBlack);
    // Lies between the two horizontal lines: the rest of the picture must not have turned opaque.
    QCOMPARE(at(20, 15), background);
}

void ControlsTest::imageRepaintsOnlyTheChangedRectangle()
{
    auto window = ShownBackground(QSize(1020, 520), Qt::white);
    auto* image = new TImage(window.get(), {.Bounds = {10, 10, 1000, 500}, .Transparent = true});
    image->Canvas().Brush.Color = clBlue;
    image->Canvas().FillRect(0, 0, 1000, 500);
    QVERIFY(Expose(window.get()));
    // Installed after the window is exposed; the short wait lets paints still due from showing it
    // arrive, and the list is then emptied so that only the lines' paints are judged.
    PaintRecorder paints(image);
    QTest::qWait(50);
    paints.rects.clear();

    // Each QRect carries a line's start and end, not an area: in the first one the end lies above
    // the start. They draw 3 and 4 pixels.
    const QRect segments[] = {{QPoint(100, 200), QPoint(101, 197)}, {QPoint(600, 40), QPoint(604, 41)}};
    for (const QRect& segment : segments) {
        image->Canvas().MoveTo(segment.left(), segment.top());
        image->Canvas().LineTo(segment.right(), segment.bottom());
        // Delivers the repaint that the line has asked for; without it the list would still be
        // empty at the check.
        QCoreApplication::processEvents();
        QVERIFY2(!paints.rects.empty(), "the change was never painted");
        // Put the right way round, since intersects() is to work on a real area.
        const QRect touched = QRect(segment.topLeft(), segment.bottomRight()).normalized();
        // At most 64 pixels, of the control's 500,000, and no farther than one pixel from the
        // line. The margin leaves room for a slightly widened repaint but not for one of the whole
        // control.
        for (const QRect& painted : paints.rects)
            QVERIFY2(painted.width() * painted.height() <= 64 && painted.intersects(touched.adjusted(-1, -1, 1, 1)),
                     qPrintable(QString("painted %1,%2 %3x%4")
                                    .arg(painted.x())
                                    .arg(painted.y())
                                    .arg(painted.width())
                                    .arg(painted.height())));
        paints.rects.clear();
    }
}

void ControlsTest::radioGroupRunsOnClickOnlyForANewChoice()
{
    auto window = ShownBackground(QSize(200, 200), Qt::white);
    auto* group = new TRadioGroup(window.get(),
                                  {.Bounds = {5, 5, 185, 169}, .Caption = "group", .Items = {"a", "b", "c", "d", "e"}});
    std::vector<int> clicks;
    // Stores the index as read inside the callback, so the lists below also prove that the new
    // choice is in place before OnClick runs. A failed QCOMPARE here leaves only the lambda, but
    // still marks the test as failed.
    group->OnClick = [&clicks, group](QObject* sender) {
        QCOMPARE(sender, group);
        clicks.push_back(group->ItemIndex());
    };
    QVERIFY(Expose(window.get()));
    QCOMPARE(group->ItemIndex(), -1);
    QCOMPARE(group->ItemCount(), 5);
    const auto click = [group](int index) {
        QRadioButton* item = group->Item(index);
        // Aims near the left edge, at the button's indicator: a radio button does not take clicks
        // in the empty space beyond its text.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    };
    click(2);
    QCOMPARE(clicks, std::vector<int>({2}));
    // The chosen item is clicked again: the list must stay at one entry.
    click(2);
    QCOMPARE(clicks, std::vector<int>({2}));
    click(4);
    QCOMPARE(clicks, std::vector<int>({2, 4}));
    QVERIFY(group->Item(4)->isChecked());

    // Clearing from code must uncheck all items without running OnClick, so the count stays at 2.
    group->SetItemIndex(-1);
    QCOMPARE(group->ItemIndex(), -1);
    for (int index = 0; index < 5; ++index)
        QVERIFY(!group->Item(index)->isChecked());
    QCOMPARE(clicks.size(), 2u);
    // After clearing, the formerly chosen item is a new choice again.
    click(4);
    QCOMPARE(clicks, std::vector<int>({2, 4, 4}));
}

void ControlsTest::radioGroupArrowKeysChoose_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // Keys travel as int, the column's type, and are turned back into Qt::Key when sent. The four
    // rows stay within items 0 to 4; what happens past either end is not covered.
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("up") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("down from the top") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("up from the bottom") << 4 << int(Qt::Key_Up) << 3;
}

void ControlsTest::radioGroupArrowKeysChoose()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    auto window = ShownBackground(QSize(200, 200), Qt::white);
    auto* group = new TRadioGroup(window.get(),
                                  {.Bounds = {5, 5, 185, 169}, .Caption = "group", .Items = {"a", "b", "c", "d", "e"}});
    std::vector<int> clicks;
    group->OnClick = [&clicks, group](QObject*) { clicks.push_back(group->ItemIndex()); };
    QVERIFY(Expose(window.get()));
    QRadioButton* start = group->Item(from);
    // Choosing by mouse makes `from` the current item, which the arrow key then moves on from.
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(8, start->height() / 2));
    window->activateWindow();
    start->setFocus();
    // Focus may arrive only after some events have been handled, so this waits for it; a key sent
    // earlier could miss the group.
    QTRY_COMPARE(QApplication::focusWidget(), start);
    // Drops the entry left by the mouse click, so that the last check sees just the one run caused
    // by the key.
    clicks.clear();
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(group->ItemIndex(), to);
    QVERIFY(group->Item(to)->isChecked());
    QCOMPARE(clicks, std::vector<int>({to}));
}

void ControlsTest::editKeyPress_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // What the handler was given, before it changed anything: swallowed and replaced characters
    // appear here as they came in.
    QTest::addColumn<QString>("seen");
    QTest::addColumn<bool>("committed");  // by an input method, all at once, instead of typed key by key
    // The handler swallows 'x', replaces '.' by ',' and lets everything else through.
    for (const bool committed : {false, true}) {
        const char* route = committed ? "committed" : "typed";
        QTest::addRow("passed through, %s", route) << "" << 0 << 0 << "a1 -"
                                                   << "a1 -"
                                                   << "a1 -" << committed;
        // The caret is after "ab"; both x are dropped and only c gets in.
        QTest::addRow("swallowed, %s", route) << "ab" << 2 << 0 << "xcx"
                                              << "abc"
                                              << "xcx" << committed;
        QTest::addRow("replaced at the caret, %s", route) << "12" << 1 << 0 << "."
                                                          << "1,2"
                                                          << "." << committed;
        // The selection is ",5", so the replacement comma takes the place of both characters:
        // "8,57" becomes "8,7".
        QTest::addRow("replaced over a selection, %s", route) << "8,57" << 1 << 2 << "."
                                                              << "8,7"
                                                              << "." << committed;
        // A swallowed character must not delete the selected text either.
        QTest::addRow("swallowed over a selection, %s", route) << "8,57" << 1 << 2 << "x"
                                                               << "8,57"
                                                               << "x" << committed;
    }
    QTest::newRow("Cyrillic and accented letters, committed") << "" << 0 << 0 << "дé.x"
                                                              << "дé,"
                                                              << "дé.x" << true;
}

void ControlsTest::editKeyPress()
{
    QFETCH(QString, before);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, seen);
    QFETCH(bool, committed);
    auto window = ShownBackground(QSize(200, 60), Qt::white);
    auto* edit = new TEdit(window.get(), {.Bounds = {5, 5, 150, 33}});
    QString handed;
    // The key comes by reference: writing another character replaces it and writing 0 swallows it.
    // It is recorded first, so `handed` holds the original.
    edit->OnKeyPress = [&handed, edit](QObject* sender, char32_t& key) {
        QCOMPARE(sender, edit);
        handed += QString::fromUcs4(&key, 1);
        if (key == U'x')
            key = 0;
        else if (key == U'.')
            key = U',';
    };
    edit->setText(before);
    // A length of 0 selects nothing and just places the caret at selectFrom.
    edit->setSelection(selectFrom, selectLength);
    if (committed) {
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        // Delivered at once, so the text can be checked right after.
        QCoreApplication::sendEvent(edit, &commit);
    } else {
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(edit->text(), after);
    QCOMPARE(handed, seen);

    // Backspace reaches the handler as code 8 and then the entry.
    handed.clear();
    // Puts the caret at the end and drops any selection, such as the one that a swallowed key left
    // standing. Backspace then removes exactly one character; this needs a non-empty `after` in
    // each row.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(handed, QString(QChar(8)));
    QCOMPARE(edit->text(), after.chopped(1));
}

void ControlsTest::editCtrlVBypassesKeyPress()
{
    auto window = ShownBackground(QSize(200, 60), Qt::white);
    auto* edit = new TEdit(window.get(), {.Bounds = {5, 5, 150, 33}});
    int handed = 0;
    // Swallows whatever it is given, so text can get into the entry only by a way that does not
    // pass here.
    edit->OnKeyPress = [&handed](QObject*, char32_t& key) {
        ++handed;
        key = 0;
    };
    QGuiApplication::clipboard()->setText("x.1,2");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("x.1,2"));
    QCOMPARE(handed, 0);
    // Shows that the handler was in place all along: a typed key does reach it, and is swallowed.
    QTest::keyClicks(edit, "9");
    QCOMPARE(handed, 1);
    QCOMPARE(edit->text(), QStringLiteral("x.1,2"));
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// after it because the classes with Q_OBJECT are defined in a .cpp.
QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
