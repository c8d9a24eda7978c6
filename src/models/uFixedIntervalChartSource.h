#pragma once

// Tick marks of a chart axis that divide a fixed default extent into a fixed
// number of intervals, and refine the step by fixed factors (2, 5, 10 or by
// halving) when the user zooms, so that the labels stay on round values of
// the default division. The source holds no data points; the chart asks it
// for the marks of the range it shows.
//
// User-interface thread only (the chart asks while painting).

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

enum TIntervalMode : int32_t
{
    imDecimal,        // steps refined by 2, 5 and 10
    imIntervalHalving // steps halved or doubled
};

// One tick: its value in axis units and its label.
struct TChartMark
{
    double Value = 0;
    std::string Text;
};

class EXCountError : public std::logic_error
{
public:
    EXCountError() : std::logic_error("Cannot set XCount") {}
};

class EYCountError : public std::logic_error
{
public:
    EYCountError() : std::logic_error("Cannot set YCount") {}
};

// The step for a visible range that is `ratio` times the default extent, the
// default step being `step`.
double DecimalStep(double ratio, double step);
double HalvingStep(double ratio, double step);

class TFixedIntervalChartSource
{
public:
    // The label of a tick: the source, the tick value and the zoom factor
    // (the default step over the step in use; above 1 when zoomed in).
    using TCustomFormatMethod = std::function<std::string(const TFixedIntervalChartSource& sender,
                                                          double value, double zoomFactor)>;

    // More ticks than this in one range would only freeze the painting.
    static constexpr int32_t MaxMarks = 1000;
    // Values this close to zero are labelled 0 rather than as rounding noise.
    static constexpr double ZeroEpsilon = 1e-12;

    TIntervalMode IntervalMode = imDecimal;
    int32_t IntervalCount = 5;
    double DefaultExtentMin = 0;
    double DefaultExtentMax = 5;
    TCustomFormatMethod CustomFormatMethod;

    int32_t ItemCount() const { return IntervalCount; }
    // The source has no points to count; a chart that tries is wrong.
    [[noreturn]] void SetXCount(int) { throw EXCountError(); }
    [[noreturn]] void SetYCount(int) { throw EYCountError(); }

    // The step and zoom factor for the visible range [min, max]; false when
    // the range or the default extent is empty.
    bool StepFor(double min, double max, double& step, double& zoomFactor) const;

    // The ticks of the visible range [min, max], from the first multiple of
    // the step at or below min. Without a CustomFormatMethod the labels come
    // from `defaultFormat`, or the general number format without one.
    std::vector<TChartMark>
    ValuesInRange(double min, double max,
                  const std::function<std::string(double)>& defaultFormat = {}) const;
};
