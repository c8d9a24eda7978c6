// The serial port over a pseudo-terminal: the test holds the device side
// (master), the port opens the line side by its path.
#include "TestMain.h"

#include "PortTestKit.h"

#include "persistence/uFileLoader.h"
#include "ports/uComPort.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// A receiver so that frames on its channel count as handled.
struct TSink : TReceiver
{
    // Both notifications are empty on purpose: the test only needs channel 5 to have a subscriber,
    // so that the feed log can treat the '#5F1;' frame differently from the '#6F2;' frame, whose
    // channel has none.
    void Calculate(int) override {}
    void DeliverText(int) override {}
};

// The unique_ptr is moved into the global port list, which then owns the port. The static_cast is
// sound because the object just added is a TComPort. The port lives until cleanup calls
// RemoveAllPorts, so the returned reference must not be used after that.
TComPort& AddComPort()
{
    return static_cast<TComPort&>(TPXPort::AddPort(std::make_unique<TComPort>()));
}

} // namespace

class TestComPort : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function. It clears the global port list, the
    // delivery targets and the box hooks, so that no later test sees ports, sinks or lambdas that
    // capture locals of a finished test.
    void cleanup()
    {
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        TComPort::SetBoxHooks({});
    }

    // Describe joins the port name and the baud rate with " | ", so the defaults give "COM5 |
    // 115200".
    void defaults()
    {
        TComPort port;
        QCOMPARE(port.PortName, std::string("COM5"));
        QCOMPARE(port.BaudRate, 115200);
        QCOMPARE(port.DataBits, 8);
        QCOMPARE(port.Parity, 'N');
        QCOMPARE(port.StopBits, 0);
        QVERIFY(!port.filterActive);
        QCOMPARE(port.FilterLow, 50);
        QCOMPARE(port.FilterHigh, 999);
        QCOMPARE(port.Describe(), std::string("COM5 | 115200"));
        QVERIFY(!port.Connected);
        QVERIFY(!port.Failed());
    }

    // The create hook fires during construction and still sees the default name. The destroy hook
    // fires at destruction and sees the name as changed since. Both lambdas capture log by
    // reference, which is why cleanup must clear the hooks.
    void boxFollowsThePort()
    {
        QStringList log;
        TComPort::SetBoxHooks(
            {[&](TPXPort& p) { log << "create " + QString::fromStdString(p.Describe()); },
             [&](TPXPort& p) {
                 log << "destroy " + QString::fromStdString(p.Describe());
             }});
        {
            TComPort port;
            port.PortName = "/dev/ttyUSB3";
        }
        QCOMPARE(log, QStringList({"create COM5 | 115200", "destroy /dev/ttyUSB3 | 115200"}));
    }

    // An empty name stands for the pseudo-terminal path. That row opens a real terminal and fails
    // only at baud 0, which exercises configuration rather than opening.
    void openFailureShowsRed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("baud");
        QTest::newRow("missing device") << "/dev/plexato-no-such-tty" << 115200;
        QTest::newRow("not a tty") << "/dev/null" << 115200;
        QTest::newRow("bad baud rate") << "" << 0;
    }
    // ConnectAll returns false once any port fails to come up, and the failed port keeps the
    // Failed mark while holding no serial line.
    void openFailureShowsRed()
    {
        QFETCH(QString, name);
        QFETCH(int, baud);
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = name.isEmpty() ? device.Path : name.toStdString();
        port.BaudRate = baud;
        QVERIFY(!TPXPort::ConnectAll());
        QVERIFY(!port.Connected);
        QCOMPARE(port.Mark(), TPortMark::Failed);
        // The failed attempt was cleaned up by the DisconnectAll that follows.
        QVERIFY(port.Serial() == nullptr);
    }

    // The first Connect holds the line exclusively. A second open of the same path fails, as
    // tst_uBlockSerial shows with EBUSY. Disconnecting the never-connected port is harmless, and
    // after the first port disconnects, the line opens again.
    void connectOpensOnceAndDisconnectCloses()
    {
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = device.Path;
        port.Connect();
        QVERIFY(port.Connected);
        QCOMPARE(port.Mark(), TPortMark::Ok);
        const TBlockSerial* first = port.Serial();
        port.Connect(); // already connected: nothing
        QCOMPARE(port.Serial(), first);
        // A second port on the same line must not steal half of its bytes.
        TComPort& other = AddComPort();
        other.PortName = device.Path;
        other.Connect();
        QVERIFY(!other.Connected);
        port.Disconnect();
        other.Disconnect();
        QVERIFY(!port.Connected);
        QVERIFY(port.Serial() == nullptr);
        port.Connect(); // the line is free again
        QVERIFY(port.Connected);
    }

    // A failed Connect leaves nothing behind that blocks the next Connect with a corrected name.
    void retryAfterAFailedOpen()
    {
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = "/dev/plexato-no-such-tty";
        port.Connect();
        QVERIFY(!port.Connected);
        // No disconnect in between: the next attempt starts afresh.
        port.PortName = device.Path;
        port.Connect();
        QVERIFY(port.Connected);
        QCOMPARE(port.Mark(), TPortMark::Ok);
        port.Start();
        port.Send("#4F4;");
        QCOMPARE(device.Read(5), QByteArray("#4F4;"));
    }

    // The first Send happens before Connect and the last one after Disconnect, so only "#2F2;"
    // reaches the device. Read(1) coming back empty shows that nothing was queued and sent late.
    void sendOnlyWhileConnected()
    {
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = device.Path;
        port.Send("#1F1;");
        port.Connect();
        port.Start();
        port.Send("#2F2;");
        QCOMPARE(device.Read(5), QByteArray("#2F2;"));
        port.Disconnect();
        port.Send("#3F3;");
        QVERIFY(device.Read(1).isEmpty());
    }

    // Each row differs only in IsTerminalPort. Decoding into the table happens in both rows, and
    // only the terminal port also feeds the log.
    void terminalFeed_data()
    {
        QTest::addColumn<bool>("terminalPort");
        QTest::newRow("terminal port") << true;
        QTest::newRow("other port") << false;
    }
    // The wait on channel 6 reaching 2 ensures both frames were decoded before Disconnect. The
    // leading "ab" appears in the raw feed but in no frame.
    void terminalFeed()
    {
        QFETCH(bool, terminalPort);
        TTerminal table;
        TSink sink;
        table.AddReceiver(5, &sink);
        TFeedLog feed;
        SetPortDelivery({&table, &feed, nullptr});
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = device.Path;
        port.IsTerminalPort = terminalPort;
        port.Connect();
        port.Start();
        QVERIFY(device.Write("ab#5F1;\r\n#6F2;"));
        QVERIFY(WaitUntil([&] { return table.Kanal(6).Value.load() == 2.0; }));
        port.Disconnect();
        table.RemoveReceiver(&sink);
        if (terminalPort) {
            QCOMPARE(feed.Raw, QByteArray("ab#5F1;\r\n#6F2;"));
            QCOMPARE(feed.Frames, QStringList({"'#5F1;' x", "'#6F2;'"}));
        } else {
            QVERIFY(feed.Raw.isEmpty());
            QVERIFY(feed.Frames.isEmpty());
        }
    }

    // Closing the controller side hangs up the line. The port's reader then sees the I/O error, so
    // Failed turns true without any call from this thread. Disconnect clears the failure.
    void failedWhenTheDeviceGoes()
    {
        TPtyDevice device(false);
        TComPort& port = AddComPort();
        port.PortName = device.Path;
        port.Connect();
        port.Start();
        QVERIFY(!port.Failed());
        device.CloseMaster();
        QVERIFY(WaitUntil([&] { return port.Failed(); }));
        QVERIFY(TPXPort::AnyFailed());
        port.Disconnect();
        QVERIFY(!port.Failed());
    }

    // The saved text is checked key by key before reloading. Removing all ports first proves that
    // the load itself creates the one port, with every field restored from the file.
    void fileSetRoundTrip()
    {
        TFileLoad registry;
        TComPort::RegisterFileSet(registry);
        QCOMPARE(TComPort::FileSet()->Name, std::string("PXCOMPORT"));
        TComPort& port = AddComPort();
        port.PortName = "/dev/ttyACM1";
        port.BaudRate = 9600;
        port.DataBits = 7;
        port.Parity = 'M';
        port.StopBits = 2;
        port.filterActive = true;
        port.FilterLow = 100;
        port.FilterHigh = 200;
        registry.OnWriteProject = [&](TFLWriter& w) {
            w.Write(TComPort::FileSet(), port);
        };
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        QVERIFY(registry.SaveToDevice(file));
        for (const char* key : {"port \"/dev/ttyACM1\"", "baudrate 9600", "databit 7",
                                "parity \"M\"", "stopbit 2", "filterActive", "filterBounds"})
            QVERIFY2(file.data().contains(key), key);

        TPXPort::RemoveAllPorts();
        file.seek(0);
        registry.LoadFromDevice(file);
        QCOMPARE(TPXPort::PortCount(), 1);
        auto* loaded = dynamic_cast<TComPort*>(TPXPort::PortList().front().get());
        QVERIFY(loaded);
        QCOMPARE(loaded->PortName, std::string("/dev/ttyACM1"));
        QCOMPARE(loaded->BaudRate, 9600);
        QCOMPARE(loaded->DataBits, 7);
        QCOMPARE(loaded->Parity, 'M');
        QCOMPARE(loaded->StopBits, 2);
        QVERIFY(loaded->filterActive);
        QCOMPARE(loaded->FilterLow, 100);
        QCOMPARE(loaded->FilterHigh, 200);
    }

    void parityFromFile_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<char>("parity");
        QTest::newRow("first letter taken") << QByteArray("Even") << 'E';
        QTest::newRow("lower case") << QByteArray("o") << 'O';
        QTest::newRow("unknown letter ignored") << QByteArray("X") << 'N';
    }
    // The file holds only the section name and a parity line. Its first letter is taken and
    // upper-cased, while an unknown letter leaves the default 'N'.
    void parityFromFile()
    {
        QFETCH(QByteArray, value);
        QFETCH(char, parity);
        TFileLoad registry;
        TComPort::RegisterFileSet(registry);
        QBuffer file;
        file.setData("PXCOMPORT\nparity \"" + value + "\"\n");
        file.open(QIODevice::ReadOnly);
        registry.LoadFromDevice(file);
        QCOMPARE(TPXPort::PortCount(), 1);
        QCOMPARE(static_cast<TComPort&>(*TPXPort::PortList().front()).Parity, parity);
    }
};

PLEXATO_TEST_CLASS(TestComPort)
#include "tst_uComPort.moc"
