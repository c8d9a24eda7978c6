#pragma once

// Tick marks of a time axis that shows clock time and date: the step is a
// round number of milliseconds, seconds, minutes, hours, days, weeks, months
// or years, chosen so that the visible range holds about IntervalCount
// intervals, and the labels take the format of the step's unit. Values are
// date-time numbers: days since 30 December 1899, local time, the fraction
// being the time of day.
//
// User-interface thread only; the formats are data, set by the chart in the
// current language.

#include "models/uFixedIntervalChartSource.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TDateTimeStep : int32_t
{
    dtsYear,
    dtsQuarter,
    dtsMonth,
    dtsWeek,
    dtsDay,
    dtsHour,
    dtsMinute,
    dtsSecond,
    dtsMillisecond
};
inline constexpr int DateTimeStepCount = 9;

// Date-time numbers and the clock.
double DateTimeToNumber(const QDateTime& t);
QDateTime NumberToDateTime(double days);
inline constexpr double SecondsPerDay = 86400.0;

// Formats a date-time number with a pattern of the kind "dd"."mm"."":
// d/dd day, m/mm month (minutes right after an hour), yy/yyyy year, h/hh
// hours, n/nn minutes, s/ss seconds, z/zzz milliseconds; text in double or
// single quotes and every other character stand as they are.
std::string FormatDateTimePattern(const std::string& pattern, double days);

class TDateTimeIntervalChartSource
{
public:
    TDateTimeIntervalChartSource();

    bool SuppressPrevUnit = false;
    int32_t IntervalCount = 5;
    int32_t Tolerance = 10;
    // Which units the step may take; all but the quarter.
    std::array<bool, DateTimeStepCount> Steps;
    // The label format of each unit, by TDateTimeStep.
    std::array<std::string, DateTimeStepCount> StepFormats;

    // The unit and its multiple for the visible range; false for an empty one.
    bool StepFor(double min, double max, TDateTimeStep& unit, int& multiple) const;
    // The ticks of [min, max] (days), on the round values of the step.
    std::vector<TChartMark> ValuesInRange(double min, double max) const;
};
