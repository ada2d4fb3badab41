#pragma once
// A main window over a settings file of our own, with its condition-set editor, for the
// editor's window tests.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"
#include "ui/editors/HourStripView.h"
#include "ui/main/MainWindow.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

// Two sets: the default one, current, and "ホール" (open 12:00-23:00, play 12:00-20:00).
inline const char* const TwoSetsIni = "[size]\r\n"
                                      "CondName=標準\r\n"
                                      "[cond]\r\n"
                                      "標準=2.500,25.0,0011111111111100,2222222222222222,"
                                      "0000000000000000,2,9,0,1,3,1,0,0\r\n"
                                      "ホール=3.000,30.0,0000111111111110,0000000000000000,"
                                      "1111111111111111,4,11,1,1,1,1,2,1\r\n"
                                      "[rates]\r\n"
                                      "colRates=2.500,3.000,4.000\r\n";

// The program registers its resources (the MOVE cursor among them) in main().
inline void InitEditorResources()
{
    Q_INIT_RESOURCE(resources);
}

class TEditorFixture
{
public:
    // `ini` is UTF-8 text; it is written in CP932.
    explicit TEditorFixture(const char* ini = TwoSetsIni)
    {
        InitEditorResources();
        Path = Dir.filePath(QStringLiteral("Tsryn.ini")).toStdString();
        WriteFileAtomically(Path, Utf8ToCp932(ini));
        Form = std::make_unique<TForm1>(Path);
        Editor = Form->Controls().Form3;
    }
    ~TEditorFixture() { Editor->hide(); }

    // Opens the editor as the menu item does.
    TForm3* Open()
    {
        Form->CondMenuClick();
        return Editor;
    }

    std::string FileBytes() const
    {
        std::string bytes;
        ReadWholeFile(Path, bytes);
        return bytes;
    }
    // A value of the settings file as it is on the disk now, in UTF-8.
    QString Stored(const char* section, const char* key) const
    {
        TIniFile ini(Path, true);
        return Qs(ini.ReadString(section, Utf8ToCp932(key), "?"));
    }

    // Picks an item as the user does, which runs the box's change handler.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void ChooseSet(const char* utf8Name)
    {
        Choose(Editor->Controls().condCombo,
               Editor->Controls().condCombo->findText(QString::fromUtf8(utf8Name)));
    }

    // Mouse events on the strip with the buttons held as given.
    void Press(Qt::MouseButton button, int x, int y)
    {
        Send(QEvent::MouseButtonPress, button, button, x, y);
    }
    void MoveTo(int x, int y, Qt::MouseButtons held = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, Qt::NoButton, held, x, y);
    }
    void Release(Qt::MouseButton button, int x, int y)
    {
        Send(QEvent::MouseButtonRelease, button, Qt::NoButton, x, y);
    }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Press(Qt::LeftButton, fromX, fromY);
        MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
        MoveTo(toX, toY);
        Release(Qt::LeftButton, toX, toY);
    }
    QRgb Pixel(int x, int y) const
    {
        return Editor->Controls().PlayImage->Image().pixel(x, y) & 0xffffff;
    }

    ScopedScriptedUi Scripted;
    ScriptedUiServices& Ui = Scripted.Services;
    QTemporaryDir Dir;
    std::string Path;
    std::unique_ptr<TForm1> Form;
    TForm3* Editor = nullptr;

private:
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y)
    {
        const QPointF local(x, y);
        QWidget* strip = Editor->Controls().PlayImage;
        QMouseEvent event(type, local, strip->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    }
};
