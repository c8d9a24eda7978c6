/*
 * Converts the packed colour values to and from QColor and mixes two of them. A value with a
 * nonzero top byte is read from the application palette. Any other value is read as plain red,
 * green and blue bytes.
 */
#include "uColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

TColor BlendColor(TColor c1, TColor c2, double f)
{
    // NaN would make every channel undefined; treat it like the lower bound.
    if (!(f >= 0.0))
        f = 0.0;
    f = std::min(f, 1.0);
    auto mix = [f](int a, int b) {
        // Each channel is truncated, not rounded: red 200 and 100 give 190 at f = 0.9 and 195 at f
        // = 0.95.
        return int(std::trunc(a * f + b * (1.0 - f)));
    };
    return RGBToColor(mix(RedOf(c1), RedOf(c2)), mix(GreenOf(c1), GreenOf(c2)),
                      mix(BlueOf(c1), BlueOf(c2)));
}

QColor ToQColor(TColor c)
{
    if ((c & 0xFF000000u) != 0) {
        const QPalette palette = QGuiApplication::palette();
        switch (c & 0xFF) {
        case 0x05:
            return palette.color(QPalette::Base); // window background
        case 0x08:
            return palette.color(QPalette::WindowText); // window text
        case 0x0D:
            return palette.color(QPalette::Highlight); // highlight
        case 0x0E:
            return palette.color(QPalette::HighlightedText);
        case 0x10:
            return palette.color(QPalette::Dark); // button shadow
        case 0x12:
            return palette.color(QPalette::ButtonText);
        case 0x14:
            return palette.color(QPalette::Light); // button highlight
        default:
            // clBtnFace (low byte 0x0F) and clNone (top byte set, low byte 0xFF) both land here.
            return palette.color(QPalette::Button); // button face and the rest
        }
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor FromQColor(const QColor& c)
{
    // The alpha channel is dropped.
    return RGBToColor(c.red(), c.green(), c.blue());
}
