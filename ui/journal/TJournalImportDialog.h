#pragma once
// The journal's import dialog: which column of a spreadsheet holds which field of a day, with the
// first rows of the file shown as they will be read, the year of dates written without one, and
// what to do with each hall or machine name that matches nothing (read it as a known one, make
// the machine on the spot, or leave its rows out). Every change reads the file again, so the
// count of days that would come in is always the current one. The import itself is the
// window's.
#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal/JournalCsv.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The dialog's controls. Its own handlers use them directly; tests read them through
// TJournalImportDialog::Controls().
struct TJournalImportDialogControls {
    std::map<std::string, QComboBox*> FieldCombos; // by field key
    QLineEdit* YearEdit = nullptr;
    QTableWidget* Preview = nullptr;
    QTableWidget* Unmatched = nullptr; // a name a row, its choice in the last column
    QLabel* SummaryLabel = nullptr;
    QPushButton* OkButton = nullptr;
};

class TJournalImportDialog : public QDialog, private TJournalImportDialogControls
{
    Q_OBJECT
public:
    using TReader = std::function<CsvImport(const CsvImportOptions&)>;
    // `records`: the file's records, the header first. `halls`, `machines`: the known names.
    TJournalImportDialog(const std::vector<CsvRecord>& records, CsvImportOptions options,
                         TReader read, std::vector<std::string> halls,
                         std::vector<std::string> machines, QWidget* parent = nullptr);

    CsvImportOptions Options() const;
    const CsvImport& Result() const { return FResult; }

    const TJournalImportDialogControls& Controls() const { return *this; }

    // Makes a machine on the spot for a name of the file; its name, or nullopt when the user
    // cancels. Without it the choice is not offered.
    using MachineMaker = std::function<std::optional<std::string>(const std::string& name)>;
    void SetMachineMaker(MachineMaker maker) { FMakeMachine = std::move(maker); }

    // The choice for an unmatched name: the names a combo offers after the first two items.
    static constexpr int NoChoice = 0;
    static constexpr int SkipChoice = 1;
    QComboBox* ChoiceFor(const std::string& name) const;
    void Recheck();

private:
    // The dialog's parts: the field choices with the year, the file's first rows, OK and
    // Cancel.
    QWidget* CreateFieldBox();
    void CreatePreview(const std::vector<CsvRecord>& records);
    QWidget* CreateButtons();
    void FillUnmatched();
    void ChoiceChange(QComboBox* combo, bool machine, const std::string& name);

    std::vector<std::string> FHeaders;
    CsvImportOptions FOptions;
    TReader FRead;
    std::vector<std::string> FHalls;
    std::vector<std::string> FMachines;
    CsvImport FResult;
    // The names met so far with their kind (true: machine) and choice, kept across re-reads.
    std::map<std::pair<bool, std::string>, QComboBox*> FChoices;
    MachineMaker FMakeMachine;
};
