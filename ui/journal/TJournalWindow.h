#pragma once
// TJournalWindow, the 稼働記録 window: the play journal. A list of the sessions the filters
// select (a model over the journal file), a form that records a new day from the main window's
// current machine and condition set or edits the selected one, showing 仕事量 and 余剰 as the
// user types, the totals by month, hall or machine, the chart of cumulative result against
// cumulative work done with each session's luck as bars, and CSV export and import.
//
// Nothing typed is lost by a failed write: the form keeps its input, and the message says why.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/JournalStart.h"
#include "journal/JournalTotals.h"
#include "journal/TJournal.h"

struct CsvImport;
class QChart;
class QCloseEvent;
class QKeyEvent;
class QChartView;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class TMainWindowFacade;
class TJournalWindowModel;
class TJournalImportDialog;
class QTimer;

namespace HelpTopic
{
inline constexpr int Journal = 280;
}

// The window's controls. Its own handlers use them directly; tests read them through
// TJournalWindow::Controls().
struct TJournalWindowControls {
    // Filters.
    QLineEdit* FromEdit = nullptr;
    QLineEdit* ToEdit = nullptr;
    QComboBox* HallCombo = nullptr; // item data: the name; the first item (all) has none
    QComboBox* MachineCombo = nullptr;
    QTabWidget* Pages = nullptr;
    // List page.
    QTableView* SessionView = nullptr;
    TJournalWindowModel* Model = nullptr;
    // The form. The pickers' items: the condition sets and the library's machines (SetNames),
    // the day's own when it is none of them, and machines made on the spot.
    QComboBox* FormHallCombo = nullptr;
    QComboBox* FormMachineCombo = nullptr;
    QPushButton* QuickMachineButton = nullptr;
    QLineEdit* DateEdit = nullptr;
    QLineEdit* StartEdit = nullptr;
    QLineEdit* EndEdit = nullptr;
    QLineEdit* CashEdit = nullptr;
    QLineEdit* CashSpinsEdit = nullptr;
    QLineEdit* HeldSpinsEdit = nullptr;
    QLineEdit* JackpotsEdit = nullptr;
    QLineEdit* BallsOutEdit = nullptr;
    QLineEdit* SavedBallsEdit = nullptr;
    QLineEdit* HeldBallsEdit = nullptr;
    QLineEdit* StartCountEdit = nullptr;
    QLineEdit* EndCountEdit = nullptr;
    QLineEdit* NoteEdit = nullptr;
    QLabel* RateLabel = nullptr;
    QLabel* ResultLabel = nullptr;
    QLabel* WorkLabel = nullptr;
    QLabel* LuckLabel = nullptr;
    QLabel* ProblemLabel = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    // Totals page.
    QComboBox* TotalsByCombo = nullptr;
    QTableWidget* TotalsTable = nullptr;
    // Chart page.
    QChartView* CumulativeView = nullptr;
    QChartView* LuckView = nullptr;
    // Always visible.
    QLabel* TotalsLabel = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* BackupButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

class TJournalWindow : public QWidget, private TJournalWindowControls
{
    Q_OBJECT
public:
    // `current` tells the main window's machine and set at the moment the form starts a day.
    TJournalWindow(std::string journalPath, std::function<JournalStart()> current,
                   QWidget* parent = nullptr);
    ~TJournalWindow() override;

    // Opens the journal file. A damaged file or one that is no journal is kept as it is; on
    // the user's word it is set aside and a fresh journal starts. False: the window has no
    // journal and should not be shown (the user was told why).
    bool OpenJournal();
    TJournal* Journal() const { return FJournal.get(); }
    const TJournalWindowControls& Controls() const { return *this; }

    // The condition sets and machines the form's pickers offer.
    void SetNames(std::shared_ptr<TJournalNames> names);
    // Makes a machine on the spot (the sheets' quick entry); nullopt when the user cancels.
    // Tests put a script in its place.
    using QuickMachineMaker = std::function<std::optional<Sheet>(TJournalWindow&)>;
    void SetQuickMachineMaker(QuickMachineMaker maker) { FMakeQuickMachine = std::move(maker); }
    // Shows the import's mapping dialog; true when the user asks for the import. Tests put a
    // script in its place.
    using ImportDialogRunner = std::function<bool(TJournalImportDialog&)>;
    void SetImportDialogRunner(ImportDialogRunner runner) { FShowImportDialog = std::move(runner); }
    // The recovery file of the form's typing (empty: none), written this long after the last
    // key and when the program is told to end. A start that finds one offers it.
    static constexpr int RecoveryDelayMs = 1000;
    void SetRecoveryPath(std::string path);
    const std::string& RecoveryPath() const { return FRecoveryPath; }
    // Writes the typing not yet stored now (or removes the file when there is none).
    void WriteTypingRecovery();

    // The session the form holds, or the reason it cannot be stored ("" when it can).
    // `field`: the field the problem names (SessionProblem's names), or "".
    JournalSession FormSession(std::string& problem, std::string* field = nullptr) const;
    QLineEdit* FieldEdit(const std::string& field) const;
    int64_t EditingId() const { return FEditing.Id; }

    // True while the form holds typing that is not stored: its fields differ from what the form
    // was filled with.
    bool FormChanged() const;
    // Asks whether to store typing that is not stored before the form is closed or filled
    // anew: Yes stores it (false when it cannot be stored, with the reason shown), No drops it
    // (and fills a fresh form when asked), Cancel keeps the input (false).
    bool AskAboutTyping(bool freshFormOnNo);

    // Reads the list again when another program (the CLI) changed the journal meanwhile; run
    // when the window becomes active.
    void RefreshIfChanged();

    // Takes the program's font size setting: the window's texts, the list's rows and columns,
    // and the charts' texts.
    void ApplyFontSize(int size);
    // Sizes the window for the list's columns beside the form at the current font, within the
    // screen.
    void SizeToFont();

    // Handlers.
    void NewButtonClick();
    void SaveButtonClick();
    void DeleteButtonClick();
    void SessionViewCurrentChanged();
    void FilterChange();
    void FormChange();
    void TotalsByComboChange();
    void ExportButtonClick();
    void ImportButtonClick();
    void BackupButtonClick();
    void FormHallComboChange();
    void FormMachineComboChange();
    void QuickMachineButtonClick();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window only when nothing inside it (a list that is open) took the key.
    void keyPressEvent(QKeyEvent* event) override;
    // The main window's close asks about the form's typing first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateListPage();
    // The form in its steps: the pickers, the typed fields, their rows, the figures' rows.
    QWidget* CreateFormBox();
    void CreateFormPickers();
    void CreateFormEdits();
    void AddFormRows(QFormLayout* form);
    void AddFigureRows(QFormLayout* form);
    QWidget* CreateTotalsPage();
    QWidget* CreateChartPage();
    void ConnectControls();
    // The sizes that follow the font: row heights, column widths, the form's width.
    void FitToFont();
    void FitChartsToFont();
    void FitTotalsColumns();
    // Reads the list, the filters' choices, the totals and the chart again.
    void RefreshAll(int64_t selectId = 0);
    void RefreshFilterChoices();
    void RefreshTotals();
    void RefreshCharts();
    void DrawCumulative(const std::vector<const JournalEntry*>& played);
    void DrawLuck(const std::vector<const JournalEntry*>& played);
    void FillForm(const JournalSession& session);
    void FillPickers();
    void PickHall(const JournalStart& hall);
    void PickMachine(const JournalStart& machine);
    void OfferTypingRecovery();
    std::optional<Sheet> RunQuickEntry(const std::string& name = {});
    // The import of a CSV file's bytes: mapped (by the dialog unless it is the journal's own
    // export), its errors agreed to, stored. False when nothing came in.
    bool ImportRows(const QByteArray& bytes);
    // A machine made on the spot for a name of the imported file; nullopt when cancelled.
    std::optional<std::string> MakeImportMachine(const std::string& name);
    bool StoreImport(const CsvImport& result);
    void StartNewForm(); // from the main window's current machine and set
    QStringList FormTexts() const;
    std::vector<QLineEdit*> FormEdits() const; // the typed fields, in the form's order
    // Stores the form; false (the user told why) when it is refused or the write fails.
    bool StoreForm();
    JournalFilter CurrentFilter() const;
    bool ReportWriteProblem(const EJournalError& error);

    QSplitter* FSplitter = nullptr;
    QWidget* FFormBox = nullptr;
    QScrollArea* FFormScroll = nullptr;
    std::string FPath;
    std::function<JournalStart()> FCurrent;
    std::unique_ptr<TJournal> FJournal;
    // The session the form edits (Id 0: a new one); it carries the hall's and the machine's
    // copies, which the form shows but does not change.
    JournalSession FEditing;
    std::vector<JournalEntry> FEntries; // the filter's sessions, for totals and the chart
    bool FFilling = false;
    QStringList FFilledTexts; // the fields as FillForm left them
    int64_t FSeenVersion = 0;
    std::shared_ptr<TJournalNames> FNames;
    std::vector<JournalStart> FHallChoices;    // the hall picker's items, in order
    std::vector<JournalStart> FMachineChoices; // the machine picker's items, in order
    std::vector<JournalStart> FQuickMachines;  // made on the spot in this window
    std::string FRecoveryPath;
    QTimer* FRecoveryDelay = nullptr;
    mutable TFigureCalculator FCalculator; // keeps the machines the form has read
    QuickMachineMaker FMakeQuickMachine;
    ImportDialogRunner FShowImportDialog;
};

// The main window's 稼働記録 command: shows the window (one per main window), creating it
// and opening the journal in the data folder on first use.
void OpenJournalWindow(TMainWindowFacade& owner);
// journal.sqlite in the program's data folder.
std::string DefaultJournalPath();
