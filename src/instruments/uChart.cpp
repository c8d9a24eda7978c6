/*
 * Draws the instruments' curves on QCustomPlot with value axes of the program's own. TChart keeps
 * up to MaxYAxes value axes, each with a TMarksTicker that asks MarksOf for tick values (from the
 * axes settings or the date-time source) and blanks labels that would overlap. The view is a
 * horizontal range in axis units plus a vertical range in plot heights: ZoomTo, PanBy, WheelZoom
 * and RestoreView change it, and ApplyView maps the vertical range onto every axis through
 * TChartAxes::ToAxis. TChartSeries wraps a QCPGraph for X-sorted curves or a QCPCurve otherwise,
 * and the chart owns the series. Mouse handling runs one gesture per pressed button until that
 * button is released; Redraw holds back replots of a hidden chart, and CsvText merges the active
 * curves by X for export.
 */
#include "uChart.h"

#include "uPXControls.h"

#include "properties/uPropertyAccess.h"
#include "protocol/uConvert.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QRubberBand>
#include <QSaveFile>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A press that moves less than this is a click.
constexpr int ClickSlop = 3;
// Each wheel step forward multiplies both view ranges by this about the pointer: two steps give
// 0.75² = 0.5625 of the span, one step back gives 1/0.75 ≈ 1.333.
constexpr double WheelZoomFactor = 0.75;
// Labels closer than this to the one before are hidden.
constexpr int LabelGap = 4;

// A filled size-2 square with no outline, so the points still show when the line is hidden.
QCPScatterStyle Marker(TColor color)
{
    return QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::NoPen), QBrush(ToQColor(color)), 2);
}

// Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes: a"b,c
// becomes "a""b,c"; anything else is written as it stands.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString NumberField(double value)
{
    return QString::fromStdString(FloatToText(value));
}

} // namespace

// ---------------------------------------------------------------------------
// Tick marks from our label sources

class TChart::TMarksTicker : public QCPAxisTicker
{
public:
    TMarksTicker(TChart& chart, int axis) : FChart(chart), FAxis(axis) {}

    // QCustomPlot's own tick step is not used: ticks come only from the chart's marks. Marks
    // outside the range by more than a billionth of its span are dropped, so a mark a rounding
    // error past an end still shows (range 0..100 gives a tolerance of 1e-7).
    void generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        ticks.clear();
        if (subTicks)
            subTicks->clear();
        if (tickLabels)
            tickLabels->clear();
        const double tolerance = std::abs(range.upper - range.lower) * 1e-9;
        QStringList texts;
        for (const TChartMark& mark : FChart.MarksOf(FAxis, range.lower, range.upper)) {
            if (mark.Value < range.lower - tolerance || mark.Value > range.upper + tolerance)
                continue;
            ticks.push_back(mark.Value);
            texts.push_back(QString::fromStdString(mark.Text));
        }
        // The labels are blanked, not removed, so ticks and tickLabels stay the same length and
        // every tick still gets its grid line.
        HideNeighbours(ticks, texts);
        if (tickLabels)
            for (const QString& text : texts)
                tickLabels->push_back(text);
    }

private:
    // Labels that would overlap the last one shown are left empty.
    void HideNeighbours(const QVector<double>& ticks, QStringList& texts) const
    {
        // Without a drawn axis nothing is hidden.
        const QCPAxis* axis = FChart.ChartAxis(FAxis);
        if (!axis)
            return;
        const QFontMetrics metrics(axis->tickLabelFont());
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        bool any = false;
        double lastEnd = 0;
        // Walks the ticks in the given order and keeps a label only when it starts at least
        // LabelGap pixels past the end of the last kept one: 30 px wide labels centred at 100 and
        // 120 give a first end of 115 and a second start of 105 < 119, so the second is blanked.
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            const double centre = axis->coordToPixel(ticks[i]);
            const double extent =
                horizontal ? metrics.horizontalAdvance(texts[i]) : metrics.height();
            // Vertical pixels grow downwards: walk them as distances from the bottom.
            const double pos = horizontal ? centre : -centre;
            const double start = pos - extent / 2;
            if (any && start < lastEnd + LabelGap) {
                texts[i].clear();
                continue;
            }
            any = true;
            lastEnd = pos + extent / 2;
        }
    }

    TChart& FChart;
    int FAxis;
};

// ---------------------------------------------------------------------------
// Curves

TChartSeries::TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, bool sortedByX)
    : FSorted(sortedByX)
{
    // A QCPGraph keeps its data sorted by key; a QCPCurve draws in the order of its t parameter,
    // which FNextT hands out.
    if (sortedByX)
        FPlottable = new QCPGraph(keyAxis, valueAxis);
    else
        FPlottable = new QCPCurve(keyAxis, valueAxis);
    // Matches the chart, which turns antialiasing off for all elements.
    FPlottable->setAntialiased(false);
    FPlottable->setAntialiasedFill(false);
    ApplyStyle();
}

TChartSeries::~TChartSeries()
{
    // QCustomPlot's removePlottable also deletes the plottable; one without a parent plot is left
    // untouched.
    if (FPlottable && FPlottable->parentPlot())
        FPlottable->parentPlot()->removePlottable(FPlottable);
}

void TChartSeries::ApplyStyle()
{
    // A hidden line gets no pen and line style none, but the markers stay, so the points remain
    // visible; adaptive sampling is set on graphs only.
    const QPen pen(ToQColor(FColor), FLineWidth);
    FPlottable->setPen(FLineVisible ? pen : QPen(Qt::NoPen));
    if (auto* graph = qobject_cast<QCPGraph*>(FPlottable)) {
        graph->setLineStyle(FLineVisible ? QCPGraph::lsLine : QCPGraph::lsNone);
        graph->setScatterStyle(Marker(FColor));
        graph->setAdaptiveSampling(true);
    } else if (auto* curve = qobject_cast<QCPCurve*>(FPlottable)) {
        curve->setLineStyle(FLineVisible ? QCPCurve::lsLine : QCPCurve::lsNone);
        curve->setScatterStyle(Marker(FColor));
    }
}

void TChartSeries::SetColor(TColor color)
{
    FColor = color;
    ApplyStyle();
}

void TChartSeries::SetLineWidth(int width)
{
    // Widths below 1 become 1, so 0 or a negative width still draws a hairline-thick line.
    FLineWidth = std::max(width, 1);
    ApplyStyle();
}

void TChartSeries::SetLineVisible(bool visible)
{
    FLineVisible = visible;
    ApplyStyle();
}

void TChartSeries::SetActive(bool active)
{
    FActive = active;
    // Only the visibility changes; the data stays, and CsvText skips inactive curves.
    FPlottable->setVisible(active);
}

void TChartSeries::SetValueAxis(QCPAxis* axis)
{
    // A null axis, or the axis already in use, changes nothing.
    if (!axis || FPlottable->valueAxis() == axis)
        return;
    if (auto* graph = qobject_cast<QCPGraph*>(FPlottable))
        graph->setValueAxis(axis);
    else if (auto* curve = qobject_cast<QCPCurve*>(FPlottable))
        curve->setValueAxis(axis);
}

void TChartSeries::Add(std::span<const TChartPoint> points)
{
    if (points.empty())
        return;
    if (auto* graph = qobject_cast<QCPGraph*>(FPlottable)) {
        QVector<QCPGraphData> data;
        data.reserve(qsizetype(points.size()));
        bool sorted = true;
        for (size_t i = 0; i < points.size(); ++i) {
            data.push_back(QCPGraphData(points[i].X, points[i].Y));
            // One X smaller than its predecessor marks the batch unsorted: X 1, 3, 2 gives false
            // and QCustomPlot sorts the data.
            if (i > 0 && points[i].X < points[i - 1].X)
                sorted = false;
        }
        // Sorted batches go on at the end without sorting the whole curve again.
        graph->data()->add(data, sorted);
    } else if (auto* curve = qobject_cast<QCPCurve*>(FPlottable)) {
        QVector<QCPCurveData> data;
        data.reserve(qsizetype(points.size()));
        for (const TChartPoint& p : points)
            data.push_back(QCPCurveData(FNextT++, p.X, p.Y));
        curve->data()->add(data, true);
    }
}

void TChartSeries::SetPoints(std::span<const TChartPoint> points)
{
    Clear();
    Add(points);
}

void TChartSeries::Clear()
{
    // Restarting t here is what lets SetPoints rebuild an XY curve from t = 0.
    FNextT = 0;
    if (auto* graph = qobject_cast<QCPGraph*>(FPlottable))
        graph->data()->clear();
    else if (auto* curve = qobject_cast<QCPCurve*>(FPlottable))
        curve->data()->clear();
}

int TChartSeries::PointCount() const
{
    // A plottable without a one-dimensional data interface counts as empty.
    return FPlottable->interface1D() ? FPlottable->interface1D()->dataCount() : 0;
}

std::vector<TChartPoint> TChartSeries::Points() const
{
    std::vector<TChartPoint> points;
    // A graph yields its points in X order, a curve in t order, which is the order they were
    // added.
    if (auto* graph = qobject_cast<QCPGraph*>(FPlottable)) {
        points.reserve(size_t(graph->data()->size()));
        for (const QCPGraphData& d : *graph->data())
            points.push_back({d.key, d.value});
    } else if (auto* curve = qobject_cast<QCPCurve*>(FPlottable)) {
        points.reserve(size_t(curve->data()->size()));
        for (const QCPCurveData& d : *curve->data())
            points.push_back({d.key, d.value});
    }
    return points;
}

// ---------------------------------------------------------------------------

TChart::TChart(QWidget* parent) : QCustomPlot(parent)
{
    // QCustomPlot's own interactions and the context-menu event stay off because the mouse
    // handlers below do zooming, panning and the menu themselves.
    setNotAntialiasedElements(QCP::aeAll);
    setPlottingHint(QCP::phFastPolylines, true);
    setInteractions(QCP::Interactions());
    setContextMenuPolicy(Qt::NoContextMenu);

    // Index 0 stays unused so axis numbers index the vectors directly; all axes start on the left.
    FValueAxes.resize(MaxYAxes + 1);
    FAxisLeft.assign(MaxYAxes + 1, true);
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TMarksTicker(*this, 0)));
    xAxis->setSubTicks(false);
    xAxis->grid()->setPen(QPen(ToQColor(ChartGridColor), 0, Qt::SolidLine));
    xAxis->grid()->setSubGridVisible(false);
    xAxis2->setVisible(false);
    yAxis2->setVisible(false);
    // Axis 1 is the plot's own left axis; the others are added beside it.
    FValueAxes[1] = yAxis;
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TMarksTicker(*this, 1)));
    yAxis->setSubTicks(false);
    yAxis->setLabelPadding(1);
    yAxis->grid()->setPen(QPen(ToQColor(ChartGridColor), 0, Qt::SolidLine));
    // The further axes start on the left; ApplyAxes replaces any that must sit on the right.
    for (int i = 2; i <= MaxYAxes; ++i)
        AddValueAxis(i, true);
    SetOuterColor(ChartOuterColor);
    SetPlotColor(ChartPlotColor);

    // The band is a child of the chart and is shown only while a left-button drag is under way.
    FBand = new QRubberBand(QRubberBand::Rectangle, this);
    FBand->hide();
    ApplyView();
}

TChart::~TChart()
{
    // The curves hand their plottables back while the plot still stands.
    FSeries.clear();
}

void TChart::AddValueAxis(int axis, bool left)
{
    // Makes the new axis on the requested side, because a QCPAxis keeps the side it was made for.
    // Visibility and range carry over from the old one, and every curve on the old one moves to
    // the new one before it is removed.
    QCPAxis* old = FValueAxes[size_t(axis)];
    QCPAxis* added = axisRect()->addAxis(left ? QCPAxis::atLeft : QCPAxis::atRight);
    added->setTicker(QSharedPointer<QCPAxisTicker>(new TMarksTicker(*this, axis)));
    added->setSubTicks(false);
    // Only axis 1 draws a grid, so several value axes do not lay their grids over each other.
    added->grid()->setVisible(axis == 1);
    added->grid()->setPen(QPen(ToQColor(ChartGridColor), 0, Qt::SolidLine));
    added->setLabelPadding(1);
    added->setVisible(old ? old->visible() : false);
    FValueAxes[size_t(axis)] = added;
    FAxisLeft[size_t(axis)] = left;
    if (old) {
        added->setRange(old->range());
        for (auto& series : FSeries)
            if (series->Plottable()->valueAxis() == old)
                series->SetValueAxis(added);
        // removeAxis deletes the old axis, which is why the curves were moved off it first.
        axisRect()->removeAxis(old);
    }
}

QCPAxis* TChart::ChartAxis(int axis) const
{
    if (axis == 0)
        return xAxis;
    return axis >= 1 && axis <= MaxYAxes ? FValueAxes[size_t(axis)].data() : nullptr;
}

void TChart::ApplyLook(QCPAxis* axis, const TAxisLook& look)
{
    // With the title hidden the label is set empty, so the axis takes no room for it.
    axis->setLabel(look.TitleVisible ? QString::fromStdString(look.Title) : QString());
    axis->setTickLabelFont(FontFromStored(look.LabelFont).Font);
    axis->setTickLabelColor(PXFontColor(look.LabelFont));
    axis->setLabelFont(FontFromStored(look.TitleFont).Font);
    axis->setLabelColor(PXFontColor(look.TitleFont));
    const QPen pen(ToQColor(look.Color));
    axis->setBasePen(pen);
    axis->setTickPen(pen);
}

// Keeps a pointer to the settings, so they must outlive their use by the tickers and ApplyView.
// Axes past AxisCount are hidden but still styled.
void TChart::ApplyAxes(const TChartAxes& axes)
{
    FAxes = &axes;
    for (int i = 1; i <= MaxYAxes; ++i) {
        const bool left = axes.Look(i).Left;
        if (!FValueAxes[size_t(i)] || FAxisLeft[size_t(i)] != left)
            AddValueAxis(i, left);
        QCPAxis* axis = FValueAxes[size_t(i)];
        axis->setVisible(i <= axes.AxisCount());
        ApplyLook(axis, axes.Look(i));
    }
    ApplyLook(xAxis, axes.Look(0));
    // Only curves up to both SeriesCount and MaxChartCurves are moved; any others keep the axis
    // they have.
    for (int k = 1; k <= SeriesCount() && k <= MaxChartCurves; ++k)
        Series(k).SetValueAxis(FValueAxes[size_t(axes.CurveAxis(k))]);
    // The view itself is kept but mapped anew, since the new settings can change how plot heights
    // become axis units.
    ApplyView();
}

void TChart::SetDateTimeSource(const TDateTimeIntervalChartSource* source)
{
    FDateTime = source;
    // Only a replot is queued; the tickers ask MarksOf again when the plot is drawn.
    replot(rpQueuedReplot);
}

std::vector<TChartMark> TChart::MarksOf(int axis, double min, double max) const
{
    // The date-time source serves only the horizontal axis; value axes past AxisCount, or any axis
    // before ApplyAxes, get no ticks.
    if (axis == 0 && FDateTime)
        return FDateTime->ValuesInRange(min, max);
    if (!FAxes || (axis >= 1 && axis > FAxes->AxisCount()))
        return {};
    return FAxes->Source(axis).ValuesInRange(min, max);
}

QStringList TChart::TickLabels(int axis)
{
    // The ticks are made while drawing.
    replot(rpImmediateRefresh);
    QStringList labels;
    if (const QCPAxis* a = ChartAxis(axis))
        for (const QString& label : a->tickVectorLabels())
            labels << label;
    return labels;
}

// ---------------------------------------------------------------------------
// View

void TChart::SetExtent(double xMin, double xMax)
{
    FExtentMin = xMin;
    FExtentMax = xMax;
    // While zoomed only the extent is stored; the view moves to it at the next RestoreView.
    if (!FZoomed) {
        FViewX0 = xMin;
        FViewX1 = xMax;
        ApplyView();
    }
}

void TChart::ApplyView()
{
    // An empty or reversed horizontal range leaves the axis as it was.
    if (FViewX0 < FViewX1)
        xAxis->setRange(FViewX0, FViewX1);
    for (int i = 1; i <= MaxYAxes; ++i) {
        QCPAxis* axis = FValueAxes[size_t(i)];
        if (!axis)
            continue;
        // Without axes settings the plot heights serve directly as axis values; a non-finite or
        // empty result leaves that axis's range unchanged.
        const double lower = FAxes ? FAxes->ToAxis(i, FViewU0) : FViewU0;
        const double upper = FAxes ? FAxes->ToAxis(i, FViewU1) : FViewU1;
        if (std::isfinite(lower) && std::isfinite(upper) && lower < upper)
            axis->setRange(lower, upper);
    }
    Redraw();
}

void TChart::ZoomTo(double x0, double x1, double u0, double u1)
{
    // The negated comparisons also reject NaN bounds, since every comparison with NaN is false.
    if (!(x0 < x1) || !(u0 < u1))
        return;
    FViewX0 = x0;
    FViewX1 = x1;
    FViewU0 = u0;
    FViewU1 = u1;
    FZoomed = true;
    ApplyView();
}

void TChart::RestoreView()
{
    FZoomed = false;
    FViewX0 = FExtentMin;
    FViewX1 = FExtentMax;
    FViewU0 = 0;
    FViewU1 = 1;
    ApplyView();
}

void TChart::PanBy(QPoint pixels, bool horizontalOnly)
{
    const QRect plot = axisRect()->rect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // A 50 px drag to the right on a 500 px plot showing 0..10 gives dx = -1 and a view of -1..9,
    // so the content follows the pointer. Screen y grows downwards while u grows upwards, so a
    // downward drag raises u with no sign change.
    const double dx = -pixels.x() * (FViewX1 - FViewX0) / plot.width();
    const double du = horizontalOnly ? 0 : pixels.y() * (FViewU1 - FViewU0) / plot.height();
    ZoomTo(FViewX0 + dx, FViewX1 + dx, FViewU0 + du, FViewU1 + du);
}

void TChart::WheelZoom(QPointF at, double steps)
{
    const QRect plot = axisRect()->rect();
    if (plot.width() <= 0 || plot.height() <= 0 || steps == 0)
        return;
    // The point under the pointer keeps its place: with a view of 0..10 and the pointer at x = 2,
    // one step forward gives 2 - 2·0.75 = 0.5 and 2 + 8·0.75 = 8, a view of 0.5..8.
    const double factor = std::pow(WheelZoomFactor, steps);
    const double x = xAxis->pixelToCoord(at.x());
    // u is measured from the plot's bottom edge in the current view's plot heights.
    const double u = FViewU0 + (plot.bottom() - at.y()) * (FViewU1 - FViewU0) / plot.height();
    ZoomTo(x - (x - FViewX0) * factor, x + (FViewX1 - x) * factor, u - (u - FViewU0) * factor,
           u + (FViewU1 - u) * factor);
}

void TChart::ViewChangedByUser()
{
    // Only the mouse handlers call this, so views set by ZoomTo, SetExtent or RestoreView from
    // code raise no callback.
    if (OnViewChanged)
        OnViewChanged();
}

// ---------------------------------------------------------------------------
// Mouse

void TChart::Redraw()
{
    // A hidden chart only notes the redraw; showEvent or paintEvent carries it out.
    if (isVisible()) {
        FRedrawDue = false;
        replot(rpQueuedReplot);
    } else {
        FRedrawDue = true;
    }
}

void TChart::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    if (FRedrawDue) {
        FRedrawDue = false;
        replot(rpQueuedRefresh);
    }
}

void TChart::paintEvent(QPaintEvent* event)
{
    // Painted without being shown, as by grab(): draw what is due first.
    if (FRedrawDue) {
        FRedrawDue = false;
        replot(rpQueuedRefresh);
    }
    QCustomPlot::paintEvent(event);
}

void TChart::mousePressEvent(QMouseEvent* event)
{
    // A press during a gesture is swallowed, so the gesture already under way goes on undisturbed.
    if (FGesture != Qt::NoButton) {
        event->accept();
        return;
    }
    const Qt::MouseButton button = event->button();
    // Only the left and right buttons start gestures; others go to QCustomPlot.
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        QCustomPlot::mousePressEvent(event);
        return;
    }
    FGesture = button;
    FHorizontalPan = event->modifiers().testFlag(Qt::ControlModifier);
    FPressPos = FLastPos = event->position().toPoint();
    FMoved = false;
    event->accept();
}

void TChart::mouseMoveEvent(QMouseEvent* event)
{
    if (FGesture == Qt::NoButton) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Once moved, a gesture stays a drag even if the pointer comes back to the press point.
    if ((pos - FPressPos).manhattanLength() >= ClickSlop)
        FMoved = true;
    if (FGesture == Qt::LeftButton && FMoved) {
        FBand->setGeometry(QRect(FPressPos, pos).normalized());
        FBand->show();
    } else if (FGesture == Qt::RightButton && FMoved) {
        // Each move pans by its distance from the previous move event, so the steps add up to the
        // whole drag.
        PanBy(pos - FLastPos, FHorizontalPan);
        ViewChangedByUser();
    }
    FLastPos = pos;
    event->accept();
}

void TChart::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of the gesture's own button ends it.
    if (event->button() != FGesture) {
        QCustomPlot::mouseReleaseEvent(event);
        return;
    }
    // The gesture is cleared before zooming or opening the menu, so events during the menu's loop
    // are not taken as part of it.
    const Qt::MouseButton gesture = std::exchange(FGesture, Qt::NoButton);
    const QPoint pos = event->position().toPoint();
    FBand->hide();
    event->accept();
    if (gesture == Qt::LeftButton) {
        if (!FMoved) {
            RestoreView();
        } else {
            const QRect r = QRect(FPressPos, pos).normalized();
            const QRect plot = axisRect()->rect();
            // With a zero-height plot the gesture ends with no zoom and no callback.
            if (plot.height() <= 0)
                return;
            const auto unitAt = [&](int y) {
                return FViewU0 + (plot.bottom() - y) * (FViewU1 - FViewU0) / plot.height();
            };
            // The band's bottom edge becomes the lower u and its top the upper; a band of zero
            // width or height is rejected by ZoomTo, yet the callback below still fires.
            ZoomTo(xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right()),
                   unitAt(r.bottom()), unitAt(r.top()));
        }
        ViewChangedByUser();
    } else if (!FMoved && ContextMenuAllowed && ContextMenuAllowed()) {
        std::unique_ptr<QMenu> menu = MakeContextMenu();
        menu->exec(mapToGlobal(pos));
    }
}

void TChart::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the wheel event is ignored, so Qt passes it on to the parent widget.
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // 120 is one notch of a standard wheel; finer wheels give fractional steps.
    const double steps = event->angleDelta().y() / 120.0;
    WheelZoom(event->position(), steps);
    ViewChangedByUser();
    event->accept();
}

// ---------------------------------------------------------------------------
// Colours

void TChart::SetOuterColor(TColor color)
{
    setBackground(QBrush(ToQColor(color)));
    replot(rpQueuedReplot);
}

void TChart::SetPlotColor(TColor color)
{
    axisRect()->setBackground(QBrush(ToQColor(color)));
    replot(rpQueuedReplot);
}

// ---------------------------------------------------------------------------
// Curves

TChartSeries& TChart::AddSeries(bool sortedByX)
{
    // New curves start on axis 1; ApplyAxes later moves them to their chosen axes.
    QCPAxis* valueAxis = FValueAxes[1];
    FSeries.push_back(std::make_unique<TChartSeries>(xAxis, valueAxis, sortedByX));
    return *FSeries.back();
}

// ---------------------------------------------------------------------------
// Export

QString TChart::CsvText() const
{
    struct TColumn
    {
        std::vector<TChartPoint> Points;
        size_t Next = 0;
    };
    std::vector<TColumn> columns;
    QString text = CsvField(XColumnName);
    // Curves A at X 1 and 2 and B at X 2 and 3 give the rows "1,a1,", "2,a2,b2" and "3,,b3".
    for (const auto& series : FSeries) {
        if (!series->Active())
            continue;
        text += QLatin1Char(',') + CsvField(series->Name);
        columns.push_back({series->Points(), 0});
    }
    text += QLatin1Char('\n');
    const auto xText = [this](double x) {
        return XText ? XText(x) : NumberField(x);
    };
    // Merges the curves by X: points of several curves at the same X share a
    // row, and every point gets a row, whatever order an XY curve has.
    for (;;) {
        // Each pass picks the smallest next X among the columns; a NaN X wins the pick, so NaN
        // points are written as soon as they come next and are matched only with other NaN Xs.
        double x = std::numeric_limits<double>::infinity();
        bool any = false;
        for (const TColumn& c : columns)
            if (c.Next < c.Points.size()) {
                const double cx = c.Points[c.Next].X;
                if (!any || cx < x || (std::isnan(cx) && !std::isnan(x)))
                    x = cx;
                any = true;
            }
        if (!any)
            break;
        QString row = CsvField(xText(x));
        for (TColumn& c : columns) {
            row += QLatin1Char(',');
            if (c.Next >= c.Points.size())
                continue;
            const TChartPoint& p = c.Points[c.Next];
            // The column that supplied the picked X always advances, so the loop ends once all
            // points are written.
            if (p.X == x || (std::isnan(p.X) && std::isnan(x))) {
                row += NumberField(p.Y);
                ++c.Next;
            }
        }
        text += row + QLatin1Char('\n');
    }
    return text;
}

bool TChart::ExportCsv(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    const QByteArray data = CsvText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit; a short write
    // counts as a failure, and the reason is read before the writing is cancelled.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool TChart::SavePng(const QString& fileName, QString* error)
{
    // The picture is rendered anew at the widget's size, not copied from the screen.
    const QPixmap picture = toPixmap(width(), height());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

std::unique_ptr<QMenu> TChart::MakeContextMenu()
{
    // The menu is parented to the chart and deleted when the caller's pointer goes out of scope
    // after exec; the actions' connections go with it.
    auto menu = std::make_unique<QMenu>(this);
    QAction* csv = menu->addAction(
        PXText("uchart.sexportcsv", "Daten als CSV exportieren…", "Export data as CSV…"));
    QAction* png = menu->addAction(
        PXText("uchart.ssavepng", "Bild als PNG speichern…", "Save picture as PNG…"));
    connect(csv, &QAction::triggered, this, [this] { ExportCsvWithDialog(); });
    connect(png, &QAction::triggered, this, [this] { SavePngWithDialog(); });
    return menu;
}

void TChart::ExportCsvWithDialog()
{
    const QString name = QFileDialog::getSaveFileName(
        this, PXText("uchart.sexportcsv", "Daten als CSV exportieren…", "Export data as CSV…"),
        QString(), QStringLiteral("CSV (*.csv)"));
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    QString error;
    if (!ExportCsv(name, &error))
        ReportWriteFailure(error);
}

void TChart::SavePngWithDialog()
{
    const QString name = QFileDialog::getSaveFileName(
        this, PXText("uchart.ssavepng", "Bild als PNG speichern…", "Save picture as PNG…"),
        QString(), QStringLiteral("PNG (*.png)"));
    if (name.isEmpty())
        return;
    QString error;
    if (!SavePng(name, &error))
        ReportWriteFailure(error);
}

void TChart::ReportWriteFailure(const QString& error)
{
    // The localized message comes first, then the system's reason on a line of its own.
    QMessageBox::warning(this, QStringLiteral("Plexato"),
                         PXText("uchart.swritefailed", "Die Datei konnte nicht geschrieben werden:",
                                "The file could not be written:") +
                             QLatin1Char('\n') + error);
}
