/*
 * Keeps up to MaxChartCurves curves of numbers against time, filled on the sampler thread and
 * drained on the user-interface thread. Each sampler tick builds one row and appends it to the row
 * queue FSamples. A row holds the time, then the held value of the model itself (curve 1), then
 * the held values of the attached inputs for curves 2 and up. RefreshChart first carries out the
 * control requests left in FPending, then MoveSamples takes the queued rows into the curves, trims
 * them and scrolls the time window. FCurrentTime, a sum of sample periods, decides the scrolling,
 * while row[0] gives the plotted time.
 */
#include "uTimeChartModel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The text starts with `pattern` (lower case), letters A to Z folded.
bool StartsWithFolded(const std::string& text, const char* pattern)
{
    // Only the text's letters are folded, so the pattern must already be lower case. A text
    // shorter than the pattern fails, and trailing characters are ignored, so "Clearall" matches
    // "clear".
    size_t i = 0;
    for (; pattern[i] != 0; ++i) {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != pattern[i])
            return false;
    }
    return true;
}

// Date-time mode's default clock: the current local time as a date-time number, assigned to the
// replaceable member Now.
double ClockNow()
{
    return DateTimeToNumber(QDateTime::currentDateTime());
}

} // namespace

TTimeChartModel::TTimeChartModel(TCompareTimer::TClock tickClock, TCompareTimer::TSleep sleep)
    : FControl(Attach(std::make_unique<TAttachedPXModel>(*this)))
{
    TypeCode = tcTimeChart;
    ClassTag = "PXTimeChart";
    IoKind = ioNumberIn;
    WantsConnectEvents = true;
    RefreshByTimer = true;
    Changed = true;
    // Now must be set here, before FStartDateTime below calls it.
    Now = &ClockNow;

    // Curve 1 reads the model's own Value and Source, so attached inputs exist only for curves 2
    // to MaxChartCurves. FInputs is indexed by curve number, and its slots 0 and 1 stay null.
    for (int k = 2; k <= MaxChartCurves; ++k) {
        TAttachedPXModel& input = Attach(std::make_unique<TAttachedPXModel>(*this));
        input.ClassTag = "PXTimeChrtCH" + std::to_string(k);
        input.IoKind = ioNumberIn;
        input.RefreshByTimer = false;
        FInputs[size_t(k)] = &input;
    }
    FControl.ClassTag = "PXTimeChCntrlCH";
    FControl.IoKind = ioTextIn;
    FControl.RefreshByTimer = false;
    // Runs on the decoding thread whenever the control text arrives; it only records a request.
    FControl.OnText = [this](TAttachedPXModel&) {
        HandleControlText();
    };

    for (int k = 1; k <= MaxChartCurves; ++k)
        FCurves[size_t(k - 1)].Color = DefaultCurveColors[size_t(k - 1)];
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    // The base setter is called directly, so the override's extra Look notice is not sent during
    // construction.
    TPXModel::SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);

    // The date-time labels start with as many intervals as the x axis has spacing.
    FDateTimeSource.IntervalCount = FAxes.Spacing(0);
    FAxes.SetXExtent(FTimeMin, FTimeMax);
    FAxes.OnChange = [this](TChartAxes::TChange change) {
        AxesChanged(change);
    };
    FStartDateTime = Now();
    SetTimeWindow(FTimeMin, FTimeMax);

    // The first interval, 200 ms, matches the default sample period of 0.2 s; Connected sets it
    // again from SamplePeriod().
    FSampler = std::make_unique<TCompareTimer>([this](int64_t elapsed) { SampleTick(elapsed); },
                                               200, std::move(tickClock), std::move(sleep));
}

TTimeChartModel::~TTimeChartModel()
{
    // No tick may reach a chart that is going.
    FSampler.reset();
}

void TTimeChartModel::AxesChanged(TChartAxes::TChange)
{
    // Every axes change, whatever its kind, reaches the view as a Kind notice.
    Notify(TPXAspect::Kind);
}

TAttachedPXModel& TTimeChartModel::CurveInput(int curve) const
{
    // Curve numbers below 2 or above MaxChartCurves are clamped, so asking for curve 1 or 0 yields
    // curve 2's input and never a null slot.
    return *FInputs[size_t(std::clamp(curve, 2, MaxChartCurves))];
}

TColor TTimeChartModel::StateColor() const
{
    const int count = CurveCount();
    // Curve 1's formula is the model's own, and an empty formula counts as valid. Only curves up
    // to CurveCount are checked. The colour is FormulaEmptyColor when every shown curve is empty,
    // FormulaOkColor when each is valid or empty, and FormulaInvalidColor otherwise.
    bool allEmpty = FormulaEmpty;
    bool allValid = FormulaOk || FormulaEmpty;
    for (int k = 2; k <= count; ++k) {
        const TAttachedPXModel& input = CurveInput(k);
        allEmpty = allEmpty && input.FormulaEmpty;
        allValid = allValid && (input.FormulaOk || input.FormulaEmpty);
    }
    if (allEmpty)
        return FormulaEmptyColor;
    return allValid ? FormulaOkColor : FormulaInvalidColor;
}

// ---------------------------------------------------------------------------
// Sampling and refresh

void TTimeChartModel::SampleTick(int64_t elapsedMs)
{
    // The scrolling clock advances by the sample period on each tick, not by the measured elapsed
    // time; five ticks at 0.2 s make 1.0.
    FCurrentTime.fetch_add(FSamplePeriod.load());
    std::array<double, MaxChartCurves + 1> row{};
    const int count = CurveCount();
    // row[0] is a date-time number in days in date-time mode; otherwise it is the elapsed
    // milliseconds turned into seconds, so 1500 gives 1.5.
    row[0] = FUseTimeDate.load() ? Now() : double(elapsedMs) / 1000.0;
    // Values are read relaxed: a row takes whatever each input last held.
    row[1] = Value.load(std::memory_order_relaxed);
    for (int k = 2; k <= count; ++k)
        row[size_t(k)] = FInputs[size_t(k)]->Value.load(std::memory_order_relaxed);
    // Only count + 1 columns are queued, so with three curves a row holds the time and three
    // values.
    FSamples.Append(std::span<const double>(row.data(), size_t(count) + 1));
}

void TTimeChartModel::Refresh()
{
    // The chart stays Changed: every refresh tick moves its samples.
    RefreshChart();
}

void TTimeChartModel::RefreshChart()
{
    // Pending requests run before the queued rows are moved, so rows still waiting in FSamples are
    // drawn after a clear.
    RunPendingCommands();
    MoveSamples();
    Notify(TPXAspect::Value);
}

void TTimeChartModel::MoveSamples()
{
    int width = 0;
    // Take fills FReadRows with the waiting rows one after another and reports their width. The
    // curve count is limited to width - 1 so a row is never read past its end.
    const size_t rows = FSamples.Take(FReadRows, width);
    const int curves = std::min(CurveCount(), width - 1);
    for (size_t r = 0; r < rows; ++r) {
        // Row r starts at r * width; with width 3, row 2 starts at index 6.
        const double* row = FReadRows.data() + r * size_t(width);
        for (int k = 1; k <= curves; ++k)
            FCurves[size_t(k - 1)].Points.push_back({row[0], row[k]});
    }
    // Each curve is trimmed at most once per refresh, by TrimPoints from the front.
    for (int k = 1; k <= CurveCount(); ++k)
        if (FCurves[size_t(k - 1)].Points.size() > MaxCurvePoints)
            TrimCurve(k);
    Scroll();
}

void TTimeChartModel::Scroll()
{
    // now is in seconds since the last restart, the same unit as FViewMin and FViewMax even in
    // date-time mode; only SetTimeWindow turns these into days.
    const double now = FCurrentTime.load();
    const double span = TimeSpan();
    double shift = 0;
    // While zoomed, the window stays put and each span the time passes is saved in FPendingShift.
    // With view 0..20 and span 20, time 20.2 saves 20 and time 40.2 saves 40.
    if (IsZoomed && IsZoomed()) {
        if (now > FPendingShift + FViewMax)
            FPendingShift += span;
    } else {
        // Unzoomed, the saved shift is applied at once, plus one span if the time is still past
        // the shifted edge. With 40 saved and time 41, the window becomes 40..60; with nothing
        // saved and time 20.2, the window 0..20 becomes 20..40.
        shift = FPendingShift;
        FPendingShift = 0;
        if (now > shift + FViewMax)
            shift += span;
    }
    if (shift > 0)
        SetTimeWindow(FViewMin + shift, FViewMax + shift);
}

void TTimeChartModel::TrimCurve(int curve)
{
    // An out-of-range curve number trims curve 1, because Index maps it to slot 0.
    TCurve& c = FCurves[size_t(Index(curve))];
    if (c.Points.size() < TrimPoints)
        return;
    c.Points.erase(c.Points.begin(), c.Points.begin() + std::ptrdiff_t(TrimPoints));
    // The generation changes, so a view redraws the curve instead of appending to it.
    ++c.Generation;
}

void TTimeChartModel::ClearCurves()
{
    for (TCurve& c : FCurves) {
        c.Points.clear();
        ++c.Generation;
    }
}

// ---------------------------------------------------------------------------
// Control texts

void TTimeChartModel::HandleControlText()
{
    // Only the start of the text counts, with letters folded, so "Reset now" requests a reset;
    // every other text is ignored.
    const std::string text = FControl.Text();
    int request = 0;
    if (StartsWithFolded(text, "clear"))
        request |= CommandClear;
    if (StartsWithFolded(text, "reset"))
        request |= CommandReset;
    if (request == 0)
        return;
    // fetch_or merges with requests not yet run, so two different texts before a refresh both take
    // effect, and a repeated one runs once.
    FPending.fetch_or(request);
    // CommandPosted, when the view has set it, lets the request run before the next refresh; it is
    // called on the decoding thread.
    if (CommandPosted)
        CommandPosted();
}

void TTimeChartModel::RunPendingCommands()
{
    // exchange takes and empties the requests in one step, so a request arriving meanwhile waits
    // for the next run.
    const int request = FPending.exchange(0);
    // When both are set, clear runs before reset.
    if (request & CommandClear)
        ClearCurves();
    if (request & CommandReset)
        ResetChart();
    if (request != 0)
        Notify(TPXAspect::Value);
}

void TTimeChartModel::ResetChart()
{
    FSampler->Reset();
    RestartTime();
    // What waited is drawn and at once deleted with the rest.
    MoveSamples();
    ClearCurves();
    // The second move takes the rows queued since the first into the cleared curves and scrolls
    // against the restarted time.
    MoveSamples();
}

// ---------------------------------------------------------------------------
// Time

void TTimeChartModel::RestartTime()
{
    FStartDateTime = Now();
    FCurrentTime.store(0);
    SetTimeWindow(FTimeMin, FTimeMax);
}

void TTimeChartModel::SetTimeWindow(double min, double max)
{
    FViewMin = min;
    FViewMax = max;
    if (FUseTimeDate.load()) {
        // In date-time mode the seconds are rounded and turned into days after the start, so with
        // min 20 the left edge is FStartDateTime + 20 / SecondsPerDay. The x axis extent is not
        // set in this mode.
        FXMin = FStartDateTime + std::round(min) / SecondsPerDay;
        FXMax = FStartDateTime + std::round(max) / SecondsPerDay;
    } else {
        FXMin = min;
        FXMax = max;
        FAxes.SetXExtent(min, max);
    }
}

void TTimeChartModel::ApplyTimeMode()
{
    // Switching modes drops the curves, the rows still queued and the time, because the plotted
    // time and the window change meaning.
    ClearCurves();
    FSampler->Reset();
    FSamples.Clear();
    RestartTime();
    Notify(TPXAspect::Kind);
}

void TTimeChartModel::Reset()
{
    // After the base reset, RefreshChart runs pending requests and moves the waiting rows, which
    // ClearCurves then removes.
    TPXModel::Reset();
    FSampler->Reset();
    RefreshChart();
    ClearCurves();
    FCurrentTime.store(0);
    RestartTime();
    // ApplyAxes and the Kind notice come last, once the window is back at TimeMin..TimeMax.
    FAxes.ApplyAxes();
    Notify(TPXAspect::Kind);
}

void TTimeChartModel::Connected()
{
    // The period in seconds becomes the sampler interval in milliseconds, rounded: 0.25 gives 250.
    FSampler->SetInterval(int32_t(std::lround(SamplePeriod() * 1000)));
    FSampler->SetEnabled(true);
    // In date-time mode the start date-time is taken at connect, so the window begins at that
    // moment.
    if (UseTimeDate())
        RestartTime();
}

void TTimeChartModel::Disconnected()
{
    FSampler->SetEnabled(false);
}

// ---------------------------------------------------------------------------
// Accessors

QString TTimeChartModel::CaptionText() const
{
    return ChartCaptionText(Name(), FShowName, FShowUnit, FUnitText);
}

void TTimeChartModel::SetCurveCount(int32_t n)
{
    // An unchanged count returns before clamping and sends no notice; any other value is limited
    // to 1..MaxChartCurves.
    if (n == CurveCount())
        return;
    n = std::clamp(n, 1, MaxChartCurves);
    FCurveCount.store(n);
    // Rows of the old width are discarded.
    FSamples.SetWidth(n + 1);
    Notify(TPXAspect::Kind);
}

QString TTimeChartModel::CurveSource(int curve) const
{
    // Curve 1, and any number below it, reads the model's own source; higher numbers go through
    // CurveInput, which clamps them.
    return curve <= 1 ? Source() : CurveInput(curve).Source();
}

void TTimeChartModel::SetCurveSource(int curve, const QString& source)
{
    // Numbers outside 1..MaxChartCurves are ignored, not clamped.
    if (curve < 1 || curve > MaxChartCurves)
        return;
    if (curve == 1) {
        SetSource(source);
        return;
    }
    CurveInput(curve).SetSource(source);
    SourceChanged();
}

void TTimeChartModel::SetCurveColor(int curve, TColor color)
{
    if (curve < 1 || curve > MaxChartCurves)
        return;
    FCurves[size_t(curve - 1)].Color = color;
    Notify(TPXAspect::Look);
}

void TTimeChartModel::SetCurveStrength(int curve, int32_t width)
{
    if (curve < 1 || curve > MaxChartCurves)
        return;
    // Widths are limited to 1..MaxLineWidth, so 0 becomes 1.
    FCurves[size_t(curve - 1)].Strength = std::clamp(width, 1, MaxLineWidth);
    Notify(TPXAspect::Look);
}

void TTimeChartModel::SetSamplePeriod(double seconds)
{
    // NaN is ignored; infinities clamp to MinSamplePeriod or MaxSamplePeriod.
    if (std::isnan(seconds))
        return;
    FSamplePeriod.store(std::clamp(seconds, MinSamplePeriod, MaxSamplePeriod));
    Notify(TPXAspect::Kind);
}

void TTimeChartModel::SetUseTimeDate(bool on)
{
    // Only a real change runs ApplyTimeMode, which empties the chart.
    if (on == UseTimeDate())
        return;
    FUseTimeDate.store(on);
    ApplyTimeMode();
}

void TTimeChartModel::SetTimeMin(double v)
{
    if (!std::isfinite(v))
        return;
    // A minimum at or past the maximum moves the maximum to keep the old span: with 0..20, setting
    // 30 gives 30..50.
    if (v >= FTimeMax)
        FTimeMax = v + TimeSpan();
    FTimeMin = v;
    // In date-time mode the time restarts, resetting FCurrentTime and the start date-time;
    // otherwise only the window is set.
    if (UseTimeDate())
        RestartTime();
    else
        SetTimeWindow(FTimeMin, FTimeMax);
    Notify(TPXAspect::Kind);
}

void TTimeChartModel::SetTimeMax(double v)
{
    if (!std::isfinite(v))
        return;
    // A maximum at or below the minimum moves the minimum to keep the span: with 0..20, setting -5
    // gives -25..-5.
    if (v <= FTimeMin)
        FTimeMin = v - TimeSpan();
    FTimeMax = v;
    if (UseTimeDate())
        RestartTime();
    else
        SetTimeWindow(FTimeMin, FTimeMax);
    Notify(TPXAspect::Kind);
}

void TTimeChartModel::SetXSpacing(int32_t n)
{
    // The spacing is at least 1, and the date-time labels and the x axis get the same count.
    n = std::max(n, 1);
    FDateTimeSource.IntervalCount = n;
    FAxes.SetXSpacing(n);
}

void TTimeChartModel::SetUnitText(const QString& unit)
{
    FUnitText = PXCutText(unit, MaxUnitLength);
    Notify(TPXAspect::Caption);
}

void TTimeChartModel::SetShowName(bool show)
{
    FShowName = show;
    Notify(TPXAspect::Caption);
}

void TTimeChartModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    Notify(TPXAspect::Caption);
}

void TTimeChartModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    // The font also goes to the labels of axes 0 and 1.
    FAxes.SetAxisLabelFont(0, font);
    FAxes.SetAxisLabelFont(1, font);
    Notify(TPXAspect::Caption);
}

void TTimeChartModel::SetCurveBackColor(TColor color)
{
    FCurveBackColor = color;
    Notify(TPXAspect::Look);
}

void TTimeChartModel::SetControlSource(const QString& source)
{
    FControl.SetSource(source);
    SourceChanged();
}

void TTimeChartModel::SetBackColor(TColor color)
{
    TPXModel::SetBackColor(color);
    Notify(TPXAspect::Look);
}

// ---------------------------------------------------------------------------

void TTimeChartModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using T = TTimeChartModel;
    // The count's getter runs right before the families are written and
    // decides which of their members are.
    auto family = std::make_shared<std::vector<TFLEintrag*>>();
    PXEntries::Name(set);
    // The getter holds family through a shared pointer because the entry keeps this lambda beyond
    // the call. Before returning the count, it passes the current count to ActivateFamily.
    set.Integer("curveQty", PXAs<T>([family](T& t) {
                    TFLSet::ActivateFamily(*family, t.CurveCount());
                    return t.CurveCount();
                }),
                PXAs<T>(&T::SetCurveCount));
    // Registers an entry under curve number n and adds it to the family that the count controls.
    const auto numbered = [&family](TFLEintrag& e, int n) {
        family->push_back(&e.Numbered(n, n == 1));
    };
    // Curve numbers run from 1 to MaxChartCurves, and the getter and setter receive the number k.
    // For curve 1 they reach the model's own source.
    for (int n = 1; n <= MaxChartCurves; ++n)
        numbered(set.String("source" + std::to_string(n),
                            PXAs<T>([](T& t, int k) { return t.CurveSource(k).toStdString(); }),
                            PXAs<T>([](T& t, int k, const std::string& v) {
                                t.SetCurveSource(k, QString::fromStdString(v));
                            })),
                 n);
    for (int n = 1; n <= MaxChartCurves; ++n)
        numbered(set.Color("curve" + std::to_string(n) + "Color", PXAs<T>(&T::CurveColor),
                           PXAs<T>(&T::SetCurveColor)),
                 n);
    for (int n = 1; n <= MaxChartCurves; ++n)
        numbered(set.Integer("curve" + std::to_string(n) + "Strength", PXAs<T>(&T::CurveStrength),
                             PXAs<T>(&T::SetCurveStrength)),
                 n);
    PXTextEntry<T>(set, "unit", &T::UnitText, &T::SetUnitText);
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("showName", PXAs<T>(&T::ShowName), PXAs<T>(&T::SetShowName));
    set.Bool("showUnit", PXAs<T>(&T::ShowUnit), PXAs<T>(&T::SetShowUnit));
    set.Real("dutycycle", PXAs<T>(&T::SamplePeriod), PXAs<T>(&T::SetSamplePeriod));
    set.Bool("useTimeDate", PXAs<T>(&T::UseTimeDate), PXAs<T>(&T::SetUseTimeDate));
    PXTextEntry<T>(set, "controlSource", &T::ControlSource, &T::SetControlSource);
    set.Font("font", PXAs<T>(&T::Font), PXAs<T>(&T::SetFont));
    PXEntries::BackColor(set);
    set.Color("curveBackColor", PXAs<T>(&T::CurveBackColor), PXAs<T>(&T::SetCurveBackColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    ChartAxisEntries::XTitle(set);
    set.Real("scaleTMin", PXAs<T>(&T::TimeMin), PXAs<T>(&T::SetTimeMin));
    set.Real("scaleTMax", PXAs<T>(&T::TimeMax), PXAs<T>(&T::SetTimeMax));
    set.Integer("spacingX", PXAs<T>(&T::XSpacing), PXAs<T>(&T::SetXSpacing));
    ChartAxisEntries::XDecimals(set);
    ChartAxisEntries::XLook(set);
    ChartAxisEntries::YAxes(set);
    // The per-curve axis entries join the same family, so they follow the curve count too.
    for (TFLEintrag* e : ChartAxisEntries::CurveAxes(set))
        family->push_back(e);
}
