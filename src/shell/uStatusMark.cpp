/*
 * Paints the ribbon's status field as a grey-outlined rounded mark filled with its colour, with a
 * centred label on top, and the alive mark as a square filled with its colour; the colour setters
 * store the value and schedule a repaint.
 */
#include "uStatusMark.h"

#include <QPainter>

TStatusMark::TStatusMark(QWidget* owner) : QWidget(owner), StatusLabel(new QLabel(this))
{
    StatusLabel->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the label to the mark beneath it.
    StatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(100, 22);
}

void TStatusMark::SetColor(TColor color)
{
    FColor = color;
    update();
}

QString TStatusMark::Text() const
{
    return StatusLabel->text();
}

void TStatusMark::SetText(const QString& text)
{
    StatusLabel->setText(text);
}

void TStatusMark::resizeEvent(QResizeEvent*)
{
    StatusLabel->setGeometry(0, StatusLabel->y(), width(), height());
}

void TStatusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x8F, 0x8F, 0x8F));
    p.setBrush(ToQColor(FColor));
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0), 6, 6);
}

TAliveMark::TAliveMark(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(4, 4);
}

void TAliveMark::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TAliveMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
}
