#pragma once
// The program's start before its main window: its command line, where the settings, the
// user's data and the recovery file live (LocateSettings, or --settings), one running program
// per settings file (a second start hands its files to it), and the first start of an
// installed program, which opens on a copy of the installed samples.
#include <QStringList>
#include <memory>
#include <string>

#include "platform/SettingsLocation.h"
#include "platform/TSettingsLock.h"

class TForm1;
class TSingleInstance;

// The command line: tessaryn [-h|--help] [-V|--version] [--settings FILE] [FILE...].
struct ProgramArguments {
    bool Help = false;
    bool Version = false;
    QString SettingsFile; // absolute; empty: the located one
    QStringList Files;    // machine files and sheet files to add, absolute
    QString Error;        // a usage error (Japanese); empty when the line was understood
};

// `arguments` as the process got them, the program's name first. Qt's own options (-platform,
// -style, ...) are taken and left for Qt. Needs no application object, so --help and --version
// answer without a display.
ProgramArguments ParseProgramArguments(const QStringList& arguments);
// The --help text (Japanese) and the --version line.
QString ProgramHelpText();
QString ProgramVersionText();

class TProgramStart
{
public:
    // Decides the place for the program in `executableFolder` and makes the settings folder.
    // A `settingsFile` given on the command line is used in its folder, as a portable folder
    // is: the data and the recovery file live beside it.
    TProgramStart(const std::string& executableFolder, const QString& settingsFile = {});
    ~TProgramStart();

    SettingsPlace Place;

    // True for the one program of this settings file: it takes the settings lock (and, once
    // its window is there, listens for later starts: ServeSecondStarts). Otherwise another
    // running program holds the lock, and `files` are handed to it, which brings its window
    // forward (HandedOver()). When it does not take them within HandOverTimeoutMs (it hangs,
    // or listens in another runtime folder), the message "二重に起動できません。" is shown:
    // the lock still keeps a second window from opening.
    bool AcquireLock(const QStringList& files = {});
    bool HandedOver() const { return FHandedOver; }
    int HandOverTimeoutMs = 5000;
    // The running program, its window made: listens, and each later start's files come to
    // `form`, which comes forward and adds them (OpenGivenFiles). While a dialog of the form is
    // open, the dialog comes forward and the files wait for it to close.
    void ServeSecondStarts(TForm1& form);
    // With no settings file yet: copies the samples in `samplesFolder` into the data folder and
    // lists them, so the library is not empty. A failure is shown; the start goes on.
    void PrepareFirstStart(const std::string& samplesFolder);

private:
    TSettingsLock FLock;
    std::unique_ptr<TSingleInstance> FInstance;
    bool FHandedOver = false;
};
