/*
 * The analog display's model: a number input shown on a linear scale between two limits, plus an
 * attached output model that carries the output's name, source and channel for sending values out
 * as frames. Scale positions and values convert linearly into each other, and the scale marks and
 * the read-out share one number formatting. The setters clamp or reject their input, then notify
 * the view with the aspect that changed. Changing a limit also puts the current value back through
 * SetValue, so the needle moves at once.
 */
#include "uAnalogDispModel.h"

#include "models/uNumericDispModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "protocol/uConvert.h"
#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN is mapped to 0 because it would pass through std::clamp unchanged; anything else is held in
// 0 .. MaxThickness, so -2 becomes 0.
double ClampThickness(double thickness)
{
    return std::isnan(thickness) ? 0.0 : std::clamp(thickness, 0.0, TAnalogDispModel::MaxThickness);
}

} // namespace

// Attach takes the new attached model and hands back the reference kept as FOutput; members set
// below on FOutput configure the output half only.
TAnalogDispModel::TAnalogDispModel() : FOutput(Attach(std::make_unique<TAttachedPXModel>(*this)))
{
    TypeCode = tcAnalogDisp;
    ClassTag = "PXAnalogDisp";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;

    // The output half has its own tag and is not refreshed by the timer, unlike the input.
    FOutput.ClassTag = "PXAnalogOut";
    FOutput.IoKind = ioOut;
    FOutput.RefreshByTimer = false;

    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TAnalogDispModel::Reset()
{
    // Value is atomic; after the reset, Refresh shows the zero.
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

TColor TAnalogDispModel::StateColor() const
{
    return InOutStateColor(FMode, FOutput);
}

// ---------------------------------------------------------------------------
// Values

double TAnalogDispModel::PosToValue(double pos) const
{
    // Position 0 gives the minimum and 1 the maximum; with limits -10 and 30, position 0.25 gives
    // -10 + 40 * 0.25 = 0. Positions outside 0 .. 1 are not clamped and extrapolate.
    return FMinScale + (FMaxScale - FMinScale) * pos;
}

double TAnalogDispModel::ValueToPos(double value) const
{
    const double range = FMaxScale - FMinScale;
    // Equal limits give no range, and every value maps to position 0 instead of dividing by zero;
    // otherwise value 0 on -10 .. 30 gives 10 / 40 = 0.25.
    if (range == 0)
        return 0.0;
    return (value - FMinScale) / range;
}

std::string TAnalogDispModel::OutFrame(double value) const
{
    // An empty string means there is nothing to send; a formula that did not check out gives no
    // frame.
    if (!FOutput.FormulaOk)
        return {};
    // A value beyond the number range (limits far apart) has no frame.
    std::string text;
    if (!std::isfinite(value) || !TryFloatToText(value, text))
        return {};
    // The frame joins the output channel, the 'F' marker and the number text.
    return ComposeFrame(FOutput.OutChannel, 'F', text);
}

TAnalogDispModel::TSendResult TAnalogDispModel::SendValue(double value)
{
    // The handle and the read-out show the value taken.
    return TakeAndSend(FOutput, value);
}

// ---------------------------------------------------------------------------
// Texts

QString TAnalogDispModel::NumberText(double value) const
{
    QString text;
    // A value the formatting cannot render gives an empty text, and ValueText then adds no unit
    // either.
    if (!PXNumberText(value, FDecimals, FFixedDecimals, text))
        return {};
    return text;
}

QString TAnalogDispModel::ValueText(double value) const
{
    QString shown = NumberText(value);
    // The unit is added only after a non-empty number, when it is switched on and not empty.
    if (!shown.isEmpty() && FShowUnit && !FUnitText.isEmpty())
        shown += FUnitText;
    return shown;
}

QString TAnalogDispModel::InCaptionText() const
{
    // With a read-out the unit follows the number instead.
    const bool unitInCaption = FShowUnit && !FUnitText.isEmpty() && !FShowNumeric;
    QString in;
    if (FShowName)
        in = Name();
    // With name "Tank", unit "l" and source "A1" and no read-out, the caption reads "Tank in
    // l=A1".
    if (unitInCaption)
        in += " in " + FUnitText;
    if (FShowSource)
        in += "=" + Source();
    // A trailing "=" makes the read-out after the caption read as the value.
    if (FShowNumeric && (FShowName || FShowSource))
        in += "=";
    return in;
}

QString TAnalogDispModel::OutCaptionText() const
{
    const bool unitInCaption = FShowUnit && !FUnitText.isEmpty() && !FShowNumeric;
    QString out;
    if (FShowOutName)
        out = OutName();
    if (unitInCaption)
        out += " in " + FUnitText;
    // The output line marks its source with "->" where the input line uses "=".
    if (FShowOutSource)
        out += "->" + OutSource();
    if (FShowNumeric && (FShowOutName || FShowOutSource))
        out += "=";
    return out;
}

bool TAnalogDispModel::InCaptionShown() const
{
    // The output-only mode never shows the input's line.
    return FMode != ModeOut && (FShowName || FShowUnit || FShowSource || FShowNumeric);
}

bool TAnalogDispModel::OutCaptionShown() const
{
    // With both lines the unit shows in the input's only.
    if (FMode == ModeOut)
        return FShowOutName || FShowUnit || FShowOutSource || FShowNumeric;
    // The unit is left out here, so that with both lines it counts only for the input's line.
    if (FMode == ModeInOut)
        return FShowOutName || FShowOutSource || FShowNumeric;
    return false;
}

bool TAnalogDispModel::InValueShown() const
{
    return FShowNumeric && FMode != ModeOut;
}

bool TAnalogDispModel::OutValueShown() const
{
    return FShowNumeric && FMode != ModeIn;
}

std::vector<QString> TAnalogDispModel::ScaleTexts() const
{
    // SetSpacing keeps FSpacing at least 1, so the step never divides by zero. There are n + 1
    // marks: limits 0 and 100 with spacing 4 give 0, 25, 50, 75, 100.
    const int n = FSpacing;
    const double step = (FMaxScale - FMinScale) / n;
    std::vector<QString> texts;
    texts.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        texts.push_back(NumberText(i == 0 ? FMinScale : FMinScale + i * step));
    return texts;
}

// ---------------------------------------------------------------------------
// Accessors. Options that change which lines and labels are shown tell the
// view as a caption change, the others as a change of the kind's options or
// of the layout.

void TAnalogDispModel::SetOutName(const QString& name)
{
    // The output's name is held on the attached model, not on this one.
    FOutput.SetName(name);
    NameChanged();
}

void TAnalogDispModel::SetOutSource(const QString& source)
{
    FOutput.SetSource(source);
    SourceChanged();
}

void TAnalogDispModel::SetUnitText(const QString& unit)
{
    // The unit is cut to MaxUnitLength before it is stored.
    FUnitText = PXCutText(unit, MaxUnitLength);
    Notify(TPXAspect::Kind);
}

void TAnalogDispModel::SetShowName(bool show)
{
    FShowName = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetShowOutName(bool show)
{
    FShowOutName = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetShowSource(bool show)
{
    FShowSource = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetShowOutSource(bool show)
{
    FShowOutSource = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetShowNumeric(bool show)
{
    FShowNumeric = show;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetScaleLabeling(bool on)
{
    FScaleLabeling = on;
    Notify(TPXAspect::Caption);
}

void TAnalogDispModel::SetMode(int32_t mode)
{
    // A mode outside ModeIn .. ModeInOut falls back to ModeIn; the same check applies to a mode
    // read through DescribeSet.
    FMode = (mode >= ModeIn && mode <= ModeInOut) ? mode : ModeIn;
    Notify(TPXAspect::Kind);
}

void TAnalogDispModel::SetVertical(bool vertical)
{
    // An unchanged orientation sends no notification.
    if (vertical == FVertical)
        return;
    FVertical = vertical;
    Notify(TPXAspect::Kind);
}

void TAnalogDispModel::SetDecimals(int32_t decimals)
{
    // Decimals are held in 0 .. MaxDecimals.
    FDecimals = std::clamp(decimals, 0, MaxDecimals);
    Notify(TPXAspect::Kind);
}

void TAnalogDispModel::SetFixedDecimals(bool fixed)
{
    FFixedDecimals = fixed;
    Notify(TPXAspect::Kind);
}

void TAnalogDispModel::SetMinScale(double value)
{
    // A non-finite limit is ignored, so PosToValue and ValueToPos only ever work with finite
    // limits.
    if (!std::isfinite(value))
        return;
    FMinScale = value;
    Notify(TPXAspect::Layout);
    // The needle moves to the value it holds on the new scale at once.
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
}

void TAnalogDispModel::SetMaxScale(double value)
{
    if (!std::isfinite(value))
        return;
    FMaxScale = value;
    Notify(TPXAspect::Layout);
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
}

void TAnalogDispModel::SetSpacing(int32_t spacing)
{
    // No divisions would divide the scale by zero.
    FSpacing = std::clamp(spacing, 1, MaxSpacing);
    Notify(TPXAspect::Layout);
}

void TAnalogDispModel::SetSubSpacing(int32_t subSpacing)
{
    // Sub-divisions, like divisions, are at least 1.
    FSubSpacing = std::clamp(subSpacing, 1, MaxSubSpacing);
    Notify(TPXAspect::Layout);
}

void TAnalogDispModel::SetThickness(double thickness)
{
    FThickness = ClampThickness(thickness);
    Notify(TPXAspect::Layout);
}

void TAnalogDispModel::SetSubThickness(double thickness)
{
    FSubThickness = ClampThickness(thickness);
    Notify(TPXAspect::Layout);
}

void TAnalogDispModel::SetSliderSteps(int32_t steps)
{
    // Zero slider steps is allowed, unlike the spacings.
    FSliderSteps = std::clamp(steps, 0, MaxSliderSteps);
    Notify(TPXAspect::Layout);
}

void TAnalogDispModel::SetNeedleColor(TColor color)
{
    FNeedleColor = color;
    Notify(TPXAspect::Look);
}

void TAnalogDispModel::SetScaleColor(TColor color)
{
    FScaleColor = color;
    Notify(TPXAspect::Look);
}

void TAnalogDispModel::SetScaleBackColor(TColor color)
{
    FScaleBackColor = color;
    Notify(TPXAspect::Look);
}

void TAnalogDispModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

// ---------------------------------------------------------------------------

void TAnalogDispModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using A = TAnalogDispModel;
    // The order of the entries and the key strings are what the set reads and writes; a key such
    // as "outDenom", "decimal" or "slideSpacing" differs from its accessor's name and must keep
    // its spelling.
    PXEntries::Name(set);
    PXTextEntry<A>(set, "outDenom", &A::OutName, &A::SetOutName);
    PXEntries::Source(set);
    PXTextEntry<A>(set, "outSource", &A::OutSource, &A::SetOutSource);
    PXTextEntry<A>(set, "unit", &A::UnitText, &A::SetUnitText);
    set.Bool("showName", PXAs<A>(&A::ShowName), PXAs<A>(&A::SetShowName));
    set.Bool("showOutName", PXAs<A>(&A::ShowOutName), PXAs<A>(&A::SetShowOutName));
    set.Bool("showSource", PXAs<A>(&A::ShowSource), PXAs<A>(&A::SetShowSource));
    set.Bool("showOutSource", PXAs<A>(&A::ShowOutSource), PXAs<A>(&A::SetShowOutSource));
    set.Bool("showUnit", PXAs<A>(&A::ShowUnit), PXAs<A>(&A::SetShowUnit));
    set.Enum("mode", {"in", "out", "inOut"}, PXAs<A>(&A::Mode), PXAs<A>(&A::SetMode));
    // The orientation is stored as 0 for horizontal and 1 for vertical; on reading, any value
    // other than 1 gives horizontal.
    set.Enum("orientation", {"horz", "vert"}, PXAs<A>([](A& a) { return a.Vertical() ? 1 : 0; }),
             PXAs<A>([](A& a, int32_t v) { a.SetVertical(v == 1); }));
    set.Bool("showNumeric", PXAs<A>(&A::ShowNumeric), PXAs<A>(&A::SetShowNumeric));
    set.Bool("scaleLabeling", PXAs<A>(&A::ScaleLabeling), PXAs<A>(&A::SetScaleLabeling));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Integer("decimal", PXAs<A>(&A::Decimals), PXAs<A>(&A::SetDecimals));
    set.Bool("fixedDecimal", PXAs<A>(&A::FixedDecimals), PXAs<A>(&A::SetFixedDecimals));
    set.Real("minScale", PXAs<A>(&A::MinScale), PXAs<A>(&A::SetMinScale));
    set.Real("maxScale", PXAs<A>(&A::MaxScale), PXAs<A>(&A::SetMaxScale));
    set.Integer("spacing", PXAs<A>(&A::Spacing), PXAs<A>(&A::SetSpacing));
    set.Integer("subspacing", PXAs<A>(&A::SubSpacing), PXAs<A>(&A::SetSubSpacing));
    set.Real("thickness", PXAs<A>(&A::Thickness), PXAs<A>(&A::SetThickness));
    set.Real("subThickness", PXAs<A>(&A::SubThickness), PXAs<A>(&A::SetSubThickness));
    set.Integer("slideSpacing", PXAs<A>(&A::SliderSteps), PXAs<A>(&A::SetSliderSteps));
    set.Font("font", PXAs<A>(&A::Font), PXAs<A>(&A::SetFont));
    PXEntries::BackColor(set);
    set.Color("scaleBckGndColor", PXAs<A>(&A::ScaleBackColor), PXAs<A>(&A::SetScaleBackColor));
    set.Color("needleColor", PXAs<A>(&A::NeedleColor), PXAs<A>(&A::SetNeedleColor));
    set.Color("scaleColor", PXAs<A>(&A::ScaleColor), PXAs<A>(&A::SetScaleColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
