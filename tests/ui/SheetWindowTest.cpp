// The sheet window: sheet files registered in the settings file and found again at the next
// start, the machine list's figures, storing and saving, and the save question at close.
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/NumberText.h"
#include "sheets/SheetTheory.h"
#include "ui/TSheetWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Exercises the sheet window on real files in a temporary folder. Each test copies the sample
// settings and sheets, opens a window on a library read from those settings, and checks the
// widgets or reads the sheet file again from disk. Scripted UI services answer the message boxes
// and record them, so they are set up before the window that may ask. What lasts between starts
// lies in the files, so a second library and window on the same paths act as the next start.
struct Folder {
    // Removes the folder and its files when destroyed. The tests declare their Folder first, so it
    // outlives the library and the window that use the paths.
    QTemporaryDir Dir;
    std::string Settings;
    std::string Sheets;
    // The tests save, delete and append, so they work on copies and leave the samples as they are.
    // copy_file throws if a sample cannot be copied.
    Folder()
    {
        Settings = Dir.filePath("Tsryn.ini").toStdString();
        Sheets = Dir.filePath("sheets.toml").toStdString();
        std::filesystem::copy_file(std::string(TSR_SAMPLES_DIR) + "/Tsryn.ini", Settings);
        std::filesystem::copy_file(std::string(TSR_SAMPLES_DIR) + "/sheets.toml", Sheets);
    }
};

} // namespace

class SheetWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void RegisteredFilesComeBackWithTheirFigures()
    {
        Folder folder;
        ScopedScriptedUi ui;
        {
            // The block destroys the first window and library before the second pair is made, so
            // the registered file can only come back through the settings file.
            TPFile library(folder.Settings);
            TSheetWindow window(library);
            QCOMPARE(window.FileList->count(), 0);
            QVERIFY(window.AddFile(folder.Sheets));
            QVERIFY(ui.Services.Messages.empty());
        }
        TPFile library(folder.Settings);
        TSheetWindow window(library);
        QCOMPARE(window.FileList->count(), 1);
        QCOMPARE(window.MachineTable->rowCount(), 5);
        // Table rows follow the order of the machines in the file, so index 2 is used for both.
        const Sheet& sheet = window.Files()[0].Machines[2];
        const ConditionSet& set = library.CurrentConditions;
        // Recomputed from the library's current conditions, so the expected figures follow the
        // sample settings and are not fixed here.
        const SheetTheory theory =
            ComputeSheetTheory(sheet, MakeSheetMoney(set, HallRules{}, set.Sennen, 0));
        QCOMPARE(window.MachineTable->item(2, TSheetWindow::ColName)->text(),
                 QString::fromStdString(sheet.Name));
        QCOMPARE(window.MachineTable->item(2, TSheetWindow::ColWage)->text(),
                 U("%1円").arg(TruncToInt(theory.Wage.HourlyWage)));
        QCOMPARE(window.MachineTable->item(2, TSheetWindow::ColCeiling)->text(), U("950回"));
        // Selecting the row is what fills the status label with this machine's figures.
        window.MachineTable->selectRow(2);
        QVERIFY(window.StatusLabel->text().contains(
            U("時給 %1円").arg(TruncToInt(theory.Wage.HourlyWage))));
        QVERIFY(
            window.StatusLabel->text().contains(QString::number(*theory.Borders[0].Cash, 'f', 2)));
    }

    void StoredMachinesAreSavedAndNamesStayUnique()
    {
        Folder folder;
        ScopedScriptedUi ui;
        TPFile library(folder.Settings);
        TSheetWindow window(library);
        QVERIFY(window.AddFile(folder.Sheets));
        // Taken by value: storing adds to the very list this machine comes from.
        Sheet copy = window.Files()[0].Machines[0];
        // -1 stores the sheet as a new machine. With the name unchanged it is refused, with one
        // message and nothing added.
        QVERIFY(!window.StoreMachine(copy, -1)); // the name is taken
        QCOMPARE(ui.Services.Messages.size(), size_t(1));
        copy.Name = "コピー機";
        QVERIFY(window.StoreMachine(copy, -1));
        QVERIFY(window.Files()[0].Modified);
        QVERIFY(window.FileList->item(0)->text().endsWith(U(" *")));
        // The sample has comments: the first save says once that they are not kept.
        QVERIFY(window.SaveFile(0));
        // One message came from the refused name and one from the first save. The count staying at
        // 2 after the next save shows that the notice is not repeated.
        QCOMPARE(ui.Services.Messages.size(), size_t(2));
        QVERIFY(window.SaveFile(0));
        QCOMPARE(ui.Services.Messages.size(), size_t(2));
        // Read from disk and not from the window: the five sample machines and the stored one,
        // which comes last.
        const SheetFileContents back = ReadSheetFile(folder.Sheets);
        QCOMPARE(back.Machines.size(), size_t(6));
        QCOMPARE(back.Machines.back(), copy);
    }

    void CloseAsksToSaveChangedFiles()
    {
        Folder folder;
        ScopedScriptedUi ui;
        TPFile library(folder.Settings);
        TSheetWindow window(library);
        QVERIFY(window.AddFile(folder.Sheets));
        window.show();
        window.MachineTable->selectRow(0);
        // Answers are set before each action, because the question is asked and answered inside
        // the call.
        ui.Services.MessageAnswers = {MsgResult::Yes};
        window.DeleteMachineClick();
        QCOMPARE(window.MachineTable->rowCount(), 4);
        ui.Services.MessageAnswers = {MsgResult::Cancel};
        // Cancel must keep the window open and the file untouched: the disk still has five
        // machines while the table shows four.
        window.reject();
        QVERIFY(window.isVisible());
        QCOMPARE(ReadSheetFile(folder.Sheets).Machines.size(), size_t(5));
        ui.Services.MessageAnswers = {MsgResult::Yes};
        // Yes saves and then closes, so the deletion reaches the disk only here.
        window.reject();
        QVERIFY(!window.isVisible());
        QCOMPARE(ReadSheetFile(folder.Sheets).Machines.size(), size_t(4));
    }

    void BrokenMachinesAreReportedAndTheRestLoads()
    {
        Folder folder;
        {
            // Appended after the five sound machines. Odds of 0 break the rule that they must be
            // greater than 1.
            std::ofstream out(folder.Sheets, std::ios::app);
            out << "\n[[machine]]\nname = \"壊れた機\"\n[machine.states.normal]\nodds = 0\ntable = "
                   "\"heso\"\n";
        }
        ScopedScriptedUi ui;
        TPFile library(folder.Settings);
        TSheetWindow window(library);
        // A broken machine does not make AddFile fail: the five others load and one message names
        // the problem. A file that does not exist makes it return false.
        QVERIFY(window.AddFile(folder.Sheets));
        QCOMPARE(window.MachineTable->rowCount(), 5);
        QCOMPARE(ui.Services.Messages.size(), size_t(1));
        QVERIFY(ui.Services.Messages[0].Text.contains(U("odds は 1 より大きく 100000 以下です")));
        QVERIFY(!window.AddFile(folder.Sheets + ".missing"));
    }
};

QTEST_MAIN(SheetWindowTest)
#include "SheetWindowTest.moc"
