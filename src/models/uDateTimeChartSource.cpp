/*
 * Converts between QDateTime and a day number (whole days from a fixed origin plus the fraction of
 * the day), formats such numbers with a letter pattern, and lays out labelled ticks for a
 * date-time axis. StepFor picks the shortest allowed unit and multiple that gives no more than
 * IntervalCount intervals. ValuesInRange then steps from midnights for fixed-length units, or from
 * round calendar months for months, quarters and years. It labels each tick with that unit's
 * pattern from StepFormats.
 */
#include "uDateTimeChartSource.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Day number 0; Split and DayNumber both count from it.
const QDate DateTimeOrigin(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

// The nominal length of a unit in days, and the multiples a step may take.
struct TUnit
{
    TDateTimeStep Step;
    double Days;
    std::initializer_list<int> Multiples;
};

// StepFor scans the whole table, so the order only matters on equal lengths, where the earlier
// entry wins: a quarter and three months are both exactly 91.3125 days.
const TUnit Units[] = {
    {dtsYear, 365.25, {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}},
    {dtsQuarter, 91.3125, {1, 2}},
    {dtsMonth, 30.4375, {1, 2, 3, 6}},
    {dtsWeek, 7, {1, 2}},
    {dtsDay, 1, {1, 2}},
    {dtsHour, 1 / 24.0, {1, 2, 3, 6, 12}},
    {dtsMinute, 1 / 1440.0, {1, 2, 5, 10, 15, 30}},
    {dtsSecond, 1 / 86400.0, {1, 2, 5, 10, 15, 30}},
    {dtsMillisecond, 1 / MsPerDay, {1, 2, 5, 10, 20, 50, 100, 200, 500}},
};

std::string Padded(int value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    return buffer;
}

// The calendar date and the milliseconds of the day of a date-time number.
void Split(double days, QDate& date, int& ms)
{
    // Floor puts fractions of negative numbers on the day before: -0.25 gives one day back and
    // 0.75 of a day. Rounding to milliseconds can reach a whole day, which is carried to the next
    // date.
    double whole = std::floor(days);
    double rest = std::round((days - whole) * MsPerDay);
    if (rest >= MsPerDay) {
        whole += 1;
        rest -= MsPerDay;
    }
    date = DateTimeOrigin.addDays(qint64(whole));
    ms = int(rest);
}

double DayNumber(const QDate& date)
{
    return double(DateTimeOrigin.daysTo(date));
}

} // namespace

double DateTimeToNumber(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    return DayNumber(local.date()) + local.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime NumberToDateTime(double days)
{
    QDate date;
    int ms = 0;
    Split(days, date, ms);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

std::string FormatDateTimePattern(const std::string& pattern, double days)
{
    QDate date;
    int ms = 0;
    Split(days, date, ms);
    const int hour = ms / 3600000;
    const int minute = ms / 60000 % 60;
    const int second = ms / 1000 % 60;
    const int milli = ms % 1000;

    std::string out;
    bool afterHour = false;
    size_t i = 0;
    const size_t n = pattern.size();
    while (i < n) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            const size_t end = pattern.find(c, i + 1);
            const size_t stop = end == std::string::npos ? n : end;
            out.append(pattern, i + 1, stop - i - 1);
            i = stop == n ? n : stop + 1;
            continue;
        }
        // Letters compare without case, and a run of the same letter is one field; non-letters
        // never form a run and are copied one at a time.
        const char lower = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        size_t run = 1;
        while (i + run < n && (pattern[i + run] | 0x20) == lower && lower >= 'a' && lower <= 'z')
            ++run;
        switch (lower) {
        case 'd':
            out += run >= 2 ? Padded(date.day(), 2) : std::to_string(date.day());
            afterHour = false;
            break;
        case 'm':
            // An m after an h field means minutes unless a d, m, y, n, s or z field came between.
            // In "hh:mm" the colon leaves afterHour set, so 9:05 gives "09:05".
            if (afterHour)
                out += run >= 2 ? Padded(minute, 2) : std::to_string(minute);
            else
                out += run >= 2 ? Padded(date.month(), 2) : std::to_string(date.month());
            afterHour = false;
            break;
        case 'y':
            // One or two y give the last two digits; three or more give the full year padded to
            // four.
            out += run >= 3 ? Padded(date.year(), 4) : Padded(date.year() % 100, 2);
            afterHour = false;
            break;
        case 'h':
            out += run >= 2 ? Padded(hour, 2) : std::to_string(hour);
            afterHour = true;
            break;
        case 'n':
            out += run >= 2 ? Padded(minute, 2) : std::to_string(minute);
            afterHour = false;
            break;
        case 's':
            out += run >= 2 ? Padded(second, 2) : std::to_string(second);
            afterHour = false;
            break;
        case 'z':
            out += run >= 3 ? Padded(milli, 3) : std::to_string(milli);
            afterHour = false;
            break;
        default:
            out.append(pattern, i, run);
            break;
        }
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------------------

TDateTimeIntervalChartSource::TDateTimeIntervalChartSource()
{
    Steps.fill(true);
    // Three-month steps then come from the month entry instead.
    Steps[dtsQuarter] = false;
}

bool TDateTimeIntervalChartSource::StepFor(double min, double max, TDateTimeStep& unit,
                                           int& multiple) const
{
    if (!(min < max) || !std::isfinite(max - min))
        return false;
    // Example: ten days over five intervals wants 2 days. Hours reach at most half a day, so the
    // day entry with multiple 2 wins over one week. The 1e-3 slack lets a step barely shorter than
    // wanted still count.
    const double wanted = (max - min) / std::max(IntervalCount, 1);
    // The smallest round step that gives no more than the wanted intervals;
    // ranges beyond the largest take its largest multiple.
    bool found = false;
    double best = 0;
    for (const TUnit& u : Units) {
        if (!Steps[u.Step])
            continue;
        for (int m : u.Multiples) {
            const double length = u.Days * m;
            if (length >= wanted * (1 - 1e-3) && (!found || length < best)) {
                found = true;
                best = length;
                unit = u.Step;
                multiple = m;
            }
        }
    }
    if (!found) {
        unit = dtsYear;
        multiple = 1000;
    }
    return true;
}

std::vector<TChartMark> TDateTimeIntervalChartSource::ValuesInRange(double min, double max) const
{
    std::vector<TChartMark> marks;
    TDateTimeStep unit = dtsSecond;
    int multiple = 1;
    if (!StepFor(min, max, unit, multiple))
        return marks;
    const std::string& format = StepFormats[size_t(unit)];
    const auto add = [&](double value) {
        marks.push_back({value, FormatDateTimePattern(format, value)});
    };
    constexpr int MaxMarks = TFixedIntervalChartSource::MaxMarks;

    if (unit >= dtsHour || unit == dtsDay || unit == dtsWeek) {
        // Round steps of a day divide it, so counting from a midnight keeps
        // every tick on round clock values.
        double stepMs = 0;
        switch (unit) {
        case dtsWeek:
            stepMs = 7 * MsPerDay * multiple;
            break;
        case dtsDay:
            stepMs = MsPerDay * multiple;
            break;
        default:
            // Rounded to whole milliseconds: an hour is 3600000.
            for (const TUnit& u : Units)
                if (u.Step == unit)
                    stepMs = std::round(u.Days * MsPerDay) * multiple;
        }
        double origin = std::floor(min);
        if (unit == dtsWeek) // weeks begin on Mondays; day 2 was one
            origin -= std::fmod(std::fmod(origin - 2, 7) + 7, 7);
        // Index of the first step at or after min; the 1e-9 keeps a min that lies on a tick from
        // being pushed one step on by rounding. Example: min 0.3 with six-hour steps gives 1.2, so
        // the first tick is at 0.5.
        const double firstIndex = std::ceil((min - origin) * MsPerDay / stepMs - 1e-9);
        for (int k = 0; k < MaxMarks; ++k) {
            const double value = origin + (firstIndex + k) * stepMs / MsPerDay;
            if (value > max + 1e-12)
                break;
            add(value);
        }
        return marks;
    }

    // Months and years: round dates of the calendar.
    QDate date;
    int ms = 0;
    Split(min, date, ms);
    const int months = unit == dtsYear      ? 12 * multiple
                       : unit == dtsQuarter ? 3 * multiple
                                            : multiple;
    int index = date.year() * 12 + date.month() - 1;
    // Rounded down to a multiple of the step, in months counted from year 0. So five-year steps
    // fall on January of years divisible by five, and quarters on January, April, July and
    // October.
    index -= ((index % months) + months) % months;
    // One extra pass, because the rounded-down first date usually lies before min and is skipped.
    for (int k = 0; k < MaxMarks + 1; ++k, index += months) {
        const double value = DayNumber(QDate(index / 12, index % 12 + 1, 1));
        if (value < min)
            continue;
        if (value > max)
            break;
        add(value);
    }
    return marks;
}
