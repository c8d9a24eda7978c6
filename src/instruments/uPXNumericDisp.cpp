/*
 * Builds the numeric display's widget as two labels inside the frame, the caption on the left and
 * the value right-aligned after it, and holds the font and text-width helpers the other text kinds
 * share. The constructors either create a model and hand it to the base or view a model that
 * already exists, and both then run Build. Build creates the labels before Start, and Refresh,
 * CaptionChanged, LookChanged and Layout return early while a label is still null, because the
 * base can call them during its own construction. The property listing is built once per editor
 * and kept under ListingKind, and Register gives the registry a maker that wraps an existing
 * model.
 */
#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

using D = TNumericDispModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXNumericDisp";

} // namespace

// ---------------------------------------------------------------------------
// Shared by the kinds with text parts

void ApplyPXFont(QWidget& control, const TFontSpec& font)
{
    // The colour goes into both WindowText, which labels paint with, and Text, which edit fields
    // paint with, so one helper serves QLabel and QLineEdit alike.
    control.setFont(FontFromStored(font).Font);
    const QColor color = PXFontColor(font);
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control.setPalette(palette);
}

int PXTextWidth(const QWidget& control, const QString& text)
{
    // Empty text measures 0 without building font metrics; callers treat a width below 1 as "no
    // text".
    return text.isEmpty() ? 0 : QFontMetrics(control.font()).horizontalAdvance(text);
}

// ---------------------------------------------------------------------------

TPXNumericDisp::TPXNumericDisp(QWidget* owner)
    : TPXNumericDisp(owner, std::make_unique<TNumericDispModel>())
{
}

// The base takes ownership of the released model, and FModel then refers to that same object
// through the base's accessor, so the cast always matches.
TPXNumericDisp::TPXNumericDisp(QWidget* owner, std::unique_ptr<TNumericDispModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TNumericDispModel&>(TPXElement::Model()))
{
    // Build runs only once the base is complete; virtual calls made before this point find the
    // labels still null.
    Build();
}

TPXNumericDisp::TPXNumericDisp(QWidget* owner, TNumericDispModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXNumericDisp::Build()
{
    FCaptionLabel = new QLabel(this);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FValueLabel = new QLabel(this);
    FValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both labels let clicks through to the element and have no margin, so their geometry matches
    // the widths PXTextWidth measures.
    for (QLabel* label : {FCaptionLabel, FValueLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
    }
    // Start runs only once both labels exist, so whatever it triggers finds them built.
    Start();
    // Until the first value is drawn the display shows this placeholder.
    FValueLabel->setText(QStringLiteral("0,00"));
}

void TPXNumericDisp::Refresh()
{
    if (!FValueLabel)
        return; // still inside the base's construction
    QString shown;
    // When ValueText answers false the label keeps its current text, which is the placeholder
    // until a first value arrives.
    if (FModel.ValueText(shown))
        FValueLabel->setText(shown);
}

void TPXNumericDisp::CaptionChanged()
{
    if (!FCaptionLabel)
        return;
    FCaptionLabel->setText(FModel.CaptionText());
    // A new caption has a new width, which moves the value label.
    Layout();
}

void TPXNumericDisp::LookChanged()
{
    if (!FCaptionLabel)
        return;
    ApplyPXFont(*FCaptionLabel, FModel.Font());
    ApplyPXFont(*FValueLabel, FModel.Font());
}

void TPXNumericDisp::Layout()
{
    if (!FValueLabel || !FCaptionLabel)
        return;
    // With f = 2, W = 120, H = 24 and a 40 px caption, the caption gets (5, 2, 40, 20) and the
    // value gets (39, 2, 76, 20), so the value ends 3 px inside the right edge of the frame.
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    const int h = std::max(H - 2 * f, 0);
    const int w = PXTextWidth(*FCaptionLabel, FCaptionLabel->text());
    FCaptionLabel->setGeometry(f + 3, f, w, h);
    FValueLabel->setGeometry(f + w - 3, f, std::max(W - 2 * f - w, 0), h);
}

TEEListing* TPXNumericDisp::GetListing(TPropertyEditor& editor)
{
    // The listing is built on the first request only and then reused for every numeric display.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXNumericDisp::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxnumericdisp.snumititel", "Numerische Digitalanzeige",
                                     "Numeric Display"));
    TEEELinie::Create(editor);
    // The rows appear on the panel in this order, each bound to a getter and setter of the model.
    TEEEZeichenUAuswahl::Create<D>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &D::Name, &D::SetName, &D::ShowName, &D::SetShowName);
    TEEEEingangUAuswahl::Create<D>(editor, &D::Source, &D::SetSource, &D::ShowSource,
                                   &D::SetShowSource);
    TEEEZeichenUAuswahl::Create<D>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &D::UnitText, &D::SetUnitText, &D::ShowUnit, &D::SetShowUnit);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<D>(
        editor, PXText("upxnumericdisp.snumidecimal", "Nachkommastellen", "Decimal digits"),
        &D::Decimals, &D::SetDecimals);
    TEEEAuswahlFeld::Create<D>(
        editor, PXText("upxnumericdisp.snumifixeddecim", "Feste Kommastellen", "Fixed decimals"),
        QString(), &D::FixedDecimals, &D::SetFixedDecimals);
    TEEELinie::Create(editor);
    TEEEFont::Create<D>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &D::Font,
                        &D::SetFont);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 140,
        PXText("upxnumericdisp.snumidescr",
               "Zeigt Zahlenwert numerisch an, der sich aus der in Eingang definierten "
               "Berechnungsvorschrift bestimmt. Eingangswerte müssen als Zahlenwert (\"F\") "
               "formatiert sein\nBsp: Eingang \"#5+1\" führt mit Befehl \"#5F12,3;\" zur "
               "Anzeige \"13,3\".",
               "Shows numeric input (\"F\") in numeric representation, defined by the input "
               "formula.\nE.g.: Input \"#5+1\" and command \"#5F12,3;\" leads to display of "
               "\"13,3\""));
    TEEELinie::Create(editor);
}

void TPXNumericDisp::Register()
{
    // The maker views a model the sheet already holds, without owning it, and BuildListing lets
    // the registry build the listing with no widget present.
    RegisterPXWidgetKind({"PXNumericDisp",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXNumericDisp(sheet,
                                                        static_cast<TNumericDispModel&>(model));
                          },
                          &TPXNumericDisp::BuildListing});
}
