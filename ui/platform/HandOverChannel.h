#pragma once
// THandOverChannel: the program's one adapter that runs a worker's hand-over on the UI thread.
//
// The worker hands its function over and waits; the UI thread's event loop runs it and
// releases the worker, passing back whatever the function threw. The request itself travels
// under the channel's lock; only a wake-up goes through Qt's queue, posted ahead of the
// ordinary events (repaints, timers) so that a hand-over never waits behind them. A worker
// first spins a short while for its answer before it sleeps, and the UI thread, having
// served one, looks a short while for the next: most hand-overs are then served without a
// trip through the scheduler on either side.
//
// Close() releases a waiting worker without running its function and turns every later
// hand-over into one that does nothing, so that nothing reaches a window after it has asked
// the run to stop. The channel must outlive the worker (see TWorkerReaper for a window that
// goes away before its worker has ended).
#include <QEvent>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/TThread.h"

class THandOverChannel : public QObject
{
    Q_OBJECT
public:
    explicit THandOverChannel(QObject* parent = nullptr);
    ~THandOverChannel() override;

    // The dispatcher to give the engine; run on the UI thread itself, it calls at once.
    TUiDispatcher Dispatcher();
    // From the worker, once its body has ended: OnRunEnded runs on the UI thread.
    void PostRunEnded();
    std::function<void()> OnRunEnded;
    // UI thread only, never from inside a hand-over.
    void Close();
    bool Closed() const { return FClosedFlag.load(std::memory_order_acquire); }

protected:
    bool event(QEvent* event) override;

private:
    void Dispatch(const std::function<void()>& fn);
    void Serve();
    // Runs the pending hand-over, if there is one that is not running already.
    bool ServeOne();
    void NoteRunEnded();

    std::mutex FMutex;
    std::condition_variable FServedCondition;
    const std::function<void()>* FPending = nullptr;
    std::atomic<bool> FServed{true}; // false while a hand-over waits to be run
    std::atomic<bool> FClosedFlag{false};
    bool FServing = false;
    std::exception_ptr FError;
};

// Keeps a stopped worker and its channel until the worker has ended, so that a window may go
// away at once, without waiting on the UI thread for a worker that is still finishing its
// step. Looks every few milliseconds and frees what has ended, on the UI thread; at the
// program's end it waits for the rest (they have all been asked to stop).
class TWorkerReaper : public QObject
{
    Q_OBJECT
public:
    // The program's one reaper, a child of the application object.
    static TWorkerReaper& Instance();
    ~TWorkerReaper() override;

    // `worker` must have been asked to stop and `channel` closed.
    void Adopt(std::unique_ptr<TThread> worker, std::unique_ptr<THandOverChannel> channel);
    int Count() const { return static_cast<int>(FHeld.size()); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit TWorkerReaper(QObject* parent);
    struct Held {
        std::unique_ptr<TThread> Worker;
        std::unique_ptr<THandOverChannel> Channel;
    };
    std::vector<Held> FHeld;
    int FTimer = 0;
};
