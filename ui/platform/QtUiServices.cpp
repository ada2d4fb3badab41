/*
 * Answers the program's user interface requests with real Qt dialogs, the clipboard, the printer
 * and the help window. Callers reach it through Ui(), which returns the installed replacement or,
 * without one, a single shared QtUiServices. Each dialog lives on the stack, runs modally and is
 * read before it goes. The two file dialogs share Prepare before they run and RememberFilter after
 * they are accepted, so the chosen filter travels back in the caller's options.
 */
#include "ui/platform/QtUiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include "ui/platform/FileDialogModel.h"
#include "ui/platform/HelpViewer.h"
#include "ui/platform/TApplication.h"

namespace
{

// Not owned: whoever installs services must call SetUi(nullptr) before they are destroyed. Null
// selects the Qt services.
TUiServices* current = nullptr;

QtUiServices& QtServices()
{
    // Created on the first call, not during static initialisation, and shared from then on, so the
    // help viewer it remembers is the same for every caller.
    static QtUiServices services;
    return services;
}

} // namespace

TUiServices& Ui()
{
    return current ? *current : QtServices();
}
void SetUi(TUiServices* services)
{
    current = services;
}

// Defined here, where THelpViewer is a complete type; the header only declares its name.
QtUiServices::~QtUiServices() = default;

namespace
{

QMessageBox::Icon BoxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Japanese button texts, as a Japanese desktop shows them.
void AddButtons(QMessageBox& box, MsgButtons buttons)
{
    auto add = [&box](QMessageBox::StandardButton b, const char* label) {
        // The standard button keeps its identity and role and only its text changes, so Answer can
        // still tell which one was clicked whatever the label says.
        box.addButton(b)->setText(QString::fromUtf8(label));
    };
    switch (buttons) {
    case MsgButtons::Ok:
        add(QMessageBox::Ok, "OK");
        break;
    case MsgButtons::OkCancel:
        add(QMessageBox::Ok, "OK");
        add(QMessageBox::Cancel, "キャンセル");
        break;
    case MsgButtons::YesNo:
        add(QMessageBox::Yes, "はい(&Y)");
        add(QMessageBox::No, "いいえ(&N)");
        break;
    case MsgButtons::YesNoCancel:
        add(QMessageBox::Yes, "はい(&Y)");
        add(QMessageBox::No, "いいえ(&N)");
        add(QMessageBox::Cancel, "キャンセル");
        break;
    case MsgButtons::AbortRetryIgnore:
        add(QMessageBox::Abort, "中止(&A)");
        add(QMessageBox::Retry, "再試行(&R)");
        add(QMessageBox::Ignore, "無視(&I)");
        break;
    }
}

MsgResult Answer(QMessageBox::StandardButton clicked, MsgButtons buttons)
{
    switch (clicked) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    case QMessageBox::Ok:
        return MsgResult::Ok;
    default:
        // Closing the box with Esc or the title bar answers its cancelling button.
        if (buttons == MsgButtons::YesNo)
            return MsgResult::No;
        if (buttons == MsgButtons::AbortRetryIgnore)
            return MsgResult::Abort;
        // A click on Cancel has no case of its own and also arrives here: OkCancel and YesNoCancel
        // give Cancel, while a box with nothing but OK gives Ok however it is closed.
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

} // namespace

MsgResult QtUiServices::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                   MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(parent);
    // A size of 0 or less means no setting, and the box keeps the application's font.
    if (FontSizeSetting() > 0)
        box.setFont(QFont(WindowFontFamily, FontSizeSetting()));
    box.setWindowTitle(caption);
    // Our texts hold machine names and file paths, never markup: a name such as Z<b>x</b>
    // must show as typed, and the line breaks of a list must stay.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(BoxIcon(icon));
    AddButtons(box, buttons);
    box.exec();
    return Answer(box.standardButton(box.clickedButton()), buttons);
}

// A cancel returns the initial text, so the caller cannot tell it from an unchanged OK; InputQuery
// reports the difference.
QString QtUiServices::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& initial)
{
    QInputDialog dialog(parent);
    if (FontSizeSetting() > 0)
        dialog.setFont(QFont(WindowFontFamily, FontSizeSetting()));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // A prompt can name a condition set or a machine: shown as typed, as in a message box.
    for (auto* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : initial;
}

// `text` goes in as the initial value and comes back changed only on OK; a cancel leaves it
// untouched. An empty entry confirmed with OK is an answer too: true, with an empty text.
bool QtUiServices::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                              QString& text)
{
    QInputDialog dialog(parent);
    if (FontSizeSetting() > 0)
        dialog.setFont(QFont(WindowFontFamily, FontSizeSetting()));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

QStringList QtNameFilters(const QString& programFilter)
{
    // The parts come in pairs of caption and patterns. "Text|*.txt;*.log|All|*" splits into four,
    // and the steps i = 0 and i = 2 give "Text (*.txt *.log)" and "All (*)". A last part without a
    // partner is dropped, and an empty string gives no filter at all.
    QStringList parts = programFilter.split(u'|');
    QStringList filters;
    // replace() works in place, so the pattern is copied first; Qt separates patterns with blanks,
    // not semicolons.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                       u')';
    return filters;
}

namespace
{

void Prepare(QFileDialog& dialog, const FileDialogOptions& options)
{
    dialog.setWindowTitle(options.Title);
    UseJapaneseFileList(dialog);
    QStringList filters = QtNameFilters(options.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1: 2 selects filters[1]. With 0 or a number past the end, the dialog
    // keeps its own first choice.
    if (options.FilterIndex >= 1 && options.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[options.FilterIndex - 1]);
    dialog.setDefaultSuffix(options.DefaultExt);
    if (!options.Folder.isEmpty())
        dialog.setDirectory(options.Folder);
    if (!options.FileName.isEmpty()) {
        // This comes after Folder on purpose: the directory of an absolute file name wins. With
        // Folder "/c" and FileName "/a/b.csv" the dialog starts in "/a" with "b.csv" filled in. Of
        // a relative path only the last part is used.
        QFileInfo info(options.FileName);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
}

// The reverse of the selection in Prepare: position 0 becomes FilterIndex 1. If the selected
// filter is not in the list, the old index stays. It is called only after an accepted dialog, so a
// cancel leaves the options as they were.
void RememberFilter(const QFileDialog& dialog, FileDialogOptions& options)
{
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        options.FilterIndex = static_cast<int>(index) + 1;
}

} // namespace

QStringList QtUiServices::OpenFiles(QWidget* parent, FileDialogOptions& options)
{
    QFileDialog dialog(parent);
    Prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // An empty list tells the caller that the user cancelled.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    RememberFilter(dialog, options);
    return dialog.selectedFiles();
}

QString QtUiServices::SaveFile(QWidget* parent, FileDialogOptions& options)
{
    QFileDialog dialog(parent);
    Prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's option is worded the other way round, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.OverwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    RememberFilter(dialog, options);
    return dialog.selectedFiles().first();
}

QString QtUiServices::ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtUiServices::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

THelpViewer* QtUiServices::Viewer()
{
    // While a modal dialog is open, every other window is blocked behind it: the help must be
    // that dialog's own window to be usable (it closes with the dialog; the next F1 opens a new
    // one). Otherwise it is a window of its own beside the program.
    QWidget* modal = QApplication::activeModalWidget();
    // The pointer is null before the first use and again once a dialog has destroyed the viewer as
    // its child. A living viewer under another parent is moved instead. It needs the Qt::Window
    // flag, or it would be embedded in the new parent, and setParent hides it, so the caller must
    // show it again, as the viewer's Open does.
    if (FViewer == nullptr)
        FViewer = new THelpViewer(modal);
    else if (FViewer->parentWidget() != modal)
        FViewer->setParent(modal, Qt::Window);
    return FViewer;
}

void QtUiServices::ShowHelp(int topic)
{
    Viewer()->ShowTopic(topic);
}
void QtUiServices::ShowHelpContents()
{
    Viewer()->ShowContents();
}

bool QtUiServices::HasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Prints what `draw` paints on a single page. Returns false without calling `draw` when there is
// no printer or the job cannot be started.
bool QtUiServices::PrintPage(bool landscape,
                             const std::function<void(QPainter&, const QRect&)>& draw)
{
    if (!HasPrinter())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // The orientation must be set before the painter begins, or the first page would not have it.
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The rectangle is in pixels at the printer's own resolution: a printable width of 10 inches
    // at 1200 dpi is 12000. `draw` must therefore scale to the rectangle rather than count on
    // screen sizes.
    draw(painter, printer.pageLayout().paintRectPixels(printer.resolution()));
    // Ending the painter finishes the job, so its result is part of the answer.
    return painter.end();
}

QSize QtUiServices::ScreenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The whole screen, including what panels and taskbars cover; without a screen, a fixed size
    // keeps callers from dividing up an empty one.
    return screen ? screen->size() : QSize(1024, 768);
}
