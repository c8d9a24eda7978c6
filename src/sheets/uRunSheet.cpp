#include "uRunSheet.h"

#include "instruments/uPXControls.h"
#include "sheets/uSheet.h"
#include "shell/uLangStrings.h"
#include "shell/widgets/uColors.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

TRunSheet* TheRunSheet = nullptr;

} // namespace

TRunSheet::TRunSheet(QWidget* workArea) : QWidget(workArea)
{
    TheRunSheet = this;
    if (workArea) {
        setFont(workArea->font());
        setGeometry(workArea->rect());
        workArea->installEventFilter(this);
    }
    // Key preview: every key pressed inside this window passes here first.
    qApp->installEventFilter(this);

    FInstrumentMenu = new QMenu(this);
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

    TSheet* first = new TSheet(this);
    first->setGeometry(SheetBounds());
    first->show();
    SetCurrentSheet(first);
    FirstSheetFresh = true;
    show();
}

TRunSheet::~TRunSheet()
{
    qApp->removeEventFilter(this);
    // The sheets go before the menus and hooks they may call.
    while (!SheetList().empty())
        delete SheetList().back();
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
    update();
}

void TRunSheet::SetTabBar(QWidget* tabBar)
{
    FTabBar = tabBar;
    if (FTabBar) {
        FTabBar->setParent(this);
        PlaceChildren();
        FTabBar->show();
    }
}

QRect TRunSheet::SheetBounds() const
{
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
}

TSheet* TRunSheet::AddSheet()
{
    TSheet* sheet = new TSheet(this);
    sheet->setGeometry(SheetBounds());
    return sheet;
}

void TRunSheet::SheetChange(int index)
{
    if (index < 0 || index >= int(SheetList().size()))
        return;
    if (Hooks.ClosePropertyPanel)
        Hooks.ClosePropertyPanel();
    if (Hooks.ClearSelection)
        Hooks.ClearSelection();
    if (TSheet* old = CurrentSheet())
        old->hide();
    TSheet* sheet = SheetList()[size_t(index)];
    SetCurrentSheet(sheet);
    sheet->show();
    if (Hooks.RefreshEditImages)
        Hooks.RefreshEditImages(*sheet);
    if (Hooks.ColorTabBar) {
        const bool edit = Hooks.EditModeActive && Hooks.EditModeActive();
        Hooks.ColorTabBar(edit ? sheet->EditColor : sheet->RunColor);
    }
}

TSheet* TRunSheet::SheetForLoad()
{
    if (FirstSheetFresh) {
        FirstSheetFresh = false;
        return CurrentSheet();
    }
    if (Hooks.AddTab)
        Hooks.AddTab();
    else
        AddSheet();
    const int last = int(SheetList().size()) - 1;
    if (Hooks.SelectTab)
        Hooks.SelectTab(last);
    else
        SheetChange(last);
    // Whatever the tab bar did, the new sheet is the one to fill.
    if (CurrentSheet() != SheetList().back()) {
        if (CurrentSheet())
            CurrentSheet()->hide();
        SetCurrentSheet(SheetList().back());
        CurrentSheet()->show();
    }
    return CurrentSheet();
}

void TRunSheet::ResetSheets()
{
    while (SheetList().size() > 1)
        DeleteSheet(int(SheetList().size()) - 1);
    TSheet* first = SheetList().empty() ? AddSheet() : SheetList().front();
    first->ClearInstruments();
    if (Hooks.ResetTabs)
        Hooks.ResetTabs();
    SetCurrentSheet(first);
    first->ResetBackground();
    if (Hooks.ColorTabBar)
        Hooks.ColorTabBar(first->EditColor);
    first->show();
    FirstSheetFresh = true;
}

TPXElement* TRunSheet::ContextTarget() const
{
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
    if (e && CurrentSheet() && CurrentSheet()->Holds(e) && Hooks.CopyInstrument)
        Hooks.CopyInstrument(e);
}

void TRunSheet::Paste()
{
    if (!Hooks.PasteInstrument)
        return;
    if (TPXElement* pasted = Hooks.PasteInstrument())
        if (SheetOf(pasted))
            pasted->Duplicate();
}

void TRunSheet::Delete()
{
    if (Hooks.DeleteSelection)
        Hooks.DeleteSelection();
}

bool TRunSheet::KeyDown(QKeyEvent& event)
{
    if (Hooks.EditKeyDown && Hooks.EditKeyDown(event))
        return true;
    if (event.modifiers() != Qt::ControlModifier)
        return false;
    if (event.key() == Qt::Key_S) {
        if (Hooks.SaveProject)
            Hooks.SaveProject();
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
    FDelete->setText(PXText("trunsheet.menuitem_delete.caption", "Löschen", "Delete"));
    FSheetPaste->setText(PXText("trunsheet.menuitem_sheetpaste.caption", "Einfügen", "Paste"));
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
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void TRunSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
}

void TRunSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceChildren();
}

// ---------------------------------------------------------------------------

TFLSetOf<TSheet>& TRunSheet::RegisterFileSet(TFileLoad& loader)
{
    TFLSetOf<TSheet>& set = loader.CreateSet<TSheet>(
        "PXSHEET", [] { return TheRunSheet ? TheRunSheet->SheetForLoad() : nullptr; });
    set.String(
        "name", [](TSheet& s) { return s.Caption().toStdString(); },
        [](TSheet& s, const std::string& v) { s.SetCaption(QString::fromStdString(v)); });
    set.String(
        "picFile", [](TSheet& s) { return s.PicFile.toStdString(); },
        [](TSheet& s, const std::string& v) {
            s.PicFile = QString::fromStdString(v);
            s.update();
        });
    set.Enum(
        "picMode", {"stretch", "fixWidth", "fixHeight", "orig"},
        [](TSheet& s) { return s.PicMode; },
        [](TSheet& s, int32_t v) {
            if (v >= 0 && v <= 3)
                s.PicMode = v;
            s.update();
        });
    set.Integer(
        "picWidth", [](TSheet& s) { return s.PicWidth; },
        [](TSheet& s, int32_t v) {
            if (v <= MaxBoundsValue)
                s.PicWidth = v;
        });
    set.Integer(
        "picHeight", [](TSheet& s) { return s.PicHeight; },
        [](TSheet& s, int32_t v) {
            if (v <= MaxBoundsValue)
                s.PicHeight = v;
        });
    set.Color(
        "bckColor", [](TSheet& s) { return s.RunColor; },
        [](TSheet& s, TColor c) {
            s.RunColor = c;
            s.update();
        });
    set.Color(
        "editColor", [](TSheet& s) { return s.EditColor; },
        [](TSheet& s, TColor c) {
            s.EditColor = c;
            s.update();
            TRunSheet* run = TRunSheet::Instance();
            if (run && run->Hooks.ColorTabBar && CurrentSheet())
                run->Hooks.ColorTabBar(CurrentSheet()->EditColor);
        });
    return set;
}
