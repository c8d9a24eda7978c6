#pragma once

// The small marks on the terminal and console pages: a rounded square whose
// outline tells whether the window is on and whether data can arrive
// (grey: off, yellow: on but disconnected, lime: on and connected). A mark
// that reports a failure turns red and carries the reason as its tool tip.

#include "uikit/uColors.h"

#include <QString>
#include <QWidget>

inline constexpr TColor MarkOffColor = 0x00B4B4B4;     // RGB B4B4B4
inline constexpr TColor MarkWaitingColor = 0x0000FFFF; // RGB FFFF00
inline constexpr TColor MarkLiveColor = 0x0000FF00;    // RGB 00FF00
inline constexpr TColor MarkFailedColor = 0x000000FF;  // RGB FF0000

// The outline for a window that is `on`, while the system is `connected`.
constexpr TColor MarkColorFor(bool on, bool connected)
{
    return !on ? MarkOffColor : connected ? MarkLiveColor : MarkWaitingColor;
}

class TStateMark : public QWidget
{
    Q_OBJECT

public:
    explicit TStateMark(QWidget* owner = nullptr);

    TColor Outline() const { return FOutline; }
    void SetOutline(TColor color);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FOutline = MarkOffColor;
};
