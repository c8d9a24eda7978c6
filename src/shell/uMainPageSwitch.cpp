// The main window's pages: what entering each page shows, hides, binds and
// connects, and the windows that fill the work area.
#include "uMain.h"
#include "uMainRibbon.h"

#include "models/uProjectModel.h"
#include "portpage/uInterfaceSheet.h"
#include "properties/uPropertyEditor.h"
#include "protocol/uTerminal.h"
#include "sheets/uChannelTable.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheetBckgnd.h"
#include "sheets/uTabLeiste.h"
#include "terminal/uCons.h"
#include "terminal/uTerm.h"
#include "uikit/uTabBar.h"

#include <QCheckBox>
#include <QStackedWidget>

void TMainForm::ShowPage(int index)
{
    // This only moves the tab. The tab bar's OnChange, set in CreatePages, then calls PageChanged,
    // which does the actual switching.
    PageTabBar->SetActiveTab(index);
}

int TMainForm::ActivePage() const
{
    return PageTabBar->ActiveTab();
}

// ---------------------------------------------------------------------------
// Page switching

void TMainForm::PageChanged(int index)
{
    // The stacked ribbon page follows the tab first. Next, the page's icons and help text are
    // filled in if it is shown for the first time. Last, the work area is set up for that page; an
    // index outside the five pages does nothing in the switch.
    PageArea->setCurrentIndex(index);
    ShowPageIcons(index);
    switch (index) {
    case PageRun:
        EnterRunPage();
        break;
    case PageEdit:
        EnterEditPage();
        break;
    case PageConsole:
        EnterConsolePage();
        break;
    case PageTerminal:
        EnterTerminalPage();
        break;
    case PageInterface:
        EnterInterfacePage();
        break;
    default:
        break;
    }
}

void TMainForm::EnterRunPage()
{
    ClosePropertyPanel();
    // The channel list follows the Run page's check box, and stays hidden while that box is not
    // built.
    ShowChannelList(CheckBoxRunChannelList && CheckBoxRunChannelList->isChecked());
    ShowPortWindow(false);
    ShowTerminalWindow(false);
    ShowConsoleWindow(false);
    ShowRunWindow(true);
    RunLook();
    // Run passes false here, where the Edit page passes true.
    SetRunVisibility(false);
    BindAll();
    ShowFormulaStates();
    RefreshPortStatus();
    SheetTabsEditMode(false);
}

void TMainForm::EnterEditPage()
{
    // Editing starts from a disconnected state. The channel list and the property panel are left
    // as they were.
    FTerminal->Disconnect();
    HideFormulaStates();
    ShowPortWindow(false);
    ShowTerminalWindow(false);
    ShowConsoleWindow(false);
    ShowRunWindow(true);
    SetRunVisibility(true);
    EditLook();
    RefreshPortStatus();
    SheetTabsEditMode(true);
}

void TMainForm::EnterConsolePage()
{
    ClosePropertyPanel();
    ShowChannelList(false);
    ShowPortWindow(false);
    ShowRunWindow(false);
    ShowTerminalWindow(false);
    ShowConsoleWindow(true);
    ScrollConsoleToEnd();
    BindAll();
    RefreshPortStatus();
}

void TMainForm::EnterTerminalPage()
{
    ClosePropertyPanel();
    ShowChannelList(false);
    ShowPortWindow(false);
    ShowRunWindow(false);
    ShowConsoleWindow(false);
    ShowTerminalWindow(true);
    BindAll();
    RefreshPortStatus();
    UpdateTerminalPortChoice();
}

void TMainForm::EnterInterfacePage()
{
    ClosePropertyPanel();
    ShowChannelList(false);
    ShowRunWindow(false);
    ShowTerminalWindow(false);
    ShowConsoleWindow(false);
    // The port window is built on the first entry, because RebuildPortBoxes and ShowPortWindow do
    // nothing while InterfaceSheet is null.
    EnsurePortWindow();
    RebuildPortBoxes();
    ShowPortWindow(true);
}

void TMainForm::ClosePropertyPanel()
{
    FPropertyPanel->ClosePanel();
}

void TMainForm::ShowChannelList(bool visible)
{
    if (visible)
        FChannelList->Show();
    else
        FChannelList->Hide();
}

void TMainForm::ShowRunWindow(bool visible)
{
    if (TRunSheet* run = TRunSheet::Instance())
        run->setVisible(visible);
}

// The port, terminal and console pages each fill the work area when shown.
void TMainForm::ShowPageWindow(QWidget* window, bool visible)
{
    // A window that is not built yet is skipped.
    if (!window)
        return;
    // The window is sized to the work area on every show, so a resize in between is picked up.
    window->setGeometry(0, 0, PanelWork->width(), PanelWork->height());
    window->setVisible(visible);
    if (visible)
        window->raise();
}

void TMainForm::ShowPortWindow(bool visible)
{
    ShowPageWindow(InterfaceSheet, visible);
}

void TMainForm::ShowTerminalWindow(bool visible)
{
    ShowPageWindow(TerminalSheet, visible);
}

void TMainForm::ShowConsoleWindow(bool visible)
{
    ShowPageWindow(ConsoleSheet, visible);
}

void TMainForm::RunLook()
{
    EnterRunLook();
}

void TMainForm::EditLook()
{
    EnterEditLook();
}

void TMainForm::SetRunVisibility(bool visible)
{
    MainProject().SetRunVisibility(visible);
}

void TMainForm::BindAll()
{
    MainProject().BindAll();
}

void TMainForm::ShowFormulaStates()
{
    MainProject().ShowFormulaStates();
}

void TMainForm::HideFormulaStates()
{
    MainProject().HideFormulaStates();
}

void TMainForm::RefreshPortStatus()
{
    // The port boxes that show the status live on the port page, which
    // refreshes every box whenever it is shown (RebuildPortBoxes); while it
    // is hidden there is nothing to refresh.
}

void TMainForm::SheetTabsEditMode(bool on)
{
    // Only a run sheet whose tab bar is a TTabLeiste gets the flag; otherwise nothing happens.
    if (TRunSheet* run = TRunSheet::Instance())
        if (auto* tabs = dynamic_cast<TTabLeiste*>(run->TabBar()))
            tabs->SetEditFlag(on);
}

void TMainForm::ScrollConsoleToEnd()
{
    if (ConsoleSheet)
        ConsoleSheet->ScrollToEnd();
}

void TMainForm::UpdateTerminalPortChoice()
{
    if (FTerm)
        FTerm->RefreshPortList();
}

void TMainForm::RebuildPortBoxes()
{
    if (InterfaceSheet)
        InterfaceSheet->PageShown(); // unmarks, refreshes every box, re-reads the devices
}

// ---------------------------------------------------------------------------
// Commands

void TMainForm::ClearValues()
{
    MainProject().ResetAllValues();
}

void TMainForm::CompileStateClicked(bool on)
{
    // The setting is stored, and the states are shown or hidden at once, whatever page is active.
    MainProject().General.ShowCompileState = on;
    if (on)
        MainProject().ShowFormulaStates();
    else
        MainProject().HideFormulaStates();
}

void TMainForm::ShowChannelListCommand()
{
    // The property panel is closed before the channel list is shown.
    ClosePropertyPanel();
    ShowChannelList(true);
}

void TMainForm::ShowBackgroundCommand()
{
    ShowChannelList(false);
    ClosePropertyPanel();
    // The background is edited in the property panel, after the channel list has been hidden.
    ShowSheetBackground(*FPropertyPanel);
}
