// The graph window: its picture and strip, the engine's run, and the hand-overs' drawing.
#include "ui/platform/TApplication.h"
#include "ui/graphs/GraphWindow.h"

#include "app/SettingsSchema.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

#include "app/HallTerms.h"
#include "conditions/Calculators.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "platform/TIniFile.h"
#include "library/TPFile.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/main/TMachineList.h"
#include "ui/platform/HandOverChannel.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetCharts.h"

namespace
{

QColor ToQColor(Rgb c)
{
    return QColor(c.R, c.G, c.B);
}

const QColor ButtonFace = ToQColor(Colors::ButtonFace);
const QColor Gray(128, 128, 128);
const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor WageIntervalColor(0, 90, 200); // the wage graphs' 95 % intervals

// The window's thin dialog frame, inside which the client area lies.
constexpr int FrameWidth = 2;
// How far a graph opened over another one steps down and right of it.
constexpr int CascadeStep = 32;

QFont CanvasFont(int points)
{
    QFont font(WindowFontFamily);
    font.setPixelSize(std::max(1, FontPixelHeight(points)));
    return font;
}

QPen Pen(const QColor& color, int width)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Writes `text` with the top-left of its cell at (x, y), as the canvas does; with a background
// colour the cell is filled first.
void TextOut(QPainter& p, int x, int y, const QString& text, const QColor* background = nullptr)
{
    QFontMetrics metrics = p.fontMetrics();
    if (background)
        p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), *background);
    p.drawText(x, y + metrics.ascent(), text);
}

// An axis label whose place would let it run off the picture's right edge moves left; the
// platform's fonts are wider than the layout allows at large font sizes.
int KeepInside(QPainter& p, int x, const QString& text, int right)
{
    int width = p.fontMetrics().horizontalAdvance(text);
    return std::min(x, right - width - 1);
}

// `base` made smaller, if need be, until `text` takes at most `room` pixels: large fonts in a
// small window shrink rather than run into their neighbours.
QFont FitFont(const QFont& base, const QString& text, int room)
{
    QFont font = base;
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// The largest of `base`'s sizes, and smaller ones, whose text height is at most `height`.
QFont FitHeight(const QFont& base, int height)
{
    QFont font = base;
    while (font.pixelSize() > 6 && QFontMetrics(font).height() > height)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// The threads a run's passes may use (Settings::SimulationThreads): by default (and for a value
// that is missing, not a number or below 1) the machine's cores.
int SimulationThreads(const std::string& settingsPath)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int threads = cores;
    try {
        TIniFile ini(settingsPath, true);
        const Settings::IntKey& key = Settings::SimulationThreads;
        threads = ini.ReadInteger(key.Section, key.Name, cores);
    } catch (...) {
        // An unreadable settings file leaves the default; the run itself does not need it.
    }
    return threads >= 1 ? std::min(threads, 256) : cores;
}

// The report's window is the small captionless one that closes itself; the graphs are windows
// of their own, which the user moves, minimises and tells apart by their title.
Qt::WindowFlags WindowFlagsFor(GraphMode mode)
{
    if (mode == GraphMode::Report)
        return Qt::Dialog | Qt::FramelessWindowHint;
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

// The fill of the canvas rectangle (l, t)-(r, b), which holds the pixels l..r-1 and t..b-1.
void FillRect(QPainter& p, int l, int t, int r, int b, const QColor& color)
{
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), color);
}

} // namespace

// ---- Creation and activation ----------------------------------------------------------------

TForm2::TForm2(TMainWindowFacade* owner)
    : QDialog(owner->Window(), WindowFlagsFor(owner->GraphMode())), FOwner(owner)
{
    // The launchers give 0..3; anything else gets the graph that runs nothing.
    FGraphMode = owner->GraphMode();
    setModal(FGraphMode == GraphMode::Report);
    setFocusPolicy(Qt::StrongFocus);

    QSize screen = Ui().ScreenSize();
    GraphWindowSize size =
        GraphWindowSizeFor(FGraphMode, owner->GraphSize(), screen.width(), screen.height());
    setFixedSize(size.Width, size.Height);
    PlaceBesideOthers(size.Width, size.Height);

    QRect client = ClientRect();
    timeImage = new TImageBox(this);
    timeImage->setGeometry(client.left(), client.top(), client.width(), GraphStripHeight);
    // The pictures are drawn at the screen's pixel density, not at one and then scaled up.
    const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
    timeImage->NewPicture(client.width(), GraphStripHeight, ratio, ButtonFace);

    int imageHeight = std::max(1, client.height() - GraphImageInset);
    GraphImage = new TImageBox(this);
    GraphImage->setGeometry(client.left(), client.bottom() + 1 - imageHeight, client.width(),
                            imageHeight);
    GraphImage->NewPicture(client.width(), imageHeight, ratio, ButtonFace);

    connect(timeImage, &TImageBox::Pressed, this,
            [this](Qt::MouseButton button, int x, int y) { timeImageMouseDown(button, x, y); });
    FChannel = std::make_unique<THandOverChannel>();
    FChannel->OnRunEnded = [this] { RunEnded(); };
    if (!isModal())
        owner->Window()->installEventFilter(this);
}

void TForm2::PlaceBesideOthers(int width, int height)
{
    // Centred on the screen, unless graphs are open already: then where it covers the least
    // of them, in a corner of the screen or a step down and right of the centre, so that two
    // machines can be seen side by side without moving a window first.
    const QSize screen = Ui().ScreenSize();
    std::vector<QRect> open;
    for (const TForm2* other : FOwner->Window()->findChildren<TForm2*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->isVisible())
            open.push_back(other->frameGeometry());
    const QPoint centre((screen.width() - width) / 2, (screen.height() - height) / 2);
    const int right = std::max(0, screen.width() - width);
    const int bottom = std::max(0, screen.height() - height);
    std::vector<QPoint> places = {centre, {right, 0}, {0, bottom}, {0, 0}, {right, bottom}};
    for (size_t step = 1; step <= open.size(); ++step)
        places.push_back(centre + QPoint(CascadeStep, CascadeStep) * static_cast<int>(step));
    auto covered = [&](const QPoint& place) {
        const QRect rect(place, QSize(width, height));
        qint64 area = 0;
        for (const QRect& other : open) {
            const QRect both = rect.intersected(other);
            area += qint64(both.width()) * both.height();
        }
        return area;
    };
    QPoint best = centre;
    for (const QPoint& place : places)
        if (covered(place) < covered(best))
            best = place;
    move(best);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // The close may still be refused (the save question's Cancel): look once it is decided.
    if (watched == FOwner->Window() && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!FOwner->Window()->isVisible())
                    close();
            },
            Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

TForm2::~TForm2()
{
    ReleaseEngine();
}

QRect TForm2::ClientRect() const
{
    return rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TForm2::FormActivate()
{
    // A window shown again (after a message box, say) keeps its picture and its run.
    if (FActivated)
        return;
    FActivated = true;
    TakeInputs();

    const int fontSize = FOwner->FontSize();
    FCanvasFont = CanvasFont(fontSize);
    FGeometry =
        MakeGraphGeometry(GraphImage->PictureWidth(), GraphImage->PictureHeight(), fontSize);

    {
        QPainter p(&timeImage->Picture);
        p.fillRect(QRect(0, 0, timeImage->PictureWidth(), GraphStripHeight), ButtonFace);
        FillRect(p, 0, 0, width(), GraphStripHeight, Qt::blue);
    }
    DrawStripButton(GraphStripButton::Cancel);
    const bool runs = Simulates(FGraphMode);
    if (FGraphMode == GraphMode::LosingStreak) {
        FGraphDone = true;
        DrawStripButton(GraphStripButton::Save);
        DrawStripButton(GraphStripButton::Print);
    } else if (runs) {
        const qreal ratio = timeImage->Picture.devicePixelRatio();
        FProgressBitmap = QImage(qRound(20 * ratio), qRound(20 * ratio), QImage::Format_RGB32);
        FProgressBitmap.setDevicePixelRatio(ratio);
        FProgressBitmap.fill(ButtonFace);
        FGraphDone = false;
        DrawStripText(GraphStripDaysX, QString::number(FSimulationDays), false,
                      GraphStripZoneOf(GraphStripButton::Save).Left - GraphStripDaysX - 2);
    }

    GraphImage->Picture.fill(ButtonFace);
    if (FGraphMode == GraphMode::Report) {
        DrawMode0Text();
    } else if (FGraphMode == GraphMode::WageBySpins || FGraphMode == GraphMode::WageByPlayTime) {
        DrawWageGrid();
    } else {
        DrawHamariGrid();
        DrawHamariCurve();
    }
    timeImage->update();
    GraphImage->update();

    // The engine's first hand-over reaches the UI thread only after this handler has
    // returned, so the grid is complete before any progress step or point.
    if (runs)
        StartRun();
}

void TForm2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ButtonFace);
    p.setPen(QColor(105, 105, 105));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void TForm2::DrawStripText(int x, const QString& text, bool underline, int room)
{
    QPainter p(&timeImage->Picture);
    QFont font = CanvasFont(8);
    font.setUnderline(underline);
    p.setFont(font);
    // A long number of days is narrowed rather than run into Save.
    int width = p.fontMetrics().horizontalAdvance(text);
    if (room > 0 && width > room) {
        font.setStretch(std::max(50, room * 100 / width));
        p.setFont(font);
    }
    p.setPen(Qt::yellow);
    QColor blue(Qt::blue);
    TextOut(p, x, 3, text, &blue);
}

void TForm2::DrawStripButton(GraphStripButton button)
{
    const GraphStripZone& zone = GraphStripZoneOf(button);
    DrawStripText(zone.Left, QString::fromLatin1(zone.Caption), true);
}

// ---- The pictures ---------------------------------------------------------------------------

void TForm2::DrawMode0Text()
{
    QPainter p(&GraphImage->Picture);
    p.setFont(FCanvasFont);
    p.setPen(Qt::black);
    const int h = p.fontMetrics().height();
    // Very large fonts would push the text off the picture's left edge.
    const int x = std::max(4, 85 - 2 * FGeometry.GraphMargin);
    const int y = ClientRect().height() / 5;
    const char* const lines[] = {"回転数指定で、ｼﾐｭﾚｰｼｮﾝ中です。", "「回転数と時給のｸﾞﾗﾌ」は、",
                                 "+4～-4回転の範囲を", "まとめて表示できます。"};
    for (int k = 0; k < 4; ++k)
        TextOut(p, x, y + k * h, U(lines[k]));
}

void TForm2::DrawWageGrid()
{
    const GraphGeometry& g = FGeometry;
    QPainter p(&GraphImage->Picture);
    p.setFont(FCanvasFont);
    FillRect(p, g.GraphMargin + 50, 10, g.GraphMargin + g.PlotWidth, g.PlotHeight, Qt::white);
    DrawWageLines(p);
    DrawPassLines(p);
    DrawWageUnits(p);
    DrawWageTitle(p);
}

void TForm2::DrawWageLines(QPainter& p)
{
    const GraphGeometry& g = FGeometry;
    const int m = g.GraphMargin, w = g.PlotWidth, h = g.PlotHeight;
    p.setFont(FCanvasFont);
    const QFontMetrics metrics = p.fontMetrics();
    // A widened scale thins its lines and its labels so that neither runs together; a large
    // font in a small window thins its labels too, or shrinks until they fit beside the plot.
    const double step = WageStepY(g, FScale);
    const int lineEvery = GridLineEvery(step);
    const int labelEvery = lineEvery * LabelEvery(step * lineEvery, metrics.height());
    QString widestValue;
    for (int i = 0; i <= FScale.Units(); ++i) {
        QString text = QString::number(WageGridValue(i, FScale));
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widestValue))
            widestValue = text;
    }
    const QFont valueFont = FitFont(FCanvasFont, widestValue, m + 50 - 8 - 3);
    for (int i = 0; i <= FScale.Units(); ++i) {
        const int value = WageGridValue(i, FScale);
        if (i % lineEvery != 0 && value != 0)
            continue;
        const int y = WageGridY(g, i, FScale);
        p.setPen(Pen(value == 0 ? QColor(Qt::red) : i == 0 ? QColor(Qt::black) : Gray, 1));
        p.drawLine(m + 50, y, w + m, y);
        if (i % labelEvery == 0) {
            p.setPen(Qt::black);
            p.setFont(valueFont);
            TextOut(p, 8, y - 4, QString::number(value));
            p.setFont(FCanvasFont);
        }
    }
    p.setPen(Pen(Navy, 3));
    p.drawLine(m + 54, h, w + m, h);
}

void TForm2::DrawPassLines(QPainter& p)
{
    const ConditionSet& conditions = CurrentConditions();
    const GraphGeometry& g = FGeometry;
    const int m = g.GraphMargin, w = g.PlotWidth, h = g.PlotHeight;
    const int right = GraphImage->PictureWidth();
    p.setFont(FCanvasFont);
    const QFontMetrics metrics = p.fontMetrics();
    auto label = [&](int i) {
        return Qs(PassAxisLabel(static_cast<int>(FGraphMode), conditions, i));
    };
    int widest = 0;
    for (int i = 0; i <= 8; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(label(i)));
    const int passLabelEvery = LabelEvery(g.GridStepX, widest + 2);
    int labelsRight = INT_MIN; // where the last label written ends
    for (int i = 0; i <= 8; ++i) {
        int x = PassGridX(g, i);
        p.setPen(Pen(i == 0 ? QColor(Qt::black) : Gray, 1));
        p.drawLine(x, 10, x, h);
        if (i % passLabelEvery != 0)
            continue;
        const QString text = label(i);
        const int lx = KeepInside(p, i * g.GridStepX + m + 45, text, right);
        // A label pushed left by the picture's edge must not run into the one before.
        if (lx < labelsRight + 2)
            continue;
        p.setPen(Qt::black);
        TextOut(p, lx, h + 5, text);
        labelsRight = lx + metrics.horizontalAdvance(text);
    }
    p.setPen(Pen(Navy, 3));
    p.drawLine(w + m + 2, 14, w + m + 2, h);
}

void TForm2::DrawWageUnits(QPainter& p)
{
    const GraphGeometry& g = FGeometry;
    const int right = GraphImage->PictureWidth();
    // The units, on the row below the axis labels: the wage's under its column, the passes'
    // at the right end; smaller when the picture has no room for the font below the labels.
    p.setFont(FCanvasFont);
    const int unitsY = g.PlotHeight + 5 + p.fontMetrics().height();
    p.setFont(FitHeight(FCanvasFont, GraphImage->PictureHeight() - unitsY));
    p.setPen(Qt::black);
    TextOut(p, 8, unitsY, Qs(WageAxisUnit()));
    const QString passUnit = Qs(PassAxisUnit(FGraphMode));
    const int passUnitX = g.PlotWidth + g.GraphMargin - p.fontMetrics().horizontalAdvance(passUnit);
    TextOut(p, KeepInside(p, passUnitX, passUnit, right), unitsY, passUnit);
}

void TForm2::DrawWageTitle(QPainter& p)
{
    const ConditionSet& conditions = CurrentConditions();
    const GraphGeometry& g = FGeometry;
    const int m = g.GraphMargin;
    const QColor white(Qt::white);
    // The title and the legend shrink to the plot's width rather than run off it.
    // The title says the hall the wage is figured under; the held share is the simulation's.
    const QString title = Qs(GraphTitle(FGraphMode, CurrentMachine().Name)) + U("　") +
                          QString::fromStdString(ClassicHallText(conditions) + "・" +
                                                 ReplayTerm(ClassicRules(conditions)) +
                                                 "・持ち玉比率はシミュレーション値");
    const QString legend = Qs(GraphLegend(FGraphMode, conditions));
    const int legendX = std::max(g.PlotWidth / 4 - m, g.PlotLeft() + 2);
    p.setPen(Qt::blue);
    p.setFont(FitFont(FCanvasFont, title, g.PlotRight() - (m + 55) - 2));
    TextOut(p, m + 55, 13, title, &white);
    p.setPen(Purple);
    p.setFont(FitFont(FCanvasFont, legend, g.PlotRight() - legendX - 2));
    TextOut(p, legendX, g.PlotHeight - m - 20, legend, &white);
}

void TForm2::DrawWagePoint(size_t index)
{
    const GraphGeometry& g = FGeometry;
    const bool hasPrevious = index > 0;
    const PassPoint point = MakeWagePoint(g, FScale, FPoints[index].PassIndex, FPoints[index].Wage,
                                          hasPrevious, FPrevPoint.x(), FPrevPoint.y());
    FPrevPoint = QPoint(point.X, point.Y);

    QPainter p(&GraphImage->Picture);
    // The value labels are bold and italic, black on white unless red.
    QFont font = FCanvasFont;
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    // The label stays inside the plot, clear of its axes, whatever the font's size.
    QString label = Qs(point.LabelText);
    QFontMetrics metrics = p.fontMetrics();
    int lx = std::min(point.LabelX, g.PlotRight() - metrics.horizontalAdvance(label) - 1);
    lx = std::max(lx, g.PlotLeft() + 2);
    int ly = std::max(10, std::min(point.LabelY, g.PlotHeight - 2 - metrics.height()));
    p.setPen(ToQColor(point.LabelColor));
    QColor white(Qt::white);
    TextOut(p, lx, ly, label, &white);
    if (point.HasLines) {
        // The scale holds every point; the clip only keeps a rounding's pixel off the axes.
        const int top = WageGridY(g, 0, FScale);
        const int bottom = WageGridY(g, FScale.Units(), FScale);
        p.setClipRect(
            QRect(g.PlotLeft() - 2, top - 2, g.PlotRight() - g.PlotLeft() + 6, bottom - top + 7));
        for (const LineSegment& line : {point.Lime, point.Green}) {
            p.setPen(Pen(ToQColor(line.Color), line.Width));
            p.drawLine(line.X1, line.Y1, line.X2, line.Y2);
        }
    }
    const PlottedWage& plotted = FPoints[index];
    if (FOwner->WageIntervals() && plotted.Low && plotted.High) {
        // The simulated wage, a short stroke, on its 95 % interval, a bar with end marks, inside
        // the plot.
        const int top = WageGridY(g, 0, FScale);
        const int bottom = WageGridY(g, FScale.Units(), FScale);
        p.setClipRect(QRect(g.PlotLeft(), top, g.PlotRight() - g.PlotLeft() + 1, bottom - top + 1));
        const int high = MakeWagePoint(g, FScale, plotted.PassIndex, *plotted.High, false, 0, 0).Y;
        const int low = MakeWagePoint(g, FScale, plotted.PassIndex, *plotted.Low, false, 0, 0).Y;
        p.setPen(Pen(WageIntervalColor, 1));
        p.drawLine(point.X, high, point.X, low);
        p.drawLine(point.X - 3, high, point.X + 3, high);
        p.drawLine(point.X - 3, low, point.X + 3, low);
        if (plotted.Simulated) {
            const int mid =
                MakeWagePoint(g, FScale, plotted.PassIndex, *plotted.Simulated, false, 0, 0).Y;
            p.setPen(Pen(WageIntervalColor, 2));
            p.drawLine(point.X - 5, mid, point.X + 5, mid);
        }
    }
}

void TForm2::DrawHamariGrid()
{
    const GraphGeometry& g = FGeometry;
    const int m = g.GraphMargin, w = g.PlotWidth, h = g.PlotHeight;
    const int right = GraphImage->PictureWidth();
    const QColor white(Qt::white);

    QPainter p(&GraphImage->Picture);
    p.setFont(FCanvasFont);
    FillRect(p, m + 50, 10, m + w, h + 10, white);
    for (int i = 0; i <= 11; ++i) {
        int y = HamariGridY(g, i);
        p.setPen(Pen(i == 0 ? QColor(Qt::black) : Gray, 1));
        p.drawLine(m + 50, y, w + m, y);
        p.setPen(Qt::black);
        TextOut(p, 8, i * g.HamariStepY + 6, Qs(HamariPercentLabel(i)));
    }
    p.setPen(Pen(Navy, 3));
    p.drawLine(m + 54, h + 12, w + m, h + 12);
    int labelsRight = INT_MIN; // where the last label written ends
    for (int j = 0; j <= 10; ++j) {
        int x = HamariGridX(g, j);
        p.setPen(Pen(j == 0 ? QColor(Qt::black) : Gray, 1));
        p.drawLine(x, 10, x, h + 10);
        QString label = Qs(HamariSpinLabel(j));
        const int lx = KeepInside(p, j * g.HamariStepX + m + 45, label, right);
        // A label pushed left by the picture's edge must not run into the one before.
        if (lx < labelsRight + 2)
            continue;
        p.setPen(Qt::black);
        TextOut(p, lx, h + 15, label);
        labelsRight = lx + p.fontMetrics().horizontalAdvance(label);
    }
    p.setPen(Pen(Navy, 3));
    p.drawLine(w + m + 2, 14, w + m + 2, h + 12);

    p.setPen(Qt::blue);
    TextOut(p, m + 55, 13, Qs(GraphTitle(GraphMode::LosingStreak, CurrentMachine().Name)), &white);
    FCanvasFont = CanvasFont(FOwner->FontSize() - 1);
}

void TForm2::DrawHamariCurve()
{
    const GraphGeometry& g = FGeometry;
    const int m = g.GraphMargin;
    const QColor white(Qt::white);
    const MachineRecord& machine = CurrentMachine();
    const int currentFile = FHasFile ? 0 : -1;

    QPainter p(&GraphImage->Picture);
    p.setFont(FCanvasFont);
    QPoint pen;
    for (int j = 0; j <= 10; ++j) {
        LosingStreak streak;
        try {
            streak = LosingStreakProbability(machine, currentFile, 100 * j);
        } catch (const ECalculationError& error) {
            p.end();
            Tell(Qs(error.Message));
            return;
        }
        if (streak.Probability < 0)
            return;
        HamariPoint point = MakeHamariPoint(g, j, streak.Probability);
        if (j == 0) {
            pen = QPoint(m + 50, point.Y);
        } else {
            p.setPen(Pen(Qt::red, 3));
            p.drawLine(pen, QPoint(point.X, point.Y));
            p.setPen(Pen(Maroon, 2));
            p.drawLine(FPrevHamari.x() - 2, FPrevHamari.y() + 2, j * g.HamariStepX + m + 48,
                       point.Y + 2);
        }
        FPrevHamari = QPoint(point.X, point.Y);
        if (j > 0) {
            QString label = Qs(point.Label);
            p.setPen(Qt::black);
            TextOut(p, KeepInside(p, point.X, label, g.PlotRight()), point.Y - 15, label, &white);
        }
        pen = QPoint(point.X, point.Y);
    }
    GraphImage->update();
}

// ---- The run --------------------------------------------------------------------------------

void TForm2::StartRun()
{
    FEngine = std::make_unique<TMsimu>(FGraphMode, FGeometry.GridStepX, FGeometry.GridStepY,
                                       FGeometry.GraphMargin, *this, FChannel->Dispatcher());
    FEngine->SetThreads(SimulationThreads(FOwner->SettingsPath()));
    THandOverChannel* channel = FChannel.get();
    FEngine->OnFinished = [channel] { channel->PostRunEnded(); };
    FEngine->Start();
}

bool TForm2::RunActive() const
{
    return FEngine && !FEngine->Finished();
}

void TForm2::RunEnded()
{
    if (FClosed || FRunEndNoted || !FEngine)
        return;
    FRunEndNoted = true;
    if (!FEngine->FailureText().empty())
        Tell(Qs(FEngine->FailureText()));
}

void TForm2::ReleaseEngine()
{
    if (!FEngine)
        return;
    // The stop request, then the release of a worker waiting in a hand-over: from here on the
    // worker asks nothing of this window. One that has not yet ended goes on finishing its
    // step elsewhere; the UI thread does not wait for it.
    FEngine->Terminate();
    FChannel->Close();
    if (FEngine->Finished()) {
        FEngine->WaitFor();
        FEngine.reset();
        return;
    }
    TWorkerReaper::Instance().Adopt(std::move(FEngine), std::move(FChannel));
}

void TForm2::TakeInputs()
{
    const TPFile& library = FOwner->Library();
    FMachine = library.CurrentMachine();
    FTakenMachine = FMachine;
    FConditions = library.Conditions();
    FSimulationDays = FOwner->SimulationDays();
    FHasFile = library.CurrentFile() >= 0;
}

void TForm2::KeepRenewedMultiplier()
{
    if (FMachine.Bairitsu == FTakenMachine.Bairitsu)
        return;
    TPFile& library = FOwner->Library();
    if (library.CurrentMachine() == FTakenMachine) {
        MachineRecord renewed = library.CurrentMachine();
        renewed.Bairitsu = FMachine.Bairitsu;
        library.SetCurrentMachine(renewed);
    }
    FTakenMachine.Bairitsu = FMachine.Bairitsu;
}

MachineRecord& TForm2::CurrentMachine()
{
    return FMachine;
}

const ConditionSet& TForm2::CurrentConditions()
{
    return FConditions;
}

int32_t TForm2::SimulationDays()
{
    return FSimulationDays;
}

void TForm2::ProgressCleared(Rgb color)
{
    if (!FProgressBitmap.isNull())
        FProgressBitmap.fill(ToQColor(color));
}

void TForm2::ProgressDrawn(const ProgressStep& step)
{
    if (FProgressBitmap.isNull())
        return;
    // The disc and the pie over the canvas box (1, 1)-(19, 19), centre (10, 10), radius 9, set
    // pixel by pixel: a painter fills a pie's rim and an ellipse's rim differently, which left
    // stray pixels of earlier steps standing round the disc. The pie runs counter-clockwise
    // from the radial through (9, 0) to the one through the hand.
    auto degrees = [](double x, double y) {
        return std::atan2(10 - y, x - 10) * 180 / std::numbers::pi;
    };
    const double start = degrees(9, 0);
    double span = std::fmod(degrees(step.HandX, step.HandY) - start, 360.0);
    if (span <= 0)
        span += 360;
    const QColor disc = ToQColor(step.DiscColor), pie = ToQColor(step.PieColor);
    // On a high-density screen each of the bitmap's pixels is several of the device's.
    const double ratio = FProgressBitmap.devicePixelRatio();
    const int first = static_cast<int>(std::lround(ratio)), last = static_cast<int>(19 * ratio);
    for (int y = first; y < last; ++y) {
        for (int x = first; x < last; ++x) {
            double cx = (x + 0.5) / ratio, cy = (y + 0.5) / ratio;
            if ((cx - 10) * (cx - 10) + (cy - 10) * (cy - 10) > 81)
                continue;
            double turn = std::fmod(degrees(cx, cy) - start, 360.0);
            if (turn < 0)
                turn += 360;
            FProgressBitmap.setPixelColor(x, y, turn <= span ? pie : disc);
        }
    }
    {
        QPainter strip(&timeImage->Picture);
        strip.drawImage(0, 0, FProgressBitmap);
    }
    timeImage->update();
}

void TForm2::ReportShown(const std::string& machineName, const ReportTable& table)
{
    TMachineList* list = &FOwner->MachineList();
    list->setHeaderLabels({Qs(machineName), U("計算結果"), QString()});
    QList<QStringList> rows;
    for (int i = 0; i < ReportRowCount; ++i)
        rows << QStringList{Qs(table.Labels[static_cast<size_t>(i)]),
                            Qs(table.Values[static_cast<size_t>(i)])};
    // A result row stands for no machine: selecting it would make the machine of the same
    // line current, for the edit, copy and delete commands to act on unseen.
    list->ShowRows(rows, Qt::ItemIsEnabled);
    // The window closes once the hand-over is over, so that a message the engine shows after
    // the table (a wage it could not compute) still reaches the user first.
    FClosePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FClosePending && !FTelling)
                done(QDialog::Accepted);
        },
        Qt::QueuedConnection);
}

void TForm2::PassEnded(const PassResult& pass)
{
    KeepRenewedMultiplier();
    // The middle pass is the one at the set's own spins or play end.
    constexpr int OwnPassIndex = 4;
    if (pass.PassIndex == OwnPassIndex && !pass.Skipped && FGraphMode != GraphMode::Report) {
        FOwnPass = OwnPass{{}, pass.Statistics};
        FOwnPass->Results.reserve(pass.Days.size());
        for (const DayFigures& day : pass.Days)
            FOwnPass->Results.push_back(day.Result);
    }
    // The pass's point follows at once; its interval goes with it.
    FPassSimulated = pass.Statistics.Wage;
    FPassLow = pass.Statistics.WageLow;
    FPassHigh = pass.Statistics.WageHigh;
}

void TForm2::PointPlotted(const PassPoint& point)
{
    FPoints.push_back({point.PassIndex, point.Wage, FPassSimulated, FPassLow, FPassHigh});
    std::vector<double> wages;
    for (const PlottedWage& plotted : FPoints)
        wages.push_back(plotted.Wage);
    const WageScale scale = WageScaleFor(wages);
    if (scale == FScale) {
        DrawWagePoint(FPoints.size() - 1);
    } else {
        // A wage beyond the scale: the graph is drawn again on a scale that holds them all.
        FScale = scale;
        GraphImage->Picture.fill(ButtonFace);
        DrawWageGrid();
        for (size_t i = 0; i < FPoints.size(); ++i)
            DrawWagePoint(i);
    }
    GraphImage->update();
}

void TForm2::RunStopped(StopReason, const std::string& messageCp932)
{
    Tell(Qs(messageCp932));
}

void TForm2::RunFinished()
{
    // Mode 0 ends here only when its pass could not be made: there is nothing to keep.
    if (FGraphMode == GraphMode::Report) {
        done(QDialog::Accepted);
        return;
    }
    FGraphDone = true;
    DrawStripButton(GraphStripButton::Save);
    DrawStripButton(GraphStripButton::Print);
    if (FOwnPass)
        DrawStripButton(GraphStripButton::Risk);
    timeImage->update();
}

// ---- The strip, the keys and the close -------------------------------------------------------

void TForm2::timeImageMouseDown(Qt::MouseButton, int x, int y)
{
    // Cancel works from the first moment of a run; Save and Print once the graph is complete.
    switch (GraphStripButtonAt(x, y)) {
    case GraphStripButton::Cancel:
        CancelClick();
        break;
    case GraphStripButton::Save:
        if (FGraphDone)
            SaveClick();
        break;
    case GraphStripButton::Print:
        if (FGraphDone)
            PrintClick();
        break;
    case GraphStripButton::Risk:
        if (FGraphDone && FOwnPass)
            RiskClick();
        break;
    case GraphStripButton::None:
        break;
    }
}

void TForm2::CancelClick()
{
    if (FEngine)
        FEngine->Terminate();
    done(QDialog::Accepted);
}

void TForm2::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        CancelClick();
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Esc is the strip's Cancel, not the dialog's own reject.
    if (event->key() == Qt::Key_Escape) {
        FormKeyDown(event->key());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_R && event->modifiers() == Qt::NoModifier) {
        if (FGraphDone && FOwnPass)
            RiskClick();
        event->accept();
        return;
    }
    // The keyboard's way to the strip's Save and Print.
    if (event->matches(QKeySequence::Save) || event->matches(QKeySequence::Print)) {
        if (FGraphDone) {
            if (event->matches(QKeySequence::Save))
                SaveClick();
            else
                PrintClick();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::done(int result)
{
    // Every way out is the run's stop request: no hand-over draws after this.
    if (FEngine)
        FEngine->Terminate();
    if (!FClosed) {
        FClosed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TForm2::FormClose()
{
    FProgressBitmap = QImage();
}

void TForm2::Tell(const QString& text)
{
    FTelling = true;
    Ui().MessageBox(this, text, AppTitle(), MsgIcon::None, MsgButtons::Ok);
    FTelling = false;
    if (FClosePending)
        done(QDialog::Accepted);
}

// ---- Save and Print -------------------------------------------------------------------------

void TForm2::RiskClick()
{
    if (!FOwnPass)
        return;
    const ConditionSet& conditions = CurrentConditions();
    const QString at = FGraphMode == GraphMode::WageByPlayTime
                           ? U("ﾌﾟﾚｰ時間 %1").arg(Qs(PassAxisLabel(2, conditions, 4)))
                           : U("千円あたり %1").arg(Qs(PassAxisLabel(1, conditions, 4)));
    // A window of its own beside the graph, which closes with it.
    ShowChartWindow(NewDailyResultWindow(FOwnPass->Results, FOwnPass->Statistics,
                                         Qs(CurrentMachine().Name) + U(" の1日のﾘｽｸ（%1）").arg(at),
                                         QString::fromStdString(ClassicHallText(conditions)),
                                         this));
}

void TForm2::SaveClick()
{
    FileDialogOptions options;
    options.FileName = QStringLiteral("myGraph.png");
    options.Filter = U("PNG画像|*.png|ﾋﾞｯﾄﾏｯﾌﾟ|*.bmp");
    options.DefaultExt = QStringLiteral("png");
    options.Title = U("ｸﾞﾗﾌを画像として保存する");
    options.OverwritePrompt = true;
    QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    // The chosen extension decides the format; a name with another one gets the format of
    // the chosen filter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool bitmap = suffix == QLatin1StringView("bmp") ||
                        (suffix != QLatin1StringView("png") && options.FilterIndex == 2);
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    QSaveFile file(path);
    bool saved = file.open(QIODevice::WriteOnly) &&
                 GraphImage->Picture.save(&file, bitmap ? "BMP" : "PNG") && file.commit();
    if (!saved)
        Tell(U("%1 に書き込めません").arg(path));
}

void TForm2::DrawPrintedPage(QPainter& p, const QRect& page)
{
    const QImage& picture = GraphImage->Picture;
    PrintRectangle r = GraphPrintRect(page.width(), page.height(), Ui().ScreenSize().width(),
                                      FOwner->GraphSize(), picture.width(), picture.height());
    p.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), picture);
}

void TForm2::PrintClick()
{
    if (!Ui().HasPrinter()) {
        PrintToPdf();
        return;
    }
    if (Ui().MessageBox(this, U("ｸﾞﾗﾌを印刷します。"), U("ｸﾞﾗﾌの印刷"), MsgIcon::Question,
                        MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    bool printed =
        Ui().PrintPage(true, [this](QPainter& p, const QRect& page) { DrawPrintedPage(p, page); });
    if (!printed)
        Tell(U("印刷出来ませんでした。"));
}

void TForm2::PrintToPdf()
{
    // Without a printer the page goes to a PDF file, so that printing works on every machine.
    FileDialogOptions options;
    options.FileName = QStringLiteral("myGraph.pdf");
    options.Filter = U("PDFﾌｧｲﾙ|*.pdf");
    options.DefaultExt = QStringLiteral("pdf");
    options.Title = U("ﾌﾟﾘﾝﾀが無いので、ｸﾞﾗﾌをPDFﾌｧｲﾙに印刷する");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(windowTitle());
        QPainter painter;
        written = painter.begin(&pdf);
        if (written) {
            DrawPrintedPage(painter, pdf.pageLayout().paintRectPixels(pdf.resolution()));
            written = painter.end();
        }
    }
    if (!(written && file.commit()))
        Tell(U("%1 に書き込めません").arg(path));
}

void OpenGraphWindow(TMainWindowFacade* owner, const QString& caption)
{
    if (owner->GraphMode() == GraphMode::Report) {
        TForm2 window(owner);
        window.setWindowTitle(caption);
        window.exec();
        return;
    }
    auto* window = new TForm2(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->show();
    window->raise();
    window->activateWindow();
}
