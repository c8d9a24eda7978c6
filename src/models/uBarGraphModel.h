#pragma once

// The bar graph's model: a number shown as a segmented bar of equal steps,
// like a row of lamps, vertically or horizontally (mode input); a bar whose
// end the user drags and whose value goes out as a number frame on release
// (mode output); or both (mode input and output).
//
// The own formula is a number input refreshed by the periodic refresh. The
// output channel is the formula of an attached model the host saves itself.
// The geometry of the steps and the mapping between values, bar positions
// and pointer positions live here, so the painter and the mouse only apply
// them.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>

// The steps of a bar of `Length` pixels, counted from its far end (the top of
// a vertical bar, the right end of a horizontal one), where the first step is
// drawn: equal steps with `Gap` pixels between them, the pixels the division
// leaves over going one each to the first steps.
struct TBarSteps
{
    int32_t Count = 1;
    int32_t Gap = 0;
    int32_t Step = 0;  // the length every step has
    int32_t Extra = 0; // the first Extra steps are one pixel longer

    // A bar too short for its gaps has steps of no length.
    static TBarSteps Of(int32_t length, int32_t count, int32_t gap);

    // Offset of step i from the far end, and its length.
    int32_t Start(int32_t i) const { return i * (Step + Gap) + (i < Extra ? i : Extra); }
    int32_t Length(int32_t i) const { return Step + (i < Extra ? 1 : 0); }
};

class TBarGraphModel : public TPXModel
{
public:
    enum TMode : int32_t
    {
        ModeIn = 0,
        ModeOut = 1,
        ModeInOut = 2
    };

    static constexpr int32_t DefaultWidth = 50;
    static constexpr int32_t DefaultHeight = 100;
    static constexpr TColor DefaultBackColor = 0x00A6A6A6;
    static constexpr int32_t MaxUnitLength = 10;
    // More steps than pixels on any screen would only slow the painting.
    static constexpr int32_t MaxStepQty = 1000;
    // Clearances beyond an instrument's largest size only empty the bar.
    static constexpr int32_t MaxClearance = MaxBoundsValue;
    // The mark labels show the scale limits with this many decimals.
    static constexpr int32_t MarkDecimals = 2;

    TBarGraphModel();

    void Reset() override;

    // The output channel's formula and the value last sent.
    TAttachedPXModel& Output() const { return FOutput; }
    double OutValue() const { return FOutput.Value.load(std::memory_order_relaxed); }

    // The bar's fill for a value, 0 (empty) to 1 (full): values beyond the
    // scale pin it to an end; not a number and a scale without extent leave
    // it empty.
    double ValueToPos(double value) const;
    // The value of a fill position.
    double PosToValue(double pos) const;
    // Where the bar rests when nobody drags it: at the value last sent in
    // mode output (nothing feeds the input there), else at the own value.
    double RestPos() const;
    // The fill under the pointer `along` pixels from the bar's origin (the
    // bottom of a vertical bar, the left end of a horizontal one) on a bar of
    // `length` pixels: clamped to 0..1 and snapped to the steps.
    double PointerPos(double along, int32_t length) const;
    // How many of `count` steps a fill lights: fill × count rounded to the
    // nearest integer, halves to even; the fill is clamped first and not a
    // number lights none.
    static int32_t LitSteps(double pos, int32_t count);
    // The steps of a bar `length` pixels long with this model's settings.
    TBarSteps Steps(int32_t length) const
    {
        return TBarSteps::Of(length, FStepQty, FStepClearance);
    }

    // Takes the value as the output's and sends it as a number frame
    // ("#7F50;") through the project's channel table.
    TSendResult SendValue(double value);

    // The caption: the name, then " =" and the formula, as far as shown;
    // empty when neither is.
    QString CaptionText() const;
    bool CaptionShown() const { return FShowName || FShowSource; }
    // The texts at the bar's ends: the limits with two decimals, followed by
    // the unit when that is shown.
    QString MinMarkText() const { return MarkText(FMinScale); }
    QString MaxMarkText() const { return MarkText(FMaxScale); }

    // Accessors
    QString OutSource() const { return FOutput.Source(); }
    void SetOutSource(const QString& source);
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    bool ShowMarks() const { return FShowMarks; }
    void SetShowMarks(bool show);
    int32_t Mode() const { return FMode; }
    void SetMode(int32_t mode); // out of range: input
    bool Vertical() const { return FVertical; }
    void SetVertical(bool vertical);
    // Endless and not-a-number limits are ignored: they leave no scale.
    double MinScale() const { return FMinScale; }
    void SetMinScale(double value);
    double MaxScale() const { return FMaxScale; }
    void SetMaxScale(double value);
    // 1 .. MaxStepQty: no steps would divide the bar by zero.
    int32_t StepQty() const { return FStepQty; }
    void SetStepQty(int32_t qty);
    // The gap between two steps and the border around the bar, in pixels,
    // 0 .. MaxClearance.
    int32_t StepClearance() const { return FStepClearance; }
    void SetStepClearance(int32_t clearance);
    int32_t ClearanceX() const { return FClearanceX; }
    void SetClearanceX(int32_t clearance);
    int32_t ClearanceY() const { return FClearanceY; }
    void SetClearanceY(int32_t clearance);
    // Glow around the lit (A) and the unlit (B) steps.
    bool EffectA() const { return FEffectA; }
    void SetEffectA(bool on);
    bool EffectB() const { return FEffectB; }
    void SetEffectB(bool on);
    TColor BarBackColor() const { return FBarBackColor; }
    void SetBarBackColor(TColor color);
    TColor LightColor() const { return FLightColor; }
    void SetLightColor(TColor color);
    TColor DarkColor() const { return FDarkColor; }
    void SetDarkColor(TColor color);

    // "PXBarGraph".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

protected:
    // The formula-state colour follows the formulas the mode uses.
    TColor StateColor() const override;

private:
    QString MarkText(double value) const;
    void ScaleChanged();

    TAttachedPXModel& FOutput;
    double FMinScale = 0;
    double FMaxScale = 100;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    bool FShowMarks = false;
    int32_t FMode = ModeInOut;
    bool FVertical = true;
    int32_t FStepQty = 10;
    int32_t FStepClearance = 2;
    int32_t FClearanceX = 5;
    int32_t FClearanceY = 5;
    bool FEffectA = true;
    bool FEffectB = false;
    TColor FBarBackColor = 0x00707070;
    TColor FLightColor = 0x000080FF;
    TColor FDarkColor = 0x00E9E9E9;
};
