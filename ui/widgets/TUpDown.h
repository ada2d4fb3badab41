#pragma once
// TUpDown, the program's spin button: two arrows without a text of their own that step an
// integer position within a range, shared by the machine-spec and condition-set editors.
#include <QWidget>

class QLineEdit;

// A press on an arrow steps the position by the increment at once and, held down, repeats;
// the position stops at either end of the range. Clicked is sent for every step that moved
// the position (an arrow, its repeat, an arrow key), never at an end; MouseUp when a mouse
// button is released on the spinner, after the step its press made.
//
// The spinner takes the keyboard focus by Tab and then steps by the arrow keys. With an
// associated (read-only) field it writes the position there instead, and the arrow keys in
// that field step it.
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);
    // The position is clamped into the new range.
    void SetRange(int min, int max);
    void SetIncrement(int increment) { FIncrement = increment; }
    // Clamped to the range; sends no Clicked.
    void SetPosition(int position);
    int Position() const { return FPosition; }
    void SetAssociate(QLineEdit* edit);
    // One step up (+1) or down (-1), as an arrow click makes.
    void Step(int direction);
    QSize sizeHint() const override;

signals:
    void Clicked(bool up);
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FMin = 0;
    int FMax = 100;
    int FIncrement = 1;
    int FPosition = 0;
    int FHeld = 0; // the arrow held down: +1, -1 or 0
    int FRepeatTimer = 0;
    QLineEdit* FAssociate = nullptr;
};
