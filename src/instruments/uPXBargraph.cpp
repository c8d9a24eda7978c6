/*
 * Builds and drives the bar graph's view on top of the TPXElement base. Build makes the bar
 * control and three plain-text labels, then Start from the base pulls bounds, look, caption and
 * value from the model. ArrangeTexts measures the caption and the mark labels and stores the room
 * they take in FCaptionHeight, FMarkWidth or FMarkHeight; Layout and TurnBar read those fields, so
 * ArrangeTexts runs before them whenever texts or orientation change. The end of a drag reaches
 * BarReleased, which turns the bar position into a value and sends it through the model.
 * BuildListing describes the kind's property rows once per panel.
 */
#include "uPXBargraph.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <functional>

namespace {

using B = TBarGraphModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXBarGraph";

// SendValue hands the model's outcome to TAnim::Show unchanged as an int, so both numberings must
// agree; a mismatch stops the build here.
static_assert(int(B::SendSent) == TAnim::Sent);
static_assert(int(B::SendNotSent) == TAnim::NotSent);
static_assert(int(B::SendRejected) == TAnim::Rejected);

// Width in pixels of the label's current text in its own font; the mark labels have no margin and
// are placed by hand, so ArrangeTexts sizes them with it.
int TextWidth(const QLabel& label)
{
    return QFontMetrics(label.font()).horizontalAdvance(label.text());
}

} // namespace

// ---------------------------------------------------------------------------

TPXBargraph::TPXBargraph(QWidget* owner) : TPXBargraph(owner, std::make_unique<TBarGraphModel>()) {}

// The model moves into the base, which gives it to the sheet model or keeps it; the unique_ptr is
// empty after release, so FModel is reached through the base.
TPXBargraph::TPXBargraph(QWidget* owner, std::unique_ptr<TBarGraphModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TBarGraphModel&>(TPXElement::Model()))
{
    // While the base constructor ran, FBar was still null, which is why Refresh, Layout and the
    // other overrides check it and return.
    Build();
}

TPXBargraph::TPXBargraph(QWidget* owner, TBarGraphModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

TPXBargraph::~TPXBargraph()
{
    // The bar is a child widget and is deleted only after this body ends, so its callback, which
    // captures this, is cleared first.
    FBar->OnDragRelease = nullptr;
}

void TPXBargraph::Build()
{
    // The bar is given the model itself and its position is set from the model's RestPos, both
    // here and whenever no drag is under way.
    FBar = new TBargraph(this, FModel);
    FBar->OnDragRelease = [this](double pos, bool cancelled) {
        BarReleased(pos, cancelled);
    };
    FCaption = new QLabel(this);
    FMinMark = new QLabel(this);
    FMaxMark = new QLabel(this);
    for (QLabel* label : {FCaption, FMinMark, FMaxMark}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Names and formulas are the user's text, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setMargin(0);
        label->hide();
    }
    FCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A loaded model keeps its size: the orientation it has is no turn.
    FVertical = FModel.Vertical();
    FBar->SetPosition(FModel.RestPos());
    FBar->show();
    // The caption and mark sizes must exist before Start applies the model's bounds, since that
    // can call Layout.
    ArrangeTexts();
    Start();
}

// ---------------------------------------------------------------------------
// Values

void TPXBargraph::Refresh()
{
    if (!FBar)
        return; // still inside the base's construction
    // A value arriving during a drag does not pull the bar from the pointer.
    if (!FBar->Dragging())
        FBar->SetPosition(FModel.RestPos());
}

// Called by the bar when a drag ends. A cancelled drag sends nothing and puts the bar back at the
// model's rest position; otherwise the model converts the position to a value, which is sent as
// SendValue sends any value.
void TPXBargraph::BarReleased(double pos, bool cancelled)
{
    if (cancelled) {
        FBar->SetPosition(FModel.RestPos());
        return;
    }
    SendValue(FModel.PosToValue(pos));
}

int TPXBargraph::SendValue(double value)
{
    // Whether anything is sent is the model's decision; kind is one of its Send values, equal to
    // TAnim's kinds by the asserts above.
    const int kind = FModel.SendValue(value);
    // The bar stands at the value taken until the input moves it.
    if (FModel.Mode() != B::ModeIn && !FBar->Dragging())
        FBar->SetPosition(FModel.ValueToPos(value));
    // The indicator is a strip IndicatorHeight pixels high across the whole width of the
    // instrument.
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// Following the model

void TPXBargraph::CaptionChanged()
{
    if (!FBar)
        return;
    // A caption line shown or hidden changes BarTop, so the texts are measured again before the
    // bar is laid out.
    ArrangeTexts();
    Layout();
}

// The bar re-reads its settings and the texts are measured again; only an orientation that differs
// from FVertical resizes the instrument, any other change just lays out the current bounds.
void TPXBargraph::KindChanged()
{
    if (!FBar)
        return;
    // The bar still has the size the orientation before gave it.
    const QSize before = FBar->size();
    // The bar takes its new settings before the rest position is applied and before ArrangeTexts
    // measures the marks.
    FBar->SettingsChanged();
    if (!FBar->Dragging())
        FBar->SetPosition(FModel.RestPos());
    ArrangeTexts();
    if (FModel.Vertical() != FVertical) {
        // FVertical is updated before the turn, so the turn happens once for each change of
        // orientation.
        FVertical = FModel.Vertical();
        TurnBar(before);
    } else
        Layout();
}

void TPXBargraph::LookChanged()
{
    if (FBar)
        FBar->update();
}

bool TPXBargraph::Loading() const
{
    // A model that is not on a sheet has no project and counts as not loading.
    const TSheetModel* sheet = FModel.Sheet();
    return sheet && sheet->Project().Files().Loading();
}

void TPXBargraph::TurnBar(QSize before)
{
    // While a file is read the stored width and height are the saved ones and stay; only the parts
    // are arranged inside them.
    if (!Loading()) {
        // The bar turns by a quarter: its length along the new axis is the
        // one it had along the old one.
        const int f = FModel.FrameWidth();
        const int top = BarTop();
        if (FModel.Vertical()) {
            // Example, horizontal to vertical: old bar 200 x 30, frame 2, caption height 16 so top
            // 23, mark column 30; width becomes 4 + 30 + 30 = 64, height 23 + 200 + 2 = 225, and
            // Layout then gives the bar 30 x 200.
            FModel.SetWidth(2 * f + before.height() + FMarkWidth);
            FModel.SetHeight(top + before.width() + f);
        } else {
            FModel.SetWidth(2 * f + before.height());
            FModel.SetHeight(top + before.width() + f + FMarkHeight);
        }
    }
    // Layout runs in both cases, since the mark labels move from below the bar to beside it or
    // back.
    Layout();
    // The edit-mode frames learn the new size only if the edit layer has set this hook.
    if (PXEditHooks().UpdateFrames)
        PXEditHooks().UpdateFrames();
}

// ---------------------------------------------------------------------------
// Texts and layout

void TPXBargraph::ArrangeTexts()
{
    // ArrangeTexts reads FModel.Vertical(), so after a turn it already gives the room of the new
    // orientation.
    const bool caption = FModel.CaptionShown();
    FCaption->setText(FModel.CaptionText());
    FCaption->setVisible(caption);
    // A hidden caption takes no height, and BarTop then falls back to the frame width.
    FCaptionHeight = caption ? QFontMetrics(FCaption->font()).height() : 0;

    const bool marks = FModel.ShowMarks();
    FMinMark->setText(FModel.MinMarkText());
    FMaxMark->setText(FModel.MaxMarkText());
    FMinMark->setVisible(marks);
    FMaxMark->setVisible(marks);
    // Both marks share one line height, taken from the min label's font, and each is resized to
    // its own text width.
    const int textHeight = QFontMetrics(FMinMark->font()).height();
    for (QLabel* mark : {FMinMark, FMaxMark})
        mark->resize(TextWidth(*mark), textHeight);
    // At most one of the two is non-zero: a column beside a vertical bar, as wide as the wider
    // label plus MarkGap (labels of 7 and 21 pixels give 23), or a row one text line high below a
    // horizontal bar; with marks hidden both stay zero.
    FMarkWidth = 0;
    FMarkHeight = 0;
    if (marks && FModel.Vertical())
        FMarkWidth = std::max(FMinMark->width(), FMaxMark->width()) + MarkGap;
    else if (marks)
        FMarkHeight = textHeight;
}

int TPXBargraph::BarTop() const
{
    const int f = FModel.FrameWidth();
    // The bar starts inside the frame, or below the caption with 5 pixels of space: frame 2 and
    // caption height 16 give 2 + 16 + 5 = 23.
    return FCaptionHeight > 0 ? f + FCaptionHeight + 5 : f;
}

void TPXBargraph::Layout()
{
    if (!FBar)
        return; // still inside the base's construction
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    // The caption is inset 6 pixels from the frame's inner left edge and 3 from its top, and its
    // width ends at the frame's inner right edge.
    FCaption->setGeometry(f + 6, f + 3, std::max(W - 2 * f - 6, 0), FCaptionHeight);

    const int top = BarTop();
    // The bar fills the frame's inside less the caption block and the mark column or row; the max
    // with 0 keeps a too-small instrument from giving it a negative size.
    const int bw = std::max(W - 2 * f - FMarkWidth, 0);
    const int bh = std::max(H - top - f - FMarkHeight, 0);
    FBar->setGeometry(f, top, bw, bh);

    // The limits stand at the bar's ends, level with its first and last
    // step: beside a vertical bar, below a horizontal one.
    const int cx = FModel.ClearanceX();
    const int cy = FModel.ClearanceY();
    // Vertical: the max label's top and the min label's bottom lie cy inside the bar's ends.
    // Horizontal: the min label's left and the max label's right lie cx inside, so the max label
    // is placed by its own width.
    if (FModel.Vertical()) {
        const int x = f + bw + MarkGap;
        FMaxMark->move(x, top + cy);
        FMinMark->move(x, top + bh - cy - FMinMark->height());
    } else {
        const int y = top + bh;
        FMinMark->move(f + cx, y);
        FMaxMark->move(f + bw - cx - FMaxMark->width(), y);
    }
    // The bar is repainted even when its geometry did not change, since a look change also ends in
    // Layout.
    FBar->update();
}

TEEListing* TPXBargraph::GetListing(TPropertyEditor& editor)
{
    // The listing is built once per panel and then reused by name; without a panel none is built
    // and null is returned.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXBargraph::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    if (!editor.StartListing(ListingKind))
        return;
    // Setters that resize the instrument show the new size in the panel.
    const auto refreshing = [&editor](auto set) {
        // Wraps a member-function setter: std::invoke runs it on the model, then RefreshValues
        // makes the panel read every row again. The editor is held by reference inside the
        // returned setter.
        return [set, &editor](B& b, auto v) {
            std::invoke(set, b, v);
            editor.RefreshValues();
        };
    };

    // These words are fetched once; the colour names label both an effect row and a colour row
    // below.
    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    const QString lightColor = PXText("upxbargraph.sbarlightcol", "Leuchtfarbe", "Light color");
    const QString darkColor = PXText("upxbargraph.sbardarkcol", "Schattenfarbe", "Dark color");
    const QString effect = PXText("upxbargraph.sbarlighteffect", "Leuchteffekt", "Light effect");
    TEEETitel::Create(editor, PXText("upxbargraph.sbartitel", "Balkenanzeige", "Bar Display"));
    TEEELinie::Create(editor);
    // The show flags' setters of name, source and unit go through refreshing.
    TEEEZeichenUAuswahl::Create<B>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &B::Name, &B::SetName, &B::ShowName,
                                   refreshing(&B::SetShowName));
    TEEEEingangUAuswahl::Create<B>(editor, &B::Source, &B::SetSource, &B::ShowSource,
                                   refreshing(&B::SetShowSource));
    TEEEAusgang::Create<B>(editor, &B::OutSource, &B::SetOutSource);
    TEEEZeichenUAuswahl::Create<B>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &B::UnitText, &B::SetUnitText, &B::ShowUnit,
                                   refreshing(&B::SetShowUnit));
    TEEELinie::Create(editor);
    // The row shows the text at the index the model's Mode returns, so the texts follow the mode
    // numbers' order.
    TEEEAuswahlbox::Create<B>(
        editor, PXText("upxcontrols.spxmodus", "Modus", "Mode"),
        {PXText("upxcontrols.spxin", "Eingang", "Input"),
         PXText("upxcontrols.spxout", "Ausgang", "Output"),
         PXText("upxcontrols.spxinout", "Ein- und Ausgang", "Input and output")},
        &B::Mode, &B::SetMode);
    // The model keeps orientation as a bool, so these accessors map it to the box's 0 and 1 and
    // back; the setter refreshes the panel because a turn swaps the stored width and height.
    TEEEAuswahlbox::Create<B>(
        editor, PXText("upxcontrols.spxorient", "Ausrichtung", "Orientation"),
        {PXText("upxcontrols.spxhorz", "Horizontal", "Horizontal"),
         PXText("upxcontrols.spxvert", "Vertikal", "Vertical")},
        [](B& b) { return b.Vertical() ? 1 : 0; },
        [&editor](B& b, int32_t v) {
            b.SetVertical(v == 1);
            editor.RefreshValues();
        });
    TEEELinie::Create(editor);
    // The position and size rows shared by every instrument kind.
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<B>(
        editor, PXText("upxbargraph.sbarscalemarks", "Skalenbeschriftung", "Scale marks"), show,
        &B::ShowMarks, &B::SetShowMarks);
    TEEELinie::Create(editor);
    TEEERealPaar::Create<B>(
        editor, PXText("upxbargraph.sbarscalelimits", "Skalenbereich", "Scale limits"), "Min",
        "Max", &B::MinScale, &B::SetMinScale, &B::MaxScale, &B::SetMaxScale);
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<B>(editor,
                           PXText("upxbargraph.sbarsteps", "Anzahl Stufen", "Step quantity"),
                           &B::StepQty, &B::SetStepQty);
    TEEEIntFeld::Create<B>(editor,
                           PXText("upxbargraph.sbarstepclear", "Stufenabstand", "Step clearance"),
                           &B::StepClearance, &B::SetStepClearance);
    TEEEIntPaar::Create<B>(
        editor, PXText("upxbargraph.sbarframeclear", "Randabstand", "Border clearance"),
        "X=", "Y=", &B::ClearanceX, &B::SetClearanceX, &B::ClearanceY, &B::SetClearanceY);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<B>(editor, lightColor, effect, &B::EffectA, &B::SetEffectA);
    TEEEAuswahlFeld::Create<B>(editor, darkColor, effect, &B::EffectB, &B::SetEffectB);
    TEEELinie::Create(editor);
    TEEEFarbe::Create<B>(editor, lightColor, &B::LightColor, &B::SetLightColor);
    TEEEFarbe::Create<B>(editor, darkColor, &B::DarkColor, &B::SetDarkColor);
    TEEEFarbe::Create<B>(editor,
                         PXText("upxbargraph.sbarbackgnd", "Balkenhintergrund", "Bar background"),
                         &B::BarBackColor, &B::SetBarBackColor);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 160,
        PXText("upxbargraph.sbardescr",
               "Die Balkenanzeige kann als Anzeigeinstrument oder zur Ausgabe verwendet werden "
               "(entsprechend Modus einstellen). Bei Verwendung als Ausgabe wird der Wert bei "
               "Loslassen der Maustaste gesendet.\nDieses Instrument verarbeitet und sendet als "
               "Zahlenwert (\"F\") formatierte Werte.",
               "The Bargraph can be used as display or as output instrument (according to "
               "mode). If configured as output the value will be sent when releasing the mouse "
               "button.\nThis instrument processes and sends values formatted as numeric value "
               "(\"F\")."));
    TEEELinie::Create(editor);
}

void TPXBargraph::Register()
{
    // The tag must equal the model's ClassTag, by which MakeInstrumentView picks this maker;
    // registering the same tag again replaces the entry.
    RegisterPXWidgetKind({"PXBarGraph",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              // The cast holds because the registry calls this maker only for
                              // models whose ClassTag is this kind's tag.
                              return new TPXBargraph(sheet, static_cast<TBarGraphModel&>(model));
                          },
                          &TPXBargraph::BuildListing});
}
