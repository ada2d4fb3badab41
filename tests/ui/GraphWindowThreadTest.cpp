// The graph window's worker thread: hand-overs reach the UI thread and come back, a closing
// window releases a worker that waits in one, closing at any moment of a run neither hangs nor
// leaves a thread behind, and showing the window again does not start a second run.
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "GraphWindowSupport.h"
#include "conditions/Theory.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "platform/TThread.h"
#include "tests/support/TProbe.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/HandOverChannel.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

} // namespace

class GraphWindowThreadTest : public QObject
{
    Q_OBJECT
private slots:
    void HandOverRunsOnUiThreadAndPassesErrorsBack();
    void ClosedChannelReleasesWaitingWorker();
    void DestroyingWindowReleasesWorkerInHandOver();
    void StopInsideALongDay_data();
    void StopInsideALongDay();
    void EscDuringTheFirstPointsEstimate();
    void CloseAtRandomMoments();
    void ShowingAgainDoesNotStartSecondRun();
};

void GraphWindowThreadTest::HandOverRunsOnUiThreadAndPassesErrorsBack()
{
    THandOverChannel channel;
    TProbe probe(channel.Dispatcher());
    std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int value = 0;
    probe.Body = [&](TProbe& p) {
        p.HandOver([&] {
            ranOn = std::this_thread::get_id();
            value = 1;
        });
        value += 1; // after the hand-over has run
        p.HandOver([] { throw std::runtime_error("hand-over failed"); });
        value = 100; // not reached
    };
    probe.Start();
    QTRY_VERIFY_WITH_TIMEOUT(probe.Finished(), 20000);
    probe.WaitFor();
    QVERIFY(ranOn == uiThread);
    QCOMPARE(value, 2);
    QCOMPARE(QString::fromStdString(probe.FailureText()), QStringLiteral("hand-over failed"));
}

void GraphWindowThreadTest::ClosedChannelReleasesWaitingWorker()
{
    THandOverChannel channel;
    TProbe probe(channel.Dispatcher());
    std::atomic<bool> ran{false};
    std::atomic<bool> waiting{false};
    probe.Body = [&](TProbe& p) {
        waiting = true;
        p.HandOver([&] { ran = true; });
        p.HandOver([&] { ran = true; }); // refused at once: the channel is closed
    };
    probe.Start();
    while (!waiting)
        std::this_thread::yield();
    // No event loop runs here, so the worker waits until the channel lets it go.
    channel.Close();
    probe.WaitFor();
    QVERIFY(probe.Finished());
    QVERIFY(probe.FailureText().empty());
    QCoreApplication::processEvents(); // the stale request does nothing
    QVERIFY(!ran);
}

void GraphWindowThreadTest::DestroyingWindowReleasesWorkerInHandOver()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    host.Form->SetSimulationDays(20000);
    const int before = ThreadCount();
    for (int mode = 0; mode <= 2; ++mode) {
        host.Form->SetGraphMode(static_cast<GraphMode>(mode));
        auto w = std::make_unique<TForm2>(host.Form.get());
        w->FormActivate(); // the worker now waits for its first hand-over
        QVERIFY(w->RunActive());
        QCOMPARE(ThreadCount(), before + 1);
        w.reset();
        // The joined worker leaves the process's thread list a moment after it has ended;
        // one still waiting in its hand-over never would.
        QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), before, 1000);
    }
    QVERIFY(ui.Services.Messages.empty());
}

void GraphWindowThreadTest::StopInsideALongDay_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("the window's end") << "destroy";
}

void GraphWindowThreadTest::StopInsideALongDay()
{
    QFETCH(QString, way);
    ScopedScriptedUi ui;
    TGraphHost host;
    // A legal machine whose one day takes minutes: every hit chains on almost for ever.
    const QString path = host.Dir.filePath(QStringLiteral("long.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("L,359.0,2300,6,1.940,3,1.000,20,2300,0,1,0.999,2147483647,0\r\n");
    }
    QVERIFY(host.Lib().LoadLibraryFile(path.toStdString(), OpenMode::Read));
    QVERIFY(host.Lib().SelectMachine(host.Lib().FileCount() - 1, 0));
    host.Form->SetGraphMode(GraphMode::WageBySpins);
    const int before = ThreadCount();
    auto w = std::make_unique<TForm2>(host.Form.get());
    w->show();
    // The run's first step is drawn; the worker is then deep inside its first day.
    QTRY_VERIFY_WITH_TIMEOUT(w->Engine() && w->Engine()->ProgressTicks() >= 1, 20000);
    QTest::qWait(50);
    QVERIFY(w->RunActive());
    if (way == QStringLiteral("cancel"))
        PressCancel(*w);
    else if (way == QStringLiteral("esc"))
        PressEsc(*w);
    if (way != QStringLiteral("destroy")) {
        QVERIFY(!w->isVisible());
        QVERIFY(w->Engine()->Terminated());
    }
    // The window goes at once, whether or not its worker has finished its step yet; the worker
    // then stops inside its day and ends.
    w.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), before, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(TWorkerReaper::Instance().Count(), 0, 1000);
    QVERIFY(ui.Services.Messages.empty());
}

void GraphWindowThreadTest::EscDuringTheFirstPointsEstimate()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    // A legal machine whose payout-multiplier estimate takes seconds: the first point's wage.
    const QString path = host.Dir.filePath(QStringLiteral("streak.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            Sj("CRみかん畑99,99.9,700,4,2.593,3,0.550,20,700,0,1,0.550,9999,30\r\n").c_str());
    }
    QVERIFY(host.Lib().LoadLibraryFile(path.toStdString(), OpenMode::Read));
    QVERIFY(host.Lib().SelectMachine(host.Lib().FileCount() - 1, 0));
    const double stored = host.Lib().CurrentMachine().Bairitsu;
    ClearEstimateCache();
    host.Form->SetGraphMode(GraphMode::WageBySpins);
    host.Form->SetSimulationDays(5000); // a pass long enough to watch its steps
    auto w = std::make_unique<TForm2>(host.Form.get());
    w->show();
    // The first pass's twenty steps are drawn (the count starts again after its last); its
    // wage's estimate follows.
    QTRY_VERIFY_WITH_TIMEOUT(w->Engine() && w->Engine()->ProgressTicks() > 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(w->Engine()->ProgressTicks() == 0, 60000);
    QTest::qWait(200);
    PressEsc(*w);
    QVERIFY(!w->isVisible());
    // The estimate ran where Esc reached it: it was stopped before it could write the machine's
    // multiplier, which an estimate inside the hand-over would have done first.
    QCOMPARE(w->CurrentMachine().Bairitsu, stored);
    QCOMPARE(host.Lib().CurrentMachine().Bairitsu, stored);
    w.reset();
    QTRY_COMPARE_WITH_TIMEOUT(TWorkerReaper::Instance().Count(), 0, 10000);
}

void GraphWindowThreadTest::CloseAtRandomMoments()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    auto* random = QRandomGenerator::global();
    const int days[] = {20, 500, 2000, 5000};
    {
        // Whatever threads the platform starts for a first window are not the run's.
        host.Form->SetGraphMode(GraphMode::LosingStreak);
        TForm2 w(host.Form.get());
        QTimer::singleShot(0, &w, [&w] { w.done(0); });
        w.exec();
    }
    const int before = ThreadCount();
    for (int round = 0; round < 120; ++round) {
        host.Form->SetGraphMode(static_cast<GraphMode>(random->bounded(3)));
        host.Form->SetSimulationDays(days[random->bounded(4)]);
        {
            TForm2 w(host.Form.get());
            const int way = random->bounded(3);
            QTimer::singleShot(random->bounded(60), &w, [&w, way] {
                // Cancel and Esc count only while the strip takes them; the window manager's
                // close always does.
                if (way == 1)
                    PressCancel(w);
                else if (way == 2)
                    PressEsc(w);
                if (w.isVisible())
                    w.done(QDialog::Rejected);
            });
            w.exec();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), before, 1000);
    }
}

void GraphWindowThreadTest::ShowingAgainDoesNotStartSecondRun()
{
    ScopedScriptedUi ui;
    TGraphHost host;
    host.Form->SetGraphMode(GraphMode::WageBySpins);
    host.Form->SetSimulationDays(20000);
    // One thread plays the passes, so that a second run would show as a second thread.
    TIniFile(host.Form->SettingsPath()).WriteString("size", "SimThreads", "1");
    const int before = ThreadCount();
    {
        TForm2 w(host.Form.get());
        w.show();
        TMsimu* engine = w.Engine();
        QVERIFY(engine != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(engine->ProgressTicks() > 1, 20000);
        w.hide();
        w.show();
        w.FormActivate();
        QCOMPARE(w.Engine(), engine);
        QCOMPARE(ThreadCount(), before + 1);
        w.done(QDialog::Accepted);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), before, 1000);
}

QTEST_MAIN(GraphWindowThreadTest)
#include "GraphWindowThreadTest.moc"
