#pragma once
// PlayImage: the hour strip on the condition-set editor's basic page. It paints the strip's
// picture (conditions/HourStrip.h) into an image of its own size at the screen's pixel density
// and hands the mouse to the strip; the editor owns the strip's working state and hears
// Changed after every edit made with the mouse.
#include <QCursor>
#include <QImage>
#include <QWidget>

#include "conditions/HourStrip.h"

class THourStripView : public QWidget
{
    Q_OBJECT
public:
    THourStripView(THourStrip& strip, QWidget* parent = nullptr);

    // Paints the strip's current state (call after changing it from outside).
    void Redraw();
    // The whole picture in the button-face colour, as before the first set is drawn.
    void Clear();
    // The picture at the device's pixels: (x, y) of the widget is (x, y) × devicePixelRatio().
    const QImage& Image() const { return FImage; }
    // The cursor shown over the play bar; the split cursor is the platform's.
    void SetMoveCursor(const QCursor& cursor) { FMoveCursor = cursor; }

    QSize sizeHint() const override { return {PlayImageWidth, PlayImageHeight}; }

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor ColourOf(StripColour colour) const;
    void ShowCursor(StripCursor cursor);

    THourStrip& FStrip;
    QImage FImage;
    QCursor FMoveCursor{Qt::OpenHandCursor};
};
