/*
 * Draws a TXYChartModel as a caption line over a chart with one series per possible curve, plus a
 * label that counts dropped points. Refresh brings the series up to date by comparing the model's
 * single generation, and each curve's point count, with what was drawn. It then updates the
 * dropped label and redraws. KindChanged reapplies names, axes and extent; it restores the full
 * view when the model has raised a new full-range request. LookChanged sets colours, and
 * CaptionChanged sets the label and relayouts. BuildListing fills the property editor with the
 * kind's main rows, then adds the curve, control and axis sub-listings in the order their indexes
 * require.
 */
#include "uPXXYChart.h"

#include "uChartAxisRows.h"
#include "uPXNumericDisp.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using X = TXYChartModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXXYChart";

// The sub-listings of the kind's listing, in the order they are made.
enum TSubListingIndex : size_t
{
    // These indexes must match the order BuildListing makes them in: curve, then control, then the
    // axes from 2 onwards.
    CurveSub = 0,
    ControlSub = 1,
    FirstAxisSub = 2
};

// Converts the points from index from to the end. Example: 10 points from 7 give 3 chart points. A
// from at or past the end gives an empty vector, because the reserve uses the clamped index.
std::vector<TChartPoint> ChartPoints(const std::vector<X::TXYPoint>& points, size_t from)
{
    std::vector<TChartPoint> out;
    out.reserve(points.size() - std::min(from, points.size()));
    for (size_t i = from; i < points.size(); ++i)
        out.push_back({points[i].X, points[i].Y});
    return out;
}

// A curve's column in an export: its formula, or "Y" and its number.
QString CurveName(const X& chart, int k)
{
    // Example: curve 3 with no formula is named "Y3".
    const QString source = chart.CurveSource(k);
    return source.isEmpty() ? QStringLiteral("Y%1").arg(k) : source;
}

} // namespace

// ---------------------------------------------------------------------------

TPXXYChart::TPXXYChart(QWidget* owner) : TPXXYChart(owner, std::make_unique<TXYChartModel>()) {}

// The base takes over the released model, and FModel is bound to it through a cast that holds
// because a TXYChartModel was passed in.
TPXXYChart::TPXXYChart(QWidget* owner, std::unique_ptr<TXYChartModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TXYChartModel&>(TPXElement::Model()))
{
    Build();
}

// Used by the registry's maker to give an existing model its view.
TPXXYChart::TPXXYChart(QWidget* owner, TXYChartModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXXYChart::Build()
{
    FNameLabel = new QLabel(this);
    FNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label lets clicks pass through to the element underneath it.
    FNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNameLabel->setMargin(0);
    FNameLabel->hide();

    FChart = new TChart(this);
    // Every series, numbered 1 to MaxCurves, exists from the start, so Series(k) is valid for each
    // curve number.
    for (int k = 1; k <= X::MaxCurves; ++k)
        FChart->AddSeries(false);
    FChart->ContextMenuAllowed = [this] {
        // The context menu is only offered in run mode.
        return RunMode();
    };

    FDroppedLabel = new QLabel(FChart);
    FDroppedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label text is drawn in dark red through the palette's WindowText colour.
    QPalette palette = FDroppedLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    FDroppedLabel->setPalette(palette);
    FDroppedLabel->hide();

    // A new chart starts at its full range, whatever resets its model saw.
    FShownFullRange = FModel.FullRangeRequests();
    // The three change handlers run after every child exists, so none of their guards returns
    // early. CaptionChanged ends with Layout, which sizes the chart.
    Start();
    KindChanged();
    LookChanged();
    CaptionChanged();
}

bool TPXXYChart::RunMode() const
{
    const TSheetModel* sheet = FModel.Sheet();
    // A model that belongs to no sheet counts as run mode.
    return !sheet || !sheet->Project().EditModeOn();
}

// ---------------------------------------------------------------------------
// Points

void TPXXYChart::Refresh()
{
    if (!FChart)
        return; // still inside the base's construction
    SyncCurves();
    ShowDropped();
    FChart->Redraw();
}

void TPXXYChart::SyncCurves()
{
    // The generation is compared once for the whole model, so a change redraws every curve.
    const bool anew = FShownGeneration != FModel.Generation();
    FShownGeneration = FModel.Generation();
    for (int k = 1; k <= X::MaxCurves; ++k) {
        TChartSeries& series = FChart->Series(k);
        size_t& shown = FShownPoints[size_t(k - 1)];
        const auto& points = FModel.Points(k);
        // Within one generation the model only adds at the end.
        if (anew || shown > points.size()) {
            // Example: 12 points shown and 15 in the model adds the last 3. 4 points in the model
            // against 12 shown sets the curve anew.
            series.SetPoints(ChartPoints(points, 0));
        } else if (shown < points.size()) {
            series.Add(ChartPoints(points, shown));
        }
        // The count is updated in every branch, so the next comparison matches what the series now
        // holds.
        shown = points.size();
    }
}

void TPXXYChart::ShowDropped()
{
    const uint64_t dropped = FModel.DroppedPoints();
    // The label's visibility follows the count, so a reset to zero hides it.
    FDroppedLabel->setVisible(dropped != 0);
    if (dropped == 0)
        return;
    FDroppedLabel->setText(
        PXText("upxxychart.sxychdropped", "%1 Punkte verworfen", "%1 points dropped").arg(dropped));
    FDroppedLabel->adjustSize();
    // The label sits 4 px from the chart's right edge and 2 px from its top, clamped at 0 when the
    // chart is narrower than the label.
    FDroppedLabel->move(std::max(FChart->width() - FDroppedLabel->width() - 4, 0), 2);
}

// ---------------------------------------------------------------------------
// Look and layout

void TPXXYChart::ApplyCurves()
{
    // Curves beyond the count are turned off, but still receive their colour, line width and name.
    const int n = FModel.CurveCount();
    for (int k = 1; k <= X::MaxCurves; ++k) {
        TChartSeries& series = FChart->Series(k);
        series.SetColor(FModel.CurveColor(k));
        series.SetLineWidth(FModel.CurveStrength(k));
        series.SetLineVisible(FModel.LineVisible());
        series.SetActive(k <= n);
        series.Name = CurveName(FModel, k);
    }
    const QString x = FModel.Source();
    // The export's X column uses the X formula, or "X" when none is set.
    FChart->XColumnName = x.isEmpty() ? QStringLiteral("X") : x;
}

void TPXXYChart::KindChanged()
{
    if (!FChart)
        return;
    ApplyCurves();
    FChart->ApplyAxes(FModel.ChartAxes());
    FChart->SetExtent(FModel.XMin(), FModel.XMax());
    // FullRangeRequests works as a counter, and Build stores its value first. So only a request
    // made after the chart exists resets the zoom.
    if (FShownFullRange != FModel.FullRangeRequests()) {
        FShownFullRange = FModel.FullRangeRequests();
        FChart->RestoreView();
    }
    // A clear or another curve count shows as a new generation.
    SyncCurves();
    ShowDropped();
    // A queued replot merges with any other replot pending in the same event-loop pass.
    FChart->replot(QCustomPlot::rpQueuedReplot);
}

void TPXXYChart::LookChanged()
{
    if (!FChart)
        return;
    FChart->SetOuterColor(FModel.GetBackColor());
    FChart->SetPlotColor(FModel.PlotColor());
}

void TPXXYChart::CaptionChanged()
{
    if (!FNameLabel)
        return;
    ApplyCurves(); // the formulas name the export's columns
    // The font is applied even while the caption is hidden, so it is already right when the
    // caption reappears.
    ApplyPXFont(*FNameLabel, FModel.Font());
    if (FModel.CaptionShown()) {
        FNameLabel->setText(FModel.CaptionText());
        // The height is measured on "Qg", which covers the ascender and the descender, so it does
        // not depend on the caption text.
        FLabelHeight = QFontMetrics(FNameLabel->font()).boundingRect(QStringLiteral("Qg")).height();
        FNameLabel->show();
    } else {
        FLabelHeight = 0;
        FNameLabel->hide();
    }
    Layout();
}

void TPXXYChart::Layout()
{
    if (!FChart || !FNameLabel)
        return;
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    // The geometry follows the frame width and the label height; for example, a frame of 2 with a
    // 16 px label puts the chart at y 23.
    FNameLabel->setGeometry(f + 6, f + 3, std::max(W - 2 * f - 6, 0), FLabelHeight);
    if (FLabelHeight != 0)
        FChart->setGeometry(f, f + FLabelHeight + 5, std::max(W - 2 * f, 0),
                            std::max(H - 2 * f - FLabelHeight - 6, 0));
    else
        FChart->setGeometry(f, f, std::max(W - 2 * f, 0), std::max(H - 2 * f, 0));
    // The chart's width may have changed, so the dropped label is placed again against the new
    // right edge.
    ShowDropped();
}

void TPXXYChart::LanguageChanged()
{
    if (FChart)
        ShowDropped();
}

TEEListing* TPXXYChart::GetListing(TPropertyEditor& editor)
{
    // The listing is built on first use per editor. The second lookup returns it, or null if
    // StartListing refused.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

namespace {

QString ShowText()
{
    return PXText("upxcontrols.spxshow", "Zeigen", "Show");
}

QString InputText()
{
    return PXText("upropertyeditor.seeinput", "Eingang", "Input");
}

// Every curve row of the main listing opens this one sub-listing, whose index title gets a
// trailing space for the curve number.
void BuildCurveListing(TPropertyEditor& editor, TEEListing* main, const TChartCurveRows& rows)
{
    TEESubListing* sub = ChartAxisRows::ObtainSubListing(editor, main, CurveSub, main);
    for (int k = 1; k <= X::MaxCurves; ++k)
        rows.Rows[size_t(k)]->SubListing = sub;
    // Rows made between PushCursor and PopCursor land in the sub-listing.
    editor.PushCursor(sub);
    TEEEIndexTitel::Create(
        editor, PXText("upxxychart.sxychkurveneinst", "Einstellungen Kurve", "Settings curve") +
                    QLatin1Char(' '));
    TEEELinie::Create(editor);
    TEEEEingang::Create<X>(editor, &X::CurveSource, &X::SetCurveSource);
    TEEEFarbe::Create<X>(editor, PXText("upxxychart.sxychkuvenfarbe", "Kurvenfabe", "Curve color"),
                         &X::CurveColor, &X::SetCurveColor);
    TEEEIntFeld::Create<X>(editor,
                           PXText("upxxychart.sxychkurvenstaerke", "Linienstärke", "Line strength"),
                           &X::CurveStrength, &X::SetCurveStrength);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<X>(editor, PXText("upxxychart.sxychyachse", "Y-Achse", "Y-axis"),
                           &X::CurveAxis, &X::SetCurveAxis);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 140,
        PXText("upxxychart.sxychcurvesettingdescr",
               "Im Feld Werteachse erfolgt die Zuordnung zu den Y-Achsen. Es können bis zu 6 "
               "Y-Achsen im Untermenü Achseneinstellungen angelegt werden.",
               "In the field Y-axis the mapping of the axis to the curve is configured. Up to 6 "
               "Y-axes may be configured in the submenu axes settings."));
    editor.PopCursor();
}

// Links the main listing's control-channel opener to the sub-listing at ControlSub.
void BuildControlListing(TPropertyEditor& editor, TEEListing* main, TEEESubLister* opener)
{
    TEESubListing* sub = ChartAxisRows::ObtainSubListing(editor, main, ControlSub, main);
    opener->SubListing = sub;
    editor.PushCursor(sub);
    TEEETitel::Create(editor,
                      PXText("upxxychart.sxychsteuerkanal", "Steuerkanal", "Control channel"));
    TEEELinie::Create(editor);
    TEEEEingang::Create<X>(editor, &X::ControlSource, &X::SetControlSource);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 160,
        PXText("upxxychart.sxychsteuerkanaldescr",
               "Über den Steuerkanal kann das Diagramm von der Gegenstelle aus zurückgesetzt "
               "werden.\nDie Befehle 'Clear' und 'Reset' löschen alle Werte im Diagramm. Beide "
               "Befehle verhalten sich gleich.\nBsp.: Befehl #7SReset; mit Eingang #7\n",
               "The chart can be cleared via the control channel.\nThe commands 'Clear' and "
               "'Reset' delete all values in the diagram. There is no difference between both "
               "commands.\nE.g.: Command #7SReset; with #7 as control channel\n"));
    editor.PopCursor();
}

void BuildAxisListings(TPropertyEditor& editor, TEEListing* main, TEEESubLister* opener)
{
    // Aggregate initialisation assigns these texts by position, so their order must follow the
    // members of TChartAxisTexts. The decimals labels reuse the numeric display's keys.
    const TChartAxisTexts texts{
        PXText("upxxychart.sxychachseinst", "Achseneinstellungen", "Axes settings"),
        PXText("upxxychart.sxychxachseinst", "Einstellungen X-Achse", "Settings X-axis"),
        PXText("upxxychart.sxychscalex", "X-Achse", "X-axis"),
        PXText("upxxychart.sxychyachseinst", "Einstellungen Y-Achse ", "Settings Y-axis "),
        PXText("upxxychart.sxychscaley", "Y-Achse", "Y-axis"),
        PXText("upxxychart.sxychtitelfont", "Titelschriftart", "Axis title font"),
        PXText("upxxychart.sxychachtitel", "Achsentitel", "Axis title"),
        PXText("upxxychart.sxychanzyachsen", "Anzahl Y-Achsen", "Quantity Y-axes"),
        PXText("upxxychart.sxychspacing", "Skalenteilung", "Scale spacing"),
        PXText("upxxychart.sxychanordnung", "Anordnung", "Arrangement"),
        PXText("upxxychart.sxychlinks", "linksseitig", "left side"),
        PXText("upxnumericdisp.snumidecimal", "Nachkommastellen", "Decimal digits"),
        PXText("upxnumericdisp.snumifixeddecim", "Feste Kommastellen", "Fixed decimals"),
        PXText("upxxychart.sxychachsfarbe", "Achsfarbe", "Axis color"),
        PXText("upxxychart.sxychskalenfont", "Skalenbeschriftung", "Scale marks font")};
    // The accessors are positional too, in the order get min, set min, get max, set max, get
    // spacing, set spacing.
    const TChartXAxisAccess x{
        EEDetail::Getter<X, double>(&X::XMin),      EEDetail::Setter<X, double>(&X::SetXMin),
        EEDetail::Getter<X, double>(&X::XMax),      EEDetail::Setter<X, double>(&X::SetXMax),
        EEDetail::Getter<X, int32_t>(&X::XSpacing), EEDetail::Setter<X, int32_t>(&X::SetXSpacing)};
    // The axis sub-listings begin at FirstAxisSub, after the curve and control sub-listings.
    ChartAxisRows::Build(editor, main, FirstAxisSub, opener, texts, x);
}

} // namespace

void TPXXYChart::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's rows; this one then names the same rows.
    const auto curves = std::make_shared<TChartCurveRows>();
    // Rows is indexed by curve number from 1 and is filled by the loop below, before any accessor
    // reads it.
    curves->Listing = listing;

    TEEETitel::Create(editor, PXText("upxxychart.sxychtitel", "XY-Diagramm", "XY-chart"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<X>(editor, PXText("upxcontrols.spxname", "Name", "Name"),
                                   ShowText(), &X::Name, &X::SetName, &X::ShowName,
                                   &X::SetShowName);
    TEEELinie::Create(editor);
    TEEEEingang* xInput = TEEEEingang::Create<X>(editor, &X::Source, &X::SetSource);
    // The generic input label gets " X" appended, to set it apart from the Y inputs.
    xInput->Label->setText(InputText() + QStringLiteral(" X"));
    TEEELinie::Create(editor);
    // The getter also calls Show, so the visible curve rows follow the count. The setter shows the
    // count the model holds after SetCurveCount rather than n.
    TEEEIntFeld::Create<X>(
        editor, PXText("upxxychart.sxychanzkurven", "Anzahl Kurven", "Quantity curves"),
        [curves](X& chart) {
            curves->Show(chart.CurveCount());
            return chart.CurveCount();
        },
        [curves](X& chart, int32_t n) {
            chart.SetCurveCount(n);
            curves->Show(chart.CurveCount());
        });
    for (int k = 1; k <= X::MaxCurves; ++k) {
        TEEEEingColSub* row = TEEEEingColSub::Create<X>(
            editor, InputText() + QStringLiteral(" Y") + QString::number(k), &X::CurveSource,
            &X::SetCurveSource, &X::CurveColor, &X::SetCurveColor);
        row->Indexed = true;
        row->RowIndex = k;
        curves->Rows[size_t(k)] = row;
    }
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<X>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"),
                                   ShowText(), &X::UnitText, &X::SetUnitText, &X::ShowUnit,
                                   &X::SetShowUnit);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEERealPaar::Create<X>(editor, PXText("upxxychart.sxychscalex", "X-Achse", "X-axis"), "Min",
                            "Max", &X::XMin, &X::SetXMin, &X::XMax, &X::SetXMax);
    // The main listing's Y range and Y spacing edit axis 1 of the chart axes; the other axes are
    // reached through the axis sub-listings.
    TEEERealPaar::Create<X>(
        editor, PXText("upxxychart.sxychscaley", "Y-Achse", "Y-axis"), "Min", "Max",
        [](X& chart) { return chart.ChartAxes().YMin(1); },
        [](X& chart, double v) { chart.ChartAxes().SetYMin(1, v); },
        [](X& chart) { return chart.ChartAxes().YMax(1); },
        [](X& chart, double v) { chart.ChartAxes().SetYMax(1, v); });
    TEEELinie::Create(editor);
    TEEEIntPaar::Create<X>(
        editor, PXText("upxxychart.sxychspacing", "Skalenteilung", "Scale spacing"),
        PXText("upxxychart.sxychzeitx", "X", "X"), PXText("upxxychart.sxychvaly", "Y", "Y"),
        &X::XSpacing, &X::SetXSpacing, [](X& chart) { return chart.ChartAxes().Spacing(1); },
        [](X& chart, int32_t n) { chart.ChartAxes().SetYSpacing(1, n); });
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<X>(
        editor, PXText("upxxychart.sxychkurvenlinie", "Kurvenlinie", "Connection line"), ShowText(),
        &X::LineVisible, &X::SetLineVisible);
    TEEELinie::Create(editor);
    TEEESubLister* axes = TEEESubLister::Create(
        editor, PXText("upxxychart.sxychachseinst", "Achseneinstellungen", "Axes settings"));
    TEEELinie::Create(editor);
    TEEESubLister* control = TEEESubLister::Create(
        editor, PXText("upxxychart.sxychsteuerkanal", "Steuerkanal", "Control channel"));
    TEEELinie::Create(editor);
    TEEEFont::Create<X>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &X::Font,
                        &X::SetFont);
    TEEEFarbe::Create<X>(
        editor, PXText("upxxychart.sxychcurvebackcol", "Kurvenhintergrund", "Curve background"),
        &X::PlotColor, &X::SetPlotColor);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 180,
        PXText("upxxychart.sxychdescr",
               "XY-Diagramm zur Anzeige von Punkten.\nDie Koordinaten ergeben sich aus den "
               "Eingängen X und Y. Ein Punkt wird immer dann eingetragen, wenn im Eingang X ein "
               "neuer Wert eingeht. Alle Y-Kanäle sind passiv. D.h. es muss zuerst der Y-Wert "
               "gesendet werden (die Y-Werte) und anschließend der X-Wert. Über den Steuerkanal "
               "kann die Anzeige gelöscht werden.\n",
               "XY-chart for the outline of points defined by value pairs X/Y.\nThe coordinates "
               "are passed by the inputs X and Y. Each time the input X receives a value a new "
               "point is drawn. All Y-channels are passive. Thus the Y-value has to be submitted "
               "before, Y-values respectively, and then the X-value following. The outline may "
               "be cleared via the control channel.\n"));
    TEEELinie::Create(editor);

    // Called in the order of TSubListingIndex, so each sub-listing gets its expected index: curve
    // 0, control 1, axes from 2.
    BuildCurveListing(editor, listing, *curves);
    BuildControlListing(editor, listing, control);
    BuildAxisListings(editor, listing, axes);
}

void TPXXYChart::Register()
{
    RegisterPXWidgetKind({"PXXYChart",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              // The maker assumes the registry passes a model of this kind and
                              // casts it without a check.
                              return new TPXXYChart(sheet, static_cast<TXYChartModel&>(model));
                          },
                          &TPXXYChart::BuildListing});
}
