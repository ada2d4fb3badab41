// The sheet files in the main window: their node and list, the status line, the settings
// section and the save at close, the file commands, and the graph and calculator keys.
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <string_view>

#include "SheetWindowSupport.h"
#include "platform/NumberText.h"
#include "ui/main/StatusPanels.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/sheets/TSheetEditor.h"
#include "ui/main/TRecovery.h"
#include "app/SheetFigures.h"
#include "app/SheetRecovery.h"
#include "app/HallTerms.h"
#include <QApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <functional>

namespace
{

// The machines of samples/sheets.toml.
constexpr int SampleCount = 11;

QStringList ListRow(const TForm1& form, int row)
{
    QStringList texts;
    QTreeWidgetItem* item = form.Controls().Sheets->List->topLevelItem(row);
    for (int c = 0; c < form.Controls().Sheets->List->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

SheetTheory TheoryAtSet(TForm1& form, const Sheet& sheet)
{
    return ComputeSheetTheory(sheet, form.Controls().Sheets->Money());
}

// A window started on the sheets with one classic file listed: the classic nodes keep their
// places, the sheets come last, and the sheet list stands in the classic list's place.
void CheckSheetNodeAndList(const TForm1& form, size_t sampleCount)
{
    QCOMPARE(form.Controls().TV->topLevelItem(0)->child(0)->text(0), QStringLiteral("one"));
    QTreeWidgetItem* root = form.Controls().TV->topLevelItem(3);
    QCOMPARE(root->text(0), U("スペック表"));
    QCOMPARE(root->child(0)->text(0), QStringLiteral("sheets"));
    QVERIFY(form.Controls().Sheets->Active());
    QVERIFY(form.Controls().LV->isHidden());
    QVERIFY(!form.Controls().Sheets->List->isHidden());
    QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), static_cast<int>(sampleCount));
    QCOMPARE(form.Controls().Sheets->List->headerItem()->text(0), U("機種名"));
}

// The first sample's row: its name and every figure at the window's condition set.
void CheckFirstSampleRow(TForm1& form, const Sheet& sample)
{
    const SheetTheory theory = TheoryAtSet(form, sample);
    // 60 % of the start-pocket hits enter the ST at once, 40 % the time-short of 100
    // spins at 1/319.7, which reaches it with its first hit.
    const double entry = 0.6 + 0.4 * (1 - std::pow(1 - 1 / 319.7, 100));
    // The ST of 163 spins at 1/99.4 ends in a jackpot that often (ST継続率).
    const double continuation = 1 - std::pow(1 - 1 / 99.4, 163);
    // The border at 等価 is the first of the border list.
    const std::optional<double> equal =
        BorderList(BallsPerSpin(theory), form.Controls().Sheets->Rules().Lend, 0).front().Cash;
    QVERIFY(equal.has_value());
    QCOMPARE(
        ListRow(form, 0),
        QStringList({U("Pスターダスト航路 ST"), Utf8(Format("%+.0f円", theory.Wage.HourlyWage)),
                     Utf8(Format("%0.1f回", *equal)), QStringLiteral("1/319.7"),
                     Utf8(Format("%0.1f%%", entry * 100)),
                     Utf8(Format("%0.2f回", theory.MeanJackpotsPerBaseJackpot)),
                     QStringLiteral("-"), Utf8(Format("%0.1f%%", continuation * 100)),
                     Utf8(Format("%0.0f玉", *theory.BallsPerFirstHit))}));
}

// The status line shows the selected machine's wage and cash border at the set's rate; a
// click on its spins figure changes the set, and a chosen row shows its own figures.
void CheckStatusLineFollowsTheSet(TForm1& form, const std::vector<Sheet>& samples)
{
    const SheetTheory theory = TheoryAtSet(form, samples[0]);
    const QString status = form.Controls().HintStatus->PanelText(0);
    QVERIFY2(status.contains(Utf8(Format("%+.0f円", theory.Wage.HourlyWage))), qPrintable(status));
    QVERIFY2(status.contains(Utf8(Format("%0.1f回", *theory.Borders[0].Cash))), qPrintable(status));

    form.HintStatusMouseDown(Qt::LeftButton, form.Controls().HintStatus->PanelWidth(0) + 12);
    const SheetTheory more = TheoryAtSet(form, samples[0]);
    QCOMPARE(form.Controls().Sheets->Money().Sennen, 26.0);
    QCOMPARE(ListRow(form, 0)[1], Utf8(Format("%+.0f円", more.Wage.HourlyWage)));
    QVERIFY(form.Controls().HintStatus->PanelText(0).contains(
        Utf8(Format("%+.0f円", more.Wage.HourlyWage))));

    form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(4));
    QVERIFY(form.Controls().HintStatus->PanelText(0).contains(
        Utf8(Format("%+.0f円", TheoryAtSet(form, samples[4]).Wage.HourlyWage))));
}

// A right click on a node of the library tree.
void RightClickNode(TForm1& form, QTreeWidgetItem* node)
{
    QTest::mouseClick(form.Controls().TV->viewport(), Qt::RightButton, {},
                      form.Controls().TV->visualItemRect(node).center());
}

QStringList Captions(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Of two listed sheet files, a right click on the second makes it current and opens the
// file's menu; its removal takes the file clicked, not the first one.
void CheckFileMenuActsOnTheFileClicked(TSheetFolder& folder, TForm1& form)
{
    TSheetBrowser& sheets = *form.Controls().Sheets;
    RightClickNode(form, sheets.FileNode(1));
    QVERIFY(sheets.FilePopup->isVisible());
    QVERIFY(!form.Controls().fcPop->isVisible());
    QVERIFY(sheets.Active());
    QCOMPARE(sheets.CurrentFile(), 1);
    QCOMPARE(
        Captions(sheets.FilePopup),
        QStringList({U("別名保存して追加..."), QStringLiteral(""), U("ﾗｲﾌﾞﾗﾘから削除"),
                     QStringLiteral(""), U("機種を新規作成..."), U("かんたん入力で新規作成...")}));
    sheets.FilePopup->hide();
    sheets.FilePopup->actions()[2]->trigger();
    QCOMPARE(sheets.Files().size(), size_t(1));
    QCOMPARE(Utf8(sheets.Files()[0].Path), folder.Path(QStringLiteral("sheets.toml")));
}

// The Menu key on the current file's node opens its menu, whose new machine joins that file.
void CheckMenuKeyOpensTheCurrentFilesMenu(TForm1& form)
{
    TSheetBrowser& sheets = *form.Controls().Sheets;
    form.Controls().TV->setCurrentItem(sheets.FileNode(0));
    form.Controls().TV->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          form.Controls().TV->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(form.Controls().TV, &key);
    QVERIFY(sheets.FilePopup->isVisible());
    sheets.FilePopup->hide();
    WhenShown<TSheetEditor>([](TSheetEditor& editor) { editor.OkButton->click(); });
    sheets.FilePopup->actions()[4]->trigger();
    QCOMPARE(sheets.Files()[0].Machines.size(), size_t(SampleCount + 1));
}

// The "スペック表" node's menu adds files.
void CheckRootMenuAddsFiles(TSheetFolder& folder, TForm1& form)
{
    TSheetBrowser& sheets = *form.Controls().Sheets;
    RightClickNode(form, sheets.RootNode());
    QVERIFY(sheets.RootPopup->isVisible());
    QCOMPARE(Captions(sheets.RootPopup), QStringList({U("開いて追加..."), U("新規で追加...")}));
    sheets.RootPopup->hide();
    folder.Script().OpenAnswers.push_back({folder.Path(QStringLiteral("two.toml"))});
    sheets.RootPopup->actions()[0]->trigger();
    QCOMPARE(sheets.Files().size(), size_t(2));
}

// A sheet file with one sound machine, one that breaks a rule, and a comment.
const char* const MixedFile = R"(# hall notes
[[machine]]
name = "Good"
[machine.states.normal]
odds = 319.7
table = "heso"
[[machine.tables.heso]]
share = 100
balls = 1500
to = "normal"

[[machine]]
name = "Broken"
[machine.states.normal]
odds = 0.5
table = "heso"
[[machine.tables.heso]]
share = 100
balls = 1500
to = "normal"
)";

// A sheet file of sound machines with these names (UTF-8).
std::string SheetFileOf(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "[[machine]]\nname = \"" + name +
                "\"\n[machine.states.normal]\nodds = 319.7\ntable = \"heso\"\n"
                "[[machine.tables.heso]]\nshare = 100\nballs = 1500\nto = \"normal\"\n\n";
    return text;
}

// Where find by name left the window: "classic:NAME" for a classic machine, "sheet F:ROW"
// for a sheet machine (its file's node current, its row current and selected).
QString Found(const TForm1& form)
{
    if (!form.Controls().Sheets->Active())
        return QStringLiteral("classic:") +
               QString::fromStdString(Cp932ToUtf8(form.PFile()->CurrentMachine().Name));
    QTreeWidgetItem* node = form.Controls().TV->currentItem();
    QTreeWidgetItem* row = form.Controls().Sheets->List->currentItem();
    if (node == nullptr || node->parent() != form.Controls().Sheets->RootNode() || row == nullptr ||
        !row->isSelected())
        return QStringLiteral("sheet, nothing selected");
    const int file = form.Controls().Sheets->RootNode()->indexOfChild(node);
    const int index = form.Controls().Sheets->List->indexOfTopLevelItem(row);
    if (file != form.Controls().Sheets->CurrentFile() ||
        index != form.Controls().Sheets->CurrentMachine())
        return QStringLiteral("sheet, list and selection differ");
    return QStringLiteral("sheet %1:%2").arg(file).arg(index);
}

} // namespace

class SheetBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void ListedFileShowsItsMachinesAndFigures()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        const std::vector<Sheet> samples = folder.SampleSheets();
        CheckSheetNodeAndList(form, samples.size());
        if (QTest::currentTestFailed())
            return;
        CheckFirstSampleRow(form, samples[0]);
        QCOMPARE(ListRow(form, 2)[6], U("950回"));
        CheckStatusLineFollowsTheSet(form, samples);
        if (QTest::currentTestFailed())
            return;

        // The classic file's node brings the classic list back.
        form.Controls().TV->setCurrentItem(form.Controls().TV->topLevelItem(0)->child(0));
        QVERIFY(!form.Controls().Sheets->Active());
        QVERIFY(!form.Controls().LV->isHidden());
        QVERIFY(form.Controls().Sheets->List->isHidden());
        QCOMPARE(form.Controls().HintStatus->PanelText(0), QStringLiteral("Data 1/1"));
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    void WithoutSheetFilesTheTreeIsTheClassicOne()
    {
        TSheetFolder folder;
        TForm1& form = folder.Start();
        QCOMPARE(form.Controls().TV->topLevelItemCount(), 3);
        QVERIFY(form.Controls().Sheets->RootNode() == nullptr);
    }

    void OpenedFileIsListedAtCloseAndFoundAfterARestart()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        QVERIFY(QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/sheets.toml"),
                            folder.Path(QStringLiteral("mine.toml"))));
        const QString classicList = folder.Setting("FileLib0", "file0");
        {
            TForm1& form = folder.Start();
            folder.Script().OpenAnswers.push_back({folder.Path(QStringLiteral("mine.toml"))});
            form.Controls().Sheets->OpenFiles();
            QCOMPARE(form.Controls().Sheets->RootNode()->child(0)->text(0), QStringLiteral("mine"));
            QVERIFY(form.Controls().Sheets->Active());
            folder.Script().MessageAnswers.push_back(MsgResult::Yes);
            QVERIFY(form.close());
        }
        QCOMPARE(folder.Setting("SheetLib0", "file0"), folder.Path(QStringLiteral("mine.toml")));
        QCOMPARE(folder.Setting("FileLib0", "file0"), classicList);
        folder.Form.reset();
        TForm1& again = folder.StartOnSheets();
        QCOMPARE(again.Controls().Sheets->List->topLevelItemCount(), SampleCount);
        QVERIFY(!again.Controls().Sheets->Modified());
    }

    void ChangesAreWrittenOnlyWhenTheUserSaysSo()
    {
        for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
            TSheetFolder folder;
            folder.ListSampleSheets();
            const QByteArray before = folder.ReadFile(QStringLiteral("sheets.toml"));
            TForm1& form = folder.StartOnSheets();
            Sheet changed = *form.Controls().Sheets->Selected();
            changed.Name = "Renamed";
            QVERIFY(form.Controls().Sheets->StoreMachine(0, 0, changed));
            QCOMPARE(ListRow(form, 0)[0], QStringLiteral("Renamed"));
            // The question of a classic change is the one asked for sheets too.
            folder.Script().MessageAnswers.push_back(answer);
            QVERIFY(form.close());
            const std::vector<Sheet> onDisk =
                ReadSheetFile(folder.Path(QStringLiteral("sheets.toml")).toStdString()).Machines;
            if (answer == MsgResult::Yes) {
                QCOMPARE(onDisk.size(), size_t(SampleCount));
                QCOMPARE(onDisk[0], changed);
            } else {
                QCOMPARE(folder.ReadFile(QStringLiteral("sheets.toml")), before);
            }
        }
    }

    // A sheet file listed again under another path (a link to it) is the same file: it is
    // listed once, opening it again adds nothing, and every edit made through it is saved.
    void FileUnderTwoPathsIsOneFileAndKeepsEveryEdit()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        QVERIFY(QFile::link(folder.Path(QStringLiteral("sheets.toml")),
                            folder.Path(QStringLiteral("link.toml"))));
        folder.WriteSetting("SheetLib0", "file1",
                            folder.Path(QStringLiteral("link.toml")).toStdString());
        TForm1& form = folder.StartOnSheets();
        QCOMPARE(form.Controls().Sheets->Files().size(), size_t(1));
        QCOMPARE(form.Controls().Sheets->RootNode()->childCount(), 1);

        Sheet first = form.Controls().Sheets->Files()[0].Machines[0];
        first.Name = "Through the file";
        QVERIFY(form.Controls().Sheets->StoreMachine(0, 0, first));
        folder.Script().OpenAnswers.push_back({folder.Path(QStringLiteral("link.toml"))});
        form.Controls().Sheets->OpenFiles();
        QCOMPARE(form.Controls().Sheets->Files().size(), size_t(1));
        QVERIFY(folder.Script().Messages.back().Text.contains(QStringLiteral("sheets")));
        Sheet second = form.Controls().Sheets->Files()[0].Machines[1];
        second.Name = "Through the link";
        QVERIFY(form.Controls().Sheets->StoreMachine(0, 1, second));

        folder.Script().MessageAnswers.push_back(MsgResult::Yes);
        QVERIFY(form.close());
        const std::vector<Sheet> onDisk =
            ReadSheetFile(folder.Path(QStringLiteral("sheets.toml")).toStdString()).Machines;
        QCOMPARE(onDisk.size(), size_t(SampleCount));
        QCOMPARE(onDisk[0], first);
        QCOMPARE(onDisk[1], second);
        QVERIFY(QFileInfo(folder.Path(QStringLiteral("link.toml"))).isSymLink());
        QCOMPARE(folder.Setting("SheetLib0", "file1"), QStringLiteral("<none>"));
    }

    void FileWithProblemsLoadsTheRestAndIsNotOverwrittenUnasked()
    {
        TSheetFolder folder;
        folder.WriteBytes(QStringLiteral("mixed.toml"), MixedFile);
        folder.WriteSetting("SheetLib0", "file0",
                            folder.Path(QStringLiteral("mixed.toml")).toStdString());
        folder.WriteSetting("SheetLib0", "file1",
                            folder.Path(QStringLiteral("gone.toml")).toStdString());
        TForm1& form = folder.StartOnSheets();
        QTRY_VERIFY(!folder.Script().Messages.empty());
        const QString report = folder.Script().Messages.back().Text;
        QVERIFY2(report.contains(QStringLiteral("mixed.toml:15")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("gone.toml")), qPrintable(report));
        QCOMPARE(form.Controls().Sheets->Files().size(), size_t(1));
        QCOMPARE(ListRow(form, 0)[0], QStringLiteral("Good"));

        // The first change says once that the comments go.
        Sheet changed = *form.Controls().Sheets->Selected();
        changed.HesoPrize = 4;
        const size_t asked = folder.Script().Messages.size();
        QVERIFY(form.Controls().Sheets->StoreMachine(0, 0, changed));
        QVERIFY(form.Controls().Sheets->StoreMachine(0, 0, changed));
        QCOMPARE(folder.Script().Messages.size(), asked + 1);
        QVERIFY(folder.Script().Messages.back().Text.contains(U("ｺﾒﾝﾄ")));

        // Saving would drop "Broken": only a yes to that question writes the file.
        folder.Script().MessageAnswers = {MsgResult::Yes, MsgResult::No};
        QVERIFY(form.close());
        QVERIFY(folder.Script().Messages.back().Text.contains(U("読み込めなかった機種")));
        QCOMPARE(folder.ReadFile(QStringLiteral("mixed.toml")), QByteArray(MixedFile));
        // The missing file left the list.
        QCOMPARE(folder.Setting("SheetLib0", "file1"), QStringLiteral("<none>"));
    }

    void CreatedFileTakesNewMachinesAndRemovingItAsksForItsChanges()
    {
        TSheetFolder folder;
        TForm1& form = folder.Start();
        folder.Script().SaveAnswers.push_back(folder.Path(QStringLiteral("new.toml")));
        form.Controls().Sheets->CreateFile();
        QVERIFY(QFile::exists(folder.Path(QStringLiteral("new.toml"))));
        QVERIFY(form.Controls().Sheets->Active());
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), 0);
        QVERIFY(form.Controls().Sheets->StoreMachine(0, -1, NewSheetTemplate()));
        std::string problem;
        QVERIFY(!form.Controls().Sheets->StoreMachine(0, -1, NewSheetTemplate(), &problem));
        QVERIFY(!problem.empty());
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), 1);

        // Removing a changed file: Cancel keeps it, Yes saves it first.
        folder.Script().MessageAnswers.push_back(MsgResult::Cancel);
        form.Controls().Sheets->RemoveFile();
        QCOMPARE(form.Controls().Sheets->Files().size(), size_t(1));
        folder.Script().MessageAnswers.push_back(MsgResult::Yes);
        form.Controls().Sheets->RemoveFile();
        QVERIFY(form.Controls().Sheets->Files().empty());
        QVERIFY(form.Controls().Sheets->RootNode() == nullptr);
        QVERIFY(!form.Controls().Sheets->Active());
        QCOMPARE(
            ReadSheetFile(folder.Path(QStringLiteral("new.toml")).toStdString()).Machines.size(),
            size_t(1));
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    // A right click on a sheet file's node, or the Menu key on it, makes it current and opens
    // the file's pop-up menu, whose commands act on that file; the "スペック表" node's menu adds
    // files. The classic library's nodes keep their own menu.
    void SheetNodesOpenTheirPopUpMenus()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        QVERIFY(QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/sheets.toml"),
                            folder.Path(QStringLiteral("two.toml"))));
        folder.WriteSetting("SheetLib0", "file1",
                            folder.Path(QStringLiteral("two.toml")).toStdString());
        TForm1& form = folder.Start();
        CheckFileMenuActsOnTheFileClicked(folder, form);
        if (QTest::currentTestFailed())
            return;
        CheckMenuKeyOpensTheCurrentFilesMenu(form);
        if (QTest::currentTestFailed())
            return;
        CheckRootMenuAddsFiles(folder, form);
        if (QTest::currentTestFailed())
            return;

        TSheetBrowser& sheets = *form.Controls().Sheets;
        RightClickNode(form, form.Controls().TV->topLevelItem(0)->child(0));
        QVERIFY(form.Controls().fcPop->isVisible());
        QVERIFY(!sheets.FilePopup->isVisible() && !sheets.RootPopup->isVisible());
        QVERIFY(!sheets.Active());
        form.Controls().fcPop->hide();
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    void MachineCommandsAndKeysActOnTheSelectedSheet()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        auto& script = folder.Script();

        // F7: the wage at the spins the user types; a value that is no number is refused.
        script.InputAnswers = {QStringLiteral("30"), QStringLiteral("abc")};
        form.JikyuMenuClick(0);
        const SheetTheory at30 = ComputeSheetTheory(*form.Controls().Sheets->Selected(),
                                                    form.Controls().Sheets->Money(30));
        QVERIFY(
            script.Messages.back().Text.contains(Utf8(Format("%+.0f円", at30.Wage.HourlyWage))));
        form.JikyuMenuClick(0);
        QVERIFY(script.Messages.back().Text.contains(U("回転数は")));

        // F8 and the standard border: one line per rate, each once, the hall's marked.
        form.OneTimeMenuClick();
        const QString borders = script.Messages.back().Text;
        QVERIFY(borders.contains(U("交換 2.50円 (40玉)・4円貸し")));
        QCOMPARE(borders.count(U(":  現金 ")), 5);
        QCOMPARE(borders.count(U("2.50円 (40玉)")), 2); // the hall's line and its row
        QVERIFY(borders.contains(U("2.50円 (40玉) ← このホール:  現金 ")));

        // The ceiling picture of a machine without a ceiling says so.
        form.Graph3MenuClick();
        QVERIFY(script.Messages.back().Text.contains(U("遊ﾀｲﾑ")));

        // The box of lost balls is a classic figure; the others are on for a sheet.
        form.ToolMenuClick();
        QVERIFY(form.Controls().GraphMenu->isEnabled());
        QVERIFY(form.Controls().OneTimeMenu->isEnabled());
        QVERIFY(!form.Controls().HakoMenu->isEnabled());
        form.KisyuMenuClick();
        QVERIFY(form.Controls().UpdateDataMenu->isEnabled());
        // The clipboard commands take sheet machines; the classic list's own ones stay off.
        QVERIFY(form.Controls().CopyMenu->isEnabled());
        QVERIFY(!form.Controls().CloneMenu->isEnabled());
        QVERIFY(!form.Controls().SelectAll->isEnabled());

        // Delete asks, and takes the machine on a yes.
        script.MessageAnswers.push_back(MsgResult::No);
        QTest::keyClick(form.Controls().Sheets->List, Qt::Key_Delete);
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), SampleCount);
        script.MessageAnswers.push_back(MsgResult::Yes);
        form.DeleteDataMenuClick();
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), SampleCount - 1);
        QCOMPARE(ListRow(form, 0)[0], U("P雷鳴ドラゴン 一撃"));
        script.MessageAnswers.push_back(MsgResult::No);
    }

    // 元に戻す takes back the last new, edit or delete of the current sheet file, once.
    void UndoTakesBackTheLastMachineChange()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        auto& script = folder.Script();
        form.KisyuMenuClick();
        QVERIFY(!form.Controls().Undo1->isEnabled());

        script.MessageAnswers.push_back(MsgResult::Yes);
        QTest::keyClick(form.Controls().Sheets->List, Qt::Key_Delete);
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), SampleCount - 1);
        form.KisyuMenuClick();
        QVERIFY(form.Controls().Undo1->isEnabled());
        QTest::keySequence(&form, QKeySequence::Undo);
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), SampleCount);
        QCOMPARE(ListRow(form, 0)[0], U("Pスターダスト航路 ST"));
        QVERIFY(!form.Controls().Sheets->Files()[0].Modified);
        QVERIFY(!form.Controls().Undo1->isEnabled());

        Sheet changed = form.Controls().Sheets->Files()[0].Machines[1];
        changed.Name = "P雷鳴ドラゴン 改";
        QVERIFY(form.Controls().Sheets->StoreMachine(0, 1, changed));
        QVERIFY(form.Controls().Sheets->StoreMachine(0, -1, NewSheetTemplate()));
        QCOMPARE(form.Controls().Sheets->Files()[0].Machines.size(), size_t(SampleCount + 1));
        form.Undo1Click(); // only the last change: the new machine goes, the edit stays
        QCOMPARE(form.Controls().Sheets->Files()[0].Machines.size(), size_t(SampleCount));
        QCOMPARE(form.Controls().Sheets->Files()[0].Machines[1].Name,
                 std::string("P雷鳴ドラゴン 改"));
        QVERIFY(form.Controls().Sheets->Files()[0].Modified);
        form.Undo1Click(); // nothing more to take back
        QCOMPARE(form.Controls().Sheets->Files()[0].Machines[1].Name,
                 std::string("P雷鳴ドラゴン 改"));
        script.MessageAnswers.push_back(MsgResult::No);
    }

    void ChangedSheetsComeBackFromTheRecoveryFile()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        const QByteArray onDisk = folder.ReadFile(QStringLiteral("sheets.toml"));
        Sheet changed;
        {
            TForm1& form = folder.StartOnSheets();
            changed = *form.Controls().Sheets->Selected();
            changed.Name = "Kept";
            QVERIFY(form.Controls().Sheets->StoreMachine(0, 0, changed));
            // The library's recovery write (a signal, a logout) takes the sheets along.
            QVERIFY(form.Recovery()->Write());
            QVERIFY(QFile::exists(QString::fromStdString(form.Controls().Sheets->RecoveryPath())));
            folder.Form.reset(); // ended without the close
        }
        folder.Script().MessageAnswers.push_back(MsgResult::Yes);
        TForm1& again = folder.Start();
        QTRY_VERIFY(again.Controls().Sheets->Modified());
        QCOMPARE(again.Controls().Sheets->Files()[0].Machines[0], changed);
        QCOMPARE(again.Controls().Sheets->Files()[0].Machines.size(), size_t(SampleCount));
        QVERIFY(!QFile::exists(QString::fromStdString(again.Controls().Sheets->RecoveryPath())));
        QCOMPARE(folder.ReadFile(QStringLiteral("sheets.toml")), onDisk);
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    void RecoveryFileReadsBackOrIsRefusedWhole()
    {
        RecoveredSheets sheets;
        sheets.SettingsPath = "/tmp/a b/Tsryn.ini";
        sheets.LibraryNumber = "2";
        // A text holding what looks like the file's own lines must not end its entry.
        sheets.Files = {{"x.toml", true, "name = \"a\"\nend\nfile 3\n"}, {"y.toml", false, ""}};
        const std::string bytes = FormatSheetRecovery(sheets);
        RecoveredSheets read;
        std::string error;
        QVERIFY(ParseSheetRecovery(bytes, read, error));
        QCOMPARE(read.Files.size(), size_t(2));
        QCOMPARE(read.Files[0].Text, sheets.Files[0].Text);
        QVERIFY(!read.Files[1].Changed);
        QCOMPARE(read.SettingsPath, sheets.SettingsPath);
        for (size_t cut : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
            RecoveredSheets partial;
            QVERIFY(!ParseSheetRecovery(bytes.substr(0, cut), partial, error));
            QVERIFY(!error.empty());
        }
    }

    void EditorRefusesANameTheFileHasAndComesBackWithTheInput()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        const QString other = U("P雷鳴ドラゴン 一撃");
        bool cameBack = false;
        WhenShown<TSheetEditor>([&](TSheetEditor& editor) {
            editor.NameEdit->setText(other);
            editor.HesoPrizeEdit->setText(QStringLiteral("4"));
            editor.OkButton->click();
            WhenShown<TSheetEditor>([&](TSheetEditor& again) {
                cameBack = again.NameEdit->text() == other &&
                           again.HesoPrizeEdit->text() == QStringLiteral("4");
                again.NameEdit->setText(U("Pスターダスト航路 改"));
                again.OkButton->click();
            });
        });
        form.UpdateDataMenuClick();
        QVERIFY(cameBack);
        const auto& messages = folder.Script().Messages;
        QVERIFY(std::any_of(messages.begin(), messages.end(),
                            [](const auto& m) { return m.Text.contains(U("同じ名前")); }));
        QCOMPARE(ListRow(form, 0)[0], U("Pスターダスト航路 改"));
        QCOMPARE(form.Controls().Sheets->Files()[0].Machines[0].HesoPrize, 4);
        QCOMPARE(ListRow(form, 1)[0], other);
        QVERIFY(form.Controls().Sheets->Modified());

        // A new machine from nothing goes to the end of the file.
        WhenShown<TSheetEditor>([](TSheetEditor& editor) { editor.OkButton->click(); });
        form.AddDataMenuClick();
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), SampleCount + 1);
        QCOMPARE(ListRow(form, SampleCount)[0], U("新しい機種"));
        folder.Script().MessageAnswers.push_back(MsgResult::No);
    }

    void GraphKeysOpenTheSheetPictures()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.SetSimulationDays(40);
        form.Controls().Sheets->List->setCurrentItem(
            form.Controls().Sheets->List->topLevelItem(2)); // has a ceiling
        struct Case {
            std::function<void()> Open;
            const char* Title;
        };
        // Each menu item opens the picture its label names (F6 the play time, not the days).
        const Case cases[] = {{[&] { QTest::keyClick(&form, Qt::Key_F5); }, " の回転数と時給"},
                              {[&] { QTest::keyClick(&form, Qt::Key_F6); }, " のﾌﾟﾚｰ時間と時給"},
                              {[&] { form.Controls().DailyMenu->trigger(); }, " の1日の収支"},
                              {[&] { form.Graph3MenuClick(); }, " の遊ﾀｲﾑ期待値"}};
        QVERIFY(form.Controls().Graph2Menu->text().startsWith(U("ﾌﾟﾚｰ時間と時給")));
        for (const Case& c : cases) {
            c.Open();
            TSheetChartWindow* window = ShownWindow<TSheetChartWindow>();
            QVERIFY(window);
            QVERIFY(!window->isModal());
            QCOMPARE(window->windowTitle(), QString(U("Pさくら並木 遊タイム") + U(c.Title)));
            QVERIFY(!window->View->chart()->series().empty());
            // The daily results and the ceiling have their table beside them.
            QCOMPARE(window->Table != nullptr, std::string_view(c.Title) == " の1日の収支" ||
                                                   std::string_view(c.Title) == " の遊ﾀｲﾑ期待値");
            if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
                window->resize(1100, 560);
                window->grab().save(
                    QDir::temp().filePath(QStringLiteral("figures-chart-%1.png").arg(&c - cases)));
            }
            QPointer<TSheetChartWindow> gone(window);
            CloseShown(window);
            QVERIFY(gone.isNull());
        }
    }

    // Find by name goes through the classic files, then the sheet files in their order, and
    // after the last hit says nothing more was found and starts again with the classic ones.
    void FindByNameGoesOnIntoTheSheetFiles()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"),
                         {MachineLine("Alpha"), MachineLine("ドラゴン改")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets(); // "P雷鳴ドラゴン 一撃" is its second machine
        folder.WriteBytes(QStringLiteral("more.toml"),
                          SheetFileOf({"Beta", "ドラゴン外伝", "Gamma", "ｄｒａｇｏｎ"}));
        folder.WriteSetting("SheetLib0", "file1",
                            folder.Path(QStringLiteral("more.toml")).toStdString());
        TForm1& form = folder.Start();
        QVERIFY(!form.Controls().Sheets->Active());

        folder.Script().InputAnswers.push_back(U("ドラゴン"));
        form.SearchMenuClick();
        QCOMPARE(Found(form), U("classic:ドラゴン改"));
        // F3 alone is the menu item's shortcut, open from the classic list and the sheets' list.
        QTest::keyClick(form.Controls().LV, Qt::Key_F3);
        QCOMPARE(Found(form), QStringLiteral("sheet 0:1"));
        QCOMPARE(form.Controls().Sheets->List->currentItem()->text(0), U("P雷鳴ドラゴン 一撃"));
        QVERIFY(form.Controls().HintStatus->PanelText(0).startsWith(U("時給")));
        QTest::keyClick(form.Controls().Sheets->List, Qt::Key_F3);
        QCOMPARE(Found(form), QStringLiteral("sheet 1:1"));
        QVERIFY(folder.Script().Messages.empty());
        form.FindNextClick();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QCOMPARE(folder.Script().Messages[0].Text,
                 U("' ドラゴン ' を含む機種名は見つかりませんでした。"));
        QCOMPARE(Found(form), QStringLiteral("sheet 1:1"));
        form.FindNextClick();
        QCOMPARE(Found(form), U("classic:ドラゴン改"));

        // Letter case as the classic search ignores it, in the sheets too.
        folder.Script().InputAnswers.push_back(U("ＤＲＡＧＯＮ"));
        form.SearchMenuClick();
        QCOMPARE(Found(form), QStringLiteral("sheet 1:3"));
        // A new text starts with the classic files again, and so does the text before it
        // when it comes back.
        folder.Script().InputAnswers = {U("alpha"), U("ＤＲＡＧＯＮ")};
        form.SearchMenuClick();
        QCOMPARE(Found(form), U("classic:Alpha"));
        form.SearchMenuClick();
        QCOMPARE(Found(form), QStringLiteral("sheet 1:3"));
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
    }

    // Sheet names are Unicode: a text matches whole characters only, also beside a character
    // CP932 cannot hold, and never from the second byte of a double-byte character.
    void FindByNameMatchesSheetNamesByWholeCharacters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("hits");
        // "ア" is 83 41 in CP932: its second byte is "A".
        QTest::newRow("second byte")
            << QStringList{U("アイ"), U("アAイ")} << QStringLiteral("a") << QList<int>{1};
        QTest::newRow("beside an emoji")
            << QStringList{U("ド😀ラゴン"), U("😀ドラゴン😀"), U("ドラ😀ゴン")} << U("ドラゴン")
            << QList<int>{1};
        QTest::newRow("none") << QStringList{U("Beta")} << QStringLiteral("x") << QList<int>{};
    }
    void FindByNameMatchesSheetNamesByWholeCharacters()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(QList<int>, hits);
        TSheetFolder folder;
        std::vector<std::string> utf8;
        for (const QString& name : names)
            utf8.push_back(name.toStdString());
        folder.WriteBytes(QStringLiteral("names.toml"), SheetFileOf(utf8));
        folder.WriteSetting("SheetLib0", "file0",
                            folder.Path(QStringLiteral("names.toml")).toStdString());
        TForm1& form = folder.StartOnSheets();
        QCOMPARE(form.Controls().Sheets->List->topLevelItemCount(), names.size());
        folder.Script().InputAnswers.push_back(text);
        form.SearchMenuClick();
        for (int hit : hits) {
            QCOMPARE(Found(form), QStringLiteral("sheet 0:%1").arg(hit));
            QVERIFY(folder.Script().Messages.empty());
            form.FindNextClick();
        }
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
    }

    // At the window's first size the wage is in sight beside the names, and no header text
    // is cut.
    void WageIsInSightAtTheFirstWindowSize()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        QTreeWidget& list = *form.Controls().Sheets->List;
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), QSize(674, 481));
        QHeaderView& header = *list.header();
        QCOMPARE(list.headerItem()->text(1), U("時給"));
        const int wageEnd = header.sectionViewportPosition(1) + header.sectionSize(1);
        QVERIFY2(wageEnd <= list.viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(wageEnd).arg(list.viewport()->width())));
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            QVERIFY(list.fontMetrics().horizontalAdvance(list.topLevelItem(row)->text(1)) <
                    header.sectionSize(1));
        for (int c = 0; c < list.columnCount(); ++c)
            QVERIFY2(header.sectionSize(c) >= header.sectionSizeHint(c),
                     qPrintable(list.headerItem()->text(c)));
    }
};

QTEST_MAIN(SheetBrowserTest)
#include "SheetBrowserTest.moc"
