#pragma once

// The XY chart's model: points whose X comes from the chart's own formula
// and whose Y comes from up to ten curve inputs. The curve inputs are
// passive: they only keep their last value. Each X value adds one point to
// every curve in use, at that X and the curve's last Y. A control input
// takes the texts "clear" and "reset", which delete all points.
//
// Points do not reach the curves when they arrive: the X notification
// queues a row (x, y1 .. yn) in the hand-over, and the periodic refresh
// moves the queued rows into the curves. A curve keeps at most MaxPoints
// points; beyond that its oldest points give way.
//
// Threads: SetValue (the X arrival), the curve inputs' values and the
// control text come on the decoding thread under the channel table's lock;
// they only read atomics and append to the hand-over. Everything else, the
// curves' points included, belongs to the user-interface thread.

#include "models/uPXModel.h"
#include "models/uXYRowQueue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TXYChartModel : public TPXModel
{
public:
    static constexpr int32_t MaxCurves = 10;
    static constexpr int32_t DefaultWidth = 300;
    static constexpr int32_t DefaultHeight = 200;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr TColor DefaultPlotColor = 0x00FFFFFF;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr int32_t MaxUnitLength = 10;
    static constexpr int32_t MaxLineWidth = 50;
    static constexpr int32_t DefaultXSpacing = 5;
    // The points a curve keeps; the oldest give way beyond this. Ten curves
    // of this many points stay well inside memory and still draw within a
    // refresh period.
    static constexpr size_t MaxPoints = 200000;
    // Curve colours 1 to 10 (0x00BBGGRR).
    static const std::array<TColor, MaxCurves> CurveColors;

    // One point; Row numbers the X arrivals, so the points of one arrival
    // share it across the curves.
    struct TXYPoint
    {
        double Row;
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
    // Full horizontal range, the queued rows drawn, then all points deleted.
    void ResetChart();

    // Curves, numbered 1 .. MaxCurves; other numbers read as curve 1.
    int32_t CurveCount() const { return FCurveCount.load(std::memory_order_relaxed); }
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
    // Counts ClearCurves and curve count changes: a view that saw another
    // generation must take all points anew.
    uint64_t Generation() const { return FGeneration; }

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
    int32_t XSpacing() const { return FXSpacing; }
    void SetXSpacing(int32_t n); // below 1 becomes 1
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
        int32_t Axis = 1;
        std::vector<TXYPoint> Points;
    };

    TCurve& Curve(int k);
    const TCurve& Curve(int k) const;
    void DrainPoints();
    void AddRow(std::span<const double> row);
    void TrimCurves();

    std::array<TCurve, MaxCurves> FCurves;
    TAttachedPXModel& FControl;
    std::atomic<int32_t> FCurveCount{1};
    TXYRowQueue FQueue;
    TXYBatch FBatch;
    double FNextRow = 0;
    uint64_t FGeneration = 0;
    double FXMin = 0;
    double FXMax = 20;
    double FXRange = 20;
    int32_t FXSpacing = DefaultXSpacing;
    bool FLineVisible = true;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    TFontSpec FFont;
    TColor FPlotColor = DefaultPlotColor;
};
