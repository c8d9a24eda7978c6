/*
 * Shows text received from a peer in a plain-text label that fills the area inside the
 * instrument's frame. One constructor makes its own model and hands it to the base, the other
 * views a model that already exists; both then build the label and call Start. Refresh puts the
 * model's shown text into the label, LookChanged applies the model's font and Layout insets the
 * label by the frame width. The property listing is built on first request under the kind's name
 * and reused after that, and Register hands the registry a maker for existing models together with
 * the listing builder.
 */
#include "uPXRemoteLabel.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QLabel>

#include <algorithm>

namespace {

using R = TRemoteLabelModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXRemoteLabel";

} // namespace

// ---------------------------------------------------------------------------

TPXRemoteLabel::TPXRemoteLabel(QWidget* owner)
    : TPXRemoteLabel(owner, std::make_unique<TRemoteLabelModel>())
{
}

// The model's ownership passes to the base first; FModel is then taken back from the base with a
// downcast, which holds because the base was just given a TRemoteLabelModel.
TPXRemoteLabel::TPXRemoteLabel(QWidget* owner, std::unique_ptr<TRemoteLabelModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TRemoteLabelModel&>(TPXElement::Model()))
{
    Build();
}

TPXRemoteLabel::TPXRemoteLabel(QWidget* owner, TRemoteLabelModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXRemoteLabel::Build()
{
    FTextLabel = new QLabel(this);
    // The text comes from a peer: as plain text it can neither format the
    // label nor make it load a picture or follow a link.
    FTextLabel->setTextFormat(Qt::PlainText);
    FTextLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    FTextLabel->setOpenExternalLinks(false);
    FTextLabel->setAlignment(Qt::AlignCenter);
    FTextLabel->setWordWrap(true);
    // Clicks pass through the label to the instrument widget underneath it.
    FTextLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FTextLabel->setMargin(0);
    Start();
}

void TPXRemoteLabel::Refresh()
{
    // FTextLabel is null until Build has run, so this hook can be called during the base's
    // construction without touching a missing label.
    if (FTextLabel)
        FTextLabel->setText(FModel.ShownText());
}

void TPXRemoteLabel::LookChanged()
{
    if (FTextLabel)
        ApplyPXFont(*FTextLabel, FModel.Font());
}

void TPXRemoteLabel::Layout()
{
    if (!FTextLabel)
        return; // still inside the base's construction
    const int f = FModel.FrameWidth();
    // Example: a frame width of 2 on a 100×40 instrument gives the label (2, 2, 96, 36); a frame
    // wider than half the instrument gives a size of 0 instead of a negative one.
    FTextLabel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

TEEListing* TPXRemoteLabel::GetListing(TPropertyEditor& editor)
{
    // When StartListing finds no panel, BuildListing returns without building anything and the
    // second lookup then answers null.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

void TPXRemoteLabel::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;

    TEEETitel::Create(editor, PXText("upxremotelabel.srlbltitel", "Fernanzeige", "Remote Label"));
    TEEELinie::Create(editor);
    TEEEZeichenfeld::Create<R>(editor, PXText("upxcontrols.spxname", "Name", "Name"), &R::Name,
                               &R::SetName);
    TEEEEingang::Create<R>(editor, &R::Source, &R::SetSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEFont::Create<R>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &R::Font,
                        &R::SetFont);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 100,
        PXText("upxremotelabel.srlbldescr",
               "Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang definierten Kanal "
               "eingeht.\nBsp: Mit Eingang \"#5\" erscheint die Anzeige \"Eins\" beim Befehl "
               "\"#5SEins;\"\n",
               "Shows string value (\"S\") received by the defined input channel.\nE.g.: Input "
               "\"#5\" and command \"#5STest;\" leads to the display of \"Test\"\n"));
    TEEELinie::Create(editor);
}

void TPXRemoteLabel::Register()
{
    RegisterPXWidgetKind({"PXRemoteLabel",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              // The maker downcasts whatever model it is given, so the registry
                              // may pass it only models of this kind.
                              return new TPXRemoteLabel(sheet,
                                                        static_cast<TRemoteLabelModel&>(model));
                          },
                          &TPXRemoteLabel::BuildListing});
}
