/*
 * Exercises TTerminal, the channel table between ports and instruments. It decodes frames into
 * per-channel values and texts, notifies registered receivers, keeps sender lists, and runs the
 * connect and disconnect steps together with their user-interface hooks. TCounter is a receiver
 * that counts and logs its notifications, and TFilteredSource plays a port with an input filter.
 * TScriptLink replaces the port list: it logs each call with whether the table was connected at
 * that moment and, while started, runs one thread per script that feeds frames into DecodeFrame.
 * Recorder installs hooks that write each user-interface step to a log, so tests compare ordered
 * lists of steps.
 */
#include "TestMain.h"

#include "protocol/uTerminal.h"

#include <QDeadlineTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Counts its notifications and remembers what it saw.
class TCounter : public TReceiver
{
public:
    // The notifications read the channel from Table, held by reference. The log and the name are
    // optional and only record the order of notifications.
    explicit TCounter(TTerminal& table, QStringList* log = nullptr, QString name = {})
        : Table(table), Log(log), Name(std::move(name))
    {
    }
    void Calculate(int channel) override
    {
        ++Numbers;
        // Reads the value the table stored for the channel; decode checks that it is stored before
        // receivers run.
        Last = Table.Kanal(channel).Value.load();
        if (Log)
            Log->append(Name + " F" + QString::number(channel));
        // OnCalculate lets a test act from inside a number notification, for example to leave the
        // table or to forward a frame.
        if (OnCalculate)
            OnCalculate(channel);
    }
    // Text notifications do not call OnCalculate; they only record the count, the text and the log
    // entry.
    void DeliverText(int channel) override
    {
        ++Texts;
        LastText = Table.Kanal(channel).Text;
        if (Log)
            Log->append(Name + " S" + QString::number(channel));
    }

    TTerminal& Table;
    QStringList* Log;
    QString Name;
    int Numbers = 0;
    int Texts = 0;
    double Last = 0;
    std::string LastText;
    std::function<void(int)> OnCalculate;
};

// The origin of frames with an input filter, as a port is.
class TFilteredSource : public TFrameSource
{
public:
    explicit TFilteredSource(TChannelFilter filter) : Bounds(filter) {}
    // Answers the bounds given at construction on every call.
    TChannelFilter Filter() const override { return Bounds; }
    TChannelFilter Bounds;
};

// Stands in for the port list. Every call from the user-interface thread goes
// into the log the hooks write, with the table's connection state at that
// moment, so the order of the port steps among the others shows. While
// started, one receive thread per script decodes its frames into the table.
class TScriptLink : public TPortLink
{
public:
    // Log is held by reference and must outlive the link, which the table owns.
    TScriptLink(TTerminal& table, QStringList& log) : Table(table), Log(log) {}
    ~TScriptLink() override { StopThreads(); }

    bool ConnectAll() override
    {
        Note("connect all");
        // Opens decides the answer, so a test can make every connect fail.
        return Opens;
    }
    void StartAll() override
    {
        Note("start all");
        Stop = false;
        // Each thread captures its script by reference, so Scripts must not change while threads
        // run; tests change it only while disconnected.
        for (const std::vector<std::string>& script : Scripts)
            Threads.emplace_back([this, &script] {
                // Each frame is decoded with no source, so no filter applies, and as active. Stop
                // ends a script early once StopThreads runs.
                for (size_t i = 0; i < script.size() && !Stop.load(); ++i)
                    Table.DecodeFrame(script[i], nullptr, true);
                // Done counts scripts that have ended, whether run through or stopped, for
                // AllDone.
                ++Done;
            });
    }
    void DisconnectAll() override
    {
        Note("disconnect all");
        // The ports close one by one from here on; a send that still comes
        // in would reach a port that is going away.
        Closing = true;
        // Closing a real port takes a while; the receive threads run on.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The receive threads are joined before DisconnectAll returns, so no thread decodes after
        // it.
        StopThreads();
        Closing = false;
    }
    bool SendToAll(int channel, std::string_view frame) override
    {
        // A send that arrives while Closing is set is counted; noSendIntoClosingPorts expects this
        // count to stay zero.
        if (Closing.load())
            ++SentWhileClosing;
        // Sends come from the test thread and from receive threads at once, so Sent is guarded by
        // SendLock.
        std::lock_guard guard(SendLock);
        Sent.push_back(std::to_string(channel) + " " + std::string(frame));
        return Takes;
    }
    void HideStatusMarks() override { Note("hide port marks"); }
    bool AnyFailed() override
    {
        Note("any failed?");
        return Broken;
    }

    std::vector<std::string> SentCopy()
    {
        std::lock_guard guard(SendLock);
        return Sent;
    }
    // True once every script's thread has ended its loop; with no scripts it is true at once.
    bool AllDone() const { return Done.load() == int(Scripts.size()); }

    TTerminal& Table;
    QStringList& Log;
    bool Opens = true;
    bool Takes = true; // what SendToAll answers
    bool Broken = false;
    std::vector<std::vector<std::string>> Scripts;
    std::atomic<int> SentWhileClosing{0};

private:
    // Adds " (up)" when the table is connected at the moment of the call, which shows whether a
    // port step ran before or after the table changed state.
    void Note(const QString& step) { Log << step + (Table.IsConnected() ? " (up)" : ""); }
    void StopThreads()
    {
        // Stop is set before joining so that scripts still running end early. Clearing Threads
        // lets a later StartAll begin afresh, and the destructor runs this too, so no thread
        // outlives the link.
        Stop = true;
        for (std::thread& t : Threads)
            t.join();
        Threads.clear();
    }

    std::mutex SendLock;
    std::vector<std::string> Sent;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Closing{false};
    std::atomic<int> Done{0};
    std::vector<std::thread> Threads;
};

// Installs a script link and answers it; the table owns it.
TScriptLink& Link(TTerminal& table, QStringList& log)
{
    // Ownership passes to the table, and the returned reference stays valid while the table keeps
    // this link.
    auto link = std::make_unique<TScriptLink>(table, log);
    TScriptLink& kept = *link;
    // SetPortLink refuses while connected. Every caller installs before connecting, so a refusal
    // stops the whole run.
    if (!table.SetPortLink(std::move(link)))
        qFatal("the table refused a port link while disconnected");
    return kept;
}

QString Hex(TColor c)
{
    // Formats the value as six upper-case hex digits with leading zeros: 255 gives "0000FF".
    return QString("%1").arg(c, 6, 16, QChar('0')).toUpper();
}

// Installs every hook and writes what the user interface would be told.
TTerminalHooks Recorder(QStringList& log)
{
    TTerminalHooks h;
    h.ConnectionMark = [&log](TColor c) {
        log << "mark " + Hex(c);
    };
    h.StatusText = [&log](TConnectionState s) {
        log << QString("status ") + ConnectionStateText(s, true);
    };
    h.AliveMark = [&log](bool visible, TColor c) {
        log << QString("alive %1 %2").arg(visible ? "on" : "off", Hex(c));
    };
    h.ShowPage = [&log](int page) {
        log << QString("page %1").arg(page);
    };
    h.ProcessEvents = [&log] {
        log << "events";
    };
    h.HideFormulaStates = [&log] {
        log << "hide states";
    };
    h.UpdateTerminalMarks = [&log](bool on) {
        log << QString("terminal marks %1").arg(on);
    };
    h.InstrumentsStarted = [&log] {
        log << "instruments started";
    };
    h.InstrumentsStopped = [&log] {
        log << "instruments stopped";
    };
    h.RefreshInstruments = [&log] {
        log << "refresh";
    };
    h.ServiceTerminal = [&log] {
        log << "service terminal";
    };
    h.ServiceConsole = [&log] {
        log << "service console";
    };
    return h;
}

} // namespace

class TestTerminal : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void consoleChannel_data();
    void consoleChannel();
    void countsFramesAndRejects_data();
    void countsFramesAndRejects();
    void notifiesInListOrderOnce();
    void sendersSkipReceivers();
    void resetChannels();
    void removedReceiverIsNeverReached();
    void receiverLeavingDuringNotification();
    void tableGoneBeforeReceiver();
    void strayChannelNumbers();
    void sendFollowsConnection_data();
    void sendFollowsConnection();
    void connectWithoutLink();
    void connectAndDisconnectOrder();
    void connectWhileConnected();
    void connectFailsWhenPortsFail();
    void loopStepServicesThenWatchesPorts();
    void linkOnlyChangesWhileDisconnected();
    void tableGoneWhileConnected();
    void refreshTickTogglesAlive();
    void valuesSurviveReconnect();
    void receiveThreadsWhileSending();
    void noSendIntoClosingPorts();
};

// Each row gives a frame, whether it arrives active, and whether it comes from a port filtering
// 100..200. It then gives what DecodeFrame should answer, the channel's stored value and text, and
// how often the receiver was told of a number and of a text.
void TestTerminal::decode_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("fromFilteredPort"); // filter on, bounds 100..200
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("value"); // expected Value of the channel afterwards
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("numberCalls");
    QTest::addColumn<int>("textCalls");

    QTest::newRow("number") << QByteArray("#5F12,3;") << true << false << true << 5 << 12.3
                            << QByteArray() << 1 << 0;
    // DecodeFrame answers true only when a receiver was notified. A silent frame, or a channel
    // without receivers, still stores its value but answers false.
    QTest::newRow("silent number")
        << QByteArray("#5F7;") << false << false << false << 5 << 7.0 << QByteArray() << 0 << 0;
    QTest::newRow("no receivers") << QByteArray("#6F2;") << true << false << false << 6 << 2.0
                                  << QByteArray() << 0 << 0;
    // Rejected frames store nothing, so the value stays 0.
    QTest::newRow("invalid number") << QByteArray("#5F1,000.5;") << true << false << false << 5
                                    << 0.0 << QByteArray() << 0 << 0;
    QTest::newRow("lower-case type")
        << QByteArray("#5f1;") << true << false << false << 5 << 0.0 << QByteArray() << 0 << 0;
    QTest::newRow("string") << QByteArray("#5STest;") << true << false << true << 5 << 0.0
                            << QByteArray("Test") << 0 << 1;
    // A silent string stores its text without notifying anyone.
    QTest::newRow("silent string") << QByteArray("#5SQuiet;") << false << false << false << 5 << 0.0
                                   << QByteArray("Quiet") << 0 << 0;
    QTest::newRow("empty string") << QByteArray("#5S;") << true << false << true << 5 << 0.0
                                  << QByteArray("") << 0 << 1;
    QTest::newRow("filter admits")
        << QByteArray("#150F3;") << true << true << true << 150 << 3.0 << QByteArray() << 1 << 0;
    QTest::newRow("filter blocks")
        << QByteArray("#201F3;") << true << true << false << 201 << 0.0 << QByteArray() << 0 << 0;
    QTest::newRow("filter blocks 50")
        << QByteArray("#50F3;") << true << true << false << 50 << 0.0 << QByteArray() << 0 << 0;
    QTest::newRow("broadcast passes filter")
        << QByteArray("#49F3;") << true << true << true << 49 << 3.0 << QByteArray() << 1 << 0;
    // With no source, no filter applies, so channel 201 is decoded.
    QTest::newRow("no port, no filter")
        << QByteArray("#201F3;") << true << false << true << 201 << 3.0 << QByteArray() << 1 << 0;
}

void TestTerminal::decode()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, active);
    QFETCH(bool, fromFilteredPort);
    QFETCH(bool, handled);
    QFETCH(int, channel);
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QFETCH(int, numberCalls);
    QFETCH(int, textCalls);

    TTerminal table;
    TCounter r(table);
    // The same receiver listens on every channel the rows use except 6.
    for (int c : {5, 49, 50, 150, 201})
        table.AddReceiver(c, &r);
    // This source's filter admits 100..200; passing nullptr instead means the frame came from no
    // port.
    const TFilteredSource port({true, 100, 200});

    QCOMPARE(table.DecodeFrame(frame.toStdString(), fromFilteredPort ? &port : nullptr, active),
             handled);
    // A rejected or filtered frame leaves the value at 0.
    QCOMPARE(table.Kanal(channel).Value.load(), value);
    QCOMPARE(QByteArray::fromStdString(table.ChannelText(channel)), text);
    QCOMPARE(r.Numbers, numberCalls);
    QCOMPARE(r.Texts, textCalls);
    if (numberCalls > 0)
        QCOMPARE(r.Last, value); // the value is stored before the receivers run
}

void TestTerminal::countsFramesAndRejects_data()
{
    // Frames from a port filtering 100..200; counted per channel, rejects
    // per port.
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("fromPort");
    QTest::addColumn<int>("on5");
    QTest::addColumn<int>("on150");
    QTest::addColumn<int>("rejected");

    // Channels count numbers and texts alike: two frames on 5 and one on 150.
    QTest::newRow("numbers and texts")
        << QStringList{"#5F1;", "#5STest;", "#150F2,5;"} << true << 2 << 1 << 0;
    QTest::newRow("silent frames count too")
        << QStringList{"#5F1;", "#5F2;"} << false << 2 << 0 << 0;
    // All five fail: 300 is outside the filter, #150F; has no number, X is no type, 5F1; lacks
    // '#', and #150F1 lacks ';'. Each adds one to the port's rejects and none to a channel.
    QTest::newRow("filtered and malformed")
        << QStringList{"#300F1;", "#150F;", "#5X1;", "5F1;", "#150F1"} << true << 0 << 0 << 5;
    // With no console hook, console frames count neither on channel 0 nor as rejects.
    QTest::newRow("console text is no channel frame")
        << QStringList{"#0STest;", "#000F1;"} << true << 0 << 0 << 0;
    // Without a port, #5F; is rejected with nowhere to count it, and only #5F3; counts on channel
    // 5.
    QTest::newRow("rejects without a port go nowhere")
        << QStringList{"#5F;", "#5F3;"} << false << 1 << 0 << 0;
}

void TestTerminal::countsFramesAndRejects()
{
    QFETCH(QStringList, frames);
    QFETCH(bool, fromPort);
    QFETCH(int, on5);
    QFETCH(int, on150);
    QFETCH(int, rejected);

    TTerminal table;
    const TFilteredSource port({true, 100, 200});
    for (const QString& frame : frames)
        table.DecodeFrame(frame.toStdString(), fromPort ? &port : nullptr, fromPort);
    QCOMPARE(table.Kanal(5).Frames.load(), uint32_t(on5));
    QCOMPARE(table.Kanal(150).Frames.load(), uint32_t(on150));
    // Channel 0 never counts frames, whatever the row.
    QCOMPARE(table.Kanal(0).Frames.load(), uint32_t(0));
    QCOMPARE(port.RejectedFrames(), uint64_t(rejected));
}

void TestTerminal::consoleChannel_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<bool>("consoleAnswer");
    // The three rows are no console hook, a hook that answers false, and a hook that takes the
    // text.
    QTest::newRow("no console") << false << false;
    QTest::newRow("console inactive") << true << false;
    QTest::newRow("console takes it") << true << true;
}

void TestTerminal::consoleChannel()
{
    QFETCH(bool, hooked);
    QFETCH(bool, consoleAnswer);
    TTerminal table;
    TCounter r(table);
    table.AddReceiver(0, &r);
    QStringList got;
    if (hooked) {
        TTerminalHooks h;
        // The hook gets the text after the channel and answers whether it took it; DecodeFrame
        // passes that answer on as its result.
        h.ConsoleText = [&](std::string_view t) {
            got << QString::fromLatin1(t.data(), qsizetype(t.size()));
            return consoleAnswer;
        };
        table.SetHooks(h);
    }
    QCOMPARE(table.DecodeFrame("#0SEins\\n;", nullptr, true), hooked && consoleAnswer);
    // Leading zeros still mean channel 0, and the console gets "F12,3" unchanged rather than a
    // number.
    QCOMPARE(table.DecodeFrame("#000F12,3;", nullptr, true), hooked && consoleAnswer);
    QCOMPARE(got, hooked ? QStringList({"SEins\\n", "F12,3"}) : QStringList());
    // Channel 0 is never stored and nobody on it is notified.
    QCOMPARE(table.Kanal(0).Value.load(), 0.0);
    QCOMPARE(table.ChannelText(0), std::string());
    QCOMPARE(r.Numbers + r.Texts, 0);
}

// Receivers are notified in the order they were added, each once even when added twice; b came
// first, so b precedes a for both the number and the text.
void TestTerminal::notifiesInListOrderOnce()
{
    TTerminal table;
    QStringList log;
    TCounter a(table, &log, "a"), b(table, &log, "b");
    // HasReceivers is false on a fresh channel and turns true with the first receiver added.
    QVERIFY(!table.Kanal(5).HasReceivers);
    table.AddReceiver(5, &b);
    table.AddReceiver(5, &a);
    table.AddReceiver(5, &b); // already there
    QVERIFY(table.Kanal(5).HasReceivers);
    QCOMPARE(table.Kanal(5).Triggerlist.Count(), 2);
    QVERIFY(table.DecodeFrame("#5F1;", nullptr, true));
    QVERIFY(table.DecodeFrame("#5Sx;", nullptr, true));
    QCOMPARE(log, (QStringList{"b F5", "a F5", "b S5", "a S5"}));
}

// AddSender leaves out an object already listening on that channel but does not look for repeated
// senders, so b appears twice and the list has two entries.
void TestTerminal::sendersSkipReceivers()
{
    TTerminal table;
    TCounter a(table), b(table);
    table.AddReceiver(7, &a);
    table.AddSender(7, &a); // a listens on 7 already
    table.AddSender(7, &b);
    table.AddSender(7, &b); // repeats are not looked for
    QCOMPARE(table.Kanal(7).Senderlist.Count(), 2);
    QVERIFY(!table.Kanal(7).Senderlist.Contains(&a));
    // Senders are not notified.
    QVERIFY(table.DecodeFrame("#7F1;", nullptr, true));
    QCOMPARE(b.Numbers, 0);
    // ClearSenders empties only the sender lists; the receiver on 7 stays until ClearReceivers.
    table.ClearSenders();
    QCOMPARE(table.Kanal(7).Senderlist.Count(), 0);
    QCOMPARE(table.Kanal(7).Triggerlist.Count(), 1);
    table.ClearReceivers();
    QCOMPARE(table.Kanal(7).Triggerlist.Count(), 0);
    // With no receivers left, the frame is still decoded but answers false.
    QVERIFY(!table.DecodeFrame("#7F2;", nullptr, true));
}

void TestTerminal::resetChannels()
{
    TTerminal table;
    TCounter a(table);
    table.AddReceiver(9, &a);
    table.AddSender(10, &a);
    table.DecodeFrame("#9F4;", nullptr, true);
    table.DecodeFrame("#9Skept;", nullptr, true);
    // ResetChannels zeroes values and drops receivers but keeps texts and sender lists, as the
    // checks after it show.
    table.ResetChannels();
    QCOMPARE(table.Kanal(9).Value.load(), 0.0);
    QVERIFY(!table.Kanal(9).HasReceivers);
    QCOMPARE(table.Kanal(9).Triggerlist.Count(), 0);
    QCOMPARE(table.ChannelText(9), std::string("kept"));
    QCOMPARE(table.Kanal(10).Senderlist.Count(), 1);
}

// Explicit removal and destroying the receiver both take it out of every receiver and sender list
// it was in, so only stays remains on channels 3 and 4.
void TestTerminal::removedReceiverIsNeverReached()
{
    TTerminal table;
    TCounter stays(table);
    auto goes = std::make_unique<TCounter>(table);
    auto destroyed = std::make_unique<TCounter>(table);
    for (int c : {3, 4}) {
        table.AddReceiver(c, goes.get());
        table.AddReceiver(c, destroyed.get());
        table.AddReceiver(c, &stays);
    }
    table.AddSender(8, goes.get());
    table.AddSender(8, destroyed.get());

    table.RemoveReceiver(goes.get());
    destroyed.reset(); // leaves the lists by itself
    QCOMPARE(table.Kanal(3).Triggerlist.Count(), 1);
    QCOMPARE(table.Kanal(8).Senderlist.Count(), 0);
    QVERIFY(table.DecodeFrame("#3F1;", nullptr, true));
    QVERIFY(table.DecodeFrame("#4Sx;", nullptr, true));
    // goes is still alive, and it heard nothing after its removal.
    QCOMPARE(goes->Numbers + goes->Texts, 0);
    QCOMPARE(stays.Numbers, 1);
    QCOMPARE(stays.Texts, 1);
}

// Each receiver removes itself while it is being notified, so the list shrinks under the loop.
// After a leaves, b sits at a's old index, yet b is still notified once for the same frame.
void TestTerminal::receiverLeavingDuringNotification()
{
    TTerminal table;
    TCounter a(table), b(table);
    table.AddReceiver(5, &a);
    table.AddReceiver(5, &b);
    a.OnCalculate = [&](int) {
        table.RemoveReceiver(&a);
    };
    b.OnCalculate = [&](int) {
        table.RemoveReceiver(&b);
    };
    QVERIFY(table.DecodeFrame("#5F1;", nullptr, true));
    // b moved up when a left; it still gets this frame.
    QCOMPARE(a.Numbers, 1);
    QCOMPARE(b.Numbers, 1);
    QCOMPARE(table.Kanal(5).Triggerlist.Count(), 0);
    // With both gone, the next frame reaches nobody and answers false, and each count stays at
    // one.
    QVERIFY(!table.DecodeFrame("#5F2;", nullptr, true));
    QCOMPARE(a.Numbers + b.Numbers, 2);
}

void TestTerminal::tableGoneBeforeReceiver()
{
    // A receiver that outlives its table must not reach back into it, neither
    // when it joins another table nor when it is destroyed.
    TTerminal other;
    auto r = std::make_unique<TCounter>(other);
    {
        TTerminal table;
        // r is still listed in this table when the table is destroyed at the end of the block.
        table.AddReceiver(1, r.get());
    }
    other.AddReceiver(2, r.get());
    QCOMPARE(other.Kanal(2).Triggerlist.Count(), 1);
    // Destroying r takes it out of other's list; the earlier table is not touched again.
    r.reset();
    QCOMPARE(other.Kanal(2).Triggerlist.Count(), 0);
    QVERIFY(!other.DecodeFrame("#2F1;", nullptr, true));
}

// Channel numbers outside 0..ChannelCount-1 are accepted by AddReceiver, AddSender and Kanal, but
// they leave the real channels untouched: each keeps value 0 and no receivers.
void TestTerminal::strayChannelNumbers()
{
    TTerminal table;
    TCounter a(table);
    table.AddReceiver(-1, &a);
    table.AddReceiver(ChannelCount, &a);
    table.AddSender(5000, &a);
    table.Kanal(ChannelCount).Value = 5.0;
    table.Kanal(-7).Value = 6.0;
    for (int c = 0; c < ChannelCount; ++c) {
        QCOMPARE(table.Kanal(c).Value.load(), 0.0);
        QCOMPARE(table.Kanal(c).Triggerlist.Count(), 0);
    }
}

void TestTerminal::sendFollowsConnection_data()
{
    // Rows set whether a port list is installed and what it answers to a send. A send succeeds
    // only while connected and only when a port took it.
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("takes"); // what the port list answers
    QTest::addColumn<bool>("sentWhileUp");
    QTest::newRow("a port takes it") << true << true << true;
    QTest::newRow("no port admits it") << true << false << false;
    QTest::newRow("no port list") << false << false << false;
}

void TestTerminal::sendFollowsConnection()
{
    QFETCH(bool, linked);
    QFETCH(bool, takes);
    QFETCH(bool, sentWhileUp);
    TTerminal table;
    QStringList log;
    TScriptLink* link = nullptr;
    if (linked) {
        link = &Link(table, log);
        link->Takes = takes;
    }
    // Before Connect both send paths refuse without asking the link, as the sent list at the end
    // shows.
    QVERIFY(!table.SendFrame(5, "#5F1;"));
    QVERIFY(!table.SendFrameNoLock(5, "#5F1;"));
    table.Connect();
    QVERIFY(table.IsConnected());
    // Both send paths pass the channel and frame through unchanged and answer what the link
    // answered; without a link they answer false.
    QCOMPARE(table.SendFrame(5, "#5F1;"), sentWhileUp);
    QCOMPARE(table.SendFrameNoLock(60, "#60F2;"), sentWhileUp);
    table.Disconnect();
    QVERIFY(!table.SendFrame(5, "#5F1;"));
    QVERIFY(!table.SendFrameNoLock(5, "#5F1;"));
    // Only the sends while connected reached the ports, channel and text as
    // given.
    if (link)
        QCOMPARE(link->SentCopy(), (std::vector<std::string>{"5 #5F1;", "60 #60F2;"}));
}

void TestTerminal::connectWithoutLink()
{
    // Without a port link Connect still succeeds. The log shows the interface steps in order, from
    // hiding formula states and the connecting status to the alive mark, and both the refresh
    // timer and the connection loop start.
    TTerminal table;
    QStringList log;
    table.SetHooks(Recorder(log));
    table.Connect();
    QVERIFY(table.IsConnected());
    QVERIFY(table.RefreshTimerActive());
    QVERIFY(table.ConnectionLoopActive());
    QCOMPARE(log, (QStringList{"hide states", "mark 00FFFF", "status Connecting...", "events",
                               "terminal marks 1", "instruments started", "mark 00FF00",
                               "status Connected", "alive on 000000"}));
    log.clear();
    // No port can fail: the loop runs until Disconnect.
    table.ConnectionLoopStep();
    QVERIFY(table.IsConnected());
    // Without a link there is no port check after the two service hooks.
    QCOMPARE(log, (QStringList{"service terminal", "service console"}));
    log.clear();
    table.Disconnect();
    QVERIFY(!table.IsConnected());
    QVERIFY(!table.RefreshTimerActive());
    QVERIFY(!table.ConnectionLoopActive());
    // Disconnect reverses the start: instruments stop first, then the refresh, marks and status
    // change, and the terminal marks go off last.
    QCOMPARE(log, (QStringList{"instruments stopped", "refresh", "mark C0C0C0",
                               "status Disconnected", "alive off FFFFFF", "terminal marks 0"}));
    log.clear();
    table.Disconnect(); // not connected: nothing
    QCOMPARE(log, QStringList());
}

void TestTerminal::connectAndDisconnectOrder()
{
    TTerminal table;
    QStringList log;
    // The link is installed before the hooks, and both are in place before Connect, so the log
    // interleaves port steps with interface steps.
    Link(table, log);
    table.SetHooks(Recorder(log));
    table.Connect();
    QVERIFY(table.IsConnected());
    // The table counts as connected from the moment every port opened, so
    // the receive threads start into a connected system.
    QCOMPARE(log, (QStringList{"hide states", "mark 00FFFF", "status Connecting...", "events",
                               "connect all", "hide port marks (up)", "terminal marks 1",
                               "start all (up)", "instruments started", "mark 00FF00",
                               "status Connected", "alive on 000000"}));
    log.clear();
    table.Disconnect();
    // The ports close while the table still counts as connected, so a
    // receive thread never sees a half-closed system; sends are shut off
    // before the first port closes (noSendIntoClosingPorts).
    QCOMPARE(log,
             (QStringList{"disconnect all (up)", "instruments stopped", "refresh", "mark C0C0C0",
                          "status Disconnected", "alive off FFFFFF", "terminal marks 0"}));
    log.clear();
    table.Disconnect();
    QCOMPARE(log, QStringList());
}

void TestTerminal::connectWhileConnected()
{
    TTerminal table;
    QStringList log;
    Link(table, log);
    table.Connect();
    // Exactly one start of the receive threads, logged while connected.
    QCOMPARE(log.count("start all (up)"), 1);
    log.clear();
    table.SetHooks(Recorder(log));
    table.Connect();
    // Connect while connected does nothing: no hook fires and the ports are not started again.
    QCOMPARE(log, QStringList());
    QVERIFY(table.IsConnected());
    table.Disconnect();
}

void TestTerminal::connectFailsWhenPortsFail()
{
    TTerminal table;
    QStringList log;
    // With Opens false, ConnectAll fails.
    Link(table, log).Opens = false;
    table.SetHooks(Recorder(log));
    table.Connect();
    QVERIFY(!table.IsConnected());
    // The port list has closed its ports itself; nothing is started, and the
    // interface page shows which ports failed.
    QCOMPARE(log,
             (QStringList{"hide states", "mark 00FFFF", "status Connecting...", "events",
                          "connect all", "terminal marks 0", "instruments stopped", "mark C0C0C0",
                          "status Disconnected", "alive off 000000", "page 4"}));
    QVERIFY(!table.RefreshTimerActive());
    QVERIFY(!table.ConnectionLoopActive());
    // After a failed connect, sends are refused as when never connected.
    QVERIFY(!table.SendFrame(5, "#5F1;"));
}

void TestTerminal::loopStepServicesThenWatchesPorts()
{
    TTerminal table;
    QStringList log;
    TScriptLink& link = Link(table, log);
    table.Connect();
    log.clear();
    table.SetHooks(Recorder(log));
    table.ConnectionLoopStep();
    // One loop step calls both service hooks, then asks the link whether a port failed, while
    // still connected.
    QCOMPARE(log, (QStringList{"service terminal", "service console", "any failed? (up)"}));
    QVERIFY(table.IsConnected());

    log.clear();
    link.Broken = true;
    // A failed port makes the same step disconnect at once, starting with the ports while the
    // table still counts as connected.
    table.ConnectionLoopStep();
    QVERIFY(!table.IsConnected());
    QCOMPARE(log.mid(0, 6), (QStringList{"service terminal", "service console", "any failed? (up)",
                                         "disconnect all (up)", "instruments stopped", "refresh"}));
    QVERIFY(!table.ConnectionLoopActive());
    log.clear();
    table.ConnectionLoopStep(); // a tick still queued: nothing asked
    QCOMPARE(log, QStringList());
}

void TestTerminal::linkOnlyChangesWhileDisconnected()
{
    // The link can be replaced or removed only while disconnected. Both attempts while connected
    // are refused, so the first link closes the ports it opened.
    TTerminal table;
    QStringList first, second;
    Link(table, first);
    table.Connect();
    QVERIFY(!table.SetPortLink(std::make_unique<TScriptLink>(table, second)));
    QVERIFY(!table.SetPortLink(nullptr));
    table.Disconnect();
    // The ports that were opened were closed by the same list.
    QCOMPARE(first, (QStringList{"connect all", "hide port marks (up)", "start all (up)",
                                 "disconnect all (up)"}));
    QVERIFY(second.isEmpty());

    TScriptLink& now = Link(table, second);
    now.Opens = false;
    table.Connect();
    QVERIFY(!table.IsConnected());
    // The failing link logs only its connect, and the first link is not asked again, so it keeps
    // four entries.
    QCOMPARE(second, QStringList{"connect all"});
    QCOMPARE(first.size(), 4);

    // Taking the link away leaves a table without ports: it connects.
    QVERIFY(table.SetPortLink(nullptr));
    table.Connect();
    QVERIFY(table.IsConnected());
    // Connected without a link, a send reaches no port and answers false.
    QVERIFY(!table.SendFrame(5, "#5F1;"));
    table.Disconnect();
}

void TestTerminal::tableGoneWhileConnected()
{
    // The receive threads decode into the table: a table that goes while
    // connected closes its ports first, without a word to the user interface.
    QStringList log;
    QStringList shown;
    {
        TTerminal table;
        TScriptLink& link = Link(table, log);
        // A long script keeps the receive thread busy, so it is normally still decoding when the
        // table goes.
        link.Scripts = {std::vector<std::string>(100000, "#3F1;")};
        table.Connect();
        // Hooks are set after Connect, so shown records only what destruction tells the interface,
        // and that is nothing.
        table.SetHooks(Recorder(shown));
    }
    QCOMPARE(log, (QStringList{"connect all", "hide port marks (up)", "start all (up)",
                               "disconnect all (up)"}));
    QCOMPARE(shown, QStringList());
}

void TestTerminal::refreshTickTogglesAlive()
{
    // Each RefreshTick calls the refresh hook and then shows the alive mark, switching between two
    // colors on each tick.
    TTerminal table;
    table.Connect();
    QStringList log;
    table.SetHooks(Recorder(log));
    table.RefreshTick();
    table.RefreshTick();
    table.RefreshTick();
    QCOMPARE(log, (QStringList{"refresh", "alive on FFFFFF", "refresh", "alive on 000000",
                               "refresh", "alive on FFFFFF"}));
    table.Disconnect();
}

void TestTerminal::valuesSurviveReconnect()
{
    TTerminal table;
    QStringList log;
    TScriptLink& link = Link(table, log);
    link.Scripts = {{"#12F3,5;", "#13Sabc;"}};
    table.Connect();
    // Waits up to ten seconds in 1 ms steps until both frames are decoded, because Disconnect
    // stops a script that has not finished.
    const QDeadlineTimer deadline(10000);
    while (!link.AllDone() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(link.AllDone());
    table.Disconnect();
    link.Scripts.clear();
    // The second connect runs with no scripts, so nothing can rewrite the values the first connect
    // left.
    table.Connect();
    QCOMPARE(table.Kanal(12).Value.load(), 3.5);
    QCOMPARE(table.ChannelText(13), std::string("abc"));
    table.Disconnect();
}

void TestTerminal::receiveThreadsWhileSending()
{
    // Two receive threads decode while this (user-interface) thread sends and
    // reads channel values; a receiver forwards from inside its notification,
    // as the in/out instrument does.
    constexpr int Frames = 2000;
    TTerminal table;
    TCounter numbers(table), texts(table);
    table.AddReceiver(60, &numbers);
    table.AddReceiver(61, &texts);
    // Forwards each value on channel 70 from inside the notification, on a receive thread, with
    // SendFrameNoLock.
    numbers.OnCalculate = [&](int channel) {
        table.SendFrameNoLock(70, ComposeNumberFrame(70, table.Kanal(channel).Value.load()));
    };
    QStringList log;
    TScriptLink& link = Link(table, log);
    link.Scripts.resize(2);
    for (int i = 0; i < Frames; ++i) {
        // Script 0 sends 0..1999 as numbers on channel 60, and script 1 sends the same counts as
        // text on 61.
        link.Scripts[0].push_back(ComposeNumberFrame(60, i));
        link.Scripts[1].push_back(ComposeFrame(61, 'S', std::to_string(i)));
    }
    table.Connect();
    QVERIFY(table.IsConnected());
    int uiSent = 0;
    double seen = 0;
    for (int i = 0; i < Frames; ++i) {
        // Every send from this thread must succeed, since the link takes them and the table stays
        // connected throughout.
        uiSent += table.SendFrame(10, "#10F1;") ? 1 : 0;
        // These reads race with the receive thread, yet the highest value seen can never exceed
        // the last one sent, 1999.
        seen = std::max(seen, table.Kanal(60).Value.load());
        (void)table.ChannelText(61);
    }
    const QDeadlineTimer deadline(60000);
    while (!link.AllDone() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(link.AllDone());
    table.Disconnect(); // joins the receive threads

    QCOMPARE(uiSent, Frames);
    QCOMPARE(numbers.Numbers, Frames);
    QCOMPARE(texts.Texts, Frames);
    // The last values recorded are those of each script's final frame, 1999.
    QCOMPARE(numbers.Last, double(Frames - 1));
    QCOMPARE(texts.LastText, std::to_string(Frames - 1));
    QVERIFY(seen <= Frames - 1);
    // The ports got every frame of this thread and every forwarded one, the
    // forwarded ones in the order they were received.
    const std::vector<std::string> sent = link.SentCopy();
    // 2000 sends from this thread plus 2000 forwarded give 4000; the forwarded ones, picked out by
    // their "70 " prefix, must read 0 to 1999 in order.
    QCOMPARE(int(sent.size()), 2 * Frames);
    std::vector<std::string> forwarded;
    for (const std::string& f : sent)
        if (f.rfind("70 ", 0) == 0)
            forwarded.push_back(f);
    QCOMPARE(int(forwarded.size()), Frames);
    for (int i = 0; i < Frames; ++i)
        QCOMPARE(forwarded[size_t(i)], "70 " + ComposeNumberFrame(70, i));
    QCOMPARE(int(std::count(sent.begin(), sent.end(), "10 #10F1;")), Frames);
}

void TestTerminal::noSendIntoClosingPorts()
{
    // Two receive threads forward every value from inside the notification
    // while this thread disconnects in the middle of their scripts. Once the
    // ports start closing, nothing may be sent any more; after the next
    // connect, forwarding works again.
    TTerminal table;
    TCounter first(table), second(table);
    table.AddReceiver(60, &first);
    table.AddReceiver(61, &second);
    std::atomic<int> forwarded{0}, refused{0};
    // Each forward is counted by its answer, so every number notification ends in exactly one of
    // the two counters.
    const auto forward = [&](int channel) {
        const bool sent =
            table.SendFrameNoLock(70, ComposeNumberFrame(70, table.Kanal(channel).Value.load()));
        ++(sent ? forwarded : refused);
    };
    first.OnCalculate = forward;
    second.OnCalculate = forward;
    QStringList log;
    TScriptLink& link = Link(table, log);
    link.Scripts.resize(2);
    // Each script holds 200000 frames, far more than one round needs, so both threads are normally
    // still forwarding when Disconnect comes.
    for (int i = 0; i < 200000; ++i) {
        link.Scripts[0].push_back(ComposeNumberFrame(60, i));
        link.Scripts[1].push_back(ComposeNumberFrame(61, i));
    }
    for (int round = 0; round < 3; ++round) {
        // Reset every round: each round must see 1000 fresh forwards within ten seconds before it
        // disconnects.
        forwarded = 0;
        table.Connect();
        const QDeadlineTimer deadline(10000);
        while (forwarded.load() < 1000 && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY2(forwarded.load() >= 1000, "the receivers did not forward while connected");
        table.Disconnect();
        // SentWhileClosing counts sends that reached the link after its DisconnectAll began, and
        // none may have.
        QCOMPARE(link.SentWhileClosing.load(), 0);
        // Once disconnected, a forward is refused.
        QVERIFY(!table.SendFrameNoLock(70, "#70F1;"));
    }
    // Every forward that was answered "sent" reached the ports.
    int sentToPorts = 0;
    for (const std::string& f : link.SentCopy())
        sentToPorts += f.rfind("70 ", 0) == 0 ? 1 : 0;
    // Every notification either reached the ports or was refused, so the two counts add up to all
    // number notifications of both receivers.
    QCOMPARE(sentToPorts + refused.load(), first.Numbers + second.Numbers);
}

PLEXATO_TEST_CLASS(TestTerminal)
#include "tst_uTerminal.moc"
