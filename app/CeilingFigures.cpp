/*
 * Turns the yen and seconds stored per count into text rows: the step is settled first, then
 * counts go out in ascending order, with the break-even count slotted in where the steps miss it.
 */
#include "app/CeilingFigures.h"

#include <algorithm>
#include <cmath>

#include "model/Money.h"
#include "platform/NumberText.h"

int CeilingTableStep(const SheetCeilingTable& table)
{
    // Both divisions round up: 1000 spins give 10 and a step of 10, 1001 give 11 and a step of 20.
    const int rough = (table.Spins + 99) / 100;
    return std::max(10, (rough + 9) / 10 * 10);
}

FigureTable CeilingFigureTable(const SheetCeilingTable& table, int step)
{
    if (step < 1)
        step = CeilingTableStep(table);
    FigureTable out;
    out.Headers = {"現在の回転数 (回転)", "期待値 (円)", "時給 (円)", "備考"};
    const auto count = static_cast<int32_t>(table.Yen.size());
    auto add = [&](int32_t c) {
        const auto i = static_cast<size_t>(c);
        const double seconds = i < table.Seconds.size() ? table.Seconds[i] : 0;
        // A count without a positive time shows "-", which also avoids dividing by zero.
        const std::string wage =
            seconds > 0 ? FormatFloat("0", table.Yen[i] / seconds * Money::SecondsPerHour) : "-";
        out.Rows.push_back({std::to_string(c), FormatFloat("0", table.Yen[i]), wage,
                            table.BreakEven == c ? "損益分岐" : ""});
    };
    for (int32_t c = 0; c < count; c += step) {
        // The break-even count between two steps gets a row of its own.
        if (table.BreakEven && *table.BreakEven > c - step && *table.BreakEven < c && c > 0)
            add(*table.BreakEven);
        add(c);
    }
    // The last stepped count: 95 counts at step 10 end at 90, so a break-even of 93 is still to
    // add.
    const int32_t last = count > 0 ? (count - 1) / step * step : 0;
    if (table.BreakEven && *table.BreakEven > last && *table.BreakEven < count)
        add(*table.BreakEven);
    return out;
}
