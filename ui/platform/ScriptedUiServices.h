#pragma once
// The services for window tests: every question is answered from a script the test fills in
// beforehand, and every call is recorded so the test can check what the program asked.
// An unscripted message box answers its default (the first button); an unscripted input box
// answers its initial text (as a cancel would); unscripted file dialogs are cancelled.
#include <deque>
#include <vector>

#include "ui/platform/UiServices.h"

class ScriptedUiServices : public TUiServices
{
public:
    struct Message {
        QString Text;
        QString Caption;
        MsgIcon Icon;
        MsgButtons Buttons;
    };
    struct Input {
        QString Caption;
        QString Prompt;
        QString Initial;
    };

    // Answers, consumed in order.
    std::deque<MsgResult> MessageAnswers;
    std::deque<QString> InputAnswers;
    std::deque<QStringList> OpenAnswers;
    std::deque<QString> SaveAnswers;
    bool PrinterInstalled = false;
    // Runs when a message box is asked, before it is answered: a test can change the world
    // there, as a user would before pressing Retry.
    std::function<void(const Message&)> OnMessage;
    QSize Screen{1280, 1024};

    // What was asked.
    std::vector<Message> Messages;
    std::vector<Input> Inputs;
    std::vector<FileDialogOptions> Dialogs;
    std::vector<int> HelpTopics; // -1 for the contents
    int PagesPrinted = 0;
    QImage LastPrintedPage;
    QString Clipboard;

    MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons) override;
    // Answers the next of InputAnswers as OK; a null QString there, or none left, is Cancel.
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& text) override;
    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& initial) override;
    QStringList OpenFiles(QWidget* parent, FileDialogOptions& options) override;
    QString SaveFile(QWidget* parent, FileDialogOptions& options) override;
    QString ClipboardText() override { return Clipboard; }
    void SetClipboardText(const QString& text) override { Clipboard = text; }
    void ShowHelp(int topic) override { HelpTopics.push_back(topic); }
    void ShowHelpContents() override { HelpTopics.push_back(-1); }
    bool HasPrinter() override { return PrinterInstalled; }
    bool PrintPage(bool landscape,
                   const std::function<void(QPainter&, const QRect&)>& draw) override;
    QSize ScreenSize() override { return Screen; }
};

// Installs scripted services for the lifetime of the object.
class ScopedScriptedUi
{
public:
    ScopedScriptedUi() { SetUi(&Services); }
    ~ScopedScriptedUi() { SetUi(nullptr); }
    ScriptedUiServices Services;
};
