// A graph whose run is predicted to take hours says so before it starts, and starts only when
// the user agrees.
#include <QTest>

#include "MainWindowSupport.h"

class LongRunQuestionTest : public QObject
{
    Q_OBJECT

private slots:
    void ALongRunIsAskedAboutAndNotStartedOnNo()
    {
        TMainWindowFolder folder;
        // Every first hit enters, continuation 99.9 % with an add-on of 20, the limiter at 2^31.
        folder.WriteFile(QStringLiteral("long.txt"),
                         {"CR長い一日,359.0,2300,6,1.940,3,1.000,20,2300,0,1,0.999,2147483647,0"});
        folder.ListFiles({QStringLiteral("long.txt")});
        TForm1& form = folder.Start();
        QVERIFY(form.PFile()->SelectMachine(0, 0));
        folder.Script().MessageAnswers = {MsgResult::No, MsgResult::No};
        form.JikyuMenuClick(1);
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const QString& question = folder.Script().Messages[0].Text;
        QVERIFY2(
            question.startsWith(U("この機種のｼﾐｭﾚｰｼｮﾝ（%1日）には約").arg(form.SimulationDays())),
            qPrintable(question));
        QVERIFY(question.contains(U("かかる見込みです")));
        QVERIFY(question.endsWith(U("計算しますか？")));
        QCOMPARE(folder.Script().Messages[0].Buttons, MsgButtons::YesNo);
        // The table's one pass is as long a day: asked too.
        form.JikyuMenuClick(0);
        QCOMPARE(folder.Script().Messages.size(), size_t(2));
    }
};

QTEST_MAIN(LongRunQuestionTest)
#include "LongRunQuestionTest.moc"
