#pragma once

// A framed panel for the property panel: a grey outline with a white inner
// line around the panel's colour; children paint above it as usual.

#include "uColors.h"

#include <QImage>
#include <QWidget>

class TFramePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePanel(QWidget* owner = nullptr);

    static constexpr TColor FrameColor = 0xB3ADAB;

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    QImage Bitmap;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FColor = clBtnFace;
};
