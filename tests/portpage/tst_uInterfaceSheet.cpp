/*
 * Drives TInterfaceSheet as a user would, clicking through its window and typing keys, and checks
 * the result on the port boxes, the settings notebook, the filter bound edits, the status strips
 * and the device list. Port state lives in the global TPXPort list, and TPortBox keeps its own
 * global box list, marked box and selected box. So init empties the port list before building a
 * fresh sheet, and cleanup empties it again. The sheet's connected query and device lister read
 * the fixture's Connected and Devices fields, so a test can change what the page sees between
 * steps.
 */
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "portpage/uInterfaceSheet.h"
#include "portpage/uPortBox.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "uikit/uFramePanel.h"
#include "uikit/uLangStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Splits a 0xRRGGBB value into its channels; e.g. 0xC4DEE1 gives red 0xC4, green 0xDE and blue
// 0xE1.
QColor Rgb(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Colours of an unmarked box, a marked box and the green and red status strips, as compared
// against grabbed pixels.
const QColor BoxGrey = Rgb(0xDEDEDE);
const QColor BoxMarked = Rgb(0xC4DEE1);
const QColor MarkGreen = Rgb(0x008000);
const QColor MarkRed = Rgb(0xFF0000);

// The downcast assumes AddPort hands back the port it was just given.
TComPort& AddCom()
{
    return static_cast<TComPort&>(TPXPort::AddPort(std::make_unique<TComPort>()));
}

TUDPPort& AddUDP()
{
    return static_cast<TUDPPort&>(TPXPort::AddPort(std::make_unique<TUDPPort>()));
}

// Adds ports by letters: C serial, U UDP.
void AddPorts(const QString& kinds)
{
    // Any letter other than 'C' adds a UDP port, and an empty string adds none; the casts only
    // give both arms of the conditional the type void.
    for (QChar k : kinds)
        k == 'C' ? static_cast<void>(AddCom()) : static_cast<void>(AddUDP());
}

// Renders the widget and reads one pixel, so the colour is what painting produced, not a style
// setting; the point is in the widget's own coordinates.
QColor PixelOf(QWidget* w, QPoint at)
{
    return QColor(w->grab().toImage().pixel(at));
}

} // namespace

class TestInterfaceSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxLayout_data();
    void boxLayout();
    void boxTexts();
    void clickSelects_data();
    void clickSelects();
    void clickAnotherBox();
    void clickWhileConnected();
    void backgroundClick();
    void deleteMarked_data();
    void deleteMarked();
    void serialSettings_data();
    void serialSettings();
    void serialSettingsShown_data();
    void serialSettingsShown();
    void udpSettings_data();
    void udpSettings();
    void filterCheckBox_data();
    void filterCheckBox();
    void boundEdits_data();
    void boundEdits();
    void statusMarkPixels_data();
    void statusMarkPixels();
    void connectionTestMarks();
    void noRemovalDuringConnectionTest();
    void deviceList_data();
    void deviceList();
    void deviceListNamesStableLinks();
    void waitingForDevice();
    void languageSwitch();
    void removeAllPorts();
    void pageAndPortsApart();

private:
    // Boxes are indexed in TPortBox::Boxes order, which the tests expect to match the port list
    // order.
    TPortBox* Box(int i) const { return TPortBox::Boxes().at(i); }
    // A click at a point of a widget of the page, through the window as a
    // user's click would come, so the page decides which widget gets it.
    void ClickAt(QWidget* w, QPoint local) const;
    // Selects a box by clicking a point inside its 55-pixel height.
    void Select(int i) const { ClickAt(Box(i), {150, 45}); }
    // Types into a line edit that has the focus, replacing its text.
    static void Retype(QWidget* target, const QString& text);
    // Saves a grab of the whole sheet as interface_<name>.png in the shots folder of the build
    // directory, for viewing by eye; the test fails if saving fails.
    void SaveShot(const char* name) const;

    // Rebuilt by init for every test function, while the global port list outlives it.
    std::unique_ptr<TInterfaceSheet> Sheet;
    // Answer of the sheet's connected query; a test sets it to true to act as if a connection were
    // open.
    bool Connected = false;
    // Device names the sheet's lister returns; deviceList replaces them before pressing refresh.
    std::vector<std::string> Devices;
};

void TestInterfaceSheet::init()
{
    // Ports left over from a previous test are removed first, because a sheet built after ports
    // exist gives them boxes (see pageAndPortsApart).
    TPXPort::RemoveAllPorts();
    Connected = false;
    Devices = {"/dev/ttyS0", "/dev/ttyUSB0"};
    Sheet = std::make_unique<TInterfaceSheet>();
    // Both lambdas capture this, so the sheet must not outlive the fixture; cleanup resets it.
    Sheet->SetConnectedQuery([this] { return Connected; });
    Sheet->DeviceLister = [this] {
        return Devices;
    };
    Sheet->resize(900, 480);
    Sheet->show();
    Sheet->activateWindow();
    // Clicks are sent to the window handle, so the window must be active before any test sends
    // one.
    QVERIFY(QTest::qWaitForWindowActive(Sheet.get()));
}

void TestInterfaceSheet::cleanup()
{
    // German is restored because other tests compare German texts, and a test that switches to
    // English and then fails would otherwise leave English current.
    TPXPort::RemoveAllPorts();
    Sheet.reset();
    TLangTexts::SetCurrent(TLangCode::De);
}

void TestInterfaceSheet::ClickAt(QWidget* w, QPoint local) const
{
    // Maps the point into sheet coordinates and clicks the window there, so hit testing, focus
    // changes and event filters run as for a real click, instead of the event going straight to w.
    QTest::mouseClick(Sheet->windowHandle(), Qt::LeftButton, {}, w->mapTo(Sheet.get(), local));
}

void TestInterfaceSheet::Retype(QWidget* target, const QString& text)
{
    // Ctrl+A selects the whole text, Backspace removes it, and the new text is typed key by key,
    // so validators and edit handlers see each keystroke.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, text);
}

void TestInterfaceSheet::SaveShot(const char* name) const
{
    // mkpath also succeeds when the folder already exists, so repeated shots share one folder.
    const QString dir = QStringLiteral(PLEXATO_BINARY_DIR) + "/shots";
    QDir().mkpath(dir);
    QVERIFY(Sheet->grab().save(dir + "/interface_" + name + ".png"));
}

// --- Boxes ---

void TestInterfaceSheet::boxLayout_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<int>("outline");
    // Boxes are 55 high and stacked 56 apart from y = 1, and the frame ends one pixel below the
    // last box. E.g. with two boxes the last one spans 57 to 111, giving a frame height of 113;
    // with no box it is 1.
    QTest::newRow("no port") << "" << QList<int>{} << 1;
    QTest::newRow("serial and UDP") << "CU" << QList<int>{1, 57} << 113;
    QTest::newRow("two serial, one UDP") << "CCU" << QList<int>{1, 57, 113} << 169;
    QTest::newRow("four UDP") << "UUUU" << QList<int>{1, 57, 113, 169} << 225;
}

void TestInterfaceSheet::boxLayout()
{
    QFETCH(QString, kinds);
    QFETCH(QList<int>, tops);
    QFETCH(int, outline);
    AddPorts(kinds);
    // One box per port, created as ports are added.
    QCOMPARE(TPortBox::Boxes().size(), tops.size());
    // Box width is taken from the scroll area's viewport, minus a pixel on each side.
    const int areaWidth = Sheet->ScrollBoxPB->viewport()->width();
    for (int i = 0; i < tops.size(); ++i) {
        QCOMPARE(Box(i)->Port(), TPXPort::PortList()[i].get());
        QCOMPARE(Box(i)->Kind(), kinds[i] == 'C' ? TPortBox::KindCom : TPortBox::KindUDP);
        // Each box starts at x = 1 and leaves one pixel on the right, matching the one-pixel
        // margin at the top.
        QCOMPARE(Box(i)->geometry(), QRect(1, tops[i], areaWidth - 2, 55));
    }
    QCOMPARE(Sheet->Frame->height(), outline);
    // The outline is drawn where the boxes leave it free.
    if (!tops.isEmpty())
        QCOMPARE(PixelOf(Sheet->BoxArea, {0, 20}), QColor(0x9F, 0x9F, 0x9F));
}

void TestInterfaceSheet::boxTexts()
{
    // The expected texts pin down the defaults of new ports: a serial port on COM5 at 115200, and
    // a UDP port with the loopback addresses on 15005.
    TComPort& com = AddCom();
    TUDPPort& udp = AddUDP();
    QCOMPARE(Box(0)->Title->text(), QString("Serielle Schnittstelle"));
    // The description joins fields with " | " and ends with " |".
    QCOMPARE(Box(0)->Description->text(), QString("COM5 | 115200 |"));
    QCOMPARE(Box(0)->FilterText->text(), QString());
    QCOMPARE(Box(1)->Title->text(), QString("IP/UDP Socket"));
    QCOMPARE(Box(1)->Description->text(), QString("127.0.0.1 /15005 | 127.0.0.2 /15005 |"));
    // The kind pictures differ and sit in the boxes.
    QVERIFY(TPortBox::KindPicture(TPortBox::KindCom) != TPortBox::KindPicture(TPortBox::KindUDP));
    QCOMPARE(Box(0)->Icon->geometry(), QRect(5, 20, 44, 12));
    SaveShot("two_ports");

    // The port fields are set directly, bypassing the page, and PageShown is the call that brings
    // the box texts up to date here.
    com.PortName = "/dev/ttyUSB1";
    com.BaudRate = 9600;
    udp.filterActive = true;
    udp.FilterLow = 100;
    udp.FilterHigh = 200;
    Sheet->PageShown();
    QCOMPARE(Box(0)->Description->text(), QString("/dev/ttyUSB1 | 9600 |"));
    // With the filter active, FilterText shows the low and high bounds joined by " - ".
    QCOMPARE(Box(1)->FilterText->text(), QString("100 - 200"));
    QCOMPARE(Box(1)->FilterText->geometry(), QRect(200, 5, 140, 18));
}

void TestInterfaceSheet::clickSelects_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("part");
    // Each row clicks a different part of the box, and every part must select the box, so no child
    // may keep the click to itself.
    QTest::newRow("serial body") << "C"
                                 << "body";
    QTest::newRow("serial icon") << "C"
                                 << "icon";
    QTest::newRow("serial title") << "C"
                                  << "title";
    QTest::newRow("UDP description") << "U"
                                     << "description";
    QTest::newRow("UDP status strip") << "U"
                                      << "strip";
}

void TestInterfaceSheet::clickSelects()
{
    QFETCH(QString, kinds);
    QFETCH(QString, part);
    AddPorts(kinds);
    TPortBox* box = Box(0);
    TPXPort::ShowStatus(*box->Port(), true); // the strip is a part only when shown
    QSignalSpy marks(Sheet.get(), &TInterfaceSheet::MarkChanged);
    QWidget* target = part == "icon"          ? static_cast<QWidget*>(box->Icon)
                      : part == "title"       ? box->Title
                      : part == "description" ? box->Description
                      : part == "strip"       ? static_cast<QWidget*>(box->StatusMark)
                                              : box;
    // The body is clicked at (300, 45), taken to be clear of the children, and each child is
    // clicked near its top-left corner.
    ClickAt(target, part == "body" ? QPoint(300, 45) : QPoint(2, 2));

    // While not connected, one click both marks and selects the box; clickWhileConnected shows the
    // two can differ.
    QCOMPARE(TPortBox::Marked(), box);
    QCOMPARE(TPortBox::Selected(), box);
    QVERIFY(box->hasFocus());
    // Selection shows the settings notebook on the page for the box's kind.
    QVERIFY(Sheet->Notebook1->isVisible());
    QCOMPARE(Sheet->Notebook1->currentWidget(),
             kinds == "C" ? Sheet->PageComPort : Sheet->PageUDPPort);
    // (30, 50) lies near the box's bottom edge, below the icon, so it shows the box background.
    QCOMPARE(PixelOf(box, {30, 50}), BoxMarked);
    // MarkChanged fires exactly once, with true, when a box becomes marked.
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.at(0).at(0).toBool(), true);
}

void TestInterfaceSheet::clickAnotherBox()
{
    AddPorts("CU");
    TPXPort& com = *TPXPort::PortList()[0];
    com.filterActive = true;
    com.FilterLow = 100;
    com.FilterHigh = 200;
    // The serial port gets a red (failed) strip and the UDP port a green one, so the screenshots
    // show both.
    TPXPort::ShowStatus(com, false);
    TPXPort::ShowStatus(*TPXPort::PortList()[1], true);
    Sheet->PageShown();
    Select(0);
    SaveShot("serial_settings");
    Select(1);
    SaveShot("udp_settings");
    // Selecting box 1 returns box 0 to the unmarked grey.
    QCOMPARE(PixelOf(Box(0), {30, 50}), BoxGrey);
    QCOMPARE(PixelOf(Box(1), {30, 50}), BoxMarked);
    QCOMPARE(TPortBox::Selected(), Box(1));
    QCOMPARE(Sheet->Notebook1->currentWidget(), Sheet->PageUDPPort);
    // The notebook keeps the fixed SettingsWidth whichever page it shows.
    QCOMPARE(Sheet->Notebook1->width(), TInterfaceSheet::SettingsWidth);
    // The serial page carries the device list beside its settings.
    Select(0);
    QCOMPARE(Sheet->Notebook1->currentWidget(), Sheet->PageComPort);
    QVERIFY(Sheet->Memo1->isVisible());
    // The device list panel is kept as tall as the serial settings panel beside it.
    QCOMPARE(Sheet->PanelCOMList->height(), Sheet->PanelCOM->height());
}

void TestInterfaceSheet::clickWhileConnected()
{
    AddPorts("CU");
    // With a connection open, a click still marks the box, but it selects nothing and leaves the
    // settings notebook hidden.
    Connected = true;
    Select(1);
    QCOMPARE(TPortBox::Marked(), Box(1));
    QCOMPARE(PixelOf(Box(1), {30, 50}), BoxMarked);
    QCOMPARE(TPortBox::Selected(), nullptr);
    QVERIFY(!Sheet->Notebook1->isVisible());
    // Nor can the marked port be removed while connected.
    QTest::keyClick(Box(1), Qt::Key_Delete);
    QVERIFY(!Sheet->DeleteMarked());
    QCOMPARE(TPXPort::PortCount(), 2);
    QCOMPARE(TPortBox::Boxes().size(), 2);
}

void TestInterfaceSheet::backgroundClick()
{
    AddPorts("CU");
    Select(0);
    // The spy starts after the first selection, so it counts only the unmarking.
    QSignalSpy marks(Sheet.get(), &TInterfaceSheet::MarkChanged);
    ClickAt(Sheet->BoxArea, {100, 300}); // below the last box
    // A click on the empty area unmarks the box, hides the notebook and emits a single
    // MarkChanged(false).
    QCOMPARE(TPortBox::Marked(), nullptr);
    QVERIFY(!Sheet->Notebook1->isVisible());
    QCOMPARE(PixelOf(Box(0), {30, 50}), BoxGrey);
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.at(0).at(0).toBool(), false);
}

void TestInterfaceSheet::deleteMarked_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("marked");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("outline");
    // left lists the kinds of the ports that remain, and outline is the frame height afterwards,
    // following the 56-pixels-per-box rule from boxLayout.
    QTest::newRow("first by Delete key") << "CU" << 0 << true << "U" << 57;
    QTest::newRow("last by remove command") << "CU" << 1 << false << "C" << 57;
    QTest::newRow("middle by Delete key") << "CUC" << 1 << true << "CC" << 113;
    QTest::newRow("only box") << "U" << 0 << false << "" << 1;
}

void TestInterfaceSheet::deleteMarked()
{
    QFETCH(QString, kinds);
    QFETCH(int, marked);
    QFETCH(bool, byKey);
    QFETCH(QString, left);
    QFETCH(int, outline);
    AddPorts(kinds);
    // The ports expected to stay, in order, so the test can check that removal keeps the others in
    // place.
    std::vector<TPXPort*> kept;
    for (int i = 0; i < kinds.size(); ++i)
        if (i != marked)
            kept.push_back(TPXPort::PortList()[i].get());
    Select(marked);
    // The spy starts after selecting, so only the removal is counted; removal by key and by
    // command must each emit PortsChanged once.
    QSignalSpy changed(Sheet.get(), &TInterfaceSheet::PortsChanged);
    if (byKey)
        QTest::keyClick(Box(marked), Qt::Key_Delete);
    else
        QVERIFY(Sheet->DeleteMarked());

    QCOMPARE(changed.size(), 1);
    QCOMPARE(TPXPort::PortCount(), int(kept.size()));
    QCOMPARE(TPortBox::Boxes().size(), left.size());
    for (int i = 0; i < left.size(); ++i) {
        QCOMPARE(TPXPort::PortList()[i].get(), kept[i]);
        QCOMPARE(Box(i)->Port(), kept[i]);
        // Remaining boxes close the gap: box i moves to y = 1 + 56 * i, e.g. the last of three
        // moves from 113 to 57 when the middle one goes.
        QCOMPARE(Box(i)->y(), 1 + 56 * i);
    }
    QCOMPARE(Sheet->Frame->height(), outline);
    QCOMPARE(TPortBox::Marked(), nullptr);
    QCOMPARE(TPortBox::Selected(), nullptr);
    QVERIFY(!Sheet->Notebook1->isVisible());
    // Nothing is marked any more, so a second remove does nothing.
    QVERIFY(!Sheet->DeleteMarked());
    QCOMPARE(TPXPort::PortCount(), int(kept.size()));
}

// --- Serial settings ---

void TestInterfaceSheet::serialSettings_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // editable lists
    QTest::addColumn<int>("downs");     // fixed lists: Down (positive) or Up presses
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("baudText");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("stopBits");
    // Each row changes one control. The other columns hold what a new serial port keeps: COM5,
    // 115200, 8 data bits, no parity and stop-bits code 0.
    QTest::newRow("device") << "port"
                            << "/dev/ttyUSB3" << 0 << "/dev/ttyUSB3" << 115200 << "115200" << 8
                            << QChar('N') << 0;
    QTest::newRow("baud rate") << "baud"
                               << "9600" << 0 << "COM5" << 9600 << "9600" << 8 << QChar('N') << 0;
    // A leading minus is dropped, so -4800 is stored as 4800.
    QTest::newRow("negative baud rate made positive")
        << "baud"
        << "-4800" << 0 << "COM5" << 4800 << "4800" << 8 << QChar('N') << 0;
    // Text that is not a number leaves BaudRate at 115200, while the combo still shows what was
    // typed.
    QTest::newRow("baud rate letters ignored")
        << "baud"
        << "fast" << 0 << "COM5" << 115200 << "fast" << 8 << QChar('N') << 0;
    // A value too large for an int is rejected, and so is the smallest int, whose positive
    // counterpart does not fit an int; both leave 115200.
    QTest::newRow("baud rate beyond range ignored")
        << "baud"
        << "99999999999" << 0 << "COM5" << 115200 << "99999999999" << 8 << QChar('N') << 0;
    QTest::newRow("smallest number ignored")
        << "baud"
        << "-2147483648" << 0 << "COM5" << 115200 << "-2147483648" << 8 << QChar('N') << 0;
    // One Up from 8 data bits gives 7; serialSettingsShown shows that 7 sits at index 0 and 8 at
    // index 1.
    QTest::newRow("7 data bits") << "data"
                                 << "" << -1 << "COM5" << 115200 << "115200" << 7 << QChar('N')
                                 << 0;
    // Parity items run N, E, O, M, S, so n Down presses from N select the n-th of them.
    QTest::newRow("even parity") << "parity"
                                 << "" << 1 << "COM5" << 115200 << "115200" << 8 << QChar('E') << 0;
    QTest::newRow("odd parity") << "parity"
                                << "" << 2 << "COM5" << 115200 << "115200" << 8 << QChar('O') << 0;
    QTest::newRow("mark parity") << "parity"
                                 << "" << 3 << "COM5" << 115200 << "115200" << 8 << QChar('M') << 0;
    QTest::newRow("space parity") << "parity"
                                  << "" << 4 << "COM5" << 115200 << "115200" << 8 << QChar('S')
                                  << 0;
    // Stop-bits code 0 is the first item and code 2 the second, so one Down selects 2.
    QTest::newRow("2 stop bits") << "stop"
                                 << "" << 1 << "COM5" << 115200 << "115200" << 8 << QChar('N') << 2;
}

void TestInterfaceSheet::serialSettings()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, name);
    QFETCH(int, baud);
    QFETCH(QString, baudText);
    QFETCH(int, dataBits);
    QFETCH(QChar, parity);
    QFETCH(int, stopBits);
    TComPort& port = AddCom();
    AddUDP();
    // A status mark is shown first, so the test can check that editing hides it.
    TPXPort::ShowStatus(port, true);
    QVERIFY(Box(0)->StatusVisible());
    Select(0);

    QComboBox* combo = control == "port"     ? Sheet->ComboBoxPort
                       : control == "baud"   ? Sheet->ComboBoxBaudrate
                       : control == "data"   ? Sheet->ComboBoxDatenbit
                       : control == "parity" ? Sheet->ComboBoxParity
                                             : Sheet->ComboBoxStoppbit;
    // A click at x = 10 lands in the line edit of an editable combo and opens the popup of a fixed
    // one.
    ClickAt(combo, {10, combo->height() / 2});
    if (combo->isEditable()) {
        QVERIFY(combo->lineEdit()->hasFocus());
        Retype(combo->lineEdit(), typed);
        // Return commits the typed text before the port fields are checked.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else {
        // The click opened the list; close it and step with the keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Focus may come back to the combo only later, so the test waits up to 2 s before sending
        // arrow keys.
        QTRY_VERIFY_WITH_TIMEOUT(combo->hasFocus(), 2000);
        for (int i = 0; i < std::abs(downs); ++i)
            QTest::keyClick(combo, downs > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    QCOMPARE(QString::fromStdString(port.PortName), name);
    QCOMPARE(port.BaudRate, baud);
    QCOMPARE(Sheet->ComboBoxBaudrate->currentText(), baudText);
    QCOMPARE(port.DataBits, dataBits);
    QCOMPARE(QChar(port.Parity), parity);
    QCOMPARE(port.StopBits, stopBits);
    // Any change hides the mark until the next connect attempt, and the box
    // shows the new line settings.
    QVERIFY(!Box(0)->StatusVisible());
    // The strip position near the right edge now shows the marked background instead of a mark
    // colour.
    QCOMPARE(PixelOf(Box(0), {Box(0)->width() - 3, 27}), BoxMarked);
    QCOMPARE(Box(0)->Description->text(), name + " | " + QString::number(baud) + " |");
}

void TestInterfaceSheet::serialSettingsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<int>("dataIndex");
    QTest::addColumn<int>("parityIndex");
    QTest::addColumn<int>("stopIndex");
    // dataIndex, parityIndex and stopIndex are the list rows the page should show for the port's
    // values; -1 means no row is current.
    QTest::newRow("defaults") << "COM5" << 115200 << 8 << QChar('N') << 0 << false << 1 << 0 << 0;
    QTest::newRow("7E2 with filter")
        << "/dev/ttyACM0" << 57600 << 7 << QChar('E') << 2 << true << 0 << 1 << 1;
    QTest::newRow("space parity") << "COM1" << 300 << 8 << QChar('S') << 0 << false << 1 << 4 << 0;
    // Settings from a file that the page cannot show leave the lists empty.
    QTest::newRow("5 data bits, code 1")
        << "COM2" << 1200 << 5 << QChar('X') << 1 << false << -1 << -1 << -1;
}

void TestInterfaceSheet::serialSettingsShown()
{
    QFETCH(QString, name);
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(QChar, parity);
    QFETCH(int, stopBits);
    QFETCH(bool, filter);
    QFETCH(int, dataIndex);
    QFETCH(int, parityIndex);
    QFETCH(int, stopIndex);
    AddUDP().filterActive = !filter; // the other page's state must not leak
    TComPort& port = AddCom();
    port.PortName = name.toStdString();
    port.BaudRate = baud;
    port.DataBits = dataBits;
    port.Parity = parity.toLatin1();
    port.StopBits = stopBits;
    port.filterActive = filter;
    port.FilterLow = 120;
    port.FilterHigh = 340;
    // The serial port is added second, so its box is box 1.
    Select(1);
    QCOMPARE(Sheet->ComboBoxPort->currentText(), name);
    QCOMPARE(Sheet->ComboBoxBaudrate->currentText(), QString::number(baud));
    QCOMPARE(Sheet->ComboBoxDatenbit->currentIndex(), dataIndex);
    QCOMPARE(Sheet->ComboBoxParity->currentIndex(), parityIndex);
    QCOMPARE(Sheet->ComboBoxStoppbit->currentIndex(), stopIndex);
    QCOMPARE(Sheet->CheckBoxComFilter->isChecked(), filter);
    // The panel grows from 270 to 344 pixels when the filter is on, making room for the high bound
    // edit.
    QCOMPARE(Sheet->PanelCOM->height(), filter ? 344 : 270);
    // Bound edits show their value with a '#' prefix while they do not have focus.
    QCOMPARE(Sheet->EditComA->text(), QString("#120"));
    QCOMPARE(Sheet->EditComB->text(), QString("#340"));
    QCOMPARE(Sheet->EditComB->isVisible(), filter);
    // Showing the settings changed nothing.
    QCOMPARE(port.filterActive, filter);
    QCOMPARE(port.DataBits, dataBits);
    QCOMPARE(port.StopBits, stopBits);
}

// --- UDP settings ---

void TestInterfaceSheet::udpSettings_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("description");
    // description is the box text expected after the edit: local address and port, then remote
    // address and port.
    QTest::newRow("local address") << "localIp"
                                   << "10.0.0.7"
                                   << "10.0.0.7 /15005 | 127.0.0.2 /15005 |";
    QTest::newRow("local port") << "localPort"
                                << "16000"
                                << "127.0.0.1 /16000 | 127.0.0.2 /15005 |";
    QTest::newRow("remote address") << "remoteIp"
                                    << "192.168.4.1"
                                    << "127.0.0.1 /15005 | 192.168.4.1 /15005 |";
    // Kept as typed: the socket judges it when it connects.
    QTest::newRow("remote port as typed") << "remotePort"
                                          << " 17x"
                                          << "127.0.0.1 /15005 | 127.0.0.2 / 17x |";
}

void TestInterfaceSheet::udpSettings()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, description);
    AddCom();
    TUDPPort& port = AddUDP();
    // A red mark is shown first, so the last check shows that editing hides it.
    TPXPort::ShowStatus(port, false);
    Select(1);
    // Selecting the UDP box loads its settings into the page.
    QCOMPARE(Sheet->ComboBoxUDPLocalIP->currentText(), QString("127.0.0.1"));
    QCOMPARE(Sheet->EditUDPClientPort->text(), QString("15005"));

    QWidget* target = field == "localIp"     ? Sheet->ComboBoxUDPLocalIP->lineEdit()
                      : field == "localPort" ? Sheet->EditUDPLocalPort
                      : field == "remoteIp"  ? Sheet->ComboBoxUDPClientIP->lineEdit()
                                             : Sheet->EditUDPClientPort;
    // Clicking at (5, 5) gives the field focus as a user would; combo fields are reached through
    // their line edits.
    ClickAt(target, {5, 5});
    QVERIFY(target->hasFocus());
    Retype(target, typed);
    QTest::keyClick(target, Qt::Key_Return);

    QCOMPARE(Box(1)->Description->text(), description);
    // Rebuilding the text from the port's own fields shows the edit reached the port, not just the
    // label.
    const QString all = QString::fromStdString(port.LocalAddress) + " /" +
                        QString::fromStdString(port.LocalPort) + " | " +
                        QString::fromStdString(port.RemoteAddress) + " /" +
                        QString::fromStdString(port.RemotePort) + " |";
    QCOMPARE(all, description);
    QVERIFY(!Box(1)->StatusVisible());
}

// --- Channel filter ---

void TestInterfaceSheet::filterCheckBox_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::newRow("serial") << "C";
    QTest::newRow("UDP") << "U";
}

void TestInterfaceSheet::filterCheckBox()
{
    QFETCH(QString, kinds);
    AddPorts(kinds);
    TPXPort& port = *TPXPort::PortList()[0];
    Select(0);
    const bool serial = kinds == "C";
    QCheckBox* check = serial ? Sheet->CheckBoxComFilter : Sheet->CheckBoxUDPFilter;
    TFramePanel* panel = serial ? Sheet->PanelCOM : Sheet->PanelUDP;
    QLineEdit* high = serial ? Sheet->EditComB : Sheet->EditUDPB;
    // With the filter off, the panel is 270 high and the high bound edit is hidden.
    QCOMPARE(panel->height(), 270);
    QVERIFY(!high->isVisible());

    ClickAt(check, {8, check->height() / 2});
    QVERIFY(port.filterActive);
    QCOMPARE(panel->height(), 344);
    QVERIFY(high->isVisible());
    // The notebook follows the height of its panel.
    QCOMPARE(Sheet->Notebook1->height(), 344);
    // Switching the filter on puts the bounds on the box; 50 and 999 are a new port's bounds, as
    // boundEdits also expects.
    QCOMPARE(Box(0)->FilterText->text(), QString("50 - 999"));

    ClickAt(check, {8, check->height() / 2});
    QVERIFY(!port.filterActive);
    QCOMPARE(panel->height(), 270);
    QCOMPARE(Box(0)->FilterText->text(), QString());
}

void TestInterfaceSheet::boundEdits_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<bool>("low");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("whileTyping");
    QTest::addColumn<bool>("leave"); // leave by Tab, else confirm by Return
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    // Each row empties a bound edit, types keys, then leaves by Tab or confirms by Return. Values
    // end up within 1 to 999, e.g. 0 becomes 1 and 1234 becomes 999.
    QTest::newRow("0 gives 1") << "C" << true << "0"
                               << "0" << true << "#1" << 1;
    QTest::newRow("1234 gives 999") << "C" << false << "1234"
                                    << "1234" << true << "#999" << 999;
    QTest::newRow("empty gives 1") << "U" << false << ""
                                   << "" << true << "#1" << 1;
    // Only digits are taken while typing, so of "a-#7x5" just 7 and 5 remain.
    QTest::newRow("letters, minus, # refused") << "U" << true << "a-#7x5"
                                               << "75" << true << "#75" << 75;
    // Return keeps the focus, and a focused edit shows no '#'; the prefix comes back only once
    // focus leaves.
    QTest::newRow("confirmed keeps no #") << "C" << true << "120"
                                          << "120" << false << "120" << 120;
    QTest::newRow("confirmed above range") << "U" << false << "5000"
                                           << "5000" << false << "999" << 999;
    // A number too large to read falls back to 1, not to the upper bound 999.
    QTest::newRow("huge number") << "C" << true << "99999999999"
                                 << "99999999999" << true << "#1" << 1;
}

void TestInterfaceSheet::boundEdits()
{
    QFETCH(QString, kinds);
    QFETCH(bool, low);
    QFETCH(QString, keys);
    QFETCH(QString, whileTyping);
    QFETCH(bool, leave);
    QFETCH(QString, shown);
    QFETCH(int, value);
    AddPorts(kinds);
    TPXPort& port = *TPXPort::PortList()[0];
    // The filter is turned on so the high bound edit is visible and can take focus.
    port.filterActive = true;
    Select(0);
    const bool serial = kinds == "C";
    QLineEdit* edit = serial ? (low ? Sheet->EditComA : Sheet->EditComB)
                             : (low ? Sheet->EditUDPA : Sheet->EditUDPB);
    // Unfocused, each edit shows its bound with '#', starting from 50 and 999.
    QCOMPARE(edit->text(), low ? QString("#50") : QString("#999"));

    ClickAt(edit, {5, 5});
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), low ? QString("50") : QString("999")); // "#" gone for editing
    // The text holds at most three digits, so End followed by three Backspaces empties it for
    // either bound.
    QTest::keyClick(edit, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->text(), whileTyping);
    QTest::keyClick(edit, leave ? Qt::Key_Tab : Qt::Key_Return);

    QCOMPARE(edit->hasFocus(), !leave);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(low ? port.FilterLow : port.FilterHigh, value);
    // The other bound stays as it was.
    QCOMPARE(low ? port.FilterHigh : port.FilterLow, low ? 999 : 50);
    // The box's filter text follows the new bound as soon as the edit is left or confirmed.
    QCOMPARE(Box(0)->FilterText->text(),
             low ? QString::number(value) + " - 999" : "50 - " + QString::number(value));
}

// --- Status marks ---

void TestInterfaceSheet::statusMarkPixels_data()
{
    QTest::addColumn<int>("mark"); // 0 hidden, 1 ok, 2 failed
    QTest::addColumn<QColor>("strip");
    // Without any ShowStatus call the strip keeps the plain box grey.
    QTest::newRow("never tried") << 0 << BoxGrey;
    QTest::newRow("connected") << 1 << MarkGreen;
    QTest::newRow("failed") << 2 << MarkRed;
}

void TestInterfaceSheet::statusMarkPixels()
{
    QFETCH(int, mark);
    QFETCH(QColor, strip);
    // The port under test is the second one, so box 0 can show that a mark stays on its own box.
    AddPorts("UC");
    TPXPort& port = *TPXPort::PortList()[1];
    if (mark == 1)
        TPXPort::ShowStatus(port, true);
    else if (mark == 2)
        TPXPort::ShowStatus(port, false);
    TPortBox* box = Box(1);
    const int w = box->width();
    // The strip covers the six right-most columns over the full height: columns w-6 to w-1 take
    // the strip colour at the top, middle and bottom rows, while column w-7 is already box
    // background.
    for (int x : {w - 6, w - 1})
        for (int y : {0, 27, 54})
            QCOMPARE(PixelOf(box, {x, y}), strip);
    QCOMPARE(PixelOf(box, {w - 7, 27}), BoxGrey);
    // The other port's box shows no mark.
    QCOMPARE(PixelOf(Box(0), {Box(0)->width() - 3, 27}), BoxGrey);

    // HideStatusMarks removes the mark, returning the strip to grey.
    TPXPort::HideStatusMarks();
    QCOMPARE(PixelOf(box, {w - 3, 27}), BoxGrey);
}

void TestInterfaceSheet::connectionTestMarks()
{
    // The serial device does not exist and the third port's remote address is invalid, so those
    // two are expected to fail, while the loopback UDP port succeeds.
    TComPort& com = AddCom();
    com.PortName = "/dev/plexato-no-such-device";
    TUDPPort& good = AddUDP();
    good.LocalAddress = "127.0.0.1";
    good.LocalPort = "0"; // any free port
    good.RemoteAddress = "127.0.0.1";
    good.RemotePort = "9";
    TUDPPort& bad = AddUDP();
    bad.RemoteAddress = "300.1.1.1";
    bad.LocalPort = "0";
    // After ConnectionTest(false), each of the three boxes shows a mark and none of the ports
    // stays connected.
    TPXPort::ConnectionTest(false);
    const QColor expected[] = {MarkRed, MarkGreen, MarkRed};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(Box(i)->StatusVisible());
        QCOMPARE(PixelOf(Box(i), {Box(i)->width() - 3, 27}), expected[i]);
        QVERIFY(!TPXPort::PortList()[i]->Connected);
    }
    // Correcting the address hides the red mark until the next test.
    Select(2);
    ClickAt(Sheet->ComboBoxUDPClientIP->lineEdit(), {5, 5});
    Retype(Sheet->ComboBoxUDPClientIP->lineEdit(), "127.0.0.1");
    QTest::keyClick(Sheet->ComboBoxUDPClientIP->lineEdit(), Qt::Key_Return);
    QVERIFY(!Box(2)->StatusVisible());
    // Only the edited port loses its mark; box 0 keeps its red one.
    QVERIFY(Box(0)->StatusVisible());
    TPXPort::ConnectionTest(false);
    // With the corrected address, the next test run marks the third port green.
    QCOMPARE(PixelOf(Box(2), {Box(2)->width() - 3, 27}), MarkGreen);
}

void TestInterfaceSheet::noRemovalDuringConnectionTest()
{
    AddPorts("CC");
    // Both ports point at a device that does not exist, so the test fails on each of them.
    for (const auto& port : TPXPort::PortList())
        static_cast<TComPort&>(*port).PortName = "/dev/plexato-no-such-device";
    Select(0);
    // The test lets the user interface run while it walks the port list; a
    // remove command arriving then must leave the list alone.
    bool removed = true;
    // The start values are the opposite of the expected ones, so the checks below also prove that
    // the queued call ran.
    bool locked = false;
    // A queued call runs only when events are processed, and that happens inside ConnectionTest,
    // so it sees the sheet in the middle of the test.
    QMetaObject::invokeMethod(
        Sheet.get(),
        [&] {
            locked = Sheet->PortsLocked();
            removed = Sheet->DeleteMarked();
        },
        Qt::QueuedConnection);
    TPXPort::ConnectionTest(false);
    QVERIFY(locked);
    QVERIFY(!removed);
    QCOMPARE(TPXPort::PortCount(), 2);
    // The lock ends with the test, and the same remove then succeeds.
    QVERIFY(!Sheet->PortsLocked());
    QVERIFY(Sheet->DeleteMarked());
    QCOMPARE(TPXPort::PortCount(), 1);
}

// --- Device list ---

void TestInterfaceSheet::deviceList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // With no device, the list holds a single German notice line; with more than 100 devices, only
    // the first 100 are listed.
    QTest::newRow("none") << 0 << 1 << "Keine Schnittstellen verfügbar"
                          << "Keine Schnittstellen verfügbar";
    QTest::newRow("three") << 3 << 3 << "/dev/ttyX0"
                           << "/dev/ttyX2";
    QTest::newRow("at most 100") << 150 << 100 << "/dev/ttyX0"
                                 << "/dev/ttyX99";
}

void TestInterfaceSheet::deviceList()
{
    QFETCH(int, count);
    QFETCH(int, lines);
    QFETCH(QString, first);
    QFETCH(QString, last);
    AddCom();
    Sheet->PageShown();
    // PageShown fills the list from the lister, one device per line.
    QCOMPARE(Sheet->Memo1->toPlainText(), QString("/dev/ttyS0\n/dev/ttyUSB0"));
    Devices.clear();
    for (int i = 0; i < count; ++i)
        Devices.push_back("/dev/ttyX" + std::to_string(i));
    // The refresh button is on the serial page, so the serial box is selected first.
    Select(0);
    ClickAt(Sheet->ButtonRefresh, {10, 10});
    const QStringList shown = Sheet->Memo1->toPlainText().split('\n');
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.first(), first);
    QCOMPARE(shown.last(), last);
}

// Each device line carries the stable names that lead to it; a link to a
// device the list does not hold gets a line of its own, a dangling one none.
void TestInterfaceSheet::deviceListNamesStableLinks()
{
    namespace fs = std::filesystem;
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Builds a small tree: sys holds a device folder per serial line, dev holds the device nodes
    // as plain files, and by-id holds the stable links.
    const std::string sys = root.filePath("sys").toStdString();
    const std::string dev = root.filePath("dev").toStdString();
    const std::string byId = root.filePath("by-id").toStdString();
    for (const char* name : {"ttyS0", "ttyUSB0", "ttyUSB1"}) {
        QVERIFY(QDir().mkpath(QString::fromStdString(sys + "/" + name + "/device")));
        QVERIFY(QDir().mkpath(QString::fromStdString(dev)));
        QFile node(QString::fromStdString(dev + "/" + name));
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    QFile other(QString::fromStdString(dev + "/ttyACM7")); // not in the sys list
    QVERIFY(other.open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkpath(QString::fromStdString(byId)));
    // udev writes the targets relative to the link.
    fs::create_symlink("../dev/ttyUSB1", byId + "/usb-FTDI_FT232R_A10K-if00-port0");
    fs::create_symlink("../dev/ttyUSB0", byId + "/usb-Prolific_PL2303-if00-port0");
    fs::create_symlink("../dev/ttyACM7", byId + "/usb-Arduino_Uno_7-if00");
    // Nothing exists at this link's target, so the link dangles.
    fs::create_symlink("../dev/ttyUSB9", byId + "/usb-Gone_Adapter-if00-port0");
    // The folders are passed in, so the lister can run on this tree instead of the system's.
    const std::vector<std::string> lines = TBlockSerial::GetDeviceLines(sys, dev, byId);
    QStringList shown;
    for (const std::string& line : lines)
        shown << QString::fromStdString(line);
    // Listed devices come first, with any stable name after three spaces, followed by the link to
    // ttyACM7 on its own line.
    const QString d = QString::fromStdString(dev), b = QString::fromStdString(byId);
    QCOMPARE(shown,
             QStringList({d + "/ttyS0", d + "/ttyUSB0   " + b + "/usb-Prolific_PL2303-if00-port0",
                          d + "/ttyUSB1   " + b + "/usb-FTDI_FT232R_A10K-if00-port0",
                          b + "/usb-Arduino_Uno_7-if00"}));
    // The stable name of a device, as a port remembers it at connect.
    QCOMPARE(TBlockSerial::ByIdNameOf(dev + "/ttyUSB1", byId),
             byId + "/usb-FTDI_FT232R_A10K-if00-port0");
    // A device without a link has an empty stable name.
    QVERIFY(TBlockSerial::ByIdNameOf(dev + "/ttyS0", byId).empty());
    // If the by-id folder does not exist, the three devices are still listed, just without names.
    QVERIFY(TBlockSerial::GetDeviceLines(sys, dev, root.filePath("none").toStdString()).size() ==
            3);
}

// A serial port whose device went away while connected, with the reconnect
// setting on: its box shows the yellow strip and "waiting for device" until
// the connection ends.
void TestInterfaceSheet::waitingForDevice()
{
    bool reconnect = true;
    // The setting is passed as a pointer to a local, so the guard clears it before the local goes
    // away; the guard also restores German.
    TPXPort::SetReconnectSetting(&reconnect);
    const auto restore = qScopeGuard([] {
        TPXPort::SetReconnectSetting(nullptr);
        TLangTexts::SetCurrent(TLangCode::De);
    });
    int master = -1, slave = -1;
    char name[128] = {};
    // openpty gives a pseudo-terminal pair; the port opens the slave by its name, and closing the
    // master below is what the port sees as its device going away.
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // Only the slave is closed on exit; the test closes the master itself.
    const auto closeLine = qScopeGuard([&] { ::close(slave); });
    AddPorts("U");
    TComPort& port = AddCom();
    port.PortName = name;
    port.Connect();
    QVERIFY(port.Connected);
    port.Start();
    TPXPort::HideStatusMarks(); // as a successful connect leaves them
    TPortBox* box = Box(1);
    // Refresh brings the box up to date with the port's state.
    box->Refresh();
    QVERIFY(!box->WaitText->isVisible());

    ::close(master);
    // The port notices the lost device on its own, so the test waits up to 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(port.WaitingForDevice(), 2000);
    TPXPort::PollStates();
    QVERIFY(box->WaitText->isVisible());
    QCOMPARE(box->WaitText->text(), QString::fromUtf8("warte auf Gerät"));
    QVERIFY(!Box(0)->WaitText->isVisible());
    const int w = box->width();
    // While the port waits for its device, the strip is yellow.
    QCOMPARE(PixelOf(box, {w - 3, 27}), Rgb(0xFFFF00));
    PlexatoTest::SaveShot(Sheet->grab().toImage(), "interface-waiting-de.png");
    // Over a long description the text stays whole, right of it cut off.
    QCOMPARE(box->WaitText->geometry().right(), w - TPortBox::StatusWidth - 1);
    TLangTexts::SetCurrent(TLangCode::En);
    Sheet->LangUpdate();
    QCOMPARE(box->WaitText->text(), QString("waiting for device"));
    // A long device name makes the description long, to check that the wait text still ends just
    // left of the strip.
    port.PortName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP7D-if00-port0";
    box->Refresh();
    QCOMPARE(box->WaitText->geometry().right(), w - TPortBox::StatusWidth - 1);
    QCOMPARE(PixelOf(box, box->WaitText->geometry().bottomLeft() + QPoint(1, -1)), BoxGrey);
    PlexatoTest::SaveShot(Sheet->grab().toImage(), "interface-waiting-en.png");

    // Ending the connection hides the wait text and the yellow strip.
    port.Disconnect();
    QVERIFY(!box->WaitText->isVisible());
    QCOMPARE(PixelOf(box, {w - 3, 27}), BoxGrey);
}

// --- Language, port list changes ---

void TestInterfaceSheet::languageSwitch()
{
    TComPort& port = AddCom();
    // Odd parity is set so the test can check that the selection survives the list being rebuilt
    // in another language.
    port.Parity = 'O';
    AddUDP();
    Select(0);
    TLangTexts::SetCurrent(TLangCode::En);
    Sheet->LangUpdate();
    QCOMPARE(Box(0)->Title->text(), QString("Serial Port"));
    QCOMPARE(Box(1)->Title->text(), QString("IP/UDP Socket"));
    // The parity list is rebuilt with five entries in English.
    QCOMPARE(Sheet->ComboBoxParity->count(), 5);
    QCOMPARE(Sheet->ComboBoxParity->itemText(3), QString("Marking"));
    QCOMPARE(Sheet->ComboBoxParity->currentText(), QString("Odd"));
    QCOMPARE(Sheet->CheckBoxComFilter->text(), QString("active"));
    QCOMPARE(Sheet->ButtonRefresh->text(), QString("Refresh"));
    // Translating the list leaves the stored parity letter untouched.
    QCOMPARE(port.Parity, 'O');

    TLangTexts::SetCurrent(TLangCode::De);
    Sheet->LangUpdate();
    QCOMPARE(Box(0)->Title->text(), QString("Serielle Schnittstelle"));
    QCOMPARE(Sheet->ComboBoxParity->currentText(), QString("Ungerade"));
}

void TestInterfaceSheet::removeAllPorts()
{
    AddPorts("CUC");
    Select(1);
    // Removing every port while one is selected also clears the mark and the selection, hides the
    // notebook and shrinks the frame to 1.
    TPXPort::RemoveAllPorts();
    QVERIFY(TPortBox::Boxes().isEmpty());
    QCOMPARE(TPortBox::Marked(), nullptr);
    QCOMPARE(TPortBox::Selected(), nullptr);
    QVERIFY(!Sheet->Notebook1->isVisible());
    QCOMPARE(Sheet->Frame->height(), 1);
    // The page keeps working for the ports of the next project.
    AddPorts("U");
    Select(0);
    QCOMPARE(TPortBox::Selected(), Box(0));
    QCOMPARE(Box(0)->y(), 1);
}

void TestInterfaceSheet::pageAndPortsApart()
{
    // A page built after the ports gives them boxes in list order.
    Sheet.reset();
    AddPorts("UC");
    Sheet = std::make_unique<TInterfaceSheet>();
    // The new sheet makes one box for each port that already exists.
    QCOMPARE(TPortBox::Boxes().size(), 2);
    QCOMPARE(Box(0)->Kind(), TPortBox::KindUDP);
    QCOMPARE(Box(1)->Kind(), TPortBox::KindCom);
    // Ports outlive the page: their marks and their removal reach no box.
    Sheet.reset();
    // Destroying the sheet takes its boxes with it.
    QVERIFY(TPortBox::Boxes().isEmpty());
    // These calls run while no page exists, and the boxes list must stay empty through them.
    TPXPort::ShowStatus(*TPXPort::PortList()[0], true);
    AddCom();
    QVERIFY(TPortBox::Boxes().isEmpty());
    TPXPort::RemoveAllPorts();
    QCOMPARE(TPXPort::PortCount(), 0);
}

PLEXATO_TEST_CLASS(TestInterfaceSheet)
#include "tst_uInterfaceSheet.moc"
