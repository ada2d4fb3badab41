#pragma once
// The machine sheets of the window program: the sheet files registered in the settings file
// (section "SheetFiles", keys "File1", "File2", … holding the paths, so the classic library
// list stays as it is), the machines of the chosen file with the figures that fit them, the
// editor, the three pictures and the saving of sheet files.
//
// Edits stay in memory until the user saves, or answers the question at close; a file is
// written whole and atomically.
#include <QDialog>
#include <vector>

#include "library/TPFile.h"
#include "sheets/SheetFile.h"

class QLabel;
class QListWidget;
class QTableWidget;
class TForm1;

inline constexpr const char* SheetFilesSection = "SheetFiles";

namespace HelpTopic
{
inline constexpr int Sheets = 290;
}

class TSheetWindow : public QDialog
{
    Q_OBJECT

public:
    // The machine list's columns.
    enum Column {
        ColName,
        ColOdds,
        ColEntry, // 連チャン率
        ColStreak,
        ColCeiling,
        ColWage,
        ColBorder,
        ColCount
    };

    TSheetWindow(TPFile& library, QWidget* parent = nullptr);

    struct OpenFile {
        std::string Path; // UTF-8
        std::vector<Sheet> Machines;
        bool Modified = false;
        bool HadComments = false; // told once, at the first save
    };
    const std::vector<OpenFile>& Files() const { return FFiles; }
    int CurrentFile() const;
    int CurrentMachine() const;

    QListWidget* FileList = nullptr;
    QTableWidget* MachineTable = nullptr;
    QLabel* StatusLabel = nullptr;

    // The commands; each asks what it needs through Ui().
    void OpenFileClick();
    void NewFileClick();
    void RemoveFileClick();
    bool SaveFileClick();
    void SaveAsClick();
    void NewMachineClick();
    void EditMachineClick();
    void DeleteMachineClick();
    void WageGraphClick();
    void DaysGraphClick();
    void CeilingGraphClick();

    // Opens a file (UTF-8 path) and registers it; false (with a message) when it cannot be read.
    bool AddFile(const std::string& path);
    // Puts a machine into the current file (replacing the one of its name at `replace`, -1: a
    // new one); false with a message when another machine of the file has the name.
    bool StoreMachine(const Sheet& sheet, int replace);
    // Writes file `index`; false with a message when it failed.
    bool SaveFile(int index);

    // Esc and the close button: the save question first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadRegisteredFiles();
    void WriteRegistry();
    void RefreshFiles();
    void RefreshMachines();
    void RefreshStatus();
    bool AskToSaveAll();
    const Sheet* SelectedSheet() const;

    TPFile& FLibrary;
    std::vector<OpenFile> FFiles;
};

// Opens the window over the main window (one at a time).
void OpenSheetWindow(TForm1& owner);
