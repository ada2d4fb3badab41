/*
 * Draws a bar of fixed height as framed text panels. SetPanelText stores a text and schedules a
 * repaint, and paintEvent lays the panels out anew from left to right.
 */
#include "ui/StatusPanels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::SetPanelText(int panel, const QString& text)
{
    FTexts[panel] = text;
    update();
}

QString TStatusPanels::PanelText(int panel) const { return FTexts[panel]; }

QSize TStatusPanels::sizeHint() const
{
    // Four pixels stay free above and below one line of text; the Fixed policy makes this height
    // binding.
    return QSize(FWidths[0] + FWidths[1], fontMetrics().height() + 8);
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int x = 0;
    for (size_t i = 0; i < FWidths.size(); ++i) {
        // The last panel takes the rest of the bar.
        int w = i + 1 == FWidths.size() ? width() - x : FWidths[i];
        QRect panel(x, 0, w, height());
        painter.setPen(palette().color(QPalette::Mid));
        // drawRect paints one pixel past the rectangle's size, so this leaves a one-pixel gap
        // before the next panel.
        painter.drawRect(panel.adjusted(0, 1, -2, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(panel.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         FTexts[static_cast<int>(i)]);
        x += w;
    }
}

void TStatusPanels::mousePressEvent(QMouseEvent* event)
{
    emit Pressed(event->button(), static_cast<int>(event->position().x()));
}
