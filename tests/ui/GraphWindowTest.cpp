// The graph window: its geometry, the pictures it draws (read back pixel by pixel), the
// strip's hit zones, Save and Print, the launchers' checks and captions, and whole runs.
//
// Most tests activate the window without running the event loop: activation draws the
// picture and starts the engine, whose first hand-over then waits, so nothing but the test
// draws on the picture; the window's end releases the worker.
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <thread>

#include "GraphWindowSupport.h"
#include "conditions/Calculators.h"
#include "platform/TIniFile.h"
#include "simulation/GraphGeometry.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetCharts.h"

namespace
{

using namespace Pixels;

// Runs `launch`; if it opens a graph window, `act` gets it (and must see that it closes), and
// the call returns once the window is gone.
struct Opened {
    // Stays false when the launcher refuses, which is how the refusal test tells that no window
    // came up.
    bool Shown = false;
    QString Caption;
    // -1 is no graph mode, so a window that was not seen cannot pass for mode 0.
    int Mode = -1;
    bool Modal = false;
};
// Finds the window on one of two paths. A modal window keeps launch() inside its own event loop,
// where the timer catches it; a window that is not modal is still open when launch() returns and
// is looked up afterwards. Without an `act`, the window is closed at once.
Opened Launch(
    TForm1& form, const std::function<void()>& launch,
    const std::function<void(TForm2&)>& act = [](TForm2& w) { w.done(0); })
{
    Opened seen;
    // The properties are copied before `act` runs, because `act` may close the window and they
    // could not be read after that.
    auto take = [&](TForm2& window) {
        seen.Shown = true;
        seen.Caption = window.windowTitle();
        seen.Mode = static_cast<int>(window.GraphMode());
        seen.Modal = window.isModal();
        act(window);
    };
    // The report's window is modal: the launcher runs its loop, where a timer finds it.
    QTimer timer;
    // An interval of 0 fires whenever the event loop has nothing else to do, so the window is
    // found as soon as it is visible.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* window = form.findChild<TForm2*>();
        if (window == nullptr || !window->isVisible())
            return;
        // Stopped before `act`, which may run events itself; a further tick would otherwise hand
        // it the same window again.
        timer.stop();
        take(*window);
    });
    timer.start();
    launch();
    // A launcher that returned without running events leaves the timer active. It has to stop
    // here, or the wait below would let it take the window a second time.
    timer.stop();
    // The graphs are windows of their own: the launcher returns with the window open.
    QPointer<TForm2> open = form.findChild<TForm2*>();
    // Shown is already true when the modal path handled the window, so `act` runs once at most.
    if (!seen.Shown && open && open->isVisible()) {
        take(*open);
        // The QPointer turns null when the window is destroyed, not merely hidden. The wait runs
        // the event loop that a deferred deletion needs, and gives up after two minutes with a
        // warning.
        if (!QTest::qWaitFor([&] { return open.isNull(); }, 120000))
            qWarning("the graph window did not close");
    }
    return seen;
}

} // namespace

// Runs the launcher a data row names: a menu key, the losing-streak item or a tree node.
static void RunLauncher(TForm1& form, const QString& launch)
{
    // Calls the form's handlers directly, so neither focus nor a visible main window is needed.
    // F5, F6 and F7 map to modes 1, 2 and 0. A name that matches none of the tests, such as "tree
    // 2", falls through to graph node 2.
    if (launch == QStringLiteral("F5"))
        form.JikyuMenuClick(1);
    else if (launch == QStringLiteral("F6"))
        form.JikyuMenuClick(2);
    else if (launch == QStringLiteral("F7"))
        form.JikyuMenuClick(0);
    else if (launch == QStringLiteral("G3"))
        form.Graph3MenuClick();
    else
        form.OpenGraphNode(launch == QStringLiteral("tree 1") ? 1 : 2);
}

// QTest calls a slot once for each row that its _data partner adds, and a slot without a partner
// once. The tests build their own host, settings copy and window, so they do not depend on each
// other's order.
class GraphWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void Geometry_data();
    void Geometry();
    void WindowSize_data();
    void WindowSize();
    void WageGrid();
    void PlottedPoints();
    void WageScaleFitsThePoints_data();
    void WageScaleFitsThePoints();
    void LargeFontInSmallWindow();
    void HamariCurveStartsAtHundredPercent();
    void HamariLabelsAtLargeFont();
    void ProgressDisc();
    void StripHitZones_data();
    void StripHitZones();
    void CancelAndEscFromTheFirstMoment_data();
    void CancelAndEscFromTheFirstMoment();
    void KeyboardSaveAndPrint_data();
    void KeyboardSaveAndPrint();
    void SaveAndPrintWaitForTheRun();
    void SaveWritesPngOrBitmap_data();
    void SaveWritesPngOrBitmap();
    void SaveFailureIsReported();
    void PrintScalesPictureOntoLandscapePage();
    void PrintWithoutPrinterWritesPdf();
    void PrintToPdf();
    void SimulationThreadsSetting_data();
    void SimulationThreadsSetting();
    void LauncherRefusals_data();
    void LauncherRefusals();
    void LauncherCaptions_data();
    void LauncherCaptions();
    void TreeNodeRoundsSennenFirst();
    void Mode0EndsWithReportInList();
    void RunWithoutWageSaysWhy_data();
    void RunWithoutWageSaysWhy();
    void Mode0WithoutPassClosesAfterItsMessage();
    void Mode1RunDrawsNinePoints();
    void RiskOfADayAtTheOwnPass();
    void Mode2StopsAtClosingTime();
};

// The expected margins grow by 4 pixels for each point above font size 9: size 16 gives (16 - 9) *
// 4 = 28, and size 8 gives -4. A negative margin is a valid result.
void GraphWindowTest::Geometry_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("margin");
    QTest::newRow("font 9") << 9 << 0;
    QTest::newRow("font 16") << 16 << 28;
    QTest::newRow("font 8") << 8 << -4;
}

void GraphWindowTest::Geometry()
{
    QFETCH(int, fontSize);
    QFETCH(int, margin);
    // Only the margin differs between the rows; the plot and its steps come from the 500 x 400
    // picture alone. The plot height is 400 - 45 = 355, and the vertical step is (355 - 10) / 7 =
    // 49 in whole pixels.
    GraphGeometry g = MakeGraphGeometry(500, 400, fontSize);
    QCOMPARE(g.GraphMargin, margin);
    QCOMPARE(g.PlotWidth, 460);
    QCOMPARE(g.PlotHeight, 355);
    QCOMPARE(g.GridStepX, 51);
    QCOMPARE(g.GridStepY, 49);
    QCOMPARE(g.HamariStepY, 32);
    QCOMPARE(g.HamariStepX, 41);
}

// Mode 0 takes 40 % of the screen whatever the size setting says. The other modes take the setting
// as twelfths of the screen, kept between 240 x 160 and the full screen.
void GraphWindowTest::WindowSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("graphSize");
    QTest::addColumn<QSize>("expected");
    // The scripted screen is 1280 × 1024.
    QTest::newRow("mode 0: 40 %") << 0 << 10 << QSize(512, 409);
    QTest::newRow("size 6: half") << 1 << 6 << QSize(640, 512);
    // 1280 * 7 / 12 is 746.67 and 1024 * 7 / 12 is 597.33; both are cut off, not rounded up.
    QTest::newRow("size 7") << 3 << 7 << QSize(746, 597);
    QTest::newRow("size 0 from a hand-edited file") << 1 << 0 << QSize(240, 160);
    // 40 twelfths would be more than three screens wide, so the full screen is the limit.
    QTest::newRow("size 40 from a hand-edited file") << 2 << 40 << QSize(1280, 1024);
}

void GraphWindowTest::WindowSize()
{
    QFETCH(int, mode);
    QFETCH(int, graphSize);
    QFETCH(QSize, expected);
    ScopedScriptedUi ui;
    TGraphHost host;
    // The window takes its mode and size when it is constructed, so both must be set on the form
    // before that.
    host.Form->SetGraphMode(static_cast<GraphMode>(mode));
    host.Form->SetGraphSize(graphSize);
    TForm2 w(host.Form.get());
    QCOMPARE(w.size(), expected);
    // The picture fills the client width and leaves the strip and a gap above it.
    QCOMPARE(w.Controls().timeImage->height(), 20);
    // The picture must match its widget pixel for pixel, because the tests here use widget
    // positions and picture positions as one and the same.
    QCOMPARE(w.Controls().GraphImage->Picture.width(), w.Controls().GraphImage->width());
    QCOMPARE(w.Controls().GraphImage->Picture.height(), expected.height() - 4 - 35);
    // QRect::bottom() is top + height - 1, so two rows stay free below the picture. In a window
    // 512 high, its last row is 509.
    QCOMPARE(w.Controls().GraphImage->geometry().bottom(), expected.height() - 3);
}

void GraphWindowTest::WageGrid()
{
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    const QImage& image = w.Controls().GraphImage->Picture;
    const GraphGeometry& g = w.Geometry();
    const int m = g.GraphMargin, h = g.PlotHeight;
    // By the 4 pixels per point of the geometry rows, this margin belongs to font size 10. The
    // positions below add the margin instead of assuming it is zero.
    QCOMPARE(w.Geometry().GraphMargin, 4);
    QCOMPARE(w.Geometry().GridStepY, (image.height() - 45 - 10) / 7);

    QCOMPARE(At(image, m + 60, WageGridY(g, 0)), QColor(Qt::black)); // 4000 yen
    QCOMPARE(At(image, m + 60, WageGridY(g, 1)), Gray);
    QCOMPARE(At(image, m + 60, WageGridY(g, 4)), QColor(Qt::red)); // 0 yen
    QCOMPARE(At(image, m + 60, WageGridY(g, 7)), Gray);            // -3000 yen
    // Five pixels below a horizontal line, so the colour read here is that of the vertical axis
    // and not of a crossing. The next check does the same for a pass line.
    QCOMPARE(At(image, m + 50, WageGridY(g, 2) + 5), QColor(Qt::black));
    QCOMPARE(At(image, PassGridX(g, 3), WageGridY(g, 2) + 5), Gray);
    QCOMPARE(At(image, m + 100, h), Navy);               // bottom axis
    QCOMPARE(At(image, g.PlotRight() + 2, h / 2), Navy); // right axis
    // Inside the plot white, outside it the button face.
    QCOMPARE(At(image, PassGridX(g, 1) + g.GridStepX / 2, WageGridY(g, 2) + g.GridStepY / 2),
             QColor(Qt::white));
    // Samples outside the plot on the left and on the right, where the background must not have
    // been painted white.
    QCOMPARE(At(image, 3, 3), Face);
    QCOMPARE(At(image, g.PlotRight() + 10, h / 2), Face);
    // The title's blue text at the top left of the plot.
    QVERIFY(AnyIn(image, QRect(m + 55, 13, 200, 16),
                  [](const QColor& c) { return c.blue() > 150 && c.red() < 110; }));
    // The strip: blue, the number of days in yellow, no Save yet.
    const QImage& strip = w.Controls().timeImage->Picture;
    QCOMPARE(At(strip, 50, 1), QColor(Qt::blue));
    QVERIFY(AnyIn(strip, QRect(26, 3, 30, 14), Yellowish));
    QVERIFY(AnyIn(strip, QRect(120, 3, 40, 14), Yellowish));
    QVERIFY(!AnyIn(strip, QRect(60, 3, 25, 14), Yellowish));
}

// Feeds points to the window's own slot in place of the engine. The engine is waiting for its
// first hand-over, so the pixels read back come from these calls alone.
void GraphWindowTest::PlottedPoints()
{
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    const QImage& image = w.Controls().GraphImage->Picture;
    const int sx = w.Geometry().GridStepX, sy = w.Geometry().GridStepY,
              m = w.Geometry().GraphMargin;

    // The last three arguments say whether there is a previous point and where it lies; the
    // segment is drawn from there. With `false`, the two coordinates are placeholders.
    PassPoint p0 = MakePassPoint(0, 1000, sx, sy, m, false, 0, 0);
    w.PointPlotted(p0);
    QCOMPARE(CountColor(image, Lime), 0); // the first point draws no line

    PassPoint p1 = MakePassPoint(1, 2000, sx, sy, m, true, p0.X, p0.Y);
    w.PointPlotted(p1);
    QCOMPARE(At(image, p1.X, p1.Y), Lime);
    QCOMPARE(At(image, (p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2), Lime);
    // Two pixels right and three down of the segment's middle, a darker line accompanies the lime
    // one.
    QCOMPARE(At(image, (p0.X + p1.X) / 2 + 2, (p0.Y + p1.Y) / 2 + 3), Green);

    // A loss is labelled in red below its point.
    PassPoint p2 = MakePassPoint(2, -500, sx, sy, m, true, p1.X, p1.Y);
    w.PointPlotted(p2);
    QVERIFY(AnyIn(image, QRect(p2.LabelX, p2.LabelY, 40, 14), Reddish));
    // The profit's label must not be red, which shows that the colour depends on the wage's sign
    // and not on the label's place.
    QVERIFY(!AnyIn(image, QRect(p1.LabelX, p1.LabelY, 40, 14), Reddish));

    // A wage far below the grid keeps its label above the bottom axis.
    PassPoint low = MakePassPoint(8, -3500, sx, sy, m, false, 0, 0);
    w.PointPlotted(low);
    QCOMPARE(At(image, 100, w.Geometry().PlotHeight), Navy);
    // Looks at the three rows around the bottom axis under the label. White pixels there would
    // mean that the label's background had wiped out part of the axis.
    QVERIFY(!AnyIn(image, QRect(low.LabelX, w.Geometry().PlotHeight - 1, 60, 3),
                   [](const QColor& c) { return c == QColor(Qt::white); }));
}

// The scale starts at 4000 to -3000 and widens in whole thousands on the side that needs it:
// 7000.5 raises the top to 8000, and -3000.5 lowers the bottom to -4000. Every row needs at least
// two wages, because the test also reads wages[1].
void GraphWindowTest::WageScaleFitsThePoints_data()
{
    QTest::addColumn<QList<double>>("wages");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("all inside") << QList<double>{3999.9, -2999.9, 0} << 4000 << -3000;
    // Values exactly on the limits do not widen the scale.
    QTest::newRow("on the edges") << QList<double>{4000, -3000} << 4000 << -3000;
    QTest::newRow("above") << QList<double>{1200, 7000.5} << 8000 << -3000;
    QTest::newRow("below") << QList<double>{-3000.5, 500} << 4000 << -4000;
    // Exact thousands are not pushed on to the next one. This scale has 12 + 9 = 21 units, against
    // 7 at the start.
    QTest::newRow("both ways") << QList<double>{-9000, 12000} << 12000 << -9000;
}

void GraphWindowTest::WageScaleFitsThePoints()
{
    QFETCH(QList<double>, wages);
    QFETCH(int, top);
    QFETCH(int, bottom);
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    const QImage& image = w.Controls().GraphImage->Picture;
    const GraphGeometry& g = w.Geometry();
    // Checked before any point is plotted, since the rows that stay inside rely on this starting
    // scale.
    QVERIFY(w.Scale().Fixed());
    bool hasPrevious = false;
    int prevX = 0, prevY = 0;
    for (int i = 0; i < wages.size(); ++i) {
        // The points are built for the fixed scale, as the engine builds them. Fitting them to a
        // wider scale is the window's job, which is what this test examines.
        PassPoint p = MakePassPoint(i, wages[i], g.GridStepX, g.GridStepY, g.GraphMargin,
                                    hasPrevious, prevX, prevY);
        w.PointPlotted(p);
        hasPrevious = true;
        // The previous position is carried in the fixed scale's coordinates too, even after the
        // window has widened its own scale.
        prevX = p.X;
        prevY = p.Y;
    }
    const WageScale& scale = w.Scale();
    QCOMPARE(scale.Top, top);
    QCOMPARE(scale.Bottom, bottom);
    // Every point lies on its line of the scale, between the top and the bottom grid lines.
    for (int i = 0; i < wages.size(); ++i) {
        // Recomputes the place on the final scale. A point plotted before the scale widened must
        // have moved there as well, so the earlier lines have to be redrawn. The previous position
        // is given as 0, 0 because only X and Y are read.
        PassPoint p = MakeWagePoint(g, scale, i, wages[i], i > 0, 0, 0);
        // Y grows downwards, so the top grid line has the smallest value and line Units() the
        // largest.
        QVERIFY(p.Y >= WageGridY(g, 0, scale) && p.Y <= WageGridY(g, scale.Units(), scale));
        if (i > 0)
            QCOMPARE(At(image, p.X, p.Y), Lime);
    }
    // The fixed scale's points are the engine's own.
    if (scale.Fixed())
        QCOMPARE(MakeWagePoint(g, scale, 1, wages[1], true, 0, 0).Y,
                 MakePassPoint(1, wages[1], g.GridStepX, g.GridStepY, g.GraphMargin, true, 0, 0).Y);
    // The top and bottom lines, and the zero line in red.
    QCOMPARE(At(image, g.GraphMargin + 60, WageGridY(g, 0, scale)), QColor(Qt::black));
    // The zero line's index is the number of thousands above it: 4 on the starting scale, 8 when
    // the top is 8000.
    QCOMPARE(At(image, g.GraphMargin + 60, WageGridY(g, (scale.Top) / 1000, scale)),
             QColor(Qt::red));
    // Nothing of the curve outside the plot.
    for (int y = 0; y < image.height(); ++y) {
        // Leaves out the plot with a small allowance, 2 rows above and 4 below, for the width of
        // the lime line and the green one that runs lower. In all other rows a curve colour is an
        // error, and its position is reported.
        if (y >= WageGridY(g, 0, scale) - 2 && y <= WageGridY(g, scale.Units(), scale) + 4)
            continue;
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(At(image, x, y) != Lime && At(image, x, y) != Green,
                     qPrintable(QStringLiteral("line at %1,%2").arg(x).arg(y)));
    }
}

void GraphWindowTest::LargeFontInSmallWindow()
{
    TGraphWindowFixture f(1, false);
    f.Host.Form->ApplyFontSize(20);
    f.Host.Form->SetGraphSize(4);
    // The fixture has already built a window with the old font and size. It is replaced after the
    // settings change, and activated only then, so that everything is laid out with the new
    // values.
    f.Window = std::make_unique<TForm2>(f.Host.Form.get());
    f.Activate();
    TForm2& w = f.W();
    const QImage& image = w.Controls().GraphImage->Picture;
    const GraphGeometry& g = w.Geometry();
    // The text is antialiased, so its edge pixels vary in shade. The two tests accept a range of
    // colour instead of one exact value.
    auto blue = [](const QColor& c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; };
    auto purple = [](const QColor& c) {
        return c.red() > 90 && c.blue() > 90 && c.green() < 60 && c.red() < 200;
    };
    // The title ends inside the plot and the legend starts inside it.
    QVERIFY(AnyIn(image, QRect(g.GraphMargin + 55, 13, 100, 30), blue));
    // The rectangle reaches past the picture's right edge on purpose; AnyIn cuts it to the
    // picture.
    QVERIFY(!AnyIn(image, QRect(g.PlotRight() + 4, 13, image.width(), 30), blue));
    QVERIFY(!AnyIn(image, QRect(0, 0, g.PlotLeft(), image.height()), purple));
    // Nine labels of about 60 pixels do not fit 41 pixels apart: every other one is written.
    QCOMPARE(g.GridStepX, 41);
    // One step of 41 pixels is less than the 62 a label needs, while two steps give 82, so every
    // second label fits.
    QCOMPARE(LabelEvery(g.GridStepX, 62), 2);
    QVERIFY(AnyIn(image, QRect(PassGridX(g, 2) - 5, g.PlotHeight + 5, 20, 20),
                  [](const QColor& c) { return c.value() < 100; }));
    // Starts 16 pixels right of pass 1's line and looks below the axis, where that pass's label
    // would have left dark pixels.
    QVERIFY(!AnyIn(image, QRect(PassGridX(g, 1) + 16, g.PlotHeight + 5, 15, 25),
                   [](const QColor& c) { return c.value() < 100; }));
    // The units are written, inside the picture.
    QVERIFY(AnyIn(image, QRect(8, g.PlotHeight + 20, 30, image.height()),
                  [](const QColor& c) { return c.value() < 100; }));
}

void GraphWindowTest::HamariCurveStartsAtHundredPercent()
{
    TGraphWindowFixture f(3);
    TForm2& w = f.W();
    // Mode 3 is computed during activation and has no engine, so the graph is complete without an
    // event loop. Other tests use this mode when they need Save and Print to work at once.
    QVERIFY(w.GraphDone());
    QVERIFY(w.Engine() == nullptr);
    const QImage& image = w.Controls().GraphImage->Picture;
    const GraphGeometry& g = w.Geometry();
    const int m = g.GraphMargin;

    HamariPoint start = MakeHamariPoint(g, 0, 1.0);
    QCOMPARE(start.Y, HamariGridY(g, 1));
    QCOMPARE(At(image, m + 50, start.Y), QColor(Qt::red));
    // The expected height comes from the calculator for the host's own machine, so the check holds
    // for whatever probability the sample file gives.
    double p = LosingStreakProbability(f.Host.Lib().CurrentMachine(), 0, 100).Probability;
    HamariPoint first = MakeHamariPoint(g, 1, p);
    QCOMPARE(At(image, first.X, first.Y), QColor(Qt::red));
    QCOMPARE(At(image, m + 60, HamariGridY(g, 0)), QColor(Qt::black));
    // In this mode the bottom axis lies 12 pixels lower than in the wage graph, where it is at
    // PlotHeight itself.
    QCOMPARE(At(image, m + 100, g.PlotHeight + 12), Navy);
    // The strip offers Save and Print at once.
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(60, 3, 25, 14), Yellowish));
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(90, 3, 25, 14), Yellowish));
}

void GraphWindowTest::HamariLabelsAtLargeFont()
{
    // At this size "1000", kept inside the picture, would end up against "900".
    TGraphWindowFixture f(3, false);
    f.Host.Form->ApplyFontSize(16);
    f.Host.Form->SetGraphSize(7);
    // The window is rebuilt after the font and size are set, because construction is when it reads
    // them.
    f.Window = std::make_unique<TForm2>(f.Host.Form.get());
    f.Activate();
    const QImage& image = f.W().Controls().GraphImage->Picture;
    const GraphGeometry& g = f.W().Geometry();
    auto dark = [](const QColor& c) { return c.value() < 100; };
    const int row = g.PlotHeight + 17;
    QVERIFY(AnyIn(image, QRect(HamariGridX(g, 9) - 5, row, 20, 12), dark));
    QVERIFY(!AnyIn(image, QRect(image.width() - 12, row, 12, 12), dark));
}

void GraphWindowTest::ProgressDisc()
{
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    // These four variables carry the disc's state from one step to the next: AdvanceProgress
    // updates them, and the loop below goes on from where the first call left them.
    double angle = 0;
    int ticks = 0;
    Rgb a = Colors::ButtonFace, b = Colors::Blue;

    // The first step: the pie runs counter-clockwise from the top round to the hand just
    // right of the top, leaving a thin wedge of the disc colour.
    w.ProgressDrawn(AdvanceProgress(angle, ticks, a, b));
    // Refers to the widget's own picture, so the reads after the loop see the later steps and not
    // a copy of the first.
    const QImage& strip = w.Controls().timeImage->Picture;
    QCOMPARE(At(strip, 10, 16), QColor(Qt::blue));
    QCOMPARE(At(strip, 3, 10), QColor(Qt::blue));
    QCOMPARE(At(strip, 10, 3), Face);

    // The 20th step swaps the colours and covers all but a sliver at the top with the button
    // face: nothing of the blue steps before it may stay standing on the rim.
    for (int step = 2; step <= 20; ++step)
        w.ProgressDrawn(AdvanceProgress(angle, ticks, a, b));
    // Starts at row 5 to leave out the sliver at the top, then covers the full 20-pixel width, rim
    // included.
    for (int y = 5; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QVERIFY2(At(strip, x, y) == Face, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

// The last rows probe the limits. A press at x = 60 does not count as Save, nor one at x = 160 as
// Cancel, and y = 2 and y = 18 are both outside Cancel's height.
void GraphWindowTest::StripHitZones_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Save") << 70 << 10 << "save";
    QTest::newRow("Print") << 100 << 10 << "print";
    QTest::newRow("Cancel") << 140 << 10 << "close";
    QTest::newRow("between Save and Print") << 87 << 10 << "";
    QTest::newRow("between Print and Cancel") << 117 << 10 << "";
    QTest::newRow("the days") << 40 << 10 << "";
    QTest::newRow("Save's left edge") << 60 << 10 << "";
    QTest::newRow("Cancel's right edge") << 160 << 10 << "";
    QTest::newRow("above Cancel") << 140 << 2 << "";
    QTest::newRow("below Cancel") << 140 << 18 << "";
    // The graph of mode 3 comes from no simulation run, so there is no daily result to open.
    QTest::newRow("Risk without a run") << 175 << 10 << "";
}

void GraphWindowTest::StripHitZones()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, effect);
    // Mode 3 is complete at once, so each zone is live and a press without effect is due to its
    // position, not to a graph still being drawn.
    TGraphWindowFixture f(3);
    TForm2& w = f.W();
    QSignalSpy finished(&w, &QDialog::finished);
    QTest::mouseClick(w.Controls().timeImage, Qt::LeftButton, {}, QPoint(x, y));
    // The bool becomes a count: one dialog for Save or Print, none for the other places. No answer
    // is queued, so the dialog is recorded and nothing is written.
    QCOMPARE(f.Ui.Services.Dialogs.size(),
             size_t(effect == QStringLiteral("save") || effect == QStringLiteral("print")));
    if (effect == QStringLiteral("print")) // no printer installed: a PDF file is asked for
        QCOMPARE(f.Ui.Services.Dialogs[0].DefaultExt, QStringLiteral("pdf"));
    QCOMPARE(finished.size(), int(effect == QStringLiteral("close")));
}

void GraphWindowTest::CancelAndEscFromTheFirstMoment_data()
{
    QTest::addColumn<bool>("esc");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

void GraphWindowTest::CancelAndEscFromTheFirstMoment()
{
    QFETCH(bool, esc);
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    // The spy has to be connected before the press, because the window finishes within that call.
    QSignalSpy finished(&w, &QDialog::finished);
    double angle = 0;
    int ticks = 0;
    Rgb a = Colors::ButtonFace, b = Colors::Blue;
    // The run's first step, with the disc's hand at the top.
    w.ProgressDrawn(AdvanceProgress(angle, ticks, a, b));
    if (esc)
        PressEsc(w);
    else
        PressCancel(w);
    // Closing must also tell the engine to stop, or the worker would go on with a run whose window
    // is gone.
    QVERIFY(w.Engine()->Terminated());
    // One signal, so the press closes the window once. Cancel and Esc both end with Accepted,
    // which means the result code does not tell a cancelled run from another.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

void GraphWindowTest::KeyboardSaveAndPrint_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("questions");
    QTest::newRow("Ctrl+S, graph complete") << 3 << int(Qt::Key_S) << 1 << 0;
    QTest::newRow("Ctrl+P, graph complete") << 3 << int(Qt::Key_P) << 0 << 1;
    QTest::newRow("Ctrl+S during the run") << 1 << int(Qt::Key_S) << 0 << 0;
    QTest::newRow("Ctrl+P during the run") << 1 << int(Qt::Key_P) << 0 << 0;
}

void GraphWindowTest::KeyboardSaveAndPrint()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(int, dialogs);
    QFETCH(int, questions);
    TGraphWindowFixture f(mode);
    // With a printer, Ctrl+P asks its question in a message. Without one it would open a file
    // dialog, and the expected counts would be swapped.
    f.Ui.Services.PrinterInstalled = true;
    QSignalSpy finished(&f.W(), &QDialog::finished);
    PressKey(f.W(), key, Qt::ControlModifier);
    QCOMPARE(int(f.Ui.Services.Dialogs.size()), dialogs);
    QCOMPARE(int(f.Ui.Services.Messages.size()), questions);
    // Neither shortcut may close the window, whether or not the graph is complete.
    QCOMPARE(finished.size(), 0);
}

void GraphWindowTest::SaveAndPrintWaitForTheRun()
{
    TGraphWindowFixture f(1, false);
    f.Ui.Services.PrinterInstalled = true;
    QString path = f.Host.Dir.filePath(QStringLiteral("early.bmp"));
    // An answer is ready, so a Save that got through too early would really write the file, and
    // the last check would notice it.
    f.Ui.Services.SaveAnswers.push_back(path);
    f.Activate();
    TForm2& w = f.W();
    // Calls the handler at the positions of Save and Print. Both presses must be ignored while the
    // run has not finished.
    w.timeImageMouseDown(Qt::LeftButton, 70, 10);
    w.timeImageMouseDown(Qt::LeftButton, 100, 10);
    QVERIFY(f.Ui.Services.Dialogs.empty());
    QVERIFY(f.Ui.Services.Messages.empty());
    QCOMPARE(f.Ui.Services.PagesPrinted, 0);
    QVERIFY(!QFile::exists(path));
}

// The extension picks the format without regard to case, and an unknown one gets PNG. The expected
// bytes are the opening signatures of the two formats; in "\x89PNG" the hex escape ends at P,
// which is not a hex digit.
void GraphWindowTest::SaveWritesPngOrBitmap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("png") << "graph.png" << QByteArray("\x89PNG");
    QTest::newRow("bmp") << "graph.bmp" << QByteArray("BM");
    QTest::newRow("upper-case BMP") << "graph.BMP" << QByteArray("BM");
    QTest::newRow("another extension") << "graph.img" << QByteArray("\x89PNG");
}

void GraphWindowTest::SaveWritesPngOrBitmap()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    TGraphWindowFixture f(3);
    TForm2& w = f.W();
    QString path = f.Host.Dir.filePath(name);
    {
        // The inner block closes this file before the window writes to the same path. Its content
        // is no image, so any rest of it at the start would fail the signature check.
        QFile old(path); // an older file is replaced whole
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    f.Ui.Services.SaveAnswers.push_back(path);
    w.timeImageMouseDown(Qt::LeftButton, 70, 10);

    QCOMPARE(f.Ui.Services.Dialogs.size(), size_t(1));
    const FileDialogOptions& asked = f.Ui.Services.Dialogs[0];
    QCOMPARE(asked.FileName, QStringLiteral("myGraph.png"));
    QCOMPARE(asked.Filter, U("PNG画像|*.png|ﾋﾞｯﾄﾏｯﾌﾟ|*.bmp"));
    QCOMPARE(asked.DefaultExt, QStringLiteral("png"));
    QVERIFY(asked.OverwritePrompt);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    file.close();
    QImage saved(path);
    QCOMPARE(saved.size(), w.Controls().GraphImage->Picture.size());
    const GraphGeometry& g = w.Geometry();
    // The curve's start at 100 % is red at this place, so the saved file holds the drawn graph and
    // not just an image of the right size.
    QCOMPARE(saved.pixelColor(g.GraphMargin + 50, HamariGridY(g, 1)), QColor(Qt::red));
    // Nothing but the picture is left beside it.
    QCOMPARE(QDir(f.Host.Dir.path()).entryList({QStringLiteral("graph*")}, QDir::Files).size(), 1);
    QVERIFY(f.Ui.Services.Messages.empty());
}

void GraphWindowTest::SaveFailureIsReported()
{
    TGraphWindowFixture f(3);
    TForm2& w = f.W();

    // No answer is queued, so the dialog counts as cancelled. Giving up is not an error and must
    // bring no message.
    w.timeImageMouseDown(Qt::LeftButton, 70, 10); // the dialog is cancelled
    QCOMPARE(f.Ui.Services.Dialogs.size(), size_t(1));
    QVERIFY(f.Ui.Services.Messages.empty());

    // The folder "missing" does not exist. The failure has to be reported with the full path, and
    // the folder must not be created for it.
    QString path = f.Host.Dir.filePath(QStringLiteral("missing/graph.bmp"));
    f.Ui.Services.SaveAnswers.push_back(path);
    w.timeImageMouseDown(Qt::LeftButton, 70, 10);
    QCOMPARE(f.Ui.Services.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Services.Messages[0].Text.contains(path));
    QVERIFY(f.Ui.Services.Messages[0].Text.contains(U("に書き込めません")));
    QVERIFY(!QFile::exists(path));
}

void GraphWindowTest::PrintScalesPictureOntoLandscapePage()
{
    TGraphWindowFixture f(3);
    f.Ui.Services.PrinterInstalled = true;
    // Answers are used in order: the first press is refused, the second confirmed.
    f.Ui.Services.MessageAnswers = {MsgResult::Cancel, MsgResult::Ok};
    TForm2& w = f.W();

    w.timeImageMouseDown(Qt::LeftButton, 100, 10); // answered Cancel
    QCOMPARE(f.Ui.Services.PagesPrinted, 0);
    w.timeImageMouseDown(Qt::LeftButton, 100, 10);
    QCOMPARE(f.Ui.Services.PagesPrinted, 1);
    QCOMPARE(f.Ui.Services.Messages.size(), size_t(2));
    // Taken after both presses, so no later message can move the vector's elements while the
    // reference is in use.
    const auto& question = f.Ui.Services.Messages[0];
    QCOMPARE(question.Text, U("ｸﾞﾗﾌを印刷します。"));
    QCOMPARE(question.Caption, U("ｸﾞﾗﾌの印刷"));
    QCOMPARE(question.Icon, MsgIcon::Question);
    QCOMPARE(question.Buttons, MsgButtons::OkCancel);

    const QImage& page = f.Ui.Services.LastPrintedPage;
    QVERIFY(page.width() > page.height());
    // scale = page width / screen width × 7 / 12, the picture from (100, 200).
    const QImage& picture = w.Controls().GraphImage->Picture;
    // For a page 2560 wide the scale is 2 * 7 / 12 = 1.1667, and a picture 700 wide would end at
    // 700 * 1.1667 + 100 = 916, cut to whole pixels.
    double scale = page.width() / 1280.0 * 7 / 12;
    int right = int(picture.width() * scale + 100);
    int bottom = int(picture.height() * scale + 200);
    // Pairs of samples just outside and just inside an edge. The inner ones at the right and
    // bottom keep 2 pixels of distance, which allows for rounding of the scaled edge.
    QCOMPARE(At(page, 99, 250), QColor(Qt::white));
    QCOMPARE(At(page, 101, 250), Face);
    QCOMPARE(At(page, right - 2, 250), Face);
    QCOMPARE(At(page, right + 1, 250), QColor(Qt::white));
    QCOMPARE(At(page, 150, 199), QColor(Qt::white));
    QCOMPARE(At(page, 150, bottom - 2), Face);
    QCOMPARE(At(page, 150, bottom + 1), QColor(Qt::white));
}

void GraphWindowTest::PrintWithoutPrinterWritesPdf()
{
    TGraphWindowFixture f(3);
    TForm2& w = f.W();
    w.timeImageMouseDown(Qt::LeftButton, 100, 10); // the file dialog is cancelled
    QCOMPARE(f.Ui.Services.Dialogs.size(), size_t(1));
    QCOMPARE(f.Ui.Services.Dialogs[0].DefaultExt, QStringLiteral("pdf"));
    QVERIFY(f.Ui.Services.Dialogs[0].OverwritePrompt);

    const QString path = f.Host.Dir.filePath(QStringLiteral("graph.pdf"));
    // The first path fails because its folder is missing, the second works. The message count then
    // stays at 1, so the successful attempt adds no message.
    f.Ui.Services.SaveAnswers = {f.Host.Dir.filePath(QStringLiteral("missing/graph.pdf")), path};
    w.timeImageMouseDown(Qt::LeftButton, 100, 10);
    QCOMPARE(f.Ui.Services.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Services.Messages[0].Text.contains(U("に書き込めません")));
    w.timeImageMouseDown(Qt::LeftButton, 100, 10);
    QCOMPARE(f.Ui.Services.Messages.size(), size_t(1));
    QCOMPARE(f.Ui.Services.PagesPrinted, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these five characters. The size limit after it rules out a file that
    // has little more than a header.
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
    QVERIFY(file.size() > 2000);
}

namespace
{

// Scripted services whose printer is a PDF file.
class TPdfPrinterUi : public ScriptedUiServices
{
public:
    QString Path;
    // Records what the window asked for, so the test can check it after the page is written.
    bool Landscape = false;
    bool PrintPage(bool landscape,
                   const std::function<void(QPainter&, const QRect&)>& draw) override
    {
        Landscape = landscape;
        // Output format, file name and orientation are all set before begin(), which starts the
        // document with them.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPainter painter;
        // begin() fails when the output cannot be opened. `draw` is then not called, and the
        // caller gets false.
        if (!painter.begin(&printer))
            return false;
        // The window draws through its callback into the printable area, given in device pixels at
        // this printer's resolution.
        draw(painter, printer.pageLayout().paintRectPixels(printer.resolution()));
        // end() completes the document, so its result is part of whether the page was printed.
        return painter.end();
    }
};

} // namespace

void GraphWindowTest::PrintToPdf()
{
    TPdfPrinterUi pdf;
    pdf.PrinterInstalled = true;
    // Installs these services by hand, because the scoped helper of the other tests brings its
    // own. The object must live until SetUi(nullptr) at the end.
    SetUi(&pdf);
    {
        // The inner block destroys the window and the host while the services are still installed.
        // The PDF lies in the host's temporary folder, so it is also read in here.
        TGraphHost host;
        pdf.Path = host.Dir.filePath(QStringLiteral("graph.pdf"));
        host.Form->SetGraphMode(GraphMode::LosingStreak);
        TForm2 w(host.Form.get());
        w.FormActivate();
        w.timeImageMouseDown(Qt::LeftButton, 100, 10);
        QVERIFY(pdf.Landscape);
        QFile file(pdf.Path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
        QVERIFY(file.size() > 2000);
        QCOMPARE(pdf.Messages.size(), size_t(1)); // the question only
    }
    SetUi(nullptr);
}

void GraphWindowTest::SimulationThreadsSetting_data()
{
    // hardware_concurrency() may return 0 when the number is unknown; one thread is the least to
    // expect.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("threads");
    // A null QString stands for a key that is not written at all, unlike an entry that is present
    // but unusable.
    QTest::newRow("missing: the cores") << QString() << cores;
    QTest::newRow("1: one after the other") << "1" << 1;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0: the cores") << "0" << cores;
    QTest::newRow("not a number: the cores") << "many" << cores;
}

void GraphWindowTest::SimulationThreadsSetting()
{
    QFETCH(QString, value);
    QFETCH(int, threads);
    TGraphWindowFixture f(1, false);
    // The setting is written after the window is constructed and before it is activated, which is
    // when the engine is made and the number of threads is fixed.
    if (!value.isNull())
        TIniFile(f.Host.Form->SettingsPath())
            .WriteString("size", "SimThreads", value.toStdString());
    f.Activate();
    QCOMPARE(f.W().Engine()->Threads(), threads);
}

void GraphWindowTest::LauncherRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("message");
    const QString noMachine = U("機種を選択しないと計算出来ません。");
    const QString tooShort = U("元になるﾌﾟﾚｰ時間が、短か過ぎます。");
    QTest::newRow("F5 without a name") << "no name"
                                       << "F5" << noMachine;
    QTest::newRow("F7 with an empty list") << "empty list"
                                           << "F7" << noMachine;
    QTest::newRow("losing streak without a name") << "no name"
                                                  << "G3" << noMachine;
    QTest::newRow("tree without a machine") << "empty list"
                                            << "tree 1" << noMachine;
    // Only the graph over the play time has this lower limit, so the setup is paired with its two
    // launchers.
    QTest::newRow("F6 with 4 play hours") << "4 hours"
                                          << "F6" << tooShort;
    QTest::newRow("tree with 4 play hours") << "4 hours"
                                            << "tree 2" << tooShort;
}

void GraphWindowTest::LauncherRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, launch);
    QFETCH(QString, message);
    ScopedScriptedUi ui;
    TGraphHost host;
    TForm1& form = *host.Form;
    if (setup == QStringLiteral("no name")) {
        // Works on a copy and sets it back, since the library hands out its current machine for
        // reading and takes changes through SetCurrentMachine.
        MachineRecord unnamed = host.Lib().CurrentMachine();
        unnamed.Name.clear();
        host.Lib().SetCurrentMachine(unnamed);
    }
    if (setup == QStringLiteral("empty list"))
        form.Controls().LV->clear();
    if (setup == QStringLiteral("4 hours")) {
        ChangeConditions(host.Lib(), [&](ConditionSet& changed) {
            // Both ends count: slots 2, 3, 4 and 5 make four hours.
            changed.PlayStart = 2;
            changed.PlayEnd = 5;
        });
    }
    Opened seen = Launch(form, [&] { RunLauncher(form, launch); });
    // A refusal is one message and no window at all, not a window that closes at once.
    QVERIFY(!seen.Shown);
    QCOMPARE(ui.Services.Messages.size(), size_t(1));
    QCOMPARE(ui.Services.Messages[0].Text, message);
}

void GraphWindowTest::LauncherCaptions_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("F5") << "F5" << 1 << U(" の時給計算");
    QTest::newRow("F6") << "F6" << 2 << U(" の時給計算");
    QTest::newRow("F7") << "F7" << 0 << U(" の時給計算");
    QTest::newRow("losing streak") << "G3" << 3 << U(" のﾊﾏﾘ確率ｸﾞﾗﾌ");
    // The tree nodes run the same modes as F5 and F6 but announce them with a different caption.
    QTest::newRow("tree, spins") << "tree 1" << 1 << U(" の時給をｼｭﾐﾚｰｼｮﾝ計算中...");
    QTest::newRow("tree, play time") << "tree 2" << 2 << U(" の時給をｼｭﾐﾚｰｼｮﾝ計算中...");
}

void GraphWindowTest::LauncherCaptions()
{
    QFETCH(QString, launch);
    QFETCH(int, mode);
    QFETCH(QString, caption);
    ScopedScriptedUi ui;
    TGraphHost host;
    host.Form->SetSimulationDays(20000); // long enough to see the window before it ends
    TForm1& form = *host.Form;
    Opened seen = Launch(form, [&] { RunLauncher(form, launch); });
    QVERIFY(seen.Shown);
    QCOMPARE(seen.Mode, mode);
    // Only the report, which fills the main window's list, keeps the main window waiting.
    QCOMPARE(seen.Modal, mode == 0);
    QCOMPARE(static_cast<int>(form.GraphMode()), mode);
    // The machine's name comes first, directly followed by the row's text, which begins with its
    // own space.
    QCOMPARE(seen.Caption, QString(Qs(host.Lib().CurrentMachine().Name) + caption));
    // The window is gone once it has closed.
    QVERIFY(form.findChild<TForm2*>() == nullptr);
}

void GraphWindowTest::TreeNodeRoundsSennenFirst()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    ChangeConditions(host.Lib(), [&](ConditionSet& changed) {
        // Leaves four hours of play, so node 2 refuses to open. Sennen is still rounded, which
        // shows that the rounding comes before the check: 50.5 becomes 51.
        changed.PlayEnd = changed.PlayStart + 3;
        changed.Sennen = 50.5; // half away from zero, not to the even 50
    });
    host.Form->OpenGraphNode(2);
    QCOMPARE(host.Conditions().Sennen, 51.0);
    QCOMPARE(ui.Services.Messages.size(), size_t(1));

    // The short play time is still set, but node 1 does not depend on it, so this time a window
    // opens. 24.4 rounds down to 24.
    ChangeConditions(host.Lib(), [&](ConditionSet& changed) { changed.Sennen = 24.4; });
    Opened seen = Launch(*host.Form, [&] { host.Form->OpenGraphNode(1); });
    QVERIFY(seen.Shown);
    QCOMPARE(host.Conditions().Sennen, 24.0);

    // The menu items leave Sennen alone.
    ChangeConditions(host.Lib(), [&](ConditionSet& changed) { changed.Sennen = 24.4; });
    Launch(*host.Form, [&] { host.Form->JikyuMenuClick(1); });
    QCOMPARE(host.Conditions().Sennen, 24.4);
}

void GraphWindowTest::Mode0EndsWithReportInList()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    TForm1& form = *host.Form;
    form.show(); // for the clicks on the list below
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window closes itself with the table shown; the guard only ends a hung test.
    Opened seen = Launch(
        form, [&] { form.JikyuMenuClick(0); },
        [](TForm2& w) { QTimer::singleShot(60000, &w, [&w] { w.done(0); }); });
    QVERIFY(seen.Shown);
    // The report replaces the host's single machine row with 12 result rows, and the header then
    // shows the machine's name and the result caption.
    QCOMPARE(form.Controls().LV->topLevelItemCount(), 12);
    TListItem* header = form.Controls().LV->headerItem();
    QCOMPARE(header->text(0), Qs(host.Lib().CurrentMachine().Name));
    QCOMPARE(header->text(1), U("計算結果"));
    QCOMPARE(header->text(2), QString());
    QCOMPARE(form.Controls().LV->topLevelItem(0)->text(0), U("回転数／千円"));
    QCOMPARE(form.Controls().LV->topLevelItem(0)->text(1), QStringLiteral("25.0"));
    QCOMPARE(form.Controls().LV->topLevelItem(11)->text(0), U("初当り回数"));
    QVERIFY(form.Controls().LV->topLevelItem(11)->text(1).toInt() > 0);
    QVERIFY(ui.Services.Messages.empty());

    // A click on a result row, then select all, copy and delete: the result rows stand for
    // no machine, so the machine of the report stays current and no line is touched.
    const std::string name = host.Lib().CurrentMachine().Name;
    // Name and line count are noted before the clicks and commands, to be compared after each of
    // them.
    const int lines = host.Lib().Lines(0).Count();
    QWidget* rows = form.Controls().LV->viewport();
    QTest::mouseClick(
        rows, Qt::LeftButton, {},
        form.Controls().LV->visualItemRect(form.Controls().LV->topLevelItem(3)).center());
    QCOMPARE(host.Lib().CurrentMachine().Name, name);
    form.SelectAllClick();
    // Select all must select nothing here. Copy and delete act on the selection, so an empty one
    // leaves the clipboard and the file's lines as they were.
    QCOMPARE(form.SelectedRowCount(), 0);
    form.CopyMenuClick();
    QCOMPARE(ui.Services.Clipboard, QString());
    form.DeleteDataMenuClick();
    QCOMPARE(host.Lib().Lines(0).Count(), lines);
}

// Each cause is run once for the report and once for a graph, since the two end differently: the
// report closes by itself and fills the list, the graph stays open.
void GraphWindowTest::RunWithoutWageSaysWhy_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("setup");
    QTest::newRow("F7, Kakuhen 0") << "F7"
                                   << "kakuhen";
    QTest::newRow("F7, play time outside the day") << "F7"
                                                   << "play start";
    QTest::newRow("F5, Kakuhen 0") << "F5"
                                   << "kakuhen";
    QTest::newRow("F5, play time outside the day") << "F5"
                                                   << "play start";
}

void GraphWindowTest::RunWithoutWageSaysWhy()
{
    QFETCH(QString, launch);
    QFETCH(QString, setup);
    ScopedScriptedUi ui;
    TGraphHost host;
    if (setup == QStringLiteral("kakuhen")) {
        MachineRecord machine = host.Lib().CurrentMachine();
        machine.Kakuhen = 0;
        host.Lib().SetCurrentMachine(machine);
    } else {
        ChangeConditions(host.Lib(), [&](ConditionSet& changed) {
            changed.PlayStart = 9999; // a hand-edited settings file
        });
    }
    TForm1& form = *host.Form;
    // Set by the poll when a graph has finished. The report may close before the poll sees it, so
    // the flag is checked for F5 alone.
    bool done = false;
    Launch(
        form, [&] { RunLauncher(form, launch); },
        [&](TForm2& w) {
            // Ends a run that hangs. The window is the timer's context, so nothing fires once it
            // is gone.
            QTimer::singleShot(60000, &w, [&w] { w.done(0); });
            // The graphs stay open with their message; the report closes by itself.
            auto* poll = new QTimer(&w);
            // The window owns the timer and is the connection's context, so the polling ends with
            // it. `done` is captured by reference and stays valid, as Launch waits for the window.
            QObject::connect(poll, &QTimer::timeout, &w, [&w, &done] {
                // A complete graph is not enough: the window is closed only when the run is no
                // longer active either.
                if (w.GraphDone() && !w.RunActive()) {
                    done = true;
                    w.done(0);
                }
            });
            poll->start(5);
        });
    // One message for the whole run, not one for each pass that found no wage.
    QCOMPARE(ui.Services.Messages.size(), size_t(1));
    QVERIFY(!ui.Services.Messages[0].Text.isEmpty());
    QVERIFY(ui.Services.Messages[0].Text != QStringLiteral("-"));
    if (launch == QStringLiteral("F7")) {
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 12);
        // The report still has its 12 rows, with a dash where this figure could not be computed.
        QCOMPARE(form.Controls().LV->topLevelItem(3)->text(1), QStringLiteral("-"));
    } else {
        QVERIFY(done);
    }
}

void GraphWindowTest::Mode0WithoutPassClosesAfterItsMessage()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    ChangeConditions(host.Lib(), [&](ConditionSet& changed) {
        // With Sennen at 0 no pass can be run, unlike the cases above, where a report without a
        // wage is still shown.
        changed.Sennen = 0; // a hand-edited settings file
    });
    TForm1& form = *host.Form;
    Launch(
        form, [&] { form.JikyuMenuClick(0); },
        [](TForm2& w) { QTimer::singleShot(60000, &w, [&w] { w.done(0); }); });
    QCOMPARE(ui.Services.Messages.size(), size_t(1));
    QVERIFY(ui.Services.Messages[0].Text.startsWith(U("回転数／千円が0以下")));
    QCOMPARE(form.Controls().LV->topLevelItemCount(), 1); // the list keeps the machines
}

void GraphWindowTest::Mode1RunDrawsNinePoints()
{
    // FormActivate is not called by the test. Showing the window starts the run, and the waits
    // below supply the event loop that the engine's hand-overs need.
    TGraphWindowFixture f(1, false);
    TForm2& w = f.W();
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.GraphDone(), 60000);
    QTRY_VERIFY(!w.RunActive());
    const QImage& image = w.Controls().GraphImage->Picture;
    // The curve has points at passes 0 to 8. Each pass's column is searched over its full height,
    // as the wage, and so the row, differs from run to run.
    for (int i = 0; i <= 8; ++i)
        QVERIFY2(ColumnHas(image, PassGridX(w.Geometry(), i), Lime),
                 qPrintable(QString::number(i)));
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(60, 3, 25, 14), Yellowish));
    // The disc turned: it is no longer the plain button face.
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(1, 1, 18, 18),
                  [](const QColor& c) { return c == QColor(Qt::blue); }));
    QVERIFY(f.Ui.Services.Messages.empty());
    // Closed here, before the fixture's members are destroyed.
    w.done(0);
}

// Once the wage graph is complete, Risk (the strip's button or R) opens the middle pass's daily
// results with the risk of a day beside them; before that it does nothing.
void GraphWindowTest::RiskOfADayAtTheOwnPass()
{
    TGraphWindowFixture f(1, false);
    TForm2& w = f.W();
    w.show();
    // Pressed before the waits have run any events, so the run cannot be complete and the key must
    // have no effect.
    QTest::keyClick(&w, Qt::Key_R); // the run has only begun
    QTRY_VERIFY_WITH_TIMEOUT(w.GraphDone(), 60000);
    QTRY_VERIFY(!w.RunActive());
    QVERIFY(w.HasRisk());
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(165, 3, 25, 14), Yellowish));
    for (bool byKey : {false, true}) {
        // The chart is a window of its own beside the graph, which stays usable.
        if (byKey)
            QTest::keyClick(&w, Qt::Key_R);
        else
            QTest::mouseClick(w.Controls().timeImage, Qt::LeftButton, {}, QPoint(175, 10));
        // The chart is found as a child of the graph window. The QPointer shows later that closing
        // also deletes it, so the second round starts without an old chart.
        QPointer<TSheetChartWindow> chart = w.findChild<TSheetChartWindow*>();
        QVERIFY(chart && chart->isVisible());
        QVERIFY(!chart->isModal());
        // Title and figures are copied before close(), because the chart does not survive it.
        const QString title = chart->windowTitle();
        const FigureTable figures = chart->Figures();
        if (!byKey && qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
            chart->grab().save(QDir::temp().filePath(QStringLiteral("figures-risk.png")));
        chart->close();
        QTRY_VERIFY(chart.isNull());
        // The 25 spins per thousand yen are the host's own value, the one that the middle pass
        // plays.
        QVERIFY2(title.contains(U("1日のﾘｽｸ（千円あたり 25回）")), qPrintable(title));
        QCOMPARE(figures.Headers, (std::vector<std::string>{"項目", "値"}));
        QCOMPARE(figures.Rows[0][1], std::string("100日")); // the host's days per pass
        // Looks for the row by the start of its text: rfind with position 0 can match nowhere but
        // at the beginning. Its place in the table is left open.
        bool cash = false;
        for (const auto& row : figures.Rows)
            cash = cash || row[0].rfind("1日に要る現金 (99%", 0) == 0;
        QVERIFY(cash);
    }
    if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
        w.grab().save(QDir::temp().filePath(QStringLiteral("figures-graph.png")));
    w.done(0);
}

void GraphWindowTest::Mode2StopsAtClosingTime()
{
    TGraphWindowFixture f(2, false);
    // The hall's last open slot is 13; pass i plays to slot 12 + i - 4, too far from pass 6.
    ChangeConditions(f.Host.Lib(), [&](ConditionSet& changed) { changed.PlayEnd = 12; });
    TForm2& w = f.W();
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.GraphDone(), 60000);
    QCOMPARE(f.Ui.Services.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Services.Messages[0].Text.startsWith(U("閉店時間に到達したので")));
    const QImage& image = w.Controls().GraphImage->Picture;
    for (int i = 0; i <= 5; ++i)
        QVERIFY(ColumnHas(image, PassGridX(w.Geometry(), i), Lime));
    // No lime pixel in the last column, so the curve is not carried on to the passes that were not
    // played.
    QVERIFY(!ColumnHas(image, PassGridX(w.Geometry(), 8), Lime));
    // Print is offered, so a graph that stopped at closing time counts as complete.
    QVERIFY(AnyIn(w.Controls().timeImage->Picture, QRect(90, 3, 25, 14), Yellowish));
    w.done(0);
}

// The test class is declared in this .cpp file, so its generated meta-object code has to be
// included at the end of it.
QTEST_MAIN(GraphWindowTest)
#include "GraphWindowTest.moc"
