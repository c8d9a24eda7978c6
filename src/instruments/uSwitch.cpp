#include "uSwitch.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TSwitch::TSwitch(QWidget* parent, int tag) : QWidget(parent), FTag(tag)
{
    // The face covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSwitch::SetPressed(bool pressed)
{
    if (pressed == FPressed)
        return;
    FPressed = pressed;
    FFace = pressed ? FacePressed : FaceReleased;
    repaint();
}

void TSwitch::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    update();
}

void TSwitch::SetTextColor(const QColor& color)
{
    if (color == FTextColor)
        return;
    FTextColor = color;
    update();
}

// ---------------------------------------------------------------------------
// Faces

namespace {

QColor Grey(int level)
{
    return {level, level, level};
}

// A line of pixels from (x1, y) up to but not including x2.
void Row(QPainter& p, int x1, int x2, int y, const QColor& color)
{
    if (x2 > x1)
        p.fillRect(x1, y, x2 - x1, 1, color);
}

} // namespace

void TSwitch::DrawReleased(QImage& image) const
{
    const int w = image.width();
    const int h = image.height();
    QPainter p(&image);
    // Two bands of grey rows between the edges, each lighter at its top.
    const int h1 = std::max(2, int((h - 2) * 0.4));
    for (int row = 1; row <= h1; ++row)
        Row(p, 1, w - 1, row, Grey(UpperBandTop + (row - 1) * -UpperBandFall / (h1 - 1)));
    const int h2 = std::max(2, h - 2 - h1);
    for (int row = h1 + 1; row <= h1 + h2; ++row)
        Row(p, 1, w - 1, row, Grey(LowerBandTop + (row - h1 - 1) * -LowerBandFall / (h2 - 1)));
    // The edges last, so that a short element keeps them.
    Row(p, 0, w, 0, Grey(ReleasedLight));
    p.fillRect(0, 0, 1, h, Grey(ReleasedLight));
    p.fillRect(w - 1, 0, 1, h, Grey(ReleasedShadow));
    Row(p, 0, w, h - 1, Grey(ReleasedShadow));
}

void TSwitch::DrawPressed(QImage& image) const
{
    const int w = image.width();
    const int h = image.height();
    QPainter p(&image);
    p.fillRect(0, 0, w, h, PressedFill());
    // Inner edges one pixel in, then the outer ones.
    p.fillRect(1, 1, std::max(w - 2, 0), 1, PressedInnerTopLeft());
    p.fillRect(1, 1, 1, std::max(h - 2, 0), PressedInnerTopLeft());
    p.fillRect(w - 2, 1, 1, std::max(h - 2, 0), PressedInnerBottomRight());
    p.fillRect(1, h - 2, std::max(w - 2, 0), 1, PressedInnerBottomRight());
    p.fillRect(0, 0, w, 1, PressedOuterTopLeft());
    p.fillRect(0, 0, 1, h, PressedOuterTopLeft());
    p.fillRect(w - 1, 0, 1, h, PressedOuterBottomRight());
    p.fillRect(0, h - 1, w, 1, PressedOuterBottomRight());
}

QImage TSwitch::RenderFace() const
{
    if (width() < 1 || height() < 1)
        return {};
    QImage image(size(), QImage::Format_RGB32);
    if (FFace == FacePressed)
        DrawPressed(image);
    else
        DrawReleased(image);
    if (!FCaption.isEmpty()) {
        // The caption is plain text, centred, on the face as it is.
        QPainter p(&image);
        p.setFont(font());
        p.setPen(FTextColor);
        const QFontMetrics metrics(font());
        const int x = (width() - metrics.horizontalAdvance(FCaption)) / 2;
        const int y = (height() - metrics.height()) / 2;
        p.drawText(x, y + metrics.ascent(), FCaption);
    }
    return image;
}

void TSwitch::paintEvent(QPaintEvent*)
{
    FBitmap = RenderFace();
    if (FBitmap.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, FBitmap);
}

// ---------------------------------------------------------------------------
// The mouse

void TSwitch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FButtonDown = true;
    event->accept();
}

void TSwitch::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick pair is a press like the first.
    mousePressEvent(event);
}

void TSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !FButtonDown)
        return;
    FButtonDown = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked(FTag);
}
