#pragma once
// Helpers of the sheet window tests: a scratch folder whose settings list the sample sheet file
// (and, if asked, a classic machine file), and a main window started on it.
#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "MainWindowSupport.h"
#include "sheets/SheetFile.h"
#include "ui/sheets/TSheetBrowser.h"
#include "app/SheetFigures.h"

class TSheetFolder : public TMainWindowFolder
{
public:
    // Copies the sample sheets as "sheets.toml" and lists it as the first sheet file.
    void ListSampleSheets()
    {
        QFile::remove(Path(QStringLiteral("sheets.toml")));
        QVERIFY(QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/sheets.toml"),
                            Path(QStringLiteral("sheets.toml"))));
        QFile(Path(QStringLiteral("sheets.toml")))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        TIniFile ini(SettingsPath());
        ini.WriteString("SheetLib0", "file0", ListedPath(QStringLiteral("sheets.toml")));
    }
    // Starts the window and makes the first sheet file's node current.
    TForm1& StartOnSheets()
    {
        TForm1& form = Start();
        QTreeWidgetItem* file = form.Controls().Sheets->FileNode(0);
        if (file != nullptr)
            form.Controls().TV->setCurrentItem(file);
        return form;
    }
    std::vector<Sheet> SampleSheets() const
    {
        return ReadSheetFile(std::string(TSR_SAMPLES_DIR) + "/sheets.toml").Machines;
    }
};

// The newest visible window of type T that its command left open (the chart windows are
// windows of their own), or null.
template <typename T> T* ShownWindow()
{
    T* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            found = window;
    return found;
}

// Closes `window` and lets it go, as a window closed by its user goes.
inline void CloseShown(QWidget* window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `act` on the next modal window of type T once it is up (the windows under test run
// exec()).
template <typename T> void WhenShown(const std::function<void(T&)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*window);
        }
    });
    timer->start();
}
