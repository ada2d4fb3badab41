// One sheet machine's hourly wage reads the same wherever the window shows it: the sheet
// list's column, the status bar and the editor's preview (a wage of -361.5 yen must not be
// -362 in one place and -361 in another); and a wage that rounds to nothing is no "-0円".
#include <QLabel>

#include "SheetWindowSupport.h"
#include "ui/main/StatusPanels.h"
#include "ui/sheets/TSheetEditor.h"

class SheetWageAgreesTest : public QObject
{
    Q_OBJECT

private slots:
    void WageTextIsRoundedAndSigned_data()
    {
        QTest::addColumn<double>("yen");
        QTest::addColumn<QString>("text");
        QTest::newRow("loss") << -361.52 << U("-362円");
        QTest::newRow("gain") << 1234.4 << U("+1234円");
        QTest::newRow("small loss") << -0.4 << U("+0円");
        QTest::newRow("small gain") << 0.4 << U("+0円");
        QTest::newRow("zero") << 0.0 << U("+0円");
        QTest::newRow("minus zero") << -0.0 << U("+0円");
    }
    void WageTextIsRoundedAndSigned()
    {
        QFETCH(double, yen);
        QFETCH(QString, text);
        QCOMPARE(WageText(yen), text);
    }

    void ListStatusAndEditorAgree()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        QTreeWidget& list = *form.Controls().Sheets->List;
        QVERIFY(list.topLevelItemCount() > 0);
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            list.setCurrentItem(list.topLevelItem(row));
            const QString wage = list.topLevelItem(row)->text(1); // "-362円"
            QVERIFY2(wage.endsWith(U("円")), qPrintable(wage));
            QVERIFY2(form.Controls().HintStatus->PanelText(0).contains(wage),
                     qPrintable(form.Controls().HintStatus->PanelText(0) + QStringLiteral(" / ") +
                                wage));
            QString preview;
            WhenShown<TSheetEditor>([&preview](TSheetEditor& editor) {
                preview = editor.PreviewLabel->text();
                editor.reject();
            });
            form.Controls().Sheets->EditMachine();
            QVERIFY2(preview.contains(U("時給 ") + wage),
                     qPrintable(preview + QStringLiteral(" / ") + wage));
        }
    }
};

QTEST_MAIN(SheetWageAgreesTest)
#include "SheetWageAgreesTest.moc"
