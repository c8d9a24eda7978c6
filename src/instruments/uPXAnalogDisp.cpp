#include "uPXAnalogDisp.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uConvert.h"
#include "protocol/uFrame.h"
#include "sheets/uSheet.h"
#include "shell/uLangStrings.h"
#include "shell/widgets/uSendAnim.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using A = TPXAnalogDisp;

TFLSetOf<TPXElement>* AnalogSet = nullptr;
TEEListing* AnalogListing = nullptr;

// The rows that only some modes show; kept by the listing builder.
struct TModeRows
{
    TEEEintrag* Name = nullptr;
    TEEEintrag* OutName = nullptr;
    TEEEintrag* Input = nullptr;
    TEEEintrag* Output = nullptr;
    TEEEintrag* SliderSteps = nullptr;
};
TModeRows ModeRows;

bool Loading()
{
    return TFileLoad::Main().Loading();
}

int TextHeight(const QWidget& control)
{
    return QFontMetrics(control.font()).height();
}

// Shows the rows that belong to the mode and packs the listing again.
void ApplyModeRows(int32_t mode)
{
    if (!AnalogListing || !ModeRows.Name)
        return;
    const bool input = mode != TAnalogDisp::ModeOut;
    const bool output = mode != TAnalogDisp::ModeIn;
    ModeRows.Name->setVisible(input);
    ModeRows.Input->setVisible(input);
    ModeRows.OutName->setVisible(output);
    ModeRows.Output->setVisible(output);
    ModeRows.SliderSteps->setVisible(output);
    TPropertyEditor::StackRows(AnalogListing);
}

} // namespace

// ---------------------------------------------------------------------------

TPXAnalogDisp::TPXAnalogDisp(TSheet* owner) : TPXElement(owner)
{
    TypeCode = tcAnalogDisp;
    ClassTag = QStringLiteral("PXAnalogDisp");
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;
    Value = 0.0;
    FileSet = AnalogSet;

    FGauge = new TAnalogDisp(this);
    FGauge->OnSliderMove = [this](double pos) {
        SliderMoved(pos);
    };
    FGauge->OnSliderRelease = [this](double pos, bool cancelled) {
        SliderReleased(pos, cancelled);
    };
    FInCaption = new QLabel(this);
    FOutCaption = new QLabel(this);
    FInValue = new QLabel(this);
    FOutValue = new QLabel(this);
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->hide();
    }

    // The output channel: a second formula in a child the host saves itself.
    FOutput = new TAttachedPXElement(this);
    FOutput->ClassTag = QStringLiteral("PXAnalogOut");
    FOutput->IoKind = ioOut;
    FOutput->RefreshByTimer = false;
    FOutput->Value = 0.0;
    FOutput->hide();

    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = EEDefaultFontColor;
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue})
        ApplyPXFont(*label, FFont);
    RebuildScaleLabels();

    SetBackColor(DefaultBackColor);
    ArrangeCaptions();
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    FGauge->show();
    Refresh();
    CreateEditFrame();
    if (owner)
        show();
}

TPXAnalogDisp::~TPXAnalogDisp()
{
    // A receive thread must not reach the display while its parts go.
    Unsubscribe();
    FGauge->OnSliderMove = nullptr;
    FGauge->OnSliderRelease = nullptr;
}

// ---------------------------------------------------------------------------
// Values

double TPXAnalogDisp::PosToValue(double pos) const
{
    return FMinScale + (FMaxScale - FMinScale) * pos;
}

double TPXAnalogDisp::ValueToPos(double value) const
{
    const double range = FMaxScale - FMinScale;
    if (range == 0)
        return 0.0;
    return (value - FMinScale) / range;
}

QString TPXAnalogDisp::NumberText(double value) const
{
    std::string text;
    if (!TryFloatToText(value, text))
        return {};
    return QString::fromStdString(FormatDecimals(text, FDecimals, FFixedDecimals));
}

QString TPXAnalogDisp::ValueText(double value) const
{
    QString shown = NumberText(value);
    if (!shown.isEmpty() && FShowUnit && !FUnitText.isEmpty())
        shown += FUnitText;
    return shown;
}

void TPXAnalogDisp::Refresh()
{
    TPXElement::Refresh();
    const double value = Value.load(std::memory_order_relaxed);
    if (IsNumber.load(std::memory_order_relaxed))
        FGauge->SetDisplayPos(ValueToPos(value));
    if (FShowNumeric && Mode() != TAnalogDisp::ModeOut) {
        const QString text = ValueText(value);
        if (!text.isEmpty())
            FInValue->setText(text);
    }
}

void TPXAnalogDisp::Reset()
{
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

void TPXAnalogDisp::ShowOutputValue()
{
    FOutValue->setText(ValueText(FOutput->Value.load(std::memory_order_relaxed)));
}

// ---------------------------------------------------------------------------
// The slider

void TPXAnalogDisp::SliderMoved(double pos)
{
    if (FShowNumeric)
        FOutValue->setText(ValueText(PosToValue(pos)));
}

void TPXAnalogDisp::SliderReleased(double pos, bool cancelled)
{
    if (cancelled) {
        FGauge->SetSliderPos(ValueToPos(FOutput->Value.load(std::memory_order_relaxed)));
        ShowOutputValue();
        return;
    }
    SendValue(PosToValue(pos));
}

int TPXAnalogDisp::SendValue(double value)
{
    FOutput->Value.store(value, std::memory_order_relaxed);
    FOutput->IsNumber.store(true, std::memory_order_relaxed);
    ShowOutputValue();
    int kind = TAnim::Rejected;
    TTerminal* table = PXTerminal();
    if (!table || !table->IsConnected()) {
        kind = TAnim::NotSent;
    } else if (FOutput->FormulaOk) {
        // A value beyond the number range (limits far apart) has no frame.
        std::string text;
        if (std::isfinite(value) && TryFloatToText(value, text)) {
            const int channel = FOutput->OutChannel;
            const std::string frame = ComposeFrame(channel, 'F', text);
            kind = table->SendFrame(channel, frame) ? TAnim::Sent : TAnim::NotSent;
        }
    }
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// Captions and layout

void TPXAnalogDisp::NameChanged()
{
    ArrangeCaptions();
    Layout();
}

void TPXAnalogDisp::SourceChanged()
{
    ArrangeCaptions();
    Layout();
}

void TPXAnalogDisp::ArrangeCaptions()
{
    if (!FOutput)
        return; // still inside the base's construction
    const bool unitInCaption = FShowUnit && !FUnitText.isEmpty() && !FShowNumeric;
    QString in;
    if (FShowName)
        in = Name();
    if (unitInCaption)
        in += " in " + FUnitText;
    if (FShowSource)
        in += "=" + Source();
    if (FShowNumeric && (FShowName || FShowSource))
        in += "=";
    QString out;
    if (FShowOutName)
        out = OutName();
    if (unitInCaption)
        out += " in " + FUnitText;
    if (FShowOutSource)
        out += "->" + OutSource();
    if (FShowNumeric && (FShowOutName || FShowOutSource))
        out += "=";
    FInCaption->setText(in);
    FOutCaption->setText(out);

    const int32_t mode = Mode();
    bool inShown = false;
    bool outShown = false;
    if (mode == TAnalogDisp::ModeIn || mode == TAnalogDisp::ModeInOut)
        inShown = FShowName || FShowUnit || FShowSource || FShowNumeric;
    if (mode == TAnalogDisp::ModeOut)
        outShown = FShowOutName || FShowUnit || FShowOutSource || FShowNumeric;
    else if (mode == TAnalogDisp::ModeInOut)
        outShown = FShowOutName || FShowOutSource || FShowNumeric;
    const bool inValueShown = FShowNumeric && mode != TAnalogDisp::ModeOut;
    const bool outValueShown = FShowNumeric && mode != TAnalogDisp::ModeIn;

    const int h = TextHeight(*FInCaption);
    FInCaption->setVisible(inShown);
    FOutCaption->setVisible(outShown);
    FInValue->setVisible(inValueShown);
    FOutValue->setVisible(outValueShown);
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue})
        label->resize(label->width(), label->isHidden() ? 0 : h);
    FCaptionHeight = FInCaption->height() + FOutCaption->height();
    FLabelRow = FScaleLabeling ? TextHeight(*FInCaption) : 0;

    if (mode != TAnalogDisp::ModeIn)
        ShowOutputValue();
    if (inValueShown) {
        const QString text = ValueText(Value.load(std::memory_order_relaxed));
        if (!text.isEmpty())
            FInValue->setText(text);
    }
}

void TPXAnalogDisp::Layout()
{
    if (!FOutput)
        return; // still inside the base's construction
    const int f = FrameWidth;
    const int W = width();
    const int H = height();

    // Captions with their read-outs at the right.
    const int left = f + 5;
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

    const int gaugeTop = FCaptionHeight > 0 ? f + FCaptionHeight + 5 : f;
    if (!Vertical()) {
        const int gw = std::max(W - 2 * f, 0);
        FGauge->ScaleStart = gw / 8;
        FGauge->ScaleEnd = 7 * gw / 8;
        FGauge->move(f, gaugeTop);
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
        PlaceScaleLabels();
        const int column = FScaleLabeling ? WidestScaleLabel(true) + 5 : 0;
        const int gw = std::max(W - 2 * f - column, 0);
        FGauge->setGeometry(f, gaugeTop, gw, gh);
        for (QLabel* label : FScaleLabels)
            label->move(gw + f + 2, label->y());
    }
    FGauge->UpdateScaleEnds();
}

void TPXAnalogDisp::RebuildScaleLabels()
{
    for (QLabel* label : FScaleLabels)
        delete label;
    FScaleLabels.clear();
    const int count = FGauge->Spacing() + 1;
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
        ApplyPXFont(*label, FFont);
        label->hide();
        FScaleLabels.push_back(label);
    }
}

void TPXAnalogDisp::PlaceScaleLabels()
{
    const int n = int(FScaleLabels.size()) - 1;
    if (n < 1)
        return;
    const double step = (FMaxScale - FMinScale) / n;
    for (int i = 0; i <= n; ++i) {
        QLabel* label = FScaleLabels[size_t(i)];
        label->hide();
        label->setText(NumberText(i == 0 ? FMinScale : FMinScale + i * step));
        label->resize(PXTextWidth(*label, label->text()), TextHeight(*label));
    }
    if (!FScaleLabeling)
        return;

    const bool vertical = Vertical();
    const int start = FGauge->ScaleStart;
    const int end = FGauge->ScaleEnd;
    const int length = end - start;
    const int origin = vertical ? FGauge->y() : FGauge->x();
    // The centre of label i along the scale axis.
    const auto centre = [&](int i) {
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
        const double needed =
            (extent(FScaleLabels[size_t(i)]) + extent(FScaleLabels[size_t(last)]) + 10) / 2.0;
        if (needed < std::abs(centre(i) - centre(last))) {
            place(i);
            last = i;
        }
    }
    // The end value is always shown, in place of the label before it.
    if (last != n) {
        if (last != 0)
            FScaleLabels[size_t(last)]->hide();
        place(n);
    }
}

int TPXAnalogDisp::WidestScaleLabel(bool visibleOnly) const
{
    int widest = 0;
    for (const QLabel* label : FScaleLabels)
        if (!visibleOnly || !label->isHidden())
            widest = std::max(widest, label->width());
    return widest;
}

void TPXAnalogDisp::ChangeKeepingGauge(const std::function<void()>& change)
{
    FKeptGaugeSize = FGauge->size();
    change();
    ArrangeCaptions();
    Layout();
    if (!Loading()) {
        // A second pass catches a layout that depends on the size itself.
        for (int pass = 0; pass < 2; ++pass) {
            const QSize now = FGauge->size();
            if (now == FKeptGaugeSize)
                break;
            SetWidth(std::max(width() + FKeptGaugeSize.width() - now.width(), 0));
            SetHeight(std::max(height() + FKeptGaugeSize.height() - now.height(), 0));
        }
    }
    UpdateEditFrame();
}

// ---------------------------------------------------------------------------
// Formula state and copies

void TPXAnalogDisp::ShowFormulaState()
{
    if (IsAttached)
        return;
    const auto colourOf = [](const TPXElement& e) {
        return e.FormulaOk      ? FormulaOkColor
               : e.FormulaEmpty ? FormulaEmptyColor
                                : FormulaInvalidColor;
    };
    switch (Mode()) {
    case TAnalogDisp::ModeOut:
        Frame->PenColor = colourOf(*FOutput);
        break;
    case TAnalogDisp::ModeInOut: {
        const auto fine = [](const TPXElement& e) {
            return e.FormulaOk || e.FormulaEmpty;
        };
        if (FormulaEmpty && FOutput->FormulaEmpty)
            Frame->PenColor = FormulaEmptyColor;
        else if (fine(*this) && fine(*FOutput))
            Frame->PenColor = FormulaOkColor;
        else
            Frame->PenColor = FormulaInvalidColor;
        break;
    }
    default:
        Frame->PenColor = colourOf(*this);
        break;
    }
    Frame->update();
}

void TPXAnalogDisp::Duplicate()
{
    DuplicatePX(*this, AnalogSet, &CreateAnalogDisp);
}

TEEListing* TPXAnalogDisp::GetListing()
{
    if (!AnalogListing)
        BuildListing();
    return AnalogListing;
}

// ---------------------------------------------------------------------------
// Accessors

QString TPXAnalogDisp::OutName() const
{
    return FOutput->Name();
}

void TPXAnalogDisp::SetOutName(const QString& name)
{
    FOutput->SetName(name);
    NameChanged();
    UpdateEditFrame();
}

QString TPXAnalogDisp::OutSource() const
{
    return FOutput->Source();
}

void TPXAnalogDisp::SetOutSource(const QString& source)
{
    FOutput->SetSource(source);
    SourceChanged();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetUnitText(const QString& unit)
{
    FUnitText = PXCutText(unit, MaxUnitLength);
    ArrangeCaptions();
    Layout();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetShowName(bool show)
{
    ChangeKeepingGauge([&] { FShowName = show; });
}

void TPXAnalogDisp::SetShowOutName(bool show)
{
    ChangeKeepingGauge([&] { FShowOutName = show; });
}

void TPXAnalogDisp::SetShowSource(bool show)
{
    ChangeKeepingGauge([&] { FShowSource = show; });
}

void TPXAnalogDisp::SetShowOutSource(bool show)
{
    ChangeKeepingGauge([&] { FShowOutSource = show; });
}

void TPXAnalogDisp::SetShowUnit(bool show)
{
    ChangeKeepingGauge([&] { FShowUnit = show; });
}

void TPXAnalogDisp::SetShowNumeric(bool show)
{
    ChangeKeepingGauge([&] { FShowNumeric = show; });
}

void TPXAnalogDisp::SetScaleLabeling(bool on)
{
    ChangeKeepingGauge([&] {
        FScaleLabeling = on;
        RebuildScaleLabels();
    });
}

void TPXAnalogDisp::SetMode(int32_t mode)
{
    ChangeKeepingGauge([&] {
        FGauge->SetMode(mode);
        // The handle shows the value last sent.
        FGauge->SetSliderPos(ValueToPos(FOutput->Value.load(std::memory_order_relaxed)));
    });
}

void TPXAnalogDisp::SetVertical(bool vertical)
{
    if (vertical == Vertical())
        return;
    const int w = FGauge->width();
    const int h = FGauge->height();
    FGauge->SetVertical(vertical);
    if (!Loading()) {
        // The gauge turns by a quarter.
        const int f = FrameWidth;
        if (vertical) {
            SetWidth(2 * f + h + (FScaleLabeling ? WidestScaleLabel(false) : 0));
            SetHeight(2 * f + FCaptionHeight + w);
        } else {
            SetWidth(2 * f + h);
            SetHeight(2 * f + FCaptionHeight + w + FLabelRow);
        }
    }
    ArrangeCaptions();
    Layout();
    UpdateEditFrame();
    if (PXEditHooks().UpdateFrames)
        PXEditHooks().UpdateFrames();
}

void TPXAnalogDisp::SetDecimals(int32_t decimals)
{
    FDecimals = std::clamp(decimals, 0, MaxDecimals);
    ArrangeCaptions();
    Layout();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetFixedDecimals(bool fixed)
{
    FFixedDecimals = fixed;
    ArrangeCaptions();
    Layout();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetMinScale(double value)
{
    // An endless limit leaves no scale to draw.
    if (!std::isfinite(value))
        return;
    FMinScale = value;
    Layout();
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
    FGauge->update();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetMaxScale(double value)
{
    if (!std::isfinite(value))
        return;
    FMaxScale = value;
    Layout();
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
    FGauge->update();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetSpacing(int32_t spacing)
{
    FGauge->SetSpacing(spacing);
    RebuildScaleLabels();
    Layout();
    UpdateEditFrame();
}

void TPXAnalogDisp::SetSubSpacing(int32_t subSpacing)
{
    FGauge->SetSubSpacing(subSpacing);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetThickness(double thickness)
{
    FGauge->SetThickness(thickness);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetSubThickness(double thickness)
{
    FGauge->SetSubThickness(thickness);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetSliderSteps(int32_t steps)
{
    FGauge->SetSliderSteps(steps);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetNeedleColor(TColor color)
{
    FGauge->SetNeedleColor(color);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetScaleColor(TColor color)
{
    FGauge->SetScaleColor(color);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetScaleBackColor(TColor color)
{
    FGauge->SetScaleBackColor(color);
    UpdateEditFrame();
}

void TPXAnalogDisp::SetFont(const TFontSpec& font)
{
    FFont = font;
    for (QLabel* label : {FInCaption, FOutCaption, FInValue, FOutValue})
        ApplyPXFont(*label, FFont);
    for (QLabel* label : FScaleLabels)
        ApplyPXFont(*label, FFont);
    // The caption heights follow the font.
    ArrangeCaptions();
    Layout();
    UpdateEditFrame();
}

// ---------------------------------------------------------------------------
// The kind's listing and file set

TFLSetOf<TPXElement>* TPXAnalogDisp::KindFileSet()
{
    return AnalogSet;
}

void TPXAnalogDisp::BuildListing()
{
    // Listings live on the property panel; without one there is nothing to build.
    if (!TPropertyEditor::StartListing(AnalogListing))
        return;
    // Setters that resize the instrument show the new size in the panel.
    const auto refreshing = [](auto set) {
        return [set](A& a, auto v) {
            std::invoke(set, a, v);
            TPropertyEditor::RefreshValues();
        };
    };

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(
        PXText("upxanalogdisp.sanatitel", "Analoganzeige/-schieber", "Analog display/slider"));
    TEEELinie::Create();
    ModeRows.Name = TEEEZeichenUAuswahl::Create<A>(PXText("upxcontrols.spxname", "Name", "Name"),
                                                   show, &A::Name, &A::SetName, &A::ShowName,
                                                   refreshing(&A::SetShowName));
    ModeRows.OutName = TEEEZeichenUAuswahl::Create<A>(
        PXText("upxcontrols.spxnameout", "Name Ausgang", "Name output"), show, &A::OutName,
        &A::SetOutName, &A::ShowOutName, refreshing(&A::SetShowOutName));
    ModeRows.Input = TEEEEingangUAuswahl::Create<A>(&A::Source, &A::SetSource, &A::ShowSource,
                                                    refreshing(&A::SetShowSource));
    ModeRows.Output = TEEEAusgangUAuswahl::Create<A>(
        &A::OutSource, &A::SetOutSource, &A::ShowOutSource, refreshing(&A::SetShowOutSource));
    TEEEZeichenUAuswahl::Create<A>(PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &A::UnitText, &A::SetUnitText, &A::ShowUnit,
                                   refreshing(&A::SetShowUnit));
    TEEELinie::Create();
    TEEEAuswahlbox::Create<A>(
        PXText("upxcontrols.spxmode", "Modus", "Mode"),
        {PXText("upxcontrols.spxinput", "Eingang", "Input"),
         PXText("upxcontrols.spxoutput", "Ausgang", "Output"),
         PXText("upxcontrols.spxinout", "Ein- und Ausgang", "Input and output")},
        [](A& a) {
            ApplyModeRows(a.Mode());
            return a.Mode();
        },
        [](A& a, int32_t mode) {
            a.SetMode(mode);
            ApplyModeRows(a.Mode());
            TPropertyEditor::RefreshValues();
        });
    TEEEAuswahlbox::Create<A>(
        PXText("upxcontrols.spxorientation", "Ausrichtung", "Orientation"),
        {PXText("upxcontrols.spxhorz", "Horizontal", "Horizontal"),
         PXText("upxcontrols.spxvert", "Vertikal", "Vertical")},
        [](A& a) { return a.Vertical() ? 1 : 0; },
        [](A& a, int32_t v) {
            a.SetVertical(v == 1);
            TPropertyEditor::RefreshValues();
        });
    TEEELinie::Create();
    TEEEAuswahlFeld::Create<A>(
        PXText("upxanalogdisp.sananumeric", "Numerischen Wert", "Numeric value"), show,
        &A::ShowNumeric, refreshing(&A::SetShowNumeric));
    TEEEAuswahlFeld::Create<A>(
        PXText("upxanalogdisp.sanascalelabel", "Skalenbeschriftung", "Scale marks"), show,
        &A::ScaleLabeling, refreshing(&A::SetScaleLabeling));
    TEEEIntFeld::Create<A>(
        PXText("upxnumericdisp.snumidecimal", "Nachkommastellen", "Decimal digits"), &A::Decimals,
        &A::SetDecimals);
    TEEEAuswahlFeld::Create<A>(
        PXText("upxnumericdisp.snumifixeddecim", "Feste Kommastellen", "Fixed decimals"), QString(),
        &A::FixedDecimals, &A::SetFixedDecimals);
    TEEELinie::Create();
    PXRows::Place();
    TEEELinie::Create();
    TEEERealPaar::Create<A>(PXText("upxanalogdisp.sanalimits", "Skalenbereich", "Scale limits"),
                            "Min", "Max", &A::MinScale, &A::SetMinScale, &A::MaxScale,
                            &A::SetMaxScale);
    TEEELinie::Create();
    TEEEIntDoppel::Create<A>(PXText("upxanalogdisp.sanaspacing", "Teilung", "Spacing"),
                             PXText("upxanalogdisp.sanasubspacing", "Feinteilung", "Subspacing"),
                             &A::Spacing, &A::SetSpacing, &A::SubSpacing, &A::SetSubSpacing);
    TEEERealDoppel::Create<A>(
        PXText("upxanalogdisp.sanastrength", "Skalenstärke", "Scale strength"),
        PXText("upxanalogdisp.sanasubstrength", "Fein", "Small"), &A::Thickness, &A::SetThickness,
        &A::SubThickness, &A::SetSubThickness);
    TEEELinie::Create();
    ModeRows.SliderSteps = TEEEIntFeld::Create<A>(
        PXText("upxanalogdisp.sanasteps", "Schritte Schieber", "Slider steps"), &A::SliderSteps,
        &A::SetSliderSteps);
    TEEELinie::Create();
    TEEEFont::Create<A>(PXText("upxcontrols.spxfont", "Schriftart", "Font"), &A::Font, &A::SetFont);
    TEEEFarbe::Create<A>(PXText("upxanalogdisp.sananeedlecol", "Zeigerfarbe", "Needle color"),
                         &A::NeedleColor, &A::SetNeedleColor);
    TEEEFarbe::Create<A>(PXText("upxanalogdisp.sanascalecol", "Skalenfarbe", "Scale color"),
                         &A::ScaleColor, &A::SetScaleColor);
    PXRows::BackColor();
    TEEEFarbe::Create<A>(
        PXText("upxanalogdisp.sanascaleback", "Skalenhintergrund", "Scale background"),
        &A::ScaleBackColor, &A::SetScaleBackColor);
    PXRows::Frame();
    TEEELinie::Create();
    TEEEBeschreibung::Create(
        200,
        PXText("upxanalogdisp.sanadescr",
               "Zeigt Zahlenwert, der sich aus der in Eingang definierten Berechnungsvorschrift "
               "bestimmt, auf einer Analogskala an (Modus Eingang). Alternativ kann das "
               "Instrument als Schieberegler konfiguriert werden (Modus Augang) oder beides "
               "gemischt (Modus Ein- und Ausgang). Eingangswerte müssen als Zahlenwert (\"F\") "
               "formatiert sein.\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12;\" zur "
               "Darstellung des Wertes \"12\" auf der Skala.",
               "Shows numeric value, calculated by the input formula, on an analog scale (Mode "
               "input). Alternatively it can be configured as slider (Mode Output) oder both "
               "mixed (Mode Input and output). Input values are expected to be formted as "
               "numeric value (\"F\").\nE.g.: Input \"#5\" and command \"#5F12;\" leads to the "
               "representation of value \"12\" on the scale."));
    TEEELinie::Create();
}

void TPXAnalogDisp::BuildFileSet()
{
    if (AnalogSet)
        return;
    auto& set = TFileLoad::Main().CreateSet<TPXElement>(
        "PXANALOGDISP", []() { return CreateAnalogDisp(CurrentSheet()); });
    const auto text = [&set](std::string_view key, QString (A::*get)() const,
                             void (A::*put)(const QString&)) {
        set.String(
            key, PXAs<A>([get](A& a) { return ((a.*get)()).toStdString(); }),
            PXAs<A>([put](A& a, const std::string& v) { (a.*put)(QString::fromStdString(v)); }));
    };
    PXEntries::Name(set);
    text("outDenom", &A::OutName, &A::SetOutName);
    PXEntries::Source(set);
    text("outSource", &A::OutSource, &A::SetOutSource);
    text("unit", &A::UnitText, &A::SetUnitText);
    set.Bool("showName", PXAs<A>(&A::ShowName), PXAs<A>(&A::SetShowName));
    set.Bool("showOutName", PXAs<A>(&A::ShowOutName), PXAs<A>(&A::SetShowOutName));
    set.Bool("showSource", PXAs<A>(&A::ShowSource), PXAs<A>(&A::SetShowSource));
    set.Bool("showOutSource", PXAs<A>(&A::ShowOutSource), PXAs<A>(&A::SetShowOutSource));
    set.Bool("showUnit", PXAs<A>(&A::ShowUnit), PXAs<A>(&A::SetShowUnit));
    set.Enum("mode", {"in", "out", "inOut"}, PXAs<A>(&A::Mode), PXAs<A>(&A::SetMode));
    set.Enum("orientation", {"horz", "vert"}, PXAs<A>([](A& a) { return a.Vertical() ? 1 : 0; }),
             PXAs<A>([](A& a, int32_t v) { a.SetVertical(v == 1); }));
    set.Bool("showNumeric", PXAs<A>(&A::ShowNumeric), PXAs<A>(&A::SetShowNumeric));
    set.Bool("scaleLabeling", PXAs<A>(&A::ScaleLabeling), PXAs<A>(&A::SetScaleLabeling));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Integer("decimal", PXAs<A>(&A::Decimals), PXAs<A>(&A::SetDecimals));
    set.Bool("fixedDecimal", PXAs<A>(&A::FixedDecimals), PXAs<A>(&A::SetFixedDecimals));
    set.Real("minScale", PXAs<A>(&A::MinScale), PXAs<A>(&A::SetMinScale));
    set.Real("maxScale", PXAs<A>(&A::MaxScale), PXAs<A>(&A::SetMaxScale));
    set.Integer("spacing", PXAs<A>(&A::Spacing), PXAs<A>(&A::SetSpacing));
    set.Integer("subspacing", PXAs<A>(&A::SubSpacing), PXAs<A>(&A::SetSubSpacing));
    set.Real("thickness", PXAs<A>(&A::Thickness), PXAs<A>(&A::SetThickness));
    set.Real("subThickness", PXAs<A>(&A::SubThickness), PXAs<A>(&A::SetSubThickness));
    set.Integer("slideSpacing", PXAs<A>(&A::SliderSteps), PXAs<A>(&A::SetSliderSteps));
    set.Font("font", PXAs<A>(&A::Font), PXAs<A>(&A::SetFont));
    PXEntries::BackColor(set);
    set.Color("scaleBckGndColor", PXAs<A>(&A::ScaleBackColor), PXAs<A>(&A::SetScaleBackColor));
    set.Color("needleColor", PXAs<A>(&A::NeedleColor), PXAs<A>(&A::SetNeedleColor));
    set.Color("scaleColor", PXAs<A>(&A::ScaleColor), PXAs<A>(&A::SetScaleColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    AnalogSet = &set;
}

void RegisterAnalogDispKind()
{
    RegisterPXKind("PXANALOGDISP", &TPXAnalogDisp::BuildListing, &TPXAnalogDisp::BuildFileSet);
}

TPXElement* CreateAnalogDisp(TSheet* sheet)
{
    if (!sheet)
        return nullptr;
    return new TPXAnalogDisp(sheet);
}
