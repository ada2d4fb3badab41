/*
 * Declares the services used when no others are installed, each answered by Qt itself. The calls
 * are independent of each other except for help, where both requests share one viewer window.
 */
#pragma once
#include <QPointer>

#include "ui/platform/UiServices.h"

class THelpViewer;

class QtUiServices : public TUiServices
{
public:
    ~QtUiServices() override;
    MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& text) override;
    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& initial) override;
    // `options` goes both ways: it sets up the dialog, and its FilterIndex is updated when the
    // user accepts.
    QStringList OpenFiles(QWidget* parent, FileDialogOptions& options) override;
    QString SaveFile(QWidget* parent, FileDialogOptions& options) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;
    void ShowHelp(int topic) override;
    void ShowHelpContents() override;
    bool HasPrinter() override;
    bool PrintPage(bool landscape,
                   const std::function<void(QPainter&, const QRect&)>& draw) override;
    QSize ScreenSize() override;

private:
    // The help window, above the dialog that is modal at the moment, if any.
    THelpViewer* Viewer();
    // A weak pointer, since the viewer may be the child of a modal dialog and die with it; it then
    // reads null and Viewer() makes a new one.
    QPointer<THelpViewer> FViewer;
};

// "CSVﾌｧｲﾙ|*.csv|ﾃｷｽﾄﾌｧｲﾙ|*.txt" as Qt's name filters "CSVﾌｧｲﾙ (*.csv)", ...
QStringList QtNameFilters(const QString& programFilter);
