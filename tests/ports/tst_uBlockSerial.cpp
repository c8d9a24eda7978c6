// A pseudo-terminal pair is a real serial line: the class under test opens
// the device side by name, the test plays the device on the controller side.
#include "TestMain.h"

#include "PortTestKit.h"

#include "ports/uBlockSerial.h"

#include <QtTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// An open and configured line on a fresh pseudo-terminal.
struct TLine
{
    TPtyDevice Pty;
    TBlockSerial Serial;
    bool Ready = false;
    TLine()
    {
        Ready = !Pty.Path.empty() && Serial.Open(Pty.Path) &&
                Serial.Config(115200, 8, 'N', TBlockSerial::OneStopBit, false, false);
    }
};

} // namespace

class TestBlockSerial : public QObject
{
    Q_OBJECT

private slots:
    void deviceName_data();
    void deviceName();
    void openFailures_data();
    void openFailures();
    void secondOpenIsBusy();
    void config_data();
    void config();
    void bytesInPieces();
    void hangup_data();
    void hangup();
    void largeWriteComplete();
    void closeEndsWaitingRead();
    void wakeEndsOneWait();
    void deviceList();
};

void TestBlockSerial::deviceName_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("COM5") << "COM5"
                          << "/dev/ttyS4";
    QTest::newRow("two digits") << "COM12"
                                << "/dev/ttyS11";
    QTest::newRow("lower case") << "com3"
                                << "/dev/ttyS2";
    QTest::newRow("leading zero") << "COM05"
                                  << "/dev/ttyS4";
    QTest::newRow("COM0 has no device") << "COM0"
                                        << "COM0";
    QTest::newRow("no number") << "COM"
                               << "COM";
    QTest::newRow("trailing letter") << "COM1a"
                                     << "COM1a";
    QTest::newRow("too long to be a port") << "COM99999999999"
                                           << "COM99999999999";
    QTest::newRow("path unchanged") << "/dev/ttyUSB0"
                                    << "/dev/ttyUSB0";
    QTest::newRow("COM inside a path") << "/dev/COM1"
                                       << "/dev/COM1";
}

void TestBlockSerial::deviceName()
{
    QFETCH(QString, port);
    QFETCH(QString, device);
    QCOMPARE(QString::fromStdString(TBlockSerial::DeviceName(port.toStdString())), device);
}

void TestBlockSerial::openFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("error");
    QTest::newRow("missing device") << "/dev/plexato-no-such-tty" << int(ENOENT);
    QTest::newRow("COM name of a missing port") << "COM9999" << int(ENOENT);
    QTest::newRow("not a terminal") << "/dev/null" << int(ENOTTY);
}

void TestBlockSerial::openFailures()
{
    QFETCH(QString, port);
    QFETCH(int, error);
    TBlockSerial serial;
    QVERIFY(!serial.Open(port.toStdString()));
    QVERIFY(!serial.IsOpen());
    QCOMPARE(serial.LastError(), error);
    uint8_t b = 0;
    QVERIFY(!serial.RecvByte(b, 0));
    QCOMPARE(serial.LastError(), TBlockSerial::ErrNotOpen);
    QVERIFY(!serial.Write("#1F1;"));
    QCOMPARE(serial.LastError(), TBlockSerial::ErrNotOpen);
}

void TestBlockSerial::secondOpenIsBusy()
{
    TLine line;
    QVERIFY(line.Ready);
    TBlockSerial other;
    QVERIFY(!other.Open(line.Pty.Path));
    QCOMPARE(other.LastError(), int(EBUSY));
    line.Serial.Close();
    QVERIFY(other.Open(line.Pty.Path));
}

void TestBlockSerial::config_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("bits");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("hardFlow");
    QTest::addColumn<int>("error");
    // Expected bits among PARODD, CMSPAR, CSTOPB, CRTSCTS. A pseudo-terminal
    // always reports 8 data bits without parity, so only these can be seen.
    QTest::addColumn<uint>("cflags");
    QTest::addColumn<uint>("speedCode"); // 0: not a classic rate
    QTest::newRow("115200 8N1") << 115200 << 8 << 'N' << 0 << false << 0 << 0u << uint(B115200);
    QTest::newRow("9600 7E2") << 9600 << 7 << 'E' << 2 << false << 0 << uint(CSTOPB) << uint(B9600);
    QTest::newRow("odd lower case")
        << 19200 << 8 << 'o' << 0 << false << 0 << uint(PARODD) << uint(B19200);
    QTest::newRow("mark") << 921600 << 8 << 'M' << 0 << false << 0 << uint(PARODD | CMSPAR)
                          << uint(B921600);
    QTest::newRow("space, 5 bits")
        << 300 << 5 << 'S' << 1 << false << 0 << uint(CMSPAR | CSTOPB) << uint(B300);
    QTest::newRow("hardware flow")
        << 57600 << 8 << 'N' << 0 << true << 0 << uint(CRTSCTS) << uint(B57600);
    QTest::newRow("non-standard rate") << 250000 << 8 << 'N' << 0 << false << 0 << 0u << 0u;
    QTest::newRow("zero baud") << 0 << 8 << 'N' << 0 << false << int(EINVAL) << 0u << 0u;
    QTest::newRow("nine data bits") << 9600 << 9 << 'N' << 0 << false << int(EINVAL) << 0u << 0u;
    QTest::newRow("four data bits") << 9600 << 4 << 'N' << 0 << false << int(EINVAL) << 0u << 0u;
    QTest::newRow("unknown parity") << 9600 << 8 << 'X' << 0 << false << int(EINVAL) << 0u << 0u;
    QTest::newRow("stop code 3") << 9600 << 8 << 'N' << 3 << false << int(EINVAL) << 0u << 0u;
}

void TestBlockSerial::config()
{
    QFETCH(int, baud);
    QFETCH(int, bits);
    QFETCH(char, parity);
    QFETCH(int, stop);
    QFETCH(bool, hardFlow);
    QFETCH(int, error);
    QFETCH(uint, cflags);
    QFETCH(uint, speedCode);
    TPtyDevice pty;
    TBlockSerial serial;
    QVERIFY(serial.Open(pty.Path));
    QCOMPARE(serial.Config(baud, bits, parity, stop, false, hardFlow), error == 0);
    QCOMPARE(serial.LastError(), error);
    if (error != 0)
        return;
    termios t = {};
    QCOMPARE(::tcgetattr(pty.Slave, &t), 0);
    QCOMPARE(uint(t.c_cflag & (PARODD | CMSPAR | CSTOPB | CRTSCTS)), cflags);
    if (speedCode != 0)
        QCOMPARE(uint(cfgetospeed(&t)), speedCode);
    // Raw line: the protocol's bytes pass untouched in both directions.
    QCOMPARE(uint(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)), 0u);
    QCOMPARE(uint(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP)), 0u);
    QCOMPARE(uint(t.c_oflag & OPOST), 0u);
    QVERIFY(t.c_cflag & CREAD);
    QVERIFY(t.c_cflag & CLOCAL);
}

void TestBlockSerial::bytesInPieces()
{
    TLine line;
    QVERIFY(line.Ready);
    QByteArray got;
    uint8_t b = 0;
    QVERIFY(line.Pty.Write("#5F1"));
    for (int i = 0; i < 4 && line.Serial.RecvByte(b, 2000); ++i)
        got += char(b);
    QCOMPARE(got, QByteArray("#5F1"));
    // Nothing pending: the read ends with the time-out code, not a failure.
    QVERIFY(!line.Serial.RecvByte(b, 10));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrTimeout);
    QVERIFY(line.Pty.Write("2,\r\n5;"));
    for (int i = 0; i < 6 && line.Serial.RecvByte(b, 2000); ++i)
        got += char(b);
    QCOMPARE(got, QByteArray("#5F12,\r\n5;"));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrOk);
}

void TestBlockSerial::hangup_data()
{
    QTest::addColumn<int>("pending");
    QTest::newRow("idle line") << 0;
    QTest::newRow("burst in flight") << 100;
}

// Unplugging an adapter, modelled by closing the controller side. Bytes that
// one read already fetched are still delivered; the line then reports the
// I/O error, and keeps reporting it.
void TestBlockSerial::hangup()
{
    QFETCH(int, pending);
    TLine line;
    QVERIFY(line.Ready);
    QByteArray burst;
    for (int i = 0; i < pending; ++i)
        burst += char('A' + i % 26);
    QByteArray got;
    uint8_t b = 0;
    if (pending > 0) {
        QVERIFY(line.Pty.Write(burst));
        QVERIFY(line.Pty.WaitPending(pending));
        QVERIFY(line.Serial.RecvByte(b, 2000));
        got += char(b);
    }
    line.Pty.CloseMaster();
    // The kernel dropped the line's queue with the hang-up: what follows can
    // only come from the buffer that the first read filled.
    for (int i = 1; i < pending && line.Serial.RecvByte(b, 0); ++i)
        got += char(b);
    QCOMPARE(got, burst);
    QVERIFY(!line.Serial.RecvByte(b, 1000));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrIO);
    QVERIFY(!line.Serial.RecvByte(b, 0));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrIO);
    QVERIFY(!line.Serial.Write("#1F1;"));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrIO);
    // Closing a failed line is not itself a failure.
    line.Serial.Close();
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrNotOpen);
}

// Far more than the line's queue holds: the write must wait for room and
// continue where the driver stopped, never dropping or repeating bytes.
void TestBlockSerial::largeWriteComplete()
{
    TLine line;
    QVERIFY(line.Ready);
    std::string sent;
    for (int i = 0; sent.size() < 256 * 1024; ++i)
        sent += "#" + std::to_string(i % 1000) + "F" + std::to_string(i) + ";";
    QByteArray received;
    std::thread device([&] {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        char chunk[8192];
        while (received.size() < qsizetype(sent.size()) && Clock::now() < deadline) {
            pollfd p = {line.Pty.Master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(line.Pty.Master, chunk, sizeof chunk);
            if (n > 0)
                received.append(chunk, n);
        }
    });
    const bool ok = line.Serial.Write(sent, 5000);
    device.join();
    QVERIFY(ok);
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrOk);
    QCOMPARE(received.size(), qsizetype(sent.size()));
    QVERIFY(received == QByteArray::fromStdString(sent));
}

// Close from another thread while a read waits: the reader is released with
// the not-open code (no I/O error, so no port failure), and the line can be
// opened again.
void TestBlockSerial::closeEndsWaitingRead()
{
    TLine line;
    QVERIFY(line.Ready);
    std::atomic<bool> started{false};
    std::atomic<int> endError{-1};
    std::thread reader([&] {
        uint8_t b = 0;
        started = true;
        for (int i = 0; i < 50; ++i) {
            if (!line.Serial.RecvByte(b, 200) &&
                line.Serial.LastError() != TBlockSerial::ErrTimeout) {
                endError = line.Serial.LastError();
                return;
            }
        }
    });
    for (int i = 0; i < 1000 && !started; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    line.Serial.Close();
    reader.join();
    QCOMPARE(endError.load(), TBlockSerial::ErrNotOpen);
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrNotOpen);

    QVERIFY(line.Serial.Open(line.Pty.Path));
    QVERIFY(line.Pty.Write("x"));
    uint8_t b = 0;
    QVERIFY(line.Serial.RecvByte(b, 2000));
    QCOMPARE(char(b), 'x');
}

void TestBlockSerial::wakeEndsOneWait()
{
    // Each waiting read below has a time-out far beyond the test's pace: only
    // a wake-up ends it with ErrWoken instead of ErrTimeout.
    TLine line;
    QVERIFY(line.Ready);
    uint8_t b = 0;
    line.Serial.WakeReader();
    line.Serial.WakeReader(); // before the read: still one wake-up
    QVERIFY(!line.Serial.RecvByte(b, 5000));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrWoken);
    // Used up: the next read waits again rather than spinning.
    QVERIFY(!line.Serial.RecvByte(b, 10));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrTimeout);

    // A read already waiting is ended from another thread.
    std::atomic<int> endError{-1};
    std::thread reader([&] {
        uint8_t c = 0;
        line.Serial.RecvByte(c, 5000);
        endError = line.Serial.LastError();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    line.Serial.WakeReader();
    reader.join();
    QCOMPARE(endError.load(), TBlockSerial::ErrWoken);

    // A wake-up with bytes pending loses none of them.
    QVERIFY(line.Pty.Write("ab"));
    QVERIFY(line.Pty.WaitPending(2));
    line.Serial.WakeReader();
    QByteArray got;
    int woken = 0;
    for (int i = 0; i < 4 && got.size() < 2; ++i) {
        if (line.Serial.RecvByte(b, 2000))
            got += char(b);
        else if (line.Serial.LastError() == TBlockSerial::ErrWoken)
            ++woken;
    }
    QCOMPARE(got, QByteArray("ab"));
    QVERIFY(woken <= 1);

    // A wake-up left from the last connection does not end the first read of
    // the next one.
    line.Serial.WakeReader();
    line.Serial.Close();
    QVERIFY(line.Serial.Open(line.Pty.Path));
    QVERIFY(!line.Serial.RecvByte(b, 10));
    QCOMPARE(line.Serial.LastError(), TBlockSerial::ErrTimeout);
}

void TestBlockSerial::deviceList()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString sys = root.filePath("sys"), dev = root.filePath("dev");
    struct TEntry
    {
        const char* Name;
        bool Hardware;
        const char* Type; // nullptr: not a serial-core port
        bool Node;
    };
    const TEntry entries[] = {
        {"ttyS0", true, "4", true},         {"ttyS1", true, "0", true}, // empty UART slot
        {"ttyS10", true, "4", true},        {"ttyS2", true, "4", true}, //
        {"ttyUSB0", true, nullptr, true},   {"ttyACM0", true, nullptr, true},
        {"ttyUSB1", true, nullptr, false}, // unplugged: no device node any more
        {"tty1", false, nullptr, true},    // virtual console
        {"ttyAMA0", true, "unknown", true},
    };
    QDir().mkpath(dev);
    for (const TEntry& e : entries) {
        const QString dir = sys + "/" + e.Name;
        QVERIFY(QDir().mkpath(dir));
        if (e.Hardware)
            QVERIFY(QDir().mkpath(dir + "/device"));
        if (e.Type) {
            QFile f(dir + "/type");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(e.Type);
        }
        if (e.Node) {
            QFile f(dev + "/" + e.Name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    QStringList found;
    for (const std::string& n :
         TBlockSerial::GetSerialPortNames(sys.toStdString(), dev.toStdString()))
        found << QString::fromStdString(n);
    const QStringList expected = {dev + "/ttyACM0", dev + "/ttyAMA0", dev + "/ttyS0",
                                  dev + "/ttyS2",   dev + "/ttyS10",  dev + "/ttyUSB0"};
    QCOMPARE(found, expected);
    QVERIFY(TBlockSerial::GetSerialPortNames(root.filePath("missing").toStdString()).empty());
}

PLEXATO_TEST_CLASS(TestBlockSerial)
#include "tst_uBlockSerial.moc"
