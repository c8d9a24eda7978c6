/*
 * Shows the main project's sheets as a row of tabs and turns clicks and menu commands on them into
 * sheet changes. TTab widgets paint themselves as trapezoids and pass presses and releases to
 * their TTabLeiste, and the two TTabArrow buttons call its scroll methods. TTabLeiste keeps no
 * sheet list of its own. Each command fires OnChange, OnAdd, OnDelete or OnMove and then calls
 * Sync, which resizes the tab vector, copies captions, clamps the indexes and runs Layout and
 * Publish. Layout shows a contiguous run of tabs starting at FFirstVisible and records
 * FLastVisible, which the scroll code and arrows depend on. InstallSheetTabs wires all callbacks,
 * and SelectSheet and CurrentSheet serve other threads through three atomics.
 */
#include "uTabLeiste.h"

#include "models/uProjectModel.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Colours for the bar's top line and for the outline, inner line and fill of inactive tabs; the
// active tab is filled with the bar's own colour.
constexpr TColor TopLineColor = 0x00808080;
constexpr TColor InactiveOuter = 0x00808080;
constexpr TColor InactiveInner = 0x00A0A0A0;
constexpr TColor InactiveFill = 0x00C0C0C0;

} // namespace

// ---------------------------------------------------------------------------

TTab::TTab(TTabLeiste* bar, int index) : QWidget(bar), Index(index), FBar(bar)
{
    // Tabs slant and overlap, so the corners outside the trapezoid must not be painted over.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TTab::paintEvent(QPaintEvent*)
{
    // A trapezoid wide at the top, where it joins the sheet above it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The slant is a quarter of the bar height, since Overlap is half of it. A bar 24 pixels high
    // gives an overlap of 12, so each side leans in by 6 pixels. The half-pixel offsets put the
    // antialiased one-pixel lines on pixel centres.
    const int slant = FBar->Overlap() / 2;
    const qreal w = width() - 0.5;
    const qreal h = height() - 0.5;
    QPainterPath shape;
    shape.moveTo(0.5, 0);
    shape.lineTo(w, 0);
    shape.lineTo(w - slant, h);
    shape.lineTo(0.5 + slant, h);
    shape.closeSubpath();
    // The active tab leaves its top edge unstroked so it reads as joined to the sheet above. An
    // inactive tab gets a full outline, plus a second line one pixel higher.
    if (Active) {
        p.fillPath(shape, ToQColor(FBar->Color()));
        p.setPen(ToQColor(InactiveOuter));
        p.drawLine(QPointF(0.5, 0), QPointF(0.5 + slant, h));
        p.drawLine(QPointF(0.5 + slant, h), QPointF(w - slant, h));
        p.drawLine(QPointF(w - slant, h), QPointF(w, 0));
    } else {
        p.fillPath(shape, ToQColor(InactiveFill));
        p.setPen(ToQColor(InactiveInner));
        p.drawPath(shape.translated(0, -1));
        p.setPen(ToQColor(InactiveOuter));
        p.drawPath(shape);
    }
    p.setPen(Qt::black);
    QFont f = font();
    f.setBold(Active);
    p.setFont(f);
    // The clip and the inset of the slant plus 2 pixels on each side keep the elided caption off
    // the slanted edges.
    p.setClipPath(shape);
    const QRect text = rect().adjusted(slant + 2, 0, -slant - 2, 0);
    p.drawText(text, Qt::AlignCenter,
               p.fontMetrics().elidedText(Caption, Qt::ElideRight, text.width()));
}

void TTab::mousePressEvent(QMouseEvent*)
{
    // A press on any tab hides the rename box before the release acts.
    FBar->TabPressed(this);
}

void TTab::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the tab counts, so pressing and dragging off it does nothing.
    if (rect().contains(event->position().toPoint()))
        FBar->TabReleased(this, event->button(), event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------

TTabArrow::TTabArrow(TTabLeiste* bar, bool left) : QWidget(bar), FBar(bar), FLeft(left) {}

void TTabArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ToQColor(TabBarPanelColor));
    const qreal cx = width() / 2.0;
    const qreal cy = height() / 2.0;
    // d sets which way the triangle points: the tip lies at the centre plus d and the 10-pixel
    // base at the centre minus d.
    const qreal d = FLeft ? -3.5 : 3.5;
    const QPointF points[3] = {{cx + d, cy}, {cx - d, cy - 5}, {cx - d, cy + 5}};
    p.setPen(Qt::NoPen);
    p.setBrush(Enabled ? QColor(0x40, 0x40, 0x40) : QColor(0xB0, 0xB0, 0xB0));
    p.drawPolygon(points, 3);
}

void TTabArrow::mouseReleaseEvent(QMouseEvent* event)
{
    // Enabled only changes the drawing; ScrollLeft and ScrollRight check their own limits.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (FLeft)
        FBar->ScrollLeft();
    else
        FBar->ScrollRight();
}

// ---------------------------------------------------------------------------

TTabLeiste::TTabLeiste(QWidget* parent) : QWidget(parent)
{
    // The filler holds the gap after the left arrow; Layout sizes it and starts the tabs at its
    // right edge.
    FFiller = new QWidget(this);
    FLeftArrow = new TTabArrow(this, true);
    FRightArrow = new TTabArrow(this, false);
    FRename = new QLineEdit(this);
    FRename->hide();
    // editingFinished comes on Return and when the box loses focus; FinishRename ignores it once
    // the box is hidden.
    connect(FRename, &QLineEdit::editingFinished, this, [this] { FinishRename(); });

    FMenu = new QMenu(this);
    // The texts are set by LanguageChanged. Delete, move and rename act on FContext, which is the
    // tab the menu was opened on.
    FNew = FMenu->addAction(QString(), this, [this] { AddTab(); });
    FDelete = FMenu->addAction(QString(), this, [this] { DeleteTab(FContext); });
    FMenu->addSeparator();
    FLeft = FMenu->addAction(QString(), this, [this] { MoveLeft(FContext); });
    FRight = FMenu->addAction(QString(), this, [this] { MoveRight(FContext); });
    FMenu->addSeparator();
    FRenameItem = FMenu->addAction(QString(), this, [this] { StartRename(FContext); });
    LanguageChanged();
    // Builds one tab per existing project sheet and lays them out.
    Sync();
}

TTabLeiste::~TTabLeiste()
{
    // Clears the global hooks that InstallSheetTabs set, so they no longer reach this bar.
    TInterpreter::SetSheetHook(nullptr);
    TSheet::OnChanged = nullptr;
}

void TTabLeiste::LanguageChanged()
{
    FNew->setText(PXText("utableiste.snew", "Neues Blatt", "New Sheet"));
    FDelete->setText(PXText("utableiste.sdelete", "Blatt Löschen", "Delete Sheet"));
    FLeft->setText(PXText("utableiste.stoleft", "Nach Links", "To Left"));
    FRight->setText(PXText("utableiste.storight", "Nach Rechts", "To Right"));
    FRenameItem->setText(PXText("utableiste.srename", "Umbenennen", "Rename"));
}

void TTabLeiste::Sync()
{
    const auto& sheets = MainProject().Sheets();
    const size_t n = sheets.size();
    // Surplus tabs are deleted from the end and new ones are appended, so the remaining widgets
    // are reused; Layout renumbers Index afterwards.
    while (FTabs.size() > n) {
        delete FTabs.back();
        FTabs.pop_back();
    }
    while (FTabs.size() < n) {
        auto* tab = new TTab(this, int(FTabs.size()));
        tab->show();
        FTabs.push_back(tab);
    }
    for (size_t i = 0; i < n; ++i)
        FTabs[i]->Caption = sheets[i]->Caption();
    const int current = MainProject().SheetIndex(MainProject().CurrentSheet());
    // A current index outside 0..n-1 is clamped to the nearer end.
    FActive = std::clamp(current, 0, int(n) - 1);
    FPrevious = std::min(FPrevious, int(n) - 1);
    // The first visible tab never lies to the right of the active one, so the active tab cannot be
    // scrolled off on the left.
    FFirstVisible = std::min(FFirstVisible, std::max(FActive, 0));
    Layout();
    Publish();
}

void TTabLeiste::Publish()
{
    // Copies for SelectSheet and CurrentSheet on other threads. Each value is loaded on its own,
    // with no ordering against the other.
    FShownCount.store(Count(), std::memory_order_relaxed);
    FShownIndex.store(FActive, std::memory_order_relaxed);
}

QString TTabLeiste::Caption(int index) const
{
    return index >= 0 && index < Count() ? FTabs[size_t(index)]->Caption : QStringLiteral("-");
}

void TTabLeiste::SetCaption(int index, const QString& caption)
{
    if (index < 0 || index >= Count())
        return;
    // Renames the project's sheet; Sync then copies the caption back into the tab.
    MainProject().Sheets()[size_t(index)]->SetCaption(caption);
    Sync();
}

TTab* TTabLeiste::Tab(int index) const
{
    return index >= 0 && index < Count() ? FTabs[size_t(index)] : nullptr;
}

int TTabLeiste::TabWidth(const QString& caption) const
{
    QFont f = font();
    f.setBold(true);
    // The width is measured in bold, as the active tab is drawn, so a tab keeps its width when
    // selected. Half the bar height is added for the slants, plus 6 pixels, and the result is
    // clamped to 80..200. At height 24, a 50-pixel caption gives 50+12+6 = 68, which is raised to
    // 80.
    const int w = QFontMetrics(f).horizontalAdvance(caption) + height() / 2 + 6;
    return std::clamp(w, MinTabWidth, MaxTabWidth);
}

void TTabLeiste::Select(int index)
{
    if (index == FActive || index < 0 || index >= Count())
        return;
    FPrevious = FActive;
    FActive = index;
    // A tab to the left of the row is reached at once. To the right, FLastVisible is only known
    // after Layout, so the row steps one tab at a time until the active tab fits or stands first.
    if (FActive < FFirstVisible)
        FFirstVisible = FActive;
    Layout();
    while (FActive > FLastVisible && FFirstVisible < FActive) {
        ++FFirstVisible;
        Layout();
    }
    Publish();
    // The new index is published before the change event fires. The final Sync re-reads the
    // project's current sheet, so the bar shows whatever OnChange actually made current.
    if (OnChange)
        OnChange(index);
    Sync();
}

void TTabLeiste::AddTab()
{
    // The sheet module adds the sheet, captioned by the number of tabs; the
    // new tab is not selected.
    if (OnAdd)
        OnAdd();
    // Sync creates the tab for the new sheet; without OnAdd nothing changes.
    Sync();
}

void TTabLeiste::DeleteTab(int index)
{
    // The last remaining sheet cannot be deleted.
    if (Count() <= 1 || index < 0 || index >= Count())
        return;
    const TSheetModel& sheet = *MainProject().Sheets()[size_t(index)];
    // Only a sheet with instruments asks first; ConfirmDelete, when set, takes the place of the
    // message box.
    if (!sheet.Instruments().empty()) {
        const bool yes =
            ConfirmDelete
                ? ConfirmDelete(index)
                : QMessageBox::question(
                      this, PXText("utableiste.sdeltitle", "Blatt Löschen", "Delete Sheet"),
                      PXText("utableiste.sdelask",
                             "Das Blatt \"%1\" und alle Instrumente darauf löschen?",
                             "Delete the sheet \"%1\" and every instrument on it?")
                          .arg(Caption(index))) == QMessageBox::Yes;
        if (!yes)
            return;
    }
    // The active tab passes to a neighbour before the deletion. Deleting active tab 2 selects 1.
    // Deleting active tab 0 selects 1, which becomes tab 0 after Sync.
    if (index == FActive)
        Select(index == 0 ? 1 : index - 1);
    // After the deletion, an open rename box's FContext would name a different tab.
    FRename->hide();
    if (OnDelete)
        OnDelete(index);
    Sync();
}

void TTabLeiste::MoveLeft(int index)
{
    // Swaps the tab with its left neighbour; tab 0 cannot move left.
    if (Count() <= 1 || index <= 0 || index >= Count())
        return;
    if (OnMove)
        OnMove(index - 1, index);
    Sync();
}

void TTabLeiste::MoveRight(int index)
{
    // The pair is passed lower index first here too, so OnMove always gets from < to.
    if (Count() <= 1 || index < 0 || index >= Count() - 1)
        return;
    if (OnMove)
        OnMove(index, index + 1);
    Sync();
}

void TTabLeiste::StartRename(int index)
{
    TTab* tab = Tab(index);
    if (!tab)
        return;
    FContext = index;
    // The box covers the tab minus its slants and one pixel at the top and bottom.
    FRename->setGeometry(tab->geometry().adjusted(Overlap() / 2, 1, -Overlap() / 2, -1));
    FRename->setText(tab->Caption);
    FRename->selectAll();
    FRename->show();
    FRename->raise();
    FRename->setFocus();
}

void TTabLeiste::FinishRename()
{
    // The box is hidden before SetCaption, so a second editingFinished arriving during the update
    // returns here.
    if (!FRename->isVisible())
        return;
    FRename->hide();
    SetCaption(FContext, FRename->text());
}

void TTabLeiste::SetColor(TColor color)
{
    // Tabs read the colour through Color() when they paint, so they only need repainting.
    if (color == FColor)
        return;
    FColor = color;
    for (TTab* tab : FTabs)
        tab->update();
}

void TTabLeiste::ScrollLeft()
{
    if (FFirstVisible <= 0)
        return;
    --FFirstVisible;
    Layout();
}

void TTabLeiste::ScrollRight()
{
    if (FLastVisible >= Count() - 1)
        return;
    const int wanted = FLastVisible + 1;
    // Tab widths differ, so tabs are dropped from the left one by one until the next hidden tab
    // fits. The check FFirstVisible < wanted stops the loop when that tab alone is too wide.
    while (FLastVisible < wanted && FFirstVisible < wanted) {
        ++FFirstVisible;
        Layout();
    }
}

void TTabLeiste::Layout()
{
    // Example with width 400 and height 24: the filler spans x 16..37, tabs start at 38 and may
    // reach 384, where the right arrow begins.
    const int h = height();
    const int overlap = Overlap();
    FFiller->setGeometry(TabArrowWidth, 0, h / 2 + 10, h);
    FLeftArrow->setGeometry(0, 0, TabArrowWidth, h);
    FRightArrow->setGeometry(width() - TabArrowWidth, 0, TabArrowWidth, h);
    const int limit = width() - TabArrowWidth;
    int x = FFiller->geometry().right() + 1;
    // Starts one below FFirstVisible, so it stays there when not even the first tab fits.
    FLastVisible = FFirstVisible - 1;
    for (int i = 0; i < Count(); ++i) {
        TTab* tab = FTabs[size_t(i)];
        // Renumbering here keeps Index equal to the position after deletions and moves.
        tab->Index = i;
        tab->Active = i == FActive;
        const int w = TabWidth(tab->Caption);
        const bool fits = i >= FFirstVisible && x + w <= limit;
        // The row must be contiguous: once one tab does not fit, every later tab is hidden, even a
        // narrower one.
        if (fits && FLastVisible == i - 1) {
            // The active tab grows by the overlap on both sides without advancing x, so it covers
            // its neighbours' edges.
            if (tab->Active)
                tab->setGeometry(x - overlap, 1, w + 2 * overlap, h - 1);
            else
                tab->setGeometry(x, 1, w, h - 1);
            tab->show();
            FLastVisible = i;
            x += w;
        } else {
            tab->hide();
        }
        tab->update();
    }
    // Inactive tabs lie behind the active one, the arrows above all.
    if (TTab* active = Tab(FActive))
        active->raise();
    FFiller->lower();
    // Each arrow looks enabled only while tabs are hidden on its side.
    FLeftArrow->Enabled = FFirstVisible > 0;
    FRightArrow->Enabled = FLastVisible < Count() - 1;
    FLeftArrow->raise();
    FRightArrow->raise();
    FLeftArrow->update();
    FRightArrow->update();
    update();
}

void TTabLeiste::TabPressed(TTab*)
{
    FRename->hide();
}

void TTabLeiste::TabReleased(TTab* tab, Qt::MouseButton button, QPoint globalPos)
{
    if (button == Qt::LeftButton) {
        Select(tab->Index);
    } else if (button == Qt::RightButton && FEdit) {
        FContext = tab->Index;
        FMenu->popup(globalPos);
    }
}

void TTabLeiste::SelectSheet(int32_t index)
{
    // Any thread: record the request, switch on the user-interface thread.
    if (index < 0 || index >= FShownCount.load(std::memory_order_relaxed) ||
        index == CurrentSheet())
        return;
    FPendingIndex.store(index, std::memory_order_relaxed);
    // The QPointer lets the queued call skip a bar that was destroyed before it ran.
    QPointer<TTabLeiste> bar(this);
    QMetaObject::invokeMethod(
        this,
        [bar, index] {
            if (!bar)
                return;
            // Clears the pending index only if no later request has replaced it; a newer request
            // stays pending until its own call runs.
            int32_t expected = index;
            bar->FPendingIndex.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
            bar->Select(index);
        },
        Qt::QueuedConnection);
}

int32_t TTabLeiste::CurrentSheet() const
{
    // A pending switch reads as current, so sheet() returns the sheet it just asked for.
    const int32_t pending = FPendingIndex.load(std::memory_order_relaxed);
    return pending >= 0 ? pending : FShownIndex.load(std::memory_order_relaxed);
}

void TTabLeiste::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(TabBarPanelColor));
    p.setPen(ToQColor(TopLineColor));
    p.drawLine(0, 0, width(), 0);
}

void TTabLeiste::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Tab widths, overlap and arrow positions depend on the size, so the row is laid out again.
    Layout();
}

// ---------------------------------------------------------------------------

TTabLeiste* InstallSheetTabs(TRunSheet& run)
{
    // The bar is a child widget of the run window. The callbacks capture run by reference and the
    // bar by pointer.
    auto* bar = new TTabLeiste(&run);
    run.SetTabBar(bar);
    bar->OnChange = [&run](int index) {
        run.SheetChange(index);
    };
    bar->OnAdd = [&run] {
        run.AddSheet();
    };
    bar->OnDelete = [](int index) {
        DeleteSheet(index);
    };
    bar->OnMove = [](int from, int to) {
        MoveSheet(from, to);
    };
    // Syncing first brings a just-added sheet's index into range before Select checks it.
    run.Hooks.SelectTab = [bar](int index) {
        bar->Sync();
        bar->Select(index);
    };
    run.Hooks.ResetTabs = [bar] {
        bar->Sync();
    };
    run.Hooks.ColorTabBar = [bar](TColor color) {
        bar->SetColor(color);
    };
    run.Hooks.EditModeActive = [] {
        return EditModeActive();
    };
    // Any sheet change resyncs the captions, but only the current sheet recolours the bar, using
    // its edit or run colour according to the mode.
    TSheet::OnChanged = [bar](TSheet& sheet) {
        bar->Sync();
        if (&sheet == ::CurrentSheet())
            bar->SetColor(EditModeActive() ? sheet.Model().EditColor() : sheet.Model().RunColor());
    };
    TInterpreter::SetSheetHook(bar);
    bar->SetEditFlag(EditModeActive());
    bar->SetColor(EditModeActive() ? ::CurrentSheet()->Model().EditColor()
                                   : ::CurrentSheet()->Model().RunColor());
    return bar;
}
