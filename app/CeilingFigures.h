#pragma once
// The ceiling (遊タイム) as a table beside its picture: for counts already played without a hit,
// the expected yen of sitting down there, the wage of that play (its yen over its expected
// time), and the break-even count, the first with a gain. UTF-8; numbers without separators,
// so that a spreadsheet takes them as numbers.
#include "app/FigureTable.h"
#include "sheets/SheetTheory.h"

// Every `step`-th count from 0 below the ceiling, the break-even count among them marked (and
// added when the steps pass it by). A step below 1 is taken as CeilingTableStep(table).
FigureTable CeilingFigureTable(const SheetCeilingTable& table, int step = 0);

// About a hundred rows of a round step: 10 up to a ceiling of 1000 spins, more above.
int CeilingTableStep(const SheetCeilingTable& table);
