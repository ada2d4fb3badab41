#pragma once
// The help topics of the main window and its menus (the other windows name theirs beside
// them); a topic is the number of its page in resources/help.

// The main window's help topics.
namespace HelpTopic
{
inline constexpr int None = 0; // a menu item without one opens its menu's topic
inline constexpr int MainWindow = 120;
inline constexpr int FileMenu = 160;
inline constexpr int MoveItems = 165;
inline constexpr int RemoveAndExit = 170;
inline constexpr int EditMenu = 180;
inline constexpr int ClipboardItems = 190;
inline constexpr int SearchMenu = 200;
inline constexpr int GraphSpins = 210;
inline constexpr int GraphPlayTime = 220;
inline constexpr int GraphHamari = 230;
inline constexpr int Calculators = 240;
inline constexpr int Conditions = 70;
inline constexpr int Options = 260;
inline constexpr int HelpMenu = 270;
inline constexpr int Sheets = 290;
inline constexpr int Pocket = 340;
} // namespace HelpTopic
