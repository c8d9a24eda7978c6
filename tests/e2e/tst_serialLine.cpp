// A pseudo-terminal pair as a real serial line between a device (the test)
// and a connected system: channel table, serial port, receive thread and
// connection loop.
#include "TestMain.h"

#include "E2EFixture.h"

#include <QtTest>
#include <atomic>

using namespace E2E;

// Each test starts in init with a fresh TTerminal, TRecorder and TDevice, plus one TComPort
// registered with TPXPort that opens the device's Path as a terminal port. cleanup disconnects
// first, then tears everything down in reverse order of creation.
class TestSerialLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTerminal> Table;
    std::unique_ptr<TRecorder> Log;
    std::unique_ptr<TDevice> Device;
    // Not owned here: TPXPort::AddPort took ownership in init, and cleanup's RemoveAllPorts ends
    // its use, so it is fetched again for every test.
    TComPort* Port = nullptr;

    // Tests call this instead of Connect so that a test fails at once when either the table or
    // this particular port is not connected right after Connect returns; nothing is waited for.
    bool ConnectSystem()
    {
        Table->Connect();
        return Table->IsConnected() && Port->Connected;
    }

private slots:
    void init()
    {
        Table = std::make_unique<TTerminal>();
        QVERIFY(LinkPortsTo(*Table));
        Log = std::make_unique<TRecorder>();
        Device = std::make_unique<TDevice>();
        // Delivery is set before the port is added and cleared only after RemoveAllPorts in
        // cleanup. The same recorder fills two slots, and tests read both its frames and its raw
        // bytes from it.
        SetPortDelivery({Table.get(), Log.get(), Log.get()});
        Port = static_cast<TComPort*>(&TPXPort::AddPort(std::make_unique<TComPort>()));
        Port->PortName = Device->Path;
        Port->IsTerminalPort = true;
    }
    void cleanup()
    {
        Table->Disconnect();
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        Device.reset();
        Log.reset();
        Table.reset();
    }

    // Each row gives the pieces the device writes, one read at a time, and the exact frames
    // expected. A '/' directly before '#' stays with the frame even when it came in the previous
    // piece, while '/' followed by anything else does not. A new '#' drops an unfinished frame
    // such as '#12', and a CR LF split over two pieces still becomes a single CR.
    void framesArriveInPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("one frame in three reads")
            << QList<QByteArray>{"#1", "2F3", ",5;"} << QStringList{"#12F3,5;"};
        QTest::newRow("three frames in one read") << QList<QByteArray>{"#1F1;#2F2;#3SThree;"}
                                                  << QStringList{"#1F1;", "#2F2;", "#3SThree;"};
        QTest::newRow("silent marker in the read before")
            << QList<QByteArray>{"x/", "#4F7;", "/x#4F8;"} << QStringList{"/#4F7;", "#4F8;"};
        QTest::newRow("restart across reads")
            << QList<QByteArray>{"#12", "#5F1", ";"} << QStringList{"#5F1;"};
        QTest::newRow("CR LF pair split across reads")
            << QList<QByteArray>{"#9SA\r", "\nB;"} << QStringList{"#9SA\rB;"};
    }
    void framesArriveInPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, frames);
        QVERIFY(ConnectSystem());
        QByteArray all;
        for (const QByteArray& piece : pieces) {
            QVERIFY(Device->Write(piece));
            all += piece;
            // The receive thread has taken this piece before the next is written.
            QVERIFY(WaitUntil([&] { return Log->RawSize() == all.size(); }));
        }
        // Waiting for at least the expected count and then comparing exactly makes extra frames
        // fail too.
        QVERIFY(WaitUntil([&] { return Log->FramesCopy().size() >= frames.size(); }));
        QCOMPARE(Log->FramesCopy(), frames);
        // Raw bytes include everything written, even bytes that never became part of a frame, such
        // as 'x' or the dropped '#12'.
        QCOMPARE(Log->RawCopy(), all);
    }

    void valuesReachTheTable()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Device->Write("#12F3,5;#9SA\r\nB;/#4F7;"));
        QVERIFY(WaitUntil([&] { return Table->Kanal(4).Value.load() == 7.0; }));
        // '3,5' is read with a comma as the decimal separator, giving 3.5.
        QCOMPARE(Table->Kanal(12).Value.load(), 3.5);
        QCOMPARE(Table->ChannelText(9), std::string("A\rB"));
    }

    // A frame the device never finished is no value: "#7F199071;" cut off
    // after "#7F19" must not deliver 19. Its bytes still reach the raw view.
    void frameInProgressAtDisconnect()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Device->Write("#6F1;#7F19"));
        QVERIFY(WaitUntil([&] { return Log->RawSize() == 10; }));
        Table->Disconnect();
        QCOMPARE(Table->Kanal(6).Value.load(), 1.0);
        QCOMPARE(Table->Kanal(7).Value.load(), 0.0);
        QCOMPARE(Log->FramesCopy(), QStringList{"#6F1;"});
        QCOMPARE(Log->RawSize(), 10);
        QVERIFY(Port->Serial() == nullptr);
    }

    void twoQuickSendsStayWhole()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Table->SendFrame(1, "#1F1;"));
        QVERIFY(Table->SendFrame(2, "#2F2;"));
        // Reading exactly 10 bytes checks that both frames arrive back to back, in send order,
        // with nothing in between.
        QCOMPARE(Device->Read(10), QByteArray("#1F1;#2F2;"));
    }

    void concurrentSendsNeverInterleave()
    {
        QVERIFY(ConnectSystem());
        const std::string a = "#100S" + std::string(240, 'A') + ";";
        const std::string b = "#101S" + std::string(240, 'B') + ";";
        constexpr int PerSender = 200;
        std::atomic<int> done{0};
        // Incoming traffic keeps the receive thread reading meanwhile.
        QVERIFY(Device->Write("#5F1;#5F2;#5F3;"));
        std::thread first([&] {
            for (int i = 0; i < PerSender; ++i)
                Port->Send(a);
            ++done;
        });
        std::thread second([&] {
            for (int i = 0; i < PerSender; ++i)
                Port->Send(b);
            ++done;
        });
        // Reading slower than the senders write keeps the line's queue full,
        // where a write only gets part of a frame out at a time.
        QByteArray got;
        // Each frame is 5 + 240 + 1 = 246 bytes, so 2 * 200 * 246 = 98400 bytes are expected.
        const qsizetype expected = qsizetype(2 * PerSender * a.size());
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // Each pass reads at most 97 bytes and then pauses 0.5 ms; 10000 passes or 10 seconds
        // bound the wait if bytes go missing.
        for (int i = 0; i < 10000 && got.size() < expected && Clock::now() < deadline; ++i) {
            Device->ReadSome(got, 97);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        first.join();
        second.join();
        QCOMPARE(done.load(), 2);
        QCOMPARE(got.size(), expected);
        int countA = 0, countB = 0;
        // Frame bodies hold no ';', so splitting at ';' gives whole frames plus one empty piece
        // after the last; any mix of A and B in a piece matches neither frame.
        for (const QByteArray& frame : got.split(';')) {
            if (frame.isEmpty())
                continue;
            const QByteArray whole = frame + ';';
            if (whole == QByteArray::fromStdString(a))
                ++countA;
            else if (whole == QByteArray::fromStdString(b))
                ++countB;
            else
                QFAIL("a frame on the line was interleaved");
        }
        QCOMPARE(countA, PerSender);
        QCOMPARE(countB, PerSender);
    }

    void receiveThreadForwards()
    {
        TForwarder forwarder(*Table, 61);
        Table->AddReceiver(60, &forwarder);
        QVERIFY(ConnectSystem());
        QVERIFY(Device->Write("#60F21;"));
        // The reply reaches the device without the test sending anything: 21 arriving on channel
        // 60 comes back as 42 on channel 61.
        QCOMPARE(Device->Read(7), QByteArray("#61F42;"));
    }

    void deviceGoneEndsConnection_data()
    {
        QTest::addColumn<bool>("byTimer");
        QTest::newRow("one loop step") << false;
        QTest::newRow("loop timer") << true;
    }
    void deviceGoneEndsConnection()
    {
        QFETCH(bool, byTimer);
        QVERIFY(ConnectSystem());
        // No ';' ends this frame, so it is still in progress when the device goes away.
        QVERIFY(Device->Write("#3F3"));
        QVERIFY(WaitUntil([&] { return Log->RawSize() == 4; }));
        QVERIFY(!Port->Failed());
        Device->Close();
        // Either the connection loop's own timer notices the failed port, or the test runs one
        // loop step by hand.
        if (byTimer) {
            QVERIFY(WaitUntil([&] { return !Table->IsConnected(); }));
        } else {
            // Without the loop running, only Failed changes...
            const auto deadline = Clock::now() + std::chrono::seconds(2);
            // Polls every millisecond, for up to 2000 passes or 2 seconds, until the port reports
            // Failed.
            for (int i = 0; i < 2000 && !Port->Failed() && Clock::now() < deadline; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QVERIFY(Port->Failed());
            QVERIFY(Table->IsConnected());
            // ...and the next cycle of the loop ends the connection.
            Table->ConnectionLoopStep();
        }
        QVERIFY(!Table->IsConnected());
        QVERIFY(!Port->Connected);
        // The read error cut the frame in progress off: it is dropped.
        QCOMPARE(Table->Kanal(3).Value.load(), 0.0);
        QCOMPARE(Log->FramesCopy(), QStringList{});
    }
};

PLEXATO_TEST_CLASS(TestSerialLine)
#include "tst_serialLine.moc"
