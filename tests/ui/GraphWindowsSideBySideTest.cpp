// The classic graphs as windows of their own: two machines' graphs open side by side while the
// main window goes on taking clicks, each drawing the machine it was opened for; the main
// window's close closes them and ends their runs, and a close the user cancels keeps them.
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "GraphWindowSupport.h"
#include "MainWindowSupport.h"
#include "ui/platform/HandOverChannel.h"

namespace
{

// A library file of two machines; the first is selected at the start.
TForm1& StartOnTwoMachines(TMainWindowFolder& folder, int days)
{
    folder.WriteFile(QStringLiteral("two.txt"),
                     {MachineLine("Alpha"), MachineLine("Beta", "99.9")});
    folder.ListFiles({QStringLiteral("two.txt")});
    TForm1& form = folder.Start();
    form.SetSimulationDays(days);
    return form;
}

void ClickRow(TForm1& form, int row)
{
    TMachineList* list = form.Controls().LV;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
}

// F5 on the main window: the graph opens and the key returns with it open.
QPointer<TForm2> PressF5(TForm1& form)
{
    const QList<TForm2*> before = form.findChildren<TForm2*>();
    QTest::keyClick(&form, Qt::Key_F5);
    for (TForm2* window : form.findChildren<TForm2*>())
        if (!before.contains(window))
            return window;
    return nullptr;
}

// The screen as the user sees it: the main window with the graphs over it where they stand.
QImage Screen(const QList<QWidget*>& windows)
{
    QImage screen(Ui().ScreenSize(), QImage::Format_RGB32);
    screen.fill(QColor(40, 60, 80));
    QPainter p(&screen);
    for (QWidget* window : windows)
        p.drawPixmap(window->pos(), window->grab());
    return screen;
}

} // namespace

class GraphWindowsSideBySideTest : public QObject
{
    Q_OBJECT
private slots:
    void TwoMachinesSideBySide();
    void MainWindowCloseEndsTheirRuns();
};

void GraphWindowsSideBySideTest::TwoMachinesSideBySide()
{
    TMainWindowFolder folder;
    TForm1& form = StartOnTwoMachines(folder, 300);
    ClickRow(form, 0);
    QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Alpha"));
    QPointer<TForm2> alpha = PressF5(form);
    QVERIFY(alpha && alpha->isVisible());
    QVERIFY(!alpha->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The main window goes on: another machine is selected while the first graph runs, and
    // that graph keeps the machine it was opened for.
    ClickRow(form, 1);
    QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Beta"));
    QCOMPARE(alpha->CurrentMachine().Name, std::string("Alpha"));
    QPointer<TForm2> beta = PressF5(form);
    QVERIFY(beta && beta->isVisible());
    QCOMPARE(alpha->windowTitle(), U("Alpha の時給計算"));
    QCOMPARE(beta->windowTitle(), U("Beta の時給計算"));
    // The second does not cover the first whole.
    QVERIFY(beta->pos() != alpha->pos());

    QTRY_VERIFY_WITH_TIMEOUT(alpha->GraphDone() && !alpha->RunActive(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(beta->GraphDone() && !beta->RunActive(), 60000);
    QCOMPARE(alpha->CurrentMachine().Name, std::string("Alpha"));
    // The multiplier each run estimated anew went to the main window's current machine only
    // from the graph drawn for it.
    QCOMPARE(form.PFile()->CurrentMachine().Bairitsu, beta->CurrentMachine().Bairitsu);
    QVERIFY(alpha->CurrentMachine().Bairitsu != beta->CurrentMachine().Bairitsu);
    // Each graph is its own machine's: the two pictures differ (titles, points).
    QVERIFY(alpha->Controls().GraphImage->Picture != beta->Controls().GraphImage->Picture);
    QVERIFY(folder.Script().Messages.empty());
    if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
        Screen({&form, alpha, beta})
            .save(QDir::temp().filePath(QStringLiteral("graphs-side-by-side.png")));

    // Closing one leaves the other and the main window as they are.
    alpha->close();
    QTRY_VERIFY(alpha.isNull());
    QVERIFY(beta && beta->isVisible());
    beta->close();
    QTRY_VERIFY(beta.isNull());
}

void GraphWindowsSideBySideTest::MainWindowCloseEndsTheirRuns()
{
    TMainWindowFolder folder;
    TForm1& form = StartOnTwoMachines(folder, 20000); // runs long enough to be cut short
    ClickRow(form, 0);
    QPointer<TForm2> alpha = PressF5(form);
    ClickRow(form, 1);
    QPointer<TForm2> beta = PressF5(form);
    QVERIFY(alpha && beta);
    QTRY_VERIFY_WITH_TIMEOUT(alpha->Engine()->ProgressTicks() > 0, 20000);
    QVERIFY(alpha->RunActive() && beta->RunActive());

    // A close the user cancels (the save question's キャンセル) leaves the graphs running.
    form.PFile()->MarkModified();
    folder.Script().MessageAnswers = {MsgResult::Cancel};
    QVERIFY(!form.close());
    QTest::qWait(20);
    QVERIFY(alpha && alpha->isVisible() && alpha->RunActive());
    QVERIFY(beta && beta->isVisible());

    // The close that goes through closes them; their runs stop and their workers end.
    folder.Script().MessageAnswers = {MsgResult::No};
    QSignalSpy alphaDone(alpha.data(), &QDialog::finished),
        betaDone(beta.data(), &QDialog::finished);
    QVERIFY(form.close());
    QTRY_VERIFY(alpha.isNull() && beta.isNull());
    QCOMPARE(alphaDone.size(), 1); // done(), the run's stop request
    QCOMPARE(betaDone.size(), 1);
    // A worker still finishing its step when its window went is the reaper's until it ends.
    QTRY_COMPARE_WITH_TIMEOUT(TWorkerReaper::Instance().Count(), 0, 10000);
}

QTEST_MAIN(GraphWindowsSideBySideTest)
#include "GraphWindowsSideBySideTest.moc"
