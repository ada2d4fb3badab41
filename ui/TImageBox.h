#pragma once
#include <QImage>
#include <QWidget>

// An image control: shows its picture at (0, 0) and reports mouse presses. Disabled, it
// ignores them.
class TImageBox : public QWidget
{
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent);
    QImage Picture;

signals:
    void Pressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
