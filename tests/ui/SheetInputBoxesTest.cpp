// The sheet machines' input boxes (the wage at given spins, the losing-streak chance): a value
// they refuse brings the box back with the text as typed, and cancel shows no figure.
#include "SheetWindowSupport.h"
#include "ui/sheets/TSheetBrowser.h"

class SheetInputBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void RefusedValueIsAskedAgainAsTyped_data()
    {
        QTest::addColumn<int>("box"); // 0 wage at given spins, 1 losing streak
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("answer");
        QTest::newRow("wage") << 0 << "3O"
                              << "30" << U("回転数は") << U("千円あたり 30.0回転");
        QTest::newRow("streak") << 1 << "5OO"
                                << "500" << U("ﾊﾏﾘ回数は") << U("500回以上");
    }
    void RefusedValueIsAskedAgainAsTyped()
    {
        QFETCH(int, box);
        QFETCH(QString, bad);
        QFETCH(QString, good);
        QFETCH(QString, refusal);
        QFETCH(QString, answer);
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        auto& script = folder.Script();
        script.InputAnswers = {bad, good};
        box == 0 ? form.Controls().Sheets->WageBox() : form.Controls().Sheets->HamariBox();

        QCOMPARE(script.Inputs.size(), size_t(2));
        QCOMPARE(script.Inputs[1].Initial, bad);
        QCOMPARE(script.Messages.size(), size_t(2));
        QVERIFY(script.Messages[0].Text.contains(refusal));
        QVERIFY2(script.Messages[1].Text.contains(answer), qPrintable(script.Messages[1].Text));

        // Cancel ends the command without a figure.
        script.Messages.clear();
        script.InputAnswers = {QString()};
        box == 0 ? form.Controls().Sheets->WageBox() : form.Controls().Sheets->HamariBox();
        QCOMPARE(script.Messages.size(), size_t(0));
    }
};

QTEST_MAIN(SheetInputBoxesTest)
#include "SheetInputBoxesTest.moc"
