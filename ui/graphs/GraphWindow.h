#pragma once
// TForm2, the graph window: a 20-pixel strip along its top (timeImage: the progress disc,
// Cancel, Save, Print) and the picture below it (GraphImage). Mode 1 and 2 draw the wage grid
// and run the simulation engine, whose hand-overs plot one point per pass; mode 3 draws the
// losing-streak graph at once, without a run. These three are windows of their own beside the
// main window, with a title bar saying their machine, so that several machines can be seen
// side by side while the library stays in use; each draws the machine and the condition set
// that were current when it opened. Mode 0 runs one pass and closes itself once the result
// table is in the main window's list: a small captionless modal window, since its table goes
// into the list the user would otherwise be browsing.
//
// The engine runs on its own worker thread and reaches the window only through hand-overs,
// which THandOverChannel carries to the UI thread while the worker waits. Closing the window
// (Cancel, Esc, the mode-0 report, the window manager) is the run's stop request; destroying
// it closes the channel, which releases a worker waiting in a hand-over and refuses every
// later one, and leaves a worker still finishing its step to the program's TWorkerReaper, so
// the window goes at once and nothing reaches it afterwards.
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <memory>
#include <optional>
#include <vector>

#include "simulation/GraphGeometry.h"
#include "simulation/TMsimu.h"
#include "ui/graphs/TImageBox.h"

class TMainWindowFacade;
class QPainter;
class QString;
class THandOverChannel;

// The window's two pictures. Its own handlers draw on them directly; tests read them (and
// click the strip) through TForm2::Controls().
struct TForm2Controls {
    TImageBox* timeImage = nullptr;  // the strip: progress disc, days, Save, Print, Cancel, Risk
    TImageBox* GraphImage = nullptr; // the graph
};

class TForm2 : public QDialog, public TSimHost, private TForm2Controls
{
    Q_OBJECT
public:
    // Sized from the screen and the owner's GraphMode and GraphSize. Mode 0 is modal (shown
    // with exec()); the others are shown with show() and close with the main window.
    explicit TForm2(TMainWindowFacade* owner);
    ~TForm2() override;

    // What the window computes (the owner's GraphMode when it was created), and whether the
    // graph is complete: Save, Print and Risk react only then.
    ::GraphMode GraphMode() const { return FGraphMode; }
    bool GraphDone() const { return FGraphDone; }
    const TForm2Controls& Controls() const { return *this; }

    // Handlers.
    void FormActivate();
    void FormClose();
    void FormKeyDown(int key);
    void timeImageMouseDown(Qt::MouseButton button, int x, int y);
    void DrawHamariGrid();
    void DrawHamariCurve();

    // The strip's commands.
    void CancelClick();
    void SaveClick();
    void PrintClick();
    // The risk of a day at the set's own spins (mode 1) or play end (mode 2): that pass's
    // daily results with their figures, in a chart window.
    void RiskClick();
    bool HasRisk() const { return FOwnPass.has_value(); }

    // The run, for the owner and tests: the engine while it exists, and whether its worker
    // may still hand anything over.
    TMsimu* Engine() const { return FEngine.get(); }
    bool RunActive() const;
    // The picture's geometry as the window computed it, and the wage graph's scale.
    const GraphGeometry& Geometry() const { return FGeometry; }
    const WageScale& Scale() const { return FScale; }

    // TSimHost: called on the UI thread inside the engine's hand-overs.
    MachineRecord& CurrentMachine() override;
    const ConditionSet& CurrentConditions() override;
    int32_t SimulationDays() override;
    void ProgressCleared(Rgb color) override;
    void ProgressDrawn(const ProgressStep& step) override;
    void PassEnded(const PassResult& pass) override;
    void ReportShown(const std::string& machineName, const ReportTable& table) override;
    void PointPlotted(const PassPoint& point) override;
    void RunStopped(StopReason reason, const std::string& messageCp932) override;
    void RunFinished() override;

    void done(int result) override;

protected:
    // The main window's close, once it has gone through, closes the graphs it opened.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // `room`: the width the text may take, 0 for any.
    void DrawStripText(int x, const QString& text, bool underline, int room = 0);
    void DrawStripButton(GraphStripButton button);
    // The wage graph's grid in its steps: the wage lines with their values and the bottom
    // axis, the pass lines with their labels and the right axis, the units, the title and the
    // legend.
    void DrawWageGrid();
    void DrawWageLines(QPainter& p);
    void DrawPassLines(QPainter& p);
    void DrawWageUnits(QPainter& p);
    void DrawWageTitle(QPainter& p);
    // Point `index` of FPoints on the current scale, its lines from the one before.
    void DrawWagePoint(size_t index);
    // The printed page, for the printer and the PDF file alike.
    void DrawPrintedPage(QPainter& p, const QRect& page);
    void PrintToPdf();
    void DrawMode0Text();
    // Copies the owner's current machine, condition set and days: the graph stays the one it
    // was opened for while the user goes on in the main window.
    void TakeInputs();
    // A payout multiplier the run estimated anew goes to the main window's current machine,
    // as long as that is still the machine this graph was drawn for.
    void KeepRenewedMultiplier();
    void PlaceBesideOthers(int width, int height);
    void StartRun();
    void RunEnded();
    void ReleaseEngine();
    void Tell(const QString& text);
    QRect ClientRect() const;

    TMainWindowFacade* FOwner;
    ::GraphMode FGraphMode = GraphMode::Report;
    bool FGraphDone = false;
    QImage FProgressBitmap; // 20 × 20, drawn by the progress steps
    // What the graph is drawn for (TakeInputs); FTakenMachine as it was taken, before a run
    // renews its multiplier.
    MachineRecord FMachine;
    MachineRecord FTakenMachine;
    ConditionSet FConditions;
    int32_t FSimulationDays = 0;
    bool FHasFile = false; // a machine file was current
    GraphGeometry FGeometry;
    QFont FCanvasFont; // GraphImage's canvas font
    // The wage graph's points so far and the scale they are drawn on.
    struct PlottedWage {
        int PassIndex = 0;
        double Wage = 0;
        // The pass's simulated wage (the days' result per hour, beside the theory's W at the
        // share played) and its 95 % interval.
        std::optional<double> Simulated, Low, High;
    };
    std::optional<double> FPassSimulated, FPassLow, FPassHigh; // of the pass that ended last
    std::vector<PlottedWage> FPoints;
    struct OwnPass {
        std::vector<double> Results; // yen, one per day
        RunSummary Statistics;
    };
    std::optional<OwnPass> FOwnPass;
    WageScale FScale;
    QPoint FPrevPoint;  // the wage graph's last point
    QPoint FPrevHamari; // the losing-streak curve's last point
    bool FActivated = false;
    bool FClosed = false;
    bool FRunEndNoted = false;
    bool FClosePending = false; // mode 0: the table is shown, the window closes next
    bool FTelling = false;      // a message box of ours is open
    std::unique_ptr<THandOverChannel> FChannel;
    std::unique_ptr<TMsimu> FEngine;
};

// Opens the graph of the owner's GraphMode for its current machine, with `caption` as its
// title: mode 0 modally, the others as windows of their own (destroyed when they close).
void OpenGraphWindow(TMainWindowFacade* owner, const QString& caption);
