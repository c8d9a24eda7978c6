/*
 * Drives the main window through the paths a user takes: page switching, connecting and
 * disconnecting, the receive and send simulations, the add menus, property panel edits, the
 * channel list, the terminal and console pages, layout on resize, and the command-line options.
 * TRecordingPort lets a connect succeed or fail without hardware and records every frame it sends.
 * TCountingReceiver records which channels notify it. One form is started in initTestCase and
 * shared by all slots. init puts the form on the edit page with both simulation strips emptied.
 * cleanup disconnects, removes every port and rechecks the compile-state box, so each later test
 * starts disconnected and without ports.
 */
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "models/uProjectModel.h"

#include "instruments/uPXAnalogDisp.h"
#include "instruments/uPXControls.h"
#include "instruments/uPXFileRec.h"
#include "instruments/uPXNumericDisp.h"
#include "instruments/uPXNumericOut.h"
#include "instruments/uPXXYChart.h"
#include "persistence/uFileLoader.h"
#include "plexato_version.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uChannelTable.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "sheets/uTabLeiste.h"
#include "shell/uMain.h"
#include "shell/uStatusMark.h"
#include "terminal/uCons.h"
#include "terminal/uStateMark.h"
#include "terminal/uTerm.h"
#include "terminal/uTermBox.h"
#include "uikit/IconButton.h"
#include "uikit/uLangStrings.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uSendAnim.h"
#include "uikit/uTabBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBlock>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the notifications the channel table gives it.
class TCountingReceiver : public TReceiver
{
public:
    // The destructor unsubscribes, so a receiver on the stack leaves the channel table when its
    // scope ends.
    ~TCountingReceiver() override { Unsubscribe(); }
    // Calculate is the numeric notification and DeliverText the text one. Each records the
    // channel, so a test can count the calls and check which channel fired.
    void Calculate(int channel) override { Numbers.push_back(channel); }
    void DeliverText(int channel) override { Texts.push_back(channel); }
    std::vector<int> Numbers;
    std::vector<int> Texts;
};

// A port that opens (or refuses to) without any device and records writes.
class TRecordingPort : public TPXPort
{
public:
    explicit TRecordingPort(bool opens = true) : Opens(opens) {}
    // Connected is set from Opens before the base class's Connect runs. With opens false, the
    // connect attempt fails.
    void Connect() override
    {
        Connected = Opens;
        TPXPort::Connect();
    }
    // Counts only the closing of an open port, so Closed tells how many real disconnects happened.
    // Repeated calls leave it unchanged.
    void Disconnect() override
    {
        if (Connected)
            ++Closed;
        Connected = false;
    }
    void Start() override {}
    // Keeps frames only while connected and reports whether it took them. A send while
    // disconnected therefore leaves Sent empty.
    bool Send(std::string_view frame) override
    {
        if (Connected)
            Sent.emplace_back(frame);
        return Connected;
    }
    bool Opens;
    int Closed = 0;
    std::vector<std::string> Sent;
};

// Colours are compared by exact RGB value. In the rows below, green goes with a delivered frame,
// red with a frame nobody was notified of, and yellow with a send that no port took.
const QColor Green(0x00, 0x80, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// Counts pixels whose RGB equals the colour exactly. rgb() reports alpha as opaque, so
// transparency plays no part, and pixels of any other shade count for nothing.
int CountColor(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    return n;
}

// Runs every indicator on the strip to its end, so that the next command
// starts on an empty strip.
void FinishIndicators(QWidget* strip)
{
    // Ticks each animation TAnim::Steps times, enough to carry it to its end.
    for (TAnim* anim : strip->findChildren<TAnim*>())
        for (int i = 0; i < TAnim::Steps; ++i)
            anim->Tick();
    // Handles pending deferred deletions, so an indicator that removed itself with deleteLater is
    // gone before the next count of TAnim children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsOnEditPageDisconnected();
    void ribbonFitsAtStartSize();
    void receiveSimulation_data();
    void receiveSimulation();
    void sendSimulation_data();
    void sendSimulation();
    void connectAndEnterEditDisconnects();
    void failedConnectShowsInterfacePage();
    void recorderFailureInTheStatusField();
    void addPortButtons_data();
    void addPortButtons();
    void pageSwitching_data();
    void pageSwitching();
    void compileStateCheckBox();
    void addMenuCreatesInstrument();
    void addMenuItemsOfIndicatorsAndControls_data();
    void addMenuItemsOfIndicatorsAndControls();
    void chartMenuCreatesXYChart();
    void newcomerBuildsAndRunsASheet();
    void languageSwitchRelabelsThePanel();
    void channelListSheetTabsAndBackground();
    void channelListBesideRunningSheet();
    void extrasMenu();
    void closingDisconnects();
    void terminalShowsTheChosenSerialLine();
    void consoleShowsChannel0();
    void screenshots();
    void versionAndHelp_data();
    void versionAndHelp();

private:
    void ClickTab(int page);
    TRecordingPort& AddPort(bool opens = true);

    // The form shared by all slots, made in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<TMainForm> Form;
};

void TestMainForm::initTestCase()
{
    QVERIFY(StartMainForm(Form));
}

void TestMainForm::init()
{
    // Every test assumes it starts on the edit page with empty strips, so it sees only the
    // indicator its own input produces.
    Form->ShowPage(PageEdit);
    FinishIndicators(Form->StripSimulateRecv);
    FinishIndicators(Form->StripSimulateSend);
}

void TestMainForm::cleanup()
{
    // Disconnects before RemoveAllPorts, so no port is removed while the connection is open.
    // Checking the box again restores the setting that compileStateCheckBox toggles.
    Form->Terminal().Disconnect();
    Form->ShowPage(PageEdit);
    TPXPort::RemoveAllPorts();
    Form->CheckBoxCompileState->setChecked(true);
}

void TestMainForm::cleanupTestCase()
{
    Form.reset();
}

void TestMainForm::ClickTab(int page)
{
    // Clicks the tab element itself, so the page changes the way it does for a user's click rather
    // than through ShowPage.
    QTest::mouseClick(Form->PageTabBar->Tabs[size_t(page)], Qt::LeftButton);
}

TRecordingPort& TestMainForm::AddPort(bool opens)
{
    // TPXPort::AddPort takes ownership and returns the stored port. The cast holds because the
    // object just added is a TRecordingPort.
    return static_cast<TRecordingPort&>(TPXPort::AddPort(std::make_unique<TRecordingPort>(opens)));
}

void TestMainForm::startsOnEditPageDisconnected()
{
    // Checks the state right after start. It relies on running first, before cleanup has removed
    // the default serial port; QtTest runs slots in declaration order.
    QCOMPARE(Form->ActivePage(), int(PageEdit));
    QCOMPARE(Form->PageArea->currentIndex(), int(PageEdit));
    QVERIFY(!Form->Terminal().IsConnected());
    QCOMPARE(Form->StatusShape->Text(), QString("Getrennt"));
    QCOMPARE(Form->StatusShape->Color(), DisconnectedMarkColor);
    QVERIFY(!Form->AliveMark->isVisible());
    QCOMPARE(Form->EditSimulateRecv->text(), QString("#1F10;"));
    QCOMPARE(Form->EditSimulateSend->text(), QString("#25STest;"));
    QCOMPARE(Form->font().family(), QString("DejaVu Sans"));
    QCOMPARE(Form->PanelRibbon->height(), TMainForm::RibbonHeight);
    QCOMPARE(Form->PanelWork->y(), TMainForm::RibbonHeight);
    QVERIFY(TRunSheet::Instance() && TRunSheet::Instance()->isVisible());
    QCOMPARE(MainProject().Terminal(), &Form->Terminal());
    QCOMPARE(PortDelivery().Table, &Form->Terminal());
    // One default serial port.
    QCOMPARE(TPXPort::PortCount(), 1);
    QVERIFY(dynamic_cast<TComPort*>(TPXPort::PortList().front().get()));
}

// Every command of every page lies inside the page, nothing overlaps and
// every caption fits its button, in German at the start size.
void TestMainForm::ribbonFitsAtStartSize()
{
    // Only each page's direct children are checked, since nested widgets have coordinates relative
    // to their parent. Every page is compared against the stacked area's size.
    for (int page = 0; page < Form->PageArea->count(); ++page) {
        QWidget* p = Form->PageArea->widget(page);
        const QSize area = Form->PageArea->size();
        std::vector<QWidget*> items;
        for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden() || w->width() <= 1)
                continue; // separators
            // right() and bottom() are the last pixel inside the widget, hence the strict
            // comparison with width and height.
            QVERIFY2(w->geometry().right() < area.width() && w->y() >= 0 &&
                         w->geometry().bottom() < area.height(),
                     qPrintable(QString("page %1: %2 at %3,%4 %5x%6")
                                    .arg(page)
                                    .arg(w->metaObject()->className())
                                    .arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height())));
            items.push_back(w);
        }
        // Checks each pair once. For example, 10 items give 45 intersection tests.
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                QVERIFY2(!items[i]->geometry().intersects(items[j]->geometry()),
                         qPrintable(QString("page %1: %2 overlaps %3")
                                        .arg(page)
                                        .arg(items[i]->metaObject()->className())
                                        .arg(items[j]->metaObject()->className())));
        for (TRibbonButton* b : p->findChildren<TRibbonButton*>()) {
            const int text = QFontMetrics(b->font()).horizontalAdvance(b->Caption());
            // The caption starts at TextLeft on left-aligned buttons and is centred on others.
            // Width 80 and text 60 give left 10, so the text ends at 70 and fits; text 90 gives
            // left -5, which fails.
            const int left = b->AlignHorz ? b->TextLeft : (b->width() - text) / 2;
            QVERIFY2(!b->Caption().isEmpty() && left >= 0 && left + text <= b->width(),
                     qPrintable(b->Caption()));
        }
    }
}

void TestMainForm::receiveSimulation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<int>("channel");
    // stored is the channel value after the input; -1 means untouched, because the test writes -1
    // first. notified counts the calls the receiver gets.
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("notified");
    QTest::addColumn<QColor>("indicator");

    QTest::newRow("Enter on #1F10;") << "#1F10;" << false << 1 << 10.0 << 1 << Green;
    QTest::newRow("button on #1F10;") << "#1F10;" << true << 1 << 10.0 << 1 << Green;
    // A leading slash stores the value but notifies nobody, and the indicator shows red.
    QTest::newRow("silent /#1F7;") << "/#1F7;" << false << 1 << 7.0 << 0 << Red;
    QTest::newRow("text before the frame") << "abc#5F1;" << false << 5 << 1.0 << 1 << Green;
    QTest::newRow("silent after text") << "x/#5F3;" << true << 5 << 3.0 << 0 << Red;
    // Channel 9 has no receiver, so the value is stored but nobody is notified.
    QTest::newRow("no listener on 9") << "#9F4;" << false << 9 << 4.0 << 0 << Red;
    // This frame is rejected, so the channel keeps its -1.
    QTest::newRow("rejected frame") << "#1F1,000.5;" << false << 1 << -1.0 << 0 << Red;
    QTest::newRow("no frame at all") << "hello" << true << 1 << -1.0 << 0 << Red;
    QTest::newRow("empty text") << "" << false << 1 << -1.0 << 0 << Red;
}

void TestMainForm::receiveSimulation()
{
    QFETCH(QString, text);
    QFETCH(bool, byButton);
    QFETCH(int, channel);
    QFETCH(double, stored);
    QFETCH(int, notified);
    QFETCH(QColor, indicator);

    TTerminal& table = Form->Terminal();
    TCountingReceiver receiver;
    table.AddReceiver(1, &receiver);
    table.AddReceiver(5, &receiver);
    // Receivers are registered for channels 1 and 5 only. The channel under test is reset to -1 so
    // that "not written" can be told from a written value.
    table.Kanal(channel).Value = -1.0;

    QLineEdit* edit = Form->EditSimulateRecv;
    edit->clear();
    // Typed key by key, as a user would; the Return key and the button must lead to the same
    // result.
    QTest::keyClicks(edit, text);
    if (byButton)
        QTest::mouseClick(Form->ButtonSimulateRecv, Qt::LeftButton);
    else
        QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(table.Kanal(channel).Value.load(), stored);
    QCOMPARE(int(receiver.Numbers.size()), notified);
    for (int n : receiver.Numbers)
        QCOMPARE(n, channel);

    const auto anims = Form->StripSimulateRecv->findChildren<TAnim*>();
    // Exactly one indicator is expected: init emptied the strip, so this one belongs to the input
    // just entered.
    QCOMPARE(anims.size(), 1);
    const QImage strip = Form->StripSimulateRecv->grab().toImage();
    // The strip must show the expected colour and neither of the other two.
    QVERIFY(CountColor(strip, indicator) > 0);
    for (const QColor& other : {Green, Yellow, Red})
        if (other != indicator)
            QCOMPARE(CountColor(strip, other), 0);
    // Puts back the default frame text that other tests rely on.
    edit->setText("#1F10;");
}

void TestMainForm::sendSimulation_data()
{
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<QColor>("indicator");

    QTest::newRow("disconnected") << false << true << Yellow;
    QTest::newRow("connected with a port") << true << true << Green;
    // Connecting succeeds without any port, yet the send goes nowhere and shows yellow, as in the
    // disconnected row.
    QTest::newRow("connected without ports") << true << false << Yellow;
}

void TestMainForm::sendSimulation()
{
    QFETCH(bool, connect);
    QFETCH(bool, withPort);
    QFETCH(QColor, indicator);

    // Without withPort there is no port at all, because cleanup removed every port.
    TRecordingPort* port = withPort ? &AddPort() : nullptr;
    if (connect) {
        Form->ShowPage(PageRun);
        QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
        QVERIFY(Form->Terminal().IsConnected());
    }
    // Return in the send field sends its unchanged default text "#25STest;".
    QTest::keyClick(Form->EditSimulateSend, Qt::Key_Return);

    if (port) {
        // A send while disconnected reaches no port, so Sent must stay empty.
        const std::vector<std::string> expected =
            connect ? std::vector<std::string>{"#25STest;"} : std::vector<std::string>{};
        QCOMPARE(port->Sent, expected);
    }
    const QImage strip = Form->StripSimulateSend->grab().toImage();
    QVERIFY(CountColor(strip, indicator) > 0);
    for (const QColor& other : {Green, Yellow, Red})
        if (other != indicator)
            QCOMPARE(CountColor(strip, other), 0);
}

void TestMainForm::connectAndEnterEditDisconnects()
{
    TRecordingPort& port = AddPort();
    ClickTab(PageRun);
    QCOMPARE(Form->ActivePage(), int(PageRun));
    QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
    QVERIFY(Form->Terminal().IsConnected());
    QVERIFY(port.Connected);
    QCOMPARE(Form->StatusShape->Text(), QString("Verbunden"));
    QCOMPARE(Form->StatusShape->Color(), ConnectedMarkColor);
    QVERIFY(Form->AliveMark->isVisible());

    // Going from Run to Edit must disconnect. The open port is closed exactly once, and the status
    // and alive mark return to disconnected.
    ClickTab(PageEdit);
    QCOMPARE(Form->ActivePage(), int(PageEdit));
    QVERIFY(!Form->Terminal().IsConnected());
    QVERIFY(!port.Connected);
    QCOMPARE(port.Closed, 1);
    QCOMPARE(Form->StatusShape->Text(), QString("Getrennt"));
    QCOMPARE(Form->StatusShape->Color(), DisconnectedMarkColor);
    QVERIFY(!Form->AliveMark->isVisible());
}

void TestMainForm::failedConnectShowsInterfacePage()
{
    // A port that refuses to open makes the connect fail. The form then switches to the interface
    // page, and the status stays disconnected.
    AddPort(false);
    ClickTab(PageRun);
    QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
    QVERIFY(!Form->Terminal().IsConnected());
    QCOMPARE(Form->ActivePage(), int(PageInterface));
    QCOMPARE(Form->PageArea->currentIndex(), int(PageInterface));
    QCOMPARE(Form->StatusShape->Text(), QString("Getrennt"));
}

// A recorder whose file cannot be opened says so in the status field, after
// the connection has shown its own state there; the next state clears it.
void TestMainForm::recorderFailureInTheStatusField()
{
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    // Clears the sheet first, so the recorder added next is the last instrument.
    sheet->ClearInstruments();
    AddPort();
    QTest::mouseClick(Form->ButtonInstExt, Qt::LeftButton);
    PlexatoTest::ClickMenuItem(Form->MenuInstExt, "Dateirekorder");
    auto* box = qobject_cast<TPXFileRec*>(sheet->Instruments().back());
    QVERIFY(box);
    box->Model().SetSource("#5");
    // On Linux, writes to /dev/full fail, so FileError is non-empty once the connection runs.
    box->Model().SetFileName("/dev/full");
    ClickTab(PageRun);
    QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
    QVERIFY(Form->Terminal().IsConnected());
    QVERIFY(!box->Model().FileError().isEmpty());
    // A short text fits the narrow field; the tool tip tells the rest.
    QTRY_COMPARE(Form->StatusShape->Text(), QString::fromUtf8("\u26A0 Dateifehler"));
    QCOMPARE(Form->StatusShape->toolTip(), "Rekorder: " + box->Model().FileError());
    // The texts a recorder may put there fit the field whole, in every
    // language.
    const QFontMetrics metrics(Form->StatusShape->StatusLabel->font());
    // Sets each language directly on the text table and measures the warning sign plus each
    // recorder text against the field width. German is restored afterwards.
    for (TLangCode lang : {TLangCode::De, TLangCode::En, TLangCode::Zh}) {
        TLangTexts::SetCurrent(lang);
        for (const QString& text : {PXText("upxfilerec.srecfileerror", "Dateifehler", "File error"),
                                    PXText("upxfilerec.sreclost", "Verluste", "Values lost")}) {
            const QString shown = QString::fromUtf8("\u26A0 ") + text;
            QVERIFY2(metrics.horizontalAdvance(shown) <= Form->StatusShape->width(),
                     qPrintable(shown));
        }
    }
    TLangTexts::SetCurrent(TLangCode::De);
    // The mark colour still says connected; only the text and the tool tip carry the error.
    QCOMPARE(Form->StatusShape->Color(), ConnectedMarkColor);
    PlexatoTest::SaveShot(Form->grab().toImage(), "filerec-status-field.png");
    ClickTab(PageEdit);
    // The disconnect on entering Edit writes the status again and empties the tool tip.
    QCOMPARE(Form->StatusShape->Text(), QString("Getrennt"));
    QVERIFY(Form->StatusShape->toolTip().isEmpty());
    PlexatoTest::SaveShot(Form->grab().toImage(), "filerec-edit-page-after.png");
    sheet->ClearInstruments();
}

void TestMainForm::addPortButtons_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("connected");
    QTest::newRow("serial") << true << false;
    QTest::newRow("udp") << false << false;
    QTest::newRow("serial while connected") << true << true;
    QTest::newRow("udp while connected") << false << true;
}

void TestMainForm::addPortButtons()
{
    QFETCH(bool, serial);
    QFETCH(bool, connected);
    // Starts from no ports. In the connected rows, one recording port is added and connected
    // first.
    TPXPort::RemoveAllPorts();
    if (connected) {
        AddPort();
        Form->Terminal().Connect();
        QVERIFY(Form->Terminal().IsConnected());
    }
    const int before = TPXPort::PortCount();
    Form->ShowPage(PageInterface);
    QTest::mouseClick(serial ? Form->BitBtnCom : Form->BitBtnUDP, Qt::LeftButton);
    // While connected, the add buttons add nothing. Otherwise exactly one port of the clicked type
    // is appended at the end of the list.
    QCOMPARE(TPXPort::PortCount(), before + (connected ? 0 : 1));
    if (!connected) {
        TPXPort* added = TPXPort::PortList().back().get();
        QCOMPARE(dynamic_cast<TComPort*>(added) != nullptr, serial);
        QCOMPARE(dynamic_cast<TUDPPort*>(added) != nullptr, !serial);
    }
}

void TestMainForm::pageSwitching_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("runWindow");
    // binds tells whether the switch runs the binding pass that drops unnamed receivers.
    // closesPanel tells whether the property panel ends up hidden.
    QTest::addColumn<bool>("binds");
    QTest::addColumn<bool>("closesPanel");

    QTest::newRow("edit to run") << int(PageEdit) << int(PageRun) << true << true << true;
    QTest::newRow("run to edit") << int(PageRun) << int(PageEdit) << true << false << false;
    QTest::newRow("edit to console") << int(PageEdit) << int(PageConsole) << false << true << true;
    QTest::newRow("edit to terminal")
        << int(PageEdit) << int(PageTerminal) << false << true << true;
    QTest::newRow("edit to interface")
        << int(PageEdit) << int(PageInterface) << false << false << true;
}

void TestMainForm::pageSwitching()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, runWindow);
    QFETCH(bool, binds);
    QFETCH(bool, closesPanel);

    Form->ShowPage(from);
    // A receiver that no formula names: the binding pass drops it.
    TCountingReceiver receiver;
    Form->Terminal().AddReceiver(42, &receiver);
    Form->PanelProperties->show();

    ClickTab(to);

    QCOMPARE(Form->ActivePage(), to);
    QCOMPARE(Form->PageArea->currentIndex(), to);
    TRunSheet* run = TRunSheet::Instance();
    QCOMPARE(run->isVisible(), runWindow);
    // Channel 42's trigger list still holds the receiver unless binding ran: 0 entries after
    // binding, 1 otherwise.
    QCOMPARE(Form->Terminal().Kanal(42).Triggerlist.Count(), binds ? 0 : 1);
    QCOMPARE(Form->PanelProperties->isVisible(), !closesPanel);
    if (to == PageRun) {
        QCOMPARE(run->Color(), RunSheetRunColor);
        QVERIFY(MainProject().FormulaStatesShown());
    }
    if (to == PageEdit) {
        QCOMPARE(run->Color(), RunSheetEditColor);
        QVERIFY(!MainProject().FormulaStatesShown());
    }
    // Hides the panel again, so no row leaves it open.
    Form->PanelProperties->hide();
}

void TestMainForm::compileStateCheckBox()
{
    ClickTab(PageRun);
    QVERIFY(MainProject().FormulaStatesShown());
    QTest::mouseClick(Form->CheckBoxCompileState, Qt::LeftButton);
    QVERIFY(!Form->CheckBoxCompileState->isChecked());
    // Unchecking writes the project setting and, on the Run page, hides the formula states at
    // once.
    QVERIFY(!MainProject().General.ShowCompileState);
    QVERIFY(!MainProject().FormulaStatesShown());
    QTest::mouseClick(Form->CheckBoxCompileState, Qt::LeftButton);
    QVERIFY(MainProject().General.ShowCompileState);
    QVERIFY(MainProject().FormulaStatesShown());

    // In edit mode the box stores the setting but shows no states.
    ClickTab(PageEdit);
    // Two clicks on the edit page return the box to checked. The setting follows, but the states
    // stay hidden outside Run.
    QTest::mouseClick(Form->CheckBoxCompileState, Qt::LeftButton);
    QTest::mouseClick(Form->CheckBoxCompileState, Qt::LeftButton);
    QVERIFY(MainProject().General.ShowCompileState);
    QVERIFY(!MainProject().FormulaStatesShown());
}

// The menu item makes a model of the kind on the current sheet, and the
// sheet its widget.
void TestMainForm::addMenuCreatesInstrument()
{
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    const size_t before = sheet->Instruments().size();

    QTest::mouseClick(Form->ButtonInstAD, Qt::LeftButton);
    QMenu* menu = Form->MenuInstAD;
    // The menu's appearance is polled for up to 2000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    const QList<QAction*> actions = menu->actions();
    // Four items are expected. The first two are checked by text, and the first is then clicked at
    // its centre.
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0]->text(), QString("Numerische Anzeige"));
    QCOMPARE(actions[1]->text(), QString("Numerische Ausgabe"));
    QVERIFY(actions[0]->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[0]).center());

    QCOMPARE(sheet->Instruments().size(), before + 1);
    QVERIFY(sheet->Instruments().back()->isVisible());
    sheet->ClearInstruments();
}

// The items of the kinds built since the menu was laid out switched on by
// themselves; each puts its kind on the current sheet.
void TestMainForm::addMenuItemsOfIndicatorsAndControls_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    QTest::newRow("bar graph") << "AD"
                               << "Balkenanzeige"
                               << "PXBarGraph";
    QTest::newRow("button") << "Switches"
                            << "Taster"
                            << "PXButton";
    QTest::newRow("switch bar") << "Switches"
                                << "Schaltleiste"
                                << "PXSwitch";
    QTest::newRow("LED") << "Opt"
                         << "LED-Anzeige"
                         << "PXLed";
    QTest::newRow("file recorder") << "Ext"
                                   << "Dateirekorder"
                                   << "PXFileRec";
    QTest::newRow("picture") << "Opt"
                             << "Bildanzeige"
                             << "PXPicture";
}

void TestMainForm::addMenuItemsOfIndicatorsAndControls()
{
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(QString, kind);
    // Maps the button name from the data column to the ribbon button and the menu it opens.
    const std::map<QString, std::pair<TRibbonButton*, QMenu*>> menus = {
        {"AD", {Form->ButtonInstAD, Form->MenuInstAD}},
        {"Switches", {Form->ButtonInstSwitches, Form->MenuInstSwitches}},
        {"Opt", {Form->ButtonInstOpt, Form->MenuInstOpt}},
        {"Ext", {Form->ButtonInstExt, Form->MenuInstExt}}};
    const auto [ribbonButton, menu] = menus.at(button);
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    const size_t before = sheet->Instruments().size();
    QTest::mouseClick(ribbonButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    // If no item matches, this loop checks nothing, and the size comparison afterwards fails.
    for (QAction* a : menu->actions())
        if (a->text() == item)
            QVERIFY(a->isEnabled());
    PlexatoTest::ClickMenuItem(menu, item);
    QCOMPARE(sheet->Instruments().size(), before + 1);
    // The new model's ClassTag names its kind, which shows that the item made the right
    // instrument.
    QCOMPARE(QString::fromStdString(sheet->Instruments().back()->Model().ClassTag), kind);
    QVERIFY(sheet->Instruments().back()->isVisible());
    sheet->ClearInstruments();
}

// The charts button's menu holds the XY chart; its item puts one on the
// current sheet.
void TestMainForm::chartMenuCreatesXYChart()
{
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    const size_t before = sheet->Instruments().size();
    QTest::mouseClick(Form->ButtonInstChart, Qt::LeftButton);
    PlexatoTest::ClickMenuItem(Form->MenuInstChart, "XY-Diagramm");
    QCOMPARE(sheet->Instruments().size(), before + 1);
    auto* chart = qobject_cast<TPXXYChart*>(sheet->Instruments().back());
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    // A new XY chart starts at 300 by 200.
    QCOMPARE(chart->size(), QSize(300, 200));
    sheet->ClearInstruments();
}

// The first steps of somebody new: add a display and an output from the
// menu, bind them with the property panel, move one, go to the Run page and
// feed a frame in.
void TestMainForm::newcomerBuildsAndRunsASheet()
{
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    sheet->ClearInstruments();

    // Opens the display menu and clicks the item at index. value() gives null past the end, and
    // the lambda then returns null. Otherwise the sheet's last instrument is taken as the new one.
    auto addFromMenu = [&](int index) -> TPXElement* {
        QTest::mouseClick(Form->ButtonInstAD, Qt::LeftButton);
        QMenu* menu = Form->MenuInstAD;
        // QTRY_VERIFY returns from the enclosing function on failure, which a pointer-returning
        // lambda cannot do. The macro therefore sits in an inner void lambda, and a failure
        // returns only from that lambda.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
        }();
        QAction* action = menu->actions().value(index);
        if (!action)
            return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return sheet->Instruments().empty() ? nullptr : sheet->Instruments().back();
    };
    // Selects an instrument by clicking on its picture in the edit layer.
    auto clickOn = [&](TPXElement* e) {
        // The edit layer's frame must be a TEditComp. A click at (10,10) inside it must select
        // this instrument alone.
        auto* image = dynamic_cast<TEditComp*>(e->EditFrame.get());
        QVERIFY(image);
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(Selection().size(), size_t(1));
        QCOMPARE(&Selection().front()->Instrument(), e);
    };
    // selectAll makes the typed text replace the old value, and Return commits it.
    auto typeInto = [](QLineEdit* edit, const QString& text) {
        QVERIFY(edit && edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // Template lambda: the null pointer argument only picks Row. It returns the first visible row
    // of that type in the panel and passes over hidden ones.
    auto visibleRow = [&]<class Row>(Row*) -> Row* {
        for (Row* row : Form->PanelProperties->findChildren<Row*>())
            if (row->isVisible())
                return row;
        return nullptr;
    };

    auto* display = qobject_cast<TPXNumericDisp*>(addFromMenu(0));
    QVERIFY(display);
    auto* output = qobject_cast<TPXNumericOut*>(addFromMenu(1));
    QVERIFY(output);
    QCOMPARE(sheet->Instruments().size(), size_t(2));

    clickOn(display);
    auto* input = visibleRow(static_cast<TEEEEingangUAuswahl*>(nullptr));
    QVERIFY(input);
    // Typing #5 into the input row sets the display's source.
    typeInto(input->Edit, "#5");
    QCOMPARE(display->Source(), QString("#5"));
    auto* position = visibleRow(static_cast<TEEEIntPaar*>(nullptr));
    QVERIFY(position);
    // Edit1 of the integer pair row is the x coordinate here, as the following comparison shows.
    typeInto(position->Edit1, "300");
    QCOMPARE(display->x(), 300);

    clickOn(output);
    auto* out = visibleRow(static_cast<TEEEAusgangUAuswahl*>(nullptr));
    QVERIFY(out);
    typeInto(out->Edit, "#7");
    QCOMPARE(output->Source(), QString("#7"));

    // A port gives the output's frame somewhere to go once connected.
    TRecordingPort& port = AddPort();
    ClickTab(PageRun);
    QVERIFY(!EditModeActive());
    QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
    QVERIFY(Form->Terminal().IsConnected());

    Form->EditSimulateRecv->clear();
    // The frame's "12,3" appears as 12.3 on the display, polled for up to 2000 ms.
    QTest::keyClicks(Form->EditSimulateRecv, "#5F12,3;");
    QTest::keyClick(Form->EditSimulateRecv, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(display->ValueLabel()->text(), QString("12.3"), 2000);

    output->Edit()->setText("4.5");
    QTest::keyClick(output->Edit(), Qt::Key_Return);
    // Entering 4.5 in the output sends exactly one frame on channel 7, "#7F4.5;".
    QCOMPARE(port.Sent, std::vector<std::string>{"#7F4.5;"});

    // Disconnects before the edit page, and clears the selection before the instruments are
    // removed.
    Form->Terminal().Disconnect();
    ClickTab(PageEdit);
    ClearSelection();
    sheet->ClearInstruments();
}

// The panel follows a language switch in place and keeps showing the
// instrument it showed, with its values.
void TestMainForm::languageSwitchRelabelsThePanel()
{
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    // Made directly on the sheet instead of through a menu, with its source set on the model.
    auto* display = new TPXNumericDisp(sheet);
    display->Model().SetSource("#5");
    Form->PropertyPanel().ShowListing(display->GetListing(Form->PropertyPanel()), display);
    TEEListing* listing = Form->PropertyPanel().ShownListing;
    QVERIFY(listing);
    // A copy of the row pointers, to show that reopening the panel reuses the same rows.
    const std::vector<TEEEintrag*> rows = listing->Rows;
    auto* title = qobject_cast<TEEETitel*>(rows.front());
    QVERIFY(title);
    auto* input = Form->PanelProperties->findChild<TEEEEingangUAuswahl*>();
    QVERIFY(input);
    QCOMPARE(title->Caption->text(), QString("Numerische Digitalanzeige"));

    // A switch closes the panel; the listing keeps its rows and shows the
    // new language when it is opened again.
    Form->SetLanguage("en");
    QVERIFY(!Form->PropertyPanel().PanelShown());
    Form->PropertyPanel().ShowListing(display->GetListing(Form->PropertyPanel()), display);
    QCOMPARE(Form->PropertyPanel().ShownListing, listing);
    QCOMPARE(listing->Rows, rows);
    QCOMPARE(title->Caption->text(), QString("Numeric Display"));
    QCOMPARE(input->Label->text(), QString("Input"));
    // The typed source "#5" is kept while its label is translated.
    QCOMPARE(input->Edit->text(), QString("#5"));

    // Switching back with the panel closed still relabels the rows, with no reopening.
    Form->SetLanguage("de");
    QCOMPARE(title->Caption->text(), QString("Numerische Digitalanzeige"));
    QCOMPARE(input->Label->text(), QString("Eingang"));
    Form->PropertyPanel().ClosePanel();
    sheet->ClearInstruments();
}

void TestMainForm::channelListSheetTabsAndBackground()
{
    // The run sheet's tab bar is expected to be a TTabLeiste; its edit flag follows the page.
    auto* tabs = dynamic_cast<TTabLeiste*>(TRunSheet::Instance()->TabBar());
    QVERIFY(tabs);
    QVERIFY(tabs->EditFlag());
    QVERIFY(tabs->isVisible());

    QVERIFY(Form->ButtonKanalliste->isEnabled());
    QTest::mouseClick(Form->ButtonKanalliste, Qt::LeftButton);
    QVERIFY(Form->PanelChannelArea->isVisible());
    QStringList headings;
    // Collects the visible channel-table headings and sorts them, so the check does not depend on
    // widget order.
    for (QWidget* w : Form->PanelChannelArea->findChildren<QWidget*>())
        if (auto* title = dynamic_cast<TChTitel*>(w); title && title->isVisible())
            headings << title->LblTitel->text();
    headings.sort();
    QCOMPARE(headings, (QStringList{"Verwendete Ausgangskanäle", "Verwendete Eingangskanäle"}));
    ClickTab(PageRun); // every page switch hides it
    QVERIFY(!Form->PanelChannelArea->isVisible());
    QVERIFY(!tabs->EditFlag());
    ClickTab(PageEdit);
    QVERIFY(tabs->EditFlag());

    QTest::mouseClick(Form->ButtonKanalliste, Qt::LeftButton);
    QVERIFY(Form->ButtonHintergrund->isEnabled());
    // The background button closes the channel list and shows the current sheet's own properties
    // in the panel.
    QTest::mouseClick(Form->ButtonHintergrund, Qt::LeftButton);
    QVERIFY(!Form->PanelChannelArea->isVisible());
    QVERIFY(Form->PropertyPanel().PanelShown());
    QCOMPARE(Form->PropertyPanel().CurrentObject.data(), static_cast<QObject*>(CurrentSheet()));

    // A picture that cannot be read is told in the status field; the sheet
    // keeps its colour.
    TSheetModel& sheet = CurrentSheet()->Model();
    // A file name in the temporary directory that is expected not to exist.
    sheet.SetPicFile(QDir::temp().filePath("plexato-no-such-picture.png"));
    QVERIFY(Form->StatusShape->Text().contains("plexato-no-such-picture.png"));
    sheet.ResetBackground();
    Form->PropertyPanel().ClosePanel();
}

// The run page is the one that stays connected, so the channel list with its
// live figures can be shown there; the choice holds across page switches.
void TestMainForm::channelListBesideRunningSheet()
{
    ClickTab(PageRun);
    QVERIFY(!Form->PanelChannelArea->isVisible());
    QCOMPARE(Form->CheckBoxRunChannelList->text(), QString("Kanalliste"));
    QTest::mouseClick(Form->CheckBoxRunChannelList, Qt::LeftButton);
    QVERIFY(Form->CheckBoxRunChannelList->isChecked());
    QVERIFY(Form->PanelChannelArea->isVisible());

    // Another page hides the list, but the checked box brings it back on returning to Run.
    ClickTab(PageTerminal);
    QVERIFY(!Form->PanelChannelArea->isVisible());
    ClickTab(PageRun);
    QVERIFY(Form->PanelChannelArea->isVisible());

    QTest::mouseClick(Form->CheckBoxRunChannelList, Qt::LeftButton);
    QVERIFY(!Form->PanelChannelArea->isVisible());
    // After unchecking, a trip through Edit does not bring the list back.
    ClickTab(PageEdit);
    ClickTab(PageRun);
    QVERIFY(!Form->PanelChannelArea->isVisible());
}

void TestMainForm::extrasMenu()
{
    QTest::mouseClick(Form->IconButtonExtras, Qt::LeftButton);
    QMenu* menu = Form->MenuExtras;
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    const QList<QAction*> items = menu->actions();
    // Two entries: the language submenu and the about item.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QString("Sprache"));
    QCOMPARE(items[1]->text(), QString::fromUtf8("Über Plexato"));
    QVERIFY(items[0]->menu());
    QStringList languages;
    for (QAction* a : items[0]->menu()->actions())
        languages << a->text();
    QCOMPARE(languages, QStringList({"Deutsch", "English", QString::fromUtf8("中文")}));
    // The menu opens below the button.
    const QPoint below =
        Form->IconButtonExtras->mapToGlobal(QPoint(0, Form->IconButtonExtras->height()));
    // Only the vertical position is compared: the menu's top must equal the button's bottom edge
    // in screen coordinates.
    QCOMPARE(menu->pos().y(), below.y());
    menu->hide();
}

void TestMainForm::closingDisconnects()
{
    TRecordingPort& port = AddPort();
    ClickTab(PageRun);
    QTest::mouseClick(Form->ButtonConnect, Qt::LeftButton);
    QVERIFY(port.Connected);
    // close() returns true when the close is accepted. Closing must disconnect and close the port
    // exactly once. The form is shown again afterwards because later tests use it.
    QVERIFY(Form->close());
    QVERIFY(!Form->Terminal().IsConnected());
    QVERIFY(!port.Connected);
    QCOMPARE(port.Closed, 1);
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
}

// A device on a pseudo-terminal sends through a real serial port: its receive
// thread feeds the terminal, the connection loop moves the bytes and frames
// to the terminal page, and channel 0 text reaches the console.
void TestMainForm::terminalShowsTheChosenSerialLine()
{
    int master = -1, slave = -1;
    char name[128] = {};
    // openpty gives a master and slave pair, and name receives the slave's path, which the serial
    // port later opens by name. The test's own slave descriptor is closed at once.
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    // A recording port comes first, so the serial line is index 1 and the combo box lists two
    // ports.
    TPXPort::AddPort(std::make_unique<TRecordingPort>());
    auto serial = std::make_unique<TComPort>();
    serial->PortName = name;
    TPXPort::AddPort(std::move(serial));

    ClickTab(PageTerminal);
    QVERIFY(Form->TerminalSheet->isVisible());
    QCOMPARE(Form->ComboBoxTermPort->count(), 2);
    QCOMPARE(Form->TermMark->Outline(), Form->Term().Active() ? MarkWaitingColor : MarkOffColor);
    // Clicks at x 8, mid-height, and only when unchecked, so the click always switches the
    // terminal on.
    if (!Form->CheckBoxTermActive->isChecked())
        QTest::mouseClick(Form->CheckBoxTermActive, Qt::LeftButton, {},
                          QPoint(8, Form->CheckBoxTermActive->height() / 2));
    QVERIFY(Form->Term().Active());
    Form->ComboBoxTermPort->setFocus();
    // Down on the focused combo box moves the selection from port 0 to port 1, the serial line.
    QTest::keyClick(Form->ComboBoxTermPort, Qt::Key_Down);
    QCOMPARE(Form->Term().SelectedPort(), 1);
    // Polled until the chosen port carries the terminal flag.
    QTRY_VERIFY(TPXPort::PortList()[1]->IsTerminalPort);
    // The console must be active for channel 0 text to count as handled.
    Form->Cons().SetActive(true);

    QTest::mouseClick(Form->ButtonConnect3, Qt::LeftButton);
    QVERIFY(Form->Terminal().IsConnected());
    QCOMPARE(Form->TermMark->Outline(), MarkLiveColor);
    // Bytes written to the master arrive at the serial port as from a device: a line "A" with CR
    // LF, a channel 5 number frame and a channel 0 text frame. "\\n" is two characters, a
    // backslash and n.
    const QByteArray sent = "A\r\n#5F1;#0SHallo\\n;";
    QCOMPARE(::write(master, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));

    TTermBox& box = *Form->TerminalSheet->Display();
    // Every byte gets one cell with its code unchanged, control characters included.
    QTRY_COMPARE(box.CharCount(), int(sent.size()));
    for (int i = 0; i < box.CharCount(); ++i)
        QCOMPARE(box.Cell(i).Code, std::uint8_t(sent[i]));
    // Cell 1 holds the carriage return, which the box shows as a symbol.
    QVERIFY(box.Cell(1).IsSymbol);
    QCOMPARE(int(box.Cell(1).Symbol), 0x240D);
    QAbstractItemModel* list = Form->TerminalSheet->CommandList()->model();
    // Two frames give two rows numbered from 1; the text before the first '#' makes no row.
    QTRY_COMPARE(list->rowCount(), 2);
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("1 | '#5F1;'"));
    // An empty second column means nothing on channel 5 took the frame.
    QCOMPARE(list->index(0, 1).data().toString(), QString());
    // The console took the channel 0 text: it counts as handled.
    QCOMPARE(list->index(1, 0).data().toString(), QStringLiteral("2 | '#0SHallo\\n;'"));
    QCOMPARE(list->index(1, 1).data().toString(), QStringLiteral("x"));
    // The console shows the text after a leading space.
    QTRY_COMPARE(Form->ConsoleSheet->Memo1->document()->firstBlock().text(),
                 QStringLiteral(" Hallo"));
    QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
    Form->grab().save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/main-terminal-live.png"));

    // Clear empties both the byte view and the command list.
    QTest::mouseClick(Form->ButtonClear, Qt::LeftButton);
    QCOMPARE(box.CharCount(), 0);
    QCOMPARE(list->rowCount(), 0);
    // Disconnecting turns the mark back to waiting, and unchecking the box turns it off. After
    // that, no port keeps the terminal flag.
    QTest::mouseClick(Form->ButtonDisconnect3, Qt::LeftButton);
    QCOMPARE(Form->TermMark->Outline(), MarkWaitingColor);
    QTest::mouseClick(Form->CheckBoxTermActive, Qt::LeftButton, {},
                      QPoint(8, Form->CheckBoxTermActive->height() / 2));
    QCOMPARE(Form->TermMark->Outline(), MarkOffColor);
    for (const auto& port : TPXPort::PortList())
        QVERIFY(!port->IsTerminalPort);
    Form->Cons().SetActive(false);
    ::close(master);
}

// The receive simulation decodes a channel 0 frame; while connected the
// connection loop shows it on the console page.
void TestMainForm::consoleShowsChannel0()
{
    // A port, so the connect button can connect.
    AddPort();
    ClickTab(PageConsole);
    QVERIFY(Form->ConsoleSheet->isVisible());
    QCOMPARE(Form->ConsMark->Outline(), MarkOffColor);
    QTest::mouseClick(Form->CheckBoxConsActive, Qt::LeftButton, {},
                      QPoint(8, Form->CheckBoxConsActive->height() / 2));
    QVERIFY(Form->Cons().Active());
    QCOMPARE(Form->ConsMark->Outline(), MarkWaitingColor);
    // Clears old console text, so the block counts below start from empty.
    QTest::mouseClick(Form->ButtonClear1, Qt::LeftButton);
    QTest::mouseClick(Form->ButtonConnect2, Qt::LeftButton);
    QCOMPARE(Form->ConsMark->Outline(), MarkLiveColor);
    // The recording mark stays off; only showing is switched on.
    QCOMPARE(Form->ConsRecMark->Outline(), MarkOffColor);

    ClickTab(PageRun);
    QVERIFY(Form->Terminal().IsConnected());
    // The "\n" inside the frame splits the text into two lines, " Eins" with a leading space and
    // "Zwei".
    Form->EditSimulateRecv->setText(QStringLiteral("#0SEins\\nZwei;"));
    QTest::keyClick(Form->EditSimulateRecv, Qt::Key_Return);
    ClickTab(PageConsole);
    QPlainTextEdit* memo = Form->ConsoleSheet->Memo1;
    QTRY_COMPARE(memo->document()->blockCount(), 2);
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral(" Eins"));
    QCOMPARE(memo->document()->lastBlock().text(), QStringLiteral("Zwei"));
    Form->grab().save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/main-console-live.png"));

    QTest::mouseClick(Form->CheckBoxConsActive, Qt::LeftButton, {},
                      QPoint(8, Form->CheckBoxConsActive->height() / 2));
    QCOMPARE(Form->ConsMark->Outline(), MarkOffColor);
    // Neither showing nor recording: channel 0 is not handled.
    QVERIFY(!Form->Terminal().DecodeFrame("#0SDrei;", nullptr, true));
    // Puts back the default frame text.
    Form->EditSimulateRecv->setText(QStringLiteral("#1F10;"));
}

void TestMainForm::screenshots()
{
    const QString dir = QStringLiteral(PLEXATO_BINARY_DIR "/shots");
    QVERIFY(QDir().mkpath(dir));
    // Names indexed by page number, from run at 0 to interface at 4, matching the tab indices
    // ClickTab uses.
    const char* names[] = {"run", "edit", "console", "terminal", "interface"};
    for (int page = 0; page < 5; ++page) {
        ClickTab(page);
        const QImage shot = Form->grab().toImage();
        QCOMPARE(shot.size(), Form->size());
        QVERIFY(shot.save(QString("%1/main-%2-%3.png").arg(dir).arg(page).arg(names[page])));
    }

    // Edit mode with a gauge selected: its ring and its listing in the panel.
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    // Placed at 40,40 on the current sheet. A click at (20,20) in its edit frame selects it and
    // opens its listing.
    TPXElement* gauge = new TPXAnalogDisp(sheet);
    gauge->Model().SetLeft(40);
    gauge->Model().SetTop(40);
    ClickTab(PageEdit);
    auto* image = dynamic_cast<TEditComp*>(gauge->EditFrame.get());
    QVERIFY(image);
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(20, 20));
    // Equality shows that the panel shows the gauge's own listing.
    QCOMPARE(Form->PropertyPanel().ShownListing, gauge->GetListing(Form->PropertyPanel()));
    QVERIFY(Form->PropertyPanel().PanelShown());
    QVERIFY(Form->grab().toImage().save(dir + "/main-edit-gauge.png"));
    ClearSelection();
    Form->PropertyPanel().ClosePanel();
    sheet->ClearInstruments();

    // The page tabs grow with the window; the status field and the Extras
    // button keep to the right edge.
    const QSize start = Form->size();
    // At 1280x640 the tab bar starts at x 120 and is 1280-255 = 1025 wide. The status field starts
    // 130 from the right edge at x 1150 and is 100 wide. The extras button ends on the last
    // column, 1279. The work panel starts at y 120 and takes 640-120 = 520 rows.
    Form->resize(1280, 640);
    ClickTab(PageRun);
    QCOMPARE(Form->PageTabBar->geometry(), QRect(120, 0, 1280 - 255, 30));
    QCOMPARE(Form->StatusShape->geometry(), QRect(1280 - 130, 4, 100, 22));
    QCOMPARE(Form->IconButtonExtras->geometry().right(), 1279);
    QCOMPARE(Form->PanelWork->geometry(), QRect(0, 120, 1280, 640 - 120));
    QVERIFY(Form->grab().toImage().save(dir + "/main-wide-run.png"));
    // Restores the start size for the tests that follow.
    Form->resize(start);
}

void TestMainForm::versionAndHelp_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("version") << "--version";
    QTest::newRow("help") << "--help";
}

// Both answer without a display and without opening a window.
void TestMainForm::versionAndHelp()
{
    QFETCH(QString, option);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // With these three variables removed, no display platform is configured. The options must
    // print and exit with code 0 within 10 seconds.
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PLEXATO_BINARY_DIR "/src/app/plexato"), {option});
    QVERIFY2(program.waitForFinished(10000), qPrintable(program.errorString()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    // The first line is the name, a space, the version and a newline. --version prints only that
    // line, while --help prints more lines, including a mention of --version.
    QVERIFY2(out.startsWith(QStringLiteral(PLEXATO_NAME " " PLEXATO_VERSION "\n")),
             qPrintable(out));
    if (option == "--help")
        QVERIFY(out.contains("--version"));
    else
        QCOMPARE(out.count('\n'), 1);
}

PLEXATO_TEST_CLASS(TestMainForm)
#include "tst_uMain.moc"
