/*
 * Implements the bar graph model: the split of a bar's length into equal steps with gaps, the
 * mappings between values, fill positions and pointer positions, the caption and end-mark texts,
 * the setters and the file entries. The constructor attaches a second model that carries the
 * output channel's formula and last sent value, and SendValue stores into it through TakeAndSend.
 * Setters store a clamped value and tell the view which aspect changed. The scale limits also pass
 * through ScaleChanged, so the bar moves to its value on the new scale at once. RestPos reads the
 * output's value in mode output and the own value otherwise.
 */
#include "uBarGraphModel.h"

#include "models/uNumericDispModel.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Steps

TBarSteps TBarSteps::Of(int32_t length, int32_t count, int32_t gap)
{
    // Count is raised to at least 1, so the division below never divides by zero, and a negative
    // gap counts as 0. Example: length 100, 10 steps, gap 2 leaves room 100 - 9 × 2 = 82, so Step
    // 8 and Extra 2; the first two steps get 9 pixels, and 2 × 9 + 8 × 8 = 82.
    TBarSteps s;
    s.Count = std::max(count, 1);
    s.Gap = std::max(gap, 0);
    // What the gaps leave; 64 bits, so that a thousand wide gaps cannot wrap.
    const int64_t room = int64_t(std::max(length, 0)) - int64_t(s.Count - 1) * s.Gap;
    // Example: length 10, 10 steps, gap 2 gives room 10 - 18 = -8, so Step and Extra stay 0 and
    // every step has no length.
    if (room <= 0)
        return s;
    s.Step = int32_t(room / s.Count);
    s.Extra = int32_t(room % s.Count);
    return s;
}

// ---------------------------------------------------------------------------

TBarGraphModel::TBarGraphModel() : FOutput(Attach(std::make_unique<TAttachedPXModel>(*this)))
{
    // The own formula is a number input polled by the periodic refresh.
    TypeCode = tcBarGraph;
    ClassTag = "PXBarGraph";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;

    // The attached output is a number output and is not polled, so its value changes only through
    // SendValue.
    FOutput.ClassTag = "PXBarGraphOut";
    FOutput.IoKind = ioOut;
    FOutput.RefreshByTimer = false;
    FOutput.IsNumber = true;

    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TBarGraphModel::Reset()
{
    // Only the own value goes back to 0; the output's last sent value is kept.
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

TColor TBarGraphModel::StateColor() const
{
    return InOutStateColor(FMode, FOutput);
}

// ---------------------------------------------------------------------------
// Values and positions

double TBarGraphModel::ValueToPos(double value) const
{
    // Example on 0..100: 25 gives 0.25, and 150 is pinned to 1. With the limits swapped (min 100,
    // max 0), 25 gives (25 - 100) / -100 = 0.75, so the bar fills from the other end.
    const double range = FMaxScale - FMinScale;
    if (range == 0)
        return 0.0;
    const double pos = (value - FMinScale) / range;
    // Not a number fails every comparison; it leaves the bar empty.
    if (std::isnan(pos))
        return 0.0;
    return std::clamp(pos, 0.0, 1.0);
}

double TBarGraphModel::PosToValue(double pos) const
{
    // No clamping here; within 0..1 it inverts ValueToPos, e.g. 0.25 on 0..100 gives 25.
    return FMinScale + (FMaxScale - FMinScale) * pos;
}

double TBarGraphModel::RestPos() const
{
    return ValueToPos(FMode == ModeOut ? OutValue() : Value.load(std::memory_order_relaxed));
}

double TBarGraphModel::PointerPos(double along, int32_t length) const
{
    // FStepQty is at least 1 through SetStepQty, so the division cannot be by zero. Example: 37
    // pixels along a 100-pixel bar with 10 steps gives 0.37 × 10 = 3.7, rounded to 4, so a fill of
    // 0.4.
    if (length <= 0 || std::isnan(along))
        return 0.0;
    const double pos = std::clamp(along / length, 0.0, 1.0);
    return double(std::lround(FStepQty * pos)) / FStepQty;
}

int32_t TBarGraphModel::LitSteps(double pos, int32_t count)
{
    // Example with 10 steps: fill 0.25 gives 2.5 and lights 2; fill 0.35 gives 3.5 and lights 4.
    if (std::isnan(pos) || count <= 0)
        return 0;
    // The rounding mode is the default one: to nearest, halves to even.
    return int32_t(std::nearbyint(std::clamp(pos, 0.0, 1.0) * count));
}

TBarGraphModel::TSendResult TBarGraphModel::SendValue(double value)
{
    // In mode output the bar rests at the value taken.
    return TakeAndSend(FOutput, value);
}

// ---------------------------------------------------------------------------
// Texts

QString TBarGraphModel::CaptionText() const
{
    return PXJoinCaption(Name(), FShowName, Source(), FShowSource, " =", " =");
}

QString TBarGraphModel::MarkText(double value) const
{
    // A value without number text gives an empty mark, so the unit never stands alone.
    QString text;
    if (!PXNumberText(value, MarkDecimals, false, text))
        return {};
    // The unit follows the digits with no space between them.
    if (FShowUnit && !FUnitText.isEmpty())
        text += FUnitText;
    return text;
}

// ---------------------------------------------------------------------------
// Accessors. Options that change which texts are shown and where the bar
// goes tell the view as a caption change; what only changes the bar's
// picture as a change of its look.

void TBarGraphModel::SetOutSource(const QString& source)
{
    // The formula is stored on the attached output, but the change is reported through this
    // model's own SourceChanged.
    FOutput.SetSource(source);
    SourceChanged();
}

void TBarGraphModel::SetUnitText(const QString& unit)
{
    // The unit is cut to MaxUnitLength (10) characters.
    FUnitText = PXCutText(unit, MaxUnitLength);
    Notify(TPXAspect::Caption);
}

void TBarGraphModel::SetShowName(bool show)
{
    FShowName = show;
    Notify(TPXAspect::Caption);
}

void TBarGraphModel::SetShowSource(bool show)
{
    FShowSource = show;
    Notify(TPXAspect::Caption);
}

void TBarGraphModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    Notify(TPXAspect::Caption);
}

void TBarGraphModel::SetShowMarks(bool show)
{
    FShowMarks = show;
    Notify(TPXAspect::Caption);
}

void TBarGraphModel::SetMode(int32_t mode)
{
    // Any value outside 0..2 falls back to input, and the change is announced as a change of kind.
    FMode = (mode >= ModeIn && mode <= ModeInOut) ? mode : ModeIn;
    Notify(TPXAspect::Kind);
}

void TBarGraphModel::SetVertical(bool vertical)
{
    // Unlike the other setters, an unchanged orientation sends no notification.
    if (vertical == FVertical)
        return;
    FVertical = vertical;
    Notify(TPXAspect::Kind);
}

void TBarGraphModel::ScaleChanged()
{
    Notify(TPXAspect::Caption);
    // The bar shows the value it holds on the new scale at once.
    SetValue(Value.load(std::memory_order_relaxed));
    // Refresh runs after the caption notification and the re-set value, so the view redraws with
    // the new limits.
    Refresh();
}

void TBarGraphModel::SetMinScale(double value)
{
    // The limits are not ordered against each other: min above max turns the bar around, and equal
    // limits leave it empty.
    if (!std::isfinite(value))
        return;
    FMinScale = value;
    ScaleChanged();
}

void TBarGraphModel::SetMaxScale(double value)
{
    if (!std::isfinite(value))
        return;
    FMaxScale = value;
    ScaleChanged();
}

void TBarGraphModel::SetStepQty(int32_t qty)
{
    // Example: 0 becomes 1 and 5000 becomes MaxStepQty (1000).
    FStepQty = std::clamp(qty, 1, MaxStepQty);
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetStepClearance(int32_t clearance)
{
    FStepClearance = std::clamp(clearance, 0, MaxClearance);
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetClearanceX(int32_t clearance)
{
    FClearanceX = std::clamp(clearance, 0, MaxClearance);
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetClearanceY(int32_t clearance)
{
    FClearanceY = std::clamp(clearance, 0, MaxClearance);
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetEffectA(bool on)
{
    FEffectA = on;
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetEffectB(bool on)
{
    FEffectB = on;
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetBarBackColor(TColor color)
{
    FBarBackColor = color;
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetLightColor(TColor color)
{
    FLightColor = color;
    Notify(TPXAspect::Look);
}

void TBarGraphModel::SetDarkColor(TColor color)
{
    FDarkColor = color;
    Notify(TPXAspect::Look);
}

// ---------------------------------------------------------------------------

void TBarGraphModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using B = TBarGraphModel;
    // The entries are registered in this order under these keys.
    PXEntries::Name(set);
    PXEntries::Source(set, "inSource");
    PXTextEntry<B>(set, "outSource", &B::OutSource, &B::SetOutSource);
    PXTextEntry<B>(set, "unit", &B::UnitText, &B::SetUnitText);
    set.Bool("showName", PXAs<B>(&B::ShowName), PXAs<B>(&B::SetShowName));
    set.Bool("showSource", PXAs<B>(&B::ShowSource), PXAs<B>(&B::SetShowSource));
    set.Bool("showUnit", PXAs<B>(&B::ShowUnit), PXAs<B>(&B::SetShowUnit));
    // The list index is the stored mode, so "in", "out" and "inOut" match ModeIn, ModeOut and
    // ModeInOut.
    set.Enum("mode", {"in", "out", "inOut"}, PXAs<B>(&B::Mode), PXAs<B>(&B::SetMode));
    // Only 1 reads as vertical; any other stored number loads as horizontal.
    set.Enum("orientation", {"horz", "vert"}, PXAs<B>([](B& b) { return b.Vertical() ? 1 : 0; }),
             PXAs<B>([](B& b, int32_t v) { b.SetVertical(v == 1); }));
    set.Bool("showMarks", PXAs<B>(&B::ShowMarks), PXAs<B>(&B::SetShowMarks));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Real("minScale", PXAs<B>(&B::MinScale), PXAs<B>(&B::SetMinScale));
    set.Real("maxScale", PXAs<B>(&B::MaxScale), PXAs<B>(&B::SetMaxScale));
    set.Integer("stepQty", PXAs<B>(&B::StepQty), PXAs<B>(&B::SetStepQty));
    set.Integer("stepClearance", PXAs<B>(&B::StepClearance), PXAs<B>(&B::SetStepClearance));
    set.IntXY("clearance", PXAs<B>(&B::ClearanceX), PXAs<B>(&B::SetClearanceX),
              PXAs<B>(&B::ClearanceY), PXAs<B>(&B::SetClearanceY));
    set.Bool("effectA", PXAs<B>(&B::EffectA), PXAs<B>(&B::SetEffectA));
    set.Bool("effectB", PXAs<B>(&B::EffectB), PXAs<B>(&B::SetEffectB));
    PXEntries::BackColor(set);
    set.Color("scaleBckGndColor", PXAs<B>(&B::BarBackColor), PXAs<B>(&B::SetBarBackColor));
    set.Color("lightColor", PXAs<B>(&B::LightColor), PXAs<B>(&B::SetLightColor));
    set.Color("darkColor", PXAs<B>(&B::DarkColor), PXAs<B>(&B::SetDarkColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
