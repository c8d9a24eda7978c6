/*
 * Draws a linear gauge into an off-screen RGB32 image on each paint and copies it to the widget.
 * Drawing works in scale coordinates, d along the scale from ScaleStart and c across it, and Band
 * maps them to pixels; Line builds a half-open line on Band. PaintBuffer sets the scale ends, then
 * draws marks, needle and handle in that order, so each covers the one before, and the needle's
 * centre samples the marks beneath it. PointerPos maps a pointer back to a snapped position for
 * the dragging base class.
 */
#include "uAnalogDisp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int PenWidth(double width)
{
    // A pen narrower than one pixel still draws one, as the platform's does.
    return std::max(1, int(std::lround(width)));
}

double ClampPos(double pos)
{
    // A NaN would pass through clamp unchanged and never compare equal below, so it becomes 0
    // first.
    if (std::isnan(pos))
        return 0.0;
    return std::clamp(pos, 0.0, 1.0);
}

} // namespace

TAnalogDisp::TAnalogDisp(QWidget* parent, const TAnalogDispModel& model)
    : TAxisDragControl(parent), FModel(model)
{
    // The picture covers every pixel; nothing below needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// ---------------------------------------------------------------------------
// Settings

void TAnalogDisp::SetDisplayPos(double pos)
{
    pos = ClampPos(pos);
    // Exact comparison after clamping skips the repaint when nothing moves, as with 1.5 followed
    // by 2.0, which both give 1.
    if (pos == FDisplayPos)
        return;
    FDisplayPos = pos;
    update();
}

void TAnalogDisp::SetSliderPos(double pos)
{
    pos = ClampPos(pos);
    if (pos == FSliderPos)
        return;
    FSliderPos = pos;
    update();
}

void TAnalogDisp::SettingsChanged()
{
    // A mode without a handle drops any drag in progress, so later mouse moves stop following it.
    if (!SliderActive())
        EndDrag();
    UpdateScaleEnds();
    update();
}

void TAnalogDisp::UpdateScaleEnds()
{
    const int n = Vertical() ? height() : width();
    // The scale spans the middle three quarters: for 200 pixels the ends are 25 and 175.
    ScaleStart = n / 8;
    ScaleEnd = 7 * n / 8;
}

// ---------------------------------------------------------------------------
// Painting

void TAnalogDisp::paintEvent(QPaintEvent*)
{
    PaintBuffer();
    // A widget of zero size has no picture to copy.
    if (FBuffer.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, FBuffer);
}

void TAnalogDisp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScaleEnds();
}

void TAnalogDisp::PaintBuffer()
{
    if (width() <= 0 || height() <= 0) {
        FBuffer = QImage();
        return;
    }
    // The image is reallocated only when the size changes and is filled over otherwise.
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_RGB32);
    FBuffer.fill(ToQColor(FModel.ScaleBackColor()));
    // Recomputed here so the ends match the current size and orientation even when PaintBuffer is
    // called from outside paintEvent.
    UpdateScaleEnds();
    DrawMarks();
    const int32_t mode = FModel.Mode();
    // Input modes show the needle and output modes the handle; ModeInOut draws both, the handle on
    // top.
    if (mode == TAnalogDispModel::ModeIn || mode == TAnalogDispModel::ModeInOut)
        DrawNeedle();
    if (SliderActive())
        DrawHandle();
}

void TAnalogDisp::DrawMarks()
{
    const int across = Vertical() ? width() : height();
    const int length = ScaleEnd - ScaleStart;
    const int main = PenWidth(FModel.Thickness());
    const int fine = PenWidth(FModel.SubThickness());
    const int spacing = FModel.Spacing();
    const int subSpacing = FModel.SubSpacing();
    const TColor color = FModel.ScaleColor();
    // Main marks fall at length*i/spacing in integer arithmetic: length 150 and spacing 4 give 0,
    // 37, 75 and 112, and the end mark at 150 follows the loop. A spacing of 0 or less leaves only
    // the end mark.
    for (int i = 0; i < spacing; ++i) {
        const int d = length * i / spacing;
        Line(d, main, 4, across - 4, color);
        for (int j = 1; j < subSpacing; ++j)
            Line(d + (length * j / spacing) / subSpacing, fine, 6, across - 6, color);
    }
    Line(length, main, 4, across - 4, color);
}

void TAnalogDisp::DrawNeedle()
{
    const int across = Vertical() ? width() : height();
    const int length = ScaleEnd - ScaleStart;
    const int d = int(std::lround(length * FDisplayPos));
    // Thickness 3 gives h 2, so the body covers d-2 to d+2 across the full height and leaves the
    // centre column for the lines below.
    const int h = (int(std::lround(FModel.Thickness())) + 2) / 2;
    const TColor needle = FModel.NeedleColor();
    for (int k = 1; k <= h; ++k) {
        Line(d - k, 1, 0, across, needle);
        Line(d + k, 1, 0, across, needle);
    }
    Line(d, 1, 0, 4, needle);
    Line(d, 1, across, across - 4, needle);
    // The centre line lets the mark below it show through.
    const QRgb below = PixelAt(d, across / 2);
    const TColor centre =
        BlendColor(needle, RGBToColor(qRed(below), qGreen(below), qBlue(below)), NeedleBlend);
    Line(d, 1, 4, across - 3, centre);
}

void TAnalogDisp::DrawHandle()
{
    const int across = Vertical() ? width() : height();
    const int length = ScaleEnd - ScaleStart;
    // The handle shades columns d-4 to d+4 from light to dark, with a dark centre line and a dot
    // near each edge.
    const int d = int(std::lround(length * FSliderPos));
    Line(d - 4, 1, 1, across - 1, HandleOuterStart);
    Line(d - 3, 1, 1, across - 1, HandleInnerStart);
    for (int k = -2; k <= 2; ++k)
        Line(d + k, 1, 1, across - 1, HandleFace);
    Line(d + 3, 1, 1, across - 1, HandleInnerEnd);
    Line(d + 4, 1, 1, across - 1, HandleOuterEnd);
    Line(d, 1, 4, across - 4, HandleCentre);
    Band(d, d, 3, 3, HandleDot);
    Band(d, d, across - 4, across - 4, HandleDot);
}

void TAnalogDisp::Band(int d1, int d2, int c1, int c2, TColor color)
{
    // Along the scale: x grows with d on a horizontal scale, y shrinks with
    // it on a vertical one, so larger values stand higher.
    int x1, x2, y1, y2;
    if (Vertical()) {
        // On a vertical scale the larger offset gives the smaller y: with ScaleEnd 175, d from 0
        // to 10 covers y 165 to 175.
        y1 = ScaleEnd - d2;
        y2 = ScaleEnd - d1;
        x1 = c1;
        x2 = c2;
    } else {
        x1 = ScaleStart + d1;
        x2 = ScaleStart + d2;
        y1 = c1;
        y2 = c2;
    }
    // Clipping to the image means a band partly or fully outside draws only what lies inside.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, FBuffer.width() - 1);
    y2 = std::min(y2, FBuffer.height() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    const QRgb rgb = ToQColor(color).rgb();
    for (int y = y1; y <= y2; ++y) {
        // In RGB32 each pixel is one QRgb, so a scan line can be filled as an array of them.
        auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(y));
        std::fill(line + x1, line + x2 + 1, rgb);
    }
}

void TAnalogDisp::Line(int d, int width, int c1, int c2, TColor color)
{
    // The end point is not part of the line, in either direction.
    if (c1 == c2)
        return;
    // Line(d, 1, 0, 4) covers 0 to 3, and Line(d, 1, across, across-4) covers across-3 to across,
    // where Band clips the last row.
    const int first = c1 < c2 ? c1 : c2 + 1;
    const int last = c1 < c2 ? c2 - 1 : c1;
    // Width 3 at d 10 covers 9 to 11; width 2 covers 9 to 10.
    const int from = d - width / 2;
    Band(from, from + width - 1, first, last, color);
}

QRgb TAnalogDisp::PixelAt(int d, int c) const
{
    const int x = Vertical() ? c : ScaleStart + d;
    const int y = Vertical() ? ScaleEnd - d : c;
    if (x < 0 || y < 0 || x >= FBuffer.width() || y >= FBuffer.height())
        return ToQColor(FModel.ScaleBackColor()).rgb();
    return FBuffer.pixel(x, y);
}

// ---------------------------------------------------------------------------
// Dragging the handle

double TAnalogDisp::PointerPos(const QPoint& point) const
{
    const int length = ScaleEnd - ScaleStart;
    // A scale with no length, in a tiny widget, maps every point to 0.
    if (length <= 0)
        return 0.0;
    const double along = Vertical() ? double(ScaleEnd - point.y()) : double(point.x() - ScaleStart);
    double pos = std::clamp(along / length, 0.0, 1.0);
    const int32_t steps = FModel.SliderSteps();
    // Snaps to multiples of 1/steps: with 4 steps, 0.3 gives lround(1.2) = 1 and so 0.25. Fewer
    // than 1 step means no snapping.
    if (steps >= 1)
        pos = double(std::lround(steps * pos)) / steps;
    return pos;
}
