// The main window on a library file of 100 000 machines, offscreen: the start (window created,
// shown, file read, list built and painted); a delete and an undo of one machine in the middle
// of the list, each up to the repaint; the recovery file's write of that library. Counters of
// the start: the process's resident memory before it (BeforeMB: Qt and the generated file),
// after it (RssMB), its peak so far (PeakMB), and after the C library gave its free memory
// back (TrimmedMB).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "ui/main/TMachineList.h"
#include "ui/main/TRecovery.h"
#include "bench/WindowBenchMain.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

constexpr int Machines = 100000;

// Resident memory of this process in MB, now ("VmRSS") or at its peak ("VmHWM").
double ProcessMegabytes(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    double kb = 0;
    const size_t keyLength = std::char_traits<char>::length(key);
    while (std::fgets(line, sizeof line, status))
        if (std::string(line).compare(0, keyLength, key) == 0)
            kb = std::atof(line + keyLength + 1);
    std::fclose(status);
    return kb / 1024;
}

// A folder with a settings file listing one machine file of `Machines` distinct lines.
class TBigLibrary
{
public:
    TBigLibrary()
    {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(Machines) * 80);
        const std::string prefix = Utf8ToCp932("CR機種");
        char line[160];
        for (int i = 0; i < Machines; ++i) {
            std::snprintf(
                line, sizeof line, "%s%06d,%d.%d,%d,3,2.304,%d,0.500,2,2000,0,1,0.%03d,9999,0\r\n",
                prefix.c_str(), i, 99 + i % 300, i % 10, 1000 + i % 1500, i % 5, 100 + i % 800);
            bytes += line;
        }
        QFile file(Dir.filePath(QStringLiteral("big.txt")));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        TIniFile ini(Settings());
        ini.WriteString("FileLib0", "file0", Dir.filePath(QStringLiteral("big.txt")).toStdString());
        ini.WriteString("size", "LKName", Utf8ToCp932("CR機種050000"));
    }
    std::string Settings() const { return Dir.filePath(QStringLiteral("Tsryn.ini")).toStdString(); }

    QTemporaryDir Dir;
};

TBigLibrary& Library()
{
    static TBigLibrary library;
    return library;
}

std::unique_ptr<TForm1> StartWindow()
{
    auto form = std::make_unique<TForm1>(Library().Settings());
    form->show();
    QApplication::processEvents();
    form->repaint();
    return form;
}

void WindowStart(benchmark::State& state)
{
    ScopedScriptedUi ui;
    Library();
    state.counters["BeforeMB"] = ProcessMegabytes("VmRSS:");
    for (auto _ : state) {
        std::unique_ptr<TForm1> form = StartWindow();
        state.PauseTiming();
        if (form->Controls().LV->topLevelItemCount() != Machines)
            state.SkipWithError("the list does not show the file");
        state.counters["RssMB"] = ProcessMegabytes("VmRSS:");
        state.counters["PeakMB"] = ProcessMegabytes("VmHWM:");
        // What the C library still holds of the load's freed memory shows as the difference.
        malloc_trim(0);
        state.counters["TrimmedMB"] = ProcessMegabytes("VmRSS:");
        form->PFile()->MarkSaved();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(WindowStart)->Unit(benchmark::kMillisecond)->Iterations(1);

// Makes the machine in the middle the current and only selected row, as a click would.
void SelectMiddle(TForm1& form)
{
    form.PFile()->SelectMachine(0, Machines / 2);
    form.BrowserRefresh(0);
    QApplication::processEvents();
}

// One action, up to the repaint: a delete of the machine in the middle (undo:0), or the undo
// that brings it back (undo:1).
void DeleteOrUndo(benchmark::State& state)
{
    ScopedScriptedUi ui;
    std::unique_ptr<TForm1> form = StartWindow();
    const bool undo = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        SelectMiddle(*form);
        if (undo) {
            form->DeleteDataMenuClick();
            QApplication::processEvents();
        }
        state.ResumeTiming();
        if (undo)
            form->Undo1Click();
        else
            form->DeleteDataMenuClick();
        form->Controls().LV->viewport()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        if (!undo)
            form->Undo1Click();
        state.ResumeTiming();
    }
    if (form->PFile()->Lines(0).Count() != Machines)
        state.SkipWithError("the undo did not bring the machine back");
    form->PFile()->MarkSaved();
}
BENCHMARK(DeleteOrUndo)->Arg(0)->ArgName("undo")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DeleteOrUndo)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond)->Iterations(10);

// A header click that sorts the list (by the border at 等価, column 3, or the odds, column 1),
// up to the repaint; the click back to the file's order is not timed.
void SortByColumn(benchmark::State& state)
{
    ScopedScriptedUi ui;
    std::unique_ptr<TForm1> form = StartWindow();
    TMachineList& list = *form->Controls().LV;
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list.SortBy(column, Qt::AscendingOrder);
        list.viewport()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        list.SortBy(0, Qt::AscendingOrder);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (list.topLevelItemCount() != Machines)
        state.SkipWithError("the list lost rows");
}
BENCHMARK(SortByColumn)
    ->Arg(3)
    ->Arg(1)
    ->ArgName("column")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The recovery file's write a few seconds after a change, which runs on the UI thread.
void RecoveryWrite(benchmark::State& state)
{
    ScopedScriptedUi ui;
    std::unique_ptr<TForm1> form = StartWindow();
    form->PFile()->MarkModified();
    for (auto _ : state)
        if (!form->Recovery()->Write())
            state.SkipWithError("the recovery file was not written");
    form->Recovery()->Remove();
    form->PFile()->MarkSaved();
}
BENCHMARK(RecoveryWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
