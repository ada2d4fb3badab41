#pragma once
// The worker thread with its hand-overs to the UI thread.
//
// A TThread runs its body Execute() on one worker thread. Synchronize(fn) hands fn over to the
// UI thread and waits until it has run there; how it gets there is the dispatcher's business:
// the CLI and the core tests call it directly on the same thread (DirectDispatcher), the
// windows post it to Qt's event loop.
//
// The stop request is one atomic flag. The UI sets it with Terminate(); the body polls it at
// its own coarse interval and every hand-over looks at it first, so that nothing reaches a
// window once the window has asked the run to stop.
//
// Owner's contract with a dispatcher that needs the UI thread: never wait for the worker on
// the UI thread (WaitFor, destruction) while the worker can still be waiting in a hand-over.
// Call Terminate(), keep the event loop running until Finished() (or OnFinished), then let the
// object go. Hand-overs skip the dispatcher once the stop flag is set, so after Terminate() a
// worker asks the UI thread for at most the one hand-over it may already be waiting in.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Runs `fn` on the UI thread and returns once it has run there.
using TUiDispatcher = std::function<void(const std::function<void()>& fn)>;

// The dispatcher whose UI thread is the caller itself.
TUiDispatcher DirectDispatcher();

class TThread
{
public:
    explicit TThread(TUiDispatcher dispatcher = DirectDispatcher());
    // Waits for a started body to end (see the owner's contract above).
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the body on a new worker thread; a second call does nothing.
    void Start();
    // Runs the body on the calling thread instead (the CLI's way: no worker, direct hand-overs).
    void RunHere();
    // Joins a started worker; returns at once when none was started.
    void WaitFor();

    void Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return FTerminated.load(std::memory_order_relaxed); }
    // The body has ended (normally or by an exception it let out).
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // What the body let out, if it ended by an exception (the body's own message), else empty.
    // Read it once Finished() is true.
    const std::string& FailureText() const { return FFailure; }

    // Called on the worker thread right after the body has ended, for an owner that wants to
    // be told rather than poll Finished(); a Qt owner posts it on to its event loop.
    std::function<void()> OnFinished;

protected:
    virtual void Execute() = 0;
    // Runs `method` on the UI thread and waits for it; does nothing once the stop flag is set.
    void Synchronize(const std::function<void()>& method);
    // The stop flag itself, for a body's workers that poll it where Terminated() cannot reach.
    const std::atomic<bool>& TerminatedFlag() const { return FTerminated; }

private:
    void RunBody();

    TUiDispatcher FDispatcher;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::string FFailure;
    std::thread FWorker;
};
