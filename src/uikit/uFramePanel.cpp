/*
 * Each paint fills a cached image, sized like the widget, with the panel's colour, a one-pixel
 * outline and a white inner line, then copies it to the screen. SetColor only stores the colour
 * and asks for a repaint.
 */
#include "uFramePanel.h"

#include <QPainter>

TFramePanel::TFramePanel(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFramePanel::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TFramePanel::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    if (Bitmap.size() != size())
        Bitmap = QImage(w, h, QImage::Format_RGB32);
    Bitmap.fill(ToQColor(FColor));
    {
        QPainter p(&Bitmap);
        p.setPen(ToQColor(FrameColor));
        p.drawRect(0, 0, w - 1, h - 1);
        if (w > 2 && h > 2) {
            p.setPen(Qt::white);
            p.drawRect(1, 1, w - 3, h - 3);
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, Bitmap);
}
