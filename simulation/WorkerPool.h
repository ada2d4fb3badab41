#pragma once
// Work spread over the machine's cores with plain std::thread: ParallelFor runs a body for every
// index of a range, handing the indices out in order, and returns when all are done.
#include <atomic>
#include <cstddef>
#include <functional>

// Threads worth starting on this machine: its cores, at least 1.
int DefaultThreadCount();

// Runs body(i) for i = 0 .. count − 1 on up to `threads` threads (the caller's among them).
// Indices are taken in order, each by one thread; a body that writes only its own slot of a
// result array needs no lock. Once `stop` (may be null) is set no further index starts. An
// exception of a body stops the others from starting new indices and is rethrown here.
void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& body,
                 const std::atomic<bool>* stop = nullptr);
