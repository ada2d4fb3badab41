// Every page of the dialogs and chart windows: each button, each labelled field and each titled
// group reached by an Alt key of its own, no key used twice on what the page shows at once.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <set>

#include "ConditionEditorFixture.h"
#include "PageMnemonics.h"
#include "app/FigureTable.h"
#include "conditions/ConditionStore.h"
#include "library/MachineEditAid.h"
#include "library/TPFile.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetTheory.h"
#include "ui/editors/MachineEditor.h"
#include "ui/editors/OptionsDialog.h"
#include "ui/platform/HelpViewer.h"
#include "ui/sheets/TQuickEntry.h"
#include "ui/sheets/TQuickEntrySplit.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/sheets/TSheetEditor.h"

namespace
{

using namespace PageKeys;

// Reads the sample file afresh on each call and hands back its first machine. An empty list gives
// a default Sheet, because front() on an empty container is undefined, so callers must cope with a
// sheet that has no content.
Sheet SampleSheet()
{
    const SheetFileContents file = ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml");
    return file.Machines.empty() ? Sheet{} : file.Machines.front();
}

} // namespace

// Scripted is a member, so it is built before the first slot runs and outlives the windows, which
// the slots create on their own stacks.
class DialogMnemonicsTest : public QObject
{
    Q_OBJECT
    ScopedScriptedUi Scripted;

private slots:
    void ConditionEditorPages()
    {
        TEditorFixture f;
        TForm3* editor = f.Open();
        const TForm3Controls& c = editor->Controls();
        // The set list has no label; the hall's exchange is named by its check box.
        const std::set<const QWidget*> unlabelled = {c.condCombo, c.ExchangeEdit,
                                                     c.ExchangeUnitCombo};
        CheckPage(editor, "conditions basic", unlabelled);
        // The handler is called directly instead of through a click. The compare that follows
        // proves that the page really changed; otherwise CheckPage could pass on the page already
        // checked.
        editor->Button1Click();
        QCOMPARE(c.Pages->currentWidget(), c.LnPage);
        CheckPage(editor, "conditions lucky number", unlabelled);
        editor->Button2Click();
        editor->HallButtonClick();
        QCOMPARE(c.Pages->currentWidget(), c.HallPage);
        CheckPage(editor, "conditions hall", unlabelled);
    }

    void MachineEditorPages()
    {
        QTemporaryDir dir;
        // The directory is new and empty, so the library starts without a settings file. It is
        // declared before the library and the editor, and is therefore removed after both are
        // gone.
        TPFile library(dir.filePath(QStringLiteral("Tsryn.ini")).toStdString());
        TForm6 editor(library, 10);
        editor.show();
        const TForm6Controls& c = editor.Controls();
        // The aid's rows are under their column headers, and its boxes have no caption.
        std::set<const QWidget*> unlabelled;
        std::set<const QWidget*> untitled;
        // The exemptions are collected once and passed for each page, including those that do not
        // show the aid.
        for (int i = 0; i < AidRows; ++i) {
            unlabelled.insert({c.fwr[i], c.fwc[i]});
            untitled.insert(c.cb[i]);
        }
        // Indexed by the tab's position, so a tab added to PageControl1 needs a name here, at the
        // same place.
        const char* pages[] = {"machine basic", "machine entry rate", "machine probability change"};
        for (int page = 0; page < c.PageControl1->count(); ++page) {
            c.PageControl1->setCurrentIndex(page);
            CheckPage(&editor, pages[page], unlabelled, untitled);
        }
        // A key that two pages use goes to the field of the page shown.
        editor.activateWindow();
        // QApplication::focusWidget() reports the focus of the active window, so the key checks
        // below have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // Alt+R belongs to TotunyuEdit on page 1 and to KeizokuEdit on page 2. The same key press
        // must follow the current page.
        for (const auto& [page, field] : {std::pair{1, c.TotunyuEdit}, {2, c.KeizokuEdit}}) {
            c.PageControl1->setCurrentIndex(page);
            QTest::keyClick(&editor, Qt::Key_R, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), field);
        }
        // The loop above ended on page 2. Panel1 counts as visible only while its parents are
        // shown, so page 1 comes back first.
        c.PageControl1->setCurrentIndex(1);
        editor.Button3Click();
        QVERIFY(c.Panel1->isVisible());
        CheckPage(&editor, "machine entry rate with the aid", unlabelled, untitled);
    }

    void OptionsDialog()
    {
        QTemporaryDir dir;
        TForm1 form(dir.filePath(QStringLiteral("Tsryn.ini")).toStdString());
        // Declared after the form it is given, so the dialog is destroyed first.
        TForm8 dialog(&form);
        dialog.show();
        CheckPage(&dialog, "options");
    }

    void SheetEditorAndQuickEntry()
    {
        TSheetEditor editor(SampleSheet(), DefaultConditions(), HallRules{});
        editor.show();
        CheckPage(&editor, "sheet editor");

        TQuickEntry quick(DefaultConditions(), HallRules{}, 10);
        quick.show();
        // Each kind shows other fields; LT shows them all.
        for (int kind = 0; kind < quick.KindCombo->count(); ++kind) {
            quick.KindCombo->setCurrentIndex(kind);
            quick.YutimeCheck->setChecked(true);
            std::set<const QWidget*> untitled;
            for (TQuickEntrySplit* split : {quick.HesoSplit, quick.RushSplit, quick.UpperSplit})
                for (const TQuickEntrySplit::Row& row : split->Rows)
                    untitled.insert(row.Remove);
            // The exempt Remove buttons are gathered anew for each kind, after the switch, so the
            // set matches the rows that exist now. The kind's own text names the page in a
            // failure.
            CheckPage(&quick, qPrintable(quick.KindCombo->currentText()), {}, untitled);
        }
    }

    void ChartWindowAndHelp()
    {
        const SheetTheory theory = ComputeSheetTheory(SampleSheet(), SheetMoney{});
        // Used when the sample sheet yields no ceiling, so the chart has three points to draw
        // either way.
        SheetCeilingTable ceiling{3, 1, {-5.0, 10.0, 20.0}, {3.0, 2.0, 1.0}, {9.0, 6.0, 3.0}};
        TSheetChartWindow chart(NewCeilingChart(theory.Ceiling ? *theory.Ceiling : ceiling),
                                QStringLiteral("chart"));
        chart.show();
        CheckPage(&chart, "chart");
        // The window is checked a second time because the table changes what it shows, and its
        // keys must still not collide.
        chart.SetTable(FigureTable{{"a", "b"}, {{"1", "2"}}}, QStringLiteral("t.csv"));
        CheckPage(&chart, "chart with its table");

        THelpViewer help(nullptr);
        help.show();
        QVERIFY(MnemonicOf(help.findChild<QLabel*>()->text()) == QStringLiteral("T"));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(DialogMnemonicsTest)
#include "DialogMnemonicsTest.moc"
