// The held share the player chooses: read from the settings file at the start (a bad value
// said and cash play taken), typed in the options dialog (a refused text keeps the dialog),
// and taken by every theory figure of the window, each saying it; at 0 everything is as it
// always was, and the settings file gains no key.
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "SheetWindowSupport.h"
#include "app/HallTerms.h"
#include "app/SettingsValues.h"
#include "conditions/Theory.h"
#include "platform/TRandom.h"
#include "ui/editors/OptionsDialog.h"
#include "ui/graphs/TRankWindow.h"
#include "ui/main/StatusPanels.h"
#include "ui/sheets/TSheetEditor.h"

namespace
{

struct TFixedSeed {
    TFixedSeed() { SetFixedSeed(4711); }
    ~TFixedSeed() { ClearFixedSeed(); }
};

// The core theory's wage of a sheet at the window's set and hall, at held share `share`.
double TheoryWage(TForm1& form, const Sheet& sheet, double share)
{
    const ConditionSet& set = form.PFile()->Conditions();
    return ComputeSheetTheory(
               sheet, MakeSheetMoney(set, form.Controls().Sheets->Rules(), set.Sennen, share))
        .Wage.HourlyWage;
}

// The sheet list's wage cells by machine name, and the names in the order shown.
QMap<QString, QString> ListWages(const QTreeWidget& list, QStringList* order = nullptr)
{
    QMap<QString, QString> wages;
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        wages[list.topLevelItem(r)->text(0)] = list.topLevelItem(r)->text(1);
        if (order != nullptr)
            *order << list.topLevelItem(r)->text(0);
    }
    return wages;
}

// The ranking's rows as texts, and its heading, the window closed.
QString Rank(TForm1& form, std::vector<QStringList>& rows)
{
    QString heading;
    WhenShown<TRankWindow>([&](TRankWindow& window) {
        heading = window.Controls().Heading->text();
        const QTableWidget& table = *window.Controls().Table;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < table.columnCount(); ++c)
                row << table.item(r, c)->text();
            rows.push_back(row);
        }
        window.reject();
    });
    OpenRankWindow(form);
    return heading;
}

// Each sheet machine's wage in the list is the theory's at the share (and not cash play's);
// sorted by the wage, the list takes the order of the wages at the share.
void CheckSheetListAtTheShare(TForm1& form, const std::vector<Sheet>& sheets)
{
    QTreeWidget& list = *form.Controls().Sheets->List;
    const QMap<QString, QString> wages = ListWages(list);
    std::vector<std::pair<double, QString>> ranked;
    for (const Sheet& sheet : sheets) {
        const QString name = QString::fromStdString(sheet.Name);
        const double wage = TheoryWage(form, sheet, 0.5);
        QCOMPARE(wages.value(name), WageText(wage));
        QVERIFY(wage != TheoryWage(form, sheet, 0));
        ranked.emplace_back(-wage, name);
    }
    list.sortByColumn(1, Qt::DescendingOrder);
    std::sort(ranked.begin(), ranked.end());
    QStringList order, expected;
    ListWages(list, &order);
    for (const auto& [wage, name] : ranked)
        expected << name;
    QCOMPARE(order, expected);
}

// The first row chosen, the status line's panels give its wage at the share and say the share.
void CheckStatusLineAtTheShare(TForm1& form)
{
    QTreeWidget& list = *form.Controls().Sheets->List;
    list.setCurrentItem(list.topLevelItem(0));
    const Sheet& best = *form.Controls().Sheets->Selected();
    const QString panel = form.Controls().HintStatus->PanelText(0);
    QVERIFY2(panel.startsWith(
                 U("時給 %1 (持ち玉比率 0.50)  ").arg(WageText(TheoryWage(form, best, 0.5)))),
             qPrintable(panel));
    const QString status = form.Controls().HintStatus->PanelText(1);
    QVERIFY2(status.contains(U("貯玉再プレイなし・持ち玉比率 0.50、")), qPrintable(status));
}

// The ranking: both kinds at the share, best first, its heading saying it for each.
void CheckRankingAtTheShare(TForm1& form, MachineRecord alpha, const ConditionSet& set,
                            const std::vector<Sheet>& sheets)
{
    std::vector<QStringList> rows;
    const QString heading = Rank(form, rows);
    QCOMPARE(heading.count(U("・持ち玉比率 0.50")), 2);
    EstimateBairitsu(alpha);
    const double alphaWage = TheoreticalWage(alpha, set, false, set.Sennen, 0.5);
    QVERIFY(alphaWage != TheoreticalWage(alpha, set, false, set.Sennen, 0));
    std::vector<double> shown;
    for (const QStringList& row : rows) {
        shown.push_back(row[TRankWindow::WageColumn].chopped(1).toDouble());
        if (row[0] == QStringLiteral("Alpha"))
            QCOMPARE(row[TRankWindow::WageColumn], WageText(alphaWage));
        for (const Sheet& sheet : sheets)
            if (row[0] == QString::fromStdString(sheet.Name))
                QCOMPARE(row[TRankWindow::WageColumn], WageText(TheoryWage(form, sheet, 0.5)));
    }
    QCOMPARE(rows.size(), sheets.size() + 1);
    QVERIFY(std::is_sorted(shown.rbegin(), shown.rend()));
}

} // namespace

class HeldShareWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void ChosenShareReachesEveryTheoryFigure()
    {
        TFixedSeed seed;
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"), {MachineLine("Alpha")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        folder.WriteSetting(Settings::HeldShare.Section, Settings::HeldShare.Name, "0.5");
        TForm1& form = folder.Start();
        QCOMPARE(form.HeldShare(), 0.5);
        TPFile& lib = *form.PFile();
        MachineRecord alpha = lib.CurrentMachine();
        const ConditionSet set = lib.Conditions();

        // The classic one-time border is cash play's, and says it does not take the share.
        form.OneTimeMenuClick();
        QVERIFY2(folder.Script().Messages.back().Text.contains(
                     QString::fromStdString("貯玉再プレイなし・" + CashOnlyTerm(0.5))),
                 qPrintable(folder.Script().Messages.back().Text));

        form.Controls().TV->setCurrentItem(form.Controls().Sheets->FileNode(0));
        const std::vector<Sheet> sheets = folder.SampleSheets();
        CheckSheetListAtTheShare(form, sheets);
        if (QTest::currentTestFailed())
            return;
        CheckStatusLineAtTheShare(form);
        if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
            form.resize(1100, 420);
            form.grab().save(QDir::temp().filePath(QStringLiteral("share-main.png")));
        }

        // F7 says the share and gives the border at it, where the wage at the share is 0.
        folder.Script().InputAnswers = {QString::fromStdString(Format("%0.1f", set.Sennen))};
        form.JikyuMenuClick(0);
        const QString box = folder.Script().Messages.back().Text;
        QVERIFY2(box.contains(U("\n持ち玉比率 0.50\n時給: ")) &&
                     box.contains(U("ﾎﾞｰﾀﾞｰ(持ち玉比率 0.50): ")),
                 qPrintable(box));
        form.OneTimeMenuClick();
        QVERIFY(folder.Script().Messages.back().Text.contains(U(" / 持ち玉比率 0.50 ")));

        CheckRankingAtTheShare(form, alpha, set, sheets);

        form.SaveSettings(false);
        QCOMPARE(folder.Setting(Settings::HeldShare.Section, Settings::HeldShare.Name),
                 QStringLiteral("0.5"));
    }

    // Typed in the options dialog, full-width digits too; a share out of range is refused
    // with the dialog kept as it was typed, nothing taken.
    void OptionsDialogTypesTheShare()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(0));
        const Sheet& sheet = *form.Controls().Sheets->Selected();
        bool kept = false;
        WhenShown<TForm8>([&](TForm8& dialog) {
            const TForm8Controls& c = dialog.Controls();
            QCOMPARE(c.HeldShareEdit->text(), QStringLiteral("0"));
            if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
                c.HeldShareEdit->setText(QStringLiteral("0.5"));
                dialog.grab().save(QDir::temp().filePath(QStringLiteral("options-share.png")));
            }
            QTest::keyClick(c.FontSizeUpDown, Qt::Key_Up);
            c.HeldShareEdit->setText(QStringLiteral("1.5"));
            QTest::mouseClick(c.OKBtn, Qt::LeftButton);
            kept = dialog.isVisible() && c.FontSizeUpDown->value() == 11 &&
                   c.HeldShareEdit->text() == QStringLiteral("1.5") &&
                   folder.Script().Messages.back().Text == U(HeldShareRefused);
            c.HeldShareEdit->setText(U("０．２５"));
            QTest::mouseClick(c.OKBtn, Qt::LeftButton);
        });
        form.K1Click();
        QVERIFY(kept);
        QCOMPARE(form.HeldShare(), 0.25);
        QCOMPARE(form.FontSize(), 11);
        QCOMPARE(ListWages(*form.Controls().Sheets->List).value(QString::fromStdString(sheet.Name)),
                 WageText(TheoryWage(form, sheet, 0.25)));
        QVERIFY(form.Controls().HintStatus->PanelText(1).contains(U("持ち玉比率 0.25、")));
    }

    // The options menu's own item asks again after a refused text; the sheet editor's
    // preview then takes the share, as the list does.
    void MenuItemAndEditorPreviewTakeTheShare()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(0));
        const Sheet sheet = *form.Controls().Sheets->Selected();
        QAction* item = nullptr;
        for (QAction* action : form.Controls().Option1->actions())
            if (action->text() == U("持ち玉比率(&M)..."))
                item = action;
        QVERIFY(item != nullptr);
        folder.Script().InputAnswers = {QStringLiteral("2"), QStringLiteral("0.4")};
        item->trigger();
        QCOMPARE(folder.Script().Messages.back().Text, U(HeldShareRefused));
        QCOMPARE(folder.Script().Inputs.size(), size_t(2));
        QCOMPARE(form.HeldShare(), 0.4);

        QString preview;
        WhenShown<TSheetEditor>([&](TSheetEditor& editor) {
            preview = editor.PreviewLabel->text();
            editor.reject();
        });
        form.Controls().Sheets->EditMachine();
        QVERIFY2(preview.startsWith(
                     U("時給 %1 (持ち玉比率 0.40)   ").arg(WageText(TheoryWage(form, sheet, 0.4)))),
                 qPrintable(preview));
    }

    // Without a choice: cash play's figures and words as before, and the file keeps its bytes
    // apart from what the close always writes; a bad stored share is said and read as 0.
    void DefaultAndBadStoredShareAreCashPlay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("none") << QString();
        QTest::newRow("not a number") << QStringLiteral("abc");
        QTest::newRow("above 1") << QStringLiteral("2");
    }
    void DefaultAndBadStoredShareAreCashPlay()
    {
        QFETCH(QString, stored);
        TSheetFolder folder;
        folder.ListSampleSheets();
        if (!stored.isNull())
            folder.WriteSetting(Settings::HeldShare.Section, Settings::HeldShare.Name,
                                stored.toStdString());
        TForm1& form = folder.StartOnSheets();
        QCoreApplication::processEvents();
        QCOMPARE(form.HeldShare(), 0.0);
        const auto& messages = folder.Script().Messages;
        const bool said = std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
            return m.Icon == MsgIcon::Warning &&
                   m.Text.contains(U("「%1」は 0〜1 の数では").arg(stored));
        });
        QCOMPARE(said, !stored.isNull());
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(0));
        const Sheet& sheet = *form.Controls().Sheets->Selected();
        QVERIFY(form.Controls().HintStatus->PanelText(0).startsWith(
            U("時給 %1 (現金のみ)").arg(WageText(TheoryWage(form, sheet, 0)))));
        QVERIFY(form.Controls().HintStatus->PanelText(1).contains(U("持ち玉比率 0 (現金のみ)、")));
        form.SaveSettings(false);
        QCOMPARE(folder.Setting(Settings::HeldShare.Section, Settings::HeldShare.Name),
                 stored.isNull() ? QStringLiteral("<none>") : QStringLiteral("0"));
    }
};

QTEST_MAIN(HeldShareWindowTest)
#include "HeldShareWindowTest.moc"
