#pragma once
#include <QImage>
#include <QWidget>

// An image control: shows its picture at (0, 0) and reports mouse presses. Disabled, it
// ignores them. The picture is held at the screen's device pixel ratio, so that what is
// painted on it in the control's own coordinates stays sharp on a high-density screen.
class TImageBox : public QWidget
{
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent);
    QImage Picture;

    // A new picture of `width` × `height` of the control's pixels in `fill`, at `ratio`.
    void NewPicture(int width, int height, qreal ratio, const QColor& fill);
    // The picture's size in the control's pixels.
    int PictureWidth() const;
    int PictureHeight() const;

signals:
    void Pressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
