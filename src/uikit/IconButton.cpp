#include "IconButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TIconButton::TIconButton(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(29, 29);
}

void TIconButton::SetPicture(const TPicture& picture)
{
    FPicture = picture;
    RebuildImage();
    update();
}

void TIconButton::SetAlpha(TColor alpha)
{
    FAlpha = alpha;
    RebuildImage();
    update();
}

void TIconButton::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TIconButton::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TIconButton::RebuildImage()
{
    const QSize size(width() - 2, height() - 2);
    Image = FPicture.IsEmpty() ? QImage() : FPicture.Render(size, FAlpha);
}

void TIconButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RebuildImage();
}

void TIconButton::PointerEnter()
{
    if (PointerInside || !isEnabled())
        return;
    PointerInside = true;
    HoverSavedColor = FColor;
    SetColor(HoverColor);
}

void TIconButton::PointerLeave()
{
    if (!PointerInside)
        return;
    PointerInside = false;
    SetColor(HoverSavedColor);
    // A release after leaving must not bring the hover colour back.
    PressSavedColor = HoverSavedColor;
}

void TIconButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    PointerEnter();
}

void TIconButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    PointerLeave();
}

void TIconButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A second button pressed meanwhile would save the pressed colour as the
    // one to return to and leave the button stuck in the pressed look.
    if (FLowered)
        return;
    FLowered = true;
    PressSavedColor = FColor;
    SetColor(PressedColor);
}

void TIconButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held the pointer is grabbed and no leave event comes;
    // follow the pointer here so that leaving still restores the colour.
    if (event->buttons() == Qt::NoButton)
        return;
    if (rect().contains(event->position().toPoint()))
        PointerEnter();
    else
        PointerLeave();
}

void TIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!FLowered || event->buttons() != Qt::NoButton)
        return;
    FLowered = false;
    SetColor(PressSavedColor);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TIconButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gets no release or leave; end the lit look now.
        if (FLowered) {
            FLowered = false;
            FColor = PressSavedColor;
        }
        PointerLeave();
    }
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    if (FLowered && width() > 1 && height() > 1) {
        const int r = width() - 1;
        const int b = height() - 1;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, 0, r - 1, 0);
        p.drawLine(0, 0, 0, b - 1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r, 0, r, b);
        p.drawLine(0, b, r, b);
    }
    if (!FCaption.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
    if (!Image.isNull()) {
        // A disabled command keeps its picture, faded, so it reads as unavailable.
        if (!isEnabled())
            p.setOpacity(0.35);
        p.drawImage(1, 1, Image);
    }
}
