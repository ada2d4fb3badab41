/*
 * Hands the indices of a range to the calling thread and its helpers through one shared atomic
 * counter. Each thread loops until the range is used up, a body has thrown or the stop flag is
 * set; the caller then joins the helpers and rethrows the kept exception.
 */
#include "simulation/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int DefaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown.
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& body,
                 const std::atomic<bool>* stop)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (;;) {
            if (failed.load(std::memory_order_relaxed) ||
                (stop && stop->load(std::memory_order_relaxed)))
                return;
            const size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                // Bodies already running on other threads may still throw; the first exception
                // caught wins.
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    // The caller works too, so it is taken off: 3 indices on 8 threads give min(3, 8) − 1 = 2
    // helpers, and an empty range gives 0 − 0.
    const size_t helpers = std::min(count, threads < 1 ? size_t(1) : size_t(threads)) - (count > 0);
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) {
        // A thread the system refuses (no memory for its stack, a process limit) leaves the
        // work to the threads already started; the results are the same.
        try {
            pool.emplace_back(work);
        } catch (const std::exception&) {
            break;
        }
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
