#pragma once

// The sheet tab bar along the bottom of the run window: one tab per sheet of
// the main project, in the order of its sheet list, the active tab standing
// for the current sheet. In edit mode a context menu on a tab adds, deletes,
// moves and renames sheets; two arrow buttons scroll a row that does not fit.
//
// The bar shows the project's sheet list and never keeps a list of its own:
// its commands tell the sheet module through four events (change, add,
// delete, move) and then follow the project with Sync. It also answers the
// "sheet()" formula function for the receive threads. User-interface thread,
// except for the formula hook (see TSheetHook).

#include "formula/UInterpreter.h"
#include "uikit/uColors.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class TRunSheet;
class TTabLeiste;

inline constexpr TColor TabBarPanelColor = 0x00E4E4E4;
inline constexpr TColor DefaultTabColor = 0x00D2EAEC;
inline constexpr int MinTabWidth = 80;
inline constexpr int MaxTabWidth = 200;
inline constexpr int TabArrowWidth = 16;

// One tab: a trapezoid with its caption.
class TTab : public QWidget
{
public:
    TTab(TTabLeiste* bar, int index);

    int Index;
    QString Caption;
    bool Active = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TTabLeiste* FBar;
};

// A scroll button at either end of the row.
class TTabArrow : public QWidget
{
public:
    TTabArrow(TTabLeiste* bar, bool left);
    bool Enabled = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TTabLeiste* FBar;
    bool FLeft;
};

class TTabLeiste : public QWidget, public TSheetHook
{
public:
    explicit TTabLeiste(QWidget* parent);
    ~TTabLeiste() override;

    // Events: the active tab changed; the user added a tab (the sheet module
    // adds a sheet); deleted one; swapped two neighbours.
    std::function<void(int index)> OnChange;
    std::function<void()> OnAdd;
    std::function<void(int index)> OnDelete;
    std::function<void(int from, int to)> OnMove;
    // Asked before a sheet that holds instruments is deleted; without it the
    // user is asked in a message box.
    std::function<bool(int index)> ConfirmDelete;

    // Takes tabs, captions and the active tab from the project's sheets.
    void Sync();

    int Count() const { return int(FTabs.size()); }
    int ActiveIndex() const { return FActive; }
    int PreviousIndex() const { return FPrevious; }
    // "-" outside the list.
    QString Caption(int index) const;
    // Ignored outside the list.
    void SetCaption(int index, const QString& caption);
    TTab* Tab(int index) const;

    // Makes the tab active and fires the change event; nothing for the
    // active tab or an index outside the list.
    void Select(int index);
    // The user's "Neues Blatt".
    void AddTab();
    // The context menu commands on a tab.
    void DeleteTab(int index);
    void MoveLeft(int index);
    void MoveRight(int index);
    void StartRename(int index);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool EditFlag() const { return FEdit; }
    void SetEditFlag(bool on) { FEdit = on; }

    QMenu* ContextMenu() const { return FMenu; }
    QLineEdit* RenameBox() const { return FRename; }
    int ContextTab() const { return FContext; }
    int FirstVisible() const { return FFirstVisible; }
    int LastVisible() const { return FLastVisible; }
    TTabArrow* LeftArrow() const { return FLeftArrow; }
    TTabArrow* RightArrow() const { return FRightArrow; }

    void ScrollLeft();
    void ScrollRight();
    void LanguageChanged();

    // Width of a tab for a caption (the active one is wider by the overlap
    // on each side).
    int TabWidth(const QString& caption) const;
    int Overlap() const { return height() / 2; }

    // TSheetHook, for "sheet()" on any thread.
    void SelectSheet(int32_t index) override;
    int32_t CurrentSheet() const override;

    // Called by the tabs.
    void TabPressed(TTab* tab);
    void TabReleased(TTab* tab, Qt::MouseButton button, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void FinishRename();
    void Publish();

    std::vector<TTab*> FTabs;
    int FActive = 0;
    int FPrevious = 0;
    int FFirstVisible = 0;
    int FLastVisible = 0;
    int FContext = -1;
    TColor FColor = DefaultTabColor;
    bool FEdit = false;
    QWidget* FFiller = nullptr;
    TTabArrow* FLeftArrow = nullptr;
    TTabArrow* FRightArrow = nullptr;
    QLineEdit* FRename = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FNew = nullptr;
    QAction* FDelete = nullptr;
    QAction* FLeft = nullptr;
    QAction* FRight = nullptr;
    QAction* FRenameItem = nullptr;
    // What "sheet()" reads from other threads.
    std::atomic<int32_t> FShownIndex{0};
    std::atomic<int32_t> FShownCount{1};
    // A switch asked for by "sheet()" and not yet made; -1 for none.
    std::atomic<int32_t> FPendingIndex{-1};
};

// Start-up: creates the sheet tab bar in the run window, wires its events to
// the sheet module and the run window's tab hooks to it, and answers
// "sheet()" from then on.
TTabLeiste* InstallSheetTabs(TRunSheet& run);
