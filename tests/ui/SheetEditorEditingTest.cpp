// The sheet editor's editing aids: choice lists and renames carried to every reference, the
// focus on a new row, Enter, Ctrl+Enter, Tab and Esc, mnemonics, the fit to a small screen and
// the quick entry from inside the editor.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "conditions/ConditionStore.h"
#include "sheets/SheetFile.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TQuickEntry.h"
#include "ui/sheets/TSheetEditor.h"

namespace
{

// An unknown name gives an empty sheet instead of a null dereference, so a test fails in its own
// checks.
Sheet SampleSheet(const char* name)
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    const Sheet* sheet = FindSheet(file, name);
    return sheet ? *sheet : Sheet{};
}

// Yields one text for each row, with an empty one where the cell has no item, so that index r in
// the list is row r in the table.
QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, column) ? table->item(r, column)->text() : QString());
    return texts;
}

// The text must match exactly, with the mnemonic's ampersand, as in "状態を追加(&A)". Gives null when
// no button has it.
QPushButton* Button(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// Each test opens its own editor on the same sample sheet, acts on it through cell texts, keys or
// clicks, and reads the result back from the tables, Problems or Result. Messages go to Script,
// which is shared by all slots and therefore renewed by init before each one.
class SheetEditorEditingTest : public QObject
{
    Q_OBJECT
    ScriptedUiServices Script;
    const char* const Machine = "Pスターダスト航路 ST";

private slots:
    // Qt Test calls this before every test function. The new object drops the messages and answers
    // of the test before, and SetUi points the program at this member.
    void init()
    {
        Script = ScriptedUiServices{};
        SetUi(&Script);
    }
    // Runs after a failed test as well, so no pointer to Script stays behind when the object goes.
    void cleanup() { SetUi(nullptr); }

    void RenamesAreCarriedToEveryReference()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        const QString st = editor.StatesTable->item(1, TSheetEditor::StName)->text();
        // The references are counted before the rename, so that the same number can be demanded of
        // the new name.
        const int refsBefore =
            static_cast<int>(Column(editor.RowsTable, TSheetEditor::RwTo).count(st));
        // With no reference at all, the comparison after the rename would prove nothing.
        QVERIFY(refsBefore > 0);
        // Changing the cell's text is the whole rename; the editor must carry it on by itself,
        // with no further call.
        editor.StatesTable->item(1, TSheetEditor::StName)->setText(U("rush"));
        QVERIFY2(editor.Problems().isEmpty(), qPrintable(editor.Problems().join(u'\n')));
        QCOMPARE(Column(editor.RowsTable, TSheetEditor::RwTo).count(U("rush")), refsBefore);
        QVERIFY(!Column(editor.RowsTable, TSheetEditor::RwTo).contains(st));

        // A table is renamed once none of its rows holds the old name.
        const QString heso = editor.RowsTable->item(0, TSheetEditor::RwTable)->text();
        // A copy from before the first change, so the loop picks its rows by the old names
        // whatever the editor alters meanwhile. If rows 0 to 2 share the name, the states should
        // follow only after row 2 has been renamed.
        const QStringList tables = Column(editor.RowsTable, TSheetEditor::RwTable);
        for (int r = 0; r < editor.RowsTable->rowCount(); ++r)
            if (tables[r] == heso)
                editor.RowsTable->item(r, TSheetEditor::RwTable)->setText(U("pocket"));
        QVERIFY2(editor.Problems().isEmpty(), qPrintable(editor.Problems().join(u'\n')));
        QVERIFY(Column(editor.StatesTable, TSheetEditor::StTable).contains(U("pocket")));
        QVERIFY(!Column(editor.StatesTable, TSheetEditor::StTable).contains(heso));

        // The base state follows too.
        const QString base = editor.BaseEdit->text();
        // The old name is held in `base`, since BaseEdit itself changes as soon as the state is
        // renamed.
        for (int r = 0; r < editor.StatesTable->rowCount(); ++r)
            if (editor.StatesTable->item(r, TSheetEditor::StName)->text() == base)
                editor.StatesTable->item(r, TSheetEditor::StName)->setText(U("base2"));
        QCOMPARE(editor.BaseEdit->text(), U("base2"));
        QVERIFY(editor.Problems().isEmpty());
    }

    void ReferencesOfferTheNamesTheSheetHas()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        editor.show();
        editor.StatesTable->setCurrentCell(1, TSheetEditor::StAfter);
        // The choice list exists only while the cell is being edited, so the edit has to be opened
        // first.
        editor.StatesTable->editItem(editor.StatesTable->item(1, TSheetEditor::StAfter));
        // The focus may be on a child inside the combo box, hence the look at its parent. If that
        // is no combo box, the one inside the table is taken.
        auto* combo = qobject_cast<QComboBox*>(
            QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr);
        if (combo == nullptr)
            combo = editor.StatesTable->findChild<QComboBox*>();
        QVERIFY(combo != nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // The lists must agree in order too, with no blank or extra entry.
        QCOMPARE(items, Column(editor.StatesTable, TSheetEditor::StName));
    }

    void AddPutsTheFocusOnTheNewRow()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        editor.show();
        // Key presses follow the focus, and a window has that only while it is active.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QPushButton* add = Button(&editor, U("状態を追加(&A)"));
        QVERIFY(add != nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), editor.StatesTable);
        QCOMPARE(editor.StatesTable->currentRow(), editor.StatesTable->rowCount() - 1);
        // Typing goes into the new row, never into the heso row.
        const QStringList rowsBefore = Column(editor.RowsTable, TSheetEditor::RwShare);
        // The focus widget is asked for again at each key: the first letter opens the cell's edit,
        // and the rest must go to the edit and not the table.
        for (const char ch : std::string("extra")) {
            QTest::keyClick(QApplication::focusWidget(), ch);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits for the text, as the edit may be committed only after events have been handled.
        QTRY_COMPARE(
            editor.StatesTable->item(editor.StatesTable->rowCount() - 1, TSheetEditor::StName)
                ->text(),
            QStringLiteral("extra"));
        // Return ended the cell's edit without also closing the dialog.
        QVERIFY(editor.isVisible());
        QCOMPARE(Column(editor.RowsTable, TSheetEditor::RwShare), rowsBefore);
    }

    void EnterEditsTabLeavesCtrlEnterCommits()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.StatesTable->setFocus();
        editor.StatesTable->setCurrentCell(0, TSheetEditor::StOdds);
        QTest::keyClick(editor.StatesTable, Qt::Key_Return);
        QVERIFY(editor.isVisible());
        // A widget is not its own ancestor, so this holds only if the focus is in an edit inside
        // the table.
        QVERIFY(editor.StatesTable->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the cell's edit only
        QVERIFY(editor.isVisible());
        QCOMPARE(QApplication::focusWidget(), editor.StatesTable);
        QTest::keyClick(editor.StatesTable, Qt::Key_Tab);
        // Both checks are needed: this one rules out the table itself, the next one any cell edit
        // within it. Tab thus leaves the table instead of moving to the next cell.
        QVERIFY(QApplication::focusWidget() != editor.StatesTable);
        QVERIFY(!editor.StatesTable->isAncestorOf(QApplication::focusWidget()));
        // Enter in a constant's field does not press OK; Ctrl+Enter does.
        editor.NameEdit->setFocus();
        QTest::keyClick(editor.NameEdit, Qt::Key_Return);
        QVERIFY(editor.isVisible());
        QTest::keyClick(editor.NameEdit, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The unchanged sample is accepted without a question or a complaint.
        QVERIFY(Script.Messages.empty());
    }

    void EscAsksOnlyAfterAChange()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        editor.show();
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(Script.Messages.empty());
        QVERIFY(!editor.isVisible());
        editor.show();
        editor.StatesTable->item(0, TSheetEditor::StOdds)->setText(U("300"));
        // No keeps the window open with the changed text; Yes, further down, lets it close. The
        // answer must be set before the key, since the question is asked during the key press.
        Script.MessageAnswers = {MsgResult::No};
        QTest::keyClick(&editor, Qt::Key_Escape);
        QCOMPARE(Script.Messages.size(), size_t(1));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.StatesTable->item(0, TSheetEditor::StOdds)->text(), U("300"));
        Script.MessageAnswers = {MsgResult::Yes};
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(!editor.isVisible());
    }

    void EveryControlHasItsMnemonic()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        QStringList keys;
        for (QLabel* label : editor.findChildren<QLabel*>())
            if (label->buddy() != nullptr) {
                QVERIFY2(label->text().contains(u'&'), qPrintable(label->text()));
                // Takes the letter after the ampersand: "(&A)" gives "A".
                keys << label->text().section(u'&', 1).left(1);
            }
        for (QPushButton* button : editor.findChildren<QPushButton*>())
            if (button != editor.OkButton && button->text().contains(u'&'))
                keys << button->text().section(u'&', 1).left(1);
        for (QGroupBox* box : editor.findChildren<QGroupBox*>())
            if (box->title().contains(u'&'))
                keys << box->title().section(u'&', 1).left(1);
        QVERIFY(keys.size() >= 12);
        // A set drops duplicates, so equal sizes mean that no two controls share a key. The
        // minimum of 12 keeps this from passing on a nearly empty list.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }

    void FitsASmallScreenAndFollowsTheFontSize()
    {
        // The small screen must be set before the editor is built, because its size is checked
        // without ever showing it.
        Script.Screen = QSize(640, 480);
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{}, nullptr, 16);
        QVERIFY(editor.height() <= 480);
        QVERIFY(editor.width() <= 640);
        QCOMPARE(editor.StatesTable->font().pointSize(), 16);
        QVERIFY(editor.Scroll->widget()->isAncestorOf(editor.StatesTable));
        // The tables scroll but the OK button lies outside the scroll area, so it stays in reach
        // on a small screen.
        QVERIFY(!editor.Scroll->widget()->isAncestorOf(editor.OkButton));
    }

    void QuickEntryFillsTheEditor()
    {
        TSheetEditor editor(SampleSheet(Machine), DefaultConditions(), HallRules{});
        // QuickEntryButtonClick returns only when its modal dialog closes, so the typing is queued
        // first. The timer fires inside the dialog's event loop, fills in the name and presses OK.
        QTimer::singleShot(0, [] {
            if (auto* quick = qobject_cast<TQuickEntry*>(QApplication::activeModalWidget())) {
                quick->NameEdit->setText(U("かんたん機"));
                quick->OkButtonClick();
            }
        });
        editor.QuickEntryButtonClick();
        QCOMPARE(editor.NameEdit->text(), U("かんたん機"));
        QVERIFY(editor.Problems().isEmpty());
        // The name has to reach the finished sheet, not just the field on screen.
        QCOMPARE(editor.Result().Name, std::string("かんたん機"));
        QVERIFY(editor.Result().States.size() >= 3);
    }
};

QTEST_MAIN(SheetEditorEditingTest)
#include "SheetEditorEditingTest.moc"
