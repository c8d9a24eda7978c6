// plexato-cli listen as a device developer runs it: a separate process on a
// UDP port or a pseudo-terminal.
#include "TestMain.h"

#include "E2EFixture.h"
#include "E2EProcess.h"

#include <QtTest>

#include <atomic>
#include <csignal>

using namespace E2E;

namespace {

// Path of the built CLI in the build tree; initTestCase skips every test of the class when no file
// is there.
const std::string Cli = PLEXATO_BINARY_DIR "/tools/cli/plexato-cli";

// plexato-cli as a child process.
struct TCli : TProcess
{
    // outFile goes to TProcess together with the arguments; outputTrouble passes a path only for
    // rows whose output starts with '/', such as /dev/full, and nullptr otherwise.
    explicit TCli(const QStringList& args, const char* outFile = nullptr)
        : TProcess(Cli, args, outFile)
    {
    }
};

// Floods a UDP port with datagrams of many frames from a thread of its own,
// until it is destroyed.
class TFlood
{
public:
    // If the destination cannot be set, the constructor returns without starting a thread, so
    // Running() reports false and the caller's QVERIFY fails instead of the test hanging.
    explicit TFlood(const std::string& port)
    {
        if (!Peer.Socket.SetDestination("127.0.0.1", port))
            return;
        // One datagram of 50 frames on channels 1 to 50; for example i = 2 adds "#3F2000,5;". Each
        // send therefore yields many output lines, enough to fill a pipe or hit a write error
        // quickly.
        std::string datagram;
        for (int i = 0; i < 50; ++i)
            datagram += "#" + std::to_string(i + 1) + "F" + std::to_string(i * 1000) + ",5;";
        // The datagram is captured by value, so the thread has its own copy. The thread also uses
        // this, so the object must not move, which is why copying is deleted below.
        Thread = std::thread([this, datagram] {
            // Sends about once a millisecond; SendString's result is ignored, so failed sends do
            // not stop the flood.
            while (!Stop.load()) {
                Peer.Socket.SendString(datagram);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Stop must be set before join, or the loop never ends and join blocks forever. Members are
    // destroyed only after this body, so Peer outlives the thread that uses it.
    ~TFlood()
    {
        Stop.store(true);
        if (Thread.joinable())
            Thread.join();
    }
    TFlood(const TFlood&) = delete;
    TFlood& operator=(const TFlood&) = delete;
    // True from the moment the constructor starts the thread until the destructor joins it.
    bool Running() const { return Thread.joinable(); }

private:
    TPeer Peer;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// A local UDP port that is free right now.
QString FreeUdpPort(const char* address = "127.0.0.1")
{
    // Binding to port "0" lets the system choose a port; an empty string comes back when binding
    // fails, and every caller checks for that.
    TUDPBlockSocket probe;
    if (!probe.Bind(address, "0"))
        return {};
    return QString::number(probe.LocalPort());
}

// Sends a probe frame until the listener prints it (at most two seconds), so
// that what follows is sure to find the port open.
bool WaitForListener(TCli& cli, TPeer& peer)
{
    // Each of the 100 tries waits up to 20 ms, which bounds the wait near two seconds. Sending
    // again on every try covers datagrams that arrived before the listener had bound its port.
    for (int i = 0; i < 100; ++i) {
        peer.Socket.SendString("#1F1;");
        if (cli.ReadOut(20, "#1F1;").contains("#1F1;"))
            return true;
    }
    return false;
}

} // namespace

class TestCliListen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips the whole class rather than failing each test.
        if (!QFile::exists(QString::fromStdString(Cli)))
            QSKIP("plexato-cli is not built");
    }

    void printsStoredFramesOverUdp()
    {
        // Binds to a port the system picked and closes it again, so the listener can take that
        // port.
        TUDPBlockSocket probe;
        QVERIFY(probe.Bind("127.0.0.1", "0"));
        const QString port = QString::number(probe.LocalPort());
        probe.Close();
        TPeer peer;
        // peer sends to the listener's port, and its own port is given to the listener as
        // --remote.
        QVERIFY(peer.Socket.SetDestination("127.0.0.1", port.toStdString()));
        TCli cli({"listen", "--udp", "127.0.0.1:" + port, "--remote",
                  "127.0.0.1:" + QString::fromStdString(peer.Port), "--duration", "5"});
        QVERIFY(cli.Started());
        QVERIFY(WaitForListener(cli, peer));
        // Lines printed so far come from probes; later checks look only at what follows them, and
        // the summary adds them back.
        const qsizetype probes = cli.StdOut.count('\n');
        // One datagram with mixed content: "/" and "x" between frames, a channel 1000 frame,
        // "#3F;" with no value and "#4F1e3;". The expected lines show that only four of them are
        // printed, including the console frame on channel 0.
        QVERIFY(peer.Socket.SendString("#1F1,5;/#2SHi;#0SEins\\n;#1000F1;x#3F;#4F1e3;"));
        // Waits for the last valid frame to appear before the signal, so that no frame is still on
        // its way.
        cli.ReadOut(2000, "#4F1e3;");
        // SIGINT (Ctrl+C) ends the listener normally.
        cli.Signal(SIGINT);
        QCOMPARE(cli.Wait(3000), 0);
        const QList<QByteArray> lines = cli.StdOut.split('\n');
        // Each line has the frame text, then tab-separated fields: kind, and for valid frames
        // channel, type letter, value and a state word. "1,5" prints as 1.5 and "1e3" as 1000. The
        // final "" comes from the last newline.
        QCOMPARE(lines.mid(probes), QList<QByteArray>({"#1F1,5;\tvalid\t1\tF\t1.5\tactive",
                                                       "#2SHi;\tvalid\t2\tS\tHi\tsilent",
                                                       "#0SEins\\\\n;\tconsole\tSEins\\\\n",
                                                       "#4F1e3;\tvalid\t4\tF\t1000\tactive", ""}));
        // The frame count in the summary covers every printed line, the probes included, hence
        // probes + 4.
        QCOMPARE(cli.StdErr.trimmed(), "frames: " + QByteArray::number(probes + 4));
    }

    // Whatever the output does, the listen ends: on a write error at once, with
    // a reader that stopped reading at the end of its duration.
    void outputTrouble_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        // Writes to /dev/full fail with "No space left on device", so this row ends on the first
        // write.
        QTest::newRow("output full") << "/dev/full"
                                     << "30" << 1
                                     << QByteArray("plexato-cli: cannot write to standard "
                                                   "output: No space left on device\n");
        // "closed" and "stalled" are not paths; outputTrouble handles them by calling CloseOut and
        // StallOut.
        QTest::newRow("reader gone") << "closed"
                                     << "30" << 1
                                     << QByteArray("plexato-cli: cannot write to standard "
                                                   "output: Broken pipe\n");
        // This row has a 1-second duration because a stalled reader gives no write error, so only
        // the duration ends it. The message is the tail of the summary line.
        QTest::newRow("reader stalls") << "stalled"
                                       << "1" << 1
                                       << QByteArray("lines not written: output "
                                                     "blocked)\n");
    }
    void outputTrouble()
    {
        QFETCH(QString, output);
        QFETCH(QString, duration);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const QString port = FreeUdpPort();
        QVERIFY(!port.isEmpty());
        // file lives until the end of the test, so the pointer from constData() stays valid while
        // TCli is built.
        const QByteArray file = output.toUtf8();
        TCli cli({"listen", "--udp", "127.0.0.1:" + port, "--duration", duration},
                 output.startsWith('/') ? file.constData() : nullptr);
        QVERIFY(cli.Started());
        // The output is closed or stalled before the flood starts, so the trouble meets a stream
        // of lines.
        if (output == "closed")
            cli.CloseOut();
        else if (output == "stalled")
            cli.StallOut();
        TFlood flood(port.toStdString());
        QVERIFY(flood.Running());
        // The 5-second limit is below the 30-second duration of the first two rows, so those rows
        // pass only if the write error ends the listen.
        QCOMPARE(cli.Wait(5000), status);
        QVERIFY2(cli.StdErr.contains(message), cli.StdErr.constData());
        // The summary comes last, in every case.
        const QList<QByteArray> lines = cli.StdErr.trimmed().split('\n');
        QVERIFY2(lines.last().startsWith("frames: "), cli.StdErr.constData());
    }

    // SIGTERM ends a listen whose reader stopped reading, with its summary.
    void terminatesWhileOutputBlocked()
    {
        // Nothing reads this listener's port, so FreeUdpPort is enough here.
        const QString port = FreeUdpPort();
        QVERIFY(!port.isEmpty());
        TCli cli({"listen", "--udp", "127.0.0.1:" + port, "--duration", "30"});
        QVERIFY(cli.Started());
        cli.StallOut();
        TFlood flood(port.toStdString());
        QVERIFY(flood.Running());
        // Time for the pipe to fill up, so the output really is blocked.
        QCOMPARE(cli.Wait(1000), -1);
        cli.Signal(SIGTERM);
        // Lines that never went out make it a failure.
        QCOMPARE(cli.Wait(5000), 1);
        // All of stderr must be one summary line, from "frames: " to the note about unwritten
        // lines.
        QVERIFY2(cli.StdErr.startsWith("frames: "), cli.StdErr.constData());
        QVERIFY2(cli.StdErr.endsWith(" lines not written: output blocked)\n"),
                 cli.StdErr.constData());
    }

    // "[::1]:PORT" is an IPv6 endpoint, for --udp and for --remote alike.
    void bracketedIpv6Endpoints()
    {
        TUDPBlockSocket peer;
        // peer is bound first; failing here means the host has no ::1, and the test skips instead
        // of failing.
        if (!peer.Bind("::1", "0"))
            QSKIP("no IPv6 loopback here");
        const QString port = FreeUdpPort("::1");
        QVERIFY(!port.isEmpty());
        QVERIFY(peer.SetDestination("::1", port.toStdString()));
        // The brackets keep the port apart from the colons of the IPv6 address.
        TCli cli({"listen", "--udp", "[::1]:" + port, "--remote",
                  "[::1]:" + QString::number(peer.LocalPort()), "--duration", "5"});
        QVERIFY(cli.Started());
        bool heard = false;
        // The same retry scheme as WaitForListener, with a plain socket instead of a TPeer.
        for (int i = 0; i < 100 && !heard; ++i) {
            peer.SendString("#7F2,5;");
            heard = cli.ReadOut(20, "#7F2,5;").contains("#7F2,5;");
        }
        QVERIFY(heard);
        cli.Signal(SIGINT);
        QCOMPARE(cli.Wait(3000), 0);
        // The first probe that got through is the first line; "2,5" prints as 2.5.
        QVERIFY(cli.StdOut.startsWith("#7F2,5;\tvalid\t7\tF\t2.5\tactive\n"));
    }

    void failedDeviceEndsWithStatus3()
    {
        TDevice device;
        // device.Path names the pseudo-terminal that TDevice provides; the listener opens it at
        // 9600 baud.
        TCli cli({"listen", "--serial", QString::fromStdString(device.Path), "--baud", "9600",
                  "--duration", "10"});
        QVERIFY(cli.Started());
        // Writes the frame again until the listener prints channel 5, giving up after 100 tries.
        for (int i = 0; i < 100 && !cli.StdOut.contains("#5F"); ++i) {
            device.Write("#5F12,3;");
            cli.ReadOut(20, "#5F");
        }
        QVERIFY(cli.StdOut.startsWith("#5F12,3;\tvalid\t5\tF\t12.3\tactive\n"));
        // Closing the device ends the listen with status 3, which keeps a device that failed
        // during the listen apart from the statuses 1 and 2 in refusals.
        device.Close();
        QCOMPARE(cli.Wait(3000), 3);
        QVERIFY(cli.StdErr.contains("frames: "));
    }

    void endsAfterItsDuration()
    {
        TDevice device;
        // Nothing is written to the device, so the listen ends by its 0.3-second duration with a
        // count of zero.
        TCli cli({"listen", "--serial", QString::fromStdString(device.Path), "--duration", "0.3"});
        QCOMPARE(cli.Wait(5000), 0);
        QCOMPARE(cli.StdErr, QByteArray("frames: 0\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("mentions");
        // Status 2 marks a bad command line; status 1 marks arguments that parse but cannot be
        // opened or resolved.
        QTest::newRow("no port") << QStringList{"--duration", "1"} << 2 << QByteArray("--udp");
        QTest::newRow("both ports") << QStringList{"--udp", "127.0.0.1:1", "--serial", "/dev/null"}
                                    << 2 << QByteArray("--udp");
        QTest::newRow("udp without port")
            << QStringList{"--udp", "127.0.0.1"} << 2 << QByteArray("127.0.0.1");
        QTest::newRow("udp port too large")
            << QStringList{"--udp", "127.0.0.1:99999"} << 2 << QByteArray("127.0.0.1:99999");
        QTest::newRow("udp port not a number")
            << QStringList{"--udp", "127.0.0.1:http"} << 2 << QByteArray("127.0.0.1:http");
        QTest::newRow("unclosed bracket")
            << QStringList{"--udp", "[::1:15005"} << 2 << QByteArray("[::1:15005");
        QTest::newRow("bracket without port")
            << QStringList{"--udp", "[::1]"} << 2 << QByteArray("[::1]");
        // The local port 0 passes the check, as the last row shows, but a remote port 0 is
        // refused.
        QTest::newRow("remote port zero")
            << QStringList{"--udp", "127.0.0.1:0", "--remote", "127.0.0.2:0"} << 2
            << QByteArray("127.0.0.2:0");
        QTest::newRow("remote without udp")
            << QStringList{"--serial", "x", "--remote", "1.2.3.4:5"} << 2 << QByteArray("--remote");
        QTest::newRow("bad baud") << QStringList{"--serial", "x", "--baud", "fast"} << 2
                                  << QByteArray("fast");
        QTest::newRow("bad duration")
            << QStringList{"--serial", "x", "--duration", "-1"} << 2 << QByteArray("-1");
        QTest::newRow("missing value") << QStringList{"--serial"} << 2 << QByteArray("--serial");
        // The device checks happen at open time, so these rows give status 1, not 2.
        QTest::newRow("device missing")
            << QStringList{"--serial", "/dev/plexato-none"} << 1 << QByteArray("/dev/plexato-none");
        QTest::newRow("not a tty")
            << QStringList{"--serial", "/dev/null"} << 1 << QByteArray("/dev/null");
        // 192.0.2.1 is set aside for documentation: no machine has it.
        QTest::newRow("local address elsewhere")
            << QStringList{"--udp", "192.0.2.1:15005", "--remote", "127.0.0.1:15006"} << 1
            << QByteArray("cannot open UDP 192.0.2.1:15005: ");
        // 300 is outside the range of an IPv4 octet; the endpoint passes the syntax check and
        // fails only as an address.
        QTest::newRow("remote no address")
            << QStringList{"--udp", "127.0.0.1:0", "--remote", "300.1.1.1:15005"} << 1
            << QByteArray("remote address 300.1.1.1:15005: not an address");
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, mentions);
        // Every row runs the listen subcommand, so the rows list only its options.
        TCli cli(QStringList{"listen"} + args);
        QCOMPARE(cli.Wait(5000), status);
        // A refusal prints nothing on stdout, and its message always starts with the listen
        // prefix.
        QVERIFY(cli.StdOut.isEmpty());
        QVERIFY(cli.StdErr.startsWith("plexato-cli: listen: "));
        QVERIFY2(cli.StdErr.contains(mentions), cli.StdErr.constData());
    }

    // Two listeners on one local port: the second one names the address it
    // could not have.
    void localPortTaken()
    {
        TUDPBlockSocket holder;
        // holder keeps the port bound for the whole test, so the listener cannot bind it.
        QVERIFY(holder.Bind("127.0.0.1", "0"));
        const QString endpoint = "127.0.0.1:" + QString::number(holder.LocalPort());
        TCli cli({"listen", "--udp", endpoint, "--duration", "5"});
        QCOMPARE(cli.Wait(5000), 1);
        // The message quotes the endpoint and the system's error text exactly.
        QCOMPARE(cli.StdErr, "plexato-cli: listen: cannot open UDP " + endpoint.toUtf8() +
                                 ": Address already in use\n");
    }
};

PLEXATO_TEST_CLASS(TestCliListen)
#include "tst_cliListen.moc"
