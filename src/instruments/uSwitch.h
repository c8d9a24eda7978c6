#pragma once

// One element of the switch bar: a small custom-drawn control that shows a
// raised face (released) or a sunken blue one (pressed) with its caption
// centred. It never changes its own state on a click; it reports the click
// and its owner decides. Two quick clicks are two clicks: the second press
// of a double click counts like any press.
//
// User-interface thread only.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class TSwitch : public QWidget
{
    Q_OBJECT

public:
    enum TFace : int32_t
    {
        FacePressed = 1,
        FaceReleased = 2
    };

    // The released face: white top and left edges, grey right and bottom
    // edges, and a grey gradient in two bands between them.
    static constexpr int ReleasedLight = 255;
    static constexpr int ReleasedShadow = 160;
    static constexpr int UpperBandTop = 245; // down to 221
    static constexpr int UpperBandFall = 24;
    static constexpr int LowerBandTop = 220; // down to 205
    static constexpr int LowerBandFall = 15;
    // The pressed face.
    static QColor PressedFill() { return {135, 179, 250}; }
    static QColor PressedOuterTopLeft() { return {130, 156, 176}; }
    static QColor PressedOuterBottomRight() { return {226, 237, 245}; }
    static QColor PressedInnerTopLeft() { return {143, 167, 184}; }
    static QColor PressedInnerBottomRight() { return {199, 219, 235}; }

    // `tag` is the element's index in its bar.
    TSwitch(QWidget* parent, int tag);

    int Tag() const { return FTag; }
    bool Pressed() const { return FPressed; }
    TFace Face() const { return FFace; }
    // Repaints at once when the state changes.
    void SetPressed(bool pressed);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    QColor TextColor() const { return FTextColor; }
    void SetTextColor(const QColor& color);

    // The face of the current state as painting draws it, size() large.
    QImage RenderFace() const;

signals:
    // A press and a release of the left button on the element.
    void clicked(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawReleased(QImage& image) const;
    void DrawPressed(QImage& image) const;

    const int FTag;
    bool FPressed = false;
    TFace FFace = FaceReleased;
    bool FButtonDown = false;
    QString FCaption;
    QColor FTextColor = Qt::black;
    QImage FBitmap;
};
