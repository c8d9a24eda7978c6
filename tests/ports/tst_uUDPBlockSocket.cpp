// UDP on the loopback interface only, every socket on a port the system picks.
#include "TestMain.h"

#include "ports/uUDPBlockSocket.h"

#include <QtTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A socket bound to 127.0.0.1 on a free port.
struct TPeer
{
    TUDPBlockSocket Socket;
    std::string Port;
    TPeer()
    {
        if (Socket.Bind("127.0.0.1", "0"))
            Port = std::to_string(Socket.LocalPort());
    }
    bool Aim(const TPeer& other) { return Socket.SetDestination("127.0.0.1", other.Port); }
};

} // namespace

class TestUDPBlockSocket : public QObject
{
    Q_OBJECT

private slots:
    void idleReceiveTimesOut();
    void datagramBoundaries();
    void receivesFromAnySender();
    void destinationCanChange();
    void addressErrors_data();
    void addressErrors();
    void portInUse();
    void sendNeedsSocketAndDestination();
    void closeEndsWaitingReceive();
    void wakeEndsOneWait();
    void queuedDatagramsWholeAndInOrder_data();
    void queuedDatagramsWholeAndInOrder();
    void closeDropsWhatTheBatchHolds();
    void wakeDuringBatchIsKept();
    void closeEndsReceiveUnderFlood();
};

void TestUDPBlockSocket::idleReceiveTimesOut()
{
    TPeer a;
    QVERIFY(a.Socket.IsOpen());
    QVERIFY(a.Socket.LocalPort() > 0);
    std::string d = "left over";
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
    QVERIFY(!a.Socket.RecvPacket(d, 0));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
}

// Several frames in one datagram, a frame cut over two, an empty one and the
// largest IPv4 datagram: each arrives whole and alone.
void TestUDPBlockSocket::datagramBoundaries()
{
    TPeer a, b;
    QVERIFY(b.Aim(a));
    const std::vector<std::string> sent = {"#1F1;#2F2;#3F3;",       "#4F4",    "4;", "",
                                           std::string(65507, 'x'), "#0SEnde;"};
    for (const std::string& s : sent)
        QVERIFY(b.Socket.SendString(s));
    std::string d;
    for (const std::string& s : sent) {
        QVERIFY(a.Socket.RecvPacket(d, 2000));
        QCOMPARE(d.size(), s.size());
        QVERIFY(d == s);
    }
    QVERIFY(!a.Socket.RecvPacket(d, 0));
    QVERIFY(!b.Socket.SendString(std::string(65508, 'y')));
    QCOMPARE(b.Socket.LastError(), int(EMSGSIZE));
}

// The destination only says where sends go; the socket is not tied to it.
void TestUDPBlockSocket::receivesFromAnySender()
{
    TPeer a, b, c;
    QVERIFY(a.Aim(b));
    QVERIFY(c.Aim(a));
    QVERIFY(c.Socket.SendString("#7F1;"));
    std::string d;
    QVERIFY(a.Socket.RecvPacket(d, 2000));
    QCOMPARE(QByteArray::fromStdString(d), QByteArray("#7F1;"));
}

void TestUDPBlockSocket::destinationCanChange()
{
    TPeer a, b, c;
    QVERIFY(a.Aim(b));
    QVERIFY(a.Socket.SendString("to b"));
    QVERIFY(a.Aim(c));
    QVERIFY(a.Socket.SendString("to c"));
    QVERIFY(a.Aim(c)); // same text again: nothing changes
    QVERIFY(a.Socket.SendString("c again"));
    // A rejected destination leaves none: nothing goes to the previous one.
    QVERIFY(!a.Socket.SetDestination("127.0.0.1", "0"));
    QVERIFY(!a.Socket.SendString("lost"));
    QCOMPARE(a.Socket.LastError(), int(EDESTADDRREQ));
    std::string d;
    QVERIFY(b.Socket.RecvPacket(d, 2000));
    QCOMPARE(QByteArray::fromStdString(d), QByteArray("to b"));
    QVERIFY(c.Socket.RecvPacket(d, 2000));
    QCOMPARE(QByteArray::fromStdString(d), QByteArray("to c"));
    QVERIFY(c.Socket.RecvPacket(d, 2000));
    QCOMPARE(QByteArray::fromStdString(d), QByteArray("c again"));
    QVERIFY(!b.Socket.RecvPacket(d, 0));
    QVERIFY(!c.Socket.RecvPacket(d, 0));
}

void TestUDPBlockSocket::addressErrors_data()
{
    QTest::addColumn<bool>("bind"); // else the destination
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("error");
    QTest::newRow("port not a number") << true << "127.0.0.1"
                                       << "abc" << int(EINVAL);
    QTest::newRow("port too large") << true << "127.0.0.1"
                                    << "70000" << int(EINVAL);
    QTest::newRow("negative port") << true << "127.0.0.1"
                                   << "-1" << int(EINVAL);
    QTest::newRow("empty port") << true << "127.0.0.1"
                                << "" << int(EINVAL);
    QTest::newRow("octet too large") << true << "300.1.1.1"
                                     << "0" << int(EINVAL);
    QTest::newRow("three octets") << false << "127.0.1"
                                  << "15005" << int(EINVAL);
    QTest::newRow("not an address here") << true << "192.0.2.1"
                                         << "0" << int(EADDRNOTAVAIL);
    QTest::newRow("destination port 0") << false << "127.0.0.1"
                                        << "0" << int(EINVAL);
    QTest::newRow("no destination address") << false << ""
                                            << "15005" << int(EINVAL);
    QTest::newRow("bind any, padded") << true << " 0.0.0.0 "
                                      << " 0 " << 0;
    QTest::newRow("bind any, empty address") << true << ""
                                             << "0" << 0;
    QTest::newRow("destination by name") << false << "localhost"
                                         << "15005" << 0;
}

void TestUDPBlockSocket::addressErrors()
{
    QFETCH(bool, bind);
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(int, error);
    TUDPBlockSocket s;
    if (bind) {
        QCOMPARE(s.Bind(ip.toStdString(), port.toStdString()), error == 0);
        QCOMPARE(s.IsOpen(), error == 0);
    } else {
        QVERIFY(s.Bind("127.0.0.1", "0"));
        QCOMPARE(s.SetDestination(ip.toStdString(), port.toStdString()), error == 0);
    }
    QCOMPARE(s.LastError(), error);
}

void TestUDPBlockSocket::portInUse()
{
    TPeer a;
    TUDPBlockSocket second;
    QVERIFY(!second.Bind("127.0.0.1", a.Port));
    QCOMPARE(second.LastError(), int(EADDRINUSE));
    QVERIFY(!second.IsOpen());
    // The first owner is undisturbed.
    TPeer b;
    QVERIFY(b.Aim(a));
    QVERIFY(b.Socket.SendString("still here"));
    std::string d;
    QVERIFY(a.Socket.RecvPacket(d, 2000));
    QCOMPARE(QByteArray::fromStdString(d), QByteArray("still here"));
}

void TestUDPBlockSocket::sendNeedsSocketAndDestination()
{
    TUDPBlockSocket s;
    QVERIFY(!s.SendString("x"));
    QCOMPARE(s.LastError(), TUDPBlockSocket::ErrNotOpen);
    QVERIFY(s.Bind("127.0.0.1", "0"));
    QVERIFY(!s.SendString("x"));
    QCOMPARE(s.LastError(), int(EDESTADDRREQ));
    QVERIFY(s.SetDestination("127.0.0.1", "15005"));
    s.Close();
    QVERIFY(!s.SendString("x"));
    QCOMPARE(s.LastError(), TUDPBlockSocket::ErrNotOpen);
    QCOMPARE(s.LocalPort(), 0);
}

void TestUDPBlockSocket::closeEndsWaitingReceive()
{
    TPeer a;
    std::atomic<bool> started{false};
    std::atomic<int> endError{-1};
    std::thread receiver([&] {
        std::string d;
        started = true;
        for (int i = 0; i < 50; ++i) {
            if (!a.Socket.RecvPacket(d, 200) &&
                a.Socket.LastError() != TUDPBlockSocket::ErrTimeout) {
                endError = a.Socket.LastError();
                return;
            }
        }
    });
    for (int i = 0; i < 1000 && !started; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.Socket.Close();
    receiver.join();
    QCOMPARE(endError.load(), TUDPBlockSocket::ErrNotOpen);
    // The port is free again.
    QVERIFY(a.Socket.Bind("127.0.0.1", a.Port));
}

void TestUDPBlockSocket::wakeEndsOneWait()
{
    // Each waiting receive below has a time-out far beyond the test's pace:
    // only a wake-up ends it with ErrWoken instead of ErrTimeout.
    TPeer a, b;
    QVERIFY(b.Aim(a));
    std::string d;
    a.Socket.WakeReader();
    a.Socket.WakeReader(); // before the receive: still one wake-up
    QVERIFY(!a.Socket.RecvPacket(d, 5000));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrWoken);
    // Used up: the next receive waits again rather than spinning.
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);

    // A receive already waiting is ended from another thread.
    std::atomic<int> endError{-1};
    std::thread receiver([&] {
        std::string e;
        a.Socket.RecvPacket(e, 5000);
        endError = a.Socket.LastError();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.Socket.WakeReader();
    receiver.join();
    QCOMPARE(endError.load(), TUDPBlockSocket::ErrWoken);

    // A wake-up with a datagram pending loses nothing.
    QVERIFY(b.Socket.SendString("#5F1;"));
    a.Socket.WakeReader();
    int woken = 0;
    bool got = false;
    for (int i = 0; i < 3 && !got; ++i) {
        got = a.Socket.RecvPacket(d, 2000);
        woken += !got && a.Socket.LastError() == TUDPBlockSocket::ErrWoken ? 1 : 0;
    }
    QVERIFY(got);
    QCOMPARE(d, std::string("#5F1;"));
    QVERIFY(woken <= 1);

    // A wake-up left from the last binding does not end the first receive
    // of the next one.
    a.Socket.WakeReader();
    a.Socket.Close();
    QVERIFY(a.Socket.Bind("127.0.0.1", a.Port));
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
}

// Datagrams queued before the first receive are taken several at a time;
// each still comes out alone, whole and in the order sent, the largest
// included, also side by side and across the edge of one batch.
void TestUDPBlockSocket::queuedDatagramsWholeAndInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("largestAt");
    constexpr int batch = TUDPBlockSocket::RecvBatch;
    QTest::newRow("fewer than a batch") << 5 << QList<int>{};
    QTest::newRow("one full batch") << batch << QList<int>{};
    QTest::newRow("several batches and a rest") << 3 * batch + 5 << QList<int>{};
    QTest::newRow("largest side by side") << 10 << QList<int>{0, 3, 4};
    QTest::newRow("largest at the batch edge") << batch + 2 << QList<int>{batch - 1, batch};
}

void TestUDPBlockSocket::queuedDatagramsWholeAndInOrder()
{
    QFETCH(int, count);
    QFETCH(QList<int>, largestAt);
    TPeer a, b;
    QVERIFY(b.Aim(a));
    std::vector<std::string> sent;
    for (int i = 0; i < count; ++i) {
        std::string s = "#" + std::to_string(i % 10) + "F" + std::to_string(i) + ";";
        if (largestAt.contains(i)) // the largest IPv4 datagram, its own filling
            s.resize(65507, char('a' + i % 26));
        else if (i % 7 == 3)
            s.clear(); // empty datagrams count too
        sent.push_back(s);
        QVERIFY(b.Socket.SendString(s));
    }
    std::string d;
    for (int i = 0; i < count; ++i) {
        QVERIFY2(a.Socket.RecvPacket(d, 2000), qPrintable(QString::number(i)));
        QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrOk);
        QCOMPARE(d.size(), sent[size_t(i)].size());
        QVERIFY2(d == sent[size_t(i)], qPrintable(QString::number(i)));
    }
    QVERIFY(!a.Socket.RecvPacket(d, 0));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
}

// Datagrams taken in a batch but not yet handed out belong to that
// connection: after a close nothing of them comes out, neither at once nor
// after binding again.
void TestUDPBlockSocket::closeDropsWhatTheBatchHolds()
{
    TPeer a, b;
    QVERIFY(b.Aim(a));
    for (int i = 0; i < 5; ++i)
        QVERIFY(b.Socket.SendString("#1F" + std::to_string(i) + ";"));
    std::string d;
    QVERIFY(a.Socket.RecvPacket(d, 2000));
    QCOMPARE(d, std::string("#1F0;"));
    a.Socket.Close();
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrNotOpen);
    QVERIFY(a.Socket.Bind("127.0.0.1", "0"));
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
    QVERIFY(b.Socket.SetDestination("127.0.0.1", std::to_string(a.Socket.LocalPort())));
    QVERIFY(b.Socket.SendString("#2F7;"));
    QVERIFY(a.Socket.RecvPacket(d, 2000));
    QCOMPARE(d, std::string("#2F7;"));
}

// A wake-up that comes while a batch is being handed out is not lost: it
// ends one receive (the waits below would otherwise run into their
// time-out), and the queued datagrams still come complete and in order.
void TestUDPBlockSocket::wakeDuringBatchIsKept()
{
    TPeer a, b;
    QVERIFY(b.Aim(a));
    const std::vector<std::string> sent = {"#1F1;", "#1F2;", "#1F3;", "#1F4;"};
    for (const std::string& s : sent)
        QVERIFY(b.Socket.SendString(s));
    std::string d;
    QVERIFY(a.Socket.RecvPacket(d, 2000));
    QCOMPARE(d, sent[0]);
    a.Socket.WakeReader();
    std::vector<std::string> got;
    int woken = 0;
    for (int i = 0; i < 5 && (got.size() < 3 || woken == 0); ++i) {
        if (a.Socket.RecvPacket(d, 5000))
            got.push_back(d);
        else if (a.Socket.LastError() == TUDPBlockSocket::ErrWoken)
            ++woken;
        else
            QFAIL(qPrintable(QString("receive error %1").arg(a.Socket.LastError())));
    }
    QCOMPARE(woken, 1);
    QCOMPARE(got, std::vector<std::string>(sent.begin() + 1, sent.end()));
    QVERIFY(!a.Socket.RecvPacket(d, 10));
    QCOMPARE(a.Socket.LastError(), TUDPBlockSocket::ErrTimeout);
}

// While datagrams keep coming, so that every receive finds some, a close
// from another thread still ends the receiving loop.
void TestUDPBlockSocket::closeEndsReceiveUnderFlood()
{
    TPeer a, b;
    QVERIFY(b.Aim(a));
    std::atomic<bool> stopSending{false};
    std::thread sender([&] {
        for (int i = 0; i < 2000000 && !stopSending; ++i)
            b.Socket.SendString("#3F" + std::to_string(i) + ";");
    });
    std::atomic<long> received{0};
    std::atomic<int> endError{-1};
    std::thread receiver([&] {
        std::string d;
        for (;;) {
            if (a.Socket.RecvPacket(d, 5000)) {
                ++received;
                continue;
            }
            if (a.Socket.LastError() != TUDPBlockSocket::ErrTimeout) {
                endError = a.Socket.LastError();
                return;
            }
        }
    });
    for (int i = 0; i < 5000 && received < 1000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const long before = received;
    a.Socket.Close();
    receiver.join();
    stopSending = true;
    sender.join();
    QVERIFY(before >= 1000);
    QCOMPARE(endError.load(), TUDPBlockSocket::ErrNotOpen);
}

PLEXATO_TEST_CLASS(TestUDPBlockSocket)
#include "tst_uUDPBlockSocket.moc"
