// The graph window's launchers: the menu items and the tree's graph nodes.
#include <QApplication>
#include <QTreeWidget>
#include <cmath>

#include "app/SettingsSchema.h"
#include "simulation/RunPrediction.h"
#include "simulation/WorkerPool.h"
#include "ui/platform/TApplication.h"
#include "ui/sheets/TSheetBrowser.h"
#include "ui/main/MainWindow.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/UiServices.h"
#include "ui/platform/UiText.h"

namespace
{

void Tell(QWidget* parent, const char* utf8)
{
    Ui().MessageBox(parent, U(utf8), AppTitle(), MsgIcon::None, MsgButtons::Ok);
}

// The play-time graph varies the play end around the set's own: it needs five hours to start.
bool PlayTimeLongEnough(TForm1& form)
{
    if (form.GraphMode() != GraphMode::WageByPlayTime || form.PFile()->PlayHours() >= 5)
        return true;
    Tell(&form, "元になるﾌﾟﾚｰ時間が、短か過ぎます。");
    return false;
}

// A run predicted to take more than a minute says how long, and starts only if the user agrees.
bool LongRunAgreed(TForm1& form)
{
    EngineInputs inputs;
    if (!Simulates(form.GraphMode()) ||
        !MakeEngineInputs(form.PFile()->CurrentMachine(), form.PFile()->Conditions(),
                          form.SimulationDays(), inputs))
        return true;
    const Settings::IntKey& key = Settings::SimulationThreads;
    int threads = key.Usable(form.PFile()->Settings().ReadInteger(key.Section, key.Name, 0));
    if (threads < 1)
        threads = DefaultThreadCount();
    const int passes = form.GraphMode() == GraphMode::Report ? 1 : 9;
    const double seconds = PredictedRunSeconds(inputs, passes, threads);
    if (seconds <= LongRunSeconds)
        return true;
    const QString question =
        U("この機種のｼﾐｭﾚｰｼｮﾝ（%1日）には%2かかる見込みです（大当りの連チャンが長い機種です）。\n"
          "計算しますか？")
            .arg(form.SimulationDays())
            .arg(Qs(DurationText(seconds)));
    return Ui().MessageBox(&form, question, AppTitle(), MsgIcon::Question, MsgButtons::YesNo) ==
           MsgResult::Yes;
}

// Opens the graph window; it is destroyed, its run ended, when it closes.
void ShowGraphWindow(TForm1& form, const char* captionUtf8)
{
    if (!LongRunAgreed(form))
        return;
    OpenGraphWindow(&form, Qs(form.PFile()->CurrentMachine().Name) + U(captionUtf8));
}

} // namespace

void TForm1::JikyuMenuClick(int tag)
{
    if (Sheets->Active())
        return tag == 0 ? Sheets->WageBox() : Sheets->Graph(tag);
    if (!MachineGuard())
        return;
    FGraphMode = GraphModeFromInt(tag).value_or(GraphMode::LosingStreak);
    if (!PlayTimeLongEnough(*this))
        return;
    ShowGraphWindow(*this, " の時給計算");
}

void TForm1::Graph3MenuClick()
{
    if (Sheets->Active())
        return Sheets->Graph(3);
    if (!MachineGuard())
        return;
    FGraphMode = GraphMode::LosingStreak;
    ShowGraphWindow(*this, " のﾊﾏﾘ確率ｸﾞﾗﾌ");
}

void TForm1::OpenGraphNode(int mode)
{
    if (Sheets->Active())
        return Sheets->Graph(mode);
    if (!MachineGuard())
        return;
    FGraphMode = GraphModeFromInt(mode).value_or(GraphMode::LosingStreak);
    // The tree's graphs start from whole spins; the rounding stays even when the play time
    // then turns out too short.
    FPFile->SetSennen(std::round(FPFile->Conditions().Sennen));
    StatusRefresh();
    if (!PlayTimeLongEnough(*this))
        return;
    ShowGraphWindow(*this, " の時給をｼｭﾐﾚｰｼｮﾝ計算中...");
}
