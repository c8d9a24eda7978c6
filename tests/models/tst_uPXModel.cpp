// The instrument base without a display: the binding pass and its trigger
// and output lists, numbers and texts reaching instruments of every way of
// using a formula, the refresh walk (also against a receive thread), the
// formula-state colours and when they show, run visibility, the shared
// setters and file entries, attached instruments and the kinds' order.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "formula/ULexer.h"
#include "models/uPXModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The smallest instrument kind: it counts its refreshes, keeps what it showed
// and tells when it is gone.
class TTestModel : public TPXModel
{
public:
    TTestModel(int32_t ioKind, const QString& source)
    {
        IoKind = ioKind;
        RefreshByTimer = true;
        SetWidth(60);
        SetHeight(40);
        SetSource(source);
    }
    ~TTestModel() override
    {
        if (Gone)
            ++*Gone;
    }
    void Refresh() override
    {
        TPXModel::Refresh();
        ++Refreshes;
        Shown = Value.load();
    }
    void Connected() override { ++ConnectEvents; }
    void Disconnected() override { --ConnectEvents; }

    int Refreshes = 0;
    double Shown = -1;
    int ConnectEvents = 0;
    int* Gone = nullptr;
};

// A host that carries a second formula in an attached instrument, as the
// output part of a gauge does.
class TTestHost : public TTestModel
{
public:
    TTestHost(int32_t ioKind, const QString& source) : TTestModel(ioKind, source)
    {
        Part = &Attach(std::make_unique<TAttachedPXModel>(*this));
    }
    TAttachedPXModel* Part = nullptr;
};

// Occurrences of e in the channel's trigger list.
int TriggerCount(const TTerminal& t, int channel, const TReceiver* e)
{
    const auto& list = t.Kanal(channel).Triggerlist;
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += list[i] == e;
    return n;
}

// Every channel whose trigger list names e, once per entry.
QList<int> TriggerChannels(const TTerminal& t, const TReceiver* e)
{
    QList<int> channels;
    for (int ch = 0; ch < ChannelCount; ++ch)
        for (int k = TriggerCount(t, ch, e); k > 0; --k)
            channels << ch;
    return channels;
}

QList<int> SenderChannels(const TTerminal& t, const TReceiver* e)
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

} // namespace

class TestPXModel : public QObject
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
    void boundsSetters_data();
    void boundsSetters();
    void textSetters_data();
    void textSetters();
    void colourSetters();
    void resetRestoresStartValue();
    void attachedInstrument();
    void connectEvents();
    void sharedFileEntries();
    void kindRegistrationOrder();

private:
    // A new test instrument on the sheet (the first one by default).
    TTestModel& Add(int32_t ioKind, const QString& source, TSheetModel* sheet = nullptr);
    TSheetModel& FirstSheet() const { return *Project->Sheets().front(); }

    std::unique_ptr<TFileLoad> Files;
    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TProjectModel> Project;
};

TTestModel& TestPXModel::Add(int32_t ioKind, const QString& source, TSheetModel* sheet)
{
    TSheetModel& on = sheet ? *sheet : FirstSheet();
    return static_cast<TTestModel&>(on.Adopt(std::make_unique<TTestModel>(ioKind, source)));
}

void TestPXModel::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXModel::init()
{
    Files = std::make_unique<TFileLoad>();
    Terminal = std::make_unique<TTerminal>();
    Project = std::make_unique<TProjectModel>(*Files);
    Project->SetTerminal(Terminal.get());
    TTerminalHooks hooks;
    Project->InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
}

void TestPXModel::cleanup()
{
    Terminal->Disconnect();
    // The instruments leave the table's lists before the table goes.
    Project.reset();
    Terminal.reset();
    Files.reset();
}

void TestPXModel::binding_data()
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

void TestPXModel::binding()
{
    QFETCH(int, ioKind);
    QFETCH(QString, source);
    QFETCH(bool, ok);
    QFETCH(bool, empty);
    QFETCH(QList<int>, triggers);
    QFETCH(int, outChannel);
    QFETCH(bool, computed);

    TTestModel& e = Add(ioKind, source);
    Project->BindAll();
    QCOMPARE(e.FormulaOk, ok);
    QCOMPARE(e.FormulaEmpty, empty);
    QCOMPARE(TriggerChannels(*Terminal, &e), triggers);
    QCOMPARE(e.OutChannel, outChannel);
    QCOMPARE(SenderChannels(*Terminal, &e), outChannel ? QList<int>{outChannel} : QList<int>{});
    if (ioKind == ioOut)
        QVERIFY(e.Channels().empty()); // an output is never a dependency
    if (ioKind == ioInOut && ok)
        QCOMPARE(e.Computed, computed);
    if (!ok)
        QVERIFY(e.Formula.Program().empty());
}

void TestPXModel::triggerListsHoldEachInstrumentOnce()
{
    // Made first, but its sheet comes second: sheet order counts, not age.
    TSheetModel& second = Project->AddSheet();
    TTestModel& later = Add(ioNumberIn, "#3+#4", &second);
    TTestModel& a = Add(ioNumberIn, "#3+#4");
    TTestModel& b = Add(ioNumberIn, "#4*#4+#3");
    Project->BindAll();
    Project->BindAll(); // a second pass starts from empty lists
    for (int ch : {3, 4}) {
        const auto& list = Terminal->Kanal(ch).Triggerlist;
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list[0], static_cast<TReceiver*>(&a));
        QCOMPARE(list[1], static_cast<TReceiver*>(&b));
        QCOMPARE(list[2], static_cast<TReceiver*>(&later));
    }

    // A changed formula takes effect at the next pass, dropping old channels.
    a.SetSource("#7");
    QCOMPARE(TriggerCount(*Terminal, 3, &a), 1);
    Project->BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &a), QList<int>{7});
}

void TestPXModel::bindingWhileConnectedChangesNothing()
{
    TTestModel& e = Add(ioNumberIn, "#3");
    Project->BindAll();
    e.SetSource("#8");
    Terminal->Connect(); // no ports: connects at once
    QVERIFY(Terminal->IsConnected());
    Project->BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &e), QList<int>{3});
    QVERIFY(e.FormulaOk);
    Terminal->Disconnect();
    Project->BindAll();
    QCOMPARE(TriggerChannels(*Terminal, &e), QList<int>{8});
}

void TestPXModel::receiving()
{
    TTestModel& sum = Add(ioNumberIn, "#3+#4");
    TTestModel& label = Add(ioTextIn, "#3");
    TTestModel& plain = Add(ioInOut, "#5");
    TTestModel& doubled = Add(ioInOut, "#5*2");
    TTestModel& out = Add(ioOut, "#12");
    TTestModel& broken = Add(ioNumberIn, "#3+");
    Project->BindAll();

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
    QCOMPARE(sum.Value.load(), 3.5);   // a text is no number for a number input
    QCOMPARE(label.Value.load(), 0.0); // nor a number a text for a text input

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

void TestPXModel::refreshWalk()
{
    TTestModel& timed = Add(ioNumberIn, "#3");
    TTestModel& idle = Add(ioNumberIn, "#4");
    TTestModel& untimed = Add(ioNumberIn, "#3");
    untimed.RefreshByTimer = false;
    Project->BindAll();
    QCOMPARE(Project->RefreshList(), (std::vector<TPXModel*>{&timed, &idle}));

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

    // Values that came last before the line went down are drawn as it goes.
    Terminal->Connect();
    Terminal->DecodeFrame("#3F5;", nullptr, true);
    Terminal->Disconnect();
    QCOMPARE(timed.Refreshes, 2);
    QCOMPARE(timed.Shown, 5.0);

    // Instruments added after the pass join at the next one.
    TTestModel& late = Add(ioNumberIn, "#3");
    QCOMPARE(Project->RefreshList().size(), size_t(2));
    Project->BindAll();
    QCOMPARE(Project->RefreshList(), (std::vector<TPXModel*>{&timed, &idle, &late}));
}

void TestPXModel::deletedInstrumentIsNeverReached()
{
    int gone = 0;
    TTestModel& doomed = Add(ioNumberIn, "#3");
    doomed.Gone = &gone;
    TTestModel& keeper = Add(ioNumberIn, "#3");
    Project->BindAll();
    Terminal->DecodeFrame("#3F1;", nullptr, true);
    FirstSheet().Remove(&doomed);
    QCOMPARE(gone, 1);
    QCOMPARE(FirstSheet().Instruments(), (std::vector<TPXModel*>{&keeper}));
    QCOMPARE(Project->RefreshList(), (std::vector<TPXModel*>{&keeper}));
    QCOMPARE(Terminal->Kanal(3).Triggerlist.Count(), 1);
    Project->RefreshInstruments();
    QCOMPARE(keeper.Refreshes, 1);
    QVERIFY(Terminal->DecodeFrame("#3F2;", nullptr, true));
    QCOMPARE(keeper.Value.load(), 2.0);
}

// A receive thread decodes while the user-interface side walks the refresh
// list as the refresh timer would. The sanitizer build runs this.
void TestPXModel::receiveThreadAndRefresh()
{
    TTestModel& number = Add(ioNumberIn, "#3*2");
    TTestModel& label = Add(ioTextIn, "#4");
    Project->BindAll();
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
    // Bounded by the receiver's fixed number of frames and by a walk count.
    double last = number.Shown;
    for (int walks = 0; !done.load() && walks < 1000000; ++walks) {
        Project->RefreshInstruments();
        QVERIFY(number.Shown >= last); // values only grow
        last = number.Shown;
        const std::string text = label.Text();
        QVERIFY(text.empty() || text.front() == 'v');
    }
    join.reset();
    Project->RefreshInstruments();
    QCOMPARE(number.Shown, 2.0 * Frames);
    QCOMPARE(label.Text(), "v" + std::to_string(Frames));
}

void TestPXModel::formulaStateColours_data()
{
    QTest::addColumn<int>("ioKind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<TColor>("colour");
    QTest::newRow("valid") << 1 << "#3*2" << TColor(0x00AFD2AE);
    QTest::newRow("empty") << 1 << "" << TColor(0x00C0C0C0);
    QTest::newRow("invalid") << 1 << "#3*" << TColor(0x00ADADD3);
    QTest::newRow("valid output") << 3 << "#12" << TColor(0x00AFD2AE);
    // Well formed, but a text input takes one channel only.
    QTest::newRow("text input of a computation") << 2 << "#3+1" << TColor(0x00ADADD3);
}

void TestPXModel::formulaStateColours()
{
    QFETCH(int, ioKind);
    QFETCH(QString, source);
    QFETCH(TColor, colour);

    TTestModel& e = Add(ioKind, source);
    e.SetFrameColor(0x00FF0000); // blue, distinct from every state colour
    Project->BindAll();
    QCOMPARE(e.PenColor(), TColor(0x00FF0000));
    TAspectLog view;
    e.SetView(&view);
    // The instrument outlives this function; it must not reach the view then.
    const auto unhook = qScopeGuard([&e] { e.SetView(nullptr); });

    Project->ShowFormulaStates();
    QVERIFY(Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), colour);
    QCOMPARE(e.FrameColor(), TColor(0x00FF0000)); // the user's colour is kept
    QCOMPARE(std::count(view.Aspects.begin(), view.Aspects.end(), TPXAspect::Look),
             std::ptrdiff_t(1));

    Project->HideFormulaStates();
    QVERIFY(!Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), TColor(0x00FF0000));
    QCOMPARE(std::count(view.Aspects.begin(), view.Aspects.end(), TPXAspect::Look),
             std::ptrdiff_t(2));
}

void TestPXModel::formulaStateConditions()
{
    TTestModel& e = Add(ioNumberIn, "#3");
    Project->BindAll();

    Project->General.ShowCompileState = false;
    Project->ShowFormulaStates();
    QVERIFY(!Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), clSilver);
    Project->General.ShowCompileState = true;

    bool editMode = true;
    Project->Hooks.EditModeActive = [&] {
        return editMode;
    };
    Project->ShowFormulaStates();
    QVERIFY(!Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), clSilver);
    editMode = false;

    Terminal->Connect();
    Project->ShowFormulaStates();
    QVERIFY(!Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), clSilver);
    Terminal->Disconnect();

    Project->ShowFormulaStates();
    QVERIFY(Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), FormulaOkColor);

    // Connecting turns the display off through the channel table's hook.
    Terminal->Connect();
    QVERIFY(!Project->FormulaStatesShown());
    QCOMPARE(e.PenColor(), clSilver);
}

void TestPXModel::runVisibility()
{
    TTestHost& hidden =
        static_cast<TTestHost&>(FirstSheet().Adopt(std::make_unique<TTestHost>(ioNumberIn, "#3")));
    TTestModel& shown = Add(ioNumberIn, "#3");
    hidden.HideInRun = true;
    hidden.Part->HideInRun = true; // attached parts go with their host
    QStringList calls;
    const std::map<const TPXModel*, QString> names{
        {&hidden, "hidden"}, {&shown, "shown"}, {hidden.Part, "part"}};
    Project->Hooks.SetVisible = [&](TPXModel& e, bool visible) {
        calls << names.at(&e) + (visible ? " on" : " off");
    };

    Project->SetRunVisibility(false);
    QCOMPARE(calls, QStringList{"hidden off"});

    // Hiding states that are not shown changes nothing.
    calls.clear();
    Project->HideFormulaStates();
    QCOMPARE(calls, QStringList());

    // The formula-state display shows the hidden ones too, and hides them again.
    Project->BindAll();
    Project->ShowFormulaStates();
    QCOMPARE(calls, QStringList{"hidden on"});
    Project->HideFormulaStates();
    QCOMPARE(calls, (QStringList{"hidden on", "hidden off"}));

    // Leaving the display for edit mode keeps every instrument visible.
    calls.clear();
    bool editMode = false;
    Project->Hooks.EditModeActive = [&] {
        return editMode;
    };
    Project->ShowFormulaStates();
    editMode = true;
    Project->HideFormulaStates();
    QCOMPARE(calls, (QStringList{"hidden on", "hidden on"}));

    calls.clear();
    Project->SetRunVisibility(true);
    QCOMPARE(calls, QStringList{"hidden on"});
}

// Keyed by the file key the value is saved under ("position x" is the x of
// "position").
void TestPXModel::boundsSetters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("taken");
    QTest::newRow("size x 9500 ignored") << "size x" << 9500 << 60 << false;
    QTest::newRow("size x 9000 taken") << "size x" << 9000 << 9000 << true;
    QTest::newRow("size x negative counts as 0") << "size x" << -5 << 0 << true;
    QTest::newRow("size y 9001 ignored") << "size y" << 9001 << 40 << false;
    QTest::newRow("size y 7") << "size y" << 7 << 7 << true;
    QTest::newRow("size y negative counts as 0") << "size y" << -1 << 0 << true;
    QTest::newRow("position x 9500 ignored") << "position x" << 9500 << 10 << false;
    QTest::newRow("position x 120") << "position x" << 120 << 120 << true;
    QTest::newRow("position x left of the sheet") << "position x" << -30 << -30 << true;
    QTest::newRow("position y 9500 ignored") << "position y" << 9500 << 20 << false;
    QTest::newRow("position y 0") << "position y" << 0 << 0 << true;
    QTest::newRow("framewidth 2") << "framewidth" << 2 << 2 << true;
    QTest::newRow("framewidth 0") << "framewidth" << 0 << 0 << true;
    QTest::newRow("framewidth negative counts as 0") << "framewidth" << -3 << 0 << true;
}

void TestPXModel::boundsSetters()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, expected);
    QFETCH(bool, taken);

    TAspectLog view; // made first, so that it outlives the instrument
    TTestModel e(ioNumberIn, "#3");
    e.SetLeft(10);
    e.SetTop(20);
    e.SetView(&view);

    struct TAccess
    {
        std::function<void(TPXModel&, int32_t)> Set;
        std::function<int32_t(const TPXModel&)> Get;
        TPXAspect Aspect;
    };
    const std::map<QString, TAccess> access{
        {"size x", {&TPXModel::SetWidth, &TPXModel::Width, TPXAspect::Bounds}},
        {"size y", {&TPXModel::SetHeight, &TPXModel::Height, TPXAspect::Bounds}},
        {"position x", {&TPXModel::SetLeft, &TPXModel::Left, TPXAspect::Bounds}},
        {"position y", {&TPXModel::SetTop, &TPXModel::Top, TPXAspect::Bounds}},
        {"framewidth", {&TPXModel::SetFrameWidth, &TPXModel::FrameWidth, TPXAspect::Layout}},
    };
    const TAccess& a = access.at(key);
    a.Set(e, value);
    QCOMPARE(a.Get(e), expected);
    // The view follows every value taken, and hears nothing of one ignored.
    QCOMPARE(view.Aspects, taken ? std::vector<TPXAspect>{a.Aspect} : std::vector<TPXAspect>{});
}

void TestPXModel::textSetters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 halves
    QTest::newRow("denom of 32 kept") << "denom" << QString(32, 'n') << QString(32, 'n');
    QTest::newRow("denom of 40 cut to 32") << "denom" << QString(40, 'n') << QString(32, 'n');
    QTest::newRow("denom never splits a character")
        << "denom" << QString(31, 'n') + smile + "x" << QString(31, 'n');
    QTest::newRow("source of 255 kept") << "source" << QString(255, '1') << QString(255, '1');
    QTest::newRow("source of 300 cut to 255") << "source" << QString(300, '1') << QString(255, '1');
}

void TestPXModel::textSetters()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    TAspectLog view;
    TTestModel e(ioNumberIn, QString());
    e.SetView(&view);
    if (key == "denom") {
        e.SetName(text);
        QCOMPARE(e.Name(), expected);
    } else {
        e.SetSource(text);
        QCOMPARE(e.Source(), expected);
    }
    // Captions show name and formula.
    QCOMPARE(view.Aspects, std::vector<TPXAspect>{TPXAspect::Caption});
}

void TestPXModel::colourSetters()
{
    TAspectLog view;
    TTestModel e(ioNumberIn, "#3");
    QCOMPARE(e.FrameColor(), clSilver);
    QCOMPARE(e.PenColor(), clSilver);
    QCOMPARE(e.GetBackColor(), clWhite);
    QCOMPARE(e.FrameWidth(), 6);
    e.SetView(&view);

    e.SetFrameColor(0x00808080);
    QCOMPARE(e.FrameColor(), TColor(0x00808080));
    QCOMPARE(e.PenColor(), TColor(0x00808080)); // the pen follows the frame colour
    e.SetBackColor(0x0000FFFF);
    QCOMPARE(e.GetBackColor(), TColor(0x0000FFFF));
    QCOMPARE(e.FrameColor(), TColor(0x00808080));
    QCOMPARE(view.Aspects, (std::vector<TPXAspect>{TPXAspect::Look, TPXAspect::Look}));
}

void TestPXModel::resetRestoresStartValue()
{
    TTestModel& a = Add(ioNumberIn, "#3");
    TTestModel& b = Add(ioNumberIn, "#3", &Project->AddSheet());
    a.SetInitValue(5);
    QCOMPARE(a.Value.load(), 5.0);
    a.SetValue(7);
    b.SetValue(8);

    Project->ResetAllValues(); // every instrument of every sheet
    QCOMPARE(a.Value.load(), 5.0);
    QCOMPARE(a.Shown, 5.0);
    QVERIFY(!a.Changed.load());
    QCOMPARE(b.Value.load(), 0.0);
    QCOMPARE(b.Shown, 0.0);
    QVERIFY(!b.Changed.load());
}

void TestPXModel::attachedInstrument()
{
    int gone = 0;
    auto& host =
        static_cast<TTestHost&>(FirstSheet().Adopt(std::make_unique<TTestHost>(ioNumberIn, "#3")));
    host.Gone = &gone;
    TAttachedPXModel& part = *host.Part;
    TAspectLog partView;
    part.SetView(&partView);
    // Should a check fail before the host goes, the part must not reach the
    // view afterwards.
    const auto unhook = qScopeGuard([&] {
        if (!partView.Destroyed)
            part.SetView(nullptr);
    });
    QVERIFY(part.IsAttached);
    QVERIFY(!host.IsAttached);
    QCOMPARE(&part.Host(), static_cast<TPXModel*>(&host));
    QCOMPARE(part.Sheet(), &FirstSheet());
    QCOMPARE(FirstSheet().Instruments(), (std::vector<TPXModel*>{&host, &part}));

    part.IoKind = ioOut;
    part.SetSource("#12");
    QList<double> numbers;
    part.OnNumber = [&](TAttachedPXModel& a) {
        numbers << a.Value.load();
    };
    QStringList texts;
    part.OnText = [&](TAttachedPXModel& a) {
        texts << QString::fromStdString(a.Text());
    };
    Project->BindAll();
    QCOMPARE(part.OutChannel, 12);
    QCOMPARE(SenderChannels(*Terminal, &part), QList<int>{12});

    part.SetValue(4.5);
    part.SetText("x");
    QCOMPARE(numbers, QList<double>{4.5});
    QCOMPARE(texts, QStringList{"x"});

    // As a second input it hears its channel through the binding pass.
    part.IoKind = ioInOut;
    part.SetSource("#6");
    Project->BindAll();
    QVERIFY(Terminal->DecodeFrame("#6F2;", nullptr, true));
    QVERIFY(Terminal->DecodeFrame("#6Sy;", nullptr, true));
    QCOMPARE(numbers, (QList<double>{4.5, 2.0}));
    QCOMPARE(texts, (QStringList{"x", "y"}));

    // Its frame keeps its own colour while the states are shown.
    part.SetFrameColor(0x00FF0000);
    Project->ShowFormulaStates();
    QCOMPARE(part.PenColor(), TColor(0x00FF0000));
    QCOMPARE(host.PenColor(), FormulaOkColor);
    Project->HideFormulaStates();

    // The host owns it: the sheet removes hosts only, and the part goes along.
    FirstSheet().Remove(&part);
    QCOMPARE(FirstSheet().Instruments().size(), size_t(2));
    QVERIFY(!partView.Destroyed);
    FirstSheet().Remove(&host);
    QCOMPARE(gone, 1);
    QVERIFY(partView.Destroyed);
    QVERIFY(FirstSheet().Instruments().empty());
    QVERIFY(Project->RefreshList().empty());
    QCOMPARE(Terminal->Kanal(6).Triggerlist.Count(), 0);
}

void TestPXModel::connectEvents()
{
    TTestModel& wants = Add(ioNumberIn, "#3");
    TTestModel& ignores = Add(ioNumberIn, "#3");
    wants.WantsConnectEvents = true;
    Terminal->Connect();
    QCOMPARE(wants.ConnectEvents, 1);
    QCOMPARE(ignores.ConnectEvents, 0);
    Terminal->Disconnect();
    QCOMPARE(wants.ConnectEvents, 0);
    QCOMPARE(ignores.ConnectEvents, 0);
}

void TestPXModel::sharedFileEntries()
{
    TFileLoad loader;
    auto& set =
        loader.CreateSet<TPXModel>("PXTEST", [this] { return &Add(ioNumberIn, QString()); });
    PXEntries::Name(set);
    PXEntries::Source(set);
    PXEntries::Position(set);
    PXEntries::Size(set);
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    PXEntries::InitValue(set, "startValue");

    TTestModel& original = Add(ioNumberIn, "#5+1");
    original.SetName("Tank \"A\" level");
    original.SetLeft(40);
    original.SetTop(16);
    original.SetWidth(120);
    original.SetHeight(60);
    original.SetBackColor(0x8000000F);
    original.SetFrameColor(0x00808080);
    original.SetFrameWidth(1);
    original.SetInitValue(0.1);
    loader.OnWriteProject = [&](TFLWriter& w) {
        w.Write(&set, static_cast<TPXModel&>(original));
    };
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    QVERIFY(loader.SaveToDevice(file));
    const QByteArray text = file.data();
    QCOMPARE(text, QByteArray("PXTEST\ndenom \"Tank \"A\" level\"\nsource \"#5+1\"\n"
                              "position x=40 y=16\nsize x=120 y=60\nbckGndColor $8000000F\n"
                              "frameColor $00808080\nframewidth 1\nstartValue 0,1\n"));

    // The same text read back, with an oversized width that must be ignored.
    QByteArray changed = text;
    changed.replace("size x=120 y=60", "size x=9500 y=60");
    QBuffer in(&changed);
    in.open(QIODevice::ReadOnly);
    loader.LoadFromDevice(in);
    QCOMPARE(FirstSheet().Instruments().size(), size_t(2));
    auto& copy = static_cast<TTestModel&>(*FirstSheet().Instruments().back());
    QVERIFY(&copy != &original);
    QCOMPARE(copy.Name(), original.Name());
    QCOMPARE(copy.Source(), QString("#5+1"));
    QCOMPARE(copy.Left(), 40);
    QCOMPARE(copy.Top(), 16);
    QCOMPARE(copy.Height(), 60);
    QCOMPARE(copy.Width(), 60); // the kind's default width stays
    QCOMPARE(copy.GetBackColor(), TColor(0x8000000F));
    QCOMPARE(copy.FrameColor(), TColor(0x00808080));
    QCOMPARE(copy.FrameWidth(), 1);
    QCOMPARE(copy.InitValue, 0.1);
    QCOMPARE(copy.Value.load(), 0.1);
}

void TestPXModel::kindRegistrationOrder()
{
    QStringList kinds;
    for (const TPXKind& kind : PXKinds())
        kinds << QStringLiteral("%1 %2 %3").arg(kind.ClassTag, kind.SetName).arg(kind.TypeCode);
    const QStringList expected{"PXAnalogDisp PXANALOGDISP 1",   "PXNumericDisp PXNUMERICDISP 2",
                               "PXTimeChart PXTIMECHART 3",     "PXXYChart PXXYCHART 4",
                               "PXRemoteLabel PXREMOTELABEL 5", "PXStringSend PXSTRINGSEND 6",
                               "PXButton PXBUTTON 8",           "PXLed PXLED 9",
                               "PXFileRec PXFILEREC 10",        "PXPicture PXPICTURE 11",
                               "PXSwitch PXSWITCH 7",           "PXInOut PXINOUT 0",
                               "PXBarGraph PXBarGraph 13",      "PXNumericOut PXNUMERICOUT 14"};
    QCOMPARE(kinds, expected);

    // The project registers its sets in the file's start-up order; a kind
    // not built yet has no set.
    QStringList registered;
    for (const auto& set : Files->SetList())
        registered << QString::fromStdString(set->Name);
    QStringList startUp;
    for (std::string_view name : ProjectSetNames) {
        const TPXKind* kind = FindPXKind(name);
        if (!kind || kind->DescribeSet)
            startUp << QString::fromUtf8(name.data(), qsizetype(name.size()));
    }
    QCOMPARE(registered, startUp);
    QVERIFY(startUp.contains("PXNUMERICDISP"));

    // Each kind is found by class tag and by set name; a built one makes
    // instruments of its code on its set.
    QVERIFY(!FindPXKind("PXNOSUCHKIND"));
    for (const TPXKind& kind : PXKinds()) {
        QCOMPARE(FindPXKind(kind.ClassTag), &kind);
        QCOMPARE(FindPXKind(kind.SetName), &kind);
        TPXModel* e = Project->NewInstrument(kind.SetName);
        QCOMPARE(e != nullptr, bool(kind.MakeModel));
        if (!e)
            continue;
        QCOMPARE(e->TypeCode, kind.TypeCode);
        QCOMPARE(e->ClassTag, std::string(kind.ClassTag));
        QVERIFY(e->FileSet);
        QCOMPARE(static_cast<TFLSet*>(e->FileSet), Files->FindSet(kind.SetName));
    }
}

PLEXATO_TEST_CLASS(TestPXModel)
#include "tst_uPXModel.moc"
