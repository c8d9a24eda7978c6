// plexato-cli listen as a device developer runs it: a separate process on a
// UDP port or a pseudo-terminal.
#include "TestMain.h"

#include "E2EFixture.h"

#include <QtTest>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace E2E;

namespace {

const std::string Cli = PLEXATO_BINARY_DIR "/tools/cli/plexato-cli";

// plexato-cli as a child process, started with posix_spawn: a plain fork of
// this multi-threaded test would trip the thread sanitizer for every thread
// the later tests start.
class TCli
{
public:
    explicit TCli(const QStringList& args)
    {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> texts{Cli};
        for (const QString& a : args)
            texts.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, Cli.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        Out = out[0];
        Err = err[0];
        ::fcntl(Out, F_SETFL, O_NONBLOCK);
        ::fcntl(Err, F_SETFL, O_NONBLOCK);
    }
    ~TCli()
    {
        if (Pid > 0 && Status < 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        for (int fd : {Out, Err})
            if (fd >= 0)
                ::close(fd);
    }
    TCli(const TCli&) = delete;
    TCli& operator=(const TCli&) = delete;

    bool Started() const { return Pid > 0; }
    void Signal(int sig) const { ::kill(Pid, sig); }
    // Collects output for at most `ms` milliseconds or until `until` appears.
    QByteArray& ReadOut(int ms, const QByteArray& until = {})
    {
        for (int i = 0; i < ms && (until.isEmpty() || !StdOut.contains(until)); ++i) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Drain();
        return StdOut;
    }
    // Waits at most `ms` for the exit; answers the exit status or -1.
    int Wait(int ms)
    {
        for (int i = 0; i < ms && Status < 0; ++i) {
            Drain();
            int raw = 0;
            if (::waitpid(Pid, &raw, WNOHANG) == Pid)
                Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Drain();
        return Status;
    }
    QByteArray StdOut, StdErr;

private:
    void Drain()
    {
        char buf[4096];
        for (ssize_t n; (n = ::read(Out, buf, sizeof buf)) > 0;)
            StdOut.append(buf, qsizetype(n));
        for (ssize_t n; (n = ::read(Err, buf, sizeof buf)) > 0;)
            StdErr.append(buf, qsizetype(n));
    }
    pid_t Pid = -1;
    int Out = -1, Err = -1;
    int Status = -1;
};

// Sends a probe frame until the listener prints it (at most two seconds), so
// that what follows is sure to find the port open.
bool WaitForListener(TCli& cli, TPeer& peer)
{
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
        if (!QFile::exists(QString::fromStdString(Cli)))
            QSKIP("plexato-cli is not built");
    }

    void printsStoredFramesOverUdp()
    {
        TUDPBlockSocket probe;
        QVERIFY(probe.Bind("127.0.0.1", "0"));
        const QString port = QString::number(probe.LocalPort());
        probe.Close();
        TPeer peer;
        QVERIFY(peer.Socket.SetDestination("127.0.0.1", port.toStdString()));
        TCli cli({"listen", "--udp", "127.0.0.1:" + port, "--remote",
                  "127.0.0.1:" + QString::fromStdString(peer.Port), "--duration", "5"});
        QVERIFY(cli.Started());
        QVERIFY(WaitForListener(cli, peer));
        const qsizetype probes = cli.StdOut.count('\n');
        QVERIFY(peer.Socket.SendString("#1F1,5;/#2SHi;#0SEins\\n;#1000F1;x#3F;#4F1e3;"));
        cli.ReadOut(2000, "#4F1e3;");
        // SIGINT (Ctrl+C) ends the listener normally.
        cli.Signal(SIGINT);
        QCOMPARE(cli.Wait(3000), 0);
        const QList<QByteArray> lines = cli.StdOut.split('\n');
        QCOMPARE(lines.mid(probes), QList<QByteArray>({"#1F1,5;\tvalid\t1\tF\t1.5\tactive",
                                                       "#2SHi;\tvalid\t2\tS\tHi\tsilent",
                                                       "#0SEins\\\\n;\tconsole\tSEins\\\\n",
                                                       "#4F1e3;\tvalid\t4\tF\t1000\tactive", ""}));
        QCOMPARE(cli.StdErr.trimmed(), "frames: " + QByteArray::number(probes + 4));
    }

    void failedDeviceEndsWithStatus3()
    {
        TDevice device;
        TCli cli({"listen", "--serial", QString::fromStdString(device.Path), "--baud", "9600",
                  "--duration", "10"});
        QVERIFY(cli.Started());
        for (int i = 0; i < 100 && !cli.StdOut.contains("#5F"); ++i) {
            device.Write("#5F12,3;");
            cli.ReadOut(20, "#5F");
        }
        QVERIFY(cli.StdOut.startsWith("#5F12,3;\tvalid\t5\tF\t12.3\tactive\n"));
        device.Close();
        QCOMPARE(cli.Wait(3000), 3);
        QVERIFY(cli.StdErr.contains("frames: "));
    }

    void endsAfterItsDuration()
    {
        TDevice device;
        TCli cli({"listen", "--serial", QString::fromStdString(device.Path), "--duration", "0.3"});
        QCOMPARE(cli.Wait(5000), 0);
        QCOMPARE(cli.StdErr, QByteArray("frames: 0\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no port") << QStringList{"--duration", "1"} << 2;
        QTest::newRow("both ports")
            << QStringList{"--udp", "127.0.0.1:1", "--serial", "/dev/null"} << 2;
        QTest::newRow("udp without port") << QStringList{"--udp", "127.0.0.1"} << 2;
        QTest::newRow("remote without udp")
            << QStringList{"--serial", "x", "--remote", "1.2.3.4:5"} << 2;
        QTest::newRow("bad baud") << QStringList{"--serial", "x", "--baud", "fast"} << 2;
        QTest::newRow("bad duration") << QStringList{"--serial", "x", "--duration", "-1"} << 2;
        QTest::newRow("missing value") << QStringList{"--serial"} << 2;
        QTest::newRow("device missing") << QStringList{"--serial", "/dev/plexato-none"} << 1;
        QTest::newRow("not a tty") << QStringList{"--serial", "/dev/null"} << 1;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        TCli cli(QStringList{"listen"} + args);
        QCOMPARE(cli.Wait(5000), status);
        QVERIFY(cli.StdOut.isEmpty());
        QVERIFY(cli.StdErr.startsWith("plexato-cli: listen: "));
    }
};

PLEXATO_TEST_CLASS(TestCliListen)
#include "tst_cliListen.moc"
