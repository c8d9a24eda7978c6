/*
 * Builds the in/out channel's box. It holds an optional name line, the input and output formula
 * lines, an arrow picture leading from the input down to the output, and a warning label at the
 * right end of the output line that counts results that were not sent. The constructors end in
 * Build, which makes the labels and calls Start. Refresh updates only the warning. CaptionChanged
 * refills all three texts and lays the parts out again. Layout shifts the formula lines up by one
 * line when the name is hidden. The listing is built once per property panel and kept there under
 * the kind name.
 */
#include "uPXInOut.h"

#include "uPXBoxLines.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

using I = TInOutModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXInOut";

// The arrow from the input line down to the output line, drawn once.
const QPixmap& ForwardPicture()
{
    // Drawn once, on first use, and shared by every channel box. The stroke runs down from near
    // the top and turns right into a filled arrow head, all inside an ArrowWidth × LineHeight
    // pixmap.
    static const QPixmap picture = [] {
        QPixmap pixmap(TPXInOut::ArrowWidth, TPXInOut::LineHeight);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath arrow;
        arrow.moveTo(3, 2);
        arrow.lineTo(3, 12);
        arrow.lineTo(14, 12);
        p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
        QPainterPath head;
        head.moveTo(13, 6);
        head.lineTo(21, 12);
        head.lineTo(13, 18);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2D, 0x7D, 0xD2));
        p.drawPath(head);
        return pixmap;
    }();
    return picture;
}

} // namespace

// ---------------------------------------------------------------------------

TPXInOut::TPXInOut(QWidget* owner) : TPXInOut(owner, std::make_unique<TInOutModel>()) {}

// Takes over a new model through the base, then binds FModel to the model the base now holds. The
// local pointer was released, and the base is constructed before FModel.
TPXInOut::TPXInOut(QWidget* owner, std::unique_ptr<TInOutModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TInOutModel&>(TPXElement::Model()))
{
    Build();
}

// The view of an existing model, as made by the registry's view maker.
TPXInOut::TPXInOut(QWidget* owner, TInOutModel& model) : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXInOut::Build()
{
    FNameLabel = MakeBoxLine(this);
    FInLabel = MakeBoxLine(this);
    FOutLabel = MakeBoxLine(this);
    FArrowImage = new QLabel(this);
    FArrowImage->setPixmap(ForwardPicture());
    // Mouse events on the arrow go to the instrument widget beneath it.
    FArrowImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Results that went nowhere, in red at the right end of the output line.
    FRefusedLabel = MakeBoxWarning(this);
    // Start comes last, once every part exists, as the base asks of its kinds.
    Start();
}

void TPXInOut::Refresh()
{
    if (!FRefusedLabel)
        return; // still inside the base's construction
    const uint64_t refused = FModel.RefusedFrames();
    // The box is small: a warning sign and the count, the words on hovering.
    ShowBoxWarning(*FRefusedLabel, refused,
                   PXText("upxinout.siorefused", "%1 nicht gesendet", "%1 not sent").arg(refused));
    // At a count of zero the mark is not placed again here. Layout still places it on every
    // resize.
    if (refused > 0)
        PlaceRefusedMark(); // its width follows the count
}

void TPXInOut::CaptionChanged()
{
    if (!FNameLabel)
        return;
    // All three texts are refilled together, then Layout runs, because showing or hiding the name
    // moves the formula lines.
    FNameLabel->setText(FModel.NameText());
    FInLabel->setText(FModel.InText());
    FOutLabel->setText(FModel.OutText());
    Layout();
}

void TPXInOut::Layout()
{
    if (!FNameLabel)
        return;
    // Without the name line the two formula lines move up by one line.
    const int top = FModel.ShowName() ? LineHeight : 0;
    // Example: with the name shown, top is 20, so the input line is at y 20, the output line at 40
    // and the arrow at 27. With the name hidden, these become 0, 20 and 7.
    const int w = std::max(width() - 3, 0);
    // The hidden name label still gets its geometry, so it is already in place when shown again.
    FNameLabel->setVisible(FModel.ShowName());
    FNameLabel->setGeometry(3, 0, w, LineHeight);
    // Both formula lines start at x ArrowWidth, leaving the strip on the left for the arrow
    // picture, which sits at x 6.
    FInLabel->setGeometry(ArrowWidth, top, w, LineHeight);
    FOutLabel->setGeometry(ArrowWidth, top + LineHeight, w, LineHeight);
    // The 7-pixel offset starts the arrow on the input line and lets its head reach into the
    // output line.
    FArrowImage->setGeometry(6, top + 7, ArrowWidth, LineHeight);
    PlaceRefusedMark();
}

void TPXInOut::PlaceRefusedMark()
{
    // At the right end of the output line.
    const int top = FModel.ShowName() ? LineHeight : 0;
    // top is worked out exactly as in Layout, so the mark stays on the output line. Its width
    // stops five pixels short of the right edge and is clamped at zero.
    PlaceBoxWarning(*FRefusedLabel, QRect(ArrowWidth, top + LineHeight,
                                          std::max(width() - 5 - ArrowWidth, 0), LineHeight));
}

TEEListing* TPXInOut::GetListing(TPropertyEditor& editor)
{
    // Built on the first request per panel and reused afterwards. When StartListing yields no
    // listing, the second lookup returns null.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXInOut::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    TEEETitel::Create(editor, PXText("upxinout.siotitel", "Eingabe/Ausgabe", "In/out Channel"));
    TEEELinie::Create(editor);
    // The listing pointer is captured so that the show switch can reach its panel's editor after
    // changing the model.
    TEEEZeichenUAuswahl::Create<I>(editor, PXText("upxinout.siodenom", "Name", "Name"),
                                   PXText("upxcontrols.spxshow", "Zeigen", "Show"), &I::Name,
                                   &I::SetName, &I::ShowName, [listing](I& e, bool show) {
                                       e.SetShowName(show);
                                       // The size row shows the new height.
                                       listing->Editor().RefreshValues();
                                   });
    // Input and output formulas have no show switches, and Layout always places both lines.
    TEEEEingang::Create<I>(editor, &I::Source, &I::SetSource);
    TEEEAusgang::Create<I>(editor, &I::OutSource, &I::SetOutSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<I>(editor, PXText("upxinout.sioonrun", "Beim Ausführen", "In run-mode"),
                               PXText("upxinout.siohide", "ausblenden", "hide"), &I::HideInRunView,
                               &I::SetHideInRunView);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 160,
        PXText("upxinout.siodescr",
               "Eingehende Werte werden berechnet und sofort an den Ausgang geleitet. Auf diese "
               "Weise können von der Gegenstelle ausgelöste Berechungen durchgeführt werden oder "
               "auch Werte von einer Schnittstelle an die nächste weitergeleitet werden.\n"
               "Wenn kein Ausgang angegeben ist, wird der Eingang dennoch berechnet.\n",
               "Incoming values are calculated and directly forwarded to the output. With this "
               "it is possible to perform calculations triggered by the remote client and it is "
               "also possible to forward values to other interfaces (consider channel filtering "
               "in the interface settings).  Forwarding is possible for both numeric (\"F\") "
               "and string values (\"S\").\n"
               "If there is no output defined, the input still will be calculated.\n"));
    TEEELinie::Create(editor);
}

void TPXInOut::Register()
{
    RegisterPXWidgetKind({"PXInOut",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              // The cast assumes the registry calls this maker only for models
                              // under the "PXInOut" class tag, which are TInOutModel.
                              return new TPXInOut(sheet, static_cast<TInOutModel&>(model));
                          },
                          &TPXInOut::BuildListing});
}
