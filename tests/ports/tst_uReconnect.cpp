// Devices that go away while connected and come back: a pseudo-terminal
// whose controller side closes (the reader sees the hang-up, as with an
// unplugged adapter) and a new one that appears under the same link. With
// the reconnect setting on the port waits and reopens; with it off the
// connection ends. Also: sends that fail on the line or the socket are not
// reported as sent.
#include "TestMain.h"

#include "PortTestKit.h"

#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uTerminal.h"

#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Points `link` at `target` in one step, as udev replaces a device link.
bool PointLink(const std::string& link, const std::string& target)
{
    std::error_code ec;
    const std::string fresh = link + ".new";
    std::filesystem::remove(fresh, ec);
    std::filesystem::create_symlink(target, fresh, ec);
    if (ec)
        return false;
    std::filesystem::rename(fresh, link, ec);
    return !ec;
}

TComPort& AddComPort(const std::string& name)
{
    auto& port = static_cast<TComPort&>(TPXPort::AddPort(std::make_unique<TComPort>()));
    port.PortName = name;
    return port;
}

QStringList FramesOf(TFeedLog& feed)
{
    std::lock_guard g(feed.Lock);
    return feed.Frames;
}

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        TPXPort::SetReconnectSetting(nullptr);
    }

    void unplugAndReturn_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("setting on: the port waits and reopens") << true;
        QTest::newRow("setting off: the connection ends") << false;
    }
    void unplugAndReturn()
    {
        QFETCH(bool, reconnect);
        TPXPort::SetReconnectSetting(&reconnect);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string link = dir.filePath("adapter").toStdString();
        TPtyDevice first, steadyDevice;
        QVERIFY(first.Ok() && steadyDevice.Ok());
        QVERIFY(PointLink(link, first.Path));

        TTerminal table;
        QVERIFY(LinkPortsTo(table));
        TFeedLog feed;
        SetPortDelivery({&table, &feed, nullptr});
        TComPort& port = AddComPort(link);
        port.IsTerminalPort = true;
        AddComPort(steadyDevice.Path);
        table.Connect();
        QVERIFY(table.IsConnected());

        // Two whole frames and one cut by the unplug; they reach the port
        // before the device goes.
        const QByteArray before = "#5F1;#5F2;#5F19";
        QVERIFY(first.Write(before));
        QVERIFY(WaitUntil([&] { return feed.RawCopy() == before; }));
        first.CloseMaster();

        if (!reconnect) {
            QTRY_VERIFY_WITH_TIMEOUT(!table.IsConnected(), 2000);
            QVERIFY(!port.WaitingForDevice());
            QVERIFY(port.Serial() == nullptr);
            QCOMPARE(FramesOf(feed), QStringList({"'#5F1;'", "'#5F2;'"}));
            return;
        }

        QTRY_VERIFY_WITH_TIMEOUT(port.Mark() == TPortMark::Waiting, 2000);
        QVERIFY(port.WaitingForDevice());
        QCOMPARE(port.MarkColor(), PortWaitingColor);
        QVERIFY(table.IsConnected());
        // The other port goes on receiving and sending meanwhile.
        QVERIFY(steadyDevice.Write("#7F42;"));
        QTRY_COMPARE_WITH_TIMEOUT(table.Kanal(7).Value.load(), 42.0, 2000);
        // Channel 8 reaches both ports; the missing device did not take it.
        QVERIFY(!table.SendFrame(8, "#8F1;"));
        QCOMPARE(steadyDevice.Read(5), QByteArray("#8F1;"));

        // The device returns under the same link, at a new path.
        TPtyDevice second;
        QVERIFY(second.Ok());
        QVERIFY(second.Path != first.Path);
        const auto returned = Clock::now();
        QVERIFY(PointLink(link, second.Path));
        QTRY_VERIFY_WITH_TIMEOUT(!port.WaitingForDevice(), 3000);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - returned);
        QVERIFY2(waited.count() < 1000, qPrintable(QString::number(waited.count()) + " ms"));
        QCOMPARE(port.Serial()->Device(), link);

        // "0;" would complete the cut frame to 190 had it been kept.
        QVERIFY(second.Write("0;#5F6;"));
        QTRY_COMPARE_WITH_TIMEOUT(table.Kanal(5).Value.load(), 6.0, 2000);
        QCOMPARE(FramesOf(feed), QStringList({"'#5F1;'", "'#5F2;'", "'#5F6;'"}));
        QTRY_VERIFY_WITH_TIMEOUT(port.Mark() == TPortMark::Hidden, 2000);
        // Sends reach the returned device.
        QVERIFY(table.SendFrame(9, "#9F3;"));
        QCOMPARE(second.Read(5), QByteArray("#9F3;"));
        QVERIFY(table.IsConnected());
        table.Disconnect();
    }

    // A configured /dev path that vanishes with the adapter: the stable link
    // that pointed to it at connect time leads to the device when it comes
    // back at another path.
    void followsTheStableLink()
    {
        bool reconnect = true;
        TPXPort::SetReconnectSetting(&reconnect);
        QTemporaryDir byId;
        QVERIFY(byId.isValid());
        const std::string link =
            byId.filePath("usb-Plexato_Test_Adapter_0042-if00-port0").toStdString();
        TPtyDevice first;
        QVERIFY(first.Ok());
        QVERIFY(PointLink(link, first.Path));

        TFeedLog feed;
        SetPortDelivery({nullptr, &feed, nullptr});
        TComPort& port = AddComPort(first.Path);
        port.ByIdRoot = byId.path().toStdString();
        port.IsTerminalPort = true;
        port.Connect();
        QVERIFY(port.Connected);
        port.Start();
        QVERIFY(first.Write("#1F1;"));
        QVERIFY(WaitUntil([&] { return feed.FrameCount() == 1; }));

        first.CloseMaster();
        QVERIFY(WaitUntil([&] { return port.WaitingForDevice(); }));
        QVERIFY(!port.Failed());
        TPtyDevice second;
        QVERIFY(second.Ok());
        QVERIFY(PointLink(link, second.Path));
        QVERIFY(WaitUntil([&] { return !port.WaitingForDevice(); }));
        QCOMPARE(port.Serial()->Device(), link);
        QVERIFY(second.Write("#1F2;"));
        QVERIFY(WaitUntil([&] { return feed.FrameCount() == 2; }));
        QCOMPARE(FramesOf(feed), QStringList({"'#1F1;'", "'#1F2;'"}));
        port.Disconnect();
    }

    // The user disconnects while a port waits: the wait ends with the
    // connection, and a device that turns up later is left alone.
    void disconnectWhileWaiting()
    {
        bool reconnect = true;
        TPXPort::SetReconnectSetting(&reconnect);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string link = dir.filePath("adapter").toStdString();
        TPtyDevice first;
        QVERIFY(first.Ok());
        QVERIFY(PointLink(link, first.Path));
        TTerminal table;
        QVERIFY(LinkPortsTo(table));
        TComPort& port = AddComPort(link);
        table.Connect();
        QVERIFY(table.IsConnected());
        first.CloseMaster();
        QTRY_VERIFY_WITH_TIMEOUT(port.Mark() == TPortMark::Waiting, 2000);

        table.Disconnect();
        QVERIFY(!table.IsConnected());
        QVERIFY(!port.WaitingForDevice());
        QCOMPARE(port.Mark(), TPortMark::Hidden);
        QVERIFY(port.Serial() == nullptr);

        TPtyDevice second;
        QVERIFY(second.Ok());
        QVERIFY(PointLink(link, second.Path));
        QTest::qWait(3 * TComThread::ReopenPollMs);
        // Nobody holds the returned line: another opener gets it.
        TBlockSerial probe;
        QVERIFY(probe.Open(link));
    }

    // A send that fails on the line or the socket is answered as not sent;
    // with the setting on it starts the wait for the device.
    void failedSendIsNotSent_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("serial line gone, setting off") << "serial hang-up" << false;
        QTest::newRow("serial line gone, setting on") << "serial hang-up" << true;
        QTest::newRow("UDP datagram too long, setting off") << "udp too long" << false;
        QTest::newRow("UDP datagram too long, setting on") << "udp too long" << true;
        QTest::newRow("UDP broadcast not allowed, setting on") << "udp broadcast" << true;
    }
    void failedSendIsNotSent()
    {
        QFETCH(QString, failure);
        QFETCH(bool, reconnect);
        TPXPort::SetReconnectSetting(&reconnect);
        TPtyDevice device;
        QVERIFY(device.Ok());
        TUDPBlockSocket farEnd;
        QVERIFY(farEnd.Bind("127.0.0.1", "0"));
        TPXPort* port = nullptr;
        if (failure.startsWith("serial")) {
            port = &AddComPort(device.Path);
        } else {
            auto udp = std::make_unique<TUDPPort>();
            udp->LocalAddress = "127.0.0.1";
            udp->LocalPort = "0";
            udp->RemoteAddress = failure == "udp broadcast" ? "255.255.255.255" : "127.0.0.1";
            udp->RemotePort = std::to_string(farEnd.LocalPort());
            port = &TPXPort::AddPort(std::move(udp));
        }
        port->Connect();
        QVERIFY(port->Connected);
        port->Start();

        std::string frame = "#1F1;";
        if (failure == "serial hang-up") {
            QVERIFY(port->Send(frame));
            QCOMPARE(device.Read(5), QByteArray("#1F1;"));
            device.CloseMaster();
        } else if (failure == "udp too long") {
            QVERIFY(port->Send(frame));
            frame = "#1S" + std::string(70000, 'x') + ";";
        }
        QVERIFY(!port->Send(frame));
        QVERIFY(!TPXPort::SendToAll(1, frame));
        if (reconnect) {
            QVERIFY(WaitUntil([&] { return port->WaitingForDevice(); }));
            QVERIFY(!port->Failed());
        } else {
            QVERIFY(!port->WaitingForDevice());
        }
        if (failure == "serial hang-up" && !reconnect)
            QVERIFY(WaitUntil([&] { return port->Failed(); }));
        if (failure == "udp too long" && reconnect) {
            // A datagram that goes out again ends the wait.
            QVERIFY(port->Send("#1F2;"));
            QVERIFY(!port->WaitingForDevice());
        }
        port->Disconnect();
        QVERIFY(!port->WaitingForDevice());
    }
};

PLEXATO_TEST_CLASS(TestReconnect)
#include "tst_uReconnect.moc"
