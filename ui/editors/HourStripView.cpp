// Painting the hour strip and feeding it the mouse.
#include "ui/editors/HourStripView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/TApplication.h"
#include "ui/platform/UiText.h"

namespace
{

// Shows an hour strip whose working state and geometry live in a THourStrip held by reference, so
// the strip must outlive the widget. Mouse events are passed to the strip; Redraw then paints the
// strip's shapes into FImage, and paintEvent only copies that image to the screen. A change to the
// strip therefore stays invisible until Redraw runs.
QRect ToQRect(const StripRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

} // namespace

THourStripView::THourStripView(THourStrip& strip, QWidget* parent) : QWidget(parent), FStrip(strip)
{
    // Drawn at the screen's pixel density, not at one and then scaled up; the strip's geometry
    // stays in the widget's own pixels.
    const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
    FImage = QImage(qRound(PlayImageWidth * ratio), qRound(PlayImageHeight * ratio),
                    QImage::Format_RGB32);
    // With the ratio set, painting on the image uses widget coordinates. At a ratio of 1.5, a
    // 100-wide picture has 150 pixels but is still drawn as 100 wide.
    FImage.setDevicePixelRatio(ratio);
    setFixedSize(PlayImageWidth, PlayImageHeight);
    // Moves must arrive with no button held, or the hover cursor in mouseMoveEvent would not
    // follow the pointer.
    setMouseTracking(true);
    FStrip.CellWidth = PlayImageWidth / 18;
    FStrip.DragThreshold = QApplication::startDragDistance();
    // A new QImage holds undefined pixels until it is filled.
    Clear();
}

QColor THourStripView::ColourOf(StripColour colour) const
{
    switch (colour) {
    case StripColour::ButtonFace:
        return palette().color(QPalette::Button);
    case StripColour::ButtonShadow:
        return palette().color(QPalette::Dark);
    case StripColour::Black:
        return QColor(0, 0, 0);
    case StripColour::White:
        return QColor(255, 255, 255);
    case StripColour::Green:
        return QColor(0, 128, 0);
    case StripColour::Red:
        return QColor(255, 0, 0);
    case StripColour::Blue:
        return QColor(0, 0, 255);
    }
    // Reached only by a value that none of the cases names.
    return QColor(0, 0, 0);
}

void THourStripView::Clear()
{
    FImage.fill(ColourOf(StripColour::ButtonFace));
    update();
}

void THourStripView::Redraw()
{
    QPainter painter(&FImage);
    // The strip's geometry is in whole image pixels; smoothing would blur the cell edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font(WindowFontFamily);
    // A cell 29 wide gives 12-pixel text; one 19 wide gives 228 / 29 = 7, which is raised to 8.
    font.setPixelSize(std::max(8, 12 * FStrip.CellWidth / 29));
    painter.setFont(font);
    const int ascent = painter.fontMetrics().ascent();
    for (const StripShape& shape : FStrip.Picture(PlayImageWidth, PlayImageHeight)) {
        const QColor colour = ColourOf(shape.Colour);
        switch (shape.Type) {
        case StripShape::Kind::Fill:
            painter.fillRect(ToQRect(shape.Rect), colour);
            break;
        case StripShape::Kind::RoundFill:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(ToQRect(shape.Rect), PlayBarCorner / 2.0, PlayBarCorner / 2.0);
            break;
        case StripShape::Kind::Text:
            painter.setPen(colour);
            // drawText takes the baseline, so the ascent is added to place the text's top edge at
            // Rect.Top.
            painter.drawText(shape.Rect.Left, shape.Rect.Top + ascent, Qs(shape.Text));
            break;
        }
    }
    painter.end();
    update();
}

void THourStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
}

void THourStripView::ShowCursor(StripCursor cursor)
{
    switch (cursor) {
    case StripCursor::Split:
        setCursor(Qt::SplitHCursor);
        break;
    case StripCursor::Move:
        setCursor(FMoveCursor);
        break;
    case StripCursor::Normal:
        unsetCursor();
        break;
    }
}

void THourStripView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FStrip.MouseDown(event->button() == Qt::LeftButton ? StripButton::Left : StripButton::Other,
                     p.x(), p.y());
    if (FStrip.Dragging())
        ShowCursor(FStrip.DragCursor());
    // Runs for a press of any button, whether or not a drag began.
    Redraw();
    emit Changed();
}

void THourStripView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        ShowCursor(FStrip.CursorAt(p.x(), p.y()));
        return;
    }
    const bool wasDragging = FStrip.Dragging();
    FStrip.MouseMove(p.x(), p.y(), rect().contains(p));
    // Moves that have not become a drag neither repaint nor emit Changed.
    if (!FStrip.Dragging())
        return;
    if (!wasDragging)
        ShowCursor(FStrip.DragCursor());
    Redraw();
    emit Changed();
}

void THourStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The strip ends its drag first, so that CursorAt answers for the state after it.
    FStrip.MouseUp();
    const QPoint p = event->position().toPoint();
    ShowCursor(FStrip.CursorAt(p.x(), p.y()));
}
