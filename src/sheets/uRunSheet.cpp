/*
 * Builds and drives the single run window. The constructor records itself as the instance, watches
 * its work area and the whole application for events, builds both context menus, lends copy and
 * paste to its hooks, installs the project hooks and makes a widget for every sheet model. The
 * project hooks then keep sheet and instrument widgets in step with the model as sheets and
 * instruments come and go. Sheet geometry flows from SheetBounds through PlaceChildren and
 * FitScrollRange into ScrollSheet. Keys reach KeyDown through eventFilter: edit mode sees them
 * first, then Ctrl+S and Ctrl+O. Every Hooks member is tested before it is called.
 */
#include "uRunSheet.h"

#include "instruments/uPXControls.h"
#include "models/uProjectModel.h"
#include "sheets/uCopyPaste.h"
#include "sheets/uSheet.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The window Instance() returns. The constructor sets it, and the destructor clears it only while
// it still points at that window.
TRunSheet* TheRunSheet = nullptr;

} // namespace

TRunSheet::TRunSheet(QWidget* workArea) : QWidget(workArea)
{
    TheRunSheet = this;
    if (workArea) {
        setFont(workArea->font());
        setGeometry(workArea->rect());
        // Resizes of the work area arrive in eventFilter, which keeps this window covering it.
        workArea->installEventFilter(this);
    }
    // Key preview: every key pressed inside this window passes here first.
    qApp->installEventFilter(this);

    FInstrumentMenu = new QMenu(this);
    // The actions start without text; LanguageChanged, called below, gives all six their captions.
    FToFront = FInstrumentMenu->addAction(QString(), this, [this] { ToFront(); });
    FToBack = FInstrumentMenu->addAction(QString(), this, [this] { ToBack(); });
    FInstrumentMenu->addSeparator();
    FCopy = FInstrumentMenu->addAction(QString(), this, [this] { CopyTarget(); });
    FPaste = FInstrumentMenu->addAction(QString(), this, [this] { Paste(); });
    FInstrumentMenu->addSeparator();
    FDelete = FInstrumentMenu->addAction(QString(), this, [this] { Delete(); });
    FSheetMenu = new QMenu(this);
    FSheetPaste = FSheetMenu->addAction(QString(), this, [this] { Paste(); });
    LanguageChanged();
    // Copies the instrument's model into the main project's clipboard store.
    Hooks.CopyInstrument = [](TPXElement* e) {
        TCopyPaste::Copy(MainProject(), e->Model());
    };
    // ViewOf turns the pasted model into its widget; the result can be null when nothing was
    // pasted.
    Hooks.PasteInstrument = []() -> TPXElement* {
        return ViewOf(TCopyPaste::Paste(MainProject()));
    };

    // The hooks go in before the loop, and AddView returns an existing widget, so a sheet the
    // SheetAdded hook has already built is not built a second time.
    InstallProjectHooks();
    for (const auto& model : MainProject().Sheets())
        AddView(*model);
    // The project must hold at least one sheet with a widget at this point, because front() needs
    // a non-empty list.
    TSheet* first = SheetList().front();
    first->show();
    SetCurrentSheet(first);
    MainProject().FirstSheetFresh = true;
    show();
}

void TRunSheet::InstallProjectHooks()
{
    TProjectHooks& hooks = MainProject().Hooks;
    hooks.SheetAdded = [this](TSheetModel& model) {
        TSheet* sheet = AddView(model);
        // A file that adds a sheet fills it next: show it, as a click on its
        // tab would.
        if (MainProject().Files().Loading()) {
            // With a tab bar, selecting its tab keeps the bar and the shown sheet in agreement;
            // without one, SheetChange shows the sheet directly.
            const int index = SheetIndex(sheet);
            if (Hooks.SelectTab)
                Hooks.SelectTab(index);
            else
                SheetChange(index);
        }
    };
    hooks.SheetRemoving = [](TSheetModel& model) {
        // The TSheet destructor unlinks the instrument widgets and the model's view. If the model
        // has no widget, SheetView gives null and the delete does nothing.
        delete SheetView(&model);
    };
    hooks.InstrumentAdded = [](TPXModel& model) {
        TSheet* sheet = SheetView(model.Sheet());
        // An instrument gets a widget only when it has none yet and its sheet already has one.
        if (!model.View() && sheet)
            MakeInstrumentView(sheet, model);
    };
    hooks.SheetCaption = [](int number) {
        return PXText("utableiste.stlblatt", "Blatt", "Sheet") + " " + QString::number(number);
    };
    hooks.DefaultPictureSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen, the default picture size is 0 by 0.
        const QSize size = screen ? screen->size() : QSize(0, 0);
        return std::pair<int32_t, int32_t>(size.width(), size.height());
    };
    hooks.SetVisible = [](TPXModel& model, bool visible) {
        if (TPXElement* view = ViewOf(&model))
            view->setVisible(visible);
    };
}

TSheet* TRunSheet::AddView(TSheetModel& model)
{
    if (TSheet* known = SheetView(&model))
        return known;
    TSheet* sheet = new TSheet(this, model);
    sheet->setGeometry(SheetBounds());
    // Instruments that already have a widget, and attached instruments, get none here.
    for (TPXModel* e : model.Instruments())
        if (!e->View() && !e->IsAttached)
            MakeInstrumentView(sheet, *e);
    return sheet;
}

TRunSheet::~TRunSheet()
{
    // The application filter goes first, so no key reaches the window while it is being torn down.
    qApp->removeEventFilter(this);
    // The project starts afresh for the next run window; its sheets and
    // instruments go before the menus and hooks they may call.
    MainProject().ClearSheets();
    // Deletes every sheet widget the project still lists after it has been cleared.
    for (TSheet* sheet : SheetList())
        delete sheet;
    TProjectHooks& hooks = MainProject().Hooks;
    hooks.SheetAdded = nullptr;
    hooks.SheetRemoving = nullptr;
    hooks.InstrumentAdded = nullptr;
    // SheetCaption and DefaultPictureSize stay installed; their lambdas capture nothing of this
    // window.
    hooks.SetVisible = nullptr;
    if (TheRunSheet == this)
        TheRunSheet = nullptr;
}

TRunSheet* TRunSheet::Instance()
{
    return TheRunSheet;
}

void TRunSheet::SetEditLook(bool edit)
{
    FColor = edit ? RunSheetEditColor : RunSheetRunColor;
    FEditLook = edit;
    // The edit look makes FitScrollRange hide the bars and set the sheet back to the plain bounds.
    FitScrollRange();
    update();
}

void TRunSheet::FitScrollRange()
{
    // The bars are made on the first call and start hidden. Each move of a bar calls ScrollSheet.
    if (!FHScroll) {
        FHScroll = new QScrollBar(Qt::Horizontal, this);
        FVScroll = new QScrollBar(Qt::Vertical, this);
        for (QScrollBar* bar : {FHScroll, FVScroll}) {
            bar->hide();
            connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollSheet(); });
        }
    }
    const QRect bounds = SheetBounds();
    TSheet* sheet = CurrentSheet();
    // In the edit look, with no current sheet, or with a sheet held by another parent, there is no
    // scrolling: the bars are hidden and reset to 0.
    if (FEditLook || !sheet || sheet->parentWidget() != this) {
        FHScroll->hide();
        FVScroll->hide();
        FHScroll->setValue(0);
        FVScroll->setValue(0);
        if (sheet && sheet->parentWidget() == this)
            sheet->setGeometry(bounds);
        return;
    }
    // How far the instruments that show reach, in the sheet's coordinates.
    int right = 0;
    int bottom = 0;
    for (TPXElement* e : sheet->Instruments())
        if (!e->isHidden()) {
            // geometry().right() is inclusive, so +1 gives the exclusive edge. An instrument at x
            // 100 with width 50 gives 149 + 1 = 150.
            right = std::max(right, e->geometry().right() + 1);
            bottom = std::max(bottom, e->geometry().bottom() + 1);
        }
    // A bar takes room from the other direction, which may then need one too.
    const int hExtent = FHScroll->sizeHint().height();
    const int vExtent = FVScroll->sizeHint().width();
    bool needH = right > bounds.width();
    // Example with 800×600 bounds, 16-pixel bars, right 790 and bottom 650. needH is false at
    // first, then needV = 650 > 600 is true, then needH = 790 > 784 turns true. The view becomes
    // 784×584, with ranges 0–6 and 0–66.
    bool needV = bottom > bounds.height() - (needH ? hExtent : 0);
    needH = right > bounds.width() - (needV ? vExtent : 0);
    const int viewW = std::max(bounds.width() - (needV ? vExtent : 0), 0);
    const int viewH = std::max(bounds.height() - (needH ? hExtent : 0), 0);
    // The maximum is the content minus the view, so at the end of the bar the farthest edge lines
    // up with the view.
    FHScroll->setRange(0, needH ? right - viewW : 0);
    FHScroll->setPageStep(std::max(viewW, 1));
    FHScroll->setSingleStep(20);
    FVScroll->setRange(0, needV ? bottom - viewH : 0);
    FVScroll->setPageStep(std::max(viewH, 1));
    FVScroll->setSingleStep(20);
    // The bars sit inside the bounds, along the bottom and right edges of the view area.
    FHScroll->setGeometry(bounds.left(), bounds.top() + viewH, viewW, hExtent);
    FVScroll->setGeometry(bounds.left() + viewW, bounds.top(), vExtent, viewH);
    FHScroll->setVisible(needH);
    FVScroll->setVisible(needV);
    ScrollSheet();
}

void TRunSheet::ScrollSheet()
{
    TSheet* sheet = CurrentSheet();
    if (FEditLook || !sheet || sheet->parentWidget() != this)
        return;
    const QRect bounds = SheetBounds();
    // The sheet grows to hold what reaches past the view and slides under
    // it; the bars and the tab bar stay on top.
    const int x = FHScroll->isVisible() ? FHScroll->value() : 0;
    const int y = FVScroll->isVisible() ? FVScroll->value() : 0;
    // With a bar, maximum + pageStep equals the content extent: 6 + 784 = 790 in the example.
    // Without one, the bounds size is used.
    const int w = std::max(bounds.width(), FHScroll->maximum() + FHScroll->pageStep());
    const int h = std::max(bounds.height(), FVScroll->maximum() + FVScroll->pageStep());
    sheet->setGeometry(bounds.left() - x, bounds.top() - y, w, h);
    // The sheet is a sibling of the bars and the tab bar, so they are raised again after the sheet
    // has been placed.
    FHScroll->raise();
    FVScroll->raise();
    if (FTabBar)
        FTabBar->raise();
}

void TRunSheet::SetTabBar(QWidget* tabBar)
{
    FTabBar = tabBar;
    if (FTabBar) {
        // The tab bar is re-parented to this window. PlaceChildren sets its geometry here and
        // again on every resize.
        FTabBar->setParent(this);
        PlaceChildren();
        FTabBar->show();
    }
}

QRect TRunSheet::SheetBounds() const
{
    // The 21-pixel gap at the bottom holds the 20-pixel tab bar. The height never drops below 0.
    return QRect(0, 0, width(), std::max(height() - SheetBottomGap, 0));
}

void TRunSheet::PlaceChildren()
{
    // The sheets are anchored to all four sides, the tab bar to the bottom.
    const QRect bounds = SheetBounds();
    for (TSheet* sheet : SheetList())
        if (sheet->parentWidget() == this)
            sheet->setGeometry(bounds);
    if (FTabBar)
        FTabBar->setGeometry(0, height() - SheetBottomGap, width(), SheetTabBarHeight);
    FitScrollRange();
}

TSheet* TRunSheet::AddSheet()
{
    return SheetView(&MainProject().AddSheet());
}

void TRunSheet::SheetChange(int index)
{
    // An index outside the sheet list is ignored.
    if (index < 0 || index >= int(SheetList().size()))
        return;
    if (Hooks.ClosePropertyPanel)
        Hooks.ClosePropertyPanel();
    if (Hooks.ClearSelection)
        Hooks.ClearSelection();
    if (TSheet* old = CurrentSheet())
        old->hide();
    TSheet* sheet = SheetList()[size_t(index)];
    // The new sheet is made current first. setValue below fires valueChanged, and ScrollSheet must
    // then move the new sheet, not the old one.
    SetCurrentSheet(sheet);
    // Every sheet shows from its top left corner.
    if (FHScroll) {
        FHScroll->setValue(0);
        FVScroll->setValue(0);
    }
    FitScrollRange();
    sheet->show();
    if (Hooks.RefreshEditImages)
        Hooks.RefreshEditImages(*sheet);
    if (Hooks.ColorTabBar) {
        // Without an EditModeActive hook the run colour is used.
        const bool edit = Hooks.EditModeActive && Hooks.EditModeActive();
        Hooks.ColorTabBar(edit ? sheet->Model().EditColor() : sheet->Model().RunColor());
    }
}

void TRunSheet::ResetSheets()
{
    MainProject().ClearSheets();
    // The project must keep at least one sheet through ClearSheets.
    TSheet* first = SheetList().front();
    if (Hooks.ResetTabs)
        Hooks.ResetTabs();
    first->show();
    if (Hooks.ColorTabBar)
        Hooks.ColorTabBar(first->Model().EditColor());
}

TPXElement* TRunSheet::ContextTarget() const
{
    // QPointer gives null once the instrument has been destroyed.
    return FContextTarget.data();
}

void TRunSheet::SetContextTarget(TPXElement* target)
{
    FContextTarget = target;
}

void TRunSheet::PopupInstrumentMenu(TPXElement* target, QPoint globalPos)
{
    FContextTarget = target;
    FInstrumentMenu->popup(globalPos);
}

void TRunSheet::PopupSheetMenu(QPoint globalPos)
{
    FSheetMenu->popup(globalPos);
}

void TRunSheet::ToFront()
{
    if (TPXElement* e = ContextTarget())
        if (TSheet* sheet = SheetOf(e))
            sheet->ToFront(e);
}

void TRunSheet::ToBack()
{
    if (TPXElement* e = ContextTarget())
        if (TSheet* sheet = SheetOf(e))
            sheet->ToBack(e);
}

void TRunSheet::CopyTarget()
{
    TPXElement* e = ContextTarget();
    // Copies only when the target is on the current sheet.
    if (e && CurrentSheet() && CurrentSheet()->Holds(e) && Hooks.CopyInstrument)
        Hooks.CopyInstrument(e);
}

void TRunSheet::Paste()
{
    if (!Hooks.PasteInstrument)
        return;
    TPXElement* pasted = Hooks.PasteInstrument();
    // The pasted instrument's edit picture takes the new bounds at once.
    if (pasted && pasted->EditFrame)
        pasted->EditFrame->FollowBounds();
}

void TRunSheet::Delete()
{
    if (Hooks.DeleteSelection)
        Hooks.DeleteSelection();
}

bool TRunSheet::KeyDown(QKeyEvent& event)
{
    // Edit mode goes first; any key it reports as used ends here.
    if (Hooks.EditKeyDown && Hooks.EditKeyDown(event))
        return true;
    // The modifiers must be exactly Control, so Ctrl+Shift+S does not count.
    if (event.modifiers() != Qt::ControlModifier)
        return false;
    if (event.key() == Qt::Key_S) {
        if (Hooks.SaveProject)
            Hooks.SaveProject();
        // The key counts as used even without a save hook, which ends its travel up the parents.
        return true;
    }
    if (event.key() == Qt::Key_O) {
        if (Hooks.OpenProject)
            Hooks.OpenProject();
        return true;
    }
    return false;
}

void TRunSheet::LanguageChanged()
{
    FToFront->setText(PXText("trunsheet.menuitem_tofront.caption", "Nach Vorne", "To front"));
    FToBack->setText(PXText("trunsheet.menuitem_toback.caption", "Nach Hinten", "To back"));
    FCopy->setText(PXText("trunsheet.menuitem_copy.caption", "Kopieren", "Copy"));
    FPaste->setText(PXText("trunsheet.menuitem_paste.caption", "Einfügen", "Paste"));
    FDelete->setText(PXText("trunsheet.menuitem_del.caption", "Löschen", "Delete"));
    FSheetPaste->setText(PXText("trunsheet.menuitem_paste1.caption", "Einfügen", "Paste"));
}

bool TRunSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A key that nobody takes travels up the parents and passes here once
        // per level; that is harmless, because a handler that did something
        // with it reports it used, which ends its travel.
        if (w && (w == this || isAncestorOf(w)) && KeyDown(*static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::Resize && watched == parentWidget()) {
        // Keeps the window matching its parent, the work area, whose resizes are filtered here.
        setGeometry(parentWidget()->rect());
    } else if (event->type() == QEvent::Wheel && FVScroll && watched == CurrentSheet() &&
               (FVScroll->isVisible() || FHScroll->isVisible())) {
        // A wheel turned over the scrolled sheet (and not taken by an
        // instrument on its way up) scrolls it.
        QScrollBar* bar = FVScroll->isVisible() ? FVScroll : FHScroll;
        QCoreApplication::sendEvent(bar, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TRunSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The window's own colour shows only where no sheet covers it.
    p.fillRect(rect(), ToQColor(FColor));
}

void TRunSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sheets, the tab bar and the scroll bars follow every change of size.
    PlaceChildren();
}
