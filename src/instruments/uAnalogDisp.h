#pragma once

// The gauge control of the analog display: a linear scale with main and fine
// marks, a needle (mode input), a slider handle (mode output) or both. It
// draws the settings of the display's model (mode, orientation, divisions,
// pen widths, slider steps, colours); the needle and handle positions are
// the display's to set. The picture is drawn into an off-screen image on
// every repaint and then copied to the screen. In the output modes the left
// mouse button drags the handle; the owner learns about the drag through two
// callbacks.
//
// User-interface thread only.

#include "uAxisDrag.h"

#include "models/uAnalogDispModel.h"
#include "uikit/uColors.h"

#include <QImage>

#include <cstdint>
#include <functional>

class TAnalogDisp : public TAxisDragControl
{
    Q_OBJECT

public:
    // Colours of the slider handle, from the start side of the scale to the
    // end side, and of its centre line and end dots.
    static constexpr TColor HandleOuterStart = 0x00C3C3C3;
    static constexpr TColor HandleInnerStart = 0x00B4B4B4;
    static constexpr TColor HandleFace = 0x00A4A4A4;
    static constexpr TColor HandleInnerEnd = 0x008C8C8C;
    static constexpr TColor HandleOuterEnd = 0x00818181;
    static constexpr TColor HandleCentre = 0x00606060;
    static constexpr TColor HandleDot = 0x008C8C8C;
    // The needle's centre line lets this share of the picture below show.
    static constexpr double NeedleBlend = 0.4;

    // The model must outlive the control; the display that owns both sees to it.
    TAnalogDisp(QWidget* parent, const TAnalogDispModel& model);

    const TAnalogDispModel& Model() const { return FModel; }

    // Positions along the scale, 0 (start) to 1 (end). The setters ignore an
    // unchanged value, read not-a-number as 0 and clamp to 0..1.
    double DisplayPos() const { return FDisplayPos; }
    void SetDisplayPos(double pos);
    double SliderPos() const { return FSliderPos; }
    void SetSliderPos(double pos);

    // The model's gauge settings changed: the scale ends follow the
    // orientation, a drag ends when the mode has no handle, and the picture
    // is drawn anew.
    void SettingsChanged();

    // Pixel coordinates of the scale ends along the scale axis: x for a
    // horizontal scale, y for a vertical one (the start is at the bottom).
    int32_t ScaleStart = 0;
    int32_t ScaleEnd = 0;
    // Sets ScaleStart and ScaleEnd from the size and orientation.
    void UpdateScaleEnds();

    // The snapped scale position under a point of the control; the handle
    // is dragged along the scale (OnDragMove, OnDragRelease).
    double PointerPos(const QPoint& point) const override;

    // The last picture drawn.
    const QImage& Buffer() const { return FBuffer; }
    // Draws the picture for the current size into the buffer.
    void PaintBuffer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool DragActive() const override { return SliderActive(); }
    bool DragVertical() const override { return Vertical(); }
    void DragTo(double pos) override { SetSliderPos(pos); }

private:
    bool Vertical() const { return FModel.Vertical(); }
    bool SliderActive() const
    {
        return FModel.Mode() == TAnalogDispModel::ModeOut ||
               FModel.Mode() == TAnalogDispModel::ModeInOut;
    }
    void DrawMarks();
    void DrawNeedle();
    void DrawHandle();
    // Fills the band from d1 to d2 (both included, in pixels from the scale
    // start along the scale) and from c1 to c2 (included) across it.
    void Band(int d1, int d2, int c1, int c2, TColor color);
    // A line of `width` pixels centred on d, from c1 up to, not including, c2.
    void Line(int d, int width, int c1, int c2, TColor color);
    // The buffer pixel at scale offset d, across position c.
    QRgb PixelAt(int d, int c) const;

    const TAnalogDispModel& FModel;
    double FDisplayPos = 0;
    double FSliderPos = 0;
    QImage FBuffer;
};
