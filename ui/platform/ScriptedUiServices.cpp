/*
 * Stands in for the user: requests are recorded first, then answered from the front of the
 * matching queue, or by a fixed default once it is empty. Printing draws into an image kept for
 * inspection.
 */
#include "ui/platform/ScriptedUiServices.h"

#include <QPainter>

MsgResult ScriptedUiServices::MessageBox(QWidget*, const QString& text, const QString& caption,
                                         MsgIcon icon, MsgButtons buttons)
{
    Messages.push_back({text, caption, icon, buttons});
    if (OnMessage) {
        // A copy, because the handler may open another message box, and the growing vector would
        // then invalidate a reference to its element.
        const Message asked = Messages.back();
        OnMessage(asked);
    }
    // Read after the handler has run, so the handler can still queue the answer to this very box.
    if (!MessageAnswers.empty()) {
        MsgResult answer = MessageAnswers.front();
        MessageAnswers.pop_front();
        return answer;
    }
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    default:
        return MsgResult::Ok;
    }
}

QString ScriptedUiServices::InputBox(QWidget*, const QString& caption, const QString& prompt,
                                     const QString& initial)
{
    Inputs.push_back({caption, prompt, initial});
    if (InputAnswers.empty())
        return initial;
    // Returned as it stands: a null string here is not replaced by the initial text, unlike in
    // InputQuery().
    QString answer = InputAnswers.front();
    InputAnswers.pop_front();
    return answer;
}

bool ScriptedUiServices::InputQuery(QWidget*, const QString& caption, const QString& prompt,
                                    QString& text)
{
    Inputs.push_back({caption, prompt, text});
    if (InputAnswers.empty())
        return false;
    QString answer = InputAnswers.front();
    InputAnswers.pop_front();
    // Null means Cancel, while an empty but non-null string is OK with empty text.
    if (answer.isNull())
        return false;
    text = answer;
    return true;
}

QStringList ScriptedUiServices::OpenFiles(QWidget*, FileDialogOptions& options)
{
    // Records the options as asked. They are not modified, so FilterIndex keeps the caller's
    // value.
    Dialogs.push_back(options);
    if (OpenAnswers.empty())
        return {};
    QStringList answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
}

QString ScriptedUiServices::SaveFile(QWidget*, FileDialogOptions& options)
{
    Dialogs.push_back(options);
    if (SaveAnswers.empty())
        return {};
    QString answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
}

bool ScriptedUiServices::PrintPage(bool landscape,
                                   const std::function<void(QPainter&, const QRect&)>& draw)
{
    if (!PrinterInstalled)
        return false;
    // An A4 page at 100 dpi stands in for the printer.
    QImage page(landscape ? QSize(1169, 827) : QSize(827, 1169), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    draw(painter, page.rect());
    // Ends painting before the image is copied into LastPrintedPage.
    painter.end();
    LastPrintedPage = page;
    ++PagesPrinted;
    return true;
}
