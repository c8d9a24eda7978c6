/*
 * Keeps the settings of a chart's axes, with index 0 for the X axis and 1..MaxYAxes for the Y
 * axes. For each axis it holds decimals, fixed-decimal flags, the range with the scale and offset
 * derived from it, the look, and a fixed-interval label source; it also maps each curve
 * (1..MaxChartCurves) to an axis. Setters check the index, store the value and report a kind of
 * change through OnChange. Range changes run ApplyAxes, which rebuilds every Y axis's scale and
 * offset and moves curves off axes that no longer exist. ChartAxisEntries registers the file keys
 * and reaches the axes through the model's TChartAxesHost.
 */
#include "uChartAxes.h"

#include "models/uPXModel.h"
#include "protocol/uConvert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double DefaultYMin = 0;
constexpr double DefaultYMax = 10;
constexpr int32_t DefaultSpacing = 5;
constexpr int32_t DefaultDecimals = 20;
constexpr int32_t AxisFontSize = 8;

TFontSpec DefaultAxisFont()
{
    TFontSpec font;
    font.Name = "default";
    font.Size = AxisFontSize;
    font.Color = DefaultFontColor;
    return font;
}

} // namespace

TChartAxes::TChartAxes()
{
    // Every axis starts at 0..10 with 20 decimals, spacing 5, and each curve on axis 1.
    FDecimals.fill(DefaultDecimals);
    FFixDecimals.fill(false);
    FYMin.fill(DefaultYMin);
    FYMax.fill(DefaultYMax);
    FScale.fill(1);
    FOffset.fill(0);
    FCurveAxis.fill(1);
    for (TAxisLook& look : FLooks) {
        look.LabelFont = DefaultAxisFont();
        look.TitleFont = DefaultAxisFont();
    }
    for (TFixedIntervalChartSource& source : FSources) {
        source.IntervalMode = imDecimal;
        source.IntervalCount = DefaultSpacing;
        source.DefaultExtentMin = DefaultYMin;
        source.DefaultExtentMax = DefaultYMax;
        // Each source formats its labels through FormatAxisLabel of this object, which finds the
        // axis from the source's address.
        source.CustomFormatMethod = [this](const TFixedIntervalChartSource& sender, double value,
                                           double zoomFactor) {
            return FormatAxisLabel(sender, value, zoomFactor);
        };
    }
    // On the default range 0..10 this sets every Y scale to 0.1 and every offset to 0.
    ApplyAxes();
}

void TChartAxes::Changed(TChange change)
{
    // Without a listener, a change is only stored.
    if (OnChange)
        OnChange(change);
}

// ---------------------------------------------------------------------------
// Count and curves

void TChartAxes::SetAxisCount(int32_t n)
{
    // An unchanged count sends no notification. When the count drops, ApplyAxes moves curves from
    // the dropped axes to axis 1, and raising the count again does not move them back.
    n = std::clamp(n, 1, MaxYAxes);
    if (n == FAxisCount)
        return;
    FAxisCount = n;
    ApplyAxes();
    Changed(TChange::Count);
}

int32_t TChartAxes::CurveAxis(int curve) const
{
    // A curve outside 1..MaxChartCurves, or one whose stored axis is now beyond the count, reads
    // as axis 1.
    if (curve < 1 || curve > MaxChartCurves)
        return 1;
    const int32_t axis = FCurveAxis[size_t(curve)];
    return axis >= 1 && axis <= FAxisCount ? axis : 1;
}

void TChartAxes::SetCurveAxis(int curve, int32_t n)
{
    if (curve < 1 || curve > MaxChartCurves)
        return;
    // The axis is checked against the count at the time of the call, so on load the curve
    // assignments must come after the axis count or they collapse to axis 1. The change is
    // notified even when the value is the same.
    FCurveAxis[size_t(curve)] = n >= 1 && n <= FAxisCount ? n : 1;
    Changed(TChange::Curves);
}

void TChartAxes::ApplyAxes()
{
    // Curve assignments outside 1..FAxisCount are reset to axis 1.
    for (int k = 1; k <= MaxChartCurves; ++k)
        if (FCurveAxis[size_t(k)] > FAxisCount || FCurveAxis[size_t(k)] < 1)
            FCurveAxis[size_t(k)] = 1;
    // Every Y axis is recomputed, including those beyond the current count.
    for (int i = 1; i <= MaxYAxes; ++i) {
        // A range of zero (only a file can bring one) gives an endless
        // scale: the axis shows no usable labels, nothing worse.
        const double range = FYMax[size_t(i)] - FYMin[size_t(i)];
        // Example: range 2..12 gives scale 1 / 10 = 0.1 and offset -2 / 10 = -0.2, so ToUnit(7) =
        // 7 × 0.1 - 0.2 = 0.5.
        FScale[size_t(i)] = 1 / range;
        FOffset[size_t(i)] = -FYMin[size_t(i)] / range;
    }
}

// ---------------------------------------------------------------------------
// Decimals

int32_t TChartAxes::Decimals(int axis) const
{
    // An index that ValidAxis rejects reads the default of 20 decimals.
    return ValidAxis(axis) ? FDecimals[size_t(axis)] : DefaultDecimals;
}

void TChartAxes::SetDecimals(int axis, int32_t n)
{
    if (!ValidAxis(axis))
        return;
    // The value is clamped to 0..MaxAxisDecimals, and an unchanged value sends no notification.
    n = std::clamp(n, 0, MaxAxisDecimals);
    if (n == FDecimals[size_t(axis)])
        return;
    FDecimals[size_t(axis)] = n;
    Changed(TChange::Labels);
}

bool TChartAxes::FixDecimals(int axis) const
{
    return ValidAxis(axis) && FFixDecimals[size_t(axis)];
}

void TChartAxes::SetFixDecimals(int axis, bool fixed)
{
    if (!ValidAxis(axis) || fixed == FFixDecimals[size_t(axis)])
        return;
    FFixDecimals[size_t(axis)] = fixed;
    Changed(TChange::Labels);
}

// ---------------------------------------------------------------------------
// Ranges

double TChartAxes::YMin(int axis) const
{
    return ValidY(axis) ? FYMin[size_t(axis)] : DefaultYMin;
}

double TChartAxes::YMax(int axis) const
{
    return ValidY(axis) ? FYMax[size_t(axis)] : DefaultYMax;
}

double TChartAxes::YRange(int axis) const
{
    return YMax(axis) - YMin(axis);
}

void TChartAxes::SetYMin(int axis, double v)
{
    if (!ValidY(axis) || !std::isfinite(v))
        return;
    const size_t i = size_t(axis);
    // The old width is taken before the minimum is written. Example: with 0..10, setting min 15
    // moves max to 15 + 10 = 25, while min 5 leaves max at 10.
    if (FYMax[i] <= v)
        FYMax[i] = v + (FYMax[i] - FYMin[i]);
    FYMin[i] = v;
    RangeChanged(axis);
}

void TChartAxes::SetYMax(int axis, double v)
{
    if (!ValidY(axis) || !std::isfinite(v))
        return;
    const size_t i = size_t(axis);
    // Example: with 0..10, setting max -3 moves min to -3 - 10 = -13.
    if (FYMin[i] >= v)
        FYMin[i] = v - (FYMax[i] - FYMin[i]);
    FYMax[i] = v;
    RangeChanged(axis);
}

void TChartAxes::RangeChanged(int axis)
{
    // The source's default extent follows the range, so the label marks span the new limits.
    TFixedIntervalChartSource& source = FSources[size_t(axis)];
    source.DefaultExtentMin = FYMin[size_t(axis)];
    source.DefaultExtentMax = FYMax[size_t(axis)];
    ApplyAxes();
    Changed(TChange::Range);
}

double TChartAxes::Scale(int axis) const
{
    // An invalid axis gets scale 1 and offset 0, so ToAxis and ToUnit return their input
    // unchanged.
    return ValidY(axis) ? FScale[size_t(axis)] : 1.0;
}

double TChartAxes::Offset(int axis) const
{
    return ValidY(axis) ? FOffset[size_t(axis)] : 0.0;
}

double TChartAxes::ToAxis(int axis, double unit) const
{
    // Inverts ToUnit: with scale 0.1 and offset -0.2, ToAxis(0.5) = (0.5 + 0.2) / 0.1 = 7.
    return (unit - Offset(axis)) / Scale(axis);
}

double TChartAxes::ToUnit(int axis, double value) const
{
    return value * Scale(axis) + Offset(axis);
}

// ---------------------------------------------------------------------------
// Spacing

int32_t TChartAxes::Spacing(int axis) const
{
    // The number of label intervals is stored on the axis's source itself.
    return ValidAxis(axis) ? FSources[size_t(axis)].IntervalCount : DefaultSpacing;
}

void TChartAxes::SetYSpacing(int axis, int32_t n)
{
    // Axes beyond the current count are ignored, so the count must be set before their spacings;
    // spacing is at least 1.
    if (!ValidY(axis) || axis > FAxisCount)
        return;
    FSources[size_t(axis)].IntervalCount = std::max(n, 1);
    Changed(TChange::Range);
}

void TChartAxes::SetXSpacing(int32_t n)
{
    // The X spacing has a lower bound of 1 and no upper bound.
    FSources[0].IntervalCount = std::max(n, 1);
    Changed(TChange::Range);
}

void TChartAxes::SetXExtent(double min, double max)
{
    // The extent is taken without checks on its order or finiteness.
    FSources[0].DefaultExtentMin = min;
    FSources[0].DefaultExtentMax = max;
    Changed(TChange::Range);
}

// ---------------------------------------------------------------------------
// Look

const TAxisLook& TChartAxes::Look(int axis) const
{
    // An invalid index gets the X axis's look.
    return FLooks[size_t(ValidAxis(axis) ? axis : 0)];
}

void TChartAxes::SetAxisTitle(int axis, const std::string& text)
{
    if (!ValidAxis(axis))
        return;
    FLooks[size_t(axis)].Title = text;
    Changed(TChange::Look);
}

void TChartAxes::SetAxisTitleVisible(int axis, bool visible)
{
    if (!ValidAxis(axis))
        return;
    FLooks[size_t(axis)].TitleVisible = visible;
    Changed(TChange::Look);
}

void TChartAxes::SetAxisLeft(int axis, bool left)
{
    // Only a Y axis can be placed on the left.
    if (!ValidY(axis))
        return;
    FLooks[size_t(axis)].Left = left;
    Changed(TChange::Look);
}

void TChartAxes::SetAxisColor(int axis, TColor color)
{
    if (!ValidAxis(axis))
        return;
    FLooks[size_t(axis)].Color = color;
    Changed(TChange::Look);
}

void TChartAxes::SetAxisLabelFont(int axis, const TFontSpec& font)
{
    if (!ValidAxis(axis))
        return;
    FLooks[size_t(axis)].LabelFont = font;
    Changed(TChange::Look);
}

void TChartAxes::SetAxisTitleFont(int axis, const TFontSpec& font)
{
    if (!ValidAxis(axis))
        return;
    FLooks[size_t(axis)].TitleFont = font;
    Changed(TChange::Look);
}

// ---------------------------------------------------------------------------
// Labels

TFixedIntervalChartSource& TChartAxes::Source(int axis)
{
    return FSources[size_t(ValidAxis(axis) ? axis : 0)];
}

const TFixedIntervalChartSource& TChartAxes::Source(int axis) const
{
    return FSources[size_t(ValidAxis(axis) ? axis : 0)];
}

int TChartAxes::AxisOfSource(const TFixedIntervalChartSource& sender) const
{
    // Sources are matched by address; a Y source beyond the count gives -1, and its labels come
    // out empty.
    if (&sender == &FSources[0])
        return 0;
    for (int i = 1; i <= FAxisCount; ++i)
        if (&sender == &FSources[size_t(i)])
            return i;
    return -1;
}

std::string TChartAxes::FormatAxisLabel(const TFixedIntervalChartSource& sender, double value,
                                        double zoomFactor) const
{
    const int axis = AxisOfSource(sender);
    if (axis < 0)
        return {};
    // The zoom adds DecimalExponent(zoomFactor) decimals when that is positive, and none
    // otherwise.
    const int extra = std::max(DecimalExponent(zoomFactor), 0);
    std::string text;
    // A value that has no float text gives an empty label.
    if (!TryFloatToText(value, text))
        return {};
    return FormatDecimals(text, FDecimals[size_t(axis)] + extra, FFixDecimals[size_t(axis)]);
}

// ---------------------------------------------------------------------------
// File entries

namespace ChartAxisEntries {

namespace {

TChartAxes& Axes(TPXModel& e)
{
    // The reference dynamic_cast throws std::bad_cast if the model is not a TChartAxesHost.
    return dynamic_cast<TChartAxesHost&>(e).ChartAxes();
}

std::string Key(const char* head, int n, const char* tail)
{
    // Example: Key("axis", 2, "YMin") gives "axis2YMin".
    return head + std::to_string(n) + tail;
}

} // namespace

void XTitle(TFLSetOf<TPXModel>& set)
{
    // The X entries always work on axis 0.
    set.String(
        "xAxisTitle", [](TPXModel& e) { return Axes(e).Look(0).Title; },
        [](TPXModel& e, const std::string& v) { Axes(e).SetAxisTitle(0, v); });
    set.Bool(
        "showXAchsLabel", [](TPXModel& e) { return Axes(e).Look(0).TitleVisible; },
        [](TPXModel& e, bool v) { Axes(e).SetAxisTitleVisible(0, v); });
}

void XDecimals(TFLSetOf<TPXModel>& set)
{
    set.Integer(
        "axisXDecimal", [](TPXModel& e) { return Axes(e).Decimals(0); },
        [](TPXModel& e, int32_t v) { Axes(e).SetDecimals(0, v); });
    set.Bool(
        "axisXFixDecimal", [](TPXModel& e) { return Axes(e).FixDecimals(0); },
        [](TPXModel& e, bool v) { Axes(e).SetFixDecimals(0, v); });
}

void XLook(TFLSetOf<TPXModel>& set)
{
    set.Color(
        "xAxisColor", [](TPXModel& e) { return Axes(e).Look(0).Color; },
        [](TPXModel& e, TColor v) { Axes(e).SetAxisColor(0, v); });
    set.Font(
        "xAxisLabelFont", [](TPXModel& e) { return Axes(e).Look(0).LabelFont; },
        [](TPXModel& e, const TFontSpec& v) { Axes(e).SetAxisLabelFont(0, v); });
    set.Font(
        "xAxisTitleFont", [](TPXModel& e) { return Axes(e).Look(0).TitleFont; },
        [](TPXModel& e, const TFontSpec& v) { Axes(e).SetAxisTitleFont(0, v); });
}

void YAxes(TFLSetOf<TPXModel>& set)
{
    // The count's getter runs right before the blocks are written and
    // decides which of them are.
    auto family = std::make_shared<std::vector<TFLEintrag*>>();
    // The count entry is registered before the numbered blocks, and the setters check indices
    // against the count: SetYSpacing drops axes beyond it and SetCurveAxis collapses to 1.
    set.Integer(
        "axisQty",
        [family](TPXModel& e) {
            const int32_t n = Axes(e).AxisCount();
            TFLSet::ActivateFamily(*family, n);
            return n;
        },
        [](TPXModel& e, int32_t v) { Axes(e).SetAxisCount(v); });
    // Each Y axis adds 11 numbered entries to the family, with first set only for axis 1. Their
    // accessors take the index i passed in by the set.
    for (int n = 1; n <= MaxYAxes; ++n) {
        const bool first = n == 1;
        family->push_back(
            &set.String(
                    Key("axis", n, "Titel"),
                    [](TPXModel& e, int i) { return Axes(e).Look(i).Title; },
                    [](TPXModel& e, int i, const std::string& v) { Axes(e).SetAxisTitle(i, v); })
                 .Numbered(n, first));
        family->push_back(
            &set.Bool(
                    Key("axis", n, "ShowLabel"),
                    [](TPXModel& e, int i) { return Axes(e).Look(i).TitleVisible; },
                    [](TPXModel& e, int i, bool v) { Axes(e).SetAxisTitleVisible(i, v); })
                 .Numbered(n, first));
        family->push_back(&set.Bool(
                                  Key("axis", n, "Left"),
                                  [](TPXModel& e, int i) { return Axes(e).Look(i).Left; },
                                  [](TPXModel& e, int i, bool v) { Axes(e).SetAxisLeft(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Real(
                                  Key("axis", n, "YMin"),
                                  [](TPXModel& e, int i) { return Axes(e).YMin(i); },
                                  [](TPXModel& e, int i, double v) { Axes(e).SetYMin(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Real(
                                  Key("axis", n, "YMax"),
                                  [](TPXModel& e, int i) { return Axes(e).YMax(i); },
                                  [](TPXModel& e, int i, double v) { Axes(e).SetYMax(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Integer(
                                  Key("axis", n, "YSpacing"),
                                  [](TPXModel& e, int i) { return Axes(e).Spacing(i); },
                                  [](TPXModel& e, int i, int32_t v) { Axes(e).SetYSpacing(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Integer(
                                  Key("axis", n, "Decimal"),
                                  [](TPXModel& e, int i) { return Axes(e).Decimals(i); },
                                  [](TPXModel& e, int i, int32_t v) { Axes(e).SetDecimals(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Bool(
                                  Key("axis", n, "FixDecimal"),
                                  [](TPXModel& e, int i) { return Axes(e).FixDecimals(i); },
                                  [](TPXModel& e, int i, bool v) { Axes(e).SetFixDecimals(i, v); })
                               .Numbered(n, first));
        family->push_back(&set.Color(
                                  Key("axis", n, "color"),
                                  [](TPXModel& e, int i) { return Axes(e).Look(i).Color; },
                                  [](TPXModel& e, int i, TColor v) { Axes(e).SetAxisColor(i, v); })
                               .Numbered(n, first));
        family->push_back(
            &set.Font(
                    Key("axis", n, "ScaleFont"),
                    [](TPXModel& e, int i) { return Axes(e).Look(i).LabelFont; },
                    [](TPXModel& e, int i, const TFontSpec& v) { Axes(e).SetAxisLabelFont(i, v); })
                 .Numbered(n, first));
        family->push_back(
            &set.Font(
                    Key("axis", n, "TitelFont"),
                    [](TPXModel& e, int i) { return Axes(e).Look(i).TitleFont; },
                    [](TPXModel& e, int i, const TFontSpec& v) { Axes(e).SetAxisTitleFont(i, v); })
                 .Numbered(n, first));
    }
}

// The curve entries go back to the caller instead of into a family; each one checks its axis
// against the count when it is set.
std::vector<TFLEintrag*> CurveAxes(TFLSetOf<TPXModel>& set)
{
    std::vector<TFLEintrag*> entries;
    for (int n = 1; n <= MaxChartCurves; ++n)
        entries.push_back(&set.Integer(
                                  Key("curve", n, "axis"),
                                  [](TPXModel& e, int k) { return Axes(e).CurveAxis(k); },
                                  [](TPXModel& e, int k, int32_t v) { Axes(e).SetCurveAxis(k, v); })
                               .Numbered(n, n == 1));
    return entries;
}

} // namespace ChartAxisEntries

// Example: name "Temp" and unit "V", both shown, give "Temp in V". The unit alone gives " in V"
// with a leading space, and an empty unit adds nothing.
QString ChartCaptionText(const QString& name, bool showName, bool showUnit, const QString& unit)
{
    QString text;
    if (showName)
        text = name;
    if (showUnit && !unit.isEmpty())
        text += QStringLiteral(" in ") + unit;
    return text;
}
