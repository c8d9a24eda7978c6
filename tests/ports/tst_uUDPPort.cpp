// The UDP port on the loopback interface; every socket on a port the system
// picks, so parallel test runs do not collide.
#include "TestMain.h"

#include "PortTestKit.h"

#include "persistence/uFileLoader.h"
#include "ports/uUDPPort.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QtTest>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A free loopback port number: bound once by the system, then released.
std::string FreePort()
{
    // The probe is only used for the number it is given. If the bind fails, the function returns
    // "0", the value that asks the system to pick a port.
    TUDPBlockSocket probe;
    return probe.Bind("127.0.0.1", "0") ? std::to_string(probe.LocalPort()) : std::string("0");
}

TUDPPort& AddUDPPort()
{
    // AddPort takes ownership of the new port and hands back a base reference; the static_cast
    // holds because the object was just made as a TUDPPort. The reference stays valid until
    // cleanup calls RemoveAllPorts.
    return static_cast<TUDPPort&>(TPXPort::AddPort(std::make_unique<TUDPPort>()));
}

} // namespace

class TestUDPPort : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this after every test function, so the global port list, the delivery targets and
    // the box hooks set by one test never reach the next.
    void cleanup()
    {
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        TUDPPort::SetBoxHooks({});
    }

    void defaults()
    {
        TUDPPort port;
        QCOMPARE(port.LocalAddress, std::string("127.0.0.1"));
        QCOMPARE(port.LocalPort, std::string("15005"));
        QCOMPARE(port.RemoteAddress, std::string("127.0.0.2"));
        QCOMPARE(port.RemotePort, std::string("15005"));
        QVERIFY(!port.filterActive);
        QCOMPARE(port.FilterLow, 50);
        QCOMPARE(port.FilterHigh, 999);
        // Describe is built from the remote address and remote port only, not from the local ones.
        QCOMPARE(port.Describe(), std::string("UDP 127.0.0.2 /15005"));
        QVERIFY(!port.Failed());
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("remotePort");
        QTest::newRow("local address not ours") << "192.0.2.77"
                                                << "127.0.0.1"
                                                << "15005";
        QTest::newRow("unreadable local address") << "127.0.0"
                                                  << "127.0.0.1"
                                                  << "15005";
        QTest::newRow("unreadable remote address") << "127.0.0.1"
                                                   << "1.2.3.4.5"
                                                   << "15005";
        QTest::newRow("unreadable remote port") << "127.0.0.1"
                                                << "127.0.0.1"
                                                << "port";
    }
    void connectFailures()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(QString, remotePort);
        TUDPPort& port = AddUDPPort();
        port.LocalAddress = local.toStdString();
        // LocalPort "0" is valid, so in each row only the named field can make the connect fail.
        port.LocalPort = "0";
        port.RemoteAddress = remote.toStdString();
        port.RemotePort = remotePort.toStdString();
        // ConnectAll reports false as soon as any port fails; the failed port is left unconnected,
        // marked Failed and without a socket.
        QVERIFY(!TPXPort::ConnectAll());
        QVERIFY(!port.Connected);
        QCOMPARE(port.Mark(), TPortMark::Failed);
        QVERIFY(port.Socket() == nullptr);
    }

    void portInUseFailsAndFreesAgain()
    {
        TUDPPort& a = AddUDPPort();
        a.LocalPort = FreePort();
        TUDPPort& b = AddUDPPort();
        // Both ports get the same number, so b can only bind once a has let go of it.
        b.LocalPort = a.LocalPort;
        a.Connect();
        QVERIFY(a.Connected);
        b.Connect();
        QVERIFY(!b.Connected);
        a.Disconnect();
        // Disconnecting b, which never connected, must do no harm before it connects again.
        b.Disconnect();
        b.Connect();
        QVERIFY(b.Connected);
    }

    void rawViewAndFrameList()
    {
        TTerminal table;
        TFeedLog feed;
        SetPortDelivery({&table, &feed, nullptr});
        TUDPPort& port = AddUDPPort();
        port.LocalPort = FreePort();
        // As a terminal port its frames go to the TTerminal given to SetPortDelivery, which the
        // Kanal check below reads.
        port.IsTerminalPort = true;
        port.Connect();
        QVERIFY(port.Connected);
        port.Start();
        TUDPBlockSocket device;
        QVERIFY(device.Bind("127.0.0.1", "0"));
        QVERIFY(device.SetDestination("127.0.0.1", port.LocalPort));
        // The frame starting "#6" is split over two datagrams. The raw view marks the end of each
        // datagram with '|', and the frame list holds only "#5F1;", so the two halves are not
        // joined into a frame.
        QVERIFY(device.SendString("x#5F1;#6"));
        QVERIFY(device.SendString("F2;"));
        QVERIFY(WaitUntil([&] { return feed.RawCopy().count('|') == 2; }));
        // Disconnecting first stops further writes to feed, so Raw and Frames can be read directly
        // here, while the wait above goes through RawCopy.
        port.Disconnect();
        QCOMPARE(feed.Raw, QByteArray("x#5F1;#6|F2;|"));
        QCOMPARE(feed.Frames, QStringList({"'#5F1;'"}));
        QCOMPARE(table.Kanal(5).Value.load(), 1.0);
    }

    void fileSetRoundTrip()
    {
        TFileLoad registry;
        TUDPPort::RegisterFileSet(registry);
        QCOMPARE(TUDPPort::FileSet()->Name, std::string("PXUDPPORT"));
        TUDPPort& port = AddUDPPort();
        port.LocalAddress = "192.168.1.10";
        port.LocalPort = "16000";
        port.RemoteAddress = "device.local";
        port.RemotePort = "16001";
        port.filterActive = true;
        port.FilterLow = 300;
        port.FilterHigh = 400;
        // The registry calls this while saving, and it writes the one port's file set.
        registry.OnWriteProject = [&](TFLWriter& w) {
            w.Write(TUDPPort::FileSet(), port);
        };
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        QVERIFY(registry.SaveToDevice(file));
        for (const char* key :
             {"ip \"192.168.1.10\"", "port \"16000\"", "clientIp \"device.local\"",
              "clientPort \"16001\"", "filterActive", "filterBounds"})
            QVERIFY2(file.data().contains(key), key);
        // With no ports left, a count of 1 after loading proves that the load created the port
        // itself.
        TPXPort::RemoveAllPorts();
        file.seek(0);
        registry.LoadFromDevice(file);
        QCOMPARE(TPXPort::PortCount(), 1);
        auto* loaded = dynamic_cast<TUDPPort*>(TPXPort::PortList().front().get());
        QVERIFY(loaded);
        QCOMPARE(loaded->LocalAddress, std::string("192.168.1.10"));
        QCOMPARE(loaded->LocalPort, std::string("16000"));
        QCOMPARE(loaded->RemoteAddress, std::string("device.local"));
        QCOMPARE(loaded->RemotePort, std::string("16001"));
        QVERIFY(loaded->filterActive);
        QCOMPARE(loaded->FilterLow, 300);
        QCOMPARE(loaded->FilterHigh, 400);
    }
};

PLEXATO_TEST_CLASS(TestUDPPort)
#include "tst_uUDPPort.moc"
