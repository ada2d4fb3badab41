/*
 * Looks at key presses before the target widget does: plain F1 goes to help, other keys are
 * offered to the widget's window if it implements TKeyPreviewWindow. Returning true stops the
 * event there.
 */
#include "ui/platform/TAppKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "ui/platform/HelpContext.h"
#include "ui/platform/UiServices.h"

bool TAppKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The widget test also makes the cast to QWidget below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            // Read the topic while the menu is still open; the loop below closes nested popups one
            // by one.
            int topic = HelpTopicOfMenu(menu);
            // Leave the menus as a menu item's help does: the help window comes up alone.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            topic > 0 ? Ui().ShowHelp(topic) : Ui().ShowHelpContents();
            return true;
        }
        QWidget* focused = QApplication::focusWidget();
        ShowHelpFor(focused ? focused : widget);
        return true;
    }
    auto* window = dynamic_cast<TKeyPreviewWindow*>(widget->window());
    return window && window->PreviewKey(key->key(), key->modifiers());
}

void InstallAppKeyFilter()
{
    // Becomes null when the application deletes the filter, so a later application object gets a
    // new one.
    static QPointer<TAppKeyFilter> filter;
    if (filter || qApp == nullptr)
        return;
    filter = new TAppKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
