#include "ui/graphs/TDailyResults.h"

#include <QtCharts/QChart>
#include <chrono>
#include <memory>

#include "simulation/DayEngine.h"
#include "simulation/ParallelPasses.h"
#include "ui/widgets/TProgressBox.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

bool ClassicDailyResults(const MachineRecord& machine, const ConditionSet& set, int32_t days,
                         uint32_t seed, const std::atomic<bool>* stop, TDailyResults& out)
{
    EngineInputs inputs;
    if (!MakeEngineInputs(machine, set, days, inputs) || !PassSennenUsable(set.Sennen))
        return false;
    DayEngine engine(inputs);
    engine.SetStopFlag(stop);
    engine.StartPass(set.Sennen, inputs.PlayEndBase, seed);
    RunStatistics statistics;
    out.Results.clear();
    for (int32_t d = 0; d < days; ++d) {
        const DayFigures day = PlayDay(engine);
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
        statistics.Add(day);
        out.Results.push_back(day.Result);
    }
    out.Summary = statistics.Summarize();
    return true;
}

void ShowDailyResults(TForm1& form)
{
    if (form.Sheets->Active()) {
        form.Sheets->Graph(2);
        return;
    }
    const MachineRecord machine = form.PFile->CurrentMachine;
    if (machine.Name.empty() || form.LV->topLevelItemCount() == 0) {
        Ui().MessageBox(&form, U("機種を選択しないと計算出来ません。"), AppTitle(), MsgIcon::None,
                        MsgButtons::Ok);
        return;
    }
    const ConditionSet set = form.PFile->CurrentConditions;
    const int32_t days = form.SimulationDays;
    // Seeded from the clock, as the graph runs are.
    const auto seed =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    TDailyResults results;
    bool usable = true;
    const QString name = Qs(machine.Name);
    if (!TProgressBox::Run(&form, name, U("ｼﾐｭﾚｰｼｮﾝしています..."), [&](TWorkControl& control) {
            usable = ClassicDailyResults(machine, set, days, seed, &control.Stop(), results);
        }))
        return;
    if (!usable) {
        Ui().MessageBox(&form, U("この機種と条件ではｼﾐｭﾚｰｼｮﾝ出来ません。"), AppTitle(),
                        MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    std::unique_ptr<TSheetChartWindow> window(
        NewDailyResultWindow(results.Results, results.Summary, name + U(" の1日の収支"), &form));
    window->exec();
}
