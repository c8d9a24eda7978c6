#pragma once

// The program's only top-level window: the ribbon (quick-access buttons, the
// page tab bar with its five pages of commands, the connection status field)
// above the work area that shows the run window, the console, the terminal or
// the port configuration. Creating it builds every long-lived object of the
// program in a fixed order; switching its pages is the only way between edit
// mode and run mode.

#include "uikit/uColors.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QStackedWidget;
class TAliveMark;
class TIconButton;
class TInterfaceSheet;
class TRibbonButton;
class TStatusMark;
class TTabBar;
class TChannelTable;
class TTerminal;
class TTerm;
class TCons;
class TTerminalSheet;
class TConsoleSheet;
class TStateMark;
class TFileHandling;
class TPropertyEditor;
class TViewMode;
class TSettings;
class TFormAbout;
struct TCmdArgsResult;
struct TRibbonGroup;
struct TRibbonLayout;

// The five ribbon pages, in tab order.
enum TMainPage
{
    PageRun = 0,
    PageEdit = 1,
    PageConsole = 2,
    PageTerminal = 3,
    PageInterface = 4
};

class TMainForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RibbonHeight = 120;
    static constexpr int SideAreaWidth = 400;
    static constexpr TColor TabBarColor = 0x00C0C0C0;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    TTerminal& Terminal() { return *FTerminal; }
    TTerm& Term() { return *FTerm; }
    TCons& Cons() { return *FCons; }
    TFileHandling& FileHandling() { return *FFileHandling; }
    TViewMode& ViewMode() { return *FViewMode; }
    TSettings& Settings() { return *FSettings; }
    // The about box, made when it is first shown; null until then.
    TFormAbout* AboutBox() const { return FAbout; }
    // Shows the about box modally, as the Extras menu does.
    void ShowAbout();
    // The colour swatches of the Console page.
    static void FillSwatch(QFrame* swatch, TColor color);
    static TColor SwatchColor(const QFrame* swatch);

    // The program's arguments without its name, evaluated once in the second
    // start-up; main() sets them before creating the window.
    static QStringList CommandLine;
    // What that evaluation did.
    const TCmdArgsResult& CommandLineResult() const { return *FCmdResult; }
    // Selects a ribbon page as a click on its tab would (nothing when it is
    // already active).
    void ShowPage(int index);
    int ActivePage() const;

    // Switches the interface to "de", "en" or "zh" (anything else: German);
    // every visible text follows at once (TLanguage).
    void SetLanguage(const QString& code);

    // The simulation commands of the Run page, as their buttons run them.
    void SimulateReceive();
    void SimulateSend();

    // Ribbon
    QWidget* PanelRibbon = nullptr;
    TIconButton* IconButtonNeu = nullptr;
    TIconButton* IconButtonOeffnen = nullptr;
    TIconButton* IconButtonSaveAs = nullptr;
    TIconButton* IconButtonSave = nullptr;
    TIconButton* IconButtonExtras = nullptr;
    TTabBar* PageTabBar = nullptr;
    TStatusMark* StatusShape = nullptr;
    TAliveMark* AliveMark = nullptr;
    QStackedWidget* PageArea = nullptr;
    QMenu* MenuExtras = nullptr;

    // Run page
    TRibbonButton* ButtonConnect = nullptr;
    TRibbonButton* ButtonDisconnect = nullptr;
    TRibbonButton* ButtonValReset = nullptr;
    QLineEdit* EditSimulateRecv = nullptr;
    QLineEdit* EditSimulateSend = nullptr;
    TRibbonButton* ButtonSimulateRecv = nullptr;
    TRibbonButton* ButtonSimulateSend = nullptr;
    QWidget* StripSimulateRecv = nullptr; // the send indicators run along these
    QWidget* StripSimulateSend = nullptr;
    QCheckBox* CheckBoxCompileState = nullptr;
    QCheckBox* CheckBoxReconnect = nullptr; // "Wiederverbinden"
    QCheckBox* CheckBoxRunChannelList = nullptr;
    TRibbonButton* ButtonFullWindow = nullptr;
    TRibbonButton* ButtonFullScreen = nullptr;

    // Edit page
    TRibbonButton* ButtonDelete = nullptr;
    TRibbonButton* ButtonInstAD = nullptr;
    TRibbonButton* ButtonInstChart = nullptr;
    TRibbonButton* ButtonInstText = nullptr;
    TRibbonButton* ButtonInstSwitches = nullptr;
    TRibbonButton* ButtonInstOpt = nullptr;
    TRibbonButton* ButtonInstExt = nullptr;
    TRibbonButton* ButtonKanalliste = nullptr;
    TRibbonButton* ButtonHintergrund = nullptr;
    QMenu* MenuInstAD = nullptr;
    QMenu* MenuInstChart = nullptr;
    QMenu* MenuInstText = nullptr;
    QMenu* MenuInstSwitches = nullptr;
    QMenu* MenuInstOpt = nullptr;
    QMenu* MenuInstExt = nullptr;

    // Console page
    QCheckBox* CheckBoxConsActive = nullptr;
    TRibbonButton* ButtonClear1 = nullptr;
    TRibbonButton* ButtonConnect2 = nullptr;
    TRibbonButton* ButtonDisconnect2 = nullptr;
    TRibbonButton* ButtonConsFont = nullptr;
    TRibbonButton* ButtonConsFile = nullptr;
    QCheckBox* CheckBoxConsRec = nullptr;
    QFrame* ConsFontColor = nullptr;
    QFrame* ConsBackColor = nullptr;
    QPlainTextEdit* MemoHelpCons = nullptr;
    TStateMark* ConsMark = nullptr;
    TStateMark* ConsRecMark = nullptr;

    // Terminal page
    QCheckBox* CheckBoxTermActive = nullptr;
    TRibbonButton* ButtonClear = nullptr;
    TRibbonButton* ButtonConnect3 = nullptr;
    TRibbonButton* ButtonDisconnect3 = nullptr;
    QComboBox* ComboBoxTermPort = nullptr;
    QPlainTextEdit* MemoHelpTerm = nullptr;
    TStateMark* TermMark = nullptr;

    // Interface page
    TRibbonButton* BitBtnEntf = nullptr;
    TRibbonButton* BitBtnCom = nullptr;
    TRibbonButton* BitBtnUDP = nullptr;
    TRibbonButton* ButtonTest = nullptr;
    QPlainTextEdit* MemoHelpInterf = nullptr;

    // Below the ribbon
    QWidget* PanelWork = nullptr;
    TInterfaceSheet* InterfaceSheet = nullptr;
    TTerminalSheet* TerminalSheet = nullptr;
    TConsoleSheet* ConsoleSheet = nullptr;
    QWidget* PanelProperties = nullptr;
    QWidget* PanelChannelArea = nullptr;
    // The program's property panel; it lives in PanelProperties.
    TPropertyEditor& PropertyPanel() const { return *FPropertyPanel; }
    // Covers the work area while a project file is read.
    QLabel* BusyPanel = nullptr;

signals:
    // The one-shot second start-up has run (the event loop was idle once).
    void startupFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The language switch relabels the window's parts through these members.
    friend class TLanguage;
    // The view modes lay the work area out anew when the ribbon goes.
    friend class TViewMode;

    // Start-up, in the order the main window runs it.
    void StartUp();
    void SecondStartUp();
    void CreateRunWindow();
    void CreateRibbon();
    void CreatePropertyPanel();
    void CreateChannelList();
    void CreateTerminalWindow();
    void CreateConsoleWindow();
    void ConnectConsoleCommands();
    void RegisterFileSets();
    void CreateDefaultPort();
    void RegisterInstrumentKinds();
    void CreateChannelTable();
    void CreateFileHandling();
    void SetNumberFormats();
    void InstallFileHandlingHooks();
    void SetFileHandlingTexts();
    void InstallProjectWalk();
    void EvaluateCommandLine();
    void RebuildListings();
    QString AskOpenFile();
    QString AskSaveFile();
    void FillSerialDeviceChoices();

    // Ribbon construction (uMainPages.cpp)
    void CreateQuickAccess();
    void CreatePages();
    void CreateRunPage(QWidget* page);
    void CreateEditPage(QWidget* page);
    void CreateConsolePage(QWidget* page);
    void CreateTerminalPage(QWidget* page);
    void CreateInterfacePage(QWidget* page);
    void CreateAddMenus();
    void CreateExtrasMenu();
    TRibbonGroup& AddGroup(int page, QLabel** caption);
    void SetRibbonTexts();
    void ShowPageIcons(int page);
    void SetHelpText(QPlainTextEdit* memo, const QString& text);
    void SetAddMenuTexts();
    void LayoutRibbon();
    void LayoutPanels();
    void LayoutPages();

    // Page switching
    void PageChanged(int index);
    void EnterRunPage();
    void EnterEditPage();
    void EnterConsolePage();
    void EnterTerminalPage();
    void EnterInterfacePage();

    // Steps of the page table; several belong to windows that are not built
    // yet and do nothing until they are.
    void ClosePropertyPanel();
    void ShowChannelList(bool visible);
    void ShowRunWindow(bool visible);
    void ShowPortWindow(bool visible);
    void ShowTerminalWindow(bool visible);
    void ShowConsoleWindow(bool visible);
    void ShowPageWindow(QWidget* window, bool visible);
    void RunLook();
    void EditLook();
    void SetRunVisibility(bool visible);
    void BindAll();
    void ShowFormulaStates();
    void HideFormulaStates();
    void RefreshPortStatus();
    void SheetTabsEditMode(bool on);
    void ScrollConsoleToEnd();
    void UpdateTerminalPortChoice();
    void RebuildPortBoxes();
    TInterfaceSheet* EnsurePortWindow();

    // Commands
    void ClearValues();
    void CompileStateClicked(bool on);
    void ShowChannelListCommand();
    void ShowBackgroundCommand();
    void DeleteSelection();
    void ConnectionTest();
    void AddSerialPort();
    void AddUDPPort();
    void OpenAddMenu(TRibbonButton* button, QMenu* menu);
    void AddInstrument(const char* setName);

    // Hooks of the channel table
    void InstallTerminalHooks();
    void SetConnectionMark(TColor color);
    void SetStatusText(int state);
    void SetAliveMark(bool visible, TColor color);

    std::unique_ptr<TPropertyEditor> FPropertyPanel;
    std::unique_ptr<TChannelTable> FChannelList;
    std::unique_ptr<TTerminal> FTerminal;
    std::unique_ptr<TTerm> FTerm;
    std::unique_ptr<TCons> FCons;
    std::unique_ptr<TFileHandling> FFileHandling;
    std::unique_ptr<TCmdArgsResult> FCmdResult;
    std::unique_ptr<TSettings> FSettings;
    TViewMode* FViewMode = nullptr; // a child
    TFormAbout* FAbout = nullptr;   // a child
    // The dialogs start in the working directory of the start.
    QString StartDir;
    std::unique_ptr<TRibbonLayout> Ribbon;
    QWidget* RibbonLineTop = nullptr;
    QWidget* RibbonLineBottom = nullptr;
    std::vector<QWidget*> QuickSeparators;
};
