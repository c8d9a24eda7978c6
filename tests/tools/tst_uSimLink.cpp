// Runs the built plexato-sim and plays Plexato's side: over UDP on the
// loopback interface and over the pseudo-terminal the simulator creates.
#include "TestMain.h"

#include "ports/uBlockSerial.h"
#include "ports/uUDPBlockSocket.h"
#include "protocol/uFrame.h"

#include <QProcess>
#include <QtTest>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The simulator as a child process; stopped with SIGTERM at the latest when
// the fixture ends.
struct TSim
{
    // The child process. Tests read its standard output and error directly after Wait or Stop.
    QProcess Process;

    // True only if the simulator started within 10 s.
    bool Start(const QStringList& args)
    {
        Process.start(PLEXATO_SIM, args);
        return Process.waitForStarted(10000);
    }
    // The first output line, which names the link.
    QString FirstLine()
    {
        // Waits up to 100 times 100 ms for a complete line. It stops early if nothing arrived and
        // the process has ended, in which case readLine may give an empty string.
        for (int i = 0; i < 100 && !Process.canReadLine(); ++i)
            if (!Process.waitForReadyRead(100) && Process.state() != QProcess::Running)
                break;
        return QString::fromUtf8(Process.readLine()).trimmed();
    }
    // Waits for the simulator to end by itself and answers its exit status
    // (-1: crashed or still running after ten seconds, then killed).
    int Wait()
    {
        // An already finished process is not waited for. A timeout kills it, and the kill is
        // waited for so no child outlives the test.
        if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(10000)) {
            Process.kill();
            Process.waitForFinished(5000);
            return -1;
        }
        return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    }
    // Asks the simulator to stop (SIGTERM) and answers its exit status.
    int Stop()
    {
        // Tests expect Stop to give 0, so the simulator must exit normally when terminated.
        if (Process.state() != QProcess::NotRunning)
            Process.terminate();
        return Wait();
    }
    // A failed QVERIFY returns early from a slot, and this stops any simulator still running at
    // that point.
    ~TSim()
    {
        if (Process.state() != QProcess::NotRunning)
            Stop();
    }
};

// The explicit size copies every byte of the view, including embedded NULs.
QByteArray Bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void help();
    void usageErrors_data();
    void usageErrors();
    void textFrameLength_data();
    void textFrameLength();
    void udpRounds_data();
    void udpRounds();
    void udpEcho();
    void udpConsoleAndInvalidFrames();
    void ptyStreamIsComplete();
    void serialDeviceLost();
};

// --help must exit with 0 and list each option on standard output.
void TestSim::help()
{
    TSim sim;
    QVERIFY(sim.Start({"--help"}));
    QCOMPARE(sim.Wait(), 0);
    const QByteArray out = sim.Process.readAllStandardOutput();
    for (const char* option :
         {"--udp", "--local", "--remote", "--pty", "--link", "--serial", "--baud", "--wave",
          "--text", "--rate", "--pack", "--count", "--duration", "--seed", "--echo", "--quiet",
          "--verbose", "--console", "--bad"})
        QVERIFY2(out.contains(option), option);
}

// Each row is a command line the simulator must refuse. A wave on channel 0 is refused, while text
// on channel 0 is allowed (udpEcho uses "0:idle"). ";" and "#" are refused inside text.
void TestSim::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("channel 0 wave") << QStringList{"--wave", "0:sine"};
    QTest::newRow("negative console interval") << QStringList{"--console", "-1"};
    QTest::newRow("bad interval not a number") << QStringList{"--bad", "often"};
    QTest::newRow("channel 1000") << QStringList{"--wave", "1000:sine"};
    QTest::newRow("unknown kind") << QStringList{"--wave", "1:triangle"};
    QTest::newRow("zero period") << QStringList{"--wave", "1:sine:period=0"};
    QTest::newRow("bad amplitude") << QStringList{"--wave", "1:sine:amp=x"};
    QTest::newRow("unknown setting") << QStringList{"--wave", "1:sine:phase=1"};
    QTest::newRow("text with terminator") << QStringList{"--text", "5:a;b"};
    QTest::newRow("text with frame start") << QStringList{"--text", "5:a#b"};
    QTest::newRow("text without channel") << QStringList{"--text", "hello"};
    QTest::newRow("zero rate") << QStringList{"--rate", "0"};
    QTest::newRow("negative count") << QStringList{"--count", "-1"};
    QTest::newRow("link without pty") << QStringList{"--link", "/tmp/plexato-sim-test"};
    QTest::newRow("endpoint without port") << QStringList{"--local", "127.0.0.1"};
    QTest::newRow("missing value") << QStringList{"--rate"};
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("stray argument") << QStringList{"stray"};
}

// "--count 1" is appended so that a run is bounded. A refusal must give status 2, no standard
// output and an error starting with "plexato-sim: ".
void TestSim::usageErrors()
{
    QFETCH(QStringList, args);
    TSim sim;
    QVERIFY(sim.Start(args + QStringList{"--count", "1"}));
    QCOMPARE(sim.Wait(), 2);
    QVERIFY(sim.Process.readAllStandardOutput().isEmpty());
    QVERIFY(sim.Process.readAllStandardError().startsWith("plexato-sim: "));
}

// A frame is at most 255 characters ("#5S" and ";" around the text), the
// round number that "{n}" becomes included; receivers drop longer ones.
void TestSim::textFrameLength_data()
{
    // Each row is checked before anything is sent: status 2 means no frame ever reaches the
    // socket.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // 3 + 251 + 1 = 255 characters, exactly the limit.
    const QString fits(251, 'a');
    QTest::newRow("longest frame") << QStringList{"--text", "5:" + fits, "--count", "1"} << 0;
    // One more character gives 256, which is refused.
    QTest::newRow("one too long") << QStringList{"--text", "5:a" + fits, "--count", "1"} << 2;
    // 250 characters plus the single digit of round 0 gives 255.
    QTest::newRow("longest with round 0")
        << QStringList{"--text", "5:" + fits.mid(1) + "{n}", "--count", "1"} << 0;
    // With 11 rounds the last is round 10, two digits, so 256 characters: refused.
    QTest::newRow("round 10 too long")
        << QStringList{"--text", "5:" + fits.mid(1) + "{n}", "--count", "11"} << 2;
    // Without --count the round number may grow to 19 digits.
    QTest::newRow("round without a count")
        << QStringList{"--text", "5:" + fits.mid(18) + "{n}", "--duration", "0.2"} << 2;
    // 232 characters plus 19 digits gives 255, which fits; with 233 (the row above) it is 256.
    QTest::newRow("room for 19 digits")
        << QStringList{"--text", "5:" + fits.mid(19) + "{n}", "--duration", "0.2"} << 0;
}

// Both sockets bind port 0, so the system picks free ports; the simulator is told the port this
// socket got.
void TestSim::textFrameLength()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    TUDPBlockSocket plexato;
    QVERIFY(plexato.Bind("127.0.0.1", "0"));
    TSim sim;
    QVERIFY(sim.Start(args + QStringList{"--local", "127.0.0.1:0", "--remote",
                                         QString("127.0.0.1:%1").arg(plexato.LocalPort())}));
    QCOMPARE(sim.Wait(), status);
    const QByteArray err = sim.Process.readAllStandardError();
    std::string d;
    if (status == 2) {
        QVERIFY2(err.startsWith("plexato-sim: --text for channel 5 makes frames longer than 255 "
                                "characters"),
                 err.constData());
        // With a zero timeout this only checks that nothing is already waiting.
        QVERIFY(!plexato.RecvPacket(d, 0));
        return;
    }
    // The frame went out whole.
    QVERIFY(plexato.RecvPacket(d, 5000));
    QVERIFY(d.starts_with("#5Saa"));
    // The frame may not exceed MaxFrameLength from the frame protocol.
    QVERIFY(d.size() <= size_t(MaxFrameLength));
}

// At rate 8 the four rounds fall at 0, 0.125, 0.25 and 0.375 s, so rounds 0–1 lie in the square's
// first half and rounds 2–3 in its second. Each round sends channels 1, 2 and 30 in that order.
void TestSim::udpRounds_data()
{
    QTest::addColumn<bool>("pack");
    QTest::addColumn<QList<QByteArray>>("datagrams");
    // Round k is time k/8: the square is +5 for the first half of its 0.5 s
    // period, the ramp climbs 0, 1, 2, 3.
    const QList<QByteArray> frames = {"#1F5;",  "#2F0;", "#30Sn0;", "#1F5;",  "#2F1;", "#30Sn1;",
                                      "#1F-5;", "#2F2;", "#30Sn2;", "#1F-5;", "#2F3;", "#30Sn3;"};
    QTest::newRow("one datagram per frame") << false << frames;
    QList<QByteArray> rounds;
    // Round 0 packed, for example, is "#1F5;#2F0;#30Sn0;".
    for (int r = 0; r < 4; ++r)
        rounds << frames[3 * r] + frames[3 * r + 1] + frames[3 * r + 2];
    QTest::newRow("one datagram per round") << true << rounds;
}

// Reads exactly as many datagrams as expected, each with a 5 s timeout, then requires that no
// extra one arrives. Twelve frames are counted (4 rounds × 3 channels) whether or not they are
// packed.
void TestSim::udpRounds()
{
    QFETCH(bool, pack);
    QFETCH(QList<QByteArray>, datagrams);
    TUDPBlockSocket plexato;
    QVERIFY(plexato.Bind("127.0.0.1", "0"));
    QStringList args = {"--local",  "127.0.0.1:0",
                        "--remote", QString("127.0.0.1:%1").arg(plexato.LocalPort()),
                        "--wave",   "1:square:period=0.5:amp=5",
                        "--wave",   "2:ramp:period=0.5:amp=2:offset=2",
                        "--text",   "30:n{n}",
                        "--rate",   "8",
                        "--count",  "4"};
    if (pack)
        args << "--pack";
    TSim sim;
    QVERIFY(sim.Start(args));
    QList<QByteArray> got;
    std::string d;
    for (int i = 0; i < datagrams.size() && plexato.RecvPacket(d, 5000); ++i)
        got << Bytes(d);
    QCOMPARE(got, datagrams);
    QCOMPARE(sim.Wait(), 0);
    QVERIFY(!plexato.RecvPacket(d, 0));
    QVERIFY(sim.Process.readAllStandardError().contains("frames sent: 12, dropped: 0"));
}

// Console lines and invalid frames come every so many seconds of rounds.
void TestSim::udpConsoleAndInvalidFrames()
{
    // At rate 4 the five rounds fall at 0–1 s. Console lines every 0.5 s fall on rounds 0, 2 and
    // 4, and bad frames every 1 s fall on rounds 0 and 4. Within a round, the order is text,
    // console line, then bad frame.
    TUDPBlockSocket plexato;
    QVERIFY(plexato.Bind("127.0.0.1", "0"));
    TSim sim;
    QVERIFY(sim.Start({"--local", "127.0.0.1:0", "--remote",
                       QString("127.0.0.1:%1").arg(plexato.LocalPort()), "--text", "30:n{n}",
                       "--console", "0.5", "--bad", "1", "--rate", "4", "--count", "5"}));
    const QList<QByteArray> expected = {"#30Sn0;",
                                        "#0SSim console, round 0\\n;",
                                        "#9x9F0;",
                                        "#30Sn1;",
                                        "#30Sn2;",
                                        "#0SSim console, round 2\\n;",
                                        "#30Sn3;",
                                        "#30Sn4;",
                                        "#0SSim console, round 4\\n;",
                                        "#9x9F4;"};
    QList<QByteArray> got;
    std::string d;
    for (int i = 0; i < expected.size() && plexato.RecvPacket(d, 5000); ++i)
        got << Bytes(d);
    QCOMPARE(got, expected);
    QCOMPARE(sim.Wait(), 0);
    // The console frame is a valid channel 0 text, the other one is not.
    QCOMPARE(CheckFrame(expected[1].toStdString(), nullptr).Kind, TFrameKind::Console);
    QCOMPARE(CheckFrame(expected[2].toStdString(), nullptr).Kind, TFrameKind::Rejected);
}

// At rate 0.1 an idle frame comes only every 10 s. Idle frames can still interleave with the
// echoes, so they are skipped. The 30 s duration bounds the run if Stop is never reached.
void TestSim::udpEcho()
{
    TUDPBlockSocket plexato;
    QVERIFY(plexato.Bind("127.0.0.1", "0"));
    TSim sim;
    QVERIFY(sim.Start({"--local", "127.0.0.1:0", "--remote",
                       QString("127.0.0.1:%1").arg(plexato.LocalPort()), "--text", "0:idle",
                       "--rate", "0.1", "--duration", "30", "--echo"}));
    // The simulator bound port 0, so its real port is known only from the "udp local -> remote"
    // line.
    const QString first = sim.FirstLine();
    const QRegularExpressionMatch m =
        QRegularExpression(R"(^udp 127\.0\.0\.1:(\d+) -> 127\.0\.0\.1:\d+$)").match(first);
    QVERIFY2(m.hasMatch(), qPrintable(first));
    QVERIFY(plexato.SetDestination("127.0.0.1", m.captured(1).toStdString()));
    // One datagram holding two frames, the second with a leading "/". They must come back as two
    // datagrams, each unchanged, and be logged as two recv lines.
    QVERIFY(plexato.SendString("#7F1,5;/#8SHi;"));
    QList<QByteArray> echoed;
    std::string d;
    // At most ten datagrams are read; the loop stops once both echoes are in.
    for (int i = 0; i < 10 && echoed.size() < 2 && plexato.RecvPacket(d, 5000); ++i)
        if (d != "#0Sidle;")
            echoed << Bytes(d);
    QCOMPARE(echoed, (QList<QByteArray>{"#7F1,5;", "/#8SHi;"}));
    QCOMPARE(sim.Stop(), 0);
    const QByteArray out = sim.Process.readAllStandardOutput();
    QCOMPARE(out, QByteArray("recv\t#7F1,5;\nrecv\t/#8SHi;\n"));
    QVERIFY(sim.Process.readAllStandardError().contains("received: 2"));
}

// Opened as a serial device, the simulator's pseudo-terminal delivers every
// round without a gap, and frames sent to it come back.
void TestSim::ptyStreamIsComplete()
{
    TSim sim;
    // 32 rounds per period: runs of sixteen +1 and sixteen -1.
    QVERIFY(sim.Start({"--pty", "--wave", "5:square:period=0.125:amp=1", "--rate", "256",
                       "--duration", "30", "--echo"}));
    const QString first = sim.FirstLine();
    QVERIFY2(first.startsWith("pty /dev/"), qPrintable(first));
    TBlockSerial serial;
    // mid(4) drops "pty " and leaves the device path.
    QVERIFY(serial.Open(first.mid(4).toStdString()));
    QVERIFY(serial.Config(115200, 8, 'N', TBlockSerial::OneStopBit, false, false));

    QList<QByteArray> frames;
    TFrameAssembler assembler([&](std::string_view f, bool) { frames << Bytes(f); });
    bool echoSent = false, echoSeen = false;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    uint8_t b = 0;
    // Stops after 100000 reads, 20 s, or once the echo was seen and more than 120 frames were
    // collected.
    for (int i = 0; i < 100000 && Clock::now() < deadline && !(echoSeen && frames.size() > 120);
         ++i) {
        if (!serial.RecvByte(b, 100)) {
            // A timeout is the only failure allowed; any other error fails the test.
            QCOMPARE(serial.LastError(), TBlockSerial::ErrTimeout);
            continue;
        }
        assembler.Feed(char(b));
        // The echo frame is written once, after 40 frames, so it arrives in the middle of the
        // stream.
        if (!echoSent && frames.size() >= 40) {
            QVERIFY(serial.Write("#9F3;"));
            echoSent = true;
        }
        echoSeen = echoSeen || frames.contains("#9F3;");
    }
    serial.Close();
    QVERIFY(echoSeen);
    frames.removeAll("#9F3;");
    QVERIFY(frames.size() > 100);
    QList<int> runs;
    // Splits the channel 5 values into runs of equal frames; a new run starts whenever the value
    // changes.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QVERIFY2(frames[i] == "#5F1;" || frames[i] == "#5F-1;", frames[i].constData());
        if (i == 0 || frames[i] != frames[i - 1])
            runs << 0;
        ++runs.last();
    }
    // The first and last runs are cut by when the device was opened and closed.
    QVERIFY(runs.size() >= 4);
    // Every inner run must be exactly 16 long, so a lost or doubled frame anywhere inside would
    // show up.
    for (qsizetype i = 1; i + 1 < runs.size(); ++i)
        QCOMPARE(runs[i], 16);
    QCOMPARE(sim.Stop(), 0);
    QVERIFY(sim.Process.readAllStandardOutput().contains("recv\t#9F3;\n"));
}

// One simulator drives the other's pseudo-terminal as a serial device; when
// the pseudo-terminal goes away, the serial side reports the lost link.
void TestSim::serialDeviceLost()
{
    // The first simulator only provides a pseudo-terminal, for 2 s at rate 20, then ends.
    TSim device;
    QVERIFY(device.Start({"--pty", "--rate", "20", "--duration", "2"}));
    const QString first = device.FirstLine();
    QVERIFY2(first.startsWith("pty /dev/"), qPrintable(first));
    TSim sim;
    // The second simulator opens that device as a serial port, with a 30 s limit, so it can only
    // end early because the device went away.
    QVERIFY(sim.Start({"--serial", first.mid(4), "--rate", "20", "--duration", "30", "--quiet"}));
    QCOMPARE(device.Wait(), 0);
    // Status 1 is the lost-link exit; the error output must say "link lost".
    QCOMPARE(sim.Wait(), 1);
    QVERIFY(sim.Process.readAllStandardOutput().startsWith("serial " + first.mid(4).toUtf8()));
    QVERIFY(sim.Process.readAllStandardError().contains("link lost"));
}

PLEXATO_TEST_CLASS(TestSim)
#include "tst_uSimLink.moc"
