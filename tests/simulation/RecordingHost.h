#pragma once
// A UI side for engine tests: holds the machine and the condition set and records every
// hand-over it receives.
#include <functional>
#include <string>
#include <vector>

#include "simulation/TMsimu.h"

// The card-reader machine of the library's example line.
inline MachineRecord SampleMachine()
{
    MachineRecord m = NewMachineDefaults();
    m.Name = "CR";
    return m;
}

// The default condition set: open 10:00-22:00 (slots 2..13), play slots 2..9, lucky numbers.
inline ConditionSet SampleConditions()
{
    ConditionSet c;
    c.SlotKind = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    c.NRule.fill(2);
    c.SRule.fill(0);
    return c;
}

// A day that meets every rule: normal and service-time slots, each service rule, every lucky
// number share judged also in probability change, rights lost when the held balls run out.
inline void UseEveryRule(ConditionSet& c)
{
    c.SlotKind = {0, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 0};
    c.SRule = {0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    c.PlayStart = 1;
    c.PlayEnd = 12;
    c.LnUnlimited = 1;
    c.LnLucky = 2;
    c.LnNeutral = 3;
    c.LnUnlucky = 1;
    c.LnTiming = 1;
    c.Motidama = true;
}

class TRecordingHost : public TSimHost
{
public:
    MachineRecord Machine = SampleMachine();
    ConditionSet Conditions = SampleConditions();
    int32_t Days = 40;

    std::vector<ProgressStep> Progress;
    int ProgressClears = 0;
    std::vector<PassResult> Passes;
    std::vector<PassPoint> Points;
    std::vector<ReportTable> Reports;
    std::string ReportName;
    std::vector<StopReason> Stops;
    std::string StopMessage;
    int Finishes = 0;
    // Called at every progress step, for tests that act in the middle of a run.
    std::function<void()> OnProgress;
    std::function<void(const PassPoint&)> OnPoint;

    MachineRecord& CurrentMachine() override { return Machine; }
    const ConditionSet& CurrentConditions() override { return Conditions; }
    int32_t SimulationDays() override { return Days; }

    void ProgressCleared(Rgb) override { ++ProgressClears; }
    void ProgressDrawn(const ProgressStep& step) override
    {
        Progress.push_back(step);
        if (OnProgress)
            OnProgress();
    }
    void PassEnded(const PassResult& pass) override { Passes.push_back(pass); }
    void ReportShown(const std::string& name, const ReportTable& table) override
    {
        ReportName = name;
        Reports.push_back(table);
    }
    void PointPlotted(const PassPoint& point) override
    {
        Points.push_back(point);
        if (OnPoint)
            OnPoint(point);
    }
    void RunStopped(StopReason reason, const std::string& message) override
    {
        Stops.push_back(reason);
        StopMessage = message;
    }
    void RunFinished() override { ++Finishes; }
};
