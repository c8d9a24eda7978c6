#pragma once

// The analog display and slider: shows the value of its input formula on a
// linear scale with a needle (mode input), lets the user drag a slider handle
// along the scale and send the chosen value as a number frame (mode output),
// or both (mode input and output). The scale lies horizontally or
// vertically; above it stand up to two caption lines with optional numeric
// read-outs, beside or below it optional scale numbers.
//
// The own formula is a number input. The output channel lives in an attached
// child instrument whose formula is the output formula.

#include "uAnalogDisp.h"
#include "uPXControls.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

class TPXAnalogDisp : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 40;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr int32_t MaxUnitLength = 10;
    static constexpr int32_t MaxDecimals = 20;
    static constexpr int IndicatorHeight = 6;

    explicit TPXAnalogDisp(TSheet* owner);
    ~TPXAnalogDisp() override;

    void Refresh() override;
    void Reset() override;
    void NameChanged() override;
    void SourceChanged() override;
    void Layout() override;
    void Duplicate() override;
    TEEListing* GetListing() override;
    void ShowFormulaState() override;

    // The value of a scale position and back; a scale without extent puts
    // every value at its start.
    double PosToValue(double pos) const;
    double ValueToPos(double value) const;
    // Sends a value as the slider does; answers the indicator kind shown
    // (TAnim::Sent, NotSent or Rejected).
    int SendValue(double value);

    // Accessors
    QString OutName() const;
    void SetOutName(const QString& name);
    QString OutSource() const;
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
    int32_t Mode() const { return FGauge->Mode(); }
    void SetMode(int32_t mode);
    bool Vertical() const { return FGauge->Vertical(); }
    void SetVertical(bool vertical);
    int32_t Decimals() const { return FDecimals; }
    void SetDecimals(int32_t decimals); // clamped to 0 .. MaxDecimals
    bool FixedDecimals() const { return FFixedDecimals; }
    void SetFixedDecimals(bool fixed);
    double MinScale() const { return FMinScale; }
    void SetMinScale(double value);
    double MaxScale() const { return FMaxScale; }
    void SetMaxScale(double value);
    int32_t Spacing() const { return FGauge->Spacing(); }
    void SetSpacing(int32_t spacing);
    int32_t SubSpacing() const { return FGauge->SubSpacing(); }
    void SetSubSpacing(int32_t subSpacing);
    double Thickness() const { return FGauge->Thickness(); }
    void SetThickness(double thickness);
    double SubThickness() const { return FGauge->SubThickness(); }
    void SetSubThickness(double thickness);
    int32_t SliderSteps() const { return FGauge->SliderSteps(); }
    void SetSliderSteps(int32_t steps);
    TColor NeedleColor() const { return FGauge->NeedleColor(); }
    void SetNeedleColor(TColor color);
    TColor ScaleColor() const { return FGauge->ScaleColor(); }
    void SetScaleColor(TColor color);
    TColor ScaleBackColor() const { return FGauge->ScaleBackColor(); }
    void SetScaleBackColor(TColor color);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // The parts, for the tests and the edit-mode pictures.
    TAnalogDisp* Gauge() const { return FGauge; }
    TAttachedPXElement* Output() const { return FOutput; }
    QLabel* InCaption() const { return FInCaption; }
    QLabel* OutCaption() const { return FOutCaption; }
    QLabel* InValue() const { return FInValue; }
    QLabel* OutValue() const { return FOutValue; }
    const std::vector<QLabel*>& ScaleLabels() const { return FScaleLabels; }
    int CaptionBlockHeight() const { return FCaptionHeight; }
    int LabelRowHeight() const { return FLabelRow; }

    static void BuildListing();
    static void BuildFileSet();
    static TFLSetOf<TPXElement>* KindFileSet();

private:
    // Builds the caption texts, shows and hides the four labels and sets the
    // caption block and label row heights.
    void ArrangeCaptions();
    // Applies an option that changes captions or labels, then resizes the
    // instrument so that the gauge keeps its size (not while loading).
    void ChangeKeepingGauge(const std::function<void()>& change);
    void RebuildScaleLabels();
    // Hides or shows the scale labels along the gauge and places them; the
    // gauge's geometry along the scale must be set.
    void PlaceScaleLabels();
    int WidestScaleLabel(bool visibleOnly) const;
    // A number cut to the decimals; empty when it has no text form.
    QString NumberText(double value) const;
    // The same followed by the unit when that is shown.
    QString ValueText(double value) const;
    void SliderMoved(double pos);
    void SliderReleased(double pos, bool cancelled);
    void ShowOutputValue();

    TAnalogDisp* FGauge = nullptr;
    QLabel* FInCaption = nullptr;
    QLabel* FOutCaption = nullptr;
    QLabel* FInValue = nullptr;
    QLabel* FOutValue = nullptr;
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
    int FCaptionHeight = 0;
    int FLabelRow = 0;
    std::vector<QLabel*> FScaleLabels;
    int32_t FDecimals = 2;
    bool FFixedDecimals = false;
    TAttachedPXElement* FOutput = nullptr;
    QSize FKeptGaugeSize;
    TFontSpec FFont;
};

void RegisterAnalogDispKind();
TPXElement* CreateAnalogDisp(TSheet* sheet);
