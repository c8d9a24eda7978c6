#include "TestMain.h"

#include "formula/ULexer.h"
#include "instruments/uPXControls.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"

#include <QBuffer>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

// The smallest instrument kind: it counts its refreshes and keeps what it showed.
class TTestInstrument : public TPXElement
{
public:
    TTestInstrument(TSheet* sheet, int32_t ioKind, const QString& source) : TPXElement(sheet)
    {
        IoKind = ioKind;
        RefreshByTimer = true;
        SetWidth(60);
        SetHeight(40);
        SetSource(source);
    }
    void Refresh() override
    {
        TPXElement::Refresh();
        ++Refreshes;
        Shown = Value.load();
    }
    void Connected() override { ++ConnectEvents; }
    void Disconnected() override { --ConnectEvents; }

    int Refreshes = 0;
    double Shown = -1;
    int ConnectEvents = 0;
};

// Occurrences of e in the channel's trigger list.
int TriggerCount(TTerminal& t, int channel, const TReceiver* e)
{
    const auto& list = t.Kanal(channel).Triggerlist;
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += list[i] == e;
    return n;
}

// Every channel whose trigger list names e, once per entry.
QList<int> TriggerChannels(TTerminal& t, const TReceiver* e)
{
    QList<int> channels;
    for (int ch = 0; ch < ChannelCount; ++ch)
        for (int k = TriggerCount(t, ch, e); k > 0; --k)
            channels << ch;
    return channels;
}

QList<int> SenderChannels(TTerminal& t, const TReceiver* e)
{
    QList<int> channels;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const auto& list = t.Kanal(ch).Senderlist;
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] == e)
                channels << ch;
    }
    return channels;
}

QColor PixelAt(QWidget& w, int x, int y)
{
    return w.grab().toImage().pixelColor(x, y);
}

} // namespace

class TestPXControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void binding_data();
    void binding();
    void triggerListsHoldEachInstrumentOnce();
    void bindingWhileConnectedChangesNothing();
    void receiving();
    void refreshWalk();
    void deletedInstrumentIsNeverReached();
    void receiveThreadAndRefresh();
    void formulaStateColours_data();
    void formulaStateColours();
    void formulaStateConditions();
    void runVisibility();
    void setters_data();
    void setters();
    void resetRestoresStartValue();
    void attachedInstrument();
    void connectEvents();
    void sharedFileEntries();
    void kindRegistrationOrder();

private:
    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TSheet> Sheet;
};

void TestPXControls::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXControls::init()
{
    Terminal = std::make_unique<TTerminal>();
    SetPXTerminal(Terminal.get());
    Sheet = std::make_unique<TSheet>(nullptr);
    Sheet->resize(400, 300);
    SetShowCompileState(true);
    PXEditHooks() = {};
}

void TestPXControls::cleanup()
{
    PXEditHooks() = {};
    HideFormulaStates();
    Terminal->Disconnect();
    Sheet.reset();
    SetPXTerminal(nullptr);
    Terminal.reset();
    PXEditHooks() = {};
}

void TestPXControls::binding_data()
{
    QTest::addColumn<int>("ioKind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QList<int>>("triggers");
    QTest::addColumn<int>("outChannel");
    QTest::addColumn<bool>("computed");

    const QList<int> none;
    QTest::newRow("number: two channels")
        << 1 << "#3+#4" << true << false << QList<int>{3, 4} << 0 << false;
    QTest::newRow("number: one channel twice")
        << 1 << "#3+#3" << true << false << QList<int>{3} << 0 << false;
    QTest::newRow("number: constant only") << 1 << "2*3" << true << false << none << 0 << false;
    QTest::newRow("number: syntax error") << 1 << "#3+" << false << false << none << 0 << false;
    QTest::newRow("number: empty") << 1 << "" << false << true << none << 0 << false;
    QTest::newRow("text: one channel") << 2 << "#3" << true << false << QList<int>{3} << 0 << false;
    QTest::newRow("text: computed") << 2 << "#3+1" << false << false << none << 0 << false;
    QTest::newRow("text: two channels") << 2 << "#3+#4" << false << false << none << 0 << false;
    QTest::newRow("text: signed channel") << 2 << "-#3" << false << false << none << 0 << false;
    QTest::newRow("output: one channel") << 3 << "#12" << true << false << none << 12 << false;
    QTest::newRow("output: computed") << 3 << "#12+1" << false << false << none << 0 << false;
    QTest::newRow("output: empty") << 3 << "" << false << true << none << 0 << false;
    QTest::newRow("in/out: one channel")
        << 4 << "#5" << true << false << QList<int>{5} << 0 << false;
    QTest::newRow("in/out: computed") << 4 << "#5*2" << true << false << QList<int>{5} << 0 << true;
    QTest::newRow("in/out: signed channel")
        << 4 << "-#5" << true << false << QList<int>{5} << 0 << true;
    QTest::newRow("in/out: invalid") << 4 << "#5*" << false << false << none << 0 << false;
}

void TestPXControls::binding()
{
    QFETCH(int, ioKind);
    QFETCH(QString, source);
    QFETCH(bool, ok);
    QFETCH(bool, empty);
    QFETCH(QList<int>, triggers);
    QFETCH(int, outChannel);
    QFETCH(bool, computed);

    TTestInstrument e(Sheet.get(), ioKind, source);
    BindAll();
    QCOMPARE(e.FormulaOk, ok);
    QCOMPARE(e.FormulaEmpty, empty);
    QCOMPARE(TriggerChannels(*Terminal, &e), triggers);
    QCOMPARE(e.OutChannel, outChannel);
    QCOMPARE(SenderChannels(*Terminal, &e), outChannel ? QList<int>{outChannel} : QList<int>{});
    if (ioKind == ioOut)
        QVERIFY(e.Channels.empty()); // an output is never a dependency
    if (ioKind == ioInOut && ok)
        QCOMPARE(e.Computed, computed);
    if (!ok)
        QVERIFY(e.Program.empty());
}

void TestPXControls::triggerListsHoldEachInstrumentOnce()
{
    TTestInstrument a(Sheet.get(), ioNumberIn, "#3+#4");
    TTestInstrument b(Sheet.get(), ioNumberIn, "#4*#4+#3");
    BindAll();
    BindAll(); // a second pass starts from empty lists
    for (int ch : {3, 4}) {
        const auto& list = Terminal->Kanal(ch).Triggerlist;
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list[0], static_cast<TReceiver*>(&a)); // creation order
        QCOMPARE(list[1], static_cast<TReceiver*>(&b));
    }

    // A changed formula takes effect at the next pass, dropping old channels.
    a.SetSource("#7");
    QCOMPARE(TriggerCount(*Terminal, 3, &a), 1);
    BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &a), QList<int>{7});
}

void TestPXControls::bindingWhileConnectedChangesNothing()
{
    TTestInstrument e(Sheet.get(), ioNumberIn, "#3");
    BindAll();
    e.SetSource("#8");
    Terminal->Connect(); // no ports: connects at once
    QVERIFY(Terminal->IsConnected());
    BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &e), QList<int>{3});
    Terminal->Disconnect();
    BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &e), QList<int>{8});
}

void TestPXControls::receiving()
{
    TTestInstrument sum(Sheet.get(), ioNumberIn, "#3+#4");
    TTestInstrument label(Sheet.get(), ioTextIn, "#3");
    TTestInstrument plain(Sheet.get(), ioInOut, "#5");
    TTestInstrument doubled(Sheet.get(), ioInOut, "#5*2");
    TTestInstrument out(Sheet.get(), ioOut, "#12");
    TTestInstrument broken(Sheet.get(), ioNumberIn, "#3+");
    BindAll();

    // Each arrival re-evaluates with the current values of all channels.
    QVERIFY(Terminal->DecodeFrame("#3F1;", nullptr, true));
    QCOMPARE(sum.Value.load(), 1.0);
    QVERIFY(Terminal->DecodeFrame("#4F2,5;", nullptr, true));
    QCOMPARE(sum.Value.load(), 3.5);
    QVERIFY(sum.IsNumber.load());
    QVERIFY(sum.Changed.load());

    QVERIFY(Terminal->DecodeFrame("#3Shello;", nullptr, true));
    QCOMPARE(label.Text(), std::string("hello"));
    QVERIFY(!label.IsNumber.load());
    QCOMPARE(sum.Value.load(), 3.5); // a text is no number for a number input
    QCOMPARE(label.Value.load(), 0.0);

    QVERIFY(Terminal->DecodeFrame("#5F3;", nullptr, true));
    QCOMPARE(plain.Value.load(), 3.0);
    QCOMPARE(doubled.Value.load(), 6.0);
    QVERIFY(Terminal->DecodeFrame("#5Sabc;", nullptr, true));
    QCOMPARE(plain.Text(), std::string("abc"));
    QVERIFY(!plain.IsNumber.load());
    QCOMPARE(doubled.Text(), std::string());
    QVERIFY(doubled.IsNumber.load());

    // Neither outputs nor invalid formulas listen.
    QVERIFY(!Terminal->DecodeFrame("#12F9;", nullptr, true));
    QCOMPARE(out.Value.load(), 0.0);
    QVERIFY(!out.Changed.load());
    QCOMPARE(broken.Value.load(), 0.0);
    QVERIFY(!broken.Changed.load());
}

void TestPXControls::refreshWalk()
{
    TTestInstrument timed(Sheet.get(), ioNumberIn, "#3");
    TTestInstrument idle(Sheet.get(), ioNumberIn, "#4");
    TTestInstrument untimed(Sheet.get(), ioNumberIn, "#3");
    untimed.RefreshByTimer = false;
    BindAll();
    QCOMPARE(RefreshList(), (std::vector<TPXElement*>{&timed, &idle}));

    TTerminalHooks hooks;
    InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
    Terminal->DecodeFrame("#3F1;", nullptr, true);
    Terminal->DecodeFrame("#3F2;", nullptr, true);
    Terminal->RefreshTick();
    QCOMPARE(timed.Refreshes, 1); // only the last value is drawn
    QCOMPARE(timed.Shown, 2.0);
    QVERIFY(!timed.Changed.load());
    QCOMPARE(idle.Refreshes, 0);     // nothing arrived
    QCOMPARE(untimed.Refreshes, 0);  // not on the refresh list
    QVERIFY(untimed.Changed.load()); // it did receive

    Terminal->RefreshTick();
    QCOMPARE(timed.Refreshes, 1); // unchanged since

    // Instruments added after the pass join at the next one.
    TTestInstrument late(Sheet.get(), ioNumberIn, "#3");
    QCOMPARE(RefreshList().size(), size_t(2));
    BindAll();
    QCOMPARE(RefreshList().size(), size_t(3));
}

void TestPXControls::deletedInstrumentIsNeverReached()
{
    auto* doomed = new TTestInstrument(Sheet.get(), ioNumberIn, "#3");
    TTestInstrument keeper(Sheet.get(), ioNumberIn, "#3");
    BindAll();
    Terminal->DecodeFrame("#3F1;", nullptr, true);
    delete doomed;
    QCOMPARE(Sheet->Instruments, (std::vector<TPXElement*>{&keeper}));
    QCOMPARE(RefreshList(), (std::vector<TPXElement*>{&keeper}));
    QCOMPARE(Terminal->Kanal(3).Triggerlist.Count(), 1);
    RefreshInstruments();
    QVERIFY(Terminal->DecodeFrame("#3F2;", nullptr, true));
    QCOMPARE(keeper.Value.load(), 2.0);
}

void TestPXControls::receiveThreadAndRefresh()
{
    TTestInstrument number(Sheet.get(), ioNumberIn, "#3*2");
    TTestInstrument label(Sheet.get(), ioTextIn, "#4");
    BindAll();
    constexpr int Frames = 2000;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 1; i <= Frames; ++i) {
            const std::string n = "#3F" + std::to_string(i) + ";";
            const std::string t = "#4Sv" + std::to_string(i) + ";";
            Terminal->DecodeFrame(n, nullptr, true);
            Terminal->DecodeFrame(t, nullptr, true);
        }
        done = true;
    });
    // A failed check returns early; the thread is joined on every path.
    auto joiner = [](std::thread* t) {
        t->join();
    };
    std::unique_ptr<std::thread, decltype(joiner)> join(&receiver, joiner);
    // The user-interface side walks as the refresh timer would; bounded by
    // the receiver's fixed number of frames.
    double last = number.Shown;
    for (int walks = 0; !done.load() && walks < 1000000; ++walks) {
        RefreshInstruments();
        QVERIFY(number.Shown >= last); // values only grow
        last = number.Shown;
        const std::string text = label.Text();
        QVERIFY(text.empty() || text.front() == 'v');
    }
    join.reset();
    RefreshInstruments();
    QCOMPARE(number.Shown, 2.0 * Frames);
    QCOMPARE(label.Text(), "v" + std::to_string(Frames));
}

void TestPXControls::formulaStateColours_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("valid") << "#3*2" << QColor(174, 210, 175);
    QTest::newRow("empty") << "" << QColor(192, 192, 192);
    QTest::newRow("invalid") << "#3*" << QColor(211, 173, 173);
}

void TestPXControls::formulaStateColours()
{
    QFETCH(QString, source);
    QFETCH(QColor, colour);

    TTestInstrument e(Sheet.get(), ioNumberIn, source);
    e.SetFrameColor(0x00FF0000); // blue, distinct from every state colour
    e.SetBackColor(0x0000FFFF);  // yellow inside the frame
    BindAll();
    QCOMPARE(PixelAt(e, 30, 20), QColor(255, 255, 0));
    QCOMPARE(PixelAt(e, 2, 2), QColor(0, 0, 255));

    ShowFormulaStates();
    QVERIFY(FormulaStatesShown());
    QCOMPARE(PixelAt(e, 2, 2), colour);
    QCOMPARE(PixelAt(e, 57, 37), colour);
    QCOMPARE(PixelAt(e, 30, 20), QColor(255, 255, 0));

    HideFormulaStates();
    QVERIFY(!FormulaStatesShown());
    QCOMPARE(PixelAt(e, 2, 2), QColor(0, 0, 255));
}

void TestPXControls::formulaStateConditions()
{
    TTestInstrument e(Sheet.get(), ioNumberIn, "#3");
    e.SetFrameWidth(4);
    BindAll();
    const QColor silver(192, 192, 192);
    const QColor green(174, 210, 175);

    SetShowCompileState(false);
    ShowFormulaStates();
    QVERIFY(!FormulaStatesShown());
    QCOMPARE(PixelAt(e, 1, 1), silver);
    SetShowCompileState(true);

    bool editMode = true;
    PXEditHooks().EditModeActive = [&] {
        return editMode;
    };
    ShowFormulaStates();
    QVERIFY(!FormulaStatesShown());
    editMode = false;

    Terminal->Connect();
    ShowFormulaStates();
    QVERIFY(!FormulaStatesShown());
    Terminal->Disconnect();

    ShowFormulaStates();
    QCOMPARE(PixelAt(e, 1, 1), green);
    QCOMPARE(PixelAt(e, 4, 4), QColor(255, 255, 255)); // the 4-px band ends here

    // Connecting turns the display off through the channel table's hook.
    TTerminalHooks hooks;
    InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
    Terminal->Connect();
    QVERIFY(!FormulaStatesShown());
    QCOMPARE(PixelAt(e, 1, 1), silver);
}

void TestPXControls::runVisibility()
{
    TTestInstrument hidden(Sheet.get(), ioNumberIn, "#3");
    TTestInstrument shown(Sheet.get(), ioNumberIn, "#3");
    hidden.HideInRun = true;
    TAttachedPXElement part(&hidden);
    part.HideInRun = true;

    SetRunVisibility(false);
    QVERIFY(!hidden.isVisibleTo(Sheet.get()));
    QVERIFY(shown.isVisibleTo(Sheet.get()));
    QVERIFY(!part.isHidden()); // attached parts go with their host

    // The formula-state display shows the hidden ones too, and hides them again.
    BindAll();
    ShowFormulaStates();
    QVERIFY(hidden.isVisibleTo(Sheet.get()));
    HideFormulaStates();
    QVERIFY(!hidden.isVisibleTo(Sheet.get()));

    SetRunVisibility(true);
    QVERIFY(hidden.isVisibleTo(Sheet.get()));
}

void TestPXControls::setters_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("width 9500 ignored") << "width" << 9500 << 60;
    QTest::newRow("width 9000 taken") << "width" << 9000 << 9000;
    QTest::newRow("height 9001 ignored") << "height" << 9001 << 40;
    QTest::newRow("height 7") << "height" << 7 << 7;
    QTest::newRow("left 9500 ignored") << "left" << 9500 << 10;
    QTest::newRow("left 120") << "left" << 120 << 120;
    QTest::newRow("top 9500 ignored") << "top" << 9500 << 20;
    QTest::newRow("top 0") << "top" << 0 << 0;
}

void TestPXControls::setters()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(int, expected);

    TTestInstrument e(Sheet.get(), ioNumberIn, "#3");
    e.move(10, 20);
    int follows = 0;
    int rings = 0;
    PXEditHooks().UpdateFrames = [&] {
        ++rings;
    };
    struct TCountingFrame : TEditFrame
    {
        int* Count;
        explicit TCountingFrame(int* c) : Count(c) {}
        void FollowBounds() override { ++*Count; }
        void RaiseImage() override {}
        void LowerImage() override {}
    };
    e.EditFrame = std::make_unique<TCountingFrame>(&follows);

    const QMap<QString, std::function<void()>> set{{"width",
                                                    [&] {
                                                        e.SetWidth(value);
                                                    }},
                                                   {"height",
                                                    [&] {
                                                        e.SetHeight(value);
                                                    }},
                                                   {"left",
                                                    [&] {
                                                        e.SetLeft(value);
                                                    }},
                                                   {"top", [&] {
                                                        e.SetTop(value);
                                                    }}};
    const QMap<QString, std::function<int()>> get{{"width",
                                                   [&] {
                                                       return e.width();
                                                   }},
                                                  {"height",
                                                   [&] {
                                                       return e.height();
                                                   }},
                                                  {"left",
                                                   [&] {
                                                       return e.x();
                                                   }},
                                                  {"top", [&] {
                                                       return e.y();
                                                   }}};
    set[property]();
    QCOMPARE(get[property](), expected);
    const bool taken = value <= MaxBoundsValue;
    QCOMPARE(follows, taken ? 1 : 0);
    QCOMPARE(rings, taken ? 1 : 0);
    // The frame shape always fills the instrument.
    QCOMPARE(e.Frame->geometry(), e.rect());
}

void TestPXControls::resetRestoresStartValue()
{
    TTestInstrument a(Sheet.get(), ioNumberIn, "#3");
    TSheet other(nullptr);
    TTestInstrument b(&other, ioNumberIn, "#3");
    a.SetInitValue(5);
    QCOMPARE(a.Value.load(), 5.0);
    a.SetValue(7);
    b.SetValue(8);

    ResetAllValues(); // every instrument of every sheet
    QCOMPARE(a.Value.load(), 5.0);
    QCOMPARE(a.Shown, 5.0);
    QVERIFY(!a.Changed.load());
    QCOMPARE(b.Value.load(), 0.0);
    QCOMPARE(b.Shown, 0.0);
}

void TestPXControls::attachedInstrument()
{
    auto* host = new TTestInstrument(Sheet.get(), ioNumberIn, "#3");
    auto* part = new TAttachedPXElement(host);
    QPointer<TAttachedPXElement> guard(part);
    QVERIFY(part->IsAttached);
    QCOMPARE(part->parentWidget(), static_cast<QWidget*>(host));
    QCOMPARE(Sheet->Instruments, (std::vector<TPXElement*>{host, part}));

    part->IoKind = ioOut;
    part->SetSource("#12");
    QList<double> numbers;
    part->OnNumber = [&](TAttachedPXElement& a) {
        numbers << a.Value.load();
    };
    QStringList texts;
    part->OnText = [&](TAttachedPXElement& a) {
        texts << QString::fromStdString(a.Text());
    };
    BindAll();
    QCOMPARE(part->OutChannel, 12);

    part->SetValue(4.5);
    part->SetText("x");
    QCOMPARE(numbers, QList<double>{4.5});
    QCOMPARE(texts, QStringList{"x"});

    // Its frame keeps its own colour while the states are shown.
    part->SetFrameColor(0x00FF0000);
    ShowFormulaStates();
    QCOMPARE(part->Frame->PenColor, TColor(0x00FF0000));
    QCOMPARE(host->Frame->PenColor, FormulaOkColor);
    HideFormulaStates();

    // The sheet clears the host, and the part goes with it.
    Sheet->ClearInstruments();
    QVERIFY(guard.isNull());
    QVERIFY(Sheet->Instruments.empty());
}

void TestPXControls::connectEvents()
{
    TTestInstrument wants(Sheet.get(), ioNumberIn, "#3");
    TTestInstrument ignores(Sheet.get(), ioNumberIn, "#3");
    wants.WantsConnectEvents = true;
    TTerminalHooks hooks;
    InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
    Terminal->Connect();
    QCOMPARE(wants.ConnectEvents, 1);
    QCOMPARE(ignores.ConnectEvents, 0);
    Terminal->Disconnect();
    QCOMPARE(wants.ConnectEvents, 0);
}

void TestPXControls::sharedFileEntries()
{
    TFileLoad loader;
    auto& set = loader.CreateSet<TPXElement>(
        "PXTEST", [this] { return new TTestInstrument(Sheet.get(), ioNumberIn, QString()); });
    PXEntries::Name(set);
    PXEntries::Source(set);
    PXEntries::Position(set);
    PXEntries::Size(set);
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    PXEntries::InitValue(set, "startValue");

    TTestInstrument original(Sheet.get(), ioNumberIn, "#5+1");
    original.SetName("Tank \"A\" level");
    original.setGeometry(40, 16, 120, 60);
    original.SetBackColor(0x8000000F);
    original.SetFrameColor(0x00808080);
    original.SetFrameWidth(1);
    original.SetInitValue(0.1);
    loader.OnWriteProject = [&](TFLWriter& w) {
        w.Write(&set, static_cast<TPXElement&>(original));
    };
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    QVERIFY(loader.SaveToDevice(file));
    const QByteArray text = file.data();
    QVERIFY2(text.contains("position x=40 y=16\nsize x=120 y=60\n"), text.constData());

    // The same text read back, with an oversized width that must be ignored.
    QByteArray changed = text;
    changed.replace("size x=120 y=60", "size x=9500 y=60");
    QBuffer in(&changed);
    in.open(QIODevice::ReadOnly);
    loader.LoadFromDevice(in);
    QCOMPARE(Sheet->Instruments.size(), size_t(2));
    auto& copy = static_cast<TTestInstrument&>(*Sheet->Instruments.back());
    QCOMPARE(copy.Name(), original.Name());
    QCOMPARE(copy.Source(), QString("#5+1"));
    QCOMPARE(copy.pos(), QPoint(40, 16));
    QCOMPARE(copy.height(), 60);
    QCOMPARE(copy.width(), 60); // the kind's default width stays
    QCOMPARE(copy.GetBackColor(), TColor(0x8000000F));
    QCOMPARE(copy.FrameColor, TColor(0x00808080));
    QCOMPARE(copy.FrameWidth, 1);
    QCOMPARE(copy.InitValue, 0.1);
    delete &copy;
}

void TestPXControls::kindRegistrationOrder()
{
    QStringList calls;
    std::vector<TPXKind> saved = PXKinds();
    // Registered in reverse; built in the fixed start-up order.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        const QString tag = it->ClassTag;
        QVERIFY(RegisterPXKind(
            it->SetName, [&calls, tag] { calls << "L:" + tag; },
            [&calls, tag] { calls << "F:" + tag; }));
    }
    QVERIFY(!RegisterPXKind("PXNOSUCHKIND", {}, {}));
    BuildPXKinds();
    BuildPXListings();
    PXKinds() = saved;

    const QStringList order{"PXAnalogDisp",  "PXNumericDisp", "PXTimeChart", "PXXYChart",
                            "PXRemoteLabel", "PXStringSend",  "PXButton",    "PXLED",
                            "PXFileRec",     "PXPicture",     "PXSwitch",    "PXInOut",
                            "PXBarGraph",    "PXNumericOut"};
    // Start-up makes the file sets only; the listings follow on demand.
    QStringList expected;
    for (const QString& tag : order)
        expected << "F:" + tag;
    for (const QString& tag : order)
        expected << "L:" + tag;
    QCOMPARE(calls, expected);
    // The file sets come in the order of the project's set registry.
    for (size_t i = 0; i < saved.size(); ++i)
        QCOMPARE(std::string_view(saved[i].SetName), ProjectSetNames[i + 4]);
}

PLEXATO_TEST_CLASS(TestPXControls)
#include "tst_uPXControls.moc"
