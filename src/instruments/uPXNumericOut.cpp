/*
 * Builds the numeric output's widget: a caption, an edit field, a unit label and a square send
 * button, placed from left to right inside the frame. Text typed into the field goes to the model
 * through textChanged, and KindChanged copies the model's text back when the model is changed
 * elsewhere. An event filter on the field sends on Return or Enter and lets the model refuse
 * single typed characters. Send asks the model to send and shows the outcome with TAnim. As with
 * the display, the overrides return early until Build has created the button, which it creates
 * last.
 */
#include "uPXNumericOut.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using O = TNumericOutModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXNumericOut";

// The model answers with the indicator's own kinds.
static_assert(int(TNumericOutModel::SendSent) == TAnim::Sent);
static_assert(int(TNumericOutModel::SendNotSent) == TAnim::NotSent);
static_assert(int(TNumericOutModel::SendRejected) == TAnim::Rejected);

} // namespace

// ---------------------------------------------------------------------------

TPXNumericOut::TPXNumericOut(QWidget* owner)
    : TPXNumericOut(owner, std::make_unique<TNumericOutModel>())
{
}

// The base owns the released model; FModel refers to that same object.
TPXNumericOut::TPXNumericOut(QWidget* owner, std::unique_ptr<TNumericOutModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TNumericOutModel&>(TPXElement::Model()))
{
    Build();
}

TPXNumericOut::TPXNumericOut(QWidget* owner, TNumericOutModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXNumericOut::Build()
{
    // The unit is right-aligned against the button and the caption left-aligned against the frame.
    FUnitLabel = new QLabel(this);
    FUnitLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FCaptionLabel = new QLabel(this);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {FUnitLabel, FCaptionLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
    }
    // The field opens with the model's text, and the filter lets FilterKey see each key before the
    // field does.
    FEdit = new QLineEdit(FModel.EditText(), this);
    FEdit->installEventFilter(this);
    // Typing, pasting and undoing all land in the model, which a send reads
    // and a save writes.
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The comparison stops the echo when KindChanged writes the model's own text into the
        // field, so the model is not set again to the text it already holds.
        if (text != FModel.EditText())
            FModel.SetEditText(text);
    });
    FButton = new QPushButton(this);
    // The edit field keeps the focus, so the next number can be typed at once.
    FButton->setFocusPolicy(Qt::NoFocus);
    // A click sends exactly as Enter does, through Send.
    connect(FButton, &QPushButton::clicked, this, [this] { Send(); });
    // Start runs only once all four children exist.
    Start();
}

TPXNumericOut::~TPXNumericOut()
{
    // The filter is removed first, so events the field receives while the base destroys its
    // children no longer reach this object's eventFilter.
    if (FEdit)
        FEdit->removeEventFilter(this);
}

void TPXNumericOut::CaptionChanged()
{
    // FButton is created last in Build, so a non-null button means every child exists.
    if (!FButton)
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    const QString unit = FModel.ShownUnit();
    // An empty unit measures 0, which Layout reads as "no unit" and uses to widen the edit field.
    FUnitWidth = PXTextWidth(*FUnitLabel, unit);
    if (unit.isEmpty())
        FUnitLabel->clear();
    else
        FUnitLabel->setText(unit);
    Layout();
}

void TPXNumericOut::LookChanged()
{
    if (!FButton)
        return;
    const TFontSpec font = FModel.Font();
    ApplyPXFont(*FUnitLabel, font);
    ApplyPXFont(*FCaptionLabel, font);
    ApplyPXFont(*FEdit, font);
    // The caption's and the unit's widths depend on the font.
    CaptionChanged();
}

void TPXNumericOut::KindChanged()
{
    // A load, a paste or a setter gave the model another edit text.
    if (FEdit && FEdit->text() != FModel.EditText())
        FEdit->setText(FModel.EditText());
}

void TPXNumericOut::Layout()
{
    if (!FButton)
        return; // still inside the base's construction
    // With f = 2, W = 200, H = 24, a 40 px caption and a 20 px unit: the caption gets (5, 5, 40,
    // 17), the button (178, 2, 20, 20), the unit starts at x 155, and the edit gets (50, 2, 100,
    // 20).
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    const int w = PXTextWidth(*FCaptionLabel, FCaptionLabel->text());
    const int labelHeight = std::max(H - 2 * f - 3, 0);
    const int inner = std::max(H - 2 * f, 0);

    const int captionLeft = f + 3;
    FCaptionLabel->setGeometry(captionLeft, f + 3, w, labelHeight);

    const int buttonSize = inner;
    FButton->setGeometry(W - f - buttonSize, f, buttonSize, buttonSize);

    const int unitLeft = W - f - FUnitWidth - buttonSize - 3;
    FUnitLabel->setGeometry(unitLeft, f + 3, FUnitWidth, labelHeight);

    // Without a caption the edit starts at the frame edge; without a unit it reaches the button,
    // so in the example above it would be 128 px wide.
    const int editLeft = w < 1 ? f : captionLeft + w + 5;
    int editWidth = FUnitWidth < 1 ? W - f - buttonSize - editLeft : unitLeft - editLeft - 5;
    FEdit->setGeometry(editLeft, f, std::max(editWidth, 0), inner);

    // The glyph is scaled to fit the button with a 2 px border on each side.
    FGlyph.Apply(*FButton, buttonSize - 4);
}

TEEListing* TPXNumericOut::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// Typing and sending

bool TPXNumericOut::eventFilter(QObject* watched, QEvent* event)
{
    // Only the edit field's key presses are filtered; every other event goes to the base.
    if (watched == FEdit && event->type() == QEvent::KeyPress)
        return FilterKey(static_cast<QKeyEvent&>(*event));
    return TPXElement::eventFilter(watched, event);
}

bool TPXNumericOut::FilterKey(QKeyEvent& key)
{
    // Return and Enter are swallowed, so the field never sees them.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        Send();
        return true;
    }
    const QString text = key.text();
    // Keys that type nothing (arrows, Home, Delete), control characters
    // (backspace) and shortcuts such as Ctrl+C are the edit field's business.
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // A key that types more than one character is dropped entirely.
    if (text.size() != 1)
        return true;
    // A single printable character reaches the field only when the model accepts it; pasted text
    // skips this check and reaches the model through textChanged.
    return !FModel.AcceptsTyped(text.at(0));
}

int TPXNumericOut::Send()
{
    // The indicator runs after every attempt, across the full width and IndicatorHeight pixels
    // high, and its kind comes straight from the model, which the static_asserts above allow.
    const int kind = FModel.Send();
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXNumericOut::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor,
                      PXText("upxnumericout.snumotitel", "Numerische Ausgabe", "Numeric Out"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<O>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &O::Name, &O::SetName, &O::ShowName, &O::SetShowName);
    TEEEAusgangUAuswahl::Create<O>(editor, &O::Source, &O::SetSource, &O::ShowSource,
                                   &O::SetShowSource);
    TEEEZeichenUAuswahl::Create<O>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &O::UnitText, &O::SetUnitText, &O::ShowUnit, &O::SetShowUnit);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    // The model's IntOnly flag is shown as a check box with no extra caption.
    TEEEAuswahlFeld::Create<O>(
        editor, PXText("upxnumericout.snumonatval", "Nur Ganzzahlen", "Integer only"), QString(),
        &O::IntOnly, &O::SetIntOnly);
    TEEELinie::Create(editor);
    TEEEFont::Create<O>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &O::Font,
                        &O::SetFont);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 140,
        PXText("upxnumericout.snumodescr",
               "Zur Ausgabe von Zahlenwerten an den angegebenen Kanal. Die Formatierung erfolgt "
               "als Zahlenwert (F). Bsp: Ausgang \"#5\" führt mit Eingabe von 12,3 zum Befehl "
               "\"#5F12,3;\".",
               "For sending numeric values to the given output channel. The command is formatted "
               "as numeric value (F). E.g.: Output \"#5\" and keyboard input of 12,3 in the edit "
               "field leads to an output of the command \"#5F12,3;\""));
    TEEELinie::Create(editor);
}

void TPXNumericOut::Register()
{
    // The maker views a model the sheet already holds; BuildListing lets the registry build the
    // listing without a widget.
    RegisterPXWidgetKind({"PXNumericOut",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXNumericOut(sheet,
                                                       static_cast<TNumericOutModel&>(model));
                          },
                          &TPXNumericOut::BuildListing});
}
