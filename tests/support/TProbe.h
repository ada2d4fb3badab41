#pragma once
// A worker thread whose body the test writes, for the tests of the hand-over to the UI thread
// (core and window tests alike).
#include <functional>

#include "platform/TThread.h"

class TProbe : public TThread
{
public:
    using TThread::TThread;
    std::function<void(TProbe&)> Body;
    void HandOver(const std::function<void()>& fn) { Synchronize(fn); }

protected:
    void Execute() override { Body(*this); }
};
