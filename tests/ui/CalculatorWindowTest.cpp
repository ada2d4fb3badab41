// The calculators that run the payout-multiplier estimate: off the UI thread behind a progress
// box with a Cancel, the window repainting meanwhile, with the answer of a direct calculation.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "MainWindowSupport.h"
#include "support/ChangeConditions.h"
#include "conditions/Calculators.h"
#include "conditions/Theory.h"
#include "conditions/Theory.h"
#include "platform/TRandom.h"
#include "ui/widgets/TProgressBox.h"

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
            // The bar turns from moving to a share once the calculation reports one.
            Progressed = Progressed || (box->Bar->maximum() == 1000 && box->Bar->value() > 0);
            if (FCancel && Progressed && box->CancelButton->isEnabled())
                QTest::mouseClick(box->CancelButton, Qt::LeftButton);
        });
        FTimer.start(20);
    }
    bool BoxShown = false;
    bool Progressed = false;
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
        QVERIFY(TProgressBox::Run(&parent, QStringLiteral("t"), QStringLiteral("x"),
                                  [&](TWorkControl&) { ran = true; }));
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
        bool done = TProgressBox::Run(
            &parent, QStringLiteral("t"), QStringLiteral("x"), [&](TWorkControl& control) {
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
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            TProgressBox::Run(&parent, QStringLiteral("t"), QStringLiteral("x"),
                              [](TWorkControl&) { throw std::runtime_error("no result"); }));
    }

    // F8 and Ctrl+F8 on a machine whose estimate takes seconds: the box shows with the share
    // done, the window repaints, and the answer and the multiplier are the direct calculation's.
    void BorderOfALongEstimateRunsBehindTheBox_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("F8") << false;
        QTest::newRow("Ctrl+F8") << true;
    }
    void BorderOfALongEstimateRunsBehindTheBox()
    {
        QFETCH(bool, standard);
        TFixedSeed seed;
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("long.txt"), {LongStreakLine});
        folder.ListFiles({QStringLiteral("long.txt")});
        TForm1& form = folder.Start();
        MachineRecord machine = form.PFile()->CurrentMachine();
        ConditionSet conditions = form.PFile()->Conditions();
        const std::string expected = standard ? StandardBorderText(machine, conditions)
                                              : OneTimeBorderBoxText(machine, conditions);
        ClearEstimateCache(); // else the menu takes the kept estimate at once, with no box

        TBoxWatch watch(form.Controls().LV->viewport(), false);
        if (standard)
            form.doubleborderClick();
        else
            form.OneTimeMenuClick();
        QVERIFY(watch.BoxShown);
        QVERIFY(watch.Progressed);
        QVERIFY(watch.Paints > 0);
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY2(folder.Script().Messages[0].Text.startsWith(Qs(expected) + U("\n\n条件: ")),
                 qPrintable(folder.Script().Messages[0].Text));
        QCOMPARE(form.PFile()->CurrentMachine().Bairitsu, machine.Bairitsu);
    }

    // A calculation without a result answers with its reason, never with a bare "-"; the
    // estimate's own refusal comes back from the worker thread as the same message.
    void CalculationsWithoutResultSayWhy_data()
    {
        QTest::addColumn<QString>("calculator");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("answer"); // the start of the box's text
        QTest::addColumn<bool>("warning");
        const QString border = U("一回交換ﾎﾞｰﾀﾞｰ");
        QTest::newRow("F8, Dedama 0") << "F8"
                                      << "dedama 0" << U(TheoryMessage::DedamaZero) << true;
        QTest::newRow("Ctrl+F8, Dedama 0") << "Ctrl+F8"
                                           << "dedama 0" << U(TheoryMessage::DedamaZero) << true;
        QTest::newRow("F8, rate 0") << "F8"
                                    << "rate 0" << U("割増率または交換率が0のため") << true;
        QTest::newRow("box, Sennen 0") << "box"
                                       << "sennen 0" << U(TheoryMessage::SpinsNotPositive) << true;
        // The border needs no wage: a machine without one still has a border.
        QTest::newRow("F8, Kakuhen 0, play outside the day") << "F8"
                                                             << "kakuhen 0" << border << false;
        QTest::newRow("Ctrl+F8, Kakuhen 0, play outside the day") << "Ctrl+F8"
                                                                  << "kakuhen 0" << border << false;
    }
    void CalculationsWithoutResultSayWhy()
    {
        QFETCH(QString, calculator);
        QFETCH(QString, setup);
        QFETCH(QString, answer);
        QFETCH(bool, warning);
        TFixedSeed seed;
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"),
                         {"Alpha,359.0,2300,6,1.94,3,0.5,1,2300,0,1,0.5,5,0"});
        folder.ListFiles({QStringLiteral("a.txt")});
        TForm1& form = folder.Start();
        TPFile& lib = *form.PFile();
        MachineRecord machine = lib.CurrentMachine();
        if (setup == QStringLiteral("dedama 0"))
            machine.Dedama = 0;
        if (setup == QStringLiteral("rate 0"))
            ChangeConditions(lib, [&](ConditionSet& changed) { changed.Rate = 0; });
        if (setup == QStringLiteral("sennen 0"))
            ChangeConditions(lib, [&](ConditionSet& changed) { changed.Sennen = 0; });
        if (setup == QStringLiteral("kakuhen 0")) {
            machine.Kakuhen = 0;
            ChangeConditions(lib, [&](ConditionSet& changed) { changed.PlayStart = 9999; });
        }
        lib.SetCurrentMachine(machine);
        const double rate = lib.Conditions().Rate;
        if (calculator == QStringLiteral("F8"))
            form.OneTimeMenuClick();
        else if (calculator == QStringLiteral("Ctrl+F8"))
            form.doubleborderClick();
        else
            form.HakoMenuClick();
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        const auto& box = folder.Script().Messages[0];
        QVERIFY2(box.Text.startsWith(answer), qPrintable(box.Text));
        QCOMPARE(box.Icon == MsgIcon::Warning, warning);
        QCOMPARE(lib.Conditions().Rate, rate);
        lib.MarkSaved();
    }

    // A cancelled calculation changes nothing and answers nothing.
    void CancelledBorderChangesNothing()
    {
        ClearEstimateCache();
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("long.txt"), {LongStreakLine});
        folder.ListFiles({QStringLiteral("long.txt")});
        TForm1& form = folder.Start();
        const MachineRecord before = form.PFile()->CurrentMachine();
        const ConditionSet conditions = form.PFile()->Conditions();
        TBoxWatch watch(form.Controls().LV->viewport(), true);
        form.doubleborderClick();
        QVERIFY(watch.BoxShown);
        QVERIFY(folder.Script().Messages.empty());
        QVERIFY(form.PFile()->CurrentMachine() == before);
        QCOMPARE(form.PFile()->Conditions().Rate, conditions.Rate);
    }
};

QTEST_MAIN(CalculatorWindowTest)
#include "CalculatorWindowTest.moc"
