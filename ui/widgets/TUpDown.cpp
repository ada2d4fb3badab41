// The spin button.
#include "ui/widgets/TUpDown.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

// Every change of position goes through SetPosition, which clamps it, copies it to the associated
// field if there is one, and repaints. Mouse presses, timer repeats and arrow keys, whether typed
// here or caught by the event filter in the field, all meet in Step, which adds the signal that
// SetPosition leaves out.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// min must not exceed max, since std::clamp requires ordered bounds. A position the new range cuts
// off moves without Clicked.
void TUpDown::SetRange(int min, int max)
{
    FMin = min;
    FMax = max;
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int position)
{
    FPosition = std::clamp(position, FMin, FMax);
    if (FAssociate)
        FAssociate->setText(QString::number(FPosition));
    update();
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    // The field takes the focus and the arrow keys for both.
    FAssociate = edit;
    setFocusPolicy(Qt::NoFocus);
    edit->installEventFilter(this);
    // Fills the field at once, so it doesn't wait for the first step.
    SetPosition(FPosition);
}

void TUpDown::Step(int direction)
{
    // With position 95, increment 10 and maximum 100, the step lands on 100 and is signalled; the
    // next changes nothing and returns silently.
    int next = std::clamp(FPosition + direction * FIncrement, FMin, FMax);
    if (next == FPosition)
        return;
    SetPosition(next);
    emit Clicked(direction > 0);
}

QSize TUpDown::sizeHint() const
{
    // As tall as a text box beside it.
    int h = fontMetrics().height();
    return {h, h + 10};
}

void TUpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int half = height() / 2;
    // The lower half takes the remainder: a height of 25 gives 12 rows above and 13 below, the
    // same split mousePressEvent uses.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        int direction = i == 0 ? 1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= FHeld == direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }
}

void TUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int half = height() / 2; // whole rows: an odd middle row belongs to the lower arrow
    FHeld = event->position().y() < half ? 1 : -1;
    Step(FHeld);
    // Held down, the arrow repeats, as a spinner's arrows do.
    FRepeatTimer = startTimer(400);
    update();
}

void TUpDown::mouseReleaseEvent(QMouseEvent*)
{
    if (FRepeatTimer)
        killTimer(FRepeatTimer);
    FRepeatTimer = 0;
    FHeld = 0;
    update();
    emit MouseUp();
}

void TUpDown::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != FRepeatTimer || FHeld == 0)
        return;
    // Replacing the timer turns the first 400 ms wait into an 80 ms repeat. The new id is stored
    // before Step, so slots run by Clicked find the current timer there.
    killTimer(FRepeatTimer);
    FRepeatTimer = startTimer(80);
    Step(FHeld);
}

void TUpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        Step(1);
    else if (event->key() == Qt::Key_Down)
        Step(-1);
    else
        QWidget::keyPressEvent(event);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAssociate && event->type() == QEvent::KeyPress && isEnabled()) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumes the key so the field doesn't handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
