/*
 * Draws a bar of up to MaxSwitches TSwitch buttons with an optional caption line above them. Build
 * creates every possible button once; Layout then shows the first SwitchCount of them at
 * rectangles the model computes and hides the rest. A click goes to the model's Click, and when
 * that answers a result the send indicator shows it across the widget. Each hook checks the last
 * button for null so that calls arriving during the base's construction do nothing. The listing
 * holds a caption row for every possible switch, and the count row shows only as many of them as
 * there are switches.
 */
#include "uPXSwitch.h"

#include "uPXNumericDisp.h"
#include "uSwitch.h"

#include "properties/uCountedRows.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

using S = TSwitchModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXSwitch";

// The model answers with the indicator's own kinds.
static_assert(int(TSwitchModel::SendSent) == TAnim::Sent);
static_assert(int(TSwitchModel::SendNotSent) == TAnim::NotSent);
static_assert(int(TSwitchModel::SendRejected) == TAnim::Rejected);

using TCaptionRows = TCountedRows<TEEEZeichenfeld, TSwitchModel::MaxSwitches>;

} // namespace

// Delegates to the private constructor with a fresh model, which the base then owns.
TPXSwitch::TPXSwitch(QWidget* owner) : TPXSwitch(owner, std::make_unique<TSwitchModel>()) {}

// Ownership moves into the base before FModel is re-derived from it; the downcast holds because
// the base holds exactly the model passed in.
TPXSwitch::TPXSwitch(QWidget* owner, std::unique_ptr<TSwitchModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TSwitchModel&>(TPXElement::Model()))
{
    Build();
}

// FModel refers to the given model rather than owning it.
TPXSwitch::TPXSwitch(QWidget* owner, TSwitchModel& model) : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXSwitch::Build()
{
    FCaptionLabel = new QLabel(this);
    // A name or a formula is shown as typed, never as markup.
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaptionLabel->setMargin(0);
    // All MaxSwitches buttons are made now whatever the count, so changing the count later only
    // shows or hides buttons; the int carried by clicked is passed on as the switch index.
    for (int i = 0; i < TSwitchModel::MaxSwitches; ++i) {
        auto* element = new TSwitch(this, i);
        connect(element, &TSwitch::clicked, this, [this](int tag) { SwitchClick(tag); });
        FElements[size_t(i)] = element;
    }
    // The caption line is as high as its font needs; the model reserves it.
    FModel.SetCaptionTextHeight(
        QFontMetrics(FCaptionLabel->font()).boundingRect(QStringLiteral("Qg")).height());
    // Runs before Start so every button starts with the model's pressed state and caption; its
    // null guard passes because the last button now exists.
    KindChanged();
    Start();
}

TSwitch* TPXSwitch::Element(int i) const
{
    // An index outside 0..MaxSwitches−1, such as −1, answers null; SwitchCount is not checked, so
    // hidden buttons are returned too.
    return i >= 0 && i < TSwitchModel::MaxSwitches ? FElements[size_t(i)] : nullptr;
}

void TPXSwitch::SwitchClick(int i)
{
    // An empty answer shows no indicator; otherwise the value is one of the indicator's kinds,
    // which the static_asserts above keep in step.
    if (const auto result = FModel.Click(i))
        TAnim::Show(this, width(), IndicatorHeight, int(*result));
}

void TPXSwitch::CaptionChanged()
{
    // The last button is the final one Build's loop stores, so a non-null last element means every
    // button exists.
    if (!FElements.back())
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    // Rerun so the caption line is shown or hidden according to CaptionShown.
    Layout();
}

void TPXSwitch::LookChanged()
{
    if (!FElements.back())
        return;
    // The stored font spec gives both the font and its colour; each button receives both and is
    // asked to repaint.
    const TFontSpec stored = FModel.Font();
    const QFont font = FontFromStored(stored).Font;
    const QColor color = PXFontColor(stored);
    for (TSwitch* element : FElements) {
        element->setFont(font);
        element->SetTextColor(color);
        element->update();
    }
}

void TPXSwitch::KindChanged()
{
    if (!FElements.back())
        return;
    // Hidden buttons are updated as well, so a button that a higher count shows later already
    // matches the model.
    for (int i = 0; i < TSwitchModel::MaxSwitches; ++i) {
        FElements[size_t(i)]->SetPressed(FModel.Pressed(i));
        FElements[size_t(i)]->SetCaption(FModel.Caption(i));
    }
}

void TPXSwitch::Layout()
{
    if (!FElements.back())
        return; // still inside the base's construction
    const int f = FModel.FrameWidth();
    if (FModel.CaptionShown()) {
        // Inset 4 px on each side and 2 px from the top inside the frame; e.g. frame 1 on a width
        // of 120 gives (5, 3, 110, text height + 2).
        FCaptionLabel->setGeometry(f + 4, f + 2, std::max(width() - 2 * f - 8, 0),
                                   FModel.CaptionTextHeight() + 2);
        FCaptionLabel->show();
    } else {
        FCaptionLabel->hide();
    }
    for (int i = 0; i < TSwitchModel::MaxSwitches; ++i) {
        TSwitch* element = FElements[size_t(i)];
        // Buttons 0..SwitchCount−1 are placed and shown; e.g. a count of 3 shows 0, 1 and 2 and
        // hides 3 onward.
        if (i < FModel.SwitchCount()) {
            element->setGeometry(FModel.ElementRect(i));
            element->show();
        } else {
            element->hide();
        }
    }
}

TEEListing* TPXSwitch::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    // When StartListing finds no panel, nothing is built and this lookup answers null.
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXSwitch::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // Shared so that the count row's lambdas keep the collection alive; it gathers caption rows by
    // the same 1-based index the rows use.
    const auto captionRows = std::make_shared<TCaptionRows>();
    captionRows->Listing = listing;
    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    // Showing or hiding the caption line changes the height the size row shows.
    const auto resizing = [&editor](void (S::*set)(bool)) {
        return [&editor, set](S& s, bool on) {
            (s.*set)(on);
            editor.RefreshValues();
        };
    };

    TEEETitel::Create(editor, PXText("upxswitch.sswititel", "Schalterleiste", "Switch panel"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<S>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &S::Name, &S::SetName, &S::ShowName, resizing(&S::SetShowName));
    TEEEAusgangUAuswahl::Create<S>(editor, &S::Source, &S::SetSource, &S::ShowSource,
                                   resizing(&S::SetShowSource));
    TEEELinie::Create(editor);
    // Index 0 is horizontal and 1 is vertical; any other index sets horizontal.
    TEEEAuswahlbox::Create<S>(
        editor, PXText("upxcontrols.spxorient", "Ausrichtung", "Orientation"),
        {PXText("upxcontrols.spxhorz", "Horizontal", "Horizontal"),
         PXText("upxcontrols.spxvert", "Vertikal", "Vertical")},
        [](S& s) { return s.Vertical() ? 1 : 0; },
        [&editor](S& s, int32_t v) {
            s.SetVertical(v == 1);
            editor.RefreshValues();
        });
    // The entries are in the order XOR, switch panel, DIP, and the chosen index goes straight to
    // SetMode.
    TEEEAuswahlbox::Create<S>(
        editor, PXText("upxcontrols.spxmodus", "Modus", "Mode"),
        {PXText("upxswitch.sswixor", "XOR - Radioleiste", "XOR - Radio button"),
         PXText("upxswitch.sswiswibar", "Schalterleiste", "Switch panel"),
         PXText("upxswitch.sswidip", "DIP-Schalter", "DIP-switch")},
        &S::Mode, &S::SetMode);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<S>(
        editor, PXText("upxswitch.sswiquanty", "Schaltflächen", "Switch panels"),
        [captionRows](S& s) {
            // Reading the count also shows exactly SwitchCount caption rows, so the visible rows
            // follow the model whenever the listing reads it.
            captionRows->Show(s.SwitchCount());
            return s.SwitchCount();
        },
        [captionRows](S& s, int32_t n) {
            s.SetSwitchCount(n);
            // The count is read back from the model rather than taken from n, so the rows follow
            // whatever value SetSwitchCount kept.
            captionRows->Show(s.SwitchCount());
            captionRows->Listing->Editor().RefreshValues();
        });
    // Row k edits element k − 1: the rows count from 1, the elements from 0.
    const QString caption = PXText("upxswitch.sswibeschr", "Beschriftung", "Caption");
    // Each row carries its own index k, which arrives as n in the lambdas; e.g. row 1 is labelled
    // "Caption (=0)" and edits Caption(0).
    for (int k = 1; k <= TSwitchModel::MaxSwitches; ++k) {
        TEEEZeichenfeld* row = TEEEZeichenfeld::Create<S>(
            editor, caption + QStringLiteral(" (=") + QString::number(k - 1) + QLatin1Char(')'),
            [](S& s, int n) { return s.Caption(n - 1); },
            [](S& s, int n, const QString& text) { s.SetCaption(n - 1, text); });
        row->Indexed = true;
        row->RowIndex = k;
        captionRows->Rows[size_t(k)] = row;
    }
    TEEELinie::Create(editor);
    TEEEFont::Create<S>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &S::Font,
                        &S::SetFont);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 450,
        PXText(
            "upxswitch.sswidescr",
            "Schalterleiste mit 1 bis 10 Schaltelementen. Es sind drei unterschiedliche Modi "
            "möglich:\n"
            "1. Im XOR-Modus ist immer nur ein Schalter gedrückt, wird ein anderer Schalter "
            "gedrückt, löst sich automatisch der zuvor gedrückte. In diesem Modus wird der Index "
            "(0..9) als Wert an die Schnittstelle geschickt. Zum Beispiel mit #5 als Ausgang "
            "ergibt sich der Befehl #5F2; wenn der dritte Schalter von links (bzw. oben) gedrückt "
            "wurde.\n"
            "2. Im Modus \"Schaltleiste\" können auch mehrere Schalter gleichzeitig gedrückt "
            "sein. Beim Drücken wird die Schalternummer gefolgt vom Zustand (0 oder 1) gesendet. "
            "Bei Drücken des dritten Schalters ergibt sich #5F20;, wenn er zuvor schon gedrückt "
            "war, ansonsten #5F21; (ist nun gedrückt).\n"
            "3. Beim Modus DIP-Schalter können ebenfalls mehrere Schalter gleichzeitig gedrückt "
            "sein. Der Schalterindex wird binär interpretiert (2 hoch Index) und bei Druck einer "
            "Taste gesendet. Bei gedrückten Tasten 0 und 2 ergibt sich der Wert 5 (=1+4) für den "
            "Ausgang (z.B. #5F5;).",
            "Switch bar with 1 to 10 switch elements. Three different modes are possible:\n"
            "1. In the XOR-mode only one switch element is pressed in the same time, when an "
            "other switch element is pressed, the one pressed before will be released. In this "
            "mode the index (0..9) is sent to the interface. E.g.: Pressing the third switch "
            "element (from left or top) results in the output command \"#5F2;\" when output "
            "channel \"#5\" is defined.\n"
            "2. Mode Switch panel allows to have several buttons pressed at the same time.  When "
            "pushing or releasing a switch element, its index (0..9) followed by the state (0 or "
            "1) is sent. E.g. pushing the third button results in \"#5F20\" if it was in pressed "
            "state before, in \"#5F21\" if it was in released state (now is pressed).\n"
            "3. Mode Dip-switch also allows several buttons pressed at the same time. The switch "
            "index is interpreted binary (2 to the power of index) and sent at each change of "
            "state. Pushed switch elements 0 and 2 results in an output value of 5 (=1+4)."));
    TEEELinie::Create(editor);
}

void TPXSwitch::Register()
{
    RegisterPXWidgetKind({"PXSwitch",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXSwitch(sheet, static_cast<TSwitchModel&>(model));
                          },
                          &TPXSwitch::BuildListing});
}
