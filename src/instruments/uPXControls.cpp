#include "uPXControls.h"

#include "models/uProjectModel.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

QColor PXColor(TColor color)
{
    return ToQColor(color);
}

QColor PXFontColor(const TFontSpec& font)
{
    return font.Color == DefaultFontColor ? QColor(Qt::black) : ToQColor(font.Color);
}

TPXEditHooks& PXEditHooks()
{
    static TPXEditHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------

TPXFrame::TPXFrame(QWidget* parent) : QWidget(parent)
{
    // The shape only draws; pointer events belong to the instrument.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPXFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), PXColor(BrushColor));
    const int w = std::min<int>(PenWidth, std::min(width(), height()) / 2 + 1);
    if (w <= 0)
        return;
    // The pen lies inside the bounds, as a band of w pixels along each edge.
    const QColor pen = PXColor(PenColor);
    p.fillRect(0, 0, width(), w, pen);
    p.fillRect(0, height() - w, width(), w, pen);
    p.fillRect(0, 0, w, height(), pen);
    p.fillRect(width() - w, 0, w, height(), pen);
}

// ---------------------------------------------------------------------------

namespace {

// The sheet model behind a sheet's widget, or null.
TSheetModel* SheetModelOf(QWidget* owner)
{
    const auto* holder = dynamic_cast<TModelHolder*>(owner);
    return holder ? holder->SheetModel() : nullptr;
}

} // namespace

TPXElement::TPXElement(QWidget* owner, TPXModel& model) : QWidget(owner), FModel(&model)
{
    FModel->SetView(this);
    Init(owner);
}

TPXElement::TPXElement(QWidget* owner, std::unique_ptr<TPXModel> model)
    : QWidget(owner), FModel(model.get())
{
    FModel->SetView(this);
    if (TSheetModel* sheet = SheetModelOf(owner))
        sheet->Adopt(std::move(model)); // the view is there: no second widget
    else
        FOwnModel = std::move(model);
    Init(owner);
}

void TPXElement::Init(QWidget* owner)
{
    FSheet = owner;
    setAutoFillBackground(false);
    Frame = new TPXFrame(this);
    Frame->lower();
    FollowModelLook();
    setGeometry(0, 0, 0, 0);
}

void TPXElement::Start()
{
    FollowModelBounds();
    FollowModelLook();
    CaptionChanged();
    LookChanged();
    Refresh();
    if (PXEditHooks().MakeEditFrame)
        EditFrame = PXEditHooks().MakeEditFrame(*this);
    if (FSheet)
        show();
}

TPXElement::~TPXElement()
{
    EditFrame.reset();
    if (FModelGone)
        return;
    if (FModel->View() == this)
        FModel->SetView(nullptr);
    // The model goes with its widget.
    if (!FOwnModel && FModel->Sheet() && !FModel->IsAttached)
        FModel->Sheet()->Remove(FModel);
}

void TPXElement::ModelDestroyed()
{
    FModelGone = true;
    FModel = nullptr;
    delete this;
}

TPXElement* ViewOf(const TPXModel* model)
{
    return model ? dynamic_cast<TPXElement*>(model->View()) : nullptr;
}

TPXElement* TPXElement::Duplicate()
{
    return ViewOf(FModel->Duplicate());
}

void TPXElement::ModelChanged(TPXAspect aspect)
{
    switch (aspect) {
    case TPXAspect::Bounds:
        FollowModelBounds();
        if (PXEditHooks().UpdateFrames)
            PXEditHooks().UpdateFrames();
        break;
    case TPXAspect::Look:
        FollowModelLook();
        LookChanged();
        Layout();
        break;
    case TPXAspect::Caption:
        CaptionChanged();
        break;
    case TPXAspect::Value:
        Refresh();
        break;
    case TPXAspect::Layout:
        FollowModelLook();
        Layout();
        break;
    case TPXAspect::Kind:
        KindChanged();
        break;
    }
    // A value drawn by the periodic refresh leaves the edit picture alone
    // outside edit mode: entering edit mode paints every picture anew, and
    // the refresh must not render pictures nobody sees.
    const TSheetModel* sheet = FModel->Sheet();
    if (aspect != TPXAspect::Value || !sheet || sheet->Project().EditModeOn())
        UpdateEditFrame();
}

void TPXElement::FollowModelBounds()
{
    const QRect bounds(FModel->Left(), FModel->Top(), FModel->Width(), FModel->Height());
    if (geometry() == bounds)
        return;
    FFollowing = true;
    setGeometry(bounds);
    FFollowing = false;
    // A hidden control gets its resize event only when shown; the parts and
    // the edit picture must fit right away.
    Frame->setGeometry(rect());
    Layout();
}

void TPXElement::FollowModelLook()
{
    Frame->BrushColor = FModel->GetBackColor();
    Frame->PenColor = FModel->PenColor();
    Frame->PenWidth = FModel->FrameWidth();
    Frame->update();
}

void TPXElement::UpdateEditFrame()
{
    if (EditFrame)
        EditFrame->FollowBounds();
}

void TPXElement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Frame->setGeometry(rect());
    Layout();
}

// ---------------------------------------------------------------------------

namespace PXRows {

using E = TPXModel;

void Place(TPropertyEditor& editor)
{
    TEEEIntPaar::Create<E>(editor, PXText("upxcontrols.spxpos", "Position", "Position"),
                           "X =", "Y =", &E::Left, &E::SetLeft, &E::Top, &E::SetTop);
    TEEEIntPaar::Create<E>(editor, PXText("upxcontrols.spxsize", "Abmaße", "Size"),
                           PXText("upxcontrols.spxwidth", "Breite", "Width"),
                           PXText("upxcontrols.spxheight", "Höhe", "Height"), &E::Width,
                           &E::SetWidth, &E::Height, &E::SetHeight);
}

void BackColor(TPropertyEditor& editor)
{
    TEEEFarbe::Create<E>(
        editor, PXText("upxcontrols.spxbackcol", "Hintergrundfarbe", "Background color"),
        [](E& e) { return e.GetBackColor(); }, [](E& e, TColor c) { e.SetBackColor(c); });
}

void Frame(TPropertyEditor& editor)
{
    TEEEFarbe::Create<E>(editor, PXText("upxcontrols.spxframecol", "Rahmenfarbe", "Frame color"),
                         &E::FrameColor, &E::SetFrameColor);
    TEEEIntFeld::Create<E>(editor,
                           PXText("upxcontrols.spxframewidth", "Rahmenbreite", "Frame width"),
                           &E::FrameWidth, &E::SetFrameWidth);
}

} // namespace PXRows

// ---------------------------------------------------------------------------

namespace {

std::vector<TPXWidgetKind>& WidgetKinds()
{
    static std::vector<TPXWidgetKind> kinds;
    return kinds;
}

} // namespace

void RegisterPXWidgetKind(TPXWidgetKind kind)
{
    for (TPXWidgetKind& known : WidgetKinds())
        if (known.ClassTag == kind.ClassTag) {
            known = std::move(kind);
            return;
        }
    WidgetKinds().push_back(std::move(kind));
}

bool HasPXWidgetKind(std::string_view classTag)
{
    for (const TPXWidgetKind& kind : WidgetKinds())
        if (kind.ClassTag == classTag && kind.MakeView)
            return true;
    return false;
}

TPXElement* MakeInstrumentView(QWidget* sheet, TPXModel& model)
{
    if (model.View() || model.IsAttached)
        return ViewOf(&model);
    for (const TPXWidgetKind& kind : WidgetKinds())
        if (kind.ClassTag == model.ClassTag && kind.MakeView)
            return kind.MakeView(sheet, model);
    return nullptr;
}

void BuildPXListings(TPropertyEditor& editor)
{
    // In the kinds' start-up order.
    for (const TPXKind& kind : PXKinds())
        for (const TPXWidgetKind& widget : WidgetKinds())
            if (widget.ClassTag == kind.ClassTag && widget.BuildListing)
                widget.BuildListing(editor);
}
