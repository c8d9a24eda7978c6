/*
 * Gives a control left-button dragging along one axis: a press starts the drag, each move follows
 * it and the release ends it. Each step asks the subclass for PointerPos and shows the result
 * through DragTo before the callback runs.
 */
#include "uAxisDrag.h"

#include <QMouseEvent>

void TAxisDragControl::mousePressEvent(QMouseEvent* event)
{
    if (!DragActive()) {
        event->ignore();
        return;
    }
    // Another button clears any drag, and the event is accepted, not passed on.
    if (event->button() != Qt::LeftButton) {
        FDragging = false;
        return;
    }
    FDragging = true;
    const double pos = PointerPos(event->position().toPoint());
    DragTo(pos);
    if (OnDragMove)
        OnDragMove(pos);
}

void TAxisDragControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging) {
        event->ignore();
        return;
    }
    const double pos = PointerPos(event->position().toPoint());
    DragTo(pos);
    if (OnDragMove)
        OnDragMove(pos);
}

void TAxisDragControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FDragging) {
        event->ignore();
        return;
    }
    FDragging = false;
    const QPoint at = event->position().toPoint();
    // Leaving the control across the axis takes the move back.
    const bool cancelled =
        DragVertical() ? (at.x() < 0 || at.x() > width()) : (at.y() < 0 || at.y() > height());
    const double pos = PointerPos(at);
    // A cancelled release skips DragTo, so the control keeps the last moved position, yet the
    // callback still gets the pointer's position.
    if (!cancelled)
        DragTo(pos);
    if (OnDragRelease)
        OnDragRelease(pos, cancelled);
}
