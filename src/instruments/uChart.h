#pragma once

// The chart both chart instruments draw with: a thin layer of our own over
// QCustomPlot. One plot area with one horizontal axis and one to six value
// axes; each value axis shows its own range over the full plot height (the
// transform of TChartAxes), so curves on different axes overlay. Tick marks
// come from our label sources (fixed-interval, or date-time on the
// horizontal axis).
//
// Mouse: a left-button drag zooms to the rectangle, a left click restores
// the full view; Ctrl + wheel zooms about the pointer; a right-button drag
// pans (with Ctrl horizontally only); a right click without dragging opens
// the context menu (data as CSV, picture as PNG) where the owner allows it.
// The owner sets the full view (the extent); while the user has zoomed or
// panned the view stays where the user put it.
//
// User-interface thread only.

#include "models/uChartAxes.h"
#include "models/uDateTimeChartSource.h"

#include <qcustomplot.h>

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QMenu;
class QRubberBand;

// One curve: a line through its points with 2 × 2 point markers in the line
// colour. A curve sorted by X (a time curve) keeps its points in X order; an
// unsorted one (an XY curve) in the order they came.
class TChartSeries
{
public:
    TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, bool sortedByX);
    ~TChartSeries();
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;

    QCPAbstractPlottable* Plottable() const { return FPlottable; }
    bool SortedByX() const { return FSorted; }

    void SetColor(TColor color);
    TColor Color() const { return FColor; }
    void SetLineWidth(int width);
    int LineWidth() const { return FLineWidth; }
    void SetLineVisible(bool visible);
    bool LineVisible() const { return FLineVisible; }
    // An inactive curve keeps its points and draws nothing.
    void SetActive(bool active);
    bool Active() const { return FActive; }
    // The curve's column title in an export.
    QString Name;

    void Add(std::span<const TChartPoint> points);
    void SetPoints(std::span<const TChartPoint> points);
    void Clear();
    int PointCount() const;
    // The points in drawing order.
    std::vector<TChartPoint> Points() const;

private:
    friend class TChart;
    void SetValueAxis(QCPAxis* axis);
    void ApplyStyle();

    QCPAbstractPlottable* FPlottable = nullptr;
    bool FSorted = true;
    TColor FColor = 0;
    int FLineWidth = 1;
    bool FLineVisible = true;
    bool FActive = true;
    double FNextT = 0; // the order key of the next point of an unsorted curve
};

class TChart : public QCustomPlot
{
    Q_OBJECT

public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // --- axes -------------------------------------------------------------
    // Takes every axis setting: count, placement, titles, colours, fonts,
    // ranges and the curves' axes; keeps the user's view.
    void ApplyAxes(const TChartAxes& axes);
    const TChartAxes* Axes() const { return FAxes; }
    // The horizontal axis' ticks from a date-time source instead of the
    // fixed-interval one; null switches back. The source must outlive its use.
    void SetDateTimeSource(const TDateTimeIntervalChartSource* source);
    bool DateTimeMode() const { return FDateTime != nullptr; }
    // The value axis i (1..6) as drawn, or the horizontal one for 0.
    QCPAxis* ChartAxis(int axis) const;
    // The tick labels axis i (0..6) shows now, left to right or bottom to top;
    // hidden neighbours are empty.
    QStringList TickLabels(int axis);

    // --- view ---------------------------------------------------------------
    // The full horizontal view, which a click restores; while not zoomed the
    // view follows it at once.
    void SetExtent(double xMin, double xMax);
    double ExtentMin() const { return FExtentMin; }
    double ExtentMax() const { return FExtentMax; }
    bool IsZoomed() const { return FZoomed; }
    // The view: horizontal range in axis units, vertical range in plot
    // heights (the full view is [0, 1]).
    double ViewXMin() const { return FViewX0; }
    double ViewXMax() const { return FViewX1; }
    double ViewUnitMin() const { return FViewU0; }
    double ViewUnitMax() const { return FViewU1; }
    void ZoomTo(double x0, double x1, double u0, double u1);
    void RestoreView();
    // Moves the view by a distance in pixels (a right-button drag).
    void PanBy(QPoint pixels, bool horizontalOnly);
    // Zooms by 0.75 per wheel step forward (out for steps back) about `at`.
    void WheelZoom(QPointF at, double steps);
    // After a zoom, a pan or a restore by the user.
    std::function<void()> OnViewChanged;

    // --- curves -------------------------------------------------------------
    TChartSeries& AddSeries(bool sortedByX = true);
    int SeriesCount() const { return int(FSeries.size()); }
    // Curve k, counted from 1 as the curves of the charts are.
    TChartSeries& Series(int k) const { return *FSeries[size_t(k - 1)]; }

    // --- colours ------------------------------------------------------------
    void SetOuterColor(TColor color); // around the plot
    void SetPlotColor(TColor color);  // the plot's background

    // --- export -------------------------------------------------------------
    // The first column's title and the text of its values (numbers by default).
    QString XColumnName = QStringLiteral("X");
    std::function<QString(double)> XText;
    // One row per point of the active curves: X, then each curve's value (or
    // nothing where a curve has no point at that X), with a header of the
    // curve names; "." as decimal mark, "," between fields.
    QString CsvText() const;
    // Written through a temporary file that replaces the target only when
    // complete; false with the reason in `error` when the file cannot be written.
    bool ExportCsv(const QString& fileName, QString* error = nullptr) const;
    bool SavePng(const QString& fileName, QString* error = nullptr);
    // Whether a right click offers the menu now (run mode); none by default.
    std::function<bool()> ContextMenuAllowed;
    // The menu a right click opens, made anew in the current language.
    std::unique_ptr<QMenu> MakeContextMenu();

    // Draws the chart anew after its data changed: soon while it is on
    // screen; a hidden chart (on a sheet not shown) only notes that it is
    // due and draws when it is shown or painted.
    void Redraw();
    bool RedrawDue() const { return FRedrawDue; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class TMarksTicker;
    void AddValueAxis(int axis, bool left);
    void ApplyLook(QCPAxis* axis, const TAxisLook& look);
    void ApplyView();
    void ViewChangedByUser();
    void ExportCsvWithDialog();
    void SavePngWithDialog();
    void ReportWriteFailure(const QString& error);
    std::vector<TChartMark> MarksOf(int axis, double min, double max) const;

    bool FRedrawDue = false;
    const TChartAxes* FAxes = nullptr;
    const TDateTimeIntervalChartSource* FDateTime = nullptr;
    // Value axes 1..6 (index 0 unused) and which side each sits on.
    std::vector<QPointer<QCPAxis>> FValueAxes;
    std::vector<bool> FAxisLeft;
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    double FExtentMin = 0;
    double FExtentMax = 1;
    double FViewX0 = 0;
    double FViewX1 = 1;
    double FViewU0 = 0;
    double FViewU1 = 1;
    bool FZoomed = false;

    // Mouse gestures.
    QRubberBand* FBand = nullptr;
    QPoint FPressPos;
    QPoint FLastPos;
    Qt::MouseButton FGesture = Qt::NoButton;
    // A pan started with Ctrl stays horizontal, as the tool is chosen on the press.
    bool FHorizontalPan = false;
    bool FMoved = false;
};
