// The calculators that run the payout-multiplier estimate: off the UI thread behind a progress
// box with a Cancel, the window repainting meanwhile, with the answer of a direct calculation.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "MainWindowSupport.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "platform/TRandom.h"
#include "ui/TProgressBox.h"

namespace
{

// A legal machine of long streaks whose estimate takes seconds.
const char* const LongStreakLine = "CRみかん畑99,99.9,700,4,2.593,3,0.550,20,700,0,1,0.550,9999,30";

// Watches for the progress box while a calculation runs, and counts the paints of a widget
// that a timer asks to repaint meanwhile.
class TBoxWatch : public QObject
{
public:
    explicit TBoxWatch(QWidget* painted, bool cancel) : FPainted(painted), FCancel(cancel)
    {
        painted->installEventFilter(this);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            FPainted->update();
            auto* box = qobject_cast<TProgressBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            BoxShown = true;
            if (FCancel && box->CancelButton->isEnabled())
                QTest::mouseClick(box->CancelButton, Qt::LeftButton);
        });
        FTimer.start(20);
    }
    bool BoxShown = false;
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }

private:
    QWidget* FPainted;
    bool FCancel;
    QTimer FTimer;
};

struct TFixedSeed {
    TFixedSeed() { SetFixedSeed(4711); }
    ~TFixedSeed() { ClearFixedSeed(); }
};

} // namespace

class CalculatorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void QuickWorkShowsNoBox()
    {
        QWidget parent;
        TBoxWatch watch(&parent, false);
        bool ran = false;
        QVERIFY(TProgressBox::Run(&parent, "t", "x", [&](TWorkControl&) { ran = true; }));
        QVERIFY(ran);
        QVERIFY(!watch.BoxShown);
    }

    // Cancel reaches a calculation that reads the stop flag; the box waits for it to stop.
    void CancelStopsWorkThatReadsTheFlag()
    {
        QWidget parent;
        parent.show();
        TBoxWatch watch(&parent, true);
        std::atomic<bool> sawStop{false};
        const auto start = std::chrono::steady_clock::now();
        bool done = TProgressBox::Run(&parent, "t", "x", [&](TWorkControl& control) {
            for (int i = 0; i < 3000 && !control.Stopped(); ++i) {
                control.Progress(i / 3000.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            sawStop = control.Stopped();
        });
        QVERIFY(!done);
        QVERIFY(sawStop);
        QVERIFY(watch.BoxShown);
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
        QVERIFY(watch.Paints > 0);
    }

    void AnErrorOfTheWorkIsThrownOnTheUiThread()
    {
        QWidget parent;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TProgressBox::Run(&parent, "t", "x", [](TWorkControl&) {
                                     throw std::runtime_error("no result");
                                 }));
    }

    // F8 on a machine whose estimate takes seconds: the box shows, the window repaints, and
    // the answer and the multiplier are the direct calculation's.
    void BorderOfALongEstimateRunsBehindTheBox()
    {
        TFixedSeed seed;
        TMainWindowFolder folder;
        folder.WriteFile("long.txt", {LongStreakLine});
        folder.ListFiles({"long.txt"});
        TForm1& form = folder.Start();
        MachineRecord machine = form.PFile->CurrentMachine;
        const std::string expected = OneTimeBorderBoxText(machine, form.PFile->CurrentConditions);
        ClearEstimateCache(); // else the menu takes the kept estimate at once, with no box

        TBoxWatch watch(form.LV->viewport(), false);
        form.OneTimeMenuClick();
        QVERIFY(watch.BoxShown);
        QVERIFY(watch.Paints > 0);
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QCOMPARE(folder.Script().Messages[0].Text, Qs(expected));
        QCOMPARE(form.PFile->CurrentMachine.Bairitsu, machine.Bairitsu);
    }

    // A cancelled calculation changes nothing and answers nothing.
    void CancelledBorderChangesNothing()
    {
        TMainWindowFolder folder;
        folder.WriteFile("long.txt", {LongStreakLine});
        folder.ListFiles({"long.txt"});
        TForm1& form = folder.Start();
        const MachineRecord before = form.PFile->CurrentMachine;
        const ConditionSet conditions = form.PFile->CurrentConditions;
        TBoxWatch watch(form.LV->viewport(), true);
        form.OneTimeMenuClick();
        QVERIFY(watch.BoxShown);
        QVERIFY(folder.Script().Messages.empty());
        QVERIFY(form.PFile->CurrentMachine == before);
        QCOMPARE(form.PFile->CurrentConditions.Rate, conditions.Rate);
    }
};

QTEST_MAIN(CalculatorWindowTest)
#include "CalculatorWindowTest.moc"
