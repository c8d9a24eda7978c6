#pragma once

// The numeric display's model: the value of its input formula as a number,
// optionally preceded by a caption made of its name and formula and followed
// by a unit text. A number input refreshed by the periodic refresh.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>

class TNumericDispModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr int32_t DefaultFontSize = 16;
    static constexpr int32_t MaxUnitLength = 10;
    // More decimals than this only append zeros to the 15 significant digits
    // of the number text, and an unbounded count would let one setting fill
    // the display with millions of them.
    static constexpr int32_t MaxDecimals = 20;

    TNumericDispModel();

    void Reset() override;

    int32_t Decimals() const { return FDecimals; }
    void SetDecimals(int32_t decimals); // clamped to 0 .. MaxDecimals
    bool FixedDecimals() const { return FFixedDecimals; }
    void SetFixedDecimals(bool fixed);
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // The caption as shown ("name=" and "formula=" as far as shown).
    QString CaptionText() const;
    // The value as shown, with the unit when shown; false when the value has
    // no text form (the display keeps what it showed).
    bool ValueText(QString& text) const;

    // "PXNUMERICDISP".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    int32_t FDecimals = 2;
    bool FFixedDecimals = false;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    TFontSpec FFont;
};

// Shared by the numeric kinds: the caption "name=" and "formula=" as far as
// they are shown and not empty.
QString PXCaptionText(const TPXModel& e, bool showName, bool showSource);
// A number cut to `decimals` (padded with `fixed`); false when it has no
// text form.
bool PXNumberText(double value, int32_t decimals, bool fixed, QString& text);
