#include "ui/platform/HelpContext.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "ui/platform/UiServices.h"

namespace
{

const char* const TopicProperty = "tsrHelpTopic";

int ActionTopic(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

// F1 on any widget of the application. Everything else passes untouched.
class THelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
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
};

} // namespace

void SetHelpTopic(QWidget* widget, int topic)
{
    widget->setProperty(TopicProperty, topic);
}

int HelpTopicOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        int topic = w->property(TopicProperty).toInt();
        if (topic > 0)
            return topic;
    }
    return 0;
}

int HelpTopicOfMenu(const QMenu* menu)
{
    int topic = ActionTopic(menu->activeAction());
    if (topic <= 0)
        topic = ActionTopic(menu->menuAction());
    if (topic <= 0)
        topic = HelpTopicOf(menu->parentWidget());
    return topic;
}

void ShowHelpFor(const QWidget* widget)
{
    if (auto* menu = qobject_cast<const QMenu*>(widget)) {
        int topic = HelpTopicOfMenu(menu);
        topic > 0 ? Ui().ShowHelp(topic) : Ui().ShowHelpContents();
        return;
    }
    int topic = HelpTopicOf(widget);
    topic > 0 ? Ui().ShowHelp(topic) : Ui().ShowHelpContents();
}

void InstallHelpKey()
{
    static QPointer<THelpKeyFilter> filter;
    if (filter || qApp == nullptr)
        return;
    filter = new THelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
