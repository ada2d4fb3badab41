#pragma once
// A main window on a temporary copy of the sample settings, with one sample machine file
// loaded and a machine selected, for the graph window's tests.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "ui/Unit1.h"

class TGraphHost
{
public:
    explicit TGraphHost(const char* machineFile = "standard.txt", int line = 0)
    {
        QString ini = Dir.filePath("Tsryn.ini");
        QFile::copy(TSR_SAMPLES_DIR "/Tsryn.ini", ini);
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        Form = std::make_unique<TForm1>(ini.toStdString());
        Lib().LoadLibraryFile(std::string(TSR_SAMPLES_DIR) + "/" + machineFile, OpenMode::Read);
        Lib().SelectMachine(0, line);
        // The list shows the machines, as the browser leaves it.
        Form->LV->ShowRows({{QStringLiteral("machine")}});
        Form->SimulationDays = 100;
    }

    TPFile& Lib() { return *Form->PFile; }
    ConditionSet& Conditions() { return Form->PFile->CurrentConditions; }

    QTemporaryDir Dir;
    std::unique_ptr<TForm1> Form;
};

// Threads of this process, the UI thread included.
inline int ThreadCount()
{
    return static_cast<int>(
        QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
