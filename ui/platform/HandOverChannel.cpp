#include "ui/platform/HandOverChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <chrono>
#include <thread>
#include <utility>

namespace
{

const QEvent::Type HandOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type RunEndedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// How long a worker looks for its answer before it sleeps: about what the UI thread needs to
// wake and to draw one progress step.
constexpr std::chrono::microseconds SpinTime{150};
// How long the UI thread, having served a hand-over, looks for the worker's next one before
// it goes back to its event loop: a run hands over in bursts (the progress steps of a pass
// played ahead, then its point), which are then served without a wake-up each.
constexpr std::chrono::microseconds BurstTime{100};

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

THandOverChannel::THandOverChannel(QObject* parent) : QObject(parent) {}

THandOverChannel::~THandOverChannel()
{
    Close();
}

TUiDispatcher THandOverChannel::Dispatcher()
{
    return [this](const std::function<void()>& fn) { Dispatch(fn); };
}

void THandOverChannel::Dispatch(const std::function<void()>& fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    {
        std::lock_guard lock(FMutex);
        if (Closed())
            return;
        FPending = &fn;
        FError = nullptr;
        FServed.store(false, std::memory_order_relaxed);
    }
    QCoreApplication::postEvent(this, new QEvent(HandOverEvent), Qt::HighEventPriority);

    const auto until = std::chrono::steady_clock::now() + SpinTime;
    for (int spins = 0; !FServed.load(std::memory_order_acquire) && !Closed(); ++spins) {
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until)
            break;
        CpuRelax();
    }
    std::unique_lock lock(FMutex);
    FServedCondition.wait(lock, [this] { return FServed.load() || Closed(); });
    FPending = nullptr;
    std::exception_ptr error = std::exchange(FError, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

bool THandOverChannel::event(QEvent* event)
{
    if (event->type() == HandOverEvent) {
        Serve();
        return true;
    }
    if (event->type() == RunEndedEvent) {
        NoteRunEnded();
        return true;
    }
    return QObject::event(event);
}

void THandOverChannel::Serve()
{
    while (ServeOne()) {
        const auto until = std::chrono::steady_clock::now() + BurstTime;
        int spins = 0;
        while (FServed.load(std::memory_order_acquire) && !Closed()) {
            if ((++spins & 63) == 0 && std::chrono::steady_clock::now() > until)
                return;
            CpuRelax();
        }
    }
}

bool THandOverChannel::ServeOne()
{
    const std::function<void()>* fn = nullptr;
    {
        // A hand-over that opens a message box runs the event loop inside it; a stray wake-up
        // there must not run it a second time.
        std::lock_guard lock(FMutex);
        if (Closed() || FServed.load(std::memory_order_relaxed) || FServing)
            return false;
        fn = FPending;
        FServing = fn != nullptr;
    }
    if (fn == nullptr)
        return false;
    // Whatever the hand-over throws goes back to the worker, whose body reports it; it must
    // not unwind through the event loop.
    std::exception_ptr error;
    try {
        (*fn)();
    } catch (...) {
        error = std::current_exception();
    }
    {
        // Moved, not copied: the worker alone then holds the error and frees it.
        std::lock_guard lock(FMutex);
        FError = std::move(error);
        FServing = false;
        FServed.store(true, std::memory_order_release);
    }
    FServedCondition.notify_all();
    return true;
}

void THandOverChannel::PostRunEnded()
{
    if (!Closed())
        QCoreApplication::postEvent(this, new QEvent(RunEndedEvent));
}

void THandOverChannel::NoteRunEnded()
{
    if (!Closed() && OnRunEnded)
        OnRunEnded();
}

void THandOverChannel::Close()
{
    {
        std::lock_guard lock(FMutex);
        FClosedFlag.store(true, std::memory_order_release);
    }
    FServedCondition.notify_all();
}

TWorkerReaper& TWorkerReaper::Instance()
{
    static QPointer<TWorkerReaper> reaper;
    if (!reaper)
        reaper = new TWorkerReaper(QCoreApplication::instance());
    return *reaper;
}

TWorkerReaper::TWorkerReaper(QObject* parent) : QObject(parent) {}

TWorkerReaper::~TWorkerReaper()
{
    for (Held& held : FHeld)
        held.Worker->WaitFor();
}

void TWorkerReaper::Adopt(std::unique_ptr<TThread> worker,
                          std::unique_ptr<THandOverChannel> channel)
{
    FHeld.push_back({std::move(worker), std::move(channel)});
    if (FTimer == 0)
        FTimer = startTimer(5);
}

void TWorkerReaper::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != FTimer)
        return QObject::timerEvent(event);
    // An ended body has only its last call left; joining it takes no time.
    std::erase_if(FHeld, [](Held& held) {
        if (!held.Worker->Finished())
            return false;
        held.Worker->WaitFor();
        return true;
    });
    if (FHeld.empty()) {
        killTimer(FTimer);
        FTimer = 0;
    }
}
