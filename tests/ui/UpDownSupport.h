#pragma once
// Driving the spin buttons (TUpDown) of the editors as the mouse does.
#include <QTest>

#include "ui/widgets/TUpDown.h"

// Presses and releases the mouse on the upper (up) or lower (down) arrow of a spin button.
inline void ClickArrow(TUpDown* upDown, bool up)
{
    QPoint at(upDown->width() / 2, up ? upDown->height() / 4 : upDown->height() * 3 / 4);
    QTest::mouseClick(upDown, Qt::LeftButton, {}, at);
}
