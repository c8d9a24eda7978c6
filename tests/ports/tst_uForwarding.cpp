// Sends into running ports from several threads, and forwarding from inside
// the decoding of a frame while the user-interface thread disconnects. Real
// ports on loopback sockets and pseudo-terminals; the threaded tests run
// under ThreadSanitizer too.
#include "TestMain.h"

#include "PortTestKit.h"

#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

#include <QtTest>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string FreeUdpPort()
{
    TUDPBlockSocket probe;
    return probe.Bind("127.0.0.1", "0") ? std::to_string(probe.LocalPort()) : std::string("0");
}

// The far end of a port under test: a loopback socket for a UDP port, the
// controller side of a pseudo-terminal for a serial port. Collects what the
// port writes on a thread of its own and can write to the port.
class TFarEnd
{
public:
    explicit TFarEnd(bool serial) : Serial(serial)
    {
        if (Serial) {
            int slave = -1;
            char name[128] = {};
            if (::openpty(&Fd, &slave, name, nullptr, nullptr) == 0) {
                Path = name;
                ::close(slave);
            }
        } else if (Socket.Bind("127.0.0.1", "0")) {
            Path = std::to_string(Socket.LocalPort());
        }
        Reader = std::thread([this] { Collect(); });
    }
    ~TFarEnd()
    {
        Stop = true;
        Reader.join();
        if (Fd >= 0)
            ::close(Fd);
    }
    // A port of the matching kind, in the port list, aimed at this end.
    TPXPort& AddPort()
    {
        if (Serial) {
            auto port = std::make_unique<TComPort>();
            port->PortName = Path;
            return TPXPort::AddPort(std::move(port));
        }
        auto port = std::make_unique<TUDPPort>();
        port->LocalAddress = port->RemoteAddress = "127.0.0.1";
        port->LocalPort = FreeUdpPort();
        port->RemotePort = Path;
        PortNumber = port->LocalPort;
        return TPXPort::AddPort(std::move(port));
    }
    // To the port: a frame as one datagram, or as bytes on the line.
    bool Write(const std::string& frame)
    {
        if (Serial)
            return ::write(Fd, frame.data(), frame.size()) == ssize_t(frame.size());
        if (!Socket.SetDestination("127.0.0.1", PortNumber))
            return false;
        return Socket.SendString(frame);
    }
    // Every frame the port wrote so far, and whatever did not parse as one
    // whole frame (a datagram that is not exactly one frame, bytes between
    // frames on the line).
    std::vector<std::string> Frames()
    {
        std::lock_guard g(Lock);
        return Got;
    }
    int Broken()
    {
        std::lock_guard g(Lock);
        return Garbage;
    }
    bool Ok() const { return !Path.empty(); }

private:
    void Collect()
    {
        std::string pending, datagram;
        while (!Stop.load()) {
            if (Serial) {
                pollfd p{Fd, POLLIN, 0};
                if (Fd < 0 || ::poll(&p, 1, 5) <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = ::read(Fd, buf, sizeof buf);
                if (n <= 0)
                    continue;
                pending.append(buf, size_t(n));
                for (size_t end; (end = pending.find(';')) != std::string::npos;) {
                    Take(pending.substr(0, end + 1));
                    pending.erase(0, end + 1);
                }
            } else if (Socket.RecvPacket(datagram, 5)) {
                Take(datagram);
            }
        }
    }
    void Take(const std::string& piece)
    {
        std::lock_guard g(Lock);
        if (CheckFrame(piece, nullptr).Kind == TFrameKind::Number)
            Got.push_back(piece);
        else
            ++Garbage;
    }

    const bool Serial;
    int Fd = -1;
    TUDPBlockSocket Socket;
    std::string Path; // device path, or the loopback port of the socket
    std::string PortNumber;
    std::atomic<bool> Stop{false};
    std::thread Reader;
    std::mutex Lock;
    std::vector<std::string> Got;
    int Garbage = 0;
};

// Channel and value of a number frame.
std::pair<int, double> Parsed(const std::string& frame)
{
    const TFrameCheck check = CheckFrame(frame, nullptr);
    return {check.Channel, check.Number};
}

// Counts the numbers decoded on one channel and checks they come in order.
class TOrderedCount : public TReceiver
{
public:
    explicit TOrderedCount(TTerminal& table) : Table(table) {}
    ~TOrderedCount() override { Unsubscribe(); }
    void Calculate(int channel) override
    {
        const double v = Table.Kanal(channel).Value.load();
        if (v != double(Count.load()))
            ++OutOfOrder;
        ++Count;
    }
    void DeliverText(int) override {}
    TTerminal& Table;
    std::atomic<int> Count{0};
    std::atomic<int> OutOfOrder{0};
};

// What the in/out channel does: forward each value at once from inside the
// notification, on the decoding thread, under the table lock.
class TForwarder : public TReceiver
{
public:
    explicit TForwarder(TTerminal& table) : Table(table) {}
    ~TForwarder() override { Unsubscribe(); }
    void Calculate(int channel) override
    {
        if (Table.SendFrameNoLock(7, ComposeNumberFrame(7, Table.Kanal(channel).Value.load())))
            ++Forwarded;
    }
    void DeliverText(int) override {}
    TTerminal& Table;
    std::atomic<int> Forwarded{0};
};

} // namespace

class TestForwarding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
    }

    void portKinds_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("udp") << false;
        QTest::newRow("serial on a pseudo-terminal") << true;
    }

    void sendersAndReaderShareAPort_data() { portKinds_data(); }
    void sendersAndReaderShareAPort()
    {
        // Four threads send into one running port while its reader receives
        // a stream from the far end. Every frame goes out whole and each
        // sender's frames keep their order; every received frame is decoded,
        // in order.
        QFETCH(bool, serial);
        constexpr int Senders = 4;
        constexpr int PerSender = 300;
        constexpr int Incoming = 300;
        TTerminal table;
        TOrderedCount received(table);
        table.AddReceiver(90, &received);
        SetPortDelivery({&table, nullptr, nullptr});
        TFarEnd far(serial);
        QVERIFY(far.Ok());
        TPXPort& port = far.AddPort();
        port.Connect();
        QVERIFY(port.Connected);
        port.Start();

        std::vector<std::thread> senders;
        for (int s = 0; s < Senders; ++s)
            senders.emplace_back([&port, s] {
                for (int i = 0; i < PerSender; ++i)
                    port.Send(ComposeNumberFrame(50 + s, i));
            });
        for (int i = 0; i < Incoming; ++i) {
            QVERIFY(far.Write(ComposeNumberFrame(90, i)));
            if (serial && i % 50 == 49) // the line's queue is small
                QVERIFY(WaitUntil([&] { return received.Count.load() > i - 10; }));
        }
        for (std::thread& t : senders)
            t.join();
        QVERIFY(WaitUntil([&] { return int(far.Frames().size()) == Senders * PerSender; }));
        QVERIFY(WaitUntil([&] { return received.Count.load() == Incoming; }));
        port.Disconnect();
        QVERIFY(!port.Connected);

        QCOMPARE(far.Broken(), 0);
        std::map<int, int> next; // channel -> next value expected
        for (const std::string& f : far.Frames()) {
            const auto [channel, value] = Parsed(f);
            QCOMPARE(value, double(next[channel]++));
        }
        QCOMPARE(int(next.size()), Senders);
        for (const auto& [channel, count] : next)
            QCOMPARE(count, PerSender);
        QCOMPARE(received.OutOfOrder.load(), 0);
    }

    void stopEndsAnIdleReader_data() { portKinds_data(); }
    void stopEndsAnIdleReader()
    {
        // A send wakes the reader; so must a stop. An idle reader that was
        // just woken by sends ends when asked and the port can open again.
        QFETCH(bool, serial);
        TFarEnd far(serial);
        QVERIFY(far.Ok());
        TPXPort& port = far.AddPort();
        for (int round = 0; round < 5; ++round) {
            port.Connect();
            QVERIFY(port.Connected);
            port.Start();
            for (int i = 0; i < 20; ++i)
                port.Send(ComposeNumberFrame(55, round * 20 + i));
            port.Disconnect();
            QVERIFY(!port.Connected);
        }
        QVERIFY(WaitUntil([&] { return far.Frames().size() == 100; }));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(Parsed(far.Frames()[size_t(i)]).second, double(i));
    }

    void forwardWhileDisconnecting_data() { portKinds_data(); }
    void forwardWhileDisconnecting()
    {
        // Frames stream into a UDP port; a receiver forwards each one to the
        // destination port (serial or UDP), which comes first in the list and
        // so closes first, while the other port's receive thread still runs.
        // Repeated, with the table disconnecting from this thread each time.
        QFETCH(bool, serial);
        TTerminal table;
        QVERIFY(LinkPortsTo(table));
        SetPortDelivery({&table, nullptr, nullptr});
        TForwarder forwarder(table);
        table.AddReceiver(120, &forwarder);
        TFarEnd destination(serial);
        QVERIFY(destination.Ok());
        destination.AddPort();
        TFarEnd source(false);
        QVERIFY(source.Ok());
        source.AddPort();

        std::atomic<bool> streaming{true};
        std::thread stream([&] {
            for (int i = 0; streaming.load(); ++i) {
                source.Write(ComposeNumberFrame(120, i));
                if (i % 5 == 4)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        int rounds = 0;
        for (; rounds < 20; ++rounds) {
            const int before = forwarder.Forwarded.load();
            table.Connect();
            if (!table.IsConnected())
                break;
            const bool flowing =
                WaitUntil([&] { return forwarder.Forwarded.load() >= before + 20; });
            table.Disconnect();
            if (!flowing)
                break;
        }
        streaming = false;
        stream.join();
        QCOMPARE(rounds, 20);
        QVERIFY(!table.IsConnected());
        // Everything answered as sent arrived, whole.
        WaitUntil([&] { return int(destination.Frames().size()) >= forwarder.Forwarded.load(); });
        QCOMPARE(int(destination.Frames().size()), forwarder.Forwarded.load());
        QCOMPARE(destination.Broken(), 0);
    }
};

PLEXATO_TEST_CLASS(TestForwarding)
#include "tst_uForwarding.moc"
