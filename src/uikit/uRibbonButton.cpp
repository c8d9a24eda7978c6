/*
 * Repaints itself into an off-screen image each time: a vertical gradient, a frame, a picture at
 * its own size and a one-line caption. Pointer events choose the current top, bottom and frame
 * colours from the normal, hover and pressed sets through SetColors. A held Return or Enter key,
 * and keyboard focus, override those colours only while painting. Click takes focus and emits
 * clicked.
 */
#include "uRibbonButton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

void HLine(QPainter& p, int y, int w, TColor c)
{
    p.fillRect(0, y, w, 1, ToQColor(c));
}

// A one-pixel outline through the corners (l, t) and (r, b), both included.
void Outline(QPainter& p, int l, int t, int r, int b, TColor c)
{
    const QColor q = ToQColor(c);
    p.fillRect(l, t, r - l + 1, 1, q);
    p.fillRect(l, b, r - l + 1, 1, q);
    p.fillRect(l, t, 1, b - t + 1, q);
    p.fillRect(r, t, 1, b - t + 1, q);
}

} // namespace

TRibbonButton::TRibbonButton(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keyboard focus comes by Tab; a mouse click gives focus through Click.
    setFocusPolicy(Qt::TabFocus);
    resize(100, 50);
}

void TRibbonButton::SetPicture(const TPicture& picture)
{
    FPicture = picture;
    RebuildPicImage();
    update();
}

void TRibbonButton::SetAlpha(TColor alpha)
{
    FAlpha = alpha;
    RebuildPicImage();
    update();
}

void TRibbonButton::SetCaption(const QString& caption)
{
    // The cached width is cleared only when the text changes. CaptionWidth measures again when
    // asked, as it does after a font change.
    if (caption != FCaption)
        FCaptionWidth = -1;
    FCaption = caption;
    update();
}

int TRibbonButton::CaptionWidth() const
{
    if (FCaptionWidth < 0)
        FCaptionWidth = fontMetrics().horizontalAdvance(FCaption);
    return FCaptionWidth;
}

void TRibbonButton::RebuildPicImage()
{
    // The picture is rendered at its own size, not the button's.
    PicImage = FPicture.IsEmpty() ? QImage() : FPicture.Render(FPicture.Size(), FAlpha);
}

void TRibbonButton::SetColors(TColor top, TColor bottom, TColor frame)
{
    ColTop = top;
    ColBottom = bottom;
    ColFrame = frame;
    update();
}

void TRibbonButton::Click()
{
    setFocus(Qt::OtherFocusReason);
    emit clicked();
}

void TRibbonButton::PointerEnter()
{
    if (IsHover || !isEnabled())
        return;
    IsHover = true;
    // Coming back while still pressed shows the pressed look again.
    if (IsDown)
        SetColors(PressedTop, PressedBottom, PressedFrame);
    else
        SetColors(HoverTop, HoverBottom, HoverFrame);
}

void TRibbonButton::PointerLeave()
{
    if (!IsHover)
        return;
    IsHover = false;
    // Leaving restores the normal look even while pressed. IsDown stays set, so coming back shows
    // the pressed look.
    SetColors(NormalTop, NormalBottom, NormalFrame);
}

void TRibbonButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    PointerEnter();
}

void TRibbonButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    PointerLeave();
}

void TRibbonButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    IsDown = true;
    SetColors(PressedTop, PressedBottom, PressedFrame);
}

void TRibbonButton::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer is grabbed while a button is held, so leaving and
    // re-entering show up only as moves.
    if (event->buttons() == Qt::NoButton)
        return;
    if (rect().contains(event->position().toPoint()))
        PointerEnter();
    else
        PointerLeave();
}

void TRibbonButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // With left and right held, releasing right returns here. Only the last release clears IsDown,
    // and it clicks only when that release is the left button inside the widget.
    if (event->buttons() != Qt::NoButton)
        return;
    IsDown = false;
    const bool inside = rect().contains(event->position().toPoint());
    if (!inside)
        IsHover = false;
    if (IsHover)
        SetColors(HoverTop, HoverBottom, HoverFrame);
    else
        SetColors(NormalTop, NormalBottom, NormalFrame);
    if (event->button() == Qt::LeftButton && inside)
        Click();
}

void TRibbonButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    KeyDown = true;
    update();
    // Each Return or Enter press clicks at once. KeyDown only shows the pressed gradient until any
    // key release or a loss of focus.
    Click();
}

void TRibbonButton::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    KeyDown = false;
    update();
}

void TRibbonButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TRibbonButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    KeyDown = false;
    update();
}

void TRibbonButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gets no release or leave; drop the lit look now.
        IsDown = false;
        IsHover = false;
        KeyDown = false;
        SetColors(NormalTop, NormalBottom, NormalFrame);
    }
    if (event->type() == QEvent::FontChange)
        FCaptionWidth = -1;
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TRibbonButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RebuildPicImage();
}

void TRibbonButton::Render()
{
    const int w = width();
    const int h = height();
    const TColor top = KeyDown ? PressedTop : ColTop;
    const TColor bottom = KeyDown ? PressedBottom : ColBottom;
    // Focus changes only the frame; the gradient still follows hover and press.
    const TColor frame = hasFocus() ? FocusFrame : ColFrame;

    // The image is rebuilt only when the size changes, and is at least 1 x 1 for a widget of zero
    // size.
    if (PaintImage.size() != size())
        PaintImage = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    PaintImage.fill(ToQColor(top));
    QPainter p(&PaintImage);

    HLine(p, 1, w, top);
    HLine(p, 2, w, BlendColor(top, bottom, 0.9));
    HLine(p, 3, w, BlendColor(top, bottom, 0.9));
    // Ten-percent steps from 80% top colour down to the bottom colour, at most one step per row.
    // With h = 50 the rows run from 4 to 48, and a step comes when (y - 3) * 10 / 45 passes i. So
    // 70% starts at row 13 and pure bottom at row 44.
    int i = 2;
    TColor pen = BlendColor(top, bottom, 0.8);
    for (int y = 4; y <= h - 2; ++y) {
        // Ten steps spread evenly over the remaining rows.
        if (i < (y - 3) * 10.0 / (h - 5)) {
            ++i;
            pen = BlendColor(top, bottom, 1.0 - i / 10.0);
        }
        HLine(p, y, w, pen);
    }

    Outline(p, 0, 0, w - 1, h - 1, frame);
    if (hasFocus())
        Outline(p, 1, 1, w - 2, h - 2, BlendColor(frame, top, 0.3));

    if (!PicImage.isNull()) {
        // AlignHorz puts the picture at PicLeft, otherwise it is centred; PicTop is used either
        // way.
        const int x = AlignHorz ? PicLeft : (w - PicImage.width()) / 2;
        p.save();
        if (!isEnabled())
            p.setOpacity(0.35);
        p.drawImage(x, PicTop, PicImage);
        p.restore();
    }

    if (!FCaption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        const int tw = CaptionWidth();
        const int th = fontMetrics().height();
        // With AlignHorz the caption sits at TextLeft and is centred vertically; otherwise it is
        // centred horizontally at TextTop.
        const QPoint at =
            AlignHorz ? QPoint(TextLeft, (h - th) / 2) : QPoint((w - tw) / 2, TextTop);
        p.drawText(QRect(at, QSize(tw + 1, th)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   FCaption);
    }
}

void TRibbonButton::paintEvent(QPaintEvent*)
{
    Render();
    QPainter p(this);
    p.drawImage(0, 0, PaintImage);
}
