/*
 * Links one sheet model to its widget. The constructor registers itself as the model's view and
 * asks edit mode's static hook for an edit layer. The destructor unlinks the instrument widgets,
 * then removes the layer, then unlinks itself. The stacking commands move the control, its edit
 * picture and the model's list entry together, then raise the layer again. The free functions map
 * the main project's sheet models to their widgets through model->View().
 */
#include "uSheet.h"

#include "instruments/uPXControls.h"
#include "uikit/uColors.h"

#include <QPainter>

#include <algorithm>

// These stay empty until another part installs them, and every call site tests them first.
std::function<QWidget*(TSheet&)> TSheet::MakeEditLayer;
std::function<bool(TSheet&, QPainter&)> TSheet::PaintEditBackground;
std::function<void(TSheet&)> TSheet::OnChanged;

TSheet::TSheet(QWidget* owner, TSheetModel& model)
    : QWidget(owner), FModel(&model), FBackground(model)
{
    // Sheets are created hidden; SheetChange shows the current one.
    hide();
    FModel->SetView(this);
    // A sheet gets a layer only if the hook is installed when the sheet is made.
    if (MakeEditLayer)
        EditLayer = MakeEditLayer(*this);
}

TSheet::~TSheet()
{
    // The widgets go; the models stay with the project unless it removes them.
    for (TPXModel* e : FModel->Instruments())
        if (TPXElement* view = ViewOf(e)) {
            // The instrument models live on; only their widget links are cut.
            e->SetView(nullptr);
            view->ModelDestroyed();
        }
    delete EditLayer;
    EditLayer = nullptr;
    // The model's view is cleared only while it still points at this sheet.
    if (FModel->View() == this)
        FModel->SetView(nullptr);
}

std::vector<TPXElement*> TSheet::Instruments() const
{
    std::vector<TPXElement*> list;
    for (TPXModel* e : FModel->Instruments())
        if (TPXElement* view = ViewOf(e))
            list.push_back(view);
    return list;
}

void TSheet::ClearInstruments()
{
    FModel->Clear();
}

bool TSheet::Holds(const TPXElement* e) const
{
    return e && FModel->Holds(e->PXModel());
}

void TSheet::ToFront(TPXElement* e)
{
    // Instruments on another sheet, and attached ones, are left as they are.
    if (!Holds(e) || e->IsAttached())
        return;
    e->raise();
    if (e->EditFrame)
        e->EditFrame->RaiseImage();
    FModel->ToFront(&e->Model());
    // The layer is raised last so it stays above the control just moved.
    RaiseEditLayer();
}

void TSheet::ToBack(TPXElement* e)
{
    if (!Holds(e) || e->IsAttached())
        return;
    e->lower();
    if (e->EditFrame)
        e->EditFrame->LowerImage();
    FModel->ToBack(&e->Model());
    RaiseEditLayer();
}

void TSheet::RaiseEditLayer()
{
    if (EditLayer)
        EditLayer->raise();
}

void TSheet::SheetChanged()
{
    // Reloads or rescales the picture before the repaint uses it.
    FBackground.Update();
    update();
    if (EditLayer)
        EditLayer->update();
    if (OnChanged)
        OnChanged(*this);
}

void TSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The edit hook paints instead when it returns true; otherwise the run colour and the picture
    // are drawn.
    if (PaintEditBackground && PaintEditBackground(*this, p))
        return;
    FBackground.Paint(p, rect(), FModel->RunColor());
}

// ---------------------------------------------------------------------------

std::vector<TSheet*> SheetList()
{
    std::vector<TSheet*> list;
    for (const auto& sheet : MainProject().Sheets())
        if (TSheet* view = SheetView(sheet.get()))
            list.push_back(view);
    return list;
}

int SheetIndex(const TSheet* sheet)
{
    return sheet ? MainProject().SheetIndex(&sheet->Model()) : -1;
}

TSheet* CurrentSheet()
{
    return SheetView(MainProject().CurrentSheet());
}

void SetCurrentSheet(TSheet* sheet)
{
    MainProject().SetCurrentSheet(sheet ? &sheet->Model() : nullptr);
}

TSheet* SheetView(const TSheetModel* model)
{
    // Null when the model's view is not a TSheet.
    return model ? dynamic_cast<TSheet*>(model->View()) : nullptr;
}

TSheet* SheetOf(const TPXElement* e)
{
    return e ? SheetView(MainProject().SheetOf(e->PXModel())) : nullptr;
}

void DeleteSheet(int index)
{
    MainProject().DeleteSheet(index);
}

void MoveSheet(int from, int to)
{
    MainProject().MoveSheet(from, to);
}
