// The window program's hand-overs: the round trip of an empty hand-over through the channel
// the graph window gives its engine (the worker posts, the UI thread's event loop runs it and
// releases the worker), and a whole 20000-day mode-1 run in the graph window against the same
// run with direct hand-overs, as the CLI makes it, both on all cores. The "ratio" counter is
// the window run's wall time over the direct run's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/TRandom.h"
#include "simulation/TMsimu.h"
#include "bench/WindowBenchMain.h"
#include "ui/main/MainWindow.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/HandOverChannel.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

constexpr int HandOversPerIteration = 1000;

class TEmptyHandOvers : public TThread
{
public:
    using TThread::TThread;

protected:
    void Execute() override
    {
        for (int i = 0; i < HandOversPerIteration; ++i)
            Synchronize([] {});
    }
};

// Runs the event loop, as a modal window does, until `done` answers true; a timer looks every
// millisecond.
template <class Done> void RunEventsUntil(Done done)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    if (!done())
        loop.exec();
}

void BM_EmptyHandOvers(benchmark::State& state)
{
    THandOverChannel channel;
    for (auto _ : state) {
        TEmptyHandOvers worker(channel.Dispatcher());
        worker.Start();
        RunEventsUntil([&] { return worker.Finished(); });
        worker.WaitFor();
    }
    state.counters["per_hand_over"] =
        benchmark::Counter(double(state.iterations()) * HandOversPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyHandOvers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A main window on a copy of the sample settings with the first sample machine current.
struct TSampleProgram {
    TSampleProgram()
    {
        QString ini = Dir.filePath(QStringLiteral("Tsryn.ini"));
        QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/Tsryn.ini"), ini);
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        Form = std::make_unique<TForm1>(ini.toStdString());
        Form->PFile()->LoadLibraryFile(std::string(TSR_SAMPLES_DIR) + "/standard.txt",
                                       OpenMode::Read);
        Form->PFile()->SelectMachine(0, 0);
        Form->Controls().LV->ShowRows({{QStringLiteral("machine")}});
        Form->SetSimulationDays(20000);
        Form->SetGraphMode(GraphMode::WageBySpins);
    }
    ScopedScriptedUi Ui;
    QTemporaryDir Dir;
    std::unique_ptr<TForm1> Form;
};

// The CLI's run: the same machine and set, the hand-overs direct on this thread.
class TDirectHost : public TSimHost
{
public:
    explicit TDirectHost(TForm1& form) : FForm(form), FMachine(form.PFile()->CurrentMachine()) {}
    MachineRecord& CurrentMachine() override { return FMachine; }
    const ConditionSet& CurrentConditions() override { return FForm.PFile()->Conditions(); }
    int32_t SimulationDays() override { return FForm.SimulationDays(); }

private:
    TForm1& FForm;
    MachineRecord FMachine; // the run's own copy, as the CLI's
};

double DirectRunSeconds(TSampleProgram& program)
{
    TDirectHost host(*program.Form);
    QElapsedTimer clock;
    clock.start();
    TMsimu engine(GraphMode::WageBySpins, 51, 49, 0, host);
    // As many threads as the window takes by default.
    engine.SetThreads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    engine.RunHere();
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

double WindowRunSeconds(TSampleProgram& program)
{
    QElapsedTimer clock;
    clock.start();
    TForm2 window(program.Form.get());
    window.show();
    RunEventsUntil([&] { return window.GraphDone() && !window.RunActive(); });
    double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    window.done(0);
    return seconds;
}

void BM_Mode1Run20000DaysWindowAgainstDirect(benchmark::State& state)
{
    TSampleProgram program;
    SetFixedSeed(1);
    double window = 0, direct = 0;
    for (auto _ : state) {
        window += WindowRunSeconds(program);
        state.PauseTiming();
        direct += DirectRunSeconds(program);
        state.ResumeTiming();
    }
    ClearFixedSeed();
    state.counters["window_s"] = window / double(state.iterations());
    state.counters["direct_s"] = direct / double(state.iterations());
    state.counters["ratio"] = window / direct;
}
BENCHMARK(BM_Mode1Run20000DaysWindowAgainstDirect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
