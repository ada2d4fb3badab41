#pragma once
// The graph window's test support: a main window on a temporary copy of the sample settings
// with one sample machine selected, a graph window of one mode on it, the strip's presses,
// and the helpers that read the painted pictures pixel by pixel.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

#include "ui/main/MainWindow.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "support/ChangeConditions.h"

class TGraphHost
{
public:
    explicit TGraphHost(const char* machineFile = "standard.txt", int line = 0)
    {
        QString ini = Dir.filePath(QStringLiteral("Tsryn.ini"));
        QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/Tsryn.ini"), ini);
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        Form = std::make_unique<TForm1>(ini.toStdString());
        Lib().LoadLibraryFile(std::string(TSR_SAMPLES_DIR) + "/" + machineFile, OpenMode::Read);
        Lib().SelectMachine(0, line);
        // The list shows the machines, as the browser leaves it.
        Form->Controls().LV->ShowRows({{QStringLiteral("machine")}});
        Form->SetSimulationDays(100);
    }

    TPFile& Lib() { return *Form->PFile(); }
    const ConditionSet& Conditions() { return Form->PFile()->Conditions(); }

    QTemporaryDir Dir;
    std::unique_ptr<TForm1> Form;
};

// Threads of this process, the UI thread included.
inline int ThreadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// A graph window of one mode on a TGraphHost, under scripted services (the window is created
// at once, so settings that its creation reads must be set on the host before). Activated,
// its picture
// is drawn and, in modes 0 to 2, its engine waits for its first hand-over (no event loop runs
// here), so nothing but the test draws on the picture; the window's end releases the worker.
class TGraphWindowFixture
{
public:
    explicit TGraphWindowFixture(int mode, bool activate = true)
    {
        Host.Form->SetGraphMode(static_cast<GraphMode>(mode));
        Window = std::make_unique<TForm2>(Host.Form.get());
        if (activate)
            Activate();
    }
    void Activate() { Window->FormActivate(); }
    TForm2& W() { return *Window; }

    ScopedScriptedUi Ui;
    TGraphHost Host;
    std::unique_ptr<TForm2> Window;
};

// The strip's Cancel pressed, and the Esc key, as the user gives them.
inline void PressCancel(TForm2& w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(140, 10), QPointF(140, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Controls().timeImage, &press);
}
inline void PressKey(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&w, &event);
}
inline void PressEsc(TForm2& w)
{
    PressKey(w, Qt::Key_Escape);
}

// Pixels of the painted pictures.
namespace Pixels
{
inline const QColor Lime(0, 255, 0);
inline const QColor Green(0, 128, 0);
inline const QColor Navy(0, 0, 128);
inline const QColor Gray(128, 128, 128);
inline const QColor Face(240, 240, 240);
} // namespace Pixels

inline QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

inline bool ColumnHas(const QImage& image, int x, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == color)
            return true;
    return false;
}

inline int CountColor(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

// Text pixels drawn in a reddish or a yellowish colour (the fonts are antialiased).
inline bool Reddish(const QColor& c)
{
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}
inline bool Yellowish(const QColor& c)
{
    return c.red() > 150 && c.green() > 150 && c.blue() < 110;
}

inline bool AnyIn(const QImage& image, QRect area, const std::function<bool(const QColor&)>& test)
{
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}
