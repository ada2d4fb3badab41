#pragma once
// Help topics of windows, controls and menu items, and the F1 key.
//
// A widget's topic is its own (SetHelpTopic) or, failing that, its nearest parent's, so a
// dialog sets its own number once and a page or control that needs another one sets that.
// A menu item's topic is the number kept in its data (0: none, its menu's topic instead).
// F1 (TAppKeyFilter) opens the topic of the highlighted menu item while a menu is open,
// otherwise that of the focused control, through Ui().ShowHelp; with no topic at all it opens
// the contents.
class QAction;
class QMenu;
class QWidget;

void SetHelpTopic(QWidget* widget, int topic);
// 0 when neither the widget nor any parent has a topic.
int HelpTopicOf(const QWidget* widget);
// The highlighted item's topic, else the menu's own (its menu action's data), else its
// parent widget's.
int HelpTopicOfMenu(const QMenu* menu);

// Opens the topic for `widget` (a menu asks its highlighted item).
void ShowHelpFor(const QWidget* widget);
