// A connected system with one UDP port talking to a peer on 127.0.0.1.
#include "TestMain.h"

#include "E2EFixture.h"
#include "ports/uUDPPort.h"

#include <QtTest>

using namespace E2E;

class TestUDPLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTerminal> Table;
    std::unique_ptr<TRecorder> Log;
    std::unique_ptr<TPeer> Peer;
    TUDPPort* Port = nullptr;

    // The peer can only be aimed once LocalPort, chosen in init, is known; it then sends straight
    // to the system's port.
    bool ConnectSystem()
    {
        Table->Connect();
        return Table->IsConnected() && Port->Connected &&
               Peer->Socket.SetDestination("127.0.0.1", Port->LocalPort);
    }
    // Sends a marker frame and waits until it was decoded, so that every
    // datagram sent before it has been dealt with.
    bool Settle(int n)
    {
        // Relies on datagrams being decoded in sending order; n must differ from Kanal(1)'s
        // current value, or the wait ends at once.
        const std::string marker = "#1F" + std::to_string(n) + ";";
        return Peer->Socket.SendString(marker) &&
               WaitUntil([&] { return Table->Kanal(1).Value.load() == n; });
    }

private slots:
    void init()
    {
        Table = std::make_unique<TTerminal>();
        QVERIFY(LinkPortsTo(*Table));
        Log = std::make_unique<TRecorder>();
        Peer = std::make_unique<TPeer>();
        SetPortDelivery({Table.get(), Log.get(), Log.get()});
        Port = static_cast<TUDPPort*>(&TPXPort::AddPort(std::make_unique<TUDPPort>()));
        // Binding to port 0 lets the system pick a free port; the probe is closed so the TUDPPort
        // can bind that number itself.
        TUDPBlockSocket probe; // a free port for the system under test
        QVERIFY(probe.Bind("127.0.0.1", "0"));
        Port->LocalPort = std::to_string(probe.LocalPort());
        probe.Close();
        Port->RemoteAddress = "127.0.0.1";
        Port->RemotePort = Peer->Port;
        Port->IsTerminalPort = true;
    }
    void cleanup()
    {
        Table->Disconnect();
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        Peer.reset();
        Log.reset();
        Table.reset();
    }

    void threeFramesInOneDatagram()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Peer->Socket.SendString("#2F2;x/#3F3;#4SFour;"));
        QVERIFY(WaitUntil([&] { return Log->FramesCopy().size() == 3; }));
        QCOMPARE(Log->FramesCopy(), QStringList({"#2F2;", "/#3F3;", "#4SFour;"}));
        // The raw view marks the end of each datagram with '|', and the 'x' before '/#' is kept
        // there even though it is in no frame.
        QCOMPARE(Log->RawCopy(), QByteArray("#2F2;x/#3F3;#4SFour;|"));
        QCOMPARE(Table->Kanal(3).Value.load(), 3.0);
        QCOMPARE(Table->ChannelText(4), std::string("Four"));
    }

    // Each datagram is decoded on its own: '#3F' at the end of the first is dropped and '3;' alone
    // is no frame, so Kanal(3) keeps 0.
    void frameSplitOverTwoDatagramsIsLost()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Peer->Socket.SendString("#2F2;#3F"));
        QVERIFY(Peer->Socket.SendString("3;"));
        QVERIFY(Settle(7));
        QCOMPARE(Table->Kanal(2).Value.load(), 2.0);
        QCOMPARE(Table->Kanal(3).Value.load(), 0.0);
        QCOMPARE(Log->FramesCopy(), QStringList({"#2F2;", "#1F7;"}));
        QCOMPARE(Log->RawCopy(), QByteArray("#2F2;#3F|3;|#1F7;|"));
    }

    void oneDatagramPerFrame()
    {
        QVERIFY(ConnectSystem());
        QVERIFY(Table->SendFrame(5, "#5F1;"));
        QVERIFY(Table->SendFrame(6, "#6F2;"));
        QVERIFY(Table->SendFrame(7, "#7SSeven;"));
        // Next returns one datagram, so each frame must arrive alone and in send order.
        QCOMPARE(Peer->Next(), QByteArray("#5F1;"));
        QCOMPARE(Peer->Next(), QByteArray("#6F2;"));
        QCOMPARE(Peer->Next(), QByteArray("#7SSeven;"));
    }

    void receiveThreadForwards()
    {
        TForwarder forwarder(*Table, 61);
        Table->AddReceiver(60, &forwarder);
        QVERIFY(ConnectSystem());
        QVERIFY(Peer->Socket.SendString("#60F21;#60F1;"));
        QCOMPARE(Peer->Next(), QByteArray("#61F42;"));
        QCOMPARE(Peer->Next(), QByteArray("#61F2;"));
    }

    // With FilterLow 100 and FilterHigh 200, the rows show both bounds admitted, 50 and 201
    // refused, 49 admitted although it lies below the range, and everything admitted with the
    // filter off.
    void channelFilters_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("passes");
        QTest::newRow("broadcast 49") << true << 49 << true;
        QTest::newRow("inside 150") << true << 150 << true;
        QTest::newRow("bound 100") << true << 100 << true;
        QTest::newRow("bound 200") << true << 200 << true;
        QTest::newRow("below 50") << true << 50 << false;
        QTest::newRow("above 201") << true << 201 << false;
        QTest::newRow("filter off 250") << false << 250 << true;
    }
    void channelFilters()
    {
        QFETCH(bool, active);
        QFETCH(int, channel);
        QFETCH(bool, passes);
        Port->filterActive = active;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
        QVERIFY(ConnectSystem());

        // In: the value is stored only when the filter admits the channel.
        QVERIFY(Peer->Socket.SendString(ComposeNumberFrame(channel, 5)));
        QVERIFY(Settle(9));
        QCOMPARE(Table->Kanal(channel).Value.load(), passes ? 5.0 : 0.0);

        // Out: a refused frame is not sent; the marker behind it comes first.
        const std::string frame = ComposeNumberFrame(channel, 6);
        // SendFrame reports false for a channel the filter refuses.
        QCOMPARE(Table->SendFrame(channel, frame), passes);
        QVERIFY(Table->SendFrame(1, "#1F0;"));
        if (passes)
            QCOMPARE(Peer->Next(), QByteArray::fromStdString(frame));
        // With nothing sent for a refused frame, the marker is the peer's next datagram.
        QCOMPARE(Peer->Next(), QByteArray("#1F0;"));
    }
};

PLEXATO_TEST_CLASS(TestUDPLink)
#include "tst_udpLink.moc"
