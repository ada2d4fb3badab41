/*
 * Draws a picture stored in device pixels and reports presses and sizes in the control's own
 * pixels.
 */
#include "ui/graphs/TImageBox.h"

#include <QMouseEvent>
#include <QPainter>

TImageBox::TImageBox(QWidget* parent) : QWidget(parent)
{
    // Qt then skips filling the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageBox::NewPicture(int width, int height, qreal ratio, const QColor& fill)
{
    // 100 wide at ratio 1.5 is stored as 150 pixels, and PictureWidth divides back to 100.
    Picture = QImage(qRound(width * ratio), qRound(height * ratio), QImage::Format_RGB32);
    Picture.setDevicePixelRatio(ratio);
    Picture.fill(fill);
}

int TImageBox::PictureWidth() const
{
    return qRound(Picture.width() / Picture.devicePixelRatio());
}

int TImageBox::PictureHeight() const
{
    return qRound(Picture.height() / Picture.devicePixelRatio());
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
