// The sheet editor: problems shown at their cells as the user types, OK only for a sound sheet,
// the live preview of the theory, and a sheet built from nothing stored as typed.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/HallTerms.h"
#include "conditions/ConditionStore.h"
#include "platform/NumberText.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"
#include "app/HallTerms.h"
#include "ui/sheets/TSheetEditor.h"
#include "ui/platform/UiText.h"

namespace
{

// Drives the sheet editor by writing into its tables and fields without running it modally, then
// reads its problem list, cell marks, OK button, preview and resulting sheet. No event loop turns
// between an edit and its checks, so the editor has to react within the edit itself. Most tests
// start from a sound sample sheet and disturb it; the last one starts from an empty sheet and
// enters a machine step by step.
Sheet SampleSheet(const char* name)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    const Sheet* sheet = FindSheet(file, name);
    // The sheet is copied out while `file` is still alive. An unknown name gives an empty sheet,
    // which the editor does not accept as sound.
    return sheet ? *sheet : Sheet{};
}

// Enters a cell's text as an edit would: setText makes the table report the change, and the
// editor's checks hang on that.
void Type(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    // A QTableWidget cell that was never filled has no item. The new one goes into the table
    // first, which then owns it, so the text change that follows comes from an item the table
    // knows.
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
}

// A mark is a background brush together with a tooltip; one alone does not count. An untouched
// item has the NoBrush style, and a missing item counts as unmarked.
bool Marked(const QTableWidgetItem* item)
{
    return item && item->background().style() != Qt::NoBrush && !item->toolTip().isEmpty();
}

} // namespace

class SheetEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void SoundSheetOpensWithItsPreview()
    {
        const Sheet sheet = SampleSheet("Pスターダスト航路 ST");
        const ConditionSet set = DefaultConditions();
        TSheetEditor editor(sheet, set, HallRules{});
        QVERIFY(editor.Problems().isEmpty());
        QVERIFY(editor.OkButton->isEnabled());
        // The expected wage is computed from the same set, rules and spins the editor was given.
        // The format always writes a sign and no decimals, so 1234.4 reads "+1234".
        const SheetTheory theory =
            ComputeSheetTheory(sheet, MakeSheetMoney(set, HallRules{}, set.Sennen, 0));
        QVERIFY2(editor.PreviewLabel->text().contains(
                     U("時給 %1円")
                         .arg(QString::fromStdString(Format("%+.0f", theory.Wage.HourlyWage)))),
                 qPrintable(editor.PreviewLabel->text()));
        QCOMPARE(editor.StatesTable->rowCount(), 3);
        QCOMPARE(editor.RowsTable->rowCount(), 3);
        // An untouched editor must give back an equal sheet, so nothing may be lost on the way
        // into text cells and back.
        QCOMPARE(editor.Result(), sheet);
    }

    // Under a 28-ball hall with replay the preview lists the borders as the list's F8 box does:
    // 等価 and the hall's rate, cash at the lending's price, replay labelled with its fee.
    void PreviewBordersSayTheHallsReplay()
    {
        const Sheet sheet = SampleSheet("Pスターダスト航路 ST");
        ConditionSet set = DefaultConditions();
        set.Rate = 100.0 / 28;
        HallRules rules;
        rules.Replay = true;
        rules.ReplayFee = 10;
        TSheetEditor editor(sheet, set, rules);
        const SheetTheory theory =
            ComputeSheetTheory(sheet, MakeSheetMoney(set, rules, set.Sennen, 0));
        const FigureTable table = BorderTable(BallsPerSpin(theory), set, rules);
        const QString preview = editor.PreviewLabel->text();
        for (const std::vector<std::string>& row : table.Rows) {
            const bool shown = row[0] == "等価" || row[0].find("このホール") != std::string::npos;
            QCOMPARE(preview.contains(QString::fromStdString(row[0] + ":  現金 " + row[1] + "回")),
                     shown);
        }
        QVERIFY2(preview.contains(U("3.57円 (28玉) ← このホール:")), qPrintable(preview));
        QVERIFY2(preview.contains(U("貯玉再プレイ (手数料10%)")), qPrintable(preview));
        // The wage is priced at replay and says so; the state figures say they are per cycle
        // and from entering the state, not the per-初当り figures of quick entry.
        QVERIFY2(preview.contains(U(" (持ち玉比率 0 (貯玉再プレイ 手数料10%))   回転単価")),
                 qPrintable(preview));
        QVERIFY(preview.contains(U("平均連チャン数 (初当り1回から) ")));
        QVERIFY(preview.contains(U("  1サイクルの到達率 ")));
        QVERIFY(preview.contains(U("  入ってからの平均連チャン ")));
        QVERIFY(!preview.contains(U("突入率")));
    }

    // Each row breaks one cell of a sound sheet: the cell is marked with the message, OK is off
    // and the preview waits; putting the text back makes all well again.
    void ProblemsShowAtTheirCell_data()
    {
        QTest::addColumn<int>("table"); // 0 states, 1 rows
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("odds out of range")
            << 0 << 1 << int(TSheetEditor::StOdds) << U("0.5")
            << U("状態 2行目 (st) の確率 1/: 1 より大きく 100000 以下です");
        QTest::newRow("odds not a number") << 0 << 1 << int(TSheetEditor::StOdds) << U("abc")
                                           << U("状態 2行目 (st) の確率 1/: 数で入力してください");
        QTest::newRow("unknown after") << 0 << 1 << int(TSheetEditor::StAfter) << U("nomal")
                                       << U("状態 2行目 (st) の終了後: 状態 'nomal' がありません");
        QTest::newRow("unknown state in a row")
            << 1 << 2 << int(TSheetEditor::RwTo) << U("rush")
            << U("出玉テーブル 3行目 (denchu) の移行先: 状態 'rush' がありません");
        QTest::newRow("shares off 100")
            << 1 << 0 << int(TSheetEditor::RwShare) << U("59")
            << U("出玉テーブル 'heso' の 振り分け (%) の合計が 100 ではありません（99.0）");
    }
    void ProblemsShowAtTheirCell()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TSheetEditor editor(SampleSheet("Pスターダスト航路 ST"), DefaultConditions(), HallRules{});
        QTableWidget* grid = table == 0 ? editor.StatesTable : editor.RowsTable;
        const QString before = grid->item(row, column)->text();
        Type(grid, row, column, text);
        QCOMPARE(editor.Problems(), QStringList{message});
        // A share sum is shown at the table's name.
        QTableWidgetItem* marked =
            grid->item(row, message.contains(U("合計")) ? int(TSheetEditor::RwTable) : column);
        QVERIFY(Marked(marked));
        QCOMPARE(marked->toolTip(), message);
        QVERIFY(!editor.OkButton->isEnabled());
        QVERIFY(!editor.PreviewLabel->text().contains(U("時給")));
        Type(grid, row, column, before);
        QVERIFY(editor.Problems().isEmpty());
        QVERIFY(!Marked(marked));
        QVERIFY(editor.OkButton->isEnabled());
        QVERIFY(editor.PreviewLabel->text().contains(U("時給")));
    }

    void ConstantsAreCheckedToo()
    {
        TSheetEditor editor(SampleSheet("Pスターダスト航路 ST"), DefaultConditions(), HallRules{});
        editor.HesoPrizeEdit->setText(U("16"));
        QCOMPARE(editor.Problems(), QStringList{U("ヘソ賞球 (玉): 0〜15 の整数です")});
        QVERIFY(!editor.HesoPrizeEdit->toolTip().isEmpty());
        editor.HesoPrizeEdit->setText(U("4"));
        editor.BaseEdit->setText(U("st"));
        QVERIFY2(editor.Problems().contains(
                     U("状態 2行目 (st) の電サポ: 基本状態には 電サポ を指定できません")),
                 qPrintable(editor.Problems().join(u'\n')));
    }

    // Numbers as an input method or a maker's sheet gives them read as their plain forms.
    void TypedNumbersReadAsTheirPlainForms()
    {
        const Sheet sheet = SampleSheet("Pスターダスト航路 ST");
        TSheetEditor editor(sheet, DefaultConditions(), HallRules{});
        const QString odds = editor.StatesTable->item(0, TSheetEditor::StOdds)->text();
        const QString balls = editor.RowsTable->item(0, TSheetEditor::RwBalls)->text();
        Type(editor.StatesTable, 0, TSheetEditor::StOdds, U("1/") + odds);
        Type(editor.RowsTable, 0, TSheetEditor::RwBalls, U("　") + balls + U(" "));
        editor.SupportNetEdit->setText(U("－０．２"));
        QVERIFY2(editor.Problems().isEmpty(), qPrintable(editor.Problems().join(u'\n')));
        Sheet expected = sheet;
        expected.SupportNet = -0.2;
        QCOMPARE(editor.Result(), expected);
        // The slash belongs to the odds only.
        Type(editor.RowsTable, 0, TSheetEditor::RwBalls, U("1/") + balls);
        QCOMPARE(editor.Problems(),
                 QStringList{U("出玉テーブル 1行目 (heso) の出玉 (玉): 整数で入力してください")});
    }

    // From nothing: a plain machine typed in, OK stores it as typed.
    void SheetFromNothing()
    {
        Sheet empty;
        TSheetEditor editor(empty, DefaultConditions(), HallRules{});
        QVERIFY(!editor.OkButton->isEnabled());
        editor.NameEdit->setText(U("新しい機種"));
        editor.AddStateButtonClick();
        Type(editor.StatesTable, 0, TSheetEditor::StName, U("normal"));
        Type(editor.StatesTable, 0, TSheetEditor::StOdds, U("199.8"));
        Type(editor.StatesTable, 0, TSheetEditor::StTable, U("heso"));
        editor.AddRowButtonClick();
        Type(editor.RowsTable, 0, TSheetEditor::RwTable, U("heso"));
        Type(editor.RowsTable, 0, TSheetEditor::RwShare, U("70"));
        Type(editor.RowsTable, 0, TSheetEditor::RwBalls, U("300"));
        Type(editor.RowsTable, 0, TSheetEditor::RwTo, U("normal"));
        editor.RowsTable->setCurrentCell(0, 0);
        editor.AddRowButtonClick(); // joins the table "heso"
        QCOMPARE(editor.RowsTable->item(1, TSheetEditor::RwTable)->text(), U("heso"));
        Type(editor.RowsTable, 1, TSheetEditor::RwShare, U("30"));
        Type(editor.RowsTable, 1, TSheetEditor::RwBalls, U("１，５００"));
        Type(editor.RowsTable, 1, TSheetEditor::RwTo, U("normal"));
        QVERIFY2(editor.Problems().isEmpty(), qPrintable(editor.Problems().join(u'\n')));
        editor.RowsTable->setCurrentCell(1, 0);
        editor.MoveRow(-1); // the 1500-ball row first
        QTest::mouseClick(editor.OkButton, Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        Sheet expected;
        expected.Name = "新しい機種";
        SheetState normal;
        normal.Name = "normal";
        normal.Odds = 199.8;
        normal.Table = "heso";
        expected.States = {normal};
        expected.Tables = {SheetTable{"heso", {{30, 1500, "normal"}, {70, 300, "normal"}}}};
        QCOMPARE(editor.Result(), expected);
    }
};

QTEST_MAIN(SheetEditorTest)
#include "SheetEditorTest.moc"
