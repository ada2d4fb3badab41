#include "platform/TThread.h"

#include <exception>
#include <new>
#include <system_error>

#include "platform/Cp932.h"

TUiDispatcher DirectDispatcher()
{
    return [](const std::function<void()>& fn) { fn(); };
}

TThread::TThread(TUiDispatcher dispatcher) : FDispatcher(std::move(dispatcher))
{
    if (!FDispatcher)
        FDispatcher = DirectDispatcher();
}

TThread::~TThread()
{
    // An owner that lets go of the object from OnFinished does so on the worker itself, which
    // has nothing left to do then.
    if (FWorker.joinable() && FWorker.get_id() == std::this_thread::get_id())
        FWorker.detach();
    WaitFor();
}

void TThread::Start()
{
    if (FWorker.joinable() || Finished())
        return;
    FWorker = std::thread([this] { RunBody(); });
}

void TThread::RunHere()
{
    if (FWorker.joinable() || Finished())
        return;
    RunBody();
}

void TThread::WaitFor()
{
    if (FWorker.joinable() && FWorker.get_id() != std::this_thread::get_id())
        FWorker.join();
}

void TThread::Synchronize(const std::function<void()>& method)
{
    if (Terminated())
        return;
    FDispatcher(method);
}

void TThread::RunBody()
{
    // An exception must not leave a thread body: it would end the whole program.
    try {
        Execute();
    } catch (const std::bad_alloc&) {
        // Failure texts are CP932, as the windows and the CLI show them.
        try {
            FFailure = Sj("メモリが足りません");
        } catch (...) {
            FFailure = "?";
        }
    } catch (const std::system_error&) {
        // A thread or lock the system refused.
        try {
            FFailure = Sj("システムの資源が足りません");
        } catch (...) {
            FFailure = "?";
        }
    } catch (const std::exception& error) {
        FFailure = error.what();
        if (FFailure.empty())
            FFailure = "?";
    } catch (...) {
        FFailure = "?";
    }
    FFinished.store(true, std::memory_order_release);
    if (OnFinished)
        OnFinished();
}
