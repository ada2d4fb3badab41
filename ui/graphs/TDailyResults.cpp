/*
 * Plays the selected classic machine for the configured number of days behind a progress box and
 * opens a chart window with the daily results. The guard, the run and the usability check can each
 * end the command early, so a chart only follows a run that completed on usable input.
 */
#include "ui/graphs/TDailyResults.h"

#include <QtCharts/QChart>
#include <chrono>

#include "app/HallTerms.h"
#include "ui/widgets/TProgressBox.h"
#include "ui/sheets/TSheetCharts.h"
#include "library/TPFile.h"
#include "ui/main/MainWindowFacade.h"
#include "ui/platform/TApplication.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

void ShowDailyResults(TMainWindowFacade& form)
{
    if (!form.MachineGuard())
        return;
    // Machine and set are taken by value, so the run, the message and the chart title all refer to
    // one snapshot.
    const MachineRecord machine = form.Library().CurrentMachine();
    const ConditionSet set = form.Library().Conditions();
    const int32_t days = form.SimulationDays();
    // Seeded from the clock, as the graph runs are.
    const auto seed =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    DailyResults results;
    // Written only inside the run. Run's own result is tested first, so a stopped run ends
    // silently and the warning is left for unusable input.
    bool usable = true;
    const QString name = Qs(machine.Name);
    if (!TProgressBox::Run(
            form.Window(), name, U("ｼﾐｭﾚｰｼｮﾝしています..."), [&](TWorkControl& control) {
                usable = ClassicDailyResults(machine, set, days, seed, &control.Stop(), results);
            }))
        return;
    if (!usable) {
        Ui().MessageBox(form.Window(), U("この機種と条件ではｼﾐｭﾚｰｼｮﾝ出来ません。"), AppTitle(),
                        MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    ShowChartWindow(NewDailyResultWindow(results.Results, results.Summary, name + U(" の1日の収支"),
                                         QString::fromStdString(ClassicHallText(set)),
                                         form.Window()));
}
