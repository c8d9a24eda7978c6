#include "uPXButton.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

using B = TButtonModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXButton";

// The model answers with the indicator's own kinds.
static_assert(int(B::SendSent) == TAnim::Sent);
static_assert(int(B::SendNotSent) == TAnim::NotSent);
static_assert(int(B::SendRejected) == TAnim::Rejected);

// The rows only some modes show, on one panel's listing; the mode row's
// accessors keep them.
struct TModeRows
{
    TEEListing* Listing = nullptr;
    TEEEintrag* FreeText = nullptr;
    TEEEintrag* FreeNumber = nullptr;
};

void ApplyModeRows(const TModeRows& rows, int32_t mode)
{
    if (!rows.Listing || !rows.FreeText || !rows.FreeNumber)
        return;
    rows.FreeText->setVisible(mode == B::ModeFreeText);
    rows.FreeNumber->setVisible(mode == B::ModeFreeNumber);
    rows.Listing->Editor().StackRows(rows.Listing);
}

} // namespace

// ---------------------------------------------------------------------------

TPXButton::TPXButton(QWidget* owner) : TPXButton(owner, std::make_unique<TButtonModel>()) {}

TPXButton::TPXButton(QWidget* owner, std::unique_ptr<TButtonModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TButtonModel&>(TPXElement::Model()))
{
    Build();
}

TPXButton::TPXButton(QWidget* owner, TButtonModel& model) : TPXElement(owner, model), FModel(model)
{
    Build();
}

TPXButton::~TPXButton()
{
    if (FButton)
        FButton->removeEventFilter(this);
}

void TPXButton::Build()
{
    FButton = new QPushButton(this);
    // The presses of on/off mode are watched on the button itself, for every
    // mouse button and for every way a press can end.
    FButton->installEventFilter(this);
    connect(FButton, &QPushButton::clicked, this, [this] { ShowOutcome(FModel.Click()); });
    Start();
}

void TPXButton::ShowOutcome(std::optional<TPXModel::TSendResult> result)
{
    if (result)
        TAnim::Show(this, width(), IndicatorHeight, int(*result));
}

bool TPXButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FButton)
        return TPXElement::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a quick double click
        ShowOutcome(FModel.Press());
        break;
    case QEvent::MouseButtonRelease:
        // The press ends with the last mouse button let go, over the button
        // or anywhere else.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            ShowOutcome(FModel.EndPress());
        break;
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        // No release will come: a held signal is switched off here.
        ShowOutcome(FModel.EndPress());
        break;
    case QEvent::EnabledChange:
        if (!FButton->isEnabled())
            ShowOutcome(FModel.EndPress());
        break;
    default:
        break;
    }
    // The button draws itself pressed and released as usual.
    return false;
}

void TPXButton::CaptionChanged()
{
    if (!FButton)
        return; // still inside the base's construction
    QString caption = FModel.CaptionPending() ? PXText("upxbutton.sbutstart", "Start", "Start")
                                              : FModel.CaptionText();
    // A push button reads "&" as the mark of a shortcut letter; the caption
    // shows it as typed.
    FButton->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TPXButton::LookChanged()
{
    if (FButton)
        ApplyPXFont(*FButton, FModel.Font());
}

void TPXButton::Layout()
{
    if (!FButton)
        return;
    const int f = FModel.FrameWidth();
    FButton->setGeometry(f - 1, f - 1, std::max(width() - 2 * f + 2, 0),
                         std::max(height() - 2 * f + 2, 0));
}

void TPXButton::LanguageChanged()
{
    CaptionChanged();
}

TEEListing* TPXButton::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXButton::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's TModeRows; this one then names the same rows.
    const auto modeRows = std::make_shared<TModeRows>();
    modeRows->Listing = listing;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxbutton.sbuttitel", "Taster", "Button"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<B>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &B::Name, &B::SetName, &B::ShowName, &B::SetShowName);
    TEEEAusgangUAuswahl::Create<B>(editor, &B::Source, &B::SetSource, &B::ShowSource,
                                   &B::SetShowSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEAuswahlbox::Create<B>(
        editor, PXText("upxcontrols.spxmodus", "Modus", "Mode"),
        {PXText("upxbutton.sbutstandard", "Standard (F1)", "Standard (F1)"),
         PXText("upxbutton.sbutiosignal", "Ein-Aus-Signal (F1+F0)", "On-Off-Signal (F1+F0)"),
         PXText("upxbutton.sbutfreitext", "Freitext Zeichen (S)", "Free text, string (S)"),
         PXText("upxbutton.sbutfreizahl", "Freitext Zahl (F)", "Free value, number (F)")},
        [modeRows](B& b) {
            ApplyModeRows(*modeRows, b.Mode());
            return b.Mode();
        },
        [modeRows](B& b, int32_t mode) {
            b.SetMode(mode);
            ApplyModeRows(*modeRows, b.Mode());
        });
    modeRows->FreeText = TEEEZeichenfeld::Create<B>(
        editor, PXText("upxbutton.sbutausgabetext", "Ausgabetext (S):", "Output string (S)"),
        &B::FreeText, &B::SetFreeText);
    modeRows->FreeNumber = TEEERealFeld::Create<B>(
        editor, PXText("upxbutton.sbutausgabewert", "Ausgabewert (F):", "Output value (F)"),
        &B::FreeNumber, &B::SetFreeNumber);
    TEEELinie::Create(editor);
    TEEEFont::Create<B>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &B::Font,
                        &B::SetFont);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 140,
        PXText("upxbutton.sbutdescr",
               "Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). Im Modus "
               "\"Ein-Aus-Signal\" wird beim Durchdrücken des Tasters der Wert 1 und beim "
               "Loslassen der Wert 0 gesendet.\nBsp: Mit Ausgang \"#5\" erzeugt ein Drücken den "
               "Befehl \"#5F1;\"",
               "When the Button is released after pressing it sends the value 1 as numeric value "
               "(\"F\"). In mode \"On-off-signal\" the value 1 is sent when pressing down and the "
               "value 0 is sent when releasing the button.\nE.g.: Output \"#5\" sends the "
               "command \"#5F1;\" when pressed."));
    TEEELinie::Create(editor);
}

void TPXButton::Register()
{
    RegisterPXWidgetKind({"PXButton",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXButton(sheet, static_cast<TButtonModel&>(model));
                          },
                          &TPXButton::BuildListing});
}
