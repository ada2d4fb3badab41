// The worker thread and its hand-overs: Synchronize runs on the UI side and waits, a stop
// request silences every later hand-over, and a run stopped at any moment ends without a hang
// while its owner keeps serving hand-overs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>

#include "RecordingHost.h"
#include "platform/TThread.h"
#include "tests/support/TProbe.h"

namespace
{

using Clock = std::chrono::steady_clock;

// A UI thread's event queue: the worker posts a hand-over and waits until the owner's thread
// has run it.
class TUiQueue
{
public:
    void Post(const std::function<void()>& fn)
    {
        Task task{&fn};
        std::unique_lock lock(FMutex);
        FTasks.push_back(&task);
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return task.Done; });
    }
    // Runs the hand-overs that arrive until `until` (on the calling thread).
    void PumpUntil(Clock::time_point until)
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            if (!FChanged.wait_until(lock, until, [&] { return !FTasks.empty(); }))
                return;
            Task* task = FTasks.front();
            FTasks.pop_front();
            lock.unlock();
            (*task->Fn)();
            lock.lock();
            task->Done = true;
            FChanged.notify_all();
        }
    }
    TUiDispatcher Dispatcher()
    {
        return [this](const std::function<void()>& fn) { Post(fn); };
    }

private:
    struct Task {
        const std::function<void()>* Fn;
        bool Done = false;
    };
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<Task*> FTasks;
};

TEST(WorkerThread, HandOverRunsOnTheUiThreadAndTheWorkerWaitsForIt)
{
    TUiQueue queue;
    TProbe probe(queue.Dispatcher());
    std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int seenAfter = 0;
    int value = 0;
    probe.Body = [&](TProbe& self) {
        self.HandOver([&] {
            ranOn = std::this_thread::get_id();
            value = 7;
        });
        seenAfter = value;
    };
    bool told = false;
    probe.OnFinished = [&] { told = true; };
    probe.Start();
    while (!probe.Finished())
        queue.PumpUntil(Clock::now() + std::chrono::milliseconds(1));
    probe.WaitFor();
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(seenAfter, 7);
    EXPECT_TRUE(told);
}

TEST(WorkerThread, NoHandOverAfterTheStopRequest)
{
    int dispatched = 0;
    TProbe probe([&](const std::function<void()>& fn) {
        ++dispatched;
        fn();
    });
    probe.Body = [](TProbe& self) {
        self.HandOver([] {});
        self.Terminate();
        self.HandOver([] { ADD_FAILURE() << "handed over after the stop"; });
    };
    probe.RunHere();
    EXPECT_EQ(dispatched, 1);
    EXPECT_TRUE(probe.Terminated());
    EXPECT_TRUE(probe.Finished());
}

TEST(WorkerThread, ExceptionFromTheBodyEndsItWithoutEndingTheProgram)
{
    TProbe probe;
    probe.Body = [](TProbe&) { throw std::runtime_error("broken"); };
    probe.Start();
    probe.WaitFor();
    EXPECT_TRUE(probe.Finished());
    EXPECT_EQ(probe.FailureText(), "broken");
}

// The UI side of the stress run: counts what arrives after the owner asked the run to stop.
class TStopHost : public TRecordingHost
{
public:
    bool StopAsked = false;
    int LateCalls = 0;
    std::thread::id UiThread = std::this_thread::get_id();
    int WrongThread = 0;

    void Note()
    {
        if (StopAsked)
            ++LateCalls;
        if (std::this_thread::get_id() != UiThread)
            ++WrongThread;
    }
    void ProgressDrawn(const ProgressStep& s) override
    {
        Note();
        TRecordingHost::ProgressDrawn(s);
    }
    void PassEnded(const PassResult& p) override
    {
        Note();
        TRecordingHost::PassEnded(p);
    }
    void PointPlotted(const PassPoint& p) override
    {
        Note();
        TRecordingHost::PointPlotted(p);
    }
    void ReportShown(const std::string& n, const ReportTable& t) override
    {
        Note();
        TRecordingHost::ReportShown(n, t);
    }
    void RunStopped(StopReason r, const std::string& m) override
    {
        Note();
        TRecordingHost::RunStopped(r, m);
    }
    void RunFinished() override
    {
        Note();
        TRecordingHost::RunFinished();
    }
};

// The window's way of closing: ask the run to stop at a random moment, keep serving hand-overs
// until the worker is done, only then let the engine go. Nothing may arrive after the request
// and nothing may hang. Every tenth run is left to finish, as a window left open would.
TEST(WorkerThread, RunsStoppedAtRandomMomentsEndWithoutAHang)
{
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    for (int round = 0; round < 100; ++round) {
        TUiQueue queue;
        TStopHost host;
        host.Days = 40;
        host.Conditions.PlayEnd = host.Conditions.PlayStart + 4; // five hours, so mode 2 runs
        const int mode = round % 3;
        const bool stop = round % 10 != 9;
        auto engine = std::make_unique<TMsimu>(static_cast<GraphMode>(mode), 51, 49, 0, host,
                                               queue.Dispatcher());
        engine->Start();
        if (stop) {
            queue.PumpUntil(Clock::now() + std::chrono::microseconds(delayUs(random)));
            engine->Terminate();
            host.StopAsked = true;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!engine->Finished() && Clock::now() < deadline)
            queue.PumpUntil(Clock::now() + std::chrono::milliseconds(1));
        ASSERT_TRUE(engine->Finished()) << "round " << round << " hangs";
        engine.reset();
        EXPECT_EQ(host.LateCalls, 0) << "round " << round;
        EXPECT_EQ(host.WrongThread, 0) << "round " << round;
        if (!stop) {
            // Mode 0 ends with its table, the graphs with Save and Print.
            EXPECT_EQ(host.Reports.size() + size_t(host.Finishes), 1u) << "round " << round;
            EXPECT_EQ(host.Passes.size(), mode == 0 ? 1u : 9u) << "round " << round;
        }
    }
}

} // namespace
