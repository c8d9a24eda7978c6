#pragma once

// The time chart's model: up to ten curves of numbers against time. A
// sampling thread takes the last value of every curve input at the sample
// period (sample and hold) and queues the rows; the periodic refresh moves
// the queued rows into the curves and scrolls the time window, which jumps
// forward by one whole width when the time passes its right edge (and stays
// put while the user looks at a zoomed view). The control input takes the
// texts "clear" and "reset".
//
// Threads: SampleTick runs on the sampler thread; the inputs' values and
// HandleControlText arrive on the decoding thread. The values the sampler
// reads and writes are atomic; the queue hands the rows over; a control text
// only leaves a request, carried out on the user-interface thread before the
// next refresh (or at once when the view posts it). Everything else runs on
// the user-interface thread.

#include "models/uChartAxes.h"
#include "models/uCompareTimer.h"
#include "models/uDateTimeChartSource.h"
#include "models/uPXModel.h"
#include "protocol/uRowQueue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTimeChartModel : public TPXModel, public TChartAxesHost
{
public:
    static constexpr int32_t DefaultWidth = 300;
    static constexpr int32_t DefaultHeight = 200;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr int32_t DefaultFontSize = 8;
    static constexpr int32_t MaxUnitLength = 10;
    static constexpr double MinSamplePeriod = 0.01;
    static constexpr double MaxSamplePeriod = 60;
    static constexpr int32_t MaxLineWidth = 50;
    // A curve never holds more after a refresh; past it the oldest
    // TrimPoints go at once.
    static constexpr size_t MaxCurvePoints = 100000;
    static constexpr size_t TrimPoints = 5000;
    static constexpr std::array<TColor, MaxChartCurves> DefaultCurveColors{
        0x001C46F0, 0x00926221, 0x000F8815, 0x004E34A7, 0x0005CCFE,
        0x00000040, 0x006A6A6A, 0x008000FF, 0x00FF8000, 0x00FFFF00};

    struct TCurve
    {
        std::vector<TChartPoint> Points;
        // Counts the times the points were cleared or trimmed: a view that
        // saw another generation shows them anew, else it only appends.
        uint64_t Generation = 0;
        TColor Color = 0;
        int32_t Strength = 1;
    };

    // The sampler's clock and sleep may be injected (tests); the date-time
    // clock too, through Now.
    explicit TTimeChartModel(TCompareTimer::TClock tickClock = {},
                             TCompareTimer::TSleep sleep = {});
    ~TTimeChartModel() override;

    TChartAxes& ChartAxes() override { return FAxes; }
    const TChartAxes& ChartAxes() const override { return FAxes; }

    // What the view lends the model: whether the user has zoomed, and a way
    // to carry out a control request on the user-interface thread soon
    // (called on the decoding thread).
    std::function<bool()> IsZoomed;
    std::function<void()> CommandPosted;
    // The clock of date-time mode, as a date-time number (days).
    std::function<double()> Now;

    // Base operations.
    void Refresh() override;
    void Reset() override;
    void Connected() override;
    void Disconnected() override;

    // Own operations.
    void SampleTick(int64_t elapsedMs); // sampler thread
    void RefreshChart();
    void HandleControlText(); // decoding thread
    void RunPendingCommands();
    void ClearCurves();
    void ResetChart();
    void RestartTime();
    void SetTimeWindow(double min, double max);
    void ApplyTimeMode();
    void TrimCurve(int curve);

    // The sampler, for the tests.
    TCompareTimer& Sampler() const { return *FSampler; }

    // What the view draws.
    const TCurve& Curve(int curve) const { return FCurves[size_t(Index(curve))]; }
    double ViewMin() const { return FViewMin; }
    double ViewMax() const { return FViewMax; }
    // The horizontal extent: seconds, or date-time numbers in date-time mode.
    double XMin() const { return FXMin; }
    double XMax() const { return FXMax; }
    double TimeSpan() const { return FTimeMax - FTimeMin; }
    double PendingShift() const { return FPendingShift; }
    double CurrentTime() const { return FCurrentTime.load(); }
    double StartDateTime() const { return FStartDateTime; }
    const TDateTimeIntervalChartSource& DateTimeSource() const { return FDateTimeSource; }
    TDateTimeIntervalChartSource& DateTimeSource() { return FDateTimeSource; }
    // Samples lost because far too many waited (see TRowQueue).
    uint64_t DroppedSamples() const { return FSamples.Dropped(); }
    // "name in unit" as the caption line shows it; shown at all?
    QString CaptionText() const;
    bool CaptionShown() const { return FShowName || FShowUnit; }

    // Accessors.
    int32_t CurveCount() const { return FCurveCount.load(); }
    void SetCurveCount(int32_t n); // clamped to 1..10
    QString CurveSource(int curve) const;
    void SetCurveSource(int curve, const QString& source);
    TColor CurveColor(int curve) const { return Curve(curve).Color; }
    void SetCurveColor(int curve, TColor color);
    int32_t CurveStrength(int curve) const { return Curve(curve).Strength; }
    void SetCurveStrength(int curve, int32_t width); // clamped to 1..50
    int32_t CurveAxis(int curve) const { return FAxes.CurveAxis(curve); }
    void SetCurveAxis(int curve, int32_t axis) { FAxes.SetCurveAxis(curve, axis); }
    double SamplePeriod() const { return FSamplePeriod.load(); }
    void SetSamplePeriod(double seconds); // 0.01..60, at the next connect
    bool UseTimeDate() const { return FUseTimeDate.load(); }
    void SetUseTimeDate(bool on);
    double TimeMin() const { return FTimeMin; }
    double TimeMax() const { return FTimeMax; }
    void SetTimeMin(double v);
    void SetTimeMax(double v);
    int32_t XSpacing() const { return FAxes.Spacing(0); }
    void SetXSpacing(int32_t n);
    int32_t YSpacing() const { return FAxes.Spacing(1); }
    void SetYSpacing(int32_t n) { FAxes.SetYSpacing(1, n); }
    double YMin() const { return FAxes.YMin(1); }
    void SetYMin(double v) { FAxes.SetYMin(1, v); }
    double YMax() const { return FAxes.YMax(1); }
    void SetYMax(double v) { FAxes.SetYMax(1, v); }
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);
    TColor CurveBackColor() const { return FCurveBackColor; }
    void SetCurveBackColor(TColor color);
    QString ControlSource() const { return FControl.Source(); }
    void SetControlSource(const QString& source);
    void SetBackColor(TColor color) override;

    TAttachedPXModel& ControlInput() const { return FControl; }
    // The hidden input of curve 2..10.
    TAttachedPXModel& CurveInput(int curve) const;

    // "PXTIMECHART".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

protected:
    TColor StateColor() const override;

private:
    enum TCommand : int
    {
        CommandClear = 1,
        CommandReset = 2
    };

    static int Index(int curve) { return curve >= 1 && curve <= MaxChartCurves ? curve - 1 : 0; }
    // Moves the queued rows into the curves, trims and scrolls.
    void MoveSamples();
    void Scroll();
    void AxesChanged(TChartAxes::TChange change);

    TChartAxes FAxes;
    TDateTimeIntervalChartSource FDateTimeSource;
    std::array<TCurve, MaxChartCurves> FCurves;
    std::array<TAttachedPXModel*, MaxChartCurves + 1> FInputs{};
    TAttachedPXModel& FControl;

    std::atomic<int32_t> FCurveCount{1};
    std::atomic<double> FSamplePeriod{0.2};
    std::atomic<bool> FUseTimeDate{false};
    std::atomic<double> FCurrentTime{0};
    std::atomic<int> FPending{0};
    double FTimeMin = 0;
    double FTimeMax = 20;
    double FViewMin = 0;
    double FViewMax = 20;
    double FXMin = 0;
    double FXMax = 20;
    double FPendingShift = 0;
    double FStartDateTime = 0;

    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    TFontSpec FFont;
    TColor FCurveBackColor = ChartPlotColor;

    TRowQueue FSamples{2};
    std::vector<double> FReadRows;
    // Last: the thread stops first when the model goes.
    std::unique_ptr<TCompareTimer> FSampler;
};
