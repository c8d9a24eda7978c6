#pragma once

// A control whose position along one axis the user drags with the left
// button: the analog slider's handle, the bar graph's end. The press starts
// the drag and every move follows it; the release ends it, cancelled when
// the pointer left the control across the axis. The owner hears of each
// step through the callbacks and decides what to send.
//
// User-interface thread only.

#include <QWidget>

#include <functional>

class QMouseEvent;

class TAxisDragControl : public QWidget
{
public:
    using QWidget::QWidget;

    // The left button went down on the control and is held.
    bool Dragging() const { return FDragging; }

    // While dragging: the position the pointer chose.
    std::function<void(double pos)> OnDragMove;
    // The button went up after a drag: the final position, or `cancelled`
    // when the pointer left the control across the axis.
    std::function<void(double pos, bool cancelled)> OnDragRelease;

    // The position (0 start .. 1 end) under a point of the control.
    virtual double PointerPos(const QPoint& point) const = 0;

protected:
    // Whether the control takes drags now (its mode has an output).
    virtual bool DragActive() const = 0;
    virtual bool DragVertical() const = 0;
    // Shows the position the drag reached.
    virtual void DragTo(double pos) = 0;
    // Drops a drag without a release (the mode lost its output).
    void EndDrag() { FDragging = false; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FDragging = false;
};
