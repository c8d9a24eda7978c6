#include "uPXled.h"

#include "uPXNumericDisp.h"

#include "properties/uCountedRows.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QLabel>

#include <algorithm>

namespace {

using L = TLedModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXLed";

// The light colour rows 1 .. 10 the count shows.
using TLightRows = TCountedRows<TEEEFarbe, TLedModel::MaxColors>;

} // namespace

// ---------------------------------------------------------------------------

TPXled::TPXled(QWidget* owner) : TPXled(owner, std::make_unique<TLedModel>()) {}

TPXled::TPXled(QWidget* owner, std::unique_ptr<TLedModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TLedModel&>(TPXElement::Model()))
{
    Build();
}

TPXled::TPXled(QWidget* owner, TLedModel& model) : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXled::Build()
{
    FCaptionLabel = new QLabel(this);
    // Names and formulas are shown as typed, never read as markup.
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setAlignment(Qt::AlignCenter);
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaptionLabel->setMargin(0);
    Start();
}

void TPXled::Refresh()
{
    // The face is the frame's fill; the model picks its colour from the
    // current value.
    Frame->BrushColor = FModel.ShownColor();
    Frame->update();
}

void TPXled::CaptionChanged()
{
    if (!FCaptionLabel)
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    Layout();
}

void TPXled::LookChanged()
{
    if (!FCaptionLabel)
        return;
    ApplyPXFont(*FCaptionLabel, FModel.Font());
}

void TPXled::Layout()
{
    if (!FCaptionLabel)
        return;
    const int f = FModel.FrameWidth();
    FCaptionLabel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

TEEListing* TPXled::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXled::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's rows; this one then names the same rows.
    const auto lightRows = std::make_shared<TLightRows>();
    lightRows->Listing = listing;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxled.sledtitel", "LED-Anzeige", "LED Instrument"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<L>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &L::Name, &L::SetName, &L::ShowName, &L::SetShowName);
    TEEEEingangUAuswahl::Create<L>(editor, &L::Source, &L::SetSource, &L::ShowSource,
                                   &L::SetShowSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<L>(
        editor, PXText("upxled.sledcolqty", "Anzahl Farben", "Quantity colors"),
        [lightRows](L& l) {
            lightRows->Show(l.ColorQty());
            return l.ColorQty();
        },
        [lightRows](L& l, int32_t n) {
            l.SetColorQty(n);
            lightRows->Show(l.ColorQty());
            // The field shows the count as clamped.
            lightRows->Listing->Editor().RefreshValues();
        });
    TEEEFarbe::Create<L>(
        editor, PXText("upxled.slednachtcol", "Nachtfarbe", "Dark color") + QStringLiteral(" (=0)"),
        &L::DarkColor, &L::SetDarkColor);
    const QString light = PXText("upxled.sledleuchtcol", "LeuchtFarbe", "Light color");
    for (int k = 1; k <= L::MaxColors; ++k) {
        TEEEFarbe* row = TEEEFarbe::Create<L>(editor, light + QStringLiteral(" (=%1)").arg(k),
                                              &L::LedColor, &L::SetLedColor);
        row->Indexed = true;
        row->RowIndex = k;
        // Only light colour 1 shows until the count row has read a count.
        if (k > 1 && !editor.Rebuilding)
            row->hide();
        lightRows->Rows[size_t(k)] = row;
    }
    TEEELinie::Create(editor);
    TEEEFont::Create<L>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &L::Font,
                        &L::SetFont);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 160,
        PXText("upxled.sleddescr",
               "Einzelne LED. Die Anzahl der Leuchtfarben kann bis maximal 10 Farben eingestellt "
               "werden. Jeder Farbe ist ein Index zugeordnet (0;1;2;3...) über welchen sie über "
               "den Eingang angewählt werden kann. Ein Eingangswert von 0 zeigt die Nachtfarbe, "
               "ein Wert von 1 die Leuchtfarbe 1 usw.. Zwischenwerte werden aufgerundet.",
               "Single LED. The number of light colors can be defined with up to 10 colors. Each "
               "color has its own index (0;1;2;3...), with this the active color is chosen "
               "through the input. A value of 0 shows the dark color, a value of 1 the light "
               "color 1 and so on. Intermediate values are always rounded to the next higher "
               "index value."));
    TEEELinie::Create(editor);
}

void TPXled::Register()
{
    RegisterPXWidgetKind({"PXLed",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXled(sheet, static_cast<TLedModel&>(model));
                          },
                          &TPXled::BuildListing});
}
