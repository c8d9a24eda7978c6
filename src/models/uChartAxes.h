#pragma once

// The axis scheme both charts share: one horizontal axis (index 0) and one to
// six value axes (1..6) over a single plot area. Each value axis maps its own
// range [YMin, YMax] linearly onto the plot height [0, 1], so curves on
// different axes overlay each other; the tick labels of every axis come from
// a TFixedIntervalChartSource and are cut to the axis' decimals.
//
// TChartAxes holds these settings with their setters, the curves' axis
// numbers, and the project-file entries and label texts that follow from
// them. The chart widget draws from it. User-interface thread only.

#include "models/uFixedIntervalChartSource.h"
#include "persistence/uFileLoader.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPXModel;

inline constexpr int MaxYAxes = 6;
inline constexpr int MaxChartCurves = 10;
inline constexpr int32_t MaxAxisDecimals = 20;
inline constexpr TColor ChartGridColor = 0x00808080;  // RGB 128, 128, 128
inline constexpr TColor ChartOuterColor = 0x00F0F0F0; // RGB 240, 240, 240
inline constexpr TColor ChartPlotColor = 0x00FFFFFF;  // white
inline constexpr TColor ChartAxisDefaultColor = 0;    // black

// A chart's caption line: its name, then " in " and the unit, each part only
// when shown (the unit only when there is one).
QString ChartCaptionText(const QString& name, bool showName, bool showUnit, const QString& unit);

// A point of a curve.
struct TChartPoint
{
    double X = 0;
    double Y = 0;
};

// The settings of one axis that live beside the range: title, placement,
// colour and fonts.
struct TAxisLook
{
    std::string Title;
    bool TitleVisible = false;
    bool Left = true; // value axes only: left of the plot, else right
    TColor Color = ChartAxisDefaultColor;
    TFontSpec LabelFont;
    TFontSpec TitleFont;
};

class TChartAxes
{
public:
    // What a setter changed, for the chart widget.
    enum class TChange
    {
        Range,  // ranges, transforms or label sources
        Look,   // titles, colours, fonts, placement
        Count,  // the number of value axes (and with it the curves' axes)
        Labels, // decimals: the labels must be made anew
        Curves  // a curve moved to another axis
    };

    TChartAxes();
    // The label sources call back into their axes: the axes stay where they are.
    TChartAxes(const TChartAxes&) = delete;
    TChartAxes& operator=(const TChartAxes&) = delete;

    // Called after every change that a setter made.
    std::function<void(TChange)> OnChange;

    int32_t AxisCount() const { return FAxisCount; }
    // Clamped to 1..6; curves on axes beyond the count move to axis 1.
    void SetAxisCount(int32_t n);

    // Axis 0..6; other numbers read defaults and set nothing.
    int32_t Decimals(int axis) const;
    void SetDecimals(int axis, int32_t n); // clamped to 0..20
    bool FixDecimals(int axis) const;
    void SetFixDecimals(int axis, bool fixed);

    // Value axes 1..6.
    double YMin(int axis) const;
    double YMax(int axis) const;
    double YRange(int axis) const;
    // The other bound moves along when the new one passes it, so the range
    // keeps its width; endless and not-a-number values are ignored.
    void SetYMin(int axis, double v);
    void SetYMax(int axis, double v);
    // The linear transform of axis i onto [0, 1]: y' = y * Scale + Offset.
    double Scale(int axis) const;
    double Offset(int axis) const;
    // A plot height in [0, 1] in the units of axis i, and back.
    double ToAxis(int axis, double unit) const;
    double ToUnit(int axis, double value) const;

    // Interval count of axis 0..6 (its label source's), at least 1. The value
    // axes' setter ignores axes beyond the count; the horizontal axis is the
    // owner's (Parts of the charts), through SetXSpacing.
    int32_t Spacing(int axis) const;
    void SetYSpacing(int axis, int32_t n);
    void SetXSpacing(int32_t n);
    // The default extent of the horizontal axis' labels.
    void SetXExtent(double min, double max);

    const TAxisLook& Look(int axis) const;
    void SetAxisTitle(int axis, const std::string& text);
    void SetAxisTitleVisible(int axis, bool visible);
    void SetAxisLeft(int axis, bool left);
    void SetAxisColor(int axis, TColor color);
    void SetAxisLabelFont(int axis, const TFontSpec& font);
    void SetAxisTitleFont(int axis, const TFontSpec& font);

    // Curves 1..10: their value axis 1..AxisCount.
    int32_t CurveAxis(int curve) const;
    void SetCurveAxis(int curve, int32_t n); // beyond the count: axis 1

    // Moves curves off axes beyond the count and recomputes the transforms.
    void ApplyAxes();

    // The label source of axis 0..6 (0 is the horizontal axis').
    TFixedIntervalChartSource& Source(int axis);
    const TFixedIntervalChartSource& Source(int axis) const;
    // The axis whose source `sender` is, or -1.
    int AxisOfSource(const TFixedIntervalChartSource& sender) const;
    // The label text of a tick of `sender`'s axis: the shortest number text,
    // cut (or padded) to the axis' decimals plus one per tenfold zoom.
    std::string FormatAxisLabel(const TFixedIntervalChartSource& sender, double value,
                                double zoomFactor) const;

private:
    bool ValidAxis(int axis) const { return axis >= 0 && axis <= MaxYAxes; }
    bool ValidY(int axis) const { return axis >= 1 && axis <= MaxYAxes; }
    void Changed(TChange change);
    void RangeChanged(int axis);

    int32_t FAxisCount = 1;
    std::array<int32_t, MaxYAxes + 1> FDecimals;
    std::array<bool, MaxYAxes + 1> FFixDecimals;
    std::array<double, MaxYAxes + 1> FYMin;
    std::array<double, MaxYAxes + 1> FYMax;
    std::array<double, MaxYAxes + 1> FScale;
    std::array<double, MaxYAxes + 1> FOffset;
    std::array<TAxisLook, MaxYAxes + 1> FLooks;
    std::array<TFixedIntervalChartSource, MaxYAxes + 1> FSources;
    std::array<int32_t, MaxChartCurves + 1> FCurveAxis;
};

// A model that shows a chart with these axes; the shared property rows and
// file entries reach the axes through it.
class TChartAxesHost
{
public:
    virtual ~TChartAxesHost() = default;
    virtual TChartAxes& ChartAxes() = 0;
    virtual const TChartAxes& ChartAxes() const = 0;
};

// The file entries of the axes, each group appended at the place the
// chart's set gives it. Numbered families are marked with their number; the
// "axisQty" getter activates the blocks of axes 1..AxisCount.
namespace ChartAxisEntries {
// "xAxisTitle", "showXAchsLabel"
void XTitle(TFLSetOf<TPXModel>& set);
// "axisXDecimal", "axisXFixDecimal"
void XDecimals(TFLSetOf<TPXModel>& set);
// "xAxisColor", "xAxisLabelFont", "xAxisTitleFont"
void XLook(TFLSetOf<TPXModel>& set);
// "axisQty", then eleven keys per value axis: "axis<n>Titel", "axis<n>ShowLabel",
// "axis<n>Left", "axis<n>YMin", "axis<n>YMax", "axis<n>YSpacing",
// "axis<n>Decimal", "axis<n>FixDecimal", "axis<n>color", "axis<n>ScaleFont",
// "axis<n>TitelFont".
void YAxes(TFLSetOf<TPXModel>& set);
// "curve<n>axis" for curves 1..10; the caller's curve count activates them.
std::vector<TFLEintrag*> CurveAxes(TFLSetOf<TPXModel>& set);
} // namespace ChartAxisEntries
