#pragma once

// A square picture button: quick-access buttons, the Extras button and the
// buttons of the full-window and full-screen bars. It lights up under the
// pointer and looks sunk while pressed.

#include "uColors.h"
#include "uPicture.h"

#include <QImage>
#include <QString>
#include <QWidget>

class TIconButton : public QWidget
{
    Q_OBJECT

public:
    explicit TIconButton(QWidget* owner = nullptr);

    static constexpr TColor HoverColor = 0xFBEDD2;
    static constexpr TColor PressedColor = 0xFAE7C2;

    const TPicture& Picture() const { return FPicture; }
    void SetPicture(const TPicture& picture);
    TColor Alpha() const { return FAlpha; }
    void SetAlpha(TColor alpha);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool Lowered() const { return FLowered; }

    // The picture stretched over the button less a one-pixel border.
    QImage Image;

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
    void changeEvent(QEvent* event) override;

private:
    void PointerEnter();
    void PointerLeave();
    void RebuildImage();

    TPicture FPicture;
    TColor FAlpha = clNone;
    QString FCaption;
    TColor FColor = clBtnFace;
    TColor HoverSavedColor = clBtnFace;
    TColor PressSavedColor = clBtnFace;
    bool FLowered = false;
    bool PointerInside = false;
};
