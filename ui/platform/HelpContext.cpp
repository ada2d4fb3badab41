/*
 * Finds the help topic number of a widget or menu and opens its page. Widgets carry the number as
 * a dynamic property, menu actions as their data. Lookups go from the innermost holder outwards
 * until a number above 0 turns up.
 */
#include "ui/platform/HelpContext.h"

#include <QAction>
#include <QMenu>

#include "ui/platform/UiServices.h"

namespace
{

const char* const TopicProperty = "tsrHelpTopic";

int ActionTopic(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

} // namespace

void SetHelpTopic(QWidget* widget, int topic)
{
    widget->setProperty(TopicProperty, topic);
}

int HelpTopicOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // An unset property gives an invalid variant, which toInt() turns into 0, so the walk goes
        // on.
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
