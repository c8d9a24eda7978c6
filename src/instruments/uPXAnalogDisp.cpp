/*
 * Shows an analog gauge that displays an input value and can also work as a slider that sends a
 * value, with caption rows above it and scale labels below or beside it. Build creates the gauge
 * and labels and keeps a snapshot of the layout options in FShown. Refresh copies the model's
 * atomic value into the gauge and the input read-out. A slider drag previews the value, and a
 * release sends it through the model. Option changes go through FollowOptions, which compares the
 * model with FShown to turn the gauge, keep its size or just lay it out again. ArrangeCaptions
 * must run before Layout, because Layout uses the label heights and FCaptionHeight and FLabelRow
 * that it sets. BuildListing builds the property listing once per panel.
 */
#include "uPXAnalogDisp.h"

#include "uPXNumericDisp.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

using A = TAnalogDispModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXAnalogDisp";

// The rows that only some modes show, on one panel's listing; the mode row's
// accessors keep them.
struct TModeRows
{
    TEEListing* Listing = nullptr;
    // BuildListing fills these, and ApplyModeRows does nothing while Listing or Name is still
    // null.
    TEEEintrag* Name = nullptr;
    TEEEintrag* OutName = nullptr;
    TEEEintrag* Input = nullptr;
    TEEEintrag* Output = nullptr;
    TEEEintrag* SliderSteps = nullptr;
};

int TextHeight(const QWidget& control)
{
    return QFontMetrics(control.font()).height();
}

// Shows the rows that belong to the mode and packs the listing again.
void ApplyModeRows(const TModeRows& rows, int32_t mode)
{
    if (!rows.Listing || !rows.Name)
        return;
    // ModeIn shows only the input rows, ModeOut shows only the output rows, and any other mode
    // shows both; for example, ModeIn gives input true and output false.
    const bool input = mode != A::ModeOut;
    const bool output = mode != A::ModeIn;
    rows.Name->setVisible(input);
    rows.Input->setVisible(input);
    rows.OutName->setVisible(output);
    rows.Output->setVisible(output);
    rows.SliderSteps->setVisible(output);
    rows.Listing->Editor().StackRows(rows.Listing);
}

} // namespace

// ---------------------------------------------------------------------------

TPXAnalogDisp::TPXAnalogDisp(QWidget* owner)
    : TPXAnalogDisp(owner, std::make_unique<TAnalogDispModel>())
{
}

// The base takes ownership of the released model, and FModel refers back to it through the base
// with a static_cast.
TPXAnalogDisp::TPXAnalogDisp(QWidget* owner, std::unique_ptr<TAnalogDispModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TAnalogDispModel&>(TPXElement::Model()))
{
    Build();
}

// Here the model is owned elsewhere, and FModel only refers to it.
TPXAnalogDisp::TPXAnalogDisp(QWidget* owner, TAnalogDispModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

TPXAnalogDisp::~TPXAnalogDisp()
{
    // The callbacks capture `this`, and the gauge is a child widget that outlives this
    // destructor's body; clearing them stops it from calling into an object being destroyed.
    FGauge->OnDragMove = nullptr;
    FGauge->OnDragRelease = nullptr;
}

void TPXAnalogDisp::Build()
{
    // FGauge stays null until here, which is what Refresh, Layout, LookChanged and the change
    // handlers test for.
    FGauge = new TAnalogDisp(this, FModel);
    FGauge->OnDragMove = [this](double pos) {
        SliderMoved(pos);
    };
    FGauge->OnDragRelease = [this](double pos, bool cancelled) {
        SliderReleased(pos, cancelled);
    };
    FInCaption = new QLabel(this);
    FOutCaption = new QLabel(this);
    FInValue = new QLabel(this);
    FOutValue = new QLabel(this);
    // The labels let mouse events through and start hidden; ArrangeCaptions and PlaceScaleLabels
    // decide which ones show.
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->hide();
    }
    // What the model holds now is what the parts start from: a loaded model
    // keeps its size.
    FShown = ModelOptions();
    // This creates Spacing() + 1 labels, each already set in the model's font.
    RebuildScaleLabels();
    ApplyFonts();
    // The handle shows the value last sent.
    FGauge->SetSliderPos(FModel.ValueToPos(FModel.OutValue()));
    FGauge->show();
    Start();
}

// ---------------------------------------------------------------------------
// Values

void TPXAnalogDisp::Refresh()
{
    if (!FGauge)
        return; // still inside the base's construction
    // Value and IsNumber are atomics read with relaxed order. The needle moves only for a numeric
    // value, and an empty text leaves the previous read-out in place.
    const double value = FModel.Value.load(std::memory_order_relaxed);
    if (FModel.IsNumber.load(std::memory_order_relaxed))
        FGauge->SetDisplayPos(FModel.ValueToPos(value));
    if (FModel.InValueShown()) {
        const QString text = FModel.ValueText(value);
        if (!text.isEmpty())
            FInValue->setText(text);
    }
}

void TPXAnalogDisp::ShowOutputValue()
{
    FOutValue->setText(FModel.ValueText(FModel.OutValue()));
}

// ---------------------------------------------------------------------------
// The slider

void TPXAnalogDisp::SliderMoved(double pos)
{
    // While dragging, only the read-out previews the value at `pos`; nothing is sent until
    // release.
    if (FModel.ShowNumeric())
        FOutValue->setText(FModel.ValueText(FModel.PosToValue(pos)));
}

void TPXAnalogDisp::SliderReleased(double pos, bool cancelled)
{
    // A cancelled drag puts the handle and read-out back to the value last sent.
    if (cancelled) {
        FGauge->SetSliderPos(FModel.ValueToPos(FModel.OutValue()));
        ShowOutputValue();
        return;
    }
    SendValue(FModel.PosToValue(pos));
}

int TPXAnalogDisp::SendValue(double value)
{
    // The model reports the kind of send, which picks the animation shown over the top
    // IndicatorHeight strip and is passed back to the caller.
    const int kind = FModel.SendValue(value);
    ShowOutputValue();
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// Following the model

TPXAnalogDisp::TShownOptions TPXAnalogDisp::ModelOptions() const
{
    // These are the options that change the layout; FollowOptions compares a fresh set with the
    // FShown snapshot.
    TShownOptions o;
    o.Mode = FModel.Mode();
    o.Vertical = FModel.Vertical();
    o.ShowName = FModel.ShowName();
    o.ShowOutName = FModel.ShowOutName();
    o.ShowSource = FModel.ShowSource();
    o.ShowOutSource = FModel.ShowOutSource();
    o.ShowUnit = FModel.ShowUnit();
    o.ShowNumeric = FModel.ShowNumeric();
    o.ScaleLabeling = FModel.ScaleLabeling();
    return o;
}

void TPXAnalogDisp::CaptionChanged()
{
    // A caption change and a kind change take the same route once the gauge exists.
    if (FGauge)
        FollowOptions();
}

void TPXAnalogDisp::KindChanged()
{
    if (FGauge)
        FollowOptions();
}

void TPXAnalogDisp::FollowOptions()
{
    // The gauge still has the size the options before the change gave it.
    const QSize before = FGauge->size();
    // This stores the new options and hands back the old ones in one step.
    const TShownOptions was = std::exchange(FShown, ModelOptions());
    FGauge->SettingsChanged();
    // A mode change moves the handle back to the value last sent.
    if (FShown.Mode != was.Mode)
        FGauge->SetSliderPos(FModel.ValueToPos(FModel.OutValue()));
    // A changed orientation turns the gauge, another changed option keeps the gauge's size, and
    // with no option changed (for example, only a caption text) the code only lays out again.
    if (FShown.Vertical != was.Vertical)
        TurnGauge(before);
    else if (FShown != was)
        KeepGaugeSize(before);
    else {
        ArrangeCaptions();
        Layout();
    }
}

bool TPXAnalogDisp::Loading() const
{
    // A model with no sheet counts as not loading.
    const TSheetModel* sheet = FModel.Sheet();
    return sheet && sheet->Project().Files().Loading();
}

void TPXAnalogDisp::TurnGauge(QSize before)
{
    // While loading, the stored size is kept as loaded and not recomputed.
    if (!Loading()) {
        // The gauge turns by a quarter.
        const int f = FModel.FrameWidth();
        const int w = before.width();
        const int h = before.height();
        // The old gauge height becomes the new width. For example, with f = 2, a 200×40 gauge,
        // FCaptionHeight 30 and a widest label of 25, turning vertical gives width 4 + 40 + 25 =
        // 69 and height 4 + 30 + 200 = 234.
        if (FModel.Vertical()) {
            FModel.SetWidth(2 * f + h + (FModel.ScaleLabeling() ? WidestScaleLabel(false) : 0));
            FModel.SetHeight(2 * f + FCaptionHeight + w);
        } else {
            FModel.SetWidth(2 * f + h);
            FModel.SetHeight(2 * f + FCaptionHeight + w + FLabelRow);
        }
    }
    ArrangeCaptions();
    Layout();
    // The frame update hook is optional and is called only when it is set.
    if (PXEditHooks().UpdateFrames)
        PXEditHooks().UpdateFrames();
}

void TPXAnalogDisp::KeepGaugeSize(QSize before)
{
    ArrangeCaptions();
    Layout();
    if (Loading())
        return;
    // A second pass catches a layout that depends on the size itself.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize now = FGauge->size();
        if (now == before)
            break;
        // The size changes by the amount the gauge shrank or grew, floored at 0. For example, if
        // the gauge was 180×100 before and is 180×80 now, the height grows by 20.
        FModel.SetWidth(std::max(FModel.Width() + before.width() - now.width(), 0));
        FModel.SetHeight(std::max(FModel.Height() + before.height() - now.height(), 0));
    }
}

// ---------------------------------------------------------------------------
// Captions and layout

void TPXAnalogDisp::ApplyFonts()
{
    // This covers only the current labels; RebuildScaleLabels sets the font on the labels it
    // creates.
    const TFontSpec font = FModel.Font();
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue})
        ApplyPXFont(*label, font);
    for (QLabel* label : FScaleLabels)
        ApplyPXFont(*label, font);
}

void TPXAnalogDisp::LookChanged()
{
    if (!FGauge)
        return;
    ApplyFonts();
    // The caption heights follow the font.
    ArrangeCaptions();
    Layout();
    FGauge->update();
}

void TPXAnalogDisp::ArrangeCaptions()
{
    FInCaption->setText(FModel.InCaptionText());
    FOutCaption->setText(FModel.OutCaptionText());
    const bool inValueShown = FModel.InValueShown();
    const int h = TextHeight(*FInCaption);
    FInCaption->setVisible(FModel.InCaptionShown());
    FOutCaption->setVisible(FModel.OutCaptionShown());
    FInValue->setVisible(inValueShown);
    FOutValue->setVisible(FModel.OutValueShown());
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue})
        label->resize(label->width(), label->isHidden() ? 0 : h);
    FCaptionHeight = FInCaption->height() + FOutCaption->height();
    // When labeling is on, one text height is reserved below a horizontal gauge for the scale
    // labels.
    FLabelRow = FModel.ScaleLabeling() ? h : 0;

    // The output read-out is refreshed in every mode except ModeIn.
    if (FModel.Mode() != A::ModeIn)
        ShowOutputValue();
    if (inValueShown) {
        const QString text = FModel.ValueText(FModel.Value.load(std::memory_order_relaxed));
        if (!text.isEmpty())
            FInValue->setText(text);
    }
}

void TPXAnalogDisp::Layout()
{
    if (!FGauge)
        return; // still inside the base's construction
    // There must be one label per division end, so Spacing 4 needs 5 labels; a change in Spacing
    // rebuilds them.
    if (FScaleLabels.size() != size_t(FModel.Spacing()) + 1)
        RebuildScaleLabels();
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();

    // Captions with their read-outs at the right.
    const int left = f + 5;
    // The caption width is capped to the inside of the frame, and its read-out gets the rest of
    // the row up to 5 px from the frame, never below 0.
    const int widest = std::max(W - 2 * f - 5, 0);
    int top = f + 3;
    for (auto [caption, value] :
         {std::pair{FInCaption, FInValue}, std::pair{FOutCaption, FOutValue}}) {
        const int h = caption->height();
        const int w = std::min(PXTextWidth(*caption, caption->text()), widest);
        caption->setGeometry(left, top, w, h);
        const int valueLeft = left + w;
        value->setGeometry(valueLeft, top, std::max(W - f - 5 - valueLeft, 0), value->height());
        top += h;
    }

    // The 5 px gap below the captions applies only when some caption is shown.
    const int gaugeTop = FCaptionHeight > 0 ? f + FCaptionHeight + 5 : f;
    if (!FModel.Vertical()) {
        const int gw = std::max(W - 2 * f, 0);
        // The scale runs from 1/8 to 7/8 of the gauge's length; for example, gw = 160 gives 20 to
        // 140.
        FGauge->ScaleStart = gw / 8;
        FGauge->ScaleEnd = 7 * gw / 8;
        FGauge->move(f, gaugeTop);
        // The gauge has already been moved, so PlaceScaleLabels measures from its final x or y.
        PlaceScaleLabels();
        const int row = FLabelRow >= 1 ? FLabelRow : 0;
        const int gh = std::max(H - gaugeTop - f - row, 0);
        FGauge->setGeometry(f, gaugeTop, gw, gh);
        for (QLabel* label : FScaleLabels)
            label->move(label->x(), gaugeTop + gh);
    } else {
        const int gh = std::max(H - gaugeTop - f, 0);
        FGauge->ScaleStart = gh / 8;
        FGauge->ScaleEnd = 7 * gh / 8;
        FGauge->move(f, gaugeTop);
        // Labels are placed before the column width is taken, because WidestScaleLabel(true)
        // counts only the labels that placing left visible.
        PlaceScaleLabels();
        const int column = FModel.ScaleLabeling() ? WidestScaleLabel(true) + 5 : 0;
        const int gw = std::max(W - 2 * f - column, 0);
        FGauge->setGeometry(f, gaugeTop, gw, gh);
        for (QLabel* label : FScaleLabels)
            label->move(gw + f + 2, label->y());
    }
    FGauge->UpdateScaleEnds();
    // Divisions, pen widths and colours come from the model: draw anew.
    FGauge->update();
}

void TPXAnalogDisp::RebuildScaleLabels()
{
    // The old labels are deleted before new ones are made, so FScaleLabels never holds a deleted
    // pointer after this.
    for (QLabel* label : FScaleLabels)
        delete label;
    FScaleLabels.clear();
    const TFontSpec font = FModel.Font();
    const int count = FModel.Spacing() + 1;
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
        ApplyPXFont(*label, font);
        label->hide();
        FScaleLabels.push_back(label);
    }
}

void TPXAnalogDisp::PlaceScaleLabels()
{
    // `n` is the number of intervals; with fewer than two labels nothing is placed.
    const int n = int(FScaleLabels.size()) - 1;
    if (n < 1)
        return;
    const std::vector<QString> texts = FModel.ScaleTexts();
    for (int i = 0; i <= n; ++i) {
        QLabel* label = FScaleLabels[size_t(i)];
        label->hide();
        // Labels without a matching text stay empty.
        label->setText(size_t(i) < texts.size() ? texts[size_t(i)] : QString());
        label->resize(PXTextWidth(*label, label->text()), TextHeight(*label));
    }
    // With labeling off, texts and sizes are still updated, but every label stays hidden.
    if (!FModel.ScaleLabeling())
        return;

    const bool vertical = FModel.Vertical();
    const int start = FGauge->ScaleStart;
    const int end = FGauge->ScaleEnd;
    const int length = end - start;
    const int origin = vertical ? FGauge->y() : FGauge->x();
    // The centre of label i along the scale axis.
    const auto centre = [&](int i) {
        // A vertical scale puts label 0 at the bottom. For example, with start 20, end 140 and n
        // 4, horizontal centres fall at origin + 20, 50, 80, 110 and 140.
        return vertical ? origin + end - length * i / n : origin + start + length * i / n;
    };
    const auto extent = [vertical](const QLabel* label) {
        return vertical ? label->height() : label->width();
    };
    const auto place = [&](int i) {
        QLabel* label = FScaleLabels[size_t(i)];
        const int c = centre(i) - extent(label) / 2;
        if (vertical)
            label->move(label->x(), c);
        else
            label->move(c, label->y());
        label->show();
    };

    place(0);
    int last = 0;
    for (int i = 1; i <= n; ++i) {
        // A label is shown only if half of both extents plus a 10 px gap fits between its centre
        // and the last shown one. For example, with two 30 px labels, needed is 35, so labels 30
        // apart are skipped and labels 60 apart are shown.
        const double needed =
            (extent(FScaleLabels[size_t(i)]) + extent(FScaleLabels[size_t(last)]) + 10) / 2.0;
        if (needed < std::abs(centre(i) - centre(last))) {
            place(i);
            last = i;
        }
    }
    // The end value is always shown, in place of the label before it.
    if (last != n) {
        // Label 0 is never hidden for the end label, even if the two then overlap.
        if (last != 0)
            FScaleLabels[size_t(last)]->hide();
        place(n);
    }
}

int TPXAnalogDisp::WidestScaleLabel(bool visibleOnly) const
{
    // With visibleOnly false, hidden labels count too, so the width reflects every label's current
    // size.
    int widest = 0;
    for (const QLabel* label : FScaleLabels)
        if (!visibleOnly || !label->isHidden())
            widest = std::max(widest, label->width());
    return widest;
}

TEEListing* TPXAnalogDisp::GetListing(TPropertyEditor& editor)
{
    // The listing is built once per panel and kind name; later calls return the stored one.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXAnalogDisp::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    // With no panel, StartListing gives null and no rows are made.
    if (!listing)
        return;
    // Setters that resize the instrument show the new size in the panel.
    const auto refreshing = [&editor](auto set) {
        // The wrapper runs the setter and then refreshes the panel's values; the setters here are
        // member-function pointers, called through std::invoke.
        return [set, &editor](A& a, auto v) {
            std::invoke(set, a, v);
            editor.RefreshValues();
        };
    };
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's TModeRows; this one then names the same rows.
    const auto modeRows = std::make_shared<TModeRows>();
    modeRows->Listing = listing;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxanalogdisp.sanatitel", "Analoganzeige/-schieber",
                                     "Analog display/slider"));
    TEEELinie::Create(editor);
    modeRows->Name = TEEEZeichenUAuswahl::Create<A>(
        editor, PXText("upxcontrols.spxname", "Name", "Name"), show, &A::Name, &A::SetName,
        &A::ShowName, refreshing(&A::SetShowName));
    modeRows->OutName = TEEEZeichenUAuswahl::Create<A>(
        editor, PXText("upxcontrols.spxnameout", "Name Ausgang", "Name output"), show, &A::OutName,
        &A::SetOutName, &A::ShowOutName, refreshing(&A::SetShowOutName));
    modeRows->Input = TEEEEingangUAuswahl::Create<A>(editor, &A::Source, &A::SetSource,
                                                     &A::ShowSource, refreshing(&A::SetShowSource));
    modeRows->Output =
        TEEEAusgangUAuswahl::Create<A>(editor, &A::OutSource, &A::SetOutSource, &A::ShowOutSource,
                                       refreshing(&A::SetShowOutSource));
    TEEEZeichenUAuswahl::Create<A>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &A::UnitText, &A::SetUnitText, &A::ShowUnit,
                                   refreshing(&A::SetShowUnit));
    TEEELinie::Create(editor);
    TEEEAuswahlbox::Create<A>(
        editor, PXText("upxcontrols.spxmodus", "Modus", "Mode"),
        {PXText("upxcontrols.spxin", "Eingang", "Input"),
         PXText("upxcontrols.spxout", "Ausgang", "Output"),
         PXText("upxcontrols.spxinout", "Ein- und Ausgang", "Input and output")},
        [modeRows](A& a) {
            ApplyModeRows(*modeRows, a.Mode());
            return a.Mode();
        },
        [modeRows, &editor](A& a, int32_t mode) {
            a.SetMode(mode);
            ApplyModeRows(*modeRows, a.Mode());
            editor.RefreshValues();
        });
    TEEEAuswahlbox::Create<A>(
        editor, PXText("upxcontrols.spxorient", "Ausrichtung", "Orientation"),
        {PXText("upxcontrols.spxhorz", "Horizontal", "Horizontal"),
         PXText("upxcontrols.spxvert", "Vertikal", "Vertical")},
        [](A& a) { return a.Vertical() ? 1 : 0; },
        [&editor](A& a, int32_t v) {
            // Index 1 of the choice means vertical and index 0 means horizontal.
            a.SetVertical(v == 1);
            editor.RefreshValues();
        });
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<A>(
        editor, PXText("upxanalogdisp.sananumval", "Numerischen Wert", "Numeric value"), show,
        &A::ShowNumeric, refreshing(&A::SetShowNumeric));
    TEEEAuswahlFeld::Create<A>(
        editor, PXText("upxanalogdisp.sanashowmarks", "Skalenbeschriftung", "Scale marks"), show,
        &A::ScaleLabeling, refreshing(&A::SetScaleLabeling));
    TEEEIntFeld::Create<A>(
        editor, PXText("upxanalogdisp.sanadecimal", "Nachkommastellen", "Decimal digits"),
        &A::Decimals, &A::SetDecimals);
    TEEEAuswahlFeld::Create<A>(
        editor, PXText("upxanalogdisp.sanafixeddecim", "Feste Kommastellen", "Fixed decimals"),
        QString(), &A::FixedDecimals, &A::SetFixedDecimals);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEERealPaar::Create<A>(
        editor, PXText("upxanalogdisp.sanalimits", "Skalenbereich", "Scale limits"), "Min", "Max",
        &A::MinScale, &A::SetMinScale, &A::MaxScale, &A::SetMaxScale);
    TEEELinie::Create(editor);
    TEEEIntDoppel::Create<A>(editor, PXText("upxanalogdisp.sanaspacing", "Teilung", "Spacing"),
                             PXText("upxanalogdisp.sanasubspacing", "Feinteilung", "Subspacing"),
                             &A::Spacing, &A::SetSpacing, &A::SubSpacing, &A::SetSubSpacing);
    TEEERealDoppel::Create<A>(editor,
                              PXText("upxanalogdisp.sanastaerke", "Skalenstärke", "Scale strength"),
                              PXText("upxanalogdisp.sanafein", "Fein", "Small"), &A::Thickness,
                              &A::SetThickness, &A::SubThickness, &A::SetSubThickness);
    TEEELinie::Create(editor);
    // The slider-steps row is kept so that ApplyModeRows can hide it when the mode is ModeIn.
    modeRows->SliderSteps = TEEEIntFeld::Create<A>(
        editor, PXText("upxanalogdisp.sanaslidersteps", "Schritte Schieber", "Slider steps"),
        &A::SliderSteps, &A::SetSliderSteps);
    TEEELinie::Create(editor);
    TEEEFont::Create<A>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &A::Font,
                        &A::SetFont);
    TEEEFarbe::Create<A>(editor,
                         PXText("upxanalogdisp.sanazeigercol", "Zeigerfarbe", "Needle color"),
                         &A::NeedleColor, &A::SetNeedleColor);
    TEEEFarbe::Create<A>(editor,
                         PXText("upxanalogdisp.sanaskalencol", "Skalenfarbe", "Scale color"),
                         &A::ScaleColor, &A::SetScaleColor);
    PXRows::BackColor(editor);
    TEEEFarbe::Create<A>(
        editor, PXText("upxanalogdisp.sanascalebackcol", "Skalenhintergrund", "Scale background"),
        &A::ScaleBackColor, &A::SetScaleBackColor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 200,
        PXText("upxanalogdisp.sanadescr",
               "Zeigt Zahlenwert, der sich aus der in Eingang definierten Berechnungsvorschrift "
               "bestimmt, auf einer Analogskala an (Modus Eingang). Alternativ kann das "
               "Instrument als Schieberegler konfiguriert werden (Modus Augang) oder beides "
               "gemischt (Modus Ein- und Ausgang). Eingangswerte müssen als Zahlenwert (\"F\") "
               "formatiert sein.\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12;\" zur "
               "Darstellung des Wertes \"12\" auf der Skala.",
               "Shows numeric value, calculated by the input formula, on an analog scale (Mode "
               "input). Alternatively it can be configured as slider (Mode Output) oder both "
               "mixed (Mode Input and output). Input values are expected to be formatted as "
               "numeric value (\"F\").\nE.g.: Input \"#5\" and command \"#5F12;\" leads to the "
               "representation of value \"12\" on the scale."));
    TEEELinie::Create(editor);
}

void TPXAnalogDisp::Register()
{
    // The kind is registered under the same name as ListingKind, and its factory wraps a model
    // owned elsewhere through the reference constructor.
    RegisterPXWidgetKind({"PXAnalogDisp",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXAnalogDisp(sheet,
                                                       static_cast<TAnalogDispModel&>(model));
                          },
                          &TPXAnalogDisp::BuildListing});
}
