/*
 * Chooses tick steps for a zoomable axis. DecimalStep and HalvingStep scale the default step by
 * the visible range's ratio to the default extent. StepFor adds the checks and the zoom factor,
 * and ValuesInRange lays out and labels ticks at the chosen step.
 */
#include "uFixedIntervalChartSource.h"

#include "protocol/uConvert.h"

#include <cmath>

double DecimalStep(double ratio, double step)
{
    // Each pass applies the factor the pass before chose, so the first
    // pass, with factor 1, only chooses.
    double factor = 1;
    // With ratio 0.1 and step 1: pass one picks 5; pass two divides by it (ratio 0.5, step 0.2)
    // and picks 2; pass three halves (ratio 1, step 0.1) and the loop ends. The pass limit stops
    // an infinite or zero ratio, and StepFor then rejects that step.
    if (ratio >= 1) {
        for (int pass = 0; pass < 1001 && ratio >= 1.3; ++pass) {
            ratio /= factor;
            const double next = ratio / 10 >= 1.3 ? 10 : ratio / 5 >= 1.3 ? 5 : 2;
            step *= factor;
            factor = next;
        }
    } else {
        for (int pass = 0; pass < 1001 && ratio <= 0.7; ++pass) {
            ratio *= factor;
            const double next = ratio * 10 <= 0.7 ? 10 : ratio * 5 <= 0.7 ? 5 : 2;
            step /= factor;
            factor = next;
        }
    }
    return step;
}

double HalvingStep(double ratio, double step)
{
    if (ratio >= 1) {
        // With ratio 3 and step 1, the passes give ratio 1.5 with step 2, then 0.75 with step 4.
        for (int pass = 0; pass < 1000 && ratio >= 1.3; ++pass) {
            ratio *= 0.5;
            step *= 2;
        }
    } else {
        for (int pass = 0; pass < 1000 && ratio <= 0.7; ++pass) {
            ratio *= 2;
            step *= 0.5;
        }
    }
    return step;
}

bool TFixedIntervalChartSource::StepFor(double min, double max, double& step,
                                        double& zoomFactor) const
{
    // The test is negated so that NaN bounds, which fail every comparison, also return false.
    if (!(min < max))
        return false;
    const double extent = DefaultExtentMax - DefaultExtentMin;
    const double range = max - min;
    if (!(extent > 0) || !(range > 0) || IntervalCount < 1)
        return false;
    const double ratio = range / extent;
    const double baseStep = extent / IntervalCount;
    step = IntervalMode == imDecimal ? DecimalStep(ratio, baseStep) : HalvingStep(ratio, baseStep);
    if (!(step > 0) || !std::isfinite(step))
        return false;
    // With extent 0..5 and five intervals, a range 0.5 wide gets step 0.1 and zoom factor 10.
    zoomFactor = baseStep / step;
    return true;
}

std::vector<TChartMark> TFixedIntervalChartSource::ValuesInRange(
    double min, double max, const std::function<std::string(double)>& defaultFormat) const
{
    std::vector<TChartMark> marks;
    double step = 0;
    double zoomFactor = 1;
    if (!StepFor(min, max, step, zoomFactor))
        return marks;
    // With min 0.23 and step 0.1, first is 0.2; with max 0.73, span is trunc(5.3)+1, giving six
    // ticks from 0.2 to 0.7.
    double first = std::trunc((min - DefaultExtentMin) / step) * step + DefaultExtentMin;
    if (std::abs(first) <= ZeroEpsilon)
        first = 0;
    const double span = std::trunc((max - first) / step) + 1;
    // A range of more ticks than anyone can read gets one.
    const int count = !(span <= MaxMarks) ? 1 : span < 0 ? 0 : int(span);
    marks.reserve(size_t(count));
    double x = first;
    for (int i = 0; i < count; ++i) {
        // Rounding can carry the last step past the end; that tick is not
        // drawn rather than drawn at zero without a label.
        if (x > max)
            break;
        if (std::abs(x) <= ZeroEpsilon)
            x = 0;
        // Each tick is snapped to a multiple of ZeroEpsilon and carried on snapped, so the error
        // from repeated addition stays out of the labels.
        x = std::nearbyint(x / ZeroEpsilon) * ZeroEpsilon;
        if (!std::isfinite(x))
            x = first + i * step; // beyond the 12-place grid: keep the value
        TChartMark mark;
        mark.Value = x;
        if (CustomFormatMethod)
            mark.Text = CustomFormatMethod(*this, x, zoomFactor);
        else if (defaultFormat)
            mark.Text = defaultFormat(x);
        else
            mark.Text = FloatToText(x);
        marks.push_back(std::move(mark));
        x += step;
    }
    return marks;
}
