// plexato-cli run, capture and plexato-sim --replay as a logging box uses
// them: separate processes on loopback UDP ports the system picked.
#include "TestMain.h"

#include "E2EFixture.h"
#include "E2EProcess.h"
#include "protocol/uCaptureFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace E2E;

namespace {

// Both tools are run from the build tree; initTestCase skips the class if either one is missing.
const std::string Cli = PLEXATO_BINARY_DIR "/tools/cli/plexato-cli";
const std::string Sim = PLEXATO_BINARY_DIR "/tools/sim/plexato-sim";

// Returns an empty string when binding fails; the port may be taken again before the tool binds
// it.
QString FreeUdpPort()
{
    TUDPBlockSocket probe;
    if (!probe.Bind("127.0.0.1", "0"))
        return {};
    return QString::number(probe.LocalPort());
}

// A UDP port section of a project file: the tool binds local, and recordsAndForwardsEveryFrame
// gets the forwarded frames at remote, written as clientPort.
QString UdpPortSet(const QString& local, const QString& remote)
{
    return QStringLiteral("PXUDPPORT\nip \"127.0.0.1\"\nport \"%1\"\nclientIp \"127.0.0.1\"\n"
                          "clientPort \"%2\"\nfilterActive false\nfilterBounds x=50 y=999\n")
        .arg(local, remote);
}

// A sheet with a recorder of channel 1 into `file` (running number, no time
// stamp) and an in/out that forwards twice channel 1 on channel 23.
QString Sheet(const QString& file)
{
    // The recorder writes rows of running number and value, with no time stamp and not as CSV; the
    // in/out takes "#1*2" and sends it out as "#23", the form that recordsAndForwardsEveryFrame
    // checks.
    return QStringLiteral("PXSHEET\nname \"Werte\"\n"
                          "PXFILEREC\ndenom \"Eins\"\nsource \"#1\"\nfile \"%1\"\n"
                          "ordinal true\ntimestamp false\ncsvfile false\n"
                          "PXINOUT\ndenom \"Doppelt\"\ninSource \"#1*2\"\noutSource \"#23\"\n")
        .arg(file);
}

// True only if the file opened and every byte was written; QFile closes the file when f goes out
// of scope.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool WriteText(const QString& path, const QString& text)
{
    return WriteBytes(path, text.toUtf8());
}

// The number of a frame "#CHF12,5;" or "#CHF12.5;".
double FrameNumber(const QString& frame)
{
    // Takes the text after the first 'F' and drops the final ';'; "#23F12,5;" gives "12,5", then
    // "12.5", then 12.5. A comma and a point both work as the decimal mark.
    const qsizetype f = frame.indexOf(QLatin1Char('F'));
    QString text = frame.mid(f + 1);
    text.chop(1);
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

bool Near(double a, double b)
{
    // Relative tolerance of 1e-9, absolute for values below 1 in size; with b = 100 the values may
    // differ by 1e-7.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Waits for the first status line: the ports are up then.
bool WaitForStatus(TProcess& run)
{
    // Reads until the first newline or for at most three seconds, and looks for the port part of a
    // status line.
    return run.ReadOut(3000, "\n").contains("; port 1 ");
}

} // namespace

class TestCliRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QString::fromStdString(Cli)) ||
            !QFile::exists(QString::fromStdString(Sim)))
            QSKIP("plexato-cli or plexato-sim is not built");
    }

    // The simulator sends 60 values of a ramp; every one must reach the
    // recorder's file and come back doubled from the in/out, in order.
    void recordsAndForwardsEveryFrame()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The peer's port becomes clientPort, so forwarded frames reach it.
        TPeer peer; // the device that receives the forwarded frames
        const QString cliPort = FreeUdpPort();
        const QString project = dir.filePath("box.plex");
        QVERIFY(WriteText(project, UdpPortSet(cliPort, QString::fromStdString(peer.Port)) +
                                       Sheet("eins.txt")));

        // The 60-second duration is only a ceiling; the test ends the run with SIGTERM.
        TProcess run(Cli, {"run", project, "--status", "0.2", "--duration", "60"});
        QVERIFY(run.Started());
        QVERIFY2(WaitForStatus(run), run.StdErr.constData());
        // The simulator binds a port of its own choice and sends 60 frames at rate 200; the test
        // relies on its "send" lines on stdout.
        TProcess sim(Sim, {"--local", "127.0.0.1:0", "--remote", "127.0.0.1:" + cliPort, "--wave",
                           "1:ramp:period=1:amp=50:offset=50", "--rate", "200", "--count", "60",
                           "--console", "0", "--bad", "0", "--verbose", "--quiet"});
        QCOMPARE(sim.Wait(5000), 0);
        QStringList sent;
        // Frames the simulator reports as sent, with the "send\t" prefix removed by mid(5).
        for (const QByteArray& line : sim.StdOut.split('\n'))
            if (line.startsWith("send\t"))
                sent << QString::fromLatin1(line.mid(5));
        QCOMPARE(sent.size(), 60);

        QStringList forwarded;
        // Reads forwarded datagrams until there are as many as were sent; "(none)" from Next ends
        // the loop early, and the comparison below then fails.
        while (forwarded.size() < sent.size()) {
            const QByteArray d = peer.Next();
            if (d == "(none)")
                break;
            forwarded << QString::fromLatin1(d);
        }
        QCOMPARE(forwarded.size(), sent.size());

        // SIGTERM ends it within a second, the file flushed and closed.
        run.Signal(SIGTERM);
        QCOMPARE(run.Wait(1000), 0);
        QVERIFY2(run.StdErr.contains("recorder 1 Eins: 60 rows, 0 lost"), run.StdErr.constData());

        QFile file(dir.filePath("eins.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList rows;
        // Skips empty lines and lines starting with "---", which are headers rather than rows.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith("---"))
                rows << QString::fromLatin1(line);
        QCOMPARE(rows.size(), sent.size());
        // Row i must be "i+1 value", and forwarded frame i must be on channel 23 with twice that
        // value, which checks both the values and their order.
        for (int i = 0; i < sent.size(); ++i) {
            const double value = FrameNumber(sent[i]);
            const QStringList parts = rows[i].split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 2);
            QCOMPARE(parts[0], QString::number(i + 1));
            QVERIFY2(Near(parts[1].toDouble(), value), qPrintable(rows[i] + " / " + sent[i]));
            QVERIFY2(forwarded[i].startsWith("#23F"), qPrintable(forwarded[i]));
            QVERIFY2(Near(FrameNumber(forwarded[i]), 2 * value),
                     qPrintable(forwarded[i] + " / " + sent[i]));
        }
    }

    // The console's record file, as the general settings ask for it, gets
    // every console line the simulator sent, under its header line.
    void recordsTheConsole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cliPort = FreeUdpPort();
        const QString project = dir.filePath("box.plex");
        // The general settings turn on the console record file; the test finds it next to the
        // project in dir.
        QVERIFY(WriteText(project, QStringLiteral("PXGENERAL\nconsoleRecActive true\n"
                                                  "consoleRecFile \"konsole.txt\"\n") +
                                       UdpPortSet(cliPort, FreeUdpPort()) + Sheet("eins.txt")));
        TProcess run(Cli, {"run", project, "--status", "0.2", "--duration", "60"});
        QVERIFY(run.Started());
        QVERIFY2(WaitForStatus(run), run.StdErr.constData());
        // The expected lines "Zeile 0" to "Zeile 29" show that {n} counts from 0 across the 30
        // console frames on channel 0.
        TProcess sim(Sim, {"--local", "127.0.0.1:0", "--remote", "127.0.0.1:" + cliPort, "--text",
                           "0:Zeile {n}\\n", "--rate", "100", "--count", "30", "--quiet"});
        QCOMPARE(sim.Wait(5000), 0);
        // 200 ms lets the last frames arrive before SIGINT ends the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run.Signal(SIGINT);
        QCOMPARE(run.Wait(1000), 0);

        QFile file(dir.filePath("konsole.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(!lines.isEmpty() && lines.takeFirst().startsWith("--- "));
        QCOMPARE(lines.size(), 31); // the last line end leaves an empty rest
        for (int i = 0; i < 30; ++i)
            QCOMPARE(lines[i], QByteArray("Zeile ") + QByteArray::number(i));
    }

    void statusLinesAndDuration()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath("box.plex");
        // Nothing sends to this project, so the status lines show zero traffic.
        QVERIFY(WriteText(project, UdpPortSet(FreeUdpPort(), FreeUdpPort()) + Sheet("r.txt")));
        // 1.2 / 0.25 = 4.8 status periods; the accepted range of 3 to 5 lines allows for timing.
        TProcess run(Cli, {"run", project, "--status", "0.25", "--duration", "1.2"});
        QCOMPARE(run.Wait(3000), 0);
        const QList<QByteArray> lines = run.StdOut.trimmed().split('\n');
        QVERIFY2(lines.size() >= 3 && lines.size() <= 5, run.StdOut.constData());
        // Each line holds the elapsed seconds with one decimal, the port with its endpoint, the
        // frame rate with one decimal, the rejected and byte counts, and the recorder's rows and
        // losses.
        static const QRegularExpression shape(
            QStringLiteral("^\\d+\\.\\ds; port 1 UDP 127\\.0\\.0\\.1:\\d+: \\d+\\.\\d frames/s, "
                           "\\d+ rejected, \\d+ bytes; recorder 1 Eins: \\d+ rows, \\d+ lost$"));
        for (const QByteArray& line : lines)
            QVERIFY2(shape.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    }

    // A serial adapter pulled out while the box logs: with --reconnect the
    // run waits for it, says so in its status line and records again once
    // the device is back under the same name; without, the run ends with
    // status 1 and names the port.
    void unpluggedDevice_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("with --reconnect") << true;
        QTest::newRow("without") << false;
    }
    void unpluggedDevice()
    {
        QFETCH(bool, reconnect);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The simulator creates this link path to its pseudo-terminal, and the project's serial
        // port uses the path, so the device can come back under the same name.
        const QString link = dir.filePath("adapter");
        const QString rows = dir.filePath("r.txt");
        const QString project = dir.filePath("box.plex");
        QVERIFY(WriteText(project,
                          QStringLiteral("PXCOMPORT\nport \"%1\"\nbaudrate 115200\n").arg(link) +
                              Sheet("r.txt")));
        // The same arguments are used both times, so the second simulator serves the same link.
        const QStringList device{"--pty",  "--link", link,        "--wave", "1:ramp:period=1",
                                 "--rate", "100",    "--console", "0",      "--bad",
                                 "0",      "--quiet"};
        // Counts newline characters in the record file, and gives 0 while the file cannot be
        // opened yet.
        const auto rowCount = [&rows] {
            QFile f(rows);
            return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\n")) : 0;
        };
        // A unique_ptr lets the test replace the simulator with a new process later.
        auto sim = std::make_unique<TProcess>(Sim, device);
        // The simulator's first line starts with "pty " once the device exists.
        QVERIFY(sim->ReadOut(3000, "\n").startsWith("pty "));
        QStringList args{"run", project, "--status", "0.2"};
        if (reconnect)
            args << "--reconnect";
        TProcess run(Cli, args);
        QVERIFY2(WaitForStatus(run), run.StdErr.constData());
        // QTRY polls until more than 10 rows show that recording is running before the device goes
        // away.
        QTRY_VERIFY_WITH_TIMEOUT(rowCount() > 10, 5000);

        sim->Signal(SIGTERM); // the device goes, and its link with it
        // Any status of zero or more means the simulator ended within three seconds.
        QVERIFY(sim->Wait(3000) >= 0);
        if (!reconnect) {
            // Without --reconnect the lost device ends the run with status 1, and stderr names the
            // link.
            QCOMPARE(run.Wait(3000), 1);
            QVERIFY2(run.StdErr.contains(link.toUtf8() + " failed"), run.StdErr.constData());
            return;
        }
        // seen marks the output so far, so only status lines written after the unplug are
        // searched.
        const qsizetype seen = run.StdOut.size();
        // Reads for up to 30 × 100 ms until a status line reports the wait.
        for (int i = 0; i < 30 && !run.StdOut.mid(seen).contains("waiting for device"); ++i)
            run.ReadOut(100);
        QVERIFY2(run.StdOut.mid(seen).contains(", waiting for device"),
                 run.StdOut.mid(seen).constData());
        const int before = rowCount();

        // The new simulator starts before the old TProcess is released; the old process has
        // already ended.
        sim = std::make_unique<TProcess>(Sim, device); // back under the same name
        QVERIFY(sim->ReadOut(3000, "\n").startsWith("pty "));
        // More than 10 new rows prove that recording resumed on the new device.
        QTRY_VERIFY_WITH_TIMEOUT(rowCount() > before + 10, 5000);
        // back marks the output after another half second; only later lines are checked, so a
        // "waiting" line from before the reconnect does not count.
        const qsizetype back = run.ReadOut(500).size();
        // Waits for at least one more status line to check.
        run.ReadOut(1000, "\n");
        QVERIFY2(!run.StdOut.mid(back).contains("waiting"), run.StdOut.mid(back).constData());
        run.Signal(SIGTERM);
        QCOMPARE(run.Wait(2000), 0);
        // No rows were lost across the reconnect.
        QVERIFY2(run.StdErr.contains(" 0 lost"), run.StdErr.constData());
    }

    // Everything that keeps the box from logging as configured ends with
    // status 1 and the reason.
    void failures_data()
    {
        QTest::addColumn<QString>("ports");
        QTest::addColumn<QString>("recordFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("serial device absent")
            << QStringLiteral("PXCOMPORT\nport \"/dev/plexato-absent-tty\"\nbaudrate 9600\n")
            << "r.txt"
            << "cannot open serial device /dev/plexato-absent-tty: No such file";
        // "TAKEN" is a marker that failures replaces with a port set on a bound port; an empty
        // string gets two free ports.
        QTest::newRow("UDP port taken") << QStringLiteral("TAKEN") << "r.txt"
                                        << "cannot open UDP 127.0.0.1:";
        // The folder does not exist in the temporary directory, so the recorder's file cannot be
        // created.
        QTest::newRow("recorder cannot open its file") << QString() << "no-such-folder/r.txt"
                                                       << "recorder Eins";
    }
    void failures()
    {
        QFETCH(QString, ports);
        QFETCH(QString, recordFile);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // holder is declared outside the if, so the port stays bound until the run has ended.
        TUDPBlockSocket holder;
        if (ports == "TAKEN") {
            QVERIFY(holder.Bind("127.0.0.1", "0"));
            ports = UdpPortSet(QString::number(holder.LocalPort()), FreeUdpPort());
        } else if (ports.isEmpty()) {
            ports = UdpPortSet(FreeUdpPort(), FreeUdpPort());
        }
        const QString project = dir.filePath("box.plex");
        QVERIFY(WriteText(project, ports + Sheet(recordFile)));
        // The 0.5-second duration limits the run if no failure occurs, and that case fails the
        // status check.
        TProcess run(Cli, {"run", project, "--duration", "0.5"});
        QCOMPARE(run.Wait(3000), 1);
        QVERIFY2(run.StdErr.contains(reason.toUtf8()), run.StdErr.constData());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Status 2 is for usage errors and 1 when the project cannot be read; "x.plex" does not
        // exist, so the option checks must come before the project is opened.
        QTest::newRow("no project") << QStringList{"run"} << 2;
        QTest::newRow("project missing") << QStringList{"run", "/nonexistent/x.plex"} << 1;
        QTest::newRow("bad duration") << QStringList{"run", "x.plex", "--duration", "0"} << 2;
        QTest::newRow("bad status") << QStringList{"run", "x.plex", "--status", "-1"} << 2;
        QTest::newRow("two projects") << QStringList{"run", "a.plex", "b.plex"} << 2;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        TProcess run(Cli, args);
        QCOMPARE(run.Wait(3000), status);
        QVERIFY(run.StdErr.startsWith("plexato-cli: "));
    }

    // A session captured from the simulator, replayed by it to plexato-cli
    // listen, yields the same frames in the same order.
    void captureThenReplay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString capturePort = FreeUdpPort();
        const QString file = dir.filePath("session.pxc");
        // The capture's 30-second duration is only a ceiling; SIGINT ends it.
        TProcess capture(Cli, {"capture", "--out", file, "--udp", "127.0.0.1:" + capturePort,
                               "--duration", "30"});
        QVERIFY(capture.Started());
        // The capture's socket is bound once a probe datagram is recorded.
        TPeer probe;
        QVERIFY(probe.Socket.SetDestination("127.0.0.1", capturePort.toStdString()));
        // The file grows past 60 bytes only after a record is written; capture.Wait(20) paces each
        // try.
        QVERIFY(WaitUntil(
            [&] {
                probe.Socket.SendString("#1F-1;");
                capture.Wait(20);
                return QFileInfo(file).size() > 60;
            },
            3));
        // 80 with --pack must produce at least 400 "send" lines, checked below.
        TProcess sim(Sim, {"--local", "127.0.0.1:0", "--remote", "127.0.0.1:" + capturePort,
                           "--rate", "100", "--count", "80", "--pack", "--verbose", "--quiet"});
        QCOMPARE(sim.Wait(5000), 0);
        // 100 ms lets the last datagrams reach the capture before SIGINT.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        capture.Signal(SIGINT);
        QCOMPARE(capture.Wait(1000), 0);
        QVERIFY2(capture.StdErr.contains("records: "), capture.StdErr.constData());

        QStringList sent;
        for (const QByteArray& line : sim.StdOut.split('\n'))
            if (line.startsWith("send\t"))
                sent << QString::fromLatin1(line.mid(5));
        QVERIFY(sent.size() >= 400);

        const QString listenPort = FreeUdpPort();
        TProcess listen(Cli, {"listen", "--udp", "127.0.0.1:" + listenPort, "--duration", "30"});
        QVERIFY(listen.Started());
        // No probe is used here; 300 ms gives listen time to bind its port before the replay
        // starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TProcess replay(Sim, {"--replay", file, "--local", "127.0.0.1:0", "--remote",
                              "127.0.0.1:" + listenPort, "--speed", "4"});
        QCOMPARE(replay.Wait(5000), 0);
        // A frame followed by a tab means listen has printed it, so the last sent frame marks the
        // end of the replay.
        listen.ReadOut(1000, sent.last().toLatin1() + "\t");
        listen.Signal(SIGINT);
        QCOMPARE(listen.Wait(1000), 0);

        // The simulator's frames as it sent them, the probes before them left
        // out; its invalid frames ("#9x9...") are not printed by listen.
        QStringList got;
        // The first tab-separated field is the frame as received; the capture's probe frames are
        // left out.
        for (const QByteArray& line : listen.StdOut.split('\n'))
            if (!line.isEmpty() && !line.startsWith("#1F-1;"))
                got << QString::fromLatin1(line.left(line.indexOf('\t')));
        QStringList expected;
        for (const QString& f : sent)
            if (!f.startsWith("#9x9"))
                expected << f;
        QCOMPARE(got, expected);
    }

    // --loop plays the records again and again, each pass in file order.
    void replayLoops()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A header with one UDP port and three records at increasing offsets; the second record
        // holds two frames, so one pass prints four lines.
        Capture::THeader header;
        header.Ports = {{Capture::TPortKind::Udp, "127.0.0.1:15005"}};
        std::string bytes = Capture::EncodeHeader(header);
        Capture::AppendRecord(bytes, 0, 0, "#1F1;");
        Capture::AppendRecord(bytes, 20000, 0, "#1F2;#2F5;");
        Capture::AppendRecord(bytes, 40000, 0, "#1F3;");
        const QString file = dir.filePath("loop.pxc");
        QVERIFY(WriteBytes(file, QByteArray::fromStdString(bytes)));

        const QString listenPort = FreeUdpPort();
        TProcess listen(Cli, {"listen", "--udp", "127.0.0.1:" + listenPort, "--duration", "30"});
        QVERIFY(listen.Started());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // With --loop the replay never ends by itself; SIGTERM stops it below.
        TProcess replay(Sim, {"--replay", file, "--local", "127.0.0.1:0", "--remote",
                              "127.0.0.1:" + listenPort, "--loop", "--speed", "2"});
        QVERIFY(replay.Started());
        // Three passes or more: the fourth "#1F3;" line.
        for (int i = 0; i < 200 && listen.ReadOut(10).count("#1F3;") < 3; ++i)
            ;
        replay.Signal(SIGTERM);
        QCOMPARE(replay.Wait(1000), 0);
        listen.Signal(SIGINT);
        QCOMPARE(listen.Wait(1000), 0);
        QStringList got;
        for (const QByteArray& line : listen.StdOut.split('\n'))
            if (!line.isEmpty())
                got << QString::fromLatin1(line.left(line.indexOf('\t')));
        // 12 lines are three full passes.
        QVERIFY2(got.size() >= 12, listen.StdOut.constData());
        const QStringList pass{"#1F1;", "#1F2;", "#2F5;", "#1F3;"};
        // Taking i modulo 4 checks that every pass keeps file order and that passes follow one
        // another without gaps; a last pass cut short still matches.
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], pass[i % pass.size()]);
    }

    // A damaged capture is refused before anything is sent, naming the offset.
    void replayRefusesDamagedFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("bad.pxc");
        // The contents do not begin with the capture file's magic.
        QVERIFY(WriteText(file, "NOTACAPTUREFILE....."));
        // Port 9 is only a destination; the replay must fail before it sends anything.
        TProcess replay(Sim, {"--replay", file, "--remote", "127.0.0.1:9"});
        QCOMPARE(replay.Wait(3000), 1);
        QVERIFY2(replay.StdErr.contains("offset 0: wrong magic"), replay.StdErr.constData());
        // StdOut must not contain "udp".
        QVERIFY(!replay.StdOut.contains("udp"));
    }
};

PLEXATO_TEST_CLASS(TestCliRun)
#include "tst_cliRun.moc"
