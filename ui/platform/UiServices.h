#pragma once
// The services the windows ask of their platform: message and input boxes, file dialogs, the
// clipboard, the help viewer, the printer, the screen size. One interface, a Qt implementation
// (QtUiServices) and a scripted one for tests (ScriptedUiServices), so a test can answer a
// dialog and check what was asked. The windows reach the current implementation through Ui().
#include <functional>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct FileDialogOptions {
    QString Title;
    QString Filter; // as the program writes it: "CSVﾌｧｲﾙ|*.csv|ﾃｷｽﾄﾌｧｲﾙ|*.txt"
    int FilterIndex = 1; // 1-based; the dialog writes back the user's choice
    QString DefaultExt;  // without the dot: "txt"
    QString FileName;    // initial file name or path (an absolute path sets the folder too)
    QString Folder;      // the folder the dialog starts in; empty: the dialog's own choice
    bool MultiSelect = false;
    bool MustExist = false;
    bool OverwritePrompt = false;
};

class TUiServices
{
public:
    virtual ~TUiServices() = default;

    virtual MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                 MsgIcon icon, MsgButtons buttons) = 0;
    // The text in the box on OK, the initial text unchanged on cancel.
    virtual QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& initial) = 0;
    // The same box telling OK from Cancel: true with `text` the box's text on OK, false with
    // `text` unchanged on cancel; `text` is also the box's initial text.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString& text) = 0;
    // The chosen files (absolute paths), or an empty list on cancel.
    virtual QStringList OpenFiles(QWidget* parent, FileDialogOptions& options) = 0;
    // The chosen path with the default extension added when it had none, or empty on cancel.
    virtual QString SaveFile(QWidget* parent, FileDialogOptions& options) = 0;

    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    bool ClipboardHasText() { return !ClipboardText().isEmpty(); }

    // Opens help topic `topic` (the numbers the windows use), or the contents.
    virtual void ShowHelp(int topic) = 0;
    virtual void ShowHelpContents() = 0;

    // Prints one page: `draw` paints into the page rectangle it is given. False when no printer
    // is installed or the job could not start.
    virtual bool HasPrinter() = 0;
    virtual bool PrintPage(bool landscape,
                           const std::function<void(QPainter&, const QRect& pageRect)>& draw) = 0;

    virtual QSize ScreenSize() = 0;
};

// The services in use: the Qt implementation unless a test installed its own.
TUiServices& Ui();
void SetUi(TUiServices* services); // nullptr puts the Qt implementation back
