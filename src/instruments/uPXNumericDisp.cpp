#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uConvert.h"
#include "sheets/uSheet.h"
#include "shell/uLangStrings.h"
#include "shell/widgets/uColors.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

using D = TPXNumericDisp;

TFLSetOf<TPXElement>* NumericDispSet = nullptr;
TEEListing* NumericDispListing = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// Shared by the numeric kinds

QString PXCaptionText(const TPXElement& e, bool showName, bool showSource)
{
    QString caption;
    if (showName && !e.Name().isEmpty())
        caption = e.Name() + "=";
    if (showSource && !e.Source().isEmpty())
        caption += e.Source() + "=";
    return caption;
}

void ApplyPXFont(QWidget& control, const TFontSpec& font)
{
    control.setFont(FontFromStored(font).Font);
    // The platform's "default" colour is painted black, whatever the theme.
    const QColor color =
        font.Color == EEDefaultFontColor ? QColor(Qt::black) : ToQColor(font.Color);
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control.setPalette(palette);
}

int PXTextWidth(const QWidget& control, const QString& text)
{
    return text.isEmpty() ? 0 : QFontMetrics(control.font()).horizontalAdvance(text);
}

// ---------------------------------------------------------------------------

TPXNumericDisp::TPXNumericDisp(TSheet* owner) : TPXElement(owner)
{
    TypeCode = tcNumericDisp;
    ClassTag = QStringLiteral("PXNumericDisp");
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    IsNumber = true;
    Value = 0.0;
    FileSet = NumericDispSet;

    FCaptionLabel = new QLabel(this);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FValueLabel = new QLabel(this);
    FValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FValueLabel->setText(QStringLiteral("0,00"));
    for (QLabel* label : {FCaptionLabel, FValueLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
    }

    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = EEDefaultFontColor;
    ApplyPXFont(*FCaptionLabel, FFont);
    ApplyPXFont(*FValueLabel, FFont);

    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    CreateEditFrame();
    if (owner)
        show();
}

TPXNumericDisp::~TPXNumericDisp()
{
    // A receive thread must not reach the display while its labels go.
    Unsubscribe();
}

void TPXNumericDisp::Refresh()
{
    TPXElement::Refresh();
    if (!IsNumber.load(std::memory_order_relaxed))
        return;
    std::string text;
    if (!TryFloatToText(Value.load(std::memory_order_relaxed), text))
        return; // the label keeps what it showed
    QString shown = QString::fromStdString(FormatDecimals(text, FDecimals, FFixedDecimals));
    if (FShowUnit)
        shown += FUnitText;
    FValueLabel->setText(shown);
}

void TPXNumericDisp::Reset()
{
    Value.store(0.0, std::memory_order_relaxed);
    Refresh();
}

void TPXNumericDisp::NameChanged()
{
    FCaptionLabel->setText(PXCaptionText(*this, FShowName, FShowSource));
    Layout();
}

void TPXNumericDisp::SourceChanged()
{
    NameChanged();
}

void TPXNumericDisp::Layout()
{
    if (!FValueLabel || !FCaptionLabel)
        return; // still inside the base's construction
    const int f = FrameWidth;
    const int W = width();
    const int H = height();
    const int h = std::max(H - 2 * f, 0);
    const int w = PXTextWidth(*FCaptionLabel, FCaptionLabel->text());
    FCaptionLabel->setGeometry(f + 3, f, w, h);
    FValueLabel->setGeometry(f + w - 3, f, std::max(W - 2 * f - w, 0), h);
}

void TPXNumericDisp::Duplicate()
{
    DuplicatePX(*this, NumericDispSet, &CreateNumericDisp);
}

TEEListing* TPXNumericDisp::GetListing()
{
    if (!NumericDispListing)
        BuildListing();
    return NumericDispListing;
}

// ---------------------------------------------------------------------------
// Accessors

void TPXNumericDisp::SetDecimals(int32_t decimals)
{
    FDecimals = std::clamp(decimals, 0, MaxDecimals);
    // Shows the value it holds in the new form at once.
    SetValue(Value.load(std::memory_order_relaxed));
    Refresh();
    UpdateEditFrame();
}

void TPXNumericDisp::SetFixedDecimals(bool fixed)
{
    FFixedDecimals = fixed;
    Refresh();
    UpdateEditFrame();
}

void TPXNumericDisp::SetUnitText(const QString& unit)
{
    FUnitText = PXCutText(unit, MaxUnitLength);
    Refresh();
    UpdateEditFrame();
}

void TPXNumericDisp::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
    UpdateEditFrame();
}

void TPXNumericDisp::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
    UpdateEditFrame();
}

void TPXNumericDisp::SetShowUnit(bool show)
{
    FShowUnit = show;
    Refresh();
    UpdateEditFrame();
}

void TPXNumericDisp::SetFont(const TFontSpec& font)
{
    FFont = font;
    ApplyPXFont(*FCaptionLabel, FFont);
    ApplyPXFont(*FValueLabel, FFont);
    Layout();
    UpdateEditFrame();
}

// ---------------------------------------------------------------------------
// The kind's listing and file set

TFLSetOf<TPXElement>* TPXNumericDisp::KindFileSet()
{
    return NumericDispSet;
}

void TPXNumericDisp::BuildListing()
{
    // Listings live on the property panel; without one there is nothing to build.
    if (!TPropertyEditor::StartListing(NumericDispListing))
        return;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(
        PXText("upxnumericdisp.snumititel", "Numerische Digitalanzeige", "Numeric Display"));
    TEEELinie::Create();
    TEEEZeichenUAuswahl::Create<D>(PXText("upxcontrols.spxname", "Name", "Name"), show, &D::Name,
                                   &D::SetName, &D::ShowName, &D::SetShowName);
    TEEEEingangUAuswahl::Create<D>(&D::Source, &D::SetSource, &D::ShowSource, &D::SetShowSource);
    TEEEZeichenUAuswahl::Create<D>(PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &D::UnitText, &D::SetUnitText, &D::ShowUnit, &D::SetShowUnit);
    TEEELinie::Create();
    PXRows::Place();
    TEEELinie::Create();
    TEEEIntFeld::Create<D>(
        PXText("upxnumericdisp.snumidecimal", "Nachkommastellen", "Decimal digits"), &D::Decimals,
        &D::SetDecimals);
    TEEEAuswahlFeld::Create<D>(
        PXText("upxnumericdisp.snumifixeddecim", "Feste Kommastellen", "Fixed decimals"), QString(),
        &D::FixedDecimals, &D::SetFixedDecimals);
    TEEELinie::Create();
    TEEEFont::Create<D>(PXText("upxcontrols.spxfont", "Schriftart", "Font"), &D::Font, &D::SetFont);
    PXRows::BackColor();
    PXRows::Frame();
    TEEELinie::Create();
    TEEEBeschreibung::Create(
        140, PXText("upxnumericdisp.snumidescr",
                    "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten "
                    "Berechnungsvorschrift bestimmt. Eingangswerte müssen als Zahlenwert (\"F\") "
                    "formatiert sein\nBsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur "
                    "Anzeige \"13,3\".",
                    "Shows numeric input (\"F\") in numeric representation, defined by the input "
                    "formula.\nE.g.: Input \"#5+1\" and command \"#5F12,3;\" leads to display of "
                    "\"13,3\""));
    TEEELinie::Create();
}

void TPXNumericDisp::BuildFileSet()
{
    // One set per kind for the whole program, however often start-up runs.
    if (NumericDispSet)
        return;
    auto& set = TFileLoad::Main().CreateSet<TPXElement>(
        "PXNUMERICDISP", []() { return CreateNumericDisp(CurrentSheet()); });
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.String(
        "unit", PXAs<D>([](D& d) { return d.UnitText().toStdString(); }),
        PXAs<D>([](D& d, const std::string& v) { d.SetUnitText(QString::fromStdString(v)); }));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Bool("showName", PXAs<D>(&D::ShowName), PXAs<D>(&D::SetShowName));
    set.Bool("showSource", PXAs<D>(&D::ShowSource), PXAs<D>(&D::SetShowSource));
    set.Bool("showUnit", PXAs<D>(&D::ShowUnit), PXAs<D>(&D::SetShowUnit));
    set.Integer("decimal", PXAs<D>(&D::Decimals), PXAs<D>(&D::SetDecimals));
    set.Bool("fixedDecimal", PXAs<D>(&D::FixedDecimals), PXAs<D>(&D::SetFixedDecimals));
    set.Font("font", PXAs<D>(&D::Font), PXAs<D>(&D::SetFont));
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    NumericDispSet = &set;
}

void RegisterNumericDispKind()
{
    RegisterPXKind("PXNUMERICDISP", &TPXNumericDisp::BuildListing, &TPXNumericDisp::BuildFileSet);
}

TPXElement* CreateNumericDisp(TSheet* sheet)
{
    if (!sheet)
        return nullptr;
    return new TPXNumericDisp(sheet);
}
