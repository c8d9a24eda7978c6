#pragma once

// The bar control of the bar graph: a bar of equal steps on its background,
// the lit ones filling it from the bottom (vertical) or from the left
// (horizontal), with an optional glow around the lit and the unlit steps. It
// draws the settings of the bar graph's model (orientation, mode, steps,
// clearances, colours, effects) and the step geometry the model computes;
// the fill is the bar graph's to set. The picture is drawn into an
// off-screen image on every repaint and then copied to the screen. In the
// output modes the left mouse button drags the bar's end; the owner learns
// about the drag through two callbacks.
//
// User-interface thread only.

#include "uAxisDrag.h"

#include "models/uBarGraphModel.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

class TBargraph : public TAxisDragControl
{
    Q_OBJECT

public:
    // The glow's blend of the step colour with the picture below: the first
    // pixel around a step, then the second.
    static constexpr double GlowNear = 0.5;
    static constexpr double GlowFar = 0.2;

    // The model must outlive the control; the bar graph that owns both sees to it.
    TBargraph(QWidget* parent, const TBarGraphModel& model);

    const TBarGraphModel& Model() const { return FModel; }

    // The fill, 0 (empty) to 1 (full). The setter ignores an unchanged value,
    // reads not-a-number as 0 and clamps to 0..1.
    double Position() const { return FPosition; }
    void SetPosition(double pos);

    // The model's bar settings changed: a drag ends when the mode has no
    // output, and the picture is drawn anew.
    void SettingsChanged();

    // The bar's length along its axis, between the clearances.
    int32_t BarLength() const;
    // The snapped fill under a point of the control; the bar's end is
    // dragged along the bar (OnDragMove, OnDragRelease).
    double PointerPos(const QPoint& point) const override;

    // The last picture drawn.
    const QImage& Buffer() const { return FBuffer; }
    // Draws the picture for the current size into the buffer.
    void PaintBuffer();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool DragActive() const override { return OutputActive(); }
    bool DragVertical() const override { return FModel.Vertical(); }
    void DragTo(double pos) override { SetPosition(pos); }

private:
    // One channel table per colour and share: the blend of the colour with
    // every level of the picture below, as the per-channel blend truncates.
    struct TBlend
    {
        std::array<uint8_t, 256> Red, Green, Blue;
        void Make(TColor color, double share);
        QRgb Over(QRgb below) const;
    };

    bool OutputActive() const { return FModel.Mode() != TBarGraphModel::ModeIn; }
    // Step i of `steps` as a rectangle of the control.
    QRect StepRect(const TBarSteps& steps, int32_t i) const;
    void Fill(const QRect& r, QRgb rgb);
    // Blends the outline of `r` grown by `by` pixels.
    void Ring(const QRect& r, int by, const TBlend& blend);
    void BlendSpan(int y, int x1, int x2, const TBlend& blend);

    const TBarGraphModel& FModel;
    double FPosition = 0.5;
    QImage FBuffer;
};
