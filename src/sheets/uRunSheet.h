#pragma once

// The run window: the borderless window that fills the main window's work
// area on the Run and Edit pages. It holds every sheet, stacked with only the
// current one visible, and the sheet tab bar along its bottom edge. It sees
// every key before the focused control (edit-mode keys, Ctrl+S, Ctrl+O) and
// owns the two context menus of edit mode.

#include "persistence/uFileLoader.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QScrollBar;
class TPXElement;
class TSheet;
class TSheetModel;

inline constexpr TColor RunSheetEditColor = 0x00D2EAEC;
inline constexpr TColor RunSheetRunColor = 0x00E9DCD1;
// The tab bar strip below the sheets.
inline constexpr int SheetTabBarHeight = 20;
inline constexpr int SheetBottomGap = 21;

// What the other parts of the program lend the run window; every member is
// optional, and a missing one means that part is not there yet.
struct TRunSheetHooks
{
    // Edit mode sees every key first. It answers true whenever it did
    // anything with the key: a key it leaves alone may pass here again on its
    // way up the parents.
    std::function<bool(QKeyEvent&)> EditKeyDown;
    // The Save and Open buttons of the main window.
    std::function<void()> SaveProject;
    std::function<void()> OpenProject;
    // Copy and paste of instruments: copy one, and make the paste on the
    // current sheet, handing back the instrument it created (null when
    // nothing was pasted). The run window starts with the clipboard's.
    std::function<void(TPXElement*)> CopyInstrument;
    std::function<TPXElement*()> PasteInstrument;
    std::function<void()> DeleteSelection;
    std::function<void()> ClosePropertyPanel;
    std::function<void()> ClearSelection;
    std::function<void(TSheet&)> RefreshEditImages;
    // The sheet tab bar: the sheet module keeps its list in step with it.
    std::function<void(int)> SelectTab;
    std::function<void()> ResetTabs;
    std::function<void(TColor)> ColorTabBar;
    std::function<bool()> EditModeActive;
};

class TRunSheet : public QWidget
{
    Q_OBJECT

public:
    // Fills the work area; creates the first sheet, shows it, makes it
    // current and sets the first-sheet-fresh flag. There is one run window.
    explicit TRunSheet(QWidget* workArea);
    ~TRunSheet() override;

    static TRunSheet* Instance();

    TRunSheetHooks Hooks;

    // The window colour of the Edit page or of the Run page. In the run look
    // a sheet whose instruments reach past the visible area scrolls.
    void SetEditLook(bool edit);
    // Fits the scroll bars to the current sheet's instruments (run look
    // only); the edit look shows every sheet unscrolled.
    void FitScrollRange();
    QScrollBar* HorizontalScrollBar() const { return FHScroll; }
    QScrollBar* VerticalScrollBar() const { return FVScroll; }
    TColor Color() const { return FColor; }

    // Places the sheet tab bar along the bottom edge and keeps it there.
    void SetTabBar(QWidget* tabBar);
    QWidget* TabBar() const { return FTabBar; }

    // A new, hidden sheet with the sheet bounds (the tab bar's add event).
    TSheet* AddSheet();
    // The tab bar's change event: show the sheet of that tab.
    void SheetChange(int index);
    // The sheet side of a project reset.
    void ResetSheets();

    // The context menus open only when edit mode asks for them.
    void PopupInstrumentMenu(TPXElement* target, QPoint globalPos);
    void PopupSheetMenu(QPoint globalPos);
    TPXElement* ContextTarget() const;
    void SetContextTarget(TPXElement* target);

    // The menu commands.
    void ToFront();
    void ToBack();
    void CopyTarget();
    void Paste();
    void Delete();

    // Key preview: true when the key was used.
    bool KeyDown(QKeyEvent& event);

    void LanguageChanged();

    QMenu* InstrumentMenu() const { return FInstrumentMenu; }
    QMenu* SheetMenu() const { return FSheetMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InstallProjectHooks();
    // The widget of a sheet model, made with its instruments' widgets.
    TSheet* AddView(TSheetModel& model);
    void PlaceChildren();
    QRect SheetBounds() const;

    void ScrollSheet();

    TColor FColor = RunSheetEditColor;
    bool FEditLook = true;
    QScrollBar* FHScroll = nullptr;
    QScrollBar* FVScroll = nullptr;
    QWidget* FTabBar = nullptr;
    QPointer<TPXElement> FContextTarget;
    QMenu* FInstrumentMenu = nullptr;
    QMenu* FSheetMenu = nullptr;
    QAction* FToFront = nullptr;
    QAction* FToBack = nullptr;
    QAction* FCopy = nullptr;
    QAction* FPaste = nullptr;
    QAction* FDelete = nullptr;
    QAction* FSheetPaste = nullptr;
};
