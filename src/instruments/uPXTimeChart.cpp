/*
 * Draws a TTimeChartModel as a caption line over a chart with a fixed set of series, plus a red
 * label that counts lost samples. Build makes the child widgets, then hooks the model's zoom query
 * and command callback into them; the destructor clears both hooks again. Changes of kind, look or
 * language go through ApplySettings, which ends in SyncPoints; Refresh only runs SyncPoints.
 * SyncPoints remembers, per curve, the model generation and point count it drew, so it can append
 * only the new points. BuildListing fills the property editor with the kind's rows once per
 * editor, together with sub-listings for curves, axes and the control channel.
 */
#include "uPXTimeChart.h"

#include "uChartAxisRows.h"
#include "uPXNumericDisp.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <span>

namespace {

using T = TTimeChartModel;

// GetListing looks the finished listing up in the editor under this name, and BuildListing starts
// it under the same name.
constexpr char ListingKind[] = "PXTimeChart";

} // namespace

// ---------------------------------------------------------------------------

TPXTimeChart::TPXTimeChart(QWidget* owner)
    : TPXTimeChart(owner, std::make_unique<TTimeChartModel>())
{
}

// The base takes over the released model, and FModel is then bound to the base's model, cast back
// to its known type. The cast holds because the base was just given a TTimeChartModel.
TPXTimeChart::TPXTimeChart(QWidget* owner, std::unique_ptr<TTimeChartModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TTimeChartModel&>(TPXElement::Model()))
{
    // Build runs only after the base and FModel both exist. Any Layout or Refresh the base
    // triggers during its own construction finds FChart still null and returns early.
    Build();
}

// Used by the registry's maker in Register to give an existing model its view.
TPXTimeChart::TPXTimeChart(QWidget* owner, TTimeChartModel& model)
    : TPXElement(owner, model), FModel(model)
{
    // The same Build as the owning constructor, so both ways of making the widget end up with
    // identical children and hooks.
    Build();
}

// Both callbacks capture this widget or its chart. Clearing them means a model that outlives this
// view never calls into destroyed objects.
TPXTimeChart::~TPXTimeChart()
{
    FModel.IsZoomed = nullptr;
    FModel.CommandPosted = nullptr;
}

void TPXTimeChart::Build()
{
    FNameLabel = new QLabel(this);
    // The label lets clicks pass through to the element underneath it.
    FNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FNameLabel->hide();
    FChart = new TChart(this);
    // Every series, numbered 1 to MaxChartCurves, is made once here. ApplySettings only switches
    // series on or off, so Series(k) stays valid for every k in that range.
    for (int k = 1; k <= MaxChartCurves; ++k)
        FChart->AddSeries();
    // The label is a child of the chart, so SyncPoints places it in the chart's coordinates, near
    // its top right corner.
    FLostLabel = new QLabel(FChart);
    FLostLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLostLabel->setStyleSheet(QStringLiteral("color: #C00000; background: transparent;"));
    FLostLabel->hide();

    // The lambda captures the chart pointer by value, so the model's zoom query reaches the chart
    // without going through this widget.
    TChart* chart = FChart;
    FModel.IsZoomed = [chart] {
        return chart->IsZoomed();
    };
    // Control texts arrive on the decoding thread; the request is carried out
    // here, on the user-interface thread, as soon as the loop comes round.
    FModel.CommandPosted = [this] {
        // A queued invokeMethod posts the call to the event loop of this widget's thread, so
        // RunPendingCommands never runs on the decoding thread. Because this widget is the context
        // object, a posted call is dropped if the widget is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { FModel.RunPendingCommands(); }, Qt::QueuedConnection);
    };
    // The context menu is offered in run mode, or when the model belongs to no sheet; it is
    // refused while the project is in edit mode.
    FChart->ContextMenuAllowed = [this] {
        const TSheetModel* sheet = FModel.Sheet();
        return !(sheet && sheet->Project().EditModeOn());
    };
    // The step formats must be filled before ApplySettings hands the date-time source to the
    // chart.
    SetStepFormats(FModel.DateTimeSource());
    ApplySettings();
    FChart->show();
    Start();
}

// Each PXText call supplies the German and the English variant of a format, and LanguageChanged
// calls this again so the formats follow the current language. The quarter step has no text of its
// own and copies the day format, so it has to be assigned after the day entry.
void TPXTimeChart::SetStepFormats(TDateTimeIntervalChartSource& source)
{
    source.StepFormats[dtsMillisecond] =
        PXText("upxtimechart.schformatms", "s\".\"zzz", "s\".\"zzz").toStdString();
    source.StepFormats[dtsSecond] =
        PXText("upxtimechart.schformatsec", "nn\".\"ss", "nn\".\"ss").toStdString();
    source.StepFormats[dtsMinute] =
        PXText("upxtimechart.schformatmin", "hh\":\"nn", "hh\":\"nn").toStdString();
    source.StepFormats[dtsHour] =
        PXText("upxtimechart.schformathour", "dd\".\" hh\":\"00", "\"/\"dd hh\":\"00")
            .toStdString();
    source.StepFormats[dtsDay] =
        PXText("upxtimechart.schformatday", "dd\".\"mm\".\"", "mm\"/\"dd").toStdString();
    source.StepFormats[dtsWeek] =
        PXText("upxtimechart.schformatweek", "dd\".\"mm\".\"", "mm\"/\"dd").toStdString();
    source.StepFormats[dtsQuarter] = source.StepFormats[dtsDay];
    source.StepFormats[dtsMonth] =
        PXText("upxtimechart.schformatmonth", "mm\".\"yyyy", "yyyy\"/\"mm").toStdString();
    source.StepFormats[dtsYear] =
        PXText("upxtimechart.schformatyear", "yyyy", "yyyy").toStdString();
}

// ---------------------------------------------------------------------------
// Following the model

void TPXTimeChart::ApplySettings()
{
    FChart->ApplyAxes(FModel.ChartAxes());
    // A null source is passed when time and date are off, so the axis is not driven by the
    // date-time source.
    FChart->SetDateTimeSource(FModel.UseTimeDate() ? &FModel.DateTimeSource() : nullptr);
    FChart->SetOuterColor(FModel.GetBackColor());
    FChart->SetPlotColor(FModel.CurveBackColor());
    // Series k is active only when k is at most the model's curve count. For example, a count of 3
    // turns on series 1 to 3 and turns off series 4 up to MaxChartCurves. The inactive series
    // still receive their colour and line width.
    const int count = FModel.CurveCount();
    for (int k = 1; k <= MaxChartCurves; ++k) {
        TChartSeries& series = FChart->Series(k);
        series.SetColor(FModel.CurveColor(k));
        series.SetLineWidth(FModel.CurveStrength(k));
        series.SetActive(k <= count);
    }
    CurveNames();
    FChart->XColumnName = PXText("upxtimechart.scsvtime", "Zeit", "Time");
    // In time-date mode, XText turns an x value into a full timestamp text with milliseconds.
    // Otherwise it is cleared to null.
    if (FModel.UseTimeDate())
        FChart->XText = [](double x) {
            return NumberToDateTime(x).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        };
    else
        FChart->XText = nullptr;
    // Settings end with a point sync, so new axes, colours and the time mode show at once with the
    // current points and window.
    SyncPoints();
}

// A curve with no input formula is named with the translated word for curve and its number, for
// example "Curve 2" in English.
void TPXTimeChart::CurveNames()
{
    for (int k = 1; k <= MaxChartCurves; ++k) {
        const QString source = FModel.CurveSource(k);
        FChart->Series(k).Name = source.isEmpty()
                                     ? PXText("upxtimechart.scurve", "Kurve", "Curve") +
                                           QLatin1Char(' ') + QString::number(k)
                                     : source;
    }
}

// Example: the chart shows 50 points of generation 7. If the model still reports generation 7 with
// 53 points, the last 3 are appended. If it reports 40 points, or generation 8, the series is set
// anew from all its points.
void TPXTimeChart::SyncPoints()
{
    for (int k = 1; k <= MaxChartCurves; ++k) {
        const TTimeChartModel::TCurve& curve = FModel.Curve(k);
        TChartSeries& series = FChart->Series(k);
        size_t& shown = FShownPoints[size_t(k - 1)];
        uint64_t& generation = FShownGeneration[size_t(k - 1)];
        // A shrink within the same generation counts as a trim, so the whole curve is redrawn
        // rather than appended to.
        if (curve.Generation != generation || curve.Points.size() < shown) {
            series.SetPoints(curve.Points);
            generation = curve.Generation;
        } else if (curve.Points.size() > shown) {
            series.Add(std::span(curve.Points).subspan(shown));
        }
        // The count is updated in every branch, so the next sync compares against exactly what the
        // chart now holds.
        shown = curve.Points.size();
    }
    // The extent is set from the model on every sync, so the chart follows the moving time window.
    FChart->SetExtent(FModel.XMin(), FModel.XMax());
    const uint64_t lost = FModel.DroppedSamples();
    if (lost > 0) {
        FLostLabel->setText(
            PXText("upxtimechart.slostpoints", "Verlorene Punkte: %1", "Lost points: %1")
                .arg(lost));
        FLostLabel->adjustSize();
        // The label sits 4 px from the chart's right edge and 2 px from its top. The x position is
        // clamped at 0 when the chart is narrower than the label.
        FLostLabel->move(std::max(FChart->width() - FLostLabel->width() - 4, 0), 2);
        FLostLabel->show();
    } else {
        FLostLabel->hide();
    }
    // One redraw per sync, after every series and the extent have changed.
    FChart->Redraw();
}

void TPXTimeChart::Refresh()
{
    // Before Build, FChart is null, because the base may refresh during its own construction.
    if (FChart)
        SyncPoints();
}

void TPXTimeChart::KindChanged()
{
    if (FChart)
        ApplySettings();
}

void TPXTimeChart::LookChanged()
{
    if (FChart)
        ApplySettings();
}

void TPXTimeChart::CaptionChanged()
{
    if (!FChart)
        return;
    CurveNames();
    // The curve names come from the input formulas, which a caption change may have altered.
    UpdateCaption();
}

void TPXTimeChart::LanguageChanged()
{
    // The step formats live in the model's date-time source, so they are reset even when no chart
    // exists yet.
    SetStepFormats(FModel.DateTimeSource());
    if (FChart)
        ApplySettings();
}

void TPXTimeChart::UpdateCaption()
{
    if (FModel.CaptionShown()) {
        ApplyPXFont(*FNameLabel, FModel.Font());
        FNameLabel->setText(FModel.CaptionText());
        // The height is measured on "Qg", which covers the ascender and the descender, so it does
        // not depend on the caption text.
        FLabelHeight = QFontMetrics(FNameLabel->font()).boundingRect(QStringLiteral("Qg")).height();
        FNameLabel->show();
    } else {
        FLabelHeight = 0;
        FNameLabel->hide();
    }
    // A change in label height moves the chart, so the layout is redone.
    Layout();
}

void TPXTimeChart::Layout()
{
    if (!FChart)
        return; // still inside the base's construction
    const int f = FModel.FrameWidth();
    const int w = width();
    const int h = height();
    // Example with frame 2, width 300, height 200 and a 16 px label: the label goes to (8,5), 290
    // wide. The chart goes to (2,23) with a size of 296 by 174. All sizes are clamped at 0 for
    // tiny widgets.
    FNameLabel->setGeometry(f + 6, f + 3, std::max(w - 2 * f - 6, 0), FLabelHeight);
    if (FLabelHeight != 0)
        FChart->setGeometry(f, f + FLabelHeight + 5, std::max(w - 2 * f, 0),
                            std::max(h - 2 * f - FLabelHeight - 6, 0));
    else
        FChart->setGeometry(f, f, std::max(w - 2 * f, 0), std::max(h - 2 * f, 0));
}

TEEListing* TPXTimeChart::GetListing(TPropertyEditor& editor)
{
    // The listing is built on first use only. The second lookup returns it, or null if
    // StartListing refused.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXTimeChart::BuildListing(TPropertyEditor& editor)
{
    TEEListing* listing = editor.StartListing(ListingKind);
    // StartListing returns null when the editor cannot hold a listing; then nothing is built.
    if (!listing)
        return;
    // Both lambdas of the curve-count field share this object and keep it alive. Rows is indexed
    // by curve number from 1 and is filled by the loop below.
    const auto curveRows = std::make_shared<TChartCurveRows>();
    curveRows->Listing = listing;
    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");

    TEEETitel::Create(editor, PXText("upxtimechart.smchtitel", "Zeitdiagramm", "Time chart"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<T>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &T::Name, &T::SetName, &T::ShowName, &T::SetShowName);
    TEEELinie::Create(editor);
    // The getter also calls Show, so the number of visible curve rows matches the count whenever
    // the field is read. The setter shows the count the model holds after SetCurveCount, not n,
    // then refreshes every value in the editor.
    TEEEIntFeld::Create<T>(
        editor, PXText("upxtimechart.smchanzkurven", "Anzahl Kurven", "Quantity curves"),
        [curveRows](T& t) {
            curveRows->Show(t.CurveCount());
            return t.CurveCount();
        },
        [curveRows](T& t, int32_t n) {
            t.SetCurveCount(n);
            curveRows->Show(t.CurveCount());
            curveRows->Listing->Editor().RefreshValues();
        });
    for (int k = 1; k <= MaxChartCurves; ++k) {
        TEEEEingColSub* row = TEEEEingColSub::Create<T>(
            editor,
            PXText("upxtimechart.smchin", "Eingang Kurve", "Input curve") + QLatin1Char(' ') +
                QString::number(k),
            &T::CurveSource, &T::SetCurveSource, &T::CurveColor, &T::SetCurveColor);
        // The row carries its curve number k, so one row type serves every curve.
        row->Indexed = true;
        row->RowIndex = k;
        curveRows->Rows[size_t(k)] = row;
    }
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<T>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &T::UnitText, &T::SetUnitText, &T::ShowUnit, &T::SetShowUnit);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEERealFeld::Create<T>(
        editor, PXText("upxtimechart.smchperiode", "Abtastperiode/Sek", "Cycle time/ sec"),
        &T::SamplePeriod, &T::SetSamplePeriod);
    TEEELinie::Create(editor);
    TEEERealPaar::Create<T>(editor,
                            PXText("upxtimechart.smchscalex", "Zeitskala X", "Time scale X"), "Min",
                            "Max", &T::TimeMin, &T::SetTimeMin, &T::TimeMax, &T::SetTimeMax);
    TEEERealPaar::Create<T>(editor,
                            PXText("upxtimechart.smchscaley", "Werteskala Y", "Scale of values Y"),
                            "Min", "Max", &T::YMin, &T::SetYMin, &T::YMax, &T::SetYMax);
    TEEELinie::Create(editor);
    TEEEIntPaar::Create<T>(editor,
                           PXText("upxtimechart.smchspacing", "Skalenteilung", "Scale spacing"),
                           PXText("upxtimechart.smchzeitx", "Zeit X", "Time X"),
                           PXText("upxtimechart.smchvaly", "Wert Y", "Value Y"), &T::XSpacing,
                           &T::SetXSpacing, &T::YSpacing, &T::SetYSpacing);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<T>(
        editor, PXText("upxtimechart.smchtimedate", "Uhrzeit und Datum", "Time and Date"), show,
        &T::UseTimeDate, &T::SetUseTimeDate);
    TEEELinie::Create(editor);
    TEEESubLister* axisOpener = TEEESubLister::Create(
        editor, PXText("upxtimechart.smchachseinst", "Achseneinstellungen", "Axis settings"));
    TEEELinie::Create(editor);
    TEEESubLister* controlOpener = TEEESubLister::Create(
        editor, PXText("upxtimechart.smchsteuerkanal", "Steuerkanal", "Control channel"));
    TEEELinie::Create(editor);
    TEEEFont::Create<T>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &T::Font,
                        &T::SetFont);
    TEEEFarbe::Create<T>(
        editor, PXText("upxtimechart.smchcurvebackcol", "Kurvenhintergrund", "Curve background"),
        &T::CurveBackColor, &T::SetCurveBackColor);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 200,
        PXText("upxtimechart.smchdescr",
               "Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang definierten "
               "Berechnungsvorschrift bestimmen. Die Aufzeichnung erfolgt in Intervallen definiert "
               "in \"Abtastperiode\" (in Sekunden) aus dem internen Speicher, es ist keine "
               "Aktualisierung über den Eingang in gleichem Maße erforderlich. Es sind bis zu 10 "
               "Kurven mit mit bis zu 6 Y-Achsen möglich.\nBsp: Eingang \"#5\" führt mit Befehl "
               "\"#5F12,3;\" zur Aufzeichnung von \"12,3\"",
               "Outlines numeric values (F) calculated by the input formula. The \"cycle time\" "
               "in seconds defines how often the input is scanned from the internal storage even "
               "if there is no update through the interface in the same timing. Up to 10 curves "
               "and 6 Y-axes can be defined in one Time chart.\nE.g.: Input \"#5\" and command "
               "\"#5F12,3;\" leads to the outline of the value \"12,3\""));
    TEEELinie::Create(editor);

    // Sub-listings, in the same order at every build: the curve's, the three
    // of the axes, the control channel's.
    TEESubListing* curve = ChartAxisRows::ObtainSubListing(editor, listing, 0, listing);
    for (int k = 1; k <= MaxChartCurves; ++k)
        curveRows->Rows[size_t(k)]->SubListing = curve;
    // Rows made between PushCursor and PopCursor go into the sub-listing. Pop must come before the
    // main listing's rows continue.
    editor.PushCursor(curve);
    TEEEIndexTitel::Create(
        editor, PXText("upxtimechart.smchkurveneinst", "Einstellungen Kurve", "Settings curve") +
                    QLatin1Char(' '));
    TEEELinie::Create(editor);
    TEEEEingang::Create<T>(editor, &T::CurveSource, &T::SetCurveSource);
    TEEEFarbe::Create<T>(editor, PXText("upxtimechart.smchkuvenfarbe", "Kurvenfabe", "Curve color"),
                         &T::CurveColor, &T::SetCurveColor);
    TEEEIntFeld::Create<T>(
        editor, PXText("upxtimechart.smchkurvenstaerke", "Linienstärke", "Line strength"),
        &T::CurveStrength, &T::SetCurveStrength);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<T>(editor, PXText("upxtimechart.smchyachse", "Y-Achse", "Y-axis"),
                           &T::CurveAxis, &T::SetCurveAxis);
    TEEELinie::Create(editor);
    editor.PopCursor();

    // The shared axis builder takes these labels, so its rows read the same as this chart's own
    // texts.
    TChartAxisTexts texts;
    texts.AxisSettings =
        PXText("upxtimechart.smchachseinst", "Achseneinstellungen", "Axis settings");
    texts.XSettings =
        PXText("upxtimechart.smchtachseinst", "Einstellungen Zeitachse", "Settings time axis");
    texts.XRange = PXText("upxtimechart.smchscalex", "Zeitskala X", "Time scale X");
    texts.YSettings =
        PXText("upxtimechart.smchyachseinst", "Einstellungen Y-Achse ", "Settings Y-axis ");
    texts.YRange = PXText("upxtimechart.smchscaley", "Werteskala Y", "Scale of values Y");
    texts.TitleFont = PXText("upxtimechart.smchtitelfont", "Titelschriftart", "Title font");
    texts.AxisTitle = PXText("upxtimechart.smchachtitel", "Achsentitel", "Axis title");
    texts.AxisCount = PXText("upxtimechart.smchanzyachsen", "Anzahl Y-Achsen", "Quantity Y-axes");
    texts.Spacing = PXText("upxtimechart.smchspacing", "Skalenteilung", "Scale spacing");
    texts.Arrangement = PXText("upxtimechart.smchanordnung", "Anordnung", "Arrangement");
    texts.LeftSide = PXText("upxtimechart.smchlinks", "linksseitig", "left side");
    texts.Decimals = PXText("upxtimechart.smchdecimal", "Nachkommastellen", "Decimal digits");
    texts.FixDecimals =
        PXText("upxtimechart.smchfixeddecim", "Feste Kommastellen", "Fixed decimals");
    texts.AxisColor = PXText("upxtimechart.smchachsfarbe", "Achsfarbe", "Axis color");
    texts.ScaleFont =
        PXText("upxtimechart.smchskalenfont", "Skalenbeschriftung", "Scale marks font");
    // The X axis of the shared builder is mapped onto the time range and the time-axis spacing.
    TChartXAxisAccess x;
    x.GetMin = EEDetail::Getter<T, double>(&T::TimeMin);
    x.SetMin = EEDetail::Setter<T, double>(&T::SetTimeMin);
    x.GetMax = EEDetail::Getter<T, double>(&T::TimeMax);
    x.SetMax = EEDetail::Setter<T, double>(&T::SetTimeMax);
    x.GetSpacing = EEDetail::Getter<T, int32_t>(&T::XSpacing);
    x.SetSpacing = EEDetail::Setter<T, int32_t>(&T::SetXSpacing);
    // The axis sub-listings start at index 1. The control channel therefore takes index 4, after
    // the three axis sub-listings.
    ChartAxisRows::Build(editor, listing, 1, axisOpener, texts, x);

    TEESubListing* control = ChartAxisRows::ObtainSubListing(editor, listing, 4, listing);
    controlOpener->SubListing = control;
    editor.PushCursor(control);
    TEEETitel::Create(editor,
                      PXText("upxtimechart.smchsteuerkanal", "Steuerkanal", "Control channel"));
    TEEELinie::Create(editor);
    TEEEEingang::Create<T>(editor, &T::ControlSource, &T::SetControlSource);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 160,
        PXText("upxtimechart.smchsteuerkanaldescr",
               "Über den Steuerkanal kann das Diagramm von der Gegenstelle aus zurückgesetzt "
               "werden.\nDer Befehl 'clear' löscht alle Kurven, behält jedoch die Zeit seit "
               "Aufzeichnungsbeginn. Der Befehl 'Reset' löscht die Kurven und setzt die Zeit auf "
               "null zurück.\nBsp.: Befehl #7SReset; mit Eingang #7",
               "The chart can be cleared via the control channel.\nThe command 'Clear' deletes "
               "all curves, but keeps the time passed since start of recording. The command "
               "'Reset' deletes the curves and also resets the time to zero.\nE.g.: Command "
               "#7SReset; with #7 as control channel"));
    editor.PopCursor();
}

void TPXTimeChart::Register()
{
    // The maker assumes the registry passes a model of this kind and casts it without a check.
    RegisterPXWidgetKind({"PXTimeChart",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXTimeChart(sheet, static_cast<TTimeChartModel&>(model));
                          },
                          &TPXTimeChart::BuildListing});
}
