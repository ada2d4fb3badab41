/*
 * Paints a picture unscaled and reports mouse presses in whole pixels.
 */
#include "ui/TImageBox.h"

#include <QMouseEvent>
#include <QPainter>

TImageBox::TImageBox(QWidget* parent) : QWidget(parent)
{
    // Qt then skips erasing the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture);
}

void TImageBox::mousePressEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    emit Pressed(event->button(), pos.x(), pos.y());
}
