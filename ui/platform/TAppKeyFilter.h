#pragma once
// The application's one key filter: it sees a key press before the widget it is meant for.
//  - F1 opens help (HelpContext.h): the highlighted menu item's topic while a menu is open,
//    otherwise the focused control's.
//  - A window that implements TKeyPreviewWindow is offered every other key first, whichever of
//    its widgets has the focus (the menu bar, a splitter or the status bar included).
// Everything else passes untouched. The main window installs it when it is created.
#include <QObject>

class TKeyPreviewWindow
{
public:
    virtual ~TKeyPreviewWindow() = default;
    // True when the window took the key; the widget with the focus then never sees it.
    virtual bool PreviewKey(int key, Qt::KeyboardModifiers modifiers) = 0;
};

class TAppKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter on the application; installing twice is harmless.
void InstallAppKeyFilter();
