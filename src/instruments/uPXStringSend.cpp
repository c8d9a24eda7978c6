#include "uPXStringSend.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using S = TStringSendModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXStringSend";

// The model answers with the indicator's own kinds.
static_assert(int(TStringSendModel::SendSent) == TAnim::Sent);
static_assert(int(TStringSendModel::SendNotSent) == TAnim::NotSent);
static_assert(int(TStringSendModel::SendRejected) == TAnim::Rejected);

} // namespace

// ---------------------------------------------------------------------------

TPXStringSend::TPXStringSend(QWidget* owner)
    : TPXStringSend(owner, std::make_unique<TStringSendModel>())
{
}

TPXStringSend::TPXStringSend(QWidget* owner, std::unique_ptr<TStringSendModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TStringSendModel&>(TPXElement::Model()))
{
    Build();
}

TPXStringSend::TPXStringSend(QWidget* owner, TStringSendModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXStringSend::Build()
{
    FBackShape = new TPXFrame(this);
    FBackShape->BrushColor = StripColor;
    FBackShape->PenColor = StripColor;
    FBackShape->PenWidth = 1;
    FBackShape->setAttribute(Qt::WA_TransparentForMouseEvents);

    FCaptionLabel = new QLabel(this);
    // Names and formulas are shown as typed, never read as markup.
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaptionLabel->setMargin(0);
    FCaptionLabel->hide();

    FTextEdit = new QLineEdit(FModel.EditText(), this);
    FTextEdit->setFrame(false);
    FTextEdit->installEventFilter(this);
    // Typing, pasting and undoing all land in the model, which a send reads
    // and a save writes.
    connect(FTextEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != FModel.EditText())
            FModel.SetEditText(text);
    });

    FSendButton = new QPushButton(this);
    // The field keeps the focus, so the next text can be typed at once.
    FSendButton->setFocusPolicy(Qt::NoFocus);
    connect(FSendButton, &QPushButton::clicked, this, [this] { SendText(); });
    Start();
}

TPXStringSend::~TPXStringSend()
{
    if (FTextEdit)
        FTextEdit->removeEventFilter(this);
}

void TPXStringSend::CaptionChanged()
{
    if (!FSendButton)
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    if (FModel.CaptionShown()) {
        // The line height of "Qg": room for capitals and descenders.
        FLabelHeight = QFontMetrics(FCaptionLabel->font()).height();
        FCaptionLabel->show();
    } else {
        FLabelHeight = 0;
        FCaptionLabel->hide();
    }
    Layout();
}

void TPXStringSend::LookChanged()
{
    if (!FSendButton)
        return;
    ApplyPXFont(*FTextEdit, FModel.Font());
    QPalette palette = FTextEdit->palette();
    palette.setColor(QPalette::Base, PXColor(FModel.EditColor()));
    FTextEdit->setPalette(palette);
}

void TPXStringSend::KindChanged()
{
    // A load, a paste or a setter gave the model another text.
    if (FTextEdit && FTextEdit->text() != FModel.EditText())
        FTextEdit->setText(FModel.EditText());
}

void TPXStringSend::Layout()
{
    if (!FSendButton)
        return; // still inside the base's construction
    // No part gets a negative size, however small the instrument or wide
    // its frame.
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    const int backWidth = std::max(W - 2 * f, 0);
    FCaptionLabel->setGeometry(f + 6, f + 3, std::max(W - 2 * f - 6, 0), FLabelHeight);
    const int backTop = FLabelHeight > 0 ? f + FLabelHeight + 5 : f;
    const int backHeight = std::max(H - backTop - f, 0);
    FBackShape->setGeometry(f, backTop, backWidth, backHeight);

    const int editWidth = std::max(backWidth - backHeight - 1, 0);
    FTextEdit->setGeometry(f + 1, backTop + 1, editWidth, std::max(backHeight - 2, 0));

    // A square at the right end of the strip, a pixel over it on each side;
    // on a strip narrower than tall it shrinks to the strip's width.
    const int side = std::max(std::min(backHeight + 2, backWidth + 1), 0);
    FSendButton->setGeometry(f + backWidth + 1 - side, backTop - 1, side, side);
    FGlyph.Apply(*FSendButton, side - 4);
}

TEEListing* TPXStringSend::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// Sending

bool TPXStringSend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTextEdit && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            // Enter sends and is dropped; every other key is the field's.
            SendText();
            return true;
        }
    }
    return TPXElement::eventFilter(watched, event);
}

int TPXStringSend::SendText()
{
    const int kind = FModel.Send();
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXStringSend::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxstringsend.sstrotitel", "Zeichenausgabe", "Text Out"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<S>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &S::Name, &S::SetName, &S::ShowName, &S::SetShowName);
    TEEEAusgangUAuswahl::Create<S>(editor, &S::Source, &S::SetSource, &S::ShowSource,
                                   &S::SetShowSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEFont::Create<S>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &S::Font,
                        &S::SetFont);
    PXRows::BackColor(editor);
    TEEEFarbe::Create<S>(
        editor, PXText("upxstringsend.sstrocoltextback", "Farbe Schriftfeld", "Color text edit"),
        &S::EditColor, &S::SetEditColor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 120,
        PXText("upxstringsend.sstrodescr",
               "Sendet beliebige im Textfeld eingegebene Zeichenfolge an den in Signalausgang "
               "angegebenen Kanal.\nBsp: Zeichenfolge \"Test12\" und Ausgang \"#5\" resultiert in "
               "Ausgabe \"#5STest12;\"\n",
               "Sends any inserted character string to the defined output channel.\nE.g.: String "
               "\"Test12\" and output channel \"#5\" results in the command \"#5STest12;\"\n"));
    TEEELinie::Create(editor);
}

void TPXStringSend::Register()
{
    RegisterPXWidgetKind({"PXStringSend",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXStringSend(sheet,
                                                       static_cast<TStringSendModel&>(model));
                          },
                          &TPXStringSend::BuildListing});
}
