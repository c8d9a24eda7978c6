#include "uMain.h"

#include "uLangUpdate.h"
#include "uMainRibbon.h"

#include "instruments/uPXControls.h"
#include "instruments/uPXKindViews.h"
#include "models/uFileRecModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "plexato_version.h"
#include "portpage/uInterfaceSheet.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "protocol/uTerminal.h"
#include "sheets/uChannelTable.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "sheets/uSheetBckgnd.h"
#include "sheets/uTabLeiste.h"
#include "terminal/uCons.h"
#include "terminal/uStateMark.h"
#include "terminal/uTerm.h"
#include "terminal/uTermBox.h"
#include "uAbout.h"
#include "uCmdArgs.h"
#include "uSettings.h"
#include "uStatusMark.h"
#include "uViewMode.h"
#include "uikit/IconButton.h"
#include "uikit/uLangStrings.h"
#include "uikit/uPictureLoader.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uSendAnim.h"
#include "uikit/uTabBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <chrono>

namespace {

constexpr int ClientWidth = 954;
constexpr int ClientHeight = 509;
constexpr int IndicatorHeight = 6;

} // namespace

QStringList TMainForm::CommandLine;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    StartDir = QDir::currentPath();
    FCmdResult = std::make_unique<TCmdArgsResult>();
    FPropertyPanel = std::make_unique<TPropertyEditor>();
    resize(ClientWidth, ClientHeight);

    PanelRibbon = new QWidget(this);
    PanelWork = new QWidget(this);
    PanelProperties = new QWidget(this);
    PanelProperties->hide();
    PanelChannelArea = new QWidget(this);
    PanelChannelArea->hide();
    FViewMode = new TViewMode(*this);
    // The run window takes the work area's size when it is created.
    LayoutPanels();

    StartUp();
    // The second start-up waits until the event loop is first idle, so that
    // the window has been shown and laid out.
    QTimer::singleShot(0, this, &TMainForm::SecondStartUp);
}

TMainForm::~TMainForm()
{
    FTerminal->Disconnect();
    FSettings.reset();
    FTerminal->SetHooks({});
    TFileLoad& files = TFileLoad::Main();
    files.OnWriteProject = nullptr;
    files.OnBeforeLoad = nullptr;
    SetPictureReport(nullptr);
    if (TRunSheet* run = TRunSheet::Instance()) {
        run->Hooks.SaveProject = nullptr;
        run->Hooks.OpenProject = nullptr;
    }
    // The terminal and console go before their windows in the work area.
    if (PortDelivery().Term == FTerm.get()) {
        TPortDelivery delivery = PortDelivery();
        delivery.Term = nullptr;
        SetPortDelivery(delivery);
    }
    FCons.reset();
    FTerm.reset();
    // The instruments go before the channel table they are bound to.
    delete PanelWork;
    PanelWork = nullptr;
    InterfaceSheet = nullptr; // went with the work area
    DoneEditMode();
    FPropertyPanel->ClosePanel();
    delete PanelProperties;
    PanelProperties = nullptr;
    if (MainProject().Terminal() == FTerminal.get())
        MainProject().SetTerminal(nullptr);
    if (PortDelivery().Table == FTerminal.get()) {
        TPortDelivery delivery = PortDelivery();
        delivery.Table = nullptr;
        SetPortDelivery(delivery);
    }
}

void TMainForm::StartUp()
{
    setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    setWindowTitle(QStringLiteral(PLEXATO_NAME));
    CreateRunWindow();
    // Edit mode, the sheet tab bar, the time chart's drawing bitmap and the
    // copy-and-paste object join the start-up with their own modules.
    CreateRibbon();
    CreatePropertyPanel();
    CreateChannelList();
    CreateTerminalWindow();
    CreateConsoleWindow();
    RegisterFileSets();
    CreateDefaultPort();
    RegisterInstrumentKinds();
    CreateChannelTable();
    CreateFileHandling();
    MainProject().General.ShowCompileState = true;
    CheckBoxCompileState->setChecked(true);
    SetNumberFormats();
    FillSerialDeviceChoices();

    // Commands whose modules are not there yet stay visible but disabled.
    TRunSheet* run = TRunSheet::Instance();
    ButtonDelete->setEnabled(run && run->Hooks.DeleteSelection);
    ButtonKanalliste->setEnabled(true);
    ButtonHintergrund->setEnabled(true);

    PageTabBar->SetActiveTab(PageEdit);
    if (run && run->Hooks.RefreshEditImages && CurrentSheet())
        run->Hooks.RefreshEditImages(*CurrentSheet());
    if (CurrentSheet())
        CurrentSheet()->update();
}

void TMainForm::SecondStartUp()
{
    TRunSheet* run = TRunSheet::Instance();
    if (run && run->Hooks.RefreshEditImages && CurrentSheet())
        run->Hooks.RefreshEditImages(*CurrentSheet());
    if (CurrentSheet())
        CurrentSheet()->update();
    // The about box comes with its own module.
    QFont small = font();
    small.setPointSize(8);
    for (QPlainTextEdit* memo : {MemoHelpCons, MemoHelpTerm, MemoHelpInterf})
        memo->setFont(small);
    QFont status = font();
    status.setPointSize(10);
    StatusShape->StatusLabel->setFont(status);
    StatusShape->StatusLabel->move(0, 2);
    EvaluateCommandLine();
    emit startupFinished();
}

void TMainForm::CreateRunWindow()
{
    InitEditMode(FPropertyPanel.get());
    auto* run = new TRunSheet(PanelWork);
    ConnectEditMode(*run);
    InstallSheetTabs(*run);
    // A picture that cannot be read (a background's, a picture instrument's)
    // is told in the status field; the next change of the connection state
    // writes over it.
    SetPictureReport([this](const QString& message) { StatusShape->SetText(message); });
    // A recorder's failure or loss comes while the connection starts or
    // runs; it is shown after the connection's own status text, which would
    // otherwise write over it at once. The field is narrow: a short text,
    // and the whole story in its tool tip.
    TFileRecModel::ReportStatus = [this](const QString& text, const QString& detail) {
        QTimer::singleShot(0, this, [this, text, detail] {
            StatusShape->SetText(text);
            StatusShape->setToolTip(detail);
        });
    };
    run->setFont(font());
    run->setGeometry(0, 0, PanelWork->width(), PanelWork->height());
    run->show();
    if (!run->Hooks.ClosePropertyPanel)
        run->Hooks.ClosePropertyPanel = [this] {
            FPropertyPanel->ClosePanel();
        };
}

void TMainForm::CreateRibbon()
{
    CreateQuickAccess();
    CreatePages();
    CreateAddMenus();
    CreateExtrasMenu();
    LayoutRibbon();
    SetRibbonTexts();
    StatusShape->SetColor(DisconnectedMarkColor);
    StatusShape->SetText(PXText("uterminal.sterdiscon", "Getrennt", "Disconnected"));
}

void TMainForm::CreatePropertyPanel()
{
    auto* form = new TPropertyForm(PanelProperties);
    form->Install(PanelProperties, *FPropertyPanel);
    form->setFont(font());
    FPropertyPanel->InitPanel();
}

void TMainForm::CreateChannelList()
{
    FChannelList = std::make_unique<TChannelTable>(PanelChannelArea);
    FChannelList->Hooks.Terminal = [this] {
        return FTerminal.get();
    };
    FChannelList->Hooks.PortRejects = [] {
        std::vector<std::pair<QString, uint64_t>> ports;
        for (const auto& port : TPXPort::PortList()) {
            QString name = QString::fromStdString(port->Describe());
            if (name.isEmpty())
                name = "Port " + QString::number(ports.size() + 1);
            ports.emplace_back(name, port->RejectedFrames());
        }
        return ports;
    };
    EditModeHooks().HideChannelList = [this] {
        FChannelList->Hide();
    };
}

// The port page is built when it is first shown (or a connection test wants
// its marks): it is the largest page, and most sessions never open it. Until
// then the ports have no boxes; the page gives every port its box when it
// comes.
TInterfaceSheet* TMainForm::EnsurePortWindow()
{
    if (InterfaceSheet)
        return InterfaceSheet;
    InterfaceSheet = new TInterfaceSheet(PanelWork);
    InterfaceSheet->setFont(font());
    InterfaceSheet->SetConnectedQuery([this] { return FTerminal && FTerminal->IsConnected(); });
    InterfaceSheet->hide();
    connect(BitBtnEntf, &TRibbonButton::clicked, InterfaceSheet,
            [this] { InterfaceSheet->DeleteMarked(); });
    connect(InterfaceSheet, &TInterfaceSheet::MarkChanged, BitBtnEntf, &QWidget::setEnabled);
    connect(InterfaceSheet, &TInterfaceSheet::PortsChanged, this,
            &TMainForm::UpdateTerminalPortChoice);
    return InterfaceSheet;
}

void TMainForm::CreateTerminalWindow()
{
    TerminalSheet = new TTerminalSheet(PanelWork);
    TerminalSheet->setFont(font());
    TerminalSheet->Display()->setGeometry(16, 16, 278, 265);
    TerminalSheet->hide();
    FTerm = std::make_unique<TTerm>(*TerminalSheet);
    FTerm->AttachControls(CheckBoxTermActive, ComboBoxTermPort, TermMark);
    connect(ButtonClear, &TRibbonButton::clicked, FTerm.get(), &TTerm::Clear);
    FTerm->Clear();
    // The receive thread of the terminal port feeds it from the next connect on.
    TPortDelivery delivery = PortDelivery();
    delivery.Term = FTerm.get();
    SetPortDelivery(delivery);
}

void TMainForm::CreateConsoleWindow()
{
    ConsoleSheet = new TConsoleSheet(PanelWork);
    ConsoleSheet->setFont(font());
    ConsoleSheet->hide();
    FCons = std::make_unique<TCons>(*ConsoleSheet);
    FCons->AttachControls(CheckBoxConsActive, CheckBoxConsRec, ConsMark, ConsRecMark);
    connect(ButtonClear1, &TRibbonButton::clicked, FCons.get(), &TCons::ClearDisplay);
    ConnectConsoleCommands();
}

void TMainForm::RegisterFileSets()
{
    // The project registers every set it reads and writes; the general
    // settings carry its "PXGENERAL" to and from the windows.
    TSettingsLinks links;
    links.CompileStateBox = CheckBoxCompileState;
    links.ReconnectBox = CheckBoxReconnect;
    links.ConsoleActiveBox = CheckBoxConsActive;
    links.ConsoleRecordBox = CheckBoxConsRec;
    links.FillFontSwatch = [this](TColor color) {
        FillSwatch(ConsFontColor, color);
    };
    links.FillBackSwatch = [this](TColor color) {
        FillSwatch(ConsBackColor, color);
    };
    FSettings = std::make_unique<TSettings>(MainProject(), *FCons, *ConsoleSheet, links);
}

void TMainForm::CreateDefaultPort()
{
    TPXPort::AddPort(std::make_unique<TComPort>());
}

void TMainForm::RegisterInstrumentKinds()
{
    // Every new window has a new property panel, so the listings are built
    // for each one; the file sets are made once.
    RegisterPXWidgetKinds();
    // A kind that loads but shows nothing is a fault of the build, not of
    // the user's project: say so loudly where a developer sees it.
    for (const std::string& tag : PXKindsWithoutWidget())
        qCritical("Plexato: the instrument kind %s has no widget", tag.c_str());
}

void TMainForm::CreateChannelTable()
{
    FTerminal = std::make_unique<TTerminal>();
    LinkPortsTo(*FTerminal);
    MainProject().SetTerminal(FTerminal.get());
    InstallTerminalHooks();
    // Receive threads decode into this table from their next connect on.
    TPortDelivery delivery = PortDelivery();
    delivery.Table = FTerminal.get();
    SetPortDelivery(delivery);
}

void TMainForm::SetLanguage(const QString& code)
{
    TLanguage::SetLanguage(*this, code);
}

void TMainForm::RebuildListings()
{
    // The rows take their texts anew in place; a listing on show comes back
    // with the object it showed.
    TPropertyEditor& panel = *FPropertyPanel;
    TEEListing* shown = panel.ShownListing;
    QObject* object = panel.CurrentObject;
    const bool wasShown = panel.PanelShown();
    panel.ClosePanel();
    BuildPXListings(panel);
    panel.LanguageChanged();
    if (wasShown && shown && object)
        panel.ShowListing(shown, object);
}

void TMainForm::EvaluateCommandLine()
{
    TCmdArgsHooks hooks;
    hooks.SetLanguage = [this](const QString& code) {
        SetLanguage(code);
    };
    hooks.FullScreen = [this] {
        FViewMode->FullScreen();
    };
    hooks.FullWindow = [this] {
        FViewMode->FullWindow();
    };
    hooks.LoadProject = [this](const QString& fileName, const QString&) {
        return FFileHandling->Load(fileName);
    };
    // The only message of the command line: a project that did not load.
    hooks.ShowMessage = [this](const QString& text) {
        const QString reason = FFileHandling->OpenFailureReason();
        if (FFileHandling->Hooks.ShowMessage)
            FFileHandling->Hooks.ShowMessage(reason.isEmpty() ? text
                                                              : text + QLatin1Char('\n') + reason);
    };
    hooks.FinishLoad = [this] {
        FFileHandling->FinishLoad();
    };
    hooks.ShowRunPage = [this] {
        ShowPage(PageRun);
    };
    hooks.Connect = [this] {
        FTerminal->Connect();
    };
    *FCmdResult = TCmdArgs::Evaluate(CommandLine, QDir::currentPath(), hooks);
}

void TMainForm::SetNumberFormats()
{
    // Numbers in the user interface read and write "." whatever the user's
    // locale; the protocol and the project files do their own conversions.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
}

void TMainForm::FillSerialDeviceChoices()
{
    // The serial device names belong to the port configuration window.
}

// ---------------------------------------------------------------------------
// Window

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutRibbon();
    LayoutPanels();
}

void TMainForm::LayoutPanels()
{
    // Full window and full screen give the ribbon's place to the work area.
    const int top = PanelRibbon->isHidden() ? 0 : RibbonHeight;
    const int h = std::max(0, height() - top);
    PanelWork->setGeometry(0, top, width(), h);
    if (TRunSheet* run = TRunSheet::Instance(); run && run->parentWidget() == PanelWork)
        run->setGeometry(0, 0, PanelWork->width(), PanelWork->height());
    if (InterfaceSheet)
        InterfaceSheet->setGeometry(0, 0, PanelWork->width(), PanelWork->height());
    for (QWidget* page :
         {static_cast<QWidget*>(TerminalSheet), static_cast<QWidget*>(ConsoleSheet)})
        if (page)
            page->setGeometry(0, 0, PanelWork->width(), PanelWork->height());
    PanelProperties->setGeometry(width() - SideAreaWidth, top, SideAreaWidth, h);
    PanelChannelArea->setGeometry(width() - SideAreaWidth, top, SideAreaWidth, h);
    FPropertyPanel->AnchorPanel();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing is never refused and asks nothing; the ports go down first.
    FTerminal->Disconnect();
    event->accept();
}

void TMainForm::ShowAbout()
{
    if (!FAbout) {
        FAbout = new TFormAbout(this);
        FAbout->setFont(font());
    }
    FAbout->exec();
}

void TMainForm::DeleteSelection()
{
    TRunSheet* run = TRunSheet::Instance();
    if (run && run->Hooks.DeleteSelection)
        run->Hooks.DeleteSelection();
}

void TMainForm::AddSerialPort()
{
    // A running connection test walks the port list: no port joins it then.
    if (!FTerminal->IsConnected() && !TPXPort::TestRunning())
        TPXPort::AddPort(std::make_unique<TComPort>());
}

void TMainForm::AddUDPPort()
{
    if (!FTerminal->IsConnected() && !TPXPort::TestRunning())
        TPXPort::AddPort(std::make_unique<TUDPPort>());
}

void TMainForm::ConnectionTest()
{
    // The test shows its marks in the port boxes.
    EnsurePortWindow();
    TPXPort::ConnectionTest(FTerminal->IsConnected());
}

void TMainForm::OpenAddMenu(TRibbonButton* button, QMenu* menu)
{
    // A kind is offered once it has registered its set.
    for (const TAddMenuItem& item : Ribbon->AddItems)
        item.Action->setEnabled(TFileLoad::Main().FindSet(item.SetName) != nullptr);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TMainForm::AddInstrument(const char* setName)
{
    // A new model on the current sheet; its sheet makes the widget.
    if (TPXElement* view = ViewOf(MainProject().NewInstrument(setName)))
        view->show();
}

// ---------------------------------------------------------------------------
// Receive and send simulation

void TMainForm::SimulateReceive()
{
    const QByteArray text = EditSimulateRecv->text().toUtf8().left(MaxFrameLength);
    const qsizetype hash = text.indexOf('#');
    bool handled = false;
    if (hash >= 0) {
        // "/#..." is a silent frame: stored, but nobody is notified.
        const bool isActive = hash == 0 || text[hash - 1] != '/';
        const std::string_view frame(text.constData() + hash, size_t(text.size() - hash));
        handled = FTerminal->DecodeFrame(frame, nullptr, isActive);
        FTerminal->RefreshTick();
    }
    TAnim::Show(StripSimulateRecv, StripSimulateRecv->width(), IndicatorHeight,
                handled ? TAnim::Sent : TAnim::Rejected);
}

void TMainForm::SimulateSend()
{
    int kind = TAnim::NotSent;
    if (FTerminal->IsConnected()) {
        const QByteArray text = EditSimulateSend->text().toUtf8();
        // Channel 1 is a broadcast channel, so no port's filter holds it back.
        if (FTerminal->SendFrame(1, std::string_view(text.constData(), size_t(text.size()))))
            kind = TAnim::Sent;
    }
    TAnim::Show(StripSimulateSend, StripSimulateSend->width(), IndicatorHeight, kind);
}

// ---------------------------------------------------------------------------
// Channel table hooks

void TMainForm::InstallTerminalHooks()
{
    TTerminalHooks hooks;
    MainProject().InstallInstrumentHooks(hooks);
    // The channel list's live figures follow the same tick.
    hooks.RefreshInstruments = [this, refresh = std::move(hooks.RefreshInstruments)] {
        if (refresh)
            refresh();
        if (FChannelList)
            FChannelList->Tick(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
    };
    hooks.ConnectionMark = [this](TColor color) {
        SetConnectionMark(color);
    };
    hooks.StatusText = [this](TConnectionState state) {
        SetStatusText(int(state));
    };
    hooks.AliveMark = [this](bool visible, TColor color) {
        SetAliveMark(visible, color);
    };
    hooks.ShowPage = [this](int index) {
        ShowPage(index);
    };
    hooks.ProcessEvents = [] {
        QCoreApplication::processEvents();
    };
    // The terminal and console take what arrived up to a disconnect before
    // their marks follow it; the console opens or closes its recording.
    hooks.UpdateTerminalMarks = [this](bool connected) {
        if (!connected && FTerm->Active())
            FTerm->Refresh();
        FTerm->UpdateStatusMark(connected);
        if (connected)
            FCons->OnConnect();
        else
            FCons->OnDisconnect();
    };
    hooks.ServiceTerminal = [this] {
        if (FTerm->Active())
            FTerm->Refresh();
    };
    hooks.ServiceConsole = [this] {
        if (FCons->Active() || FCons->Recording())
            FCons->Drain();
    };
    // Receive threads: only the double buffer of the console is touched.
    hooks.ConsoleText = [cons = FCons.get()](std::string_view text) {
        return cons->AcceptText(text);
    };
    FTerminal->SetHooks(std::move(hooks));
}

void TMainForm::SetConnectionMark(TColor color)
{
    StatusShape->SetColor(color);
}

void TMainForm::SetStatusText(int state)
{
    StatusShape->setToolTip(QString());
    switch (TConnectionState(state)) {
    case TConnectionState::Connecting:
        StatusShape->SetText(PXText("uterminal.sterconnecting", "Verbinden...", "Connecting..."));
        break;
    case TConnectionState::Connected:
        StatusShape->SetText(PXText("uterminal.sterconnec", "Verbunden", "Connected"));
        break;
    case TConnectionState::Disconnected:
        StatusShape->SetText(PXText("uterminal.sterdiscon", "Getrennt", "Disconnected"));
        break;
    }
}

void TMainForm::SetAliveMark(bool visible, TColor color)
{
    AliveMark->SetColor(color);
    AliveMark->setVisible(visible);
    if (visible)
        AliveMark->raise();
}
