#pragma once

// A command button of the ribbon pages: picture and caption on a vertical
// gradient that follows the pointer, the mouse buttons and the Enter key.

#include "uColors.h"
#include "uPicture.h"

#include <QImage>
#include <QString>
#include <QWidget>

class TRibbonButton : public QWidget
{
    Q_OBJECT

public:
    explicit TRibbonButton(QWidget* owner = nullptr);

    static constexpr TColor NormalTop = 0xEEEEEE;
    static constexpr TColor NormalBottom = 0xE2E2E2;
    static constexpr TColor HoverTop = 0xFEF1E0;
    static constexpr TColor HoverBottom = 0xFEEFDA;
    static constexpr TColor PressedTop = 0xFDE2BD;
    static constexpr TColor PressedBottom = 0xFDDCB0;
    static constexpr TColor NormalFrame = 0xB4B4B4;
    static constexpr TColor HoverFrame = 0xD0A886;
    static constexpr TColor PressedFrame = 0xD0A886;
    static constexpr TColor FocusFrame = 0xD99D00;

    const TPicture& Picture() const { return FPicture; }
    void SetPicture(const TPicture& picture);
    TColor Alpha() const { return FAlpha; }
    void SetAlpha(TColor alpha);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    // The caption's width in the button's font; measured once for each
    // caption and font, since the ribbon lays its pages out often.
    int CaptionWidth() const;

    // Layout: with AlignHorz the picture sits left and the caption right of it,
    // vertically centred; without, both are centred, the caption at TextTop.
    int TextLeft = 30;
    int TextTop = 30;
    int PicLeft = 1;
    int PicTop = 1;
    bool AlignHorz = true;

    TColor ColTop = NormalTop;
    TColor ColBottom = NormalBottom;
    TColor ColFrame = NormalFrame;
    QImage PicImage;   // the picture at its own size
    QImage PaintImage; // the whole button, drawn off screen
    bool IsDown = false;
    bool IsHover = false;
    bool KeyDown = false;

    // Takes the keyboard focus, then reports the click.
    void Click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetColors(TColor top, TColor bottom, TColor frame);
    void PointerEnter();
    void PointerLeave();
    void RebuildPicImage();
    void Render();

    TPicture FPicture;
    TColor FAlpha = clNone;
    QString FCaption;
    mutable int FCaptionWidth = -1; // -1: not measured yet
};
