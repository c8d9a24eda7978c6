#pragma once

// The analog display and slider's model: the value of its input formula on a
// linear scale with a needle (mode input), a slider whose chosen value goes
// out as a number frame (mode output), or both (mode input and output). The
// scale lies horizontally or vertically; up to two caption lines with
// optional read-outs stand above it, optional scale numbers beside or below.
//
// The own formula is a number input refreshed by the periodic refresh. The
// output channel is the formula of an attached model the host saves itself.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TAnalogDispModel : public TPXModel
{
public:
    enum TMode : int32_t
    {
        ModeIn = 0,
        ModeOut = 1,
        ModeInOut = 2
    };

    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 40;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr int32_t MaxUnitLength = 10;
    // More decimals only append zeros to the 15 significant digits.
    static constexpr int32_t MaxDecimals = 20;
    // Wider settings would only freeze the painting in endless marks.
    static constexpr int32_t MaxSpacing = 100;
    static constexpr int32_t MaxSubSpacing = 100;
    static constexpr double MaxThickness = 100;
    static constexpr int32_t MaxSliderSteps = 1000000;

    TAnalogDispModel();

    void Reset() override;

    // The output channel's formula and the value last sent.
    TAttachedPXModel& Output() const { return FOutput; }
    double OutValue() const { return FOutput.Value.load(std::memory_order_relaxed); }

    // The value of a scale position (0 start, 1 end) and back; a scale
    // without extent puts every value at its start.
    double PosToValue(double pos) const;
    double ValueToPos(double value) const;

    // The frame a slider value puts on the wire ("#7F12.5;"); empty when the
    // output formula is not one channel or the value has no number text.
    std::string OutFrame(double value) const;
    // Takes the value as the output's and sends its frame through the
    // project's channel table.
    TSendResult SendValue(double value);

    // Texts as shown. A number cut to the decimals, empty when it has no
    // text form; the same followed by the unit when that is shown.
    QString NumberText(double value) const;
    QString ValueText(double value) const;
    // The caption lines ("name in unit=formula=", "out name->out formula=").
    QString InCaptionText() const;
    QString OutCaptionText() const;
    // Which caption lines and read-outs the mode and options show.
    bool InCaptionShown() const;
    bool OutCaptionShown() const;
    bool InValueShown() const;
    bool OutValueShown() const;
    // The numbers at the Spacing() + 1 main marks, from the start.
    std::vector<QString> ScaleTexts() const;

    // Accessors
    QString OutName() const { return FOutput.Name(); }
    void SetOutName(const QString& name);
    QString OutSource() const { return FOutput.Source(); }
    void SetOutSource(const QString& source);
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowOutName() const { return FShowOutName; }
    void SetShowOutName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowOutSource() const { return FShowOutSource; }
    void SetShowOutSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    bool ShowNumeric() const { return FShowNumeric; }
    void SetShowNumeric(bool show);
    bool ScaleLabeling() const { return FScaleLabeling; }
    void SetScaleLabeling(bool on);
    int32_t Mode() const { return FMode; }
    void SetMode(int32_t mode); // out of range: input
    bool Vertical() const { return FVertical; }
    void SetVertical(bool vertical);
    int32_t Decimals() const { return FDecimals; }
    void SetDecimals(int32_t decimals); // clamped to 0 .. MaxDecimals
    bool FixedDecimals() const { return FFixedDecimals; }
    void SetFixedDecimals(bool fixed);
    // Endless and not-a-number limits are ignored: they leave no scale.
    double MinScale() const { return FMinScale; }
    void SetMinScale(double value);
    double MaxScale() const { return FMaxScale; }
    void SetMaxScale(double value);
    // Main divisions, 1 .. MaxSpacing.
    int32_t Spacing() const { return FSpacing; }
    void SetSpacing(int32_t spacing);
    // Divisions between two main marks, 1 .. MaxSubSpacing; 1 draws no fine marks.
    int32_t SubSpacing() const { return FSubSpacing; }
    void SetSubSpacing(int32_t subSpacing);
    // Pen widths of the marks, 0 .. MaxThickness; not a number counts as 0.
    double Thickness() const { return FThickness; }
    void SetThickness(double thickness);
    double SubThickness() const { return FSubThickness; }
    void SetSubThickness(double thickness);
    // The handle snaps to this many steps along the scale, 0 .. MaxSliderSteps;
    // 0 lets it move freely.
    int32_t SliderSteps() const { return FSliderSteps; }
    void SetSliderSteps(int32_t steps);
    TColor NeedleColor() const { return FNeedleColor; }
    void SetNeedleColor(TColor color);
    TColor ScaleColor() const { return FScaleColor; }
    void SetScaleColor(TColor color);
    TColor ScaleBackColor() const { return FScaleBackColor; }
    void SetScaleBackColor(TColor color);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // "PXANALOGDISP".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

protected:
    // The formula-state colour follows the formulas the mode uses.
    TColor StateColor() const override;

private:
    TAttachedPXModel& FOutput;
    double FMinScale = 0;
    double FMaxScale = 100;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    bool FScaleLabeling = false;
    bool FShowNumeric = false;
    bool FShowOutName = false;
    bool FShowOutSource = false;
    int32_t FMode = ModeIn;
    bool FVertical = false;
    int32_t FDecimals = 2;
    bool FFixedDecimals = false;
    int32_t FSpacing = 4;
    int32_t FSubSpacing = 5;
    double FThickness = 3;
    double FSubThickness = 2;
    int32_t FSliderSteps = 20;
    TColor FNeedleColor = 0x000000FF;
    TColor FScaleColor = 0x00000000;
    TColor FScaleBackColor = 0x00FFFFFF;
    TFontSpec FFont;
};
