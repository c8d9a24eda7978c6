/*
 * Exercises the global port list behind TPXPort with a fake port that logs each call the list
 * makes and keeps each frame it is sent, so tests can compare the exact order of connects, starts,
 * disconnects, failure checks and destructions. Ports go into the shared list through Add and stay
 * there until cleanup clears the hooks and empties the list, so each test starts from an empty
 * list with no hooks. The cases cover channel filtering and failure reporting in SendToAll,
 * connect-all with rollback, status marks and their observer, the connection test, removal order,
 * sends from several threads, and a TTerminal linked to the list through LinkPortsTo.
 */
#include "TestMain.h"

#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A port that records what the port list asks of it.
class TFakePort : public TPXPort
{
public:
    // Log is held by reference and shared by every fake in a test; opens decides whether Connect
    // leaves the port connected, which is how a test makes one connect fail.
    TFakePort(QStringList& log, QString name, bool opens)
        : Log(log), Name(std::move(name)), Opens(opens)
    {
    }
    // Logging destruction lets removeAllPorts and deletePort check which ports the list destroys
    // and in what order.
    ~TFakePort() override { Log << Name + " destroyed"; }

    void Connect() override
    {
        Log << Name + " connect";
        // Connected follows Opens, so a port built with opens=false reads as a failed connect to
        // the list.
        Connected = Opens;
        TPXPort::Connect();
    }
    void Disconnect() override
    {
        Log << Name + " disconnect";
        // Only clears the flag and logs; the base Disconnect is not called.
        Connected = false;
    }
    void Start() override { Log << Name + " start"; }
    bool Failed() override
    {
        Log << Name + " failed?";
        // Broken is what AnyFailed and ConnectionLoopStep see; the log line shows which ports were
        // asked before the scan stopped.
        return Broken;
    }
    bool Send(std::string_view frame) override
    {
        // SendToAll may call this from several threads at once (sendFromSeveralThreads), so Sent
        // is only appended under the lock.
        std::lock_guard guard(SendLock);
        // The view is copied with its explicit size because a string_view need not end in a null.
        Sent << QString::fromLatin1(frame.data(), qsizetype(frame.size()));
        // A false return is what SendToAll must turn into an overall false.
        return !SendFails;
    }
    std::string Describe() const override { return Name.toStdString(); }
    // PollStates reads this to switch the port's mark between Hidden and Waiting.
    bool WaitingForDevice() const override { return Waiting; }

    // All fields are public so tests can set filters, failures and waits directly.
    QStringList& Log;
    QString Name;
    bool Opens;
    bool Broken = false;
    bool SendFails = false;
    bool Waiting = false;
    std::mutex SendLock;
    QStringList Sent;
};

// AddPort takes ownership and returns a base reference; the cast holds because the object was just
// made as a TFakePort. The reference stays valid until the list removes the port.
TFakePort& Add(QStringList& log, const QString& name, bool opens = true)
{
    return static_cast<TFakePort&>(TPXPort::AddPort(std::make_unique<TFakePort>(log, name, opens)));
}

} // namespace

// Each private slot is a Qt Test case; cleanup runs after every one, so nothing in the shared port
// list carries over.
class TestPorts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaults();
    void sendToAllFilters_data();
    void sendToAllFilters();
    void sendToAllReportsAFailedSend_data();
    void sendToAllReportsAFailedSend();
    void waitingPortShowsItsMark();
    void emptyList();
    void connectAllTriesEveryPort();
    void anyFailedStopsAtFirst();
    void setTerminalPort_data();
    void setTerminalPort();
    void statusMarksAreObservable();
    void connectionTest();
    void removeAllPorts();
    void deletePort();
    void skipControlChar();
    void sendFromSeveralThreads();
    void linkedTableConnects_data();
    void linkedTableConnects();
    void linkedTableSendsThroughFilters();
    void linkedTableEndsOnFailure();
    void linkOnlyWhileDisconnected();
    void portFilterAppliesToItsFrames_data();
    void portFilterAppliesToItsFrames();

private:
    QStringList Log;
};

void TestPorts::cleanup()
{
    // Hooks are cleared first so callbacks a test installed, which capture its locals, do not run
    // while cleanup destroys the ports.
    TPXPort::SetHooks({});
    TPXPort::RemoveAllPorts();
    Log.clear();
}

void TestPorts::defaults()
{
    TFakePort& p = Add(Log, "a");
    QVERIFY(!p.Connected);
    QVERIFY(!p.IsTerminalPort);
    QVERIFY(!p.filterActive);
    QCOMPARE(p.FilterLow, 50);
    // A fresh port has its filter off with bounds 50..999.
    QCOMPARE(p.FilterHigh, 999);
    QCOMPARE(p.Mark(), TPortMark::Hidden);
    QCOMPARE(TPXPort::PortCount(), 1);
    QCOMPARE(TPXPort::PortList().front().get(), &p);
}

void TestPorts::sendToAllFilters_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("receivers"); // which of a, b, c got the frame
    // a: filter 100..200; b: filter 300..400; c: filter off.
    QTest::newRow("inside a") << 150 << true << "ac";
    QTest::newRow("between") << 250 << true << "c";
    QTest::newRow("inside b, on the bound") << 400 << true << "bc";
    QTest::newRow("broadcast") << 20 << true << "abc";
    QTest::newRow("last broadcast") << 49 << true << "abc";
    QTest::newRow("first filtered") << 50 << true << "c";
}

void TestPorts::sendToAllFilters()
{
    QFETCH(int, channel);
    QFETCH(bool, sent);
    QFETCH(QString, receivers);
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    TFakePort& c = Add(Log, "c");
    a.filterActive = b.filterActive = true;
    a.FilterLow = 100;
    a.FilterHigh = 200;
    b.FilterLow = 300;
    b.FilterHigh = 400;
    const std::string frame = "#" + std::to_string(channel) + "F1;";
    // Every row expects true because c is unfiltered and takes each frame.
    QCOMPARE(TPXPort::SendToAll(channel, frame), sent);
    QString got;
    // Each port must hold exactly this one frame or nothing, never a duplicate.
    for (TFakePort* p : {&a, &b, &c})
        if (p->Sent == QStringList{QString::fromStdString(frame)})
            got += p->Name;
        else
            QVERIFY(p->Sent.isEmpty());
    QCOMPARE(got, receivers);

    // With only the filtered ports, a channel between the bounds goes nowhere.
    TPXPort::DeletePort(&c);
    // 250 is at least 50 and outside both filters, so no port takes it and SendToAll reports
    // false, as with an empty list.
    QCOMPARE(TPXPort::SendToAll(250, "#250F1;"), false);
}

void TestPorts::sendToAllReportsAFailedSend_data()
{
    QTest::addColumn<QString>("failing"); // which of a, b fail their send
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("sent");
    // b: filter 300..400.
    QTest::newRow("none fails") << "" << 20 << true;
    QTest::newRow("one of two fails") << "a" << 20 << false;
    QTest::newRow("both fail") << "ab" << 20 << false;
    // Channel 150 is outside b's 300..400, so b's failing send is never tried and does not count.
    QTest::newRow("the failing port is filtered out") << "b" << 150 << true;
}

// A frame that did not go out everywhere it should have is not sent; the
// ports after a failing one still get it.
void TestPorts::sendToAllReportsAFailedSend()
{
    QFETCH(QString, failing);
    QFETCH(int, channel);
    QFETCH(bool, sent);
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    b.filterActive = true;
    b.FilterLow = 300;
    b.FilterHigh = 400;
    a.SendFails = failing.contains('a');
    b.SendFails = failing.contains('b');
    const std::string frame = "#" + std::to_string(channel) + "F1;";
    QCOMPARE(TPXPort::SendToAll(channel, frame), sent);
    // a always receives the frame, even in rows where b fails, so a failure does not stop the
    // loop.
    QCOMPARE(a.Sent.size(), 1);
    // Filter().Admits gives the same answer the list used, so b must hold one frame exactly when
    // it was in range.
    QCOMPARE(b.Sent.size(), b.Filter().Admits(channel) ? 1 : 0);
}

// The connection loop turns a port's wait for its device into its mark and
// back; the observer (the port's box) hears of each change.
void TestPorts::waitingPortShowsItsMark()
{
    TFakePort& a = Add(Log, "a");
    int changes = 0;
    a.StatusObserver = [&](TPXPort&) {
        ++changes;
    };
    // With Waiting still false the mark stays Hidden and the observer is not called.
    TPXPort::PollStates();
    QCOMPARE(a.Mark(), TPortMark::Hidden);
    a.Waiting = true;
    TPXPort::PollStates();
    QCOMPARE(a.Mark(), TPortMark::Waiting);
    QCOMPARE(a.MarkColor(), PortWaitingColor);
    // A poll with nothing changed does not notify again: changes stays 1.
    TPXPort::PollStates();
    QCOMPARE(changes, 1);
    a.Waiting = false;
    TPXPort::PollStates();
    QCOMPARE(a.Mark(), TPortMark::Hidden);
    QCOMPARE(changes, 2);
}

void TestPorts::emptyList()
{
    // With no ports nothing goes out, so the send is false, while connecting and the all-connected
    // check succeed trivially.
    QVERIFY(!TPXPort::SendToAll(10, "#10F1;"));
    QVERIFY(TPXPort::ConnectAll());
    QVERIFY(TPXPort::AllConnected());
    QVERIFY(!TPXPort::AnyFailed());
}

void TestPorts::connectAllTriesEveryPort()
{
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b", false);
    TFakePort& c = Add(Log, "c");
    // b fails but c is still tried; then every port, including those that opened, is closed again.
    QVERIFY(!TPXPort::ConnectAll());
    QVERIFY(!TPXPort::AllConnected());
    QCOMPARE(Log, (QStringList{"a connect", "b connect", "c connect", "a disconnect",
                               "b disconnect", "c disconnect"}));
    QCOMPARE(a.Mark(), TPortMark::Ok);
    QCOMPARE(b.Mark(), TPortMark::Failed);
    QCOMPARE(c.Mark(), TPortMark::Ok);
    QCOMPARE(a.MarkColor(), PortOkColor);
    QCOMPARE(b.MarkColor(), PortFailedColor);
    for (TFakePort* p : {&a, &b, &c})
        QVERIFY(!p->Connected);

    Log.clear();
    b.Opens = true;
    QVERIFY(TPXPort::ConnectAll());
    QCOMPARE(Log, (QStringList{"a connect", "b connect", "c connect"}));
    TPXPort::StartAll();
    TPXPort::DisconnectAll();
    // mid(3) skips the three connect lines checked above.
    QCOMPARE(Log.mid(3), (QStringList{"a start", "b start", "c start", "a disconnect",
                                      "b disconnect", "c disconnect"}));
}

void TestPorts::anyFailedStopsAtFirst()
{
    Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    Add(Log, "c");
    QVERIFY(!TPXPort::AnyFailed());
    QCOMPARE(Log, (QStringList{"a failed?", "b failed?", "c failed?"}));
    Log.clear();
    b.Broken = true;
    QVERIFY(TPXPort::AnyFailed());
    // The scan stops at b, so c is not asked.
    QCOMPARE(Log, (QStringList{"a failed?", "b failed?"}));
}

void TestPorts::setTerminalPort_data()
{
    // k counts from 1; 0 and a number past the list clear the choice on every port.
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("marked");
    QTest::newRow("second") << 2 << "b";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("beyond the list") << 4 << "";
    QTest::newRow("first") << 1 << "a";
}

void TestPorts::setTerminalPort()
{
    QFETCH(int, k);
    QFETCH(QString, marked);
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    TFakePort& c = Add(Log, "c");
    // Marking c first checks that SetTerminalPort clears other ports, not just sets one.
    c.IsTerminalPort = true; // any earlier choice is replaced
    TPXPort::SetTerminalPort(k);
    QString got;
    for (TFakePort* p : {&a, &b, &c})
        if (p->IsTerminalPort)
            got += p->Name;
    QCOMPARE(got, marked);
}

void TestPorts::statusMarksAreObservable()
{
    TFakePort& a = Add(Log, "a");
    QList<TPortMark> seen;
    a.StatusObserver = [&seen](TPXPort& p) {
        seen << p.Mark();
    };
    TPXPort::ShowStatus(a, false);
    TPXPort::ShowStatus(a, true);
    TPXPort::HideStatusMarks();
    // ShowStatus(false) gives Failed, true gives Ok, HideStatusMarks resets to Hidden; each change
    // reaches the observer.
    QCOMPARE(seen, (QList<TPortMark>{TPortMark::Failed, TPortMark::Ok, TPortMark::Hidden}));
}

void TestPorts::connectionTest()
{
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b", false);
    TPXPort::ShowStatus(a, false); // stale marks from an earlier attempt
    QStringList marks;
    bool runningDuringTest = false;
    for (TFakePort* p : {&a, &b})
        p->StatusObserver = [&marks](TPXPort& p) {
            // Each entry is the port name plus the mark as a number; the expected list reads
            // Hidden as 0, Ok as 1, Failed as 2.
            marks << QString::fromStdString(p.Describe()) + QString::number(int(p.Mark()));
        };
    // Only the first of the three hooks is set; it runs between steps of the test and records
    // whether TestRunning is true at that moment.
    TPXPort::SetHooks({[&] {
                           Log << "events";
                           runningDuringTest = TPXPort::TestRunning();
                       },
                       {},
                       {}});

    // True means the system is already connected, so no hook runs and no port is touched.
    TPXPort::ConnectionTest(true); // system connected: nothing
    QVERIFY(Log.isEmpty());

    TPXPort::ConnectionTest(false);
    QVERIFY(runningDuringTest);
    QVERIFY(!TPXPort::TestRunning());
    // Hidden first, then each port's mark as its connect finishes; the
    // marks stay after the ports are closed again.
    QCOMPARE(marks, (QStringList{"a0", "b0", "a1", "b2"}));
    // The hook runs before each connect and once after; each port is closed twice, once after the
    // failed connect round and once when the test ends.
    QCOMPARE(Log, (QStringList{"events", "a connect", "events", "b connect", "events",
                               "a disconnect", "b disconnect", "a disconnect", "b disconnect"}));
    QCOMPARE(a.Mark(), TPortMark::Ok);
    QCOMPARE(b.Mark(), TPortMark::Failed);
    QVERIFY(!a.Connected);
}

void TestPorts::removeAllPorts()
{
    Add(Log, "a");
    Add(Log, "b");
    Add(Log, "c");
    TPXPort::SetHooks({{},
                       [&] { Log << "before"; },
                       [&] {
                           Log << "after";
                       }});
    TPXPort::RemoveAllPorts();
    QCOMPARE(TPXPort::PortCount(), 0);
    // Ports are destroyed in reverse order of adding, between the before and after hooks.
    QCOMPARE(Log, (QStringList{"before", "c destroyed", "b destroyed", "a destroyed", "after"}));
}

void TestPorts::deletePort()
{
    Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    Add(Log, "c");
    // A port never added: DeletePort must refuse it and leave the list alone.
    TFakePort stranger(Log, "x", true);
    QVERIFY(!TPXPort::DeletePort(&stranger));
    QVERIFY(TPXPort::DeletePort(&b));
    QCOMPARE(TPXPort::PortCount(), 2);
    QCOMPARE(Log, QStringList{"b destroyed"});
    // The remaining ports keep their order, so c moves up to index 1.
    QCOMPARE(TPXPort::PortList()[1]->Describe(), std::string("c"));
}

void TestPorts::skipControlChar()
{
    // Arguments are the character and the one before it: a lone CR or LF is kept, LF right after
    // CR is skipped, tab is skipped, space kept.
    QVERIFY(!TPXPort::SkipControlChar('\r', 'a'));
    QVERIFY(!TPXPort::SkipControlChar('\n', 'a'));
    QVERIFY(TPXPort::SkipControlChar('\n', '\r'));
    QVERIFY(TPXPort::SkipControlChar('\t', 'a'));
    QVERIFY(!TPXPort::SkipControlChar(' ', 'a'));
}

void TestPorts::sendFromSeveralThreads()
{
    // Receive threads forwarding (in/out) and the user-interface thread send
    // through the list at the same time; each port's Send serialises itself.
    constexpr int Threads = 3;
    constexpr int PerThread = 1000;
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    b.filterActive = true;
    // Bounds 100..100 admit only channel 100, so b receives frames from one thread.
    b.FilterLow = b.FilterHigh = 100;
    std::atomic<int> sent{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            const int channel = 99 + t; // 99, 100, 101: only 100 passes b
            const std::string frame = "#" + std::to_string(channel) + "F1;";
            for (int i = 0; i < PerThread; ++i)
                sent += TPXPort::SendToAll(channel, frame) ? 1 : 0;
        });
    for (std::thread& t : threads)
        t.join();
    // Every call succeeds because a is unfiltered and its send never fails.
    QCOMPARE(sent.load(), Threads * PerThread);
    QCOMPARE(a.Sent.size(), Threads * PerThread);
    QCOMPARE(b.Sent.size(), PerThread);
    QVERIFY(
        std::all_of(b.Sent.begin(), b.Sent.end(), [](const QString& f) { return f == "#100F1;"; }));
}

void TestPorts::linkedTableConnects_data()
{
    QTest::addColumn<bool>("bOpens");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<TPortMark>>("marks"); // of a, b, c after connecting
    // When all ports open, the marks stay Hidden and each port is started after all have
    // connected.
    QTest::newRow("all open") << true << QStringList{"a connect", "b connect", "c connect",
                                                     "a start",   "b start",   "c start"}
                              << QList<TPortMark>{TPortMark::Hidden, TPortMark::Hidden,
                                                  TPortMark::Hidden};
    // A failed connect closes every port and leaves Ok and Failed marks.
    QTest::newRow("second fails") << false
                                  << QStringList{"a connect",    "b connect",    "c connect",
                                                 "a disconnect", "b disconnect", "c disconnect"}
                                  << QList<TPortMark>{TPortMark::Ok, TPortMark::Failed,
                                                      TPortMark::Ok};
}

void TestPorts::linkedTableConnects()
{
    QFETCH(bool, bOpens);
    QFETCH(QStringList, steps);
    QFETCH(QList<TPortMark>, marks);
    TTerminal table;
    QVERIFY(LinkPortsTo(table));
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b", bOpens);
    TFakePort& c = Add(Log, "c");
    // Stale Failed marks on a and c; the "all open" row expects them cleared by the connect.
    for (TFakePort* p : {&a, &c})
        TPXPort::ShowStatus(*p, false); // marks of an earlier attempt
    table.Connect();
    QCOMPARE(table.IsConnected(), bOpens);
    QCOMPARE(Log, steps);
    QCOMPARE((QList<TPortMark>{a.Mark(), b.Mark(), c.Mark()}), marks);
    for (TFakePort* p : {&a, &b, &c})
        QCOMPARE(bool(p->Connected), bOpens);

    Log.clear();
    table.Disconnect();
    const QStringList closed{"a disconnect", "b disconnect", "c disconnect"};
    // After a failed connect the ports are already closed, so Disconnect touches none.
    QCOMPARE(Log, bOpens ? closed : QStringList());
    for (TFakePort* p : {&a, &b, &c})
        QVERIFY(!p->Connected);
}

void TestPorts::linkedTableSendsThroughFilters()
{
    TTerminal table;
    QVERIFY(LinkPortsTo(table));
    TFakePort& a = Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    a.filterActive = b.filterActive = true;
    a.FilterLow = 100;
    a.FilterHigh = 200;
    b.FilterLow = 300;
    b.FilterHigh = 400;
    // While the table is not connected no frame reaches a port.
    QVERIFY(!table.SendFrame(150, "#150F1;")); // not connected
    table.Connect();
    QVERIFY(table.SendFrame(150, "#150F2;"));
    // 250 passes neither filter, so nothing is sent and the call reports false.
    QVERIFY(!table.SendFrame(250, "#250F3;"));
    QVERIFY(table.SendFrameNoLock(20, "#20F4;"));
    QVERIFY(table.SendFrameNoLock(300, "#300F5;"));
    table.Disconnect();
    QVERIFY(!table.SendFrame(20, "#20F6;"));
    QCOMPARE(a.Sent, (QStringList{"#150F2;", "#20F4;"}));
    QCOMPARE(b.Sent, (QStringList{"#20F4;", "#300F5;"}));
}

void TestPorts::linkedTableEndsOnFailure()
{
    TTerminal table;
    QVERIFY(LinkPortsTo(table));
    Add(Log, "a");
    TFakePort& b = Add(Log, "b");
    Add(Log, "c");
    table.Connect();
    Log.clear();
    // One loop step asks every port whether it failed; with none broken the table stays connected.
    table.ConnectionLoopStep();
    QVERIFY(table.IsConnected());
    QCOMPARE(Log, (QStringList{"a failed?", "b failed?", "c failed?"}));
    Log.clear();
    b.Broken = true;
    table.ConnectionLoopStep();
    QVERIFY(!table.IsConnected());
    // b's failure stops the scan before c and closes all three ports.
    QCOMPARE(Log, (QStringList{"a failed?", "b failed?", "a disconnect", "b disconnect",
                               "c disconnect"}));
}

void TestPorts::linkOnlyWhileDisconnected()
{
    TTerminal table;
    // Before the link the table has no ports, whatever the list holds.
    Add(Log, "a");
    // An unlinked table connects without touching the ports in the list, and its sends report
    // false.
    table.Connect();
    QVERIFY(table.IsConnected());
    QVERIFY(!table.SendFrame(5, "#5F1;"));
    // Linking is refused while the table is connected.
    QVERIFY(!LinkPortsTo(table));
    table.Disconnect();
    QVERIFY(Log.isEmpty());

    QVERIFY(LinkPortsTo(table));
    table.Connect();
    QVERIFY(table.SendFrame(5, "#5F1;"));
    table.Disconnect();
    QCOMPARE(Log, (QStringList{"a connect", "a start", "a disconnect"}));
}

void TestPorts::portFilterAppliesToItsFrames_data()
{
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("stored");
    // Filter bounds 100..200.
    QTest::newRow("inside") << true << 150 << true;
    QTest::newRow("on the upper bound") << true << 200 << true;
    QTest::newRow("above") << true << 201 << false;
    QTest::newRow("below, not broadcast") << true << 50 << false;
    QTest::newRow("broadcast") << true << 49 << true;
    QTest::newRow("filter off") << false << 201 << true;
}

void TestPorts::portFilterAppliesToItsFrames()
{
    QFETCH(bool, filterOn);
    QFETCH(int, channel);
    QFETCH(bool, stored);
    TTerminal table;
    TFakePort port(Log, "a", true);
    port.filterActive = filterOn;
    port.FilterLow = 100;
    port.FilterHigh = 200;
    // Incoming frames from a port pass through that port's filter, with the same inclusive bounds
    // and the same rule that channels below 50 always pass.
    table.DecodeFrame("#" + std::to_string(channel) + "F7;", &port, true);
    // A dropped frame leaves the channel at 0.0; a stored one sets it to 7.
    QCOMPARE(table.Kanal(channel).Value.load(), stored ? 7.0 : 0.0);
}

PLEXATO_TEST_CLASS(TestPorts)
#include "tst_uPorts.moc"
