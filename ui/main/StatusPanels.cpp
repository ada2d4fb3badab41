/*
 * Paints a row of text panels and finds the panel under a position. Setting a text only stores it
 * and asks for a repaint. Widths are worked out afresh from the stored texts and the font whenever
 * painting or the tool tip needs them, so both agree on where a panel ends.
 */
#include "ui/main/StatusPanels.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::SetPanelText(int panel, const QString& text)
{
    FTexts[panel] = text;
    update();
}

QString TStatusPanels::PanelText(int panel) const
{
    return FTexts[panel];
}

// The text gets 3 * 4 = 12 pixels of room: in panel 0 a 200-pixel text gives 212, while a
// 100-pixel one stays at 150.
int TStatusPanels::PanelWidth(int panel) const
{
    const int textWidth = fontMetrics().horizontalAdvance(FTexts[panel]) + 3 * TextMargin;
    return std::max(FWidths[static_cast<size_t>(panel)], textWidth);
}

QSize TStatusPanels::sizeHint() const
{
    return QSize(PanelWidth(0) + PanelWidth(1), fontMetrics().height() + 8);
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int x = 0;
    for (int i = 0; i < FTexts.size(); ++i) {
        const int w = i + 1 == FTexts.size() ? width() - x : PanelWidth(i);
        const QRect panel(x, 0, w, height());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(panel.adjusted(0, 1, -2, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(panel.adjusted(TextMargin, 0, -TextMargin, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, FTexts[i]);
        x += w;
    }
}

void TStatusPanels::mousePressEvent(QMouseEvent* event)
{
    emit Pressed(event->button(), static_cast<int>(event->position().x()));
}

// The loop leaves out the last panel, which takes any x past the others: at widths 150 and 300,
// 149 gives 0, and 150 or 900 gives 1.
int TStatusPanels::PanelAt(int x) const
{
    int right = 0;
    for (int i = 0; i + 1 < FTexts.size(); ++i) {
        right += PanelWidth(i);
        if (x < right)
            return i;
    }
    return static_cast<int>(FTexts.size()) - 1;
}

bool TStatusPanels::event(QEvent* event)
{
    // A panel's text may be longer than the window is wide (the hall's terms): the pointer
    // shows it whole.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString& text = FTexts[PanelAt(help->pos().x())];
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}
