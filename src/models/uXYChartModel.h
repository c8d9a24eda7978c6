#pragma once

// The XY chart's model: points whose X comes from the chart's own formula
// and whose Y comes from up to ten curve inputs. The curve inputs are
// passive: they only keep their last value. Each X value adds one point to
// every curve in use, at that X and the curve's last Y. A control input
// takes the texts "clear" and "reset", which delete all points.
//
// Points do not reach the curves when they arrive: the X notification
// queues a row (x, y1 .. yn) in the hand-over, and the periodic refresh
// moves the queued rows into the curves. The chart keeps about
// MaxChartPoints points, shared by the curves in use: a curve keeps at
// least its newest CurveLimit() points, and its oldest give way in chunks of
// an eighth of that.
// Axes, tick labels and the curves' value axes are those of TChartAxes,
// with the horizontal axis as axis 0.
//
// Threads: SetValue (the X arrival), the curve inputs' values and the
// control text come on the decoding thread under the channel table's lock;
// they only read atomics and append to the hand-over. Everything else, the
// curves' points included, belongs to the user-interface thread.

#include "models/uChartAxes.h"
#include "models/uPXModel.h"
#include "models/uXYRowQueue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TXYChartModel : public TPXModel, public TChartAxesHost
{
public:
    static constexpr int32_t MaxCurves = MaxChartCurves;
    static constexpr int32_t DefaultWidth = 300;
    static constexpr int32_t DefaultHeight = 200;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr TColor DefaultPlotColor = 0x00FFFFFF;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr int32_t MaxUnitLength = 10;
    static constexpr int32_t MaxLineWidth = 50;
    // The points of all curves together, and so the rows that may wait in
    // the hand-over. Drawing costs about a microsecond per point, so this
    // many still draw well within a refresh period (see the benchmark).
    static constexpr size_t MaxChartPoints = 100000;
    // Curve colours 1 to 10 (0x00BBGGRR).
    static const std::array<TColor, MaxCurves> CurveColors;

    struct TXYPoint
    {
        double X;
        double Y;
    };

    TXYChartModel();

    // The X arrival: queues one row for the curves in use.
    void SetValue(double x) override;
    // Moves the queued rows into the curves (DrainPoints).
    void Refresh() override;
    // "Werte löschen": afterwards all curves are empty.
    void Reset() override;

    // What the control input received; decoding thread.
    void HandleControlText(const std::string& text);
    // Whether `text` starts with the lower-case `pattern`, folding A-Z only.
    static bool MatchesCommand(std::string_view text, std::string_view pattern);
    // Deletes the points of all ten curves; user-interface thread.
    void ClearCurves();

    // Curves, numbered 1 .. MaxCurves; other numbers read as curve 1.
    int32_t CurveCount() const { return FCurveCount.load(std::memory_order_relaxed); }
    // The newest points a curve keeps: its share of MaxChartPoints. Trimming
    // waits for an eighth more, so that the view takes all points anew only
    // now and then.
    size_t CurveLimit() const { return MaxChartPoints / size_t(CurveCount()); }
    size_t TrimChunk() const { return CurveLimit() / 8; }
    void SetCurveCount(int32_t n); // clamped to 1 .. MaxCurves
    TAttachedPXModel& CurveInput(int k) const;
    QString CurveSource(int k) const;
    void SetCurveSource(int k, const QString& source);
    TColor CurveColor(int k) const;
    void SetCurveColor(int k, TColor color);
    int32_t CurveStrength(int k) const;
    void SetCurveStrength(int k, int32_t width); // clamped to 1 .. MaxLineWidth
    // The Y axis of curve k: 1 when it names no axis in use.
    int32_t CurveAxis(int k) const;
    void SetCurveAxis(int k, int32_t axis);
    const std::vector<TXYPoint>& Points(int k) const;
    // Counts clears, trims and curve count changes: a view that saw another
    // generation must take all points anew; otherwise the points it lacks
    // are the last ones.
    uint64_t Generation() const { return FGeneration; }
    // Counts the requests to show the full horizontal range again ("reset",
    // "Werte löschen"): a view that saw another count drops its zoom.
    uint64_t FullRangeRequests() const { return FFullRangeRequests; }

    TAttachedPXModel& ControlInput() const { return FControl; }
    QString ControlSource() const { return FControl.Source(); }
    void SetControlSource(const QString& source);

    // Horizontal range; a bound that reaches the other moves it along, so
    // the range keeps its width. Endless or not-a-number values are ignored.
    double XMin() const { return FXMin; }
    double XMax() const { return FXMax; }
    double XRange() const { return FXRange; }
    void SetXMin(double v);
    void SetXMax(double v);
    void SetXRange(double min, double max);
    // The horizontal axis' interval count; below 1 becomes 1.
    int32_t XSpacing() const { return FAxes.Spacing(0); }
    void SetXSpacing(int32_t n);
    // Lines between the points, or the markers only.
    bool LineVisible() const { return FLineVisible; }
    void SetLineVisible(bool visible);

    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to MaxUnitLength characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);
    TColor PlotColor() const { return FPlotColor; }
    void SetPlotColor(TColor color);

    // The caption line ("name in unit") and whether it is shown.
    QString CaptionText() const;
    bool CaptionShown() const { return FShowName || FShowUnit; }

    // Rows (points per curve) the hand-over could not take since the last
    // clear; shown on the chart so that no point vanishes without trace.
    uint64_t DroppedPoints() const { return FQueue.Dropped(); }
    // Rows waiting for the next refresh.
    size_t QueuedRows() const { return FQueue.Queued(); }

    TChartAxes& ChartAxes() override { return FAxes; }
    const TChartAxes& ChartAxes() const override { return FAxes; }

    // "PXXYCHART".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

protected:
    TColor StateColor() const override;

private:
    struct TCurve
    {
        TAttachedPXModel* Input = nullptr;
        TColor Color = 0;
        int32_t Strength = 1;
        std::vector<TXYPoint> Points;
    };

    TCurve& Curve(int k);
    const TCurve& Curve(int k) const;
    void DrainPoints();
    void AddRow(std::span<const double> row);
    void ShowFullRange();
    void TrimCurves();

    std::array<TCurve, MaxCurves> FCurves;
    TAttachedPXModel& FControl;
    std::atomic<int32_t> FCurveCount{1};
    TXYRowQueue FQueue;
    TXYBatch FBatch;
    uint64_t FGeneration = 0;
    uint64_t FFullRangeRequests = 0;
    TChartAxes FAxes;
    double FXMin = 0;
    double FXMax = 20;
    double FXRange = 20;
    bool FLineVisible = true;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    TFontSpec FFont;
    TColor FPlotColor = DefaultPlotColor;
};
