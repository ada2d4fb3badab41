#pragma once
// What the program's other windows may ask of the main window: its data library, the settings
// it keeps for the run, the machine list a report fills, and the few refreshes a change made
// elsewhere needs. The editors, the graph windows and the journal hold this interface, never
// the main window itself (ui/main/MainWindow.h), so the main window's state stays its own.
#include <functional>
#include <string>

#include "simulation/GraphMode.h"

class QObject;
class QWidget;
struct Sheet;
class TMachineList;
class TPFile;
class TSheetLibrary;

class TMainWindowFacade
{
public:
    // The window the others stand over (their parent).
    virtual QWidget* Window() = 0;
    // The one data library of the run.
    virtual TPFile& Library() = 0;
    virtual const std::string& SettingsPath() const = 0; // OS path (UTF-8)

    // The settings of the options dialog.
    virtual int FontSize() const = 0;
    virtual void ApplyFontSize(int size) = 0; // every window that follows it takes the size
    // Runs `apply` with each new font size while `follower` lives.
    virtual void FollowFontSize(QObject* follower, const std::function<void(int)>& apply) = 0;
    virtual int GraphSize() const = 0;
    virtual void SetGraphSize(int size) = 0;
    virtual int SimulationDays() const = 0;
    virtual void SetSimulationDays(int days) = 0;
    // The library number the next start loads (the current one stays for this run).
    virtual const std::string& NextLibraryNumber() const = 0;
    virtual void SetNextLibraryNumber(const std::string& number) = 0;
    // The held share (持ち玉比率, 0..1) every theory figure of the windows is taken at; a new
    // one refreshes the figures the main window shows.
    virtual double HeldShare() const = 0;
    virtual void SetHeldShare(double share) = 0;

    // What the next graph window computes, and whether the wage graphs draw intervals.
    virtual ::GraphMode GraphMode() const = 0;
    virtual bool WageIntervals() const = 0;

    // The classic machine list, which a report run fills with its table.
    virtual TMachineList& MachineList() = 0;
    // A classic machine is selected and shown in the list.
    virtual bool MachineAvailable() const = 0;
    // The selected sheet machine while a sheet file is shown; nullptr otherwise.
    virtual const Sheet* SelectedSheet() const = 0;
    // The sheet files of the library, and whether they are shown (a sheet node is current).
    virtual const TSheetLibrary& SheetLibrary() const = 0;
    virtual bool SheetsShown() const = 0;
    // True when a machine is selected for a graph or calculator; says so when none is.
    virtual bool MachineGuard() = 0;
    // Makes a machine current and shows it in the list: line `machine` of classic file `file`,
    // or machine `machine` of sheet file `file`.
    virtual void ShowMachine(bool sheet, int file, int machine) = 0;

    // The current condition set or its values changed.
    virtual void ConditionSetChanged() = 0;

protected:
    ~TMainWindowFacade() = default;
};
