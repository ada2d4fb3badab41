/*
 * Shows the registered sheet files, the machines of the chosen file with their theory, and the
 * buttons for editing and charts. FFiles is the state behind it: list row i stands for FFiles[i]
 * and table row r for its Machines[r]. Handlers change FFiles first, then call WriteRegistry if
 * the set of paths changed, and RefreshFiles to redraw, which leads on to RefreshMachines and
 * RefreshStatus. Machine edits stay in memory, marked by Modified, until SaveFile writes them.
 */
#include "ui/TSheetWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "conditions/HallRules.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "platform/TRandom.h"
#include "sheets/SheetSimulation.h"
#include "sheets/SheetTheory.h"
#include "ui/TSheetCharts.h"
#include "ui/TSheetEditor.h"
#include "ui/Unit1.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

const char* const Caption = "機種表";
const char* const SheetFilter = "機種表ﾌｧｲﾙ|*.toml";
// At most this many problems of a file are listed in one box; the rest are counted.
constexpr size_t MostProblemsShown = 30;

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

void Tell(QWidget* parent, const QString& text)
{
    Ui().MessageBox(parent, text, U(Caption), MsgIcon::Warning, MsgButtons::Ok);
}

// A new machine to start from: a base state whose jackpots lead back to it.
Sheet NewMachineTemplate()
{
    Sheet sheet;
    sheet.Name = "新しい機種";
    SheetState normal;
    normal.Name = "normal";
    normal.Odds = 319.7;
    // Must equal the name of the table below, as the row's "normal" must equal the state's name.
    // The single row has the full share of 100, pays 1500 balls and goes back to the same state.
    normal.Table = "heso";
    sheet.States = {normal};
    sheet.Tables = {SheetTable{"heso", {SheetRow{100, 1500, "normal"}}}};
    return sheet;
}

} // namespace

TSheetWindow::TSheetWindow(TPFile& library, QWidget* parent) : QDialog(parent), FLibrary(library)
{
    setWindowTitle(U("機種表 (スペック表)"));
    FileList = new QListWidget;
    FileList->setMaximumWidth(220);
    MachineTable = new QTableWidget(0, ColCount);
    MachineTable->setHorizontalHeaderLabels({U("機種名"), U("大当り確率"), U("連チャン率"),
                                             U("平均連チャン"), U("遊タイム"), U("時給"),
                                             U("ボーダー")});
    MachineTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MachineTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    MachineTable->setSelectionMode(QAbstractItemView::SingleSelection);
    MachineTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StatusLabel = new QLabel;

    // Connects a caption to a handler that takes no argument and returns nothing. The lambda drops
    // the checked flag that clicked passes along.
    auto button = [this](const char* caption, void (TSheetWindow::*click)()) {
        auto* b = new QPushButton(U(caption));
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(button("開く...", &TSheetWindow::OpenFileClick));
    fileButtons->addWidget(button("新規作成...", &TSheetWindow::NewFileClick));
    // Built apart from the helper because SaveFileClick returns bool and so does not fit the
    // helper's pointer type.
    auto* save = new QPushButton(U("保存"));
    connect(save, &QPushButton::clicked, this, [this] { SaveFileClick(); });
    fileButtons->addWidget(save);
    fileButtons->addWidget(button("名前を付けて保存...", &TSheetWindow::SaveAsClick));
    fileButtons->addWidget(button("一覧から外す", &TSheetWindow::RemoveFileClick));
    auto* machineButtons = new QHBoxLayout;
    machineButtons->addWidget(button("機種を追加...", &TSheetWindow::NewMachineClick));
    machineButtons->addWidget(button("編集...", &TSheetWindow::EditMachineClick));
    machineButtons->addWidget(button("削除", &TSheetWindow::DeleteMachineClick));
    machineButtons->addStretch();
    machineButtons->addWidget(button("時給グラフ", &TSheetWindow::WageGraphClick));
    machineButtons->addWidget(button("収支の分布", &TSheetWindow::DaysGraphClick));
    machineButtons->addWidget(button("天井グラフ", &TSheetWindow::CeilingGraphClick));

    auto* left = new QVBoxLayout;
    left->addWidget(FileList);
    left->addLayout(fileButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(MachineTable);
    right->addLayout(machineButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StatusLabel);
    resize(900, 480);

    connect(FileList, &QListWidget::currentRowChanged, this, &TSheetWindow::RefreshMachines);
    connect(MachineTable, &QTableWidget::itemSelectionChanged, this, &TSheetWindow::RefreshStatus);
    // The lambda drops the row and column of the signal; the double click has already made that
    // row the current one.
    connect(MachineTable, &QTableWidget::cellDoubleClicked, this, [this] { EditMachineClick(); });
    // Comes last, because it fills the widgets and relies on the connections made above.
    LoadRegisteredFiles();
}

// Gives the index into FFiles, or -1 when no file is chosen. The range test also covers a moment
// when list and vector differ in length.
int TSheetWindow::CurrentFile() const
{
    const int row = FileList->currentRow();
    return row >= 0 && row < static_cast<int>(FFiles.size()) ? row : -1;
}

// Gives the index into the current file's Machines, or -1 without a file or a chosen row. A result
// of 0 or more therefore implies that CurrentFile() is valid too, which SelectedSheet and
// DeleteMachineClick rely on.
int TSheetWindow::CurrentMachine() const
{
    const int file = CurrentFile();
    const int row = MachineTable->currentRow();
    if (file < 0 || row < 0 ||
        row >= static_cast<int>(FFiles[static_cast<size_t>(file)].Machines.size()))
        return -1;
    return row;
}

// The pointer leads into FFiles and holds only until that vector or the file's Machines change, so
// callers must not use it after storing or deleting a machine.
const Sheet* TSheetWindow::SelectedSheet() const
{
    const int machine = CurrentMachine();
    return machine < 0
               ? nullptr
               : &FFiles[static_cast<size_t>(CurrentFile())].Machines[static_cast<size_t>(machine)];
}

void TSheetWindow::LoadRegisteredFiles()
{
    const TIniFile& settings = FLibrary.Settings();
    for (const std::string& key : settings.ReadSection(SheetFilesSection)) {
        // The settings keep the path as CP932, while FFiles and the widgets work with UTF-8.
        const std::string path = Cp932ToUtf8(settings.ReadString(SheetFilesSection, key, ""));
        if (path.empty())
            continue;
        SheetFileContents contents = ReadSheetFile(path);
        // A file that went away stays registered, empty, so that a later start finds it again.
        OpenFile file{path, std::move(contents.Machines), false, contents.HasComments};
        FFiles.push_back(std::move(file));
    }
    RefreshFiles();
}

// Writes the list anew from FFiles. Settings that are read-only are left alone without a message,
// so the list then lasts only as long as the window.
void TSheetWindow::WriteRegistry()
{
    TIniFile& settings = FLibrary.Settings();
    if (settings.ReadOnly())
        return;
    try {
        settings.BeginBatch();
        // The whole section goes first; otherwise the key of a file taken off the list would stay
        // and bring it back at the next start.
        settings.EraseSection(SheetFilesSection);
        int n = 0;
        for (const OpenFile& file : FFiles) {
            std::string path;
            // n rises only when the path converts, which keeps the keys consecutive: if the second
            // of three paths fails, the others become File1 and File2.
            if (TryUtf8ToCp932(file.Path, path))
                settings.WriteString(SheetFilesSection, "File" + std::to_string(++n), path);
        }
        settings.EndBatch();
    } catch (const EWriteError& e) {
        Tell(this, Qs(e.Message));
    }
}

// Rebuilds the list and keeps the chosen row where it can. The signals are blocked so that
// clearing and adding do not run RefreshMachines on a half-filled list.
void TSheetWindow::RefreshFiles()
{
    const int keep = FileList->currentRow();
    const bool blocked = FileList->blockSignals(true);
    FileList->clear();
    for (const OpenFile& file : FFiles)
        FileList->addItem(Utf8(file.Path).section(QLatin1Char('/'), -1) +
                          (file.Modified ? U(" *") : QString()));
    FileList->blockSignals(blocked);
    // If the kept row is gone, the last one is taken: with row 2 chosen and two files left, row 1
    // is selected. For an empty list this gives -1, which means no row.
    FileList->setCurrentRow(keep >= 0 && keep < FileList->count() ? keep : FileList->count() - 1);
    // Called by hand because setCurrentRow reports nothing when the row stays the same, as with an
    // empty list.
    RefreshMachines();
}

// Fills the table from the chosen file and computes the theory for each machine under the current
// conditions. It must run again after a change to the machines, since the cells hold finished
// texts.
void TSheetWindow::RefreshMachines()
{
    // Taken before the rows are removed, because that also loses the current row.
    const int keep = MachineTable->currentRow();
    MachineTable->setRowCount(0);
    const int file = CurrentFile();
    if (file < 0) {
        RefreshStatus();
        return;
    }
    const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
    const ConditionSet& set = FLibrary.CurrentConditions;
    const std::vector<Sheet>& machines = FFiles[static_cast<size_t>(file)].Machines;
    MachineTable->setRowCount(static_cast<int>(machines.size()));
    for (int r = 0; r < static_cast<int>(machines.size()); ++r) {
        const Sheet& sheet = machines[static_cast<size_t>(r)];
        // StateIndex is used without a test, so a machine may enter FFiles only if its Base names
        // one of its states.
        const SheetState& base = sheet.States[static_cast<size_t>(sheet.StateIndex(sheet.Base))];
        // The table takes over each new item and deletes it. Figures are aligned right, the name
        // is not.
        auto put = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (column != ColName)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            MachineTable->setItem(r, column, item);
        };
        put(ColName, Utf8(sheet.Name));
        put(ColOdds, U("1/%1").arg(base.Odds, 0, 'f', 1));
        put(ColCeiling, base.Ceiling ? U("%1回").arg(base.Ceiling->Spins) : U("-"));
        // The name, odds and ceiling above need no theory and stay visible when it fails. The try
        // stands inside the loop, so a failing machine shows its reason in the wage column and the
        // next ones are still computed.
        try {
            const SheetTheory theory =
                ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, set.Sennen, 0));
            // The entry is a share from 0 to 1, so 0.5 shows as 50.0%.
            put(ColEntry, U("%1%").arg(theory.RushEntry * 100, 0, 'f', 1));
            put(ColStreak, QString::number(theory.MeanJackpotsPerBaseJackpot, 'f', 2));
            put(ColWage, U("%1円").arg(TruncToInt(theory.Wage.HourlyWage)));
            put(ColBorder,
                theory.Borders[0].Cash ? QString::number(*theory.Borders[0].Cash, 'f', 2) : U("-"));
        } catch (const ECalculationError& e) {
            put(ColWage, Qs(e.Message));
        }
    }
    if (keep >= 0 && keep < MachineTable->rowCount())
        MachineTable->selectRow(keep);
    else if (MachineTable->rowCount() > 0)
        MachineTable->selectRow(0);
    // Called by hand because no selection signal comes when the file has no machines, and the old
    // status text would remain.
    RefreshStatus();
}

// Computes the theory again for the chosen machine instead of reading the table, whose cells hold
// only rounded or cut texts. Without a chosen machine the line is emptied.
void TSheetWindow::RefreshStatus()
{
    const Sheet* sheet = SelectedSheet();
    if (!sheet) {
        StatusLabel->setText(QString());
        return;
    }
    const ConditionSet& set = FLibrary.CurrentConditions;
    try {
        const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
        const SheetTheory theory =
            ComputeSheetTheory(*sheet, MakeSheetMoney(set, rules, set.Sennen, 0));
        StatusLabel->setText(U("%1  [%2]  時給 %3円   ボーダー(現金) %4回転   千円あたり %5回転")
                                 .arg(Utf8(sheet->Name))
                                 .arg(Qs(FLibrary.CondName))
                                 .arg(TruncToInt(theory.Wage.HourlyWage))
                                 .arg(theory.Borders[0].Cash
                                          ? QString::number(*theory.Borders[0].Cash, 'f', 2)
                                          : U("-"))
                                 .arg(set.Sennen, 0, 'f', 1));
    } catch (const ECalculationError& e) {
        StatusLabel->setText(Qs(e.Message));
    }
}

// Returns true when the file is in the list afterwards, also when it was there before; it is then
// just selected. Paths are compared as exact text, so two spellings of one file count as two.
bool TSheetWindow::AddFile(const std::string& path)
{
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (FFiles[i].Path == path) {
            FileList->setCurrentRow(static_cast<int>(i));
            return true;
        }
    std::string cp932;
    // Tested before reading, as a path without a CP932 form could not be kept in the settings and
    // would be lost at the next start.
    if (!TryUtf8ToCp932(path, cp932)) {
        Tell(this,
             U("%1 のパスはShift-JISで表せないため、設定ファイルに登録できません").arg(Utf8(path)));
        return false;
    }
    SheetFileContents contents = ReadSheetFile(path);
    if (!contents.Opened) {
        Tell(this, U("%1 を開けません").arg(Utf8(path)));
        return false;
    }
    // Problems do not stop the file from being added: the machines that could be read are kept and
    // the others are told. With 35 problems the box lists 30 lines and counts the other 5.
    if (!contents.Problems.empty()) {
        QStringList lines;
        for (size_t i = 0; i < contents.Problems.size() && i < MostProblemsShown; ++i)
            lines << Utf8(FormatSheetProblem(path, contents.Problems[i]));
        if (contents.Problems.size() > MostProblemsShown)
            lines << U("ほか %1 件").arg(contents.Problems.size() - MostProblemsShown);
        Tell(this, U("次の機種は読み込めませんでした（ほかの機種は読み込みました）:\n") +
                       lines.join(QLatin1Char('\n')));
    }
    FFiles.push_back({path, std::move(contents.Machines), false, contents.HasComments});
    WriteRegistry();
    RefreshFiles();
    // RefreshFiles keeps the former selection, so the new file, which stands last, has to be
    // chosen afterwards.
    FileList->setCurrentRow(static_cast<int>(FFiles.size()) - 1);
    return true;
}

void TSheetWindow::OpenFileClick()
{
    FileDialogOptions options;
    options.Title = U("機種表を開く");
    options.Filter = U(SheetFilter);
    options.DefaultExt = QStringLiteral("toml");
    options.MustExist = true;
    // The files are added one by one, and one that fails does not keep the next from being tried.
    for (const QString& path : Ui().OpenFiles(this, options))
        AddFile(path.toStdString());
}

void TSheetWindow::NewFileClick()
{
    FileDialogOptions options;
    options.Title = U("新しい機種表");
    options.Filter = U(SheetFilter);
    options.DefaultExt = QStringLiteral("toml");
    options.FileName = QStringLiteral("sheets.toml");
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    std::string cp932;
    // Tested before anything is written, so a refused path leaves no new file on the disk.
    if (!TryUtf8ToCp932(path.toStdString(), cp932)) {
        Tell(this, U("%1 のパスはShift-JISで表せないため、設定ファイルに登録できません").arg(path));
        return;
    }
    // SaveFile works on an index into FFiles, so the entry must exist before it is written. If
    // writing fails the entry, still the last one, is taken off again and the settings remain as
    // they were.
    FFiles.push_back({path.toStdString(), {}, false, false});
    if (!SaveFile(static_cast<int>(FFiles.size()) - 1)) {
        FFiles.pop_back();
        return;
    }
    WriteRegistry();
    RefreshFiles();
    FileList->setCurrentRow(static_cast<int>(FFiles.size()) - 1);
}

// Takes the file off the list and out of the settings; the file on the disk is not deleted.
void TSheetWindow::RemoveFileClick()
{
    const int file = CurrentFile();
    if (file < 0)
        return;
    if (FFiles[static_cast<size_t>(file)].Modified) {
        const MsgResult answer =
            Ui().MessageBox(this,
                            U("%1 は変更されています。保存しますか？")
                                .arg(Utf8(FFiles[static_cast<size_t>(file)].Path)),
                            U(Caption), MsgIcon::Question, MsgButtons::YesNoCancel);
        // Cancel and a failed save both keep the file in the list. No goes on and drops the
        // changes.
        if (answer == MsgResult::Cancel || (answer == MsgResult::Yes && !SaveFile(file)))
            return;
    }
    FFiles.erase(FFiles.begin() + file);
    WriteRegistry();
    RefreshFiles();
}

// Writes one file and returns false when that fails. Modified is cleared only after the writing,
// so a failed save leaves the file marked and the user is asked again on closing.
bool TSheetWindow::SaveFile(int index)
{
    OpenFile& file = FFiles[static_cast<size_t>(index)];
    // Just the path and the machines go to SaveSheetFile, so comments from the file are not
    // written back. Clearing the flag makes this notice appear once per opened file.
    if (file.HadComments) {
        Tell(this, U("%1 のコメントは保存されません。").arg(Utf8(file.Path)));
        file.HadComments = false;
    }
    if (!SaveSheetFile(file.Path, file.Machines)) {
        Tell(this, U("%1 に書き込めません").arg(Utf8(file.Path)));
        return false;
    }
    file.Modified = false;
    RefreshFiles();
    return true;
}

bool TSheetWindow::SaveFileClick()
{
    const int file = CurrentFile();
    return file >= 0 && SaveFile(file);
}

void TSheetWindow::SaveAsClick()
{
    const int file = CurrentFile();
    if (file < 0)
        return;
    FileDialogOptions options;
    options.Title = U("名前を付けて保存");
    options.Filter = U(SheetFilter);
    options.DefaultExt = QStringLiteral("toml");
    options.FileName = Utf8(FFiles[static_cast<size_t>(file)].Path);
    options.OverwritePrompt = true;
    const QString path = Ui().SaveFile(this, options);
    if (path.isEmpty())
        return;
    const std::string old = FFiles[static_cast<size_t>(file)].Path;
    // SaveFile writes to the entry's own path, so the new path is set first and the old one put
    // back if the writing fails.
    FFiles[static_cast<size_t>(file)].Path = path.toStdString();
    if (!SaveFile(file)) {
        FFiles[static_cast<size_t>(file)].Path = old;
        return;
    }
    // The new path takes the place of the old one in the settings. The old file stays on the disk
    // as it was last saved.
    WriteRegistry();
    RefreshFiles();
}

// Stores a machine in the current file, in place of the one at index replace, or at the end when
// replace is -1. It returns false and changes nothing if another machine has the same name.
bool TSheetWindow::StoreMachine(const Sheet& sheet, int replace)
{
    const int file = CurrentFile();
    if (file < 0)
        return false;
    std::vector<Sheet>& machines = FFiles[static_cast<size_t>(file)].Machines;
    // The machine being replaced is left out of the comparison, so an edit may keep its name. With
    // replace at -1 no index matches and all names are compared.
    for (int i = 0; i < static_cast<int>(machines.size()); ++i)
        if (i != replace && machines[static_cast<size_t>(i)].Name == sheet.Name) {
            Tell(this, U("機種名「%1」はこのファイルに既にあります").arg(Utf8(sheet.Name)));
            return false;
        }
    if (replace >= 0)
        machines[static_cast<size_t>(replace)] = sheet;
    else
        machines.push_back(sheet);
    FFiles[static_cast<size_t>(file)].Modified = true;
    RefreshFiles();
    // Selected after RefreshFiles, which has rebuilt the table and restored only the former row.
    MachineTable->selectRow(replace >= 0 ? replace : static_cast<int>(machines.size()) - 1);
    return true;
}

void TSheetWindow::NewMachineClick()
{
    if (CurrentFile() < 0) {
        Tell(this, U("先に機種表ファイルを開くか作成してください"));
        return;
    }
    const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
    TSheetEditor editor(NewMachineTemplate(), FLibrary.CurrentConditions, rules, this);
    // When StoreMachine refuses the name, the same editor opens again with what the user typed.
    // The loop ends with a stored machine or with Cancel.
    while (editor.exec() == QDialog::Accepted)
        if (StoreMachine(editor.Result(), -1))
            return;
}

void TSheetWindow::EditMachineClick()
{
    const Sheet* sheet = SelectedSheet();
    if (!sheet)
        return;
    // Fetched before the editor opens and used as the place to store to. The editor works on its
    // own copy, so the list keeps the old machine until StoreMachine succeeds.
    const int machine = CurrentMachine();
    const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
    TSheetEditor editor(*sheet, FLibrary.CurrentConditions, rules, this);
    while (editor.exec() == QDialog::Accepted)
        if (StoreMachine(editor.Result(), machine))
            return;
}

void TSheetWindow::DeleteMachineClick()
{
    const int machine = CurrentMachine();
    if (machine < 0)
        return;
    OpenFile& file = FFiles[static_cast<size_t>(CurrentFile())];
    // Anything but Yes leaves the machine in place. After Yes it is gone from memory only; the
    // file keeps it until it is saved.
    if (Ui().MessageBox(
            this,
            U("「%1」を削除しますか？").arg(Utf8(file.Machines[static_cast<size_t>(machine)].Name)),
            U(Caption), MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    file.Machines.erase(file.Machines.begin() + machine);
    file.Modified = true;
    RefreshFiles();
}

namespace
{

std::vector<SheetPassResult> SimulatePasses(const Sheet& sheet, TPFile& library,
                                            const std::vector<double>& sennens, bool keepDays)
{
    SheetSimulationInputs inputs;
    inputs.Machine = sheet;
    inputs.Set = library.CurrentConditions;
    inputs.Rules = LoadHallRules(library.Settings(), library.CondName);
    const int32_t days = library.Settings().ReadInteger("size", "Simdays", 1000);
    // Accepts 1 to 1000000 days and takes 1000 for a number outside that range, so a setting of 0
    // simulates 1000 days.
    inputs.Days = days >= 1 && days <= 1000000 ? days : 1000;
    // Override cursors form a stack, so this call needs one matching restore on each way out. The
    // catch restores the cursor and passes the exception on to the click handlers, which show the
    // message.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SheetPassResult> passes;
    try {
        passes = SimulateSheetPasses(inputs, sennens, ReseedValue(), 0, keepDays);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    return passes;
}

} // namespace

void TSheetWindow::WageGraphClick()
{
    const Sheet* sheet = SelectedSheet();
    if (!sheet)
        return;
    const ConditionSet& set = FLibrary.CurrentConditions;
    std::vector<double> sennens;
    // Takes nine values around the current one in steps of 1 and leaves out those not above 0.
    // With a current value of 3, -1 and 0 are dropped and 1 to 7 remain.
    for (int i = -4; i <= 4; ++i)
        if (set.Sennen + i > 0)
            sennens.push_back(set.Sennen + i);
    try {
        const std::vector<SheetPassResult> passes =
            SimulatePasses(*sheet, FLibrary, sennens, false);
        const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
        TSheetChartWindow window(
            NewSheetWageChart(*sheet, MakeSheetMoney(set, rules, set.Sennen, 0), passes),
            U("時給グラフ"), this);
        window.exec();
    } catch (const ECalculationError& e) {
        Tell(this, Qs(e.Message));
    }
}

void TSheetWindow::DaysGraphClick()
{
    const Sheet* sheet = SelectedSheet();
    if (!sheet)
        return;
    try {
        // One value goes in and the first result is read. The last argument asks for the single
        // days to be kept, which the loop below needs; WageGraphClick passes false, as it does not
        // read them itself.
        const std::vector<SheetPassResult> passes =
            SimulatePasses(*sheet, FLibrary, {FLibrary.CurrentConditions.Sennen}, true);
        std::vector<double> results;
        for (const SheetDay& day : passes.front().Days)
            results.push_back(day.Result);
        TSheetChartWindow window(NewDailyResultChart(results, passes.front().Summary),
                                 U("収支の分布"), this);
        window.exec();
    } catch (const ECalculationError& e) {
        Tell(this, Qs(e.Message));
    }
}

// Draws from the theory alone, without a simulation. A machine without a ceiling gets a message
// instead of an empty chart.
void TSheetWindow::CeilingGraphClick()
{
    const Sheet* sheet = SelectedSheet();
    if (!sheet)
        return;
    try {
        const ConditionSet& set = FLibrary.CurrentConditions;
        const HallRules rules = LoadHallRules(FLibrary.Settings(), FLibrary.CondName);
        const SheetTheory theory =
            ComputeSheetTheory(*sheet, MakeSheetMoney(set, rules, set.Sennen, 0));
        if (!theory.Ceiling) {
            Tell(this, U("「%1」には遊タイムがありません").arg(Utf8(sheet->Name)));
            return;
        }
        TSheetChartWindow window(NewCeilingChart(*theory.Ceiling), U("天井グラフ"), this);
        window.exec();
    } catch (const ECalculationError& e) {
        Tell(this, Qs(e.Message));
    }
}

// Asks about the changed files one after another and returns false when the window must stay open:
// on Cancel or when a save fails. No goes on to the next file. Files saved before a Cancel stay
// saved.
bool TSheetWindow::AskToSaveAll()
{
    for (size_t i = 0; i < FFiles.size(); ++i) {
        if (!FFiles[i].Modified)
            continue;
        const MsgResult answer = Ui().MessageBox(
            this, U("%1 は変更されています。保存しますか？").arg(Utf8(FFiles[i].Path)), U(Caption),
            MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel)
            return false;
        if (answer == MsgResult::Yes && !SaveFile(static_cast<int>(i)))
            return false;
    }
    return true;
}

void TSheetWindow::closeEvent(QCloseEvent* event)
{
    if (AskToSaveAll())
        event->accept();
    else
        event->ignore();
}

// Esc ends a dialog through reject, not through closeEvent, so the question about unsaved files
// has to be asked here too.
void TSheetWindow::reject()
{
    if (AskToSaveAll())
        QDialog::reject();
}

// Keeps one sheet window per main window: an open one is found among the owner's direct children
// and brought to the front. WA_DeleteOnClose destroys it on closing, so the next call finds none
// and builds one that reads the registered files again. owner.PFile must be set, as it is
// dereferenced here.
void OpenSheetWindow(TForm1& owner)
{
    auto* window = owner.findChild<TSheetWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new TSheetWindow(*owner.PFile, &owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
