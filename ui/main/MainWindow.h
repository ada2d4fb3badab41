#pragma once
// TForm1, the main window. It owns the one data library (TPFile) for the whole run, shows it
// in the browser (tree TV, machine list LV, status bar HintStatus), and runs every menu
// command. The handlers are split by concern:
//   MainWindow.cpp         creation, the first showing, the close, settings
//   MainWindow_Menus.cpp   the menus, their shortcuts and help topics, and their enabling
//   MainWindow_Browser.cpp BrowserRefresh, StatusRefresh, the tree, list and status-bar events
//   MainWindow_File.cpp    the library file commands (open, create, save as, move, remove)
//   MainWindow_Edit.cpp    the machine commands (edit, new, copy, cut, paste, delete, undo, ...)
//   MainWindow_Search.cpp  find machine, find next, check duplicates, FormKeyDown
//   MainWindow_Graphs.cpp  the graph window launchers (JikyuMenuClick, Graph3MenuClick, nodes)
//   MainWindow_Calc.cpp    the calculators' message boxes
//   MainWindow_Options.cpp the options menu: the condition-set editor and the options dialog
//   MainWindow_Help.cpp    help contents, the version box, F1
//   MainWindow_Html.cpp    the library list as HTML
// A handler reads its controls, calls one core operation and shows the result; dialogs go
// through Ui() (ui/platform/UiServices.h).
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/TPFile.h"
#include "simulation/GraphMode.h"
#include "ui/main/HelpTopics.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/main/TMachineList.h"
#include "ui/platform/TAppKeyFilter.h"

class QAction;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TStatusPanels;
class TForm3;
class TSheetBrowser;
class TRecovery;

// The machine list's short type names, by Type (UTF-8).
extern const char* const TypeNames[5];

// The settings file keeps library paths (classic and sheet files) as CP932 texts: a path it
// cannot hold is refused, never mangled. Some characters convert but read back as others (a
// wave dash comes back as a full-width tilde), so the path would name another file: those are
// refused too. False after telling the user.
bool LibraryPath(QWidget* parent, const QString& path, std::string& out);

// The main window's controls and menu items (names as in the menu tables). Its own handlers
// and parts (the sheet browser, the recovery) use them directly; tests read them through
// TForm1::Controls().
struct TMainWindowControls {
    // The browser.
    QTreeWidget* TV = nullptr;
    TMachineList* LV = nullptr;
    QSplitter* Splitter1 = nullptr;
    TStatusPanels* HintStatus = nullptr;
    TForm3* Form3 = nullptr;
    TSheetBrowser* Sheets = nullptr; // the sheet files beside the classic library

    // Menus and items (names as in the menu tables).
    QMenu* FileMenu = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* KisyuMenu = nullptr;
    QMenu* ToolMenu = nullptr;
    QMenu* Option1 = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* OpenMenu = nullptr;
    QAction* CreateMenu = nullptr;
    QAction* SaveMenu = nullptr;
    QAction* AnotherMenu = nullptr;
    QAction* HTMLmenu = nullptr;
    QAction* PocketMenu = nullptr;
    QAction* MoveUpMenu = nullptr;
    QAction* MoveBelowMenu = nullptr;
    QAction* DeleLibMenu = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* UpdateDataMenu = nullptr;
    QAction* AddDataMenu = nullptr;
    QAction* CloneMenu = nullptr;
    QAction* CutMenu = nullptr;
    QAction* CopyMenu = nullptr;
    QAction* PasteMenu = nullptr;
    QAction* DeleteDataMenu = nullptr;
    QAction* SelectAll = nullptr;
    QAction* SearchMenu = nullptr;
    QAction* FindNext = nullptr;
    QAction* KD1 = nullptr;
    QAction* GraphMenu = nullptr;
    QAction* Graph2Menu = nullptr;
    QAction* Graph3Menu = nullptr;
    QAction* DailyMenu = nullptr;    // the histogram of daily results, either kind of machine
    QAction* IntervalMenu = nullptr; // the wage graphs' 95 % intervals, on or off
    QAction* JikyuMenu = nullptr;
    QAction* OneTimeMenu = nullptr;
    QAction* HamariMenu = nullptr;
    QAction* HakoMenu = nullptr;
    QAction* doubleborder = nullptr;
    QAction* CondMenu = nullptr;
    QAction* K1 = nullptr;
    QAction* ContentsMenu = nullptr;
    QAction* VersionMenu = nullptr;
    // Pop-up menus and their items.
    QMenu* kPop = nullptr;
    QMenu* fcPop = nullptr;
    QAction* UpdateDataMenu1 = nullptr;
    QAction* CloneMenu2 = nullptr;
    QAction* CutMenu1 = nullptr;
    QAction* CopyMenu1 = nullptr;
    QAction* DeleteDataMenu1 = nullptr;
    QAction* AnotherMenu2 = nullptr;
    QAction* KU1 = nullptr;
    QAction* KB1 = nullptr;
    QAction* DelLibMenu2 = nullptr;
    QAction* AddDataMenu2 = nullptr;
    QAction* PasteMenu2 = nullptr;
    QAction* SelectAll1 = nullptr;
};

class TForm1 : public QMainWindow,
               public TKeyPreviewWindow,
               public TMainWindowFacade,
               private TMainWindowControls
{
    Q_OBJECT
public:
    // settingsPath: the Tsryn.ini to use (the program passes the one beside the executable).
    explicit TForm1(const std::string& settingsPath, QWidget* parent = nullptr);
    ~TForm1() override;

    // The run's state, which the main window keeps (the other windows ask through
    // TMainWindowFacade).
    TPFile* PFile() const { return FPFile.get(); } // destroyed at close
    TPFile& Library() override { return *FPFile; }
    const std::string& SettingsPath() const override { return FSettingsPath; }
    // The user's folder for machine files (OS path, UTF-8): where the file dialogs start when
    // no library file is current. Empty: the settings file's folder.
    const std::string& DataFolder() const { return FDataFolder; }
    void SetDataFolder(const std::string& folder) { FDataFolder = folder; }
    // The recovery file's folder; empty: the settings file's.
    const std::string& StateFolder() const { return FStateFolder; }
    void SetStateFolder(const std::string& folder) { FStateFolder = folder; }
    TRecovery* Recovery() const { return FRecovery; } // unsaved edits kept across a kill
    ::GraphMode GraphMode() const override { return FGraphMode; }
    void SetGraphMode(::GraphMode mode) { FGraphMode = mode; }
    int GraphSize() const override { return FGraphSize; }
    void SetGraphSize(int size) override { FGraphSize = size; }
    int SimulationDays() const override { return FSimulationDays; }
    void SetSimulationDays(int days) override { FSimulationDays = days; }
    const std::string& LibraryNumber() const { return FLibraryNumber; }
    const std::string& NextLibraryNumber() const override { return FNextLibraryNumber; }
    void SetNextLibraryNumber(const std::string& number) override { FNextLibraryNumber = number; }
    int FontSize() const override { return FFontSize; }
    double HeldShare() const override { return FHeldShare; }
    void SetHeldShare(double share) override;
    // The wage graphs draw each pass's 95 % interval.
    bool WageIntervals() const override { return FWageIntervals; }
    void SetWageIntervals(bool on) { FWageIntervals = on; }
    QWidget* Window() override { return this; }
    void FollowFontSize(QObject* follower, const std::function<void(int)>& apply) override
    {
        connect(this, &TForm1::FontSizeChanged, follower, apply);
    }
    const TMainWindowControls& Controls() const { return *this; }
    TMachineList& MachineList() override { return *LV; }
    const Sheet* SelectedSheet() const override;
    const TSheetLibrary& SheetLibrary() const override;
    bool SheetsShown() const override;
    void ShowMachine(bool sheet, int file, int machine) override;

    // Start and close (MainWindow.cpp).
    void FormShow();
    bool FormCloseQuery();
    void SaveSettings(bool writeLibraryList);
    // The keys the close writes, into a batch of `ini` the caller holds open.
    void WriteSettingsKeys(TIniFile& ini, bool writeLibraryList);
    void ApplyFontSize(int size) override;
    // Reports, in one message, the lines the loader skipped in the files just loaded (each
    // file with LastSkippedLines() taken right after its LoadLibraryFile); no message when
    // none was skipped. Used after start-up and after Open.
    struct SkippedFileLines {
        std::string Path; // CP932, as TPFile::Path gives it
        std::vector<SkippedLine> Lines;
    };
    void ReportSkippedLines(const std::vector<SkippedFileLines>& files);

    // Browser (MainWindow_Browser.cpp).
    void BrowserRefresh(int rebuildTree);
    void StatusRefresh();
    // The current condition set or its values changed: the status bar, the tree and the
    // figures follow, and the list in view stays.
    void ConditionSetChanged() override;
    void TVMouseDown(Qt::MouseButton button, const QPoint& pos);
    bool TVKeyDown(int key); // true when the key was taken (the tree must not move)
    void HintStatusMouseDown(Qt::MouseButton button, int x);
    void LVMouseDown(Qt::MouseButton button, const QPoint& pos);
    bool LVKeyDown(int key);
    void LVDblClick();
    // Absolute index of a tree node counted from the top; -1 for none.
    int TreeIndex(QTreeWidgetItem* item) const;
    int SelectedRowCount() const;
    // The top-most selected row of the list as shown, and the line of the current file it
    // shows (the two differ once the list is sorted); -1 for none.
    int FirstSelectedRow() const;
    int FirstSelectedLine() const;
    bool MachineAvailable() const override;

    // Shift+F10 or the Menu key on the tree or the list: its pop-up menu, as a right click on
    // the selected node or row opens it (MainWindow_Menus.cpp). True when a menu came up.
    bool KeyboardPopup(QWidget* view);
    // Menu enabling (MainWindow_Menus.cpp).
    void KisyuMenuClick();
    void ToolMenuClick();
    void EnableMoveItems(QAction* up, QAction* down);

    // File commands (MainWindow_File.cpp).
    void OpenMenuClick();
    // Files from the command line or a second start (absolute paths): machine files are added
    // as OpenMenuClick adds them, sheet files (.toml) as the sheets' open command does; a file
    // that is not there is named in a message.
    void OpenGivenFiles(const QStringList& files);
    void CreateMenuClick();
    void AnotherMenuClick();
    void MoveUpMenuClick(int tag);
    void DeleLibMenuClick();
    void Exit1Click();
    // Writes every changed machine and sheet file, asking on a failure (Abort: false), as the
    // close's save does. With `settingsSaved`, the settings file with its library list goes in
    // the same all-or-nothing save as the machine files, and it is told whether it went.
    bool SaveChangedFiles(bool* settingsSaved = nullptr);
    void SaveMenuClick(); // the save command: the changed files and the library list
    // Adds a machine file to the library (LoadLibraryFile), asking to convert a UTF-8 file and
    // naming the library file that another path to it already is. False when nothing was added.
    bool LoadMachineFile(const std::string& path);
    void AddMachineFiles(const QStringList& files); // as the open dialog adds them
    // After a refused duplicate: names the library file that `path` is under another path.
    void ExplainDuplicate(const std::string& path);
    // The folder a file dialog starts in: the current library file's, else DataFolder's.
    QString DialogFolder() const;

    // Machine commands (MainWindow_Edit.cpp).
    enum class SelectionMode { Copy, Cut, Delete };
    void Undo1Click();
    void UpdateDataMenuClick();
    void AddDataMenuClick();
    void CloneMenuClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();
    void DeleteDataMenuClick();
    void SelectAllClick();
    void ProcessSelection(SelectionMode mode);

    // Search (MainWindow_Search.cpp).
    void SearchMenuClick();
    void FindNextClick();
    void KD1Click();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);         // true when handled
    bool PreviewKey(int key, Qt::KeyboardModifiers modifiers) override; // runs FormKeyDown

    // Graphs (MainWindow_Graphs.cpp).
    void JikyuMenuClick(int tag); // tag: the stored integer of the GraphMode
    void Graph3MenuClick();
    // The tree's graph nodes: mode 1 or 2 (rounds Sennen first).
    void OpenGraphNode(int mode);

    // Calculators (MainWindow_Calc.cpp).
    // Every graph and calculator needs a selected machine; says so when there is none.
    bool MachineGuard() override;
    void OneTimeMenuClick();
    void HamariMenuClick();
    void HakoMenuClick();
    void doubleborderClick();

    // The options menu: condition-set editor and options dialog (MainWindow_Options.cpp).
    void CondMenuClick();
    void K1Click();
    // Asks for the held share of the theory figures; a refused text is said and asked again.
    void HeldShareMenuClick();

    // Help (MainWindow_Help.cpp).
    void ContentsMenuClick();
    void VersionMenuClick();
    void ShowHelpFor(QWidget* focused); // F1

    // HTML list (MainWindow_Html.cpp).
    void HTMLmenuClick();
    void PocketMenuClick(); // the pocket page: choose halls and files, then where to write it

signals:
    // The font size setting changed; the windows that follow it take the new size.
    void FontSizeChanged(int size);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // The place the settings give the window's client area, fitted to the screen it is on (the
    // defaults when it is on none).
    QRect WindowPlace(QRect place) const;
    // Loads the library list of the settings file; the lines each file skipped.
    std::vector<SkippedFileLines> LoadLibraryList();
    // The held share of the settings file (MainWindow_Options.cpp); a value the window cannot
    // use is said once the window is up, and cash play's 0 is taken.
    void LoadHeldShare(const TIniFile& ini);
    // Menus (MainWindow_Menus.cpp).
    void CreateMenus();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateSearchMenu();
    void CreateToolMenu();
    void CreateOptionMenu();
    void CreateHelpMenu();
    void CreatePopupMenus();
    // A top-level menu; `enabling` runs each time it drops down.
    QMenu* AddTopMenu(const char* caption, int help, void (TForm1::*enabling)());
    // An item of `menu` (none: an item of no menu). With a key, the key runs `enabling`
    // first and the item only if it is then enabled.
    QAction* AddMenuItem(QMenu* menu, const char* caption, const char* key, int help,
                         void (TForm1::*enabling)(), const std::function<void()>& handler);
    bool FShown = false;
    bool FClosed = false;
    bool FInListPress = false;      // the list is handling a press the window passed on
    bool FKeepSheetsInView = false; // a tree rebuild leaves the sheets' node current
    std::string FSettingsPath;      // OS path (UTF-8)
    std::string FDataFolder;
    std::unique_ptr<TPFile> FPFile;
    std::string FStateFolder;
    TRecovery* FRecovery = nullptr;
    ::GraphMode FGraphMode = ::GraphMode::Report;
    int FGraphSize = 7;
    int FSimulationDays = 1000;
    std::string FLibraryNumber = "0";
    std::string FNextLibraryNumber = "0";
    int FFontSize = 10;
    bool FWageIntervals = false;
    double FHeldShare = 0;
};
