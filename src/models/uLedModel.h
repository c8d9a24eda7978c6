#pragma once

// The LED's model: one colour out of a small palette, chosen by the value of
// its input formula. Index 0 is the dark colour, 1 .. ColorQty the light
// colours; values between two indexes go to the higher one (PXIndexOf). The
// lamp face is the instrument's fill, so the LED has no background colour of
// its own. A centred caption may show the name and the formula on the face.
//
// Threads: the decoding thread only stores Value (the base's SetValue); the
// colours, the count and everything the face is painted from are read and
// written on the user-interface thread.

#include "models/uPXModel.h"

#include <QString>

#include <array>
#include <cstdint>

class TLedModel : public TPXModel
{
public:
    static constexpr int32_t DefaultSize = 50;
    static constexpr int32_t MaxColors = 10;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr TColor CaptionColor = 0x00808080; // RGB 128, 128, 128
    // Index 0 dark, 1 .. 10 light; colour values with red in the low byte.
    static constexpr std::array<TColor, MaxColors + 1> DefaultColors{
        0x00001122, 0x0007F113, 0x000000FF, 0x0000FFFF, 0x000080FF, 0x00FF5413,
        0x008000FF, 0x00FFFF00, 0x00008080, 0x00008000, 0x00F5F5F5};

    TLedModel();

    // 1 .. 10; other values are clamped.
    int32_t ColorQty() const { return FColorQty; }
    void SetColorQty(int32_t n);
    // Colour i of 0 .. 10 (0 is the dark colour); another index reads the
    // dark colour and is ignored by the setter.
    TColor LedColor(int32_t i) const;
    void SetLedColor(int32_t i, TColor color);
    TColor DarkColor() const { return FColors[0]; }
    void SetDarkColor(TColor color) { SetLedColor(0, color); }

    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // "name=formula", "name", "=formula" or empty, by the show flags.
    QString CaptionText() const;

    // The index and colour the current value selects.
    int32_t ShownIndex() const;
    TColor ShownColor() const;
    // The face is the fill: it shows the current value's colour.
    TColor GetBackColor() const override { return ShownColor(); }

    // "PXLED".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    std::array<TColor, MaxColors + 1> FColors = DefaultColors;
    int32_t FColorQty = 1;
    bool FShowName = false;
    bool FShowSource = false;
    TFontSpec FFont;
};
