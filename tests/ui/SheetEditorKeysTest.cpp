// The sheet editor and the second edition's keys: every sample machine comes back from the
// editor as it went in, each new key is edited in its cell with its problems marked there, and
// the preview shows the figures players check against a maker's sheet.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "conditions/ConditionStore.h"
#include "sheets/SheetFile.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TSheetEditor.h"

namespace
{

// Loads the sample sheets, opens TSheetEditor on them and works its widgets directly, with no
// dialog loop. Type() changes a state cell, and the tests read the outcome back at once through
// the OK button, Result(), the tool tips and the preview, so the editor has to check its contents
// on every change. Each test builds its own editor, so no edits carry over from one test to
// another.
std::vector<Sheet> Samples()
{
    return ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml").Machines;
}

Sheet Sample(const char* name)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    // The name must be in sheets.toml, as the lookup is dereferenced unchecked. Returning by value
    // copies the machine out while the local file contents still exist.
    return *FindSheet(file, name);
}

void Type(QTableWidget* table, int row, int column, const QString& text)
{
    // The cell must already hold an item, since item() gives null for an empty one. setText()
    // raises the table's change signals just as a user's edit does.
    table->item(row, column)->setText(text);
}

bool Marked(const QTableWidgetItem* item)
{
    // A mark needs both a background brush and a tool tip; a missing item counts as unmarked.
    return item && item->background().style() != Qt::NoBrush && !item->toolTip().isEmpty();
}

} // namespace

class SheetEditorKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void EverySampleComesBackAsItWent()
    {
        for (const Sheet& sheet : Samples()) {
            TSheetEditor editor(sheet, DefaultConditions(), HallRules{});
            // QVERIFY2 leaves the test at the first failure, so the name tells which sample broke
            // and later ones are not tried.
            QVERIFY2(editor.OkButton->isEnabled(), sheet.Name.c_str());
            QTest::mouseClick(editor.OkButton, Qt::LeftButton);
            QVERIFY2(editor.Result() == sheet, sheet.Name.c_str());
        }
    }

    void NewKeysAreTypedIntoTheirCells()
    {
        Sheet sheet = Sample("Pスターダスト航路 ST");
        TSheetEditor editor(sheet, DefaultConditions(), HallRules{});
        QTableWidget* states = editor.StatesTable;
        Type(states, 1, TSheetEditor::StPrizes, QStringLiteral("6:10, 1/50:200"));
        // The third field is read back as From (10), and the trailing "r" sets Resets on the
        // second move only.
        Type(states, 1, TSheetEditor::StMoves, QStringLiteral("350:normal:10, 900:jitan:0:r"));
        Type(states, 1, TSheetEditor::StSupportNet, QStringLiteral("-0.8"));
        Type(states, 1, TSheetEditor::StSeconds, QStringLiteral("3.5"));
        // This cell, the next two and the check box all describe the one Ceiling of state 0.
        Type(states, 0, TSheetEditor::StCeiling, QStringLiteral("500"));
        Type(states, 0, TSheetEditor::StCeilingTo, QStringLiteral("jitan"));
        Type(states, 0, TSheetEditor::StCounts, QStringLiteral("normal, jitan"));
        states->item(0, TSheetEditor::StOnce)->setCheckState(Qt::Checked);
        Type(states, 2, TSheetEditor::StLooksLike, QStringLiteral("normal"));
        editor.DayCapEdit->setText(QStringLiteral("60000"));
        QVERIFY2(editor.OkButton->isEnabled(),
                 qPrintable(editor.Problems().join(QStringLiteral("; "))));
        const Sheet& result = editor.Result();
        // Table rows and States share their order, so row 1 is States[1].
        const SheetState& st = result.States[1];
        QCOMPARE(st.Prizes.size(), size_t(2));
        QCOMPARE(st.Prizes[1].Odds, 50.0);
        QCOMPARE(st.Prizes[1].Balls, 200);
        QCOMPARE(st.Moves.size(), size_t(2));
        QCOMPARE(st.Moves[0].From, 10);
        QVERIFY(!st.Moves[0].Resets && st.Moves[1].Resets);
        QCOMPARE(*st.SupportNet, -0.8);
        QCOMPARE(*st.Seconds, 3.5);
        // A failure here returns from the test, so the next line never dereferences a missing
        // Ceiling.
        QVERIFY(result.States[0].Ceiling && result.States[0].Ceiling->Once);
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(*result.States[0].Ceiling->Counts, (std::vector<std::string>{"normal", "jitan"}));
        QCOMPARE(result.States[2].LooksLike, std::string("normal"));
        QCOMPARE(*result.DayCap, 60000);
        const QString preview = editor.PreviewLabel->text();
        QVERIFY2(preview.contains(U("継続率")) && preview.contains(U("潜伏")) &&
                     preview.contains(U("初当り1回の期待出玉")),
                 qPrintable(preview));
    }

    void ProblemsOfNewKeysAreMarkedAtTheirCells()
    {
        Sheet sheet = Sample("Pスターダスト航路 ST");
        TSheetEditor editor(sheet, DefaultConditions(), HallRules{});
        QTableWidget* states = editor.StatesTable;
        struct Case {
            int Row, Column;
            const char* Text;
            // The mark can land away from the typed cell: prizes at 1/1.5 and 1/2 add up to about
            // 1.17, more than certainty, and that is shown at the odds.
            int MarkedColumn;
        };
        const Case cases[] = {
            {1, TSheetEditor::StMoves, "350:nowhere", TSheetEditor::StMoves},
            {1, TSheetEditor::StMoves, "350", TSheetEditor::StMoves},
            {1, TSheetEditor::StPrizes, "1.5:10, 2:10", TSheetEditor::StOdds},
            {0, TSheetEditor::StSupportNet, "2", TSheetEditor::StSupportNet},
            {1, TSheetEditor::StLooksLike, "st", TSheetEditor::StLooksLike},
            {0, TSheetEditor::StCounts, "normal", TSheetEditor::StCounts},
        };
        for (const Case& c : cases) {
            // All cases share one editor, so each puts its text back; otherwise an old problem
            // would keep OK off and the next case would prove nothing.
            const QString before = states->item(c.Row, c.Column)->text();
            Type(states, c.Row, c.Column, QString::fromUtf8(c.Text));
            QVERIFY2(!editor.OkButton->isEnabled(), c.Text);
            QVERIFY2(Marked(states->item(c.Row, c.MarkedColumn)), c.Text);
            Type(states, c.Row, c.Column, before);
            QVERIFY2(editor.OkButton->isEnabled(), c.Text);
        }
        // The loop left the sheet sound, so only this zero can turn OK off.
        editor.DayCapEdit->setText(QStringLiteral("0"));
        QVERIFY(!editor.OkButton->isEnabled());
        QVERIFY(!editor.DayCapEdit->toolTip().isEmpty());
    }
};

// The Q_OBJECT class lives in a .cpp, so its moc output has to be included below it.
QTEST_MAIN(SheetEditorKeysTest)
#include "SheetEditorKeysTest.moc"
