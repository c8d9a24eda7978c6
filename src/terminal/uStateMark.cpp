/*
 * Paints the state mark as a white rounded square with a three-pixel outline in its colour;
 * SetOutline repaints only when the colour changes.
 */
#include "uStateMark.h"

#include <QPainter>

TStateMark::TStateMark(QWidget* owner) : QWidget(owner)
{
    setFixedSize(sizeHint());
}

void TStateMark::SetOutline(TColor color)
{
    if (color == FOutline)
        return;
    FOutline = color;
    update();
}

void TStateMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(FOutline), 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}
