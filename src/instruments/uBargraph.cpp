/*
 * Draws the bar graph into an off-screen RGB32 image: the model's steps, unlit ones from the far
 * end and lit ones nearest the start, then optional glow rings blended around each step. TBlend
 * precomputes per-channel tables for one colour and share, so each glow pixel costs three lookups.
 * SetPosition and PointerPos keep the position in 0..1, and the model turns it into lit steps and
 * back.
 */
#include "uBargraph.h"

#include "uikit/uColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TBargraph::TBargraph(QWidget* parent, const TBarGraphModel& model)
    : TAxisDragControl(parent), FModel(model)
{
    // The picture covers every pixel; nothing below needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBargraph::SetPosition(double pos)
{
    // A NaN becomes 0, and other values are clamped to 0..1.
    pos = std::isnan(pos) ? 0.0 : std::clamp(pos, 0.0, 1.0);
    if (pos == FPosition)
        return;
    FPosition = pos;
    update();
}

void TBargraph::SettingsChanged()
{
    if (!OutputActive())
        EndDrag();
    update();
}

int32_t TBargraph::BarLength() const
{
    // A bar 100 pixels wide with ClearanceX 5 is 90 pixels long.
    return FModel.Vertical() ? height() - 2 * FModel.ClearanceY()
                             : width() - 2 * FModel.ClearanceX();
}

// ---------------------------------------------------------------------------
// Painting

void TBargraph::TBlend::Make(TColor color, double share)
{
    const int r = RedOf(color);
    const int g = GreenOf(color);
    const int b = BlueOf(color);
    // One entry for each possible channel value below: with share 0.5, a colour channel of 200
    // over a level of 100 gives 150.
    for (int level = 0; level < 256; ++level) {
        // The same arithmetic as BlendColor, so both give the same pixels.
        const auto mix = [share, level](int c) {
            return uint8_t(std::trunc(c * share + level * (1.0 - share)));
        };
        Red[size_t(level)] = mix(r);
        Green[size_t(level)] = mix(g);
        Blue[size_t(level)] = mix(b);
    }
}

QRgb TBargraph::TBlend::Over(QRgb below) const
{
    return qRgb(Red[size_t(qRed(below))], Green[size_t(qGreen(below))], Blue[size_t(qBlue(below))]);
}

void TBargraph::paintEvent(QPaintEvent*)
{
    PaintBuffer();
    if (FBuffer.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, FBuffer);
}

QRect TBargraph::StepRect(const TBarSteps& steps, int32_t i) const
{
    const int cx = FModel.ClearanceX();
    const int cy = FModel.ClearanceY();
    const int start = steps.Start(i);
    const int length = steps.Length(i);
    // Counted from the far end: down from the top, or left from the right.
    if (FModel.Vertical())
        return QRect(cx, cy + start, width() - 2 * cx, length);
    // Step 0 starting at 0 ends at the right edge inside the clearance, so the steps run leftwards
    // from there.
    return QRect(width() - cx - start - length, cy, length, height() - 2 * cy);
}

void TBargraph::PaintBuffer()
{
    if (width() <= 0 || height() <= 0) {
        FBuffer = QImage();
        return;
    }
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_RGB32);
    FBuffer.fill(ToQColor(FModel.BarBackColor()));

    const int32_t n = FModel.StepQty();
    const TBarSteps steps = FModel.Steps(BarLength());
    // No room for a single pixel of a step.
    if (steps.Step == 0 && steps.Extra == 0)
        return; // no room for a single pixel of a step
    const int32_t lit = TBarGraphModel::LitSteps(FPosition, n);
    // With 10 steps and 3 lit, steps 7 to 9 are lit: those at the left or bottom, nearest the
    // start.
    const int32_t firstLit = n - lit;
    const QRgb dark = ToQColor(FModel.DarkColor()).rgb();
    const QRgb light = ToQColor(FModel.LightColor()).rgb();
    // The unlit steps from the far end, then the lit ones.
    for (int32_t i = 0; i < n; ++i)
        Fill(StepRect(steps, i), i < firstLit ? dark : light);

    // The glow goes over the finished steps, so that it lies in the gaps
    // and the border around both blocks.
    const auto glow = [&](TColor color, int32_t from, int32_t to) {
        // An empty range skips building the tables.
        if (from >= to)
            return;
        TBlend nearBlend, farBlend;
        nearBlend.Make(color, GlowNear);
        farBlend.Make(color, GlowFar);
        for (int32_t i = from; i < to; ++i) {
            const QRect r = StepRect(steps, i);
            if (r.isEmpty())
                continue;
            // Rings sit one and two pixels outside each step; where rings of neighbouring steps
            // meet in a gap, that pixel is blended once for each.
            Ring(r, 1, nearBlend);
            Ring(r, 2, farBlend);
        }
    };
    if (FModel.EffectB())
        glow(FModel.DarkColor(), 0, firstLit);
    if (FModel.EffectA())
        glow(FModel.LightColor(), firstLit, n);
}

void TBargraph::Fill(const QRect& r, QRgb rgb)
{
    // Clipping to the image keeps steps that lie partly outside within bounds.
    const QRect c = r.intersected(FBuffer.rect());
    if (c.isEmpty())
        return;
    for (int y = c.top(); y <= c.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(y));
        std::fill(line + c.left(), line + c.right() + 1, rgb);
    }
}

void TBargraph::BlendSpan(int y, int x1, int x2, const TBlend& blend)
{
    if (y < 0 || y >= FBuffer.height())
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, FBuffer.width() - 1);
    auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(y));
    for (int x = x1; x <= x2; ++x)
        line[x] = blend.Over(line[x]);
}

void TBargraph::Ring(const QRect& r, int by, const TBlend& blend)
{
    // The ring is one pixel wide at distance `by`; the top and bottom lines include the corners,
    // so the sides cover only the rows between them.
    const int left = r.left() - by;
    const int right = r.right() + by;
    const int top = r.top() - by;
    const int bottom = r.bottom() + by;
    BlendSpan(top, left, right, blend);
    BlendSpan(bottom, left, right, blend);
    // The sides between the two lines.
    const bool leftIn = left >= 0 && left < FBuffer.width();
    const bool rightIn = right >= 0 && right < FBuffer.width();
    // Rows are clipped to the image, and a side column outside it is skipped.
    for (int y = std::max(top + 1, 0); y <= std::min(bottom - 1, FBuffer.height() - 1); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBuffer.scanLine(y));
        if (leftIn)
            line[left] = blend.Over(line[left]);
        if (rightIn)
            line[right] = blend.Over(line[right]);
    }
}

// ---------------------------------------------------------------------------
// Dragging the bar's end

double TBargraph::PointerPos(const QPoint& point) const
{
    // Measured up from the bottom clearance, or right from the left clearance, matching where the
    // lit steps start.
    const double along = FModel.Vertical() ? double(height() - FModel.ClearanceY() - point.y())
                                           : double(point.x() - FModel.ClearanceX());
    return FModel.PointerPos(along, BarLength());
}
