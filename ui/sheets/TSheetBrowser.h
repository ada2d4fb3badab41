#pragma once
// The main window's sheet files: their list in the settings file (section "SheetLib" + the
// library number, keys file0, file1, ..., beside the classic list, which it never touches),
// their node "スペック表" in the tree, the list of a sheet file's machines shown in place of
// the classic list while a sheet node is current, the status line's figures, and the commands
// on sheet files and sheets. The files themselves are the library's (app/TSheetLibrary.h);
// they are written at close, after the window's save question, or by the save command.
#include <QObject>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "conditions/HallRules.h"
#include "sheets/Sheet.h"
#include "sheets/SheetTheory.h"
#include "app/FigureTable.h"
#include "app/TSheetLibrary.h"

class QAction;
class QChart;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class TForm1;
class TIniFile;
struct SheetPassResult;

// The pictures of a sheet, numbered as the classic graphs of the same menu items are (F5, F6,
// the dry-run graph's item), with the daily results after them.
namespace SheetGraph
{
inline constexpr int WageBySpins = 1;    // F5
inline constexpr int WageByPlayTime = 2; // F6
inline constexpr int Ceiling = 3;        // in place of the dry-run graph
inline constexpr int DailyResults = 4;   // 1日の収支のｸﾞﾗﾌ
} // namespace SheetGraph

class TSheetBrowser : public QObject
{
    Q_OBJECT
public:
    // Adds its list to the window's splitter, hidden until a sheet node is current.
    explicit TSheetBrowser(TForm1& form);

    QTreeWidget* List = nullptr; // the machines of the current sheet file
    // The machine of the current file that row `row` shows as sorted; -1 for none.
    int MachineAt(int row) const;

    const TSheetLibrary& Library() const { return FLib; }
    const std::vector<SheetFileEntry>& Files() const { return FLib.Files(); }
    int CurrentFile() const { return FLib.CurrentFile(); }
    int CurrentMachine() const { return FLib.CurrentMachine(); }
    // True while a sheet node is current: the list and the machine commands are the sheets'.
    bool Active() const { return FActive; }
    bool Modified() const { return FLib.Modified(); }
    const Sheet* Selected() const { return FLib.Selected(); }
    // The money side under the window's current condition set and its hall rules.
    HallRules Rules() const;
    SheetMoney Money(double sennen) const;
    SheetMoney Money() const;

    // Start and close.
    void LoadSettings();
    void SaveSettings(TIniFile& ini) const;
    // The library for the close's save (app/LibrarySave.h), and the user's word on
    // overwriting a file that did not load whole.
    TSheetLibrary& Store() { return FLib; }
    bool AgreeToOverwrite(const SheetFileEntry& file) const;

    // The recovery file of the sheets (SheetRecovery.h): written a few seconds after each
    // change while a sheet file is changed, and when the library's recovery file is written;
    // removed at a normal close; offered back at the next start.
    std::string RecoveryPath() const;
    bool WriteRecovery();
    void RemoveRecovery();
    void OfferRecovery();

    // Browser hooks.
    void AddTreeNodes();   // under a new "スペック表" node at the end of the tree
    void Refresh();        // the status line, when active
    void RefreshFigures(); // the list's figures too (the condition set changed)
    void AddMenu(QMenu* fileMenu);
    // The pop-up menus of the tree's sheet nodes: a file's (save as, remove, a new machine)
    // and the "スペック表" node's (open, create).
    QMenu* FilePopup = nullptr;
    QMenu* RootPopup = nullptr;
    // Opens the pop-up menu of `node` at `global` when it is a sheet node (made current
    // first); false for any other node.
    bool NodePopup(QTreeWidgetItem* node, const QPoint& global);
    void EnableMenus();    // the edit menu's items while active
    void EnableToolMenu(); // the graphs-and-calculations items while active

    // File commands.
    void OpenFiles();
    // Adds sheet files (absolute paths) as OpenFiles does; the last one added is shown.
    void AddFiles(const QStringList& files);
    void CreateFile();
    void SaveFileAs();
    void RemoveFile();
    // Machine commands on the current file.
    void NewMachine();
    void QuickEntry(); // a new machine from its maker's sheet's numbers (TQuickEntry)
    void EditMachine();
    void DeleteMachine();
    // The clipboard: the selected machine as a sheet file's text (so it pastes into any sheet
    // file, or a text editor), cut takes it out of its file; paste adds the clipboard's
    // machines to the current file, a name the file has with "~ｺﾋﾟｰ" after it.
    void CopyMachine();
    void CutMachine();
    void PasteMachines();
    // The last machine change of a sheet file (new, edit, delete, cut, paste) taken back, once;
    // only while that file is current.
    bool CanUndo() const { return FActive && FLib.CanUndo(); }
    void Undo();
    // Stores `sheet` as machine `index` of file `file` (-1: a new machine at the end). False,
    // with the reason in `problem`, when the file has another machine of its name.
    bool StoreMachine(int file, int index, const Sheet& sheet, std::string* problem = nullptr);

    // Graphs and calculators for the selected sheet: `kind` is a SheetGraph.
    void Graph(int kind);
    void WageBox();   // F7: the wage at a spin rate the user gives
    void BorderBox(); // F8: the borders
    void HamariBox(); // the chance of a dry run of base spins

    QTreeWidgetItem* RootNode() const;
    QTreeWidgetItem* FileNode(int file) const;
    // A key pressed in the tree: the right arrow on a sheet file's node moves the focus to its
    // machines, as on a classic file's node (true: the key is taken).
    bool TreeKey(int key);

    // Find by name goes through the sheet files, in their order, once the classic files have
    // no further hit. StartSearch begins at the first sheet file; while Searching(text) holds,
    // FindNextByName selects the next machine whose name holds `text` (CP932, letter case as
    // the classic search ignores it) and goes on after it. At the end it answers false and the
    // search is over, so the next search starts again with the classic files.
    void StartSearch(const std::string& text) { FLib.StartSearch(text); }
    void StopSearch() { FLib.StopSearch(); }
    bool Searching(const std::string& text) const { return FLib.Searching(text); }
    bool FindNextByName();
    // Makes machine `machine` of file `file` current: its file's node in the tree, its row in
    // the list.
    void ShowMachine(int file, int machine);

private:
    void SetActive(bool active);
    void Changed(); // a change to a file or the list: the recovery file follows
    void CurrentNodeChanged(QTreeWidgetItem* node);
    void RebuildNodes(int select);
    void AddPopups();
    // The list (TSheetBrowser_List.cpp): its columns, its rows in the order the user chose.
    void SetUpList();
    void FillList();
    void SelectRow(int machine);
    QTreeWidgetItem* RowOf(int machine) const; // the row of machine `machine`; nullptr: none
    bool ListKey(int key);
    // After a refused add: names the listed file that `path` is under another path.
    void ExplainListed(const std::string& path) const;
    void MachinesChanged(int file); // the list, the menus and the recovery follow an edit
    bool Guard() const;             // says so when no sheet is selected
    void RunEditor(const Sheet& start, int index, const QString& caption);
    // The spin rates of the simulated passes behind graph `kind`.
    std::vector<double> GraphSennens(int kind) const;
    // Simulates those passes behind a progress box; false when the user cancelled.
    bool SimulatePasses(const Sheet& sheet, int kind, std::vector<SheetPassResult>& passes) const;
    // The chart in a window of its own, with the hall's terms under its title and `figures`
    // beside it.
    void ShowSheetChart(QChart* chart, const QString& title, int kind,
                        const std::optional<FigureTable>& figures);

    TForm1& F;
    bool FActive = false;
    QMenu* FMenu = nullptr;
    QAction* FOpen = nullptr;
    QAction* FCreate = nullptr;
    QAction* FSaveAs = nullptr;
    QAction* FRemove = nullptr;
    QAction* FNew = nullptr;
    QAction* FQuick = nullptr;
    QAction* FEdit = nullptr;
    QAction* FDelete = nullptr;
    QTimer FRecoveryDelay;
    TSheetLibrary FLib;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
