#pragma once

// Colours as the project stores them: a 32-bit value with red in the low byte
// (0x00BBGGRR). They are converted to QColor only when painting.

#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

// No colour at all, used where a transparent colour key is optional.
inline constexpr TColor clNone = 0x1FFFFFFF;
// The system's face colour of panels and buttons; painted from the palette.
inline constexpr TColor clBtnFace = 0x8000000F;

constexpr TColor RGBToColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c)
{
    return int(c & 0xFF);
}
constexpr int GreenOf(TColor c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c)
{
    return int((c >> 16) & 0xFF);
}

// Mixes two colours channel by channel: f = 1 gives c1, f = 0 gives c2.
TColor BlendColor(TColor c1, TColor c2, double f);

// A value with the top byte set names a system colour; it is taken from the
// application palette, so the widgets follow the desktop theme there.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
