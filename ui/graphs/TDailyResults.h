#pragma once
// The histogram of daily results for either kind of machine: the days of one pass at the set's
// spins per 1000 yen, played by the classic engine (app/DailyResults.h) or by the sheet
// simulation, behind a progress box that can stop them, shown in a chart window.
#include "app/DailyResults.h"

class TMainWindowFacade;

// The menu item for a classic machine: the selected machine's daily results in a chart
// window.
void ShowDailyResults(TMainWindowFacade& form);
