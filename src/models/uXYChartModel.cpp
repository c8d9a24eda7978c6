/*
 * Draws up to MaxCurves Y curves against a shared X value. Each X value set on the model takes the
 * current value of every shown curve's input and queues one row in FQueue, from whatever thread
 * calls it. Control texts add clear or reset marks to the same queue, so they keep their place
 * among the rows. On the user-interface thread, Refresh drains one batch: it adds rows up to each
 * mark, clears at the mark, then trims. FGeneration and FFullRangeRequests are counters that
 * change when the points are replaced, not extended, and when the full range is asked for.
 */
#include "uXYChartModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Packs red into the low byte, green into the next byte and blue into the third, so Rgb(1, 2, 3)
// gives 0x030201.
constexpr TColor Rgb(int r, int g, int b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Curve numbers outside 1..MaxCurves map to slot 0, so they read and change curve 1.
int CurveSlot(int k)
{
    return (k >= 1 && k <= TXYChartModel::MaxCurves) ? k - 1 : 0;
}

} // namespace

const std::array<TColor, TXYChartModel::MaxCurves> TXYChartModel::CurveColors{
    Rgb(240, 70, 28), Rgb(33, 98, 146),   Rgb(21, 136, 15), Rgb(167, 52, 78), Rgb(254, 204, 5),
    Rgb(64, 0, 0),    Rgb(106, 106, 106), Rgb(255, 0, 128), Rgb(0, 128, 255), Rgb(0, 255, 255)};

TXYChartModel::TXYChartModel()
    : FControl(Attach(std::make_unique<TAttachedPXModel>(*this))), FQueue(2, MaxChartPoints)
{
    TypeCode = tcXYChart;
    ClassTag = "PXXYChart";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;

    // Each Y curve, the first included, has its own attached input; the model's own value is X.
    for (int k = 1; k <= MaxCurves; ++k) {
        TCurve& curve = Curve(k);
        curve.Input = &Attach(std::make_unique<TAttachedPXModel>(*this));
        curve.Input->ClassTag = "PXXYChrtCH" + std::to_string(k);
        curve.Input->IoKind = ioNumberIn;
        curve.Input->RefreshByTimer = false;
        curve.Color = CurveColors[size_t(k - 1)];
    }
    FControl.ClassTag = "PXXYChControlCH";
    FControl.IoKind = ioTextIn;
    FControl.RefreshByTimer = false;
    // Called on the thread that decodes the text; it only queues marks.
    FControl.OnText = [this](TAttachedPXModel& input) {
        HandleControlText(input.Text());
    };

    // Every axes change reaches the view as a Kind notice.
    FAxes.OnChange = [this](TChartAxes::TChange) {
        Notify(TPXAspect::Kind);
    };

    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetBackColor(DefaultBackColor);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

TXYChartModel::TCurve& TXYChartModel::Curve(int k)
{
    return FCurves[size_t(CurveSlot(k))];
}

const TXYChartModel::TCurve& TXYChartModel::Curve(int k) const
{
    return FCurves[size_t(CurveSlot(k))];
}

// ---------------------------------------------------------------------------
// Arrivals and the hand-over

void TXYChartModel::SetValue(double x)
{
    // After the base setter, each call queues one point per curve, so the same X value set twice
    // gives two points.
    TPXModel::SetValue(x);
    // The row is assembled on the caller's stack: "Werte löschen" calls this
    // on the user-interface thread while a receive thread may call it too.
    std::array<double, MaxCurves + 1> row{};
    // The row is as wide as the current curve count plus X, so three curves give four columns.
    const int n = CurveCount();
    row[0] = x;
    for (int k = 1; k <= n; ++k)
        row[size_t(k)] = Curve(k).Input->Value.load(std::memory_order_relaxed);
    FQueue.Append(std::span<const double>(row.data(), size_t(n) + 1));
}

bool TXYChartModel::MatchesCommand(std::string_view text, std::string_view pattern)
{
    // A prefix test with the text's letters folded; the pattern must be lower case, and "RESET
    // all" matches "reset".
    if (text.size() < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != pattern[i])
            return false;
    }
    return true;
}

void TXYChartModel::HandleControlText(const std::string& text)
{
    // The curves belong to the user-interface thread: the command waits in
    // the hand-over at its place among the rows, so the rows that came
    // before it are drawn first and those that come after it survive.
    if (MatchesCommand(text, "clear"))
        FQueue.AppendMark(TXYMark::Clear);
    if (MatchesCommand(text, "reset"))
        FQueue.AppendMark(TXYMark::Reset);
    // Changed is raised so that the next timer refresh drains the marks.
    Changed.store(true, std::memory_order_release);
}

void TXYChartModel::Refresh()
{
    // Changed is cleared before draining, so a mark queued during the drain raises it again and is
    // taken next time.
    Changed.store(false, std::memory_order_relaxed);
    DrainPoints();
    Notify(TPXAspect::Value);
}

void TXYChartModel::DrainPoints()
{
    // When Take returns false, nothing waits and the curves stay as they are.
    if (!FQueue.Take(FBatch))
        return;
    const size_t rows = FBatch.Rows();
    size_t row = 0;
    for (const TXYBatch::TMarkAt& mark : FBatch.Marks) {
        // Rows before the mark's row go in first, and min keeps a mark past the batch's end from
        // reading beyond it. With rows 0..4 and a clear at row 3, rows 0..2 are added, the curves
        // are cleared, then rows 3 and 4 are added.
        for (; row < std::min(mark.Row, rows); ++row)
            AddRow(FBatch.Row(row));
        ClearCurves();
        // A reset clears like a clear and also asks for the full range.
        if (mark.Mark == TXYMark::Reset)
            ShowFullRange();
    }
    for (; row < rows; ++row)
        AddRow(FBatch.Row(row));
    // Trimming runs once, after the whole batch.
    TrimCurves();
}

void TXYChartModel::AddRow(std::span<const double> row)
{
    // The row's width decides which curves are filled, so a narrower row fills only the curves it
    // carries.
    const int n = std::min(int(row.size()) - 1, MaxCurves);
    for (int k = 1; k <= n; ++k)
        Curve(k).Points.push_back({row[0], row[size_t(k)]});
}

void TXYChartModel::TrimCurves()
{
    // Trimming waits until a curve exceeds the limit by more than TrimChunk, then cuts back to the
    // limit. With limit 1000 and chunk 100, a curve of 1101 points loses 101 and keeps the newest
    // 1000.
    const size_t limit = CurveLimit();
    bool trimmed = false;
    for (TCurve& curve : FCurves) {
        if (curve.Points.size() > limit + TrimChunk()) {
            const auto excess = std::ptrdiff_t(curve.Points.size() - limit);
            curve.Points.erase(curve.Points.begin(), curve.Points.begin() + excess);
            trimmed = true;
        }
    }
    // One generation step covers every curve trimmed in this pass.
    if (trimmed)
        ++FGeneration;
}

void TXYChartModel::ShowFullRange()
{
    // Each request raises the counter, and the Kind notice tells the view.
    ++FFullRangeRequests;
    Notify(TPXAspect::Kind);
}

void TXYChartModel::ClearCurves()
{
    for (TCurve& curve : FCurves)
        curve.Points.clear();
    // The count of dropped rows restarts together with the curves.
    FQueue.ResetDropped();
    ++FGeneration;
}

void TXYChartModel::Reset()
{
    // As the base does: the initial X value is queued and drawn ...
    TPXModel::Reset();
    Refresh();
    // ... and then everything goes.
    ClearCurves();
    FAxes.ApplyAxes();
    ShowFullRange();
    Notify(TPXAspect::Value);
}

TColor TXYChartModel::StateColor() const
{
    const int n = CurveCount();
    bool allEmpty = FormulaEmpty;
    // X counts as valid only when its formula is Ok, while an empty Y formula counts as valid. The
    // colour is FormulaEmptyColor only when X and every shown Y are empty.
    bool allValid = FormulaOk;
    for (int k = 1; k <= n; ++k) {
        const TPXModel& y = *Curve(k).Input;
        allEmpty = allEmpty && y.FormulaEmpty;
        allValid = allValid && (y.FormulaOk || y.FormulaEmpty);
    }
    if (allEmpty)
        return FormulaEmptyColor;
    return allValid ? FormulaOkColor : FormulaInvalidColor;
}

// ---------------------------------------------------------------------------
// Curves

void TXYChartModel::SetCurveCount(int32_t n)
{
    // An unchanged count returns early. Any other value is clamped, the queue width becomes n + 1,
    // and the generation steps so the view redraws.
    if (n == CurveCount())
        return;
    n = std::clamp(n, 1, MaxCurves);
    FCurveCount.store(n, std::memory_order_relaxed);
    FQueue.SetWidth(n + 1);
    ++FGeneration;
    Notify(TPXAspect::Kind);
}

TAttachedPXModel& TXYChartModel::CurveInput(int k) const
{
    return *Curve(k).Input;
}

QString TXYChartModel::CurveSource(int k) const
{
    return Curve(k).Input->Source();
}

void TXYChartModel::SetCurveSource(int k, const QString& source)
{
    Curve(k).Input->SetSource(source);
    SourceChanged();
}

TColor TXYChartModel::CurveColor(int k) const
{
    return Curve(k).Color;
}

void TXYChartModel::SetCurveColor(int k, TColor color)
{
    Curve(k).Color = color;
    Notify(TPXAspect::Kind);
}

int32_t TXYChartModel::CurveStrength(int k) const
{
    return Curve(k).Strength;
}

void TXYChartModel::SetCurveStrength(int k, int32_t width)
{
    Curve(k).Strength = std::clamp(width, 1, MaxLineWidth);
    Notify(TPXAspect::Kind);
}

int32_t TXYChartModel::CurveAxis(int k) const
{
    return FAxes.CurveAxis(k);
}

void TXYChartModel::SetCurveAxis(int k, int32_t axis)
{
    FAxes.SetCurveAxis(k, axis);
}

const std::vector<TXYChartModel::TXYPoint>& TXYChartModel::Points(int k) const
{
    return Curve(k).Points;
}

void TXYChartModel::SetControlSource(const QString& source)
{
    FControl.SetSource(source);
}

// ---------------------------------------------------------------------------
// Range and look

void TXYChartModel::SetXMin(double v)
{
    if (!std::isfinite(v))
        return;
    // A minimum at or past the maximum moves the maximum by the stored range: with 0..10, setting
    // 15 gives 15..25. FXRange is then taken from the result.
    if (FXMax <= v)
        FXMax = v + FXRange;
    FXMin = v;
    FXRange = FXMax - FXMin;
    SetXRange(FXMin, FXMax);
}

void TXYChartModel::SetXMax(double v)
{
    if (!std::isfinite(v))
        return;
    // A maximum at or below the minimum moves the minimum by the stored range: with 0..10, setting
    // -3 gives -13..-3.
    if (FXMin >= v)
        FXMin = v - FXRange;
    FXMax = v;
    FXRange = FXMax - FXMin;
    SetXRange(FXMin, FXMax);
}

void TXYChartModel::SetXRange(double min, double max)
{
    // Non-finite bounds are ignored.
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    FXMin = min;
    FXMax = max;
    // The labels divide the new range; the axes tell the view.
    FAxes.SetXExtent(min, max);
}

void TXYChartModel::SetXSpacing(int32_t n)
{
    FAxes.SetXSpacing(n);
}

void TXYChartModel::SetLineVisible(bool visible)
{
    FLineVisible = visible;
    Notify(TPXAspect::Kind);
}

void TXYChartModel::SetUnitText(const QString& unit)
{
    FUnitText = PXCutText(unit, MaxUnitLength);
    Notify(TPXAspect::Caption);
}

void TXYChartModel::SetShowName(bool show)
{
    FShowName = show;
    Notify(TPXAspect::Caption);
}

void TXYChartModel::SetShowUnit(bool show)
{
    FShowUnit = show;
    Notify(TPXAspect::Caption);
}

void TXYChartModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Caption);
}

void TXYChartModel::SetPlotColor(TColor color)
{
    FPlotColor = color;
    Notify(TPXAspect::Look);
}

QString TXYChartModel::CaptionText() const
{
    return ChartCaptionText(Name(), FShowName, FShowUnit, FUnitText);
}

// ---------------------------------------------------------------------------

void TXYChartModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using X = TXYChartModel;
    // The count's getter decides which curves' entries are written; it runs
    // before them in every write.
    auto curveEntries = std::make_shared<std::vector<TFLEintrag*>>();
    // Marks the entry with its curve number and adds it to the group that the count activates.
    const auto numbered = [&](TFLEintrag& e, int k) {
        e.Numbered(k, k == 1);
        curveEntries->push_back(&e);
    };
    const auto curveKey = [](int k, const char* tail) {
        return "curve" + std::to_string(k) + tail;
    };

    PXEntries::Name(set);
    PXEntries::Source(set, "sourceX");
    set.Integer(
        "curveQty",
        [curveEntries](TPXModel& e) {
            const int32_t n = static_cast<X&>(e).CurveCount();
            TFLSet::ActivateFamily(*curveEntries, n);
            return n;
        },
        PXAs<X>(&X::SetCurveCount));
    // Y sources are numbered from 1; X has its own entry, sourceX, which is the model's own
    // source.
    for (int k = 1; k <= MaxCurves; ++k)
        numbered(
            set.String(
                "sourceY" + std::to_string(k),
                [](TPXModel& e, int n) { return static_cast<X&>(e).CurveSource(n).toStdString(); },
                [](TPXModel& e, int n, const std::string& v) {
                    static_cast<X&>(e).SetCurveSource(n, QString::fromStdString(v));
                }),
            k);
    for (int k = 1; k <= MaxCurves; ++k)
        numbered(
            set.Color(curveKey(k, "Color"), PXAs<X>(&X::CurveColor), PXAs<X>(&X::SetCurveColor)),
            k);
    for (int k = 1; k <= MaxCurves; ++k)
        numbered(set.Integer(curveKey(k, "Strength"), PXAs<X>(&X::CurveStrength),
                             PXAs<X>(&X::SetCurveStrength)),
                 k);
    PXTextEntry<X>(set, "unit", &X::UnitText, &X::SetUnitText);
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("showName", PXAs<X>(&X::ShowName), PXAs<X>(&X::SetShowName));
    set.Bool("showUnit", PXAs<X>(&X::ShowUnit), PXAs<X>(&X::SetShowUnit));
    PXTextEntry<X>(set, "controlSource", &X::ControlSource, &X::SetControlSource);
    set.Font("font", PXAs<X>(&X::Font), PXAs<X>(&X::SetFont));
    PXEntries::BackColor(set);
    set.Color("curveBackColor", PXAs<X>(&X::PlotColor), PXAs<X>(&X::SetPlotColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    ChartAxisEntries::XTitle(set);
    set.Real("scaleXMin", PXAs<X>(&X::XMin), PXAs<X>(&X::SetXMin));
    set.Real("scaleXMax", PXAs<X>(&X::XMax), PXAs<X>(&X::SetXMax));
    set.Integer("spacingX", PXAs<X>(&X::XSpacing), PXAs<X>(&X::SetXSpacing));
    ChartAxisEntries::XDecimals(set);
    set.Bool("lineVisible", PXAs<X>(&X::LineVisible), PXAs<X>(&X::SetLineVisible));
    ChartAxisEntries::XLook(set);
    ChartAxisEntries::YAxes(set);
    // The per-curve axis entries join the group, so they follow the count too.
    for (TFLEintrag* e : ChartAxisEntries::CurveAxes(set))
        curveEntries->push_back(e);
}
