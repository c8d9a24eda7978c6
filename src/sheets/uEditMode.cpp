#include "uEditMode.h"

#include "properties/uPropertyEditor.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "uikit/uColors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <cstdlib>

namespace {

// The ring around a selected picture: a band along the edges of a widget
// 3 px larger than the picture on every side. The mask keeps its inside
// see-through, and the pointer passes through the band to what lies below.
class TSelectionRing : public QWidget
{
public:
    explicit TSelectionRing(QWidget* layer) : QWidget(layer)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void Surround(const QRect& image)
    {
        const int w = SelectionRingWidth;
        const QRect outer = image.adjusted(-w, -w, w, w);
        const bool resized = outer.size() != size();
        setGeometry(outer);
        if (resized || mask().isEmpty()) {
            const QRect all(QPoint(0, 0), outer.size());
            setMask(QRegion(all).subtracted(QRegion(all.adjusted(w, w, -w, -w))));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(SelectionColor));
    }
};

struct TSelected
{
    TEditComp* Image;
    TSelectionRing* Ring; // a child of the picture's layer
    QPoint Start;         // the picture's place when the gesture began
};

bool EditOn = false;
// The main window's property panel, lent by InitEditMode: a click on a
// picture shows the instrument's listing there.
TPropertyEditor* Panel = nullptr;

void ClosePropertyPanel()
{
    if (Panel)
        Panel->ClosePanel();
}

std::vector<TSelected> Selected;
// A mirror of the pictures in Selected, for callers that want only those.
std::vector<TEditComp*> SelectedImages;

// The gesture under way.
bool LeftDown = false;
bool RightDown = false;
bool Moved = false;
QPoint StartPoint;
QPointer<TEditPanel> GestureLayer;

void SyncImages()
{
    SelectedImages.clear();
    for (const TSelected& s : Selected)
        SelectedImages.push_back(s.Image);
}

TEditPanel* LayerOf(TSheet* sheet)
{
    return sheet ? dynamic_cast<TEditPanel*>(sheet->EditLayer) : nullptr;
}

void HideChannelList()
{
    if (EditModeHooks().HideChannelList)
        EditModeHooks().HideChannelList();
}

void FocusCurrentSheet()
{
    // The run window sees the keys only while the focus is inside it.
    if (TSheet* sheet = CurrentSheet())
        sheet->setFocus(Qt::MouseFocusReason);
}

QPoint PointOn(const QWidget* layer, const QMouseEvent& event)
{
    return layer->mapFromGlobal(event.globalPosition().toPoint());
}

void RaiseRings(TEditPanel* layer)
{
    for (const TSelected& s : Selected)
        if (s.Image->Layer() == layer)
            s.Ring->raise();
}

// Drops a picture from the selection without touching its instrument.
void Forget(TEditComp* image)
{
    const auto it = std::find_if(Selected.begin(), Selected.end(),
                                 [image](const TSelected& s) { return s.Image == image; });
    if (it == Selected.end())
        return;
    delete it->Ring;
    Selected.erase(it);
    SyncImages();
}

// The instruments take their pictures' places. A place an instrument refuses
// (beyond the largest position) sends its picture back to it.
void InstrumentsFollowImages()
{
    const std::vector<TEditComp*> images = SelectedImages;
    for (TEditComp* image : images) {
        TPXElement& e = image->Instrument();
        const QPoint at = image->pos();
        e.Model().SetLeft(at.x());
        e.Model().SetTop(at.y());
        if (image->geometry() != e.geometry())
            image->FollowBounds();
    }
    UpdateFrames();
}

void PointerMoved(const QMouseEvent& event)
{
    if (Selected.empty() || !(LeftDown || RightDown) || !GestureLayer)
        return;
    const QPoint d = PointOn(GestureLayer, event) - StartPoint;
    if (!Moved && (std::abs(d.x()) >= DragThreshold || std::abs(d.y()) >= DragThreshold)) {
        Moved = true;
        ClosePropertyPanel();
        HideChannelList();
    }
    if (!LeftDown || !Moved)
        return;
    const bool grid = event.modifiers() & Qt::ControlModifier;
    for (TSelected& s : Selected) {
        QPoint at = s.Start + d;
        if (grid)
            at = QPoint(at.x() / EditGrid * EditGrid, at.y() / EditGrid * EditGrid);
        s.Image->move(at);
        s.Ring->hide();
    }
}

} // namespace

TEditModeHooks& EditModeHooks()
{
    static TEditModeHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------

TEditPanel::TEditPanel(TSheet* sheet) : QWidget(sheet), FSheet(sheet)
{
    setAutoFillBackground(false);
    if (FSheet) {
        setGeometry(FSheet->rect());
        FSheet->installEventFilter(this);
    }
    setVisible(EditOn);
    if (EditOn)
        raise();
}

TEditPanel::~TEditPanel()
{
    const std::vector<TEditComp*> images = Images;
    for (TEditComp* image : images)
        image->LeaveLayer();
    if (GestureLayer == this)
        GestureLayer = nullptr;
}

void TEditPanel::RefreshImages()
{
    if (FSheet)
        setGeometry(FSheet->rect());
    const std::vector<TEditComp*> images = Images;
    for (TEditComp* image : images)
        image->FollowBounds();
    RaiseRings(this);
}

bool TEditPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The layer covers its sheet whatever size the sheet takes.
    if (watched == FSheet && event->type() == QEvent::Resize)
        setGeometry(FSheet->rect());
    return QWidget::eventFilter(watched, event);
}

void TEditPanel::PaintBackground(QPainter& p) const
{
    p.fillRect(rect(), ToQColor(FSheet ? FSheet->Model().EditColor() : DefaultSheetEditColor));
    if (FSheet)
        FSheet->Background().PaintPicture(p, rect());
}

// The layer is see-through: the sheet paints the edit background below the
// instruments, and the instruments paint themselves as Qt paints any widget,
// so showing a sheet costs no more in edit mode than in run mode. Pictures in
// place paint nothing. Only where a dragged picture's instrument still
// stands does the layer paint: the background, and the instruments around
// it, so the instrument shows once, at its picture.
void TEditPanel::paintEvent(QPaintEvent* event)
{
    if (!FSheet)
        return;
    QRegion left;
    for (const TEditComp* image : Images)
        if (image->Displaced())
            left += image->Instrument().geometry();
    left &= event->region();
    if (left.isEmpty())
        return;
    QPainter p(this);
    p.setClipRegion(left);
    PaintBackground(p);
    for (QObject* child : FSheet->children()) {
        auto* widget = qobject_cast<TPXElement*>(child);
        if (!widget || widget->isHidden())
            continue;
        if (auto* image = dynamic_cast<const TEditComp*>(widget->EditFrame.get());
            image && image->Displaced())
            continue;
        const QRegion part = left.intersected(widget->geometry());
        if (part.isEmpty())
            continue;
        const QRect bounds = part.boundingRect();
        QPixmap picture(bounds.size());
        picture.fill(Qt::transparent);
        widget->render(&picture, QPoint(), part.translated(-widget->pos()), QWidget::DrawChildren);
        p.drawPixmap(bounds.topLeft(), picture);
    }
}

void TEditPanel::mousePressEvent(QMouseEvent*)
{
    if (!EditOn)
        return;
    FocusCurrentSheet();
    LeftDown = false;
    RightDown = false;
    Moved = false;
    ClearSelection();
    ClosePropertyPanel();
    HideChannelList();
}

void TEditPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (EditOn)
        PointerMoved(*event);
}

void TEditPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!EditOn || event->button() != Qt::RightButton)
        return;
    if (TRunSheet* run = TRunSheet::Instance())
        run->PopupSheetMenu(event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------

TEditComp::TEditComp(TPXElement& instrument) : QWidget(nullptr), FInstrument(&instrument)
{
    FLayer = LayerOf(dynamic_cast<TSheet*>(instrument.Sheet()));
    if (!FLayer)
        FLayer = LayerOf(CurrentSheet());
    if (FLayer) {
        setParent(FLayer);
        FLayer->Images.push_back(this);
    }
    FollowBounds();
    // Without a layer the picture stays hidden rather than becoming a window.
    if (FLayer)
        show();
}

TEditComp::~TEditComp()
{
    Forget(this);
    if (FLayer)
        std::erase(FLayer->Images, this);
}

void TEditComp::LeaveLayer()
{
    Forget(this);
    if (FLayer)
        std::erase(FLayer->Images, this);
    FLayer = nullptr;
    setParent(nullptr); // hidden; the instrument still deletes it
}

void TEditComp::FollowBounds()
{
    setGeometry(FInstrument->geometry());
    update();
}

void TEditComp::RaiseImage()
{
    raise();
    RaiseRings(FLayer);
}

void TEditComp::LowerImage()
{
    lower();
}

bool TEditComp::Displaced() const
{
    return pos() != FInstrument->pos();
}

// In place, the instrument itself shows through the see-through picture. A
// picture on its way somewhere else paints its instrument: only the part that
// shows, and only when it shows, so no picture costs memory in proportion to
// its instrument's area.
void TEditComp::paintEvent(QPaintEvent* event)
{
    if (FLayer && !Displaced())
        return;
    const QRect area = event->rect() & rect();
    if (area.isEmpty())
        return;
    QPixmap picture(area.size());
    picture.fill(Qt::transparent);
    // Only what the instrument paints: where it is see-through, the layer
    // shows as the sheet would.
    FInstrument->render(&picture, QPoint(), QRegion(area), QWidget::DrawChildren);
    QPainter p(this);
    p.drawPixmap(area.topLeft(), picture);
}

void TEditComp::mousePressEvent(QMouseEvent* event)
{
    if (!EditOn || !FLayer)
        return;
    FocusCurrentSheet();
    if (!(event->modifiers() & Qt::ControlModifier))
        ClearSelection();
    SelectImage(this);
    if (event->button() == Qt::LeftButton)
        LeftDown = true;
    if (event->button() == Qt::RightButton)
        RightDown = true;
    GestureLayer = FLayer;
    StartPoint = PointOn(FLayer, *event);
    Moved = false;
    for (TSelected& s : Selected)
        s.Start = s.Image->pos();
}

void TEditComp::mouseMoveEvent(QMouseEvent* event)
{
    if (EditOn)
        PointerMoved(*event);
}

void TEditComp::mouseReleaseEvent(QMouseEvent* event)
{
    if (!EditOn) {
        LeftDown = RightDown = false;
        return;
    }
    UpdateFrames();
    if (LeftDown && Moved)
        InstrumentsFollowImages();
    if (LeftDown && !Moved) {
        HideChannelList();
        TEEListing* listing =
            Panel && Selected.size() == 1 ? FInstrument->GetListing(*Panel) : nullptr;
        // A kind without a listing has nothing to show.
        if (listing && Selected.front().Image == this)
            Panel->ShowListing(listing, FInstrument);
        else
            ClosePropertyPanel();
    }
    if (RightDown && !Moved) {
        ClosePropertyPanel();
        HideChannelList();
        if (TRunSheet* run = TRunSheet::Instance())
            run->PopupInstrumentMenu(FInstrument, event->globalPosition().toPoint());
    }
    LeftDown = false;
    RightDown = false;
}

// ---------------------------------------------------------------------------

void InitEditMode(TPropertyEditor* panel)
{
    EditOn = false;
    Panel = panel;
    TSheet::MakeEditLayer = [](TSheet& sheet) -> QWidget* {
        return new TEditPanel(&sheet);
    };
    TSheet::PaintEditBackground = [](TSheet& sheet, QPainter& p) {
        const TEditPanel* layer = LayerOf(&sheet);
        if (!EditOn || !layer)
            return false;
        layer->PaintBackground(p);
        return true;
    };
    TPXEditHooks& hooks = PXEditHooks();
    hooks.MakeEditFrame = [](TPXElement& e) -> std::unique_ptr<TEditFrame> {
        // An attached part is drawn in its host's picture.
        if (e.IsAttached())
            return nullptr;
        auto image = std::make_unique<TEditComp>(e);
        // A new instrument is stacked above everything on its sheet, the
        // layer included; the layer must cover it again.
        if (auto* sheet = dynamic_cast<TSheet*>(e.Sheet()))
            sheet->RaiseEditLayer();
        return image;
    };
    hooks.UpdateFrames = UpdateFrames;
    MainProject().Hooks.EditModeActive = EditModeActive;
}

void ConnectEditMode(TRunSheet& run)
{
    for (TSheet* sheet : SheetList())
        if (!sheet->EditLayer)
            sheet->EditLayer = new TEditPanel(sheet);
    run.Hooks.EditKeyDown = EditKeyDown;
    run.Hooks.DeleteSelection = DeleteSelection;
    run.Hooks.ClearSelection = ClearSelection;
    run.Hooks.RefreshEditImages = RefreshLayer;
    run.Hooks.EditModeActive = EditModeActive;
}

void DoneEditMode()
{
    ClearSelection();
    EditOn = false;
    Panel = nullptr;
    LeftDown = RightDown = Moved = false;
    GestureLayer = nullptr;
    TSheet::MakeEditLayer = nullptr;
    TSheet::PaintEditBackground = nullptr;
    TPXEditHooks& hooks = PXEditHooks();
    hooks.MakeEditFrame = nullptr;
    hooks.UpdateFrames = nullptr;
    MainProject().Hooks.EditModeActive = nullptr;
    if (TRunSheet* run = TRunSheet::Instance()) {
        run->Hooks.EditKeyDown = nullptr;
        run->Hooks.DeleteSelection = nullptr;
        run->Hooks.ClearSelection = nullptr;
        run->Hooks.RefreshEditImages = nullptr;
        run->Hooks.EditModeActive = nullptr;
    }
}

bool EditModeActive()
{
    return EditOn;
}

void SetEditMode(bool on)
{
    if (on == EditOn)
        return;
    EditOn = on;
    for (TSheet* sheet : SheetList()) {
        TEditPanel* layer = LayerOf(sheet);
        if (!layer)
            continue;
        if (on) {
            layer->setGeometry(sheet->rect());
            layer->show();
            layer->raise();
        } else {
            layer->hide();
        }
        // The sheet paints the background of either mode.
        sheet->update();
    }
    if (!on) {
        ClearSelection();
        LeftDown = RightDown = Moved = false;
    }
}

void EnterEditLook()
{
    SetEditMode(true);
    for (TSheet* sheet : SheetList())
        RefreshLayer(*sheet);
    FocusCurrentSheet();
    TRunSheet* run = TRunSheet::Instance();
    if (!run)
        return;
    run->SetEditLook(true);
    if (run->Hooks.ColorTabBar && CurrentSheet())
        run->Hooks.ColorTabBar(CurrentSheet()->Model().EditColor());
}

void EnterRunLook()
{
    SetEditMode(false);
    TRunSheet* run = TRunSheet::Instance();
    if (!run)
        return;
    run->SetEditLook(false);
    if (run->Hooks.ColorTabBar && CurrentSheet())
        run->Hooks.ColorTabBar(CurrentSheet()->Model().RunColor());
}

void RefreshLayer(TSheet& sheet)
{
    if (TEditPanel* layer = LayerOf(&sheet))
        layer->RefreshImages();
}

// ---------------------------------------------------------------------------

const std::vector<TEditComp*>& Selection()
{
    return SelectedImages;
}

void SelectImage(TEditComp* image)
{
    if (!image || !image->Layer() || Selected.size() >= size_t(MaxSelection))
        return;
    if (std::find(SelectedImages.begin(), SelectedImages.end(), image) != SelectedImages.end())
        return;
    auto* ring = new TSelectionRing(image->Layer());
    ring->Surround(image->geometry());
    ring->show();
    ring->raise();
    Selected.push_back({image, ring, image->pos()});
    SyncImages();
}

void SelectInstrument(TPXElement* e)
{
    if (e)
        SelectImage(dynamic_cast<TEditComp*>(e->EditFrame.get()));
}

void ClearSelection()
{
    for (const TSelected& s : Selected)
        delete s.Ring;
    Selected.clear();
    SyncImages();
}

void UpdateFrames()
{
    for (const TSelected& s : Selected) {
        s.Ring->Surround(s.Image->geometry());
        s.Ring->show();
        s.Ring->raise();
        s.Ring->update();
    }
}

void DeleteSelection()
{
    if (Selected.empty())
        return;
    ClosePropertyPanel();
    std::vector<QPointer<TPXElement>> doomed;
    for (const TSelected& s : Selected)
        doomed.emplace_back(&s.Image->Instrument());
    ClearSelection();
    LeftDown = RightDown = Moved = false;
    // Deleting a host takes its attached parts along; the guards skip those.
    for (const QPointer<TPXElement>& e : doomed)
        delete e.data();
}

void CopySelection()
{
    if (Selected.empty())
        return;
    TPXElement* e = &Selected.front().Image->Instrument();
    TRunSheet* run = TRunSheet::Instance();
    if (run && run->Hooks.CopyInstrument && SheetOf(e))
        run->Hooks.CopyInstrument(e);
}

// ---------------------------------------------------------------------------

int32_t GridStepBack(int32_t v)
{
    return (v - 1) / EditGrid * EditGrid;
}

int32_t GridStepForward(int32_t v)
{
    return v / EditGrid * EditGrid + EditGrid;
}

bool EditKeyDown(QKeyEvent& event)
{
    if (!EditOn)
        return false;
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (ctrl && event.key() == Qt::Key_V) {
        if (TRunSheet* run = TRunSheet::Instance())
            run->Paste();
        return true;
    }
    if (Selected.empty())
        return false;
    if (ctrl && event.key() == Qt::Key_C) {
        CopySelection();
        return true;
    }
    if (event.key() == Qt::Key_Delete) {
        DeleteSelection();
        return true;
    }
    QPoint (*step)(QPoint) = nullptr;
    switch (event.key()) {
    case Qt::Key_Left:
        step = [](QPoint p) {
            return QPoint(GridStepBack(p.x()), p.y());
        };
        break;
    case Qt::Key_Right:
        step = [](QPoint p) {
            return QPoint(GridStepForward(p.x()), p.y());
        };
        break;
    case Qt::Key_Up:
        step = [](QPoint p) {
            return QPoint(p.x(), GridStepBack(p.y()));
        };
        break;
    case Qt::Key_Down:
        step = [](QPoint p) {
            return QPoint(p.x(), GridStepForward(p.y()));
        };
        break;
    default:
        // Other keys (Ctrl+S among them) go on to the run window.
        return false;
    }
    for (const TSelected& s : Selected)
        s.Image->move(step(s.Image->pos()));
    UpdateFrames();
    InstrumentsFollowImages();
    // The panel may show the position that just changed.
    if (Panel)
        Panel->RefreshValues();
    return true;
}
