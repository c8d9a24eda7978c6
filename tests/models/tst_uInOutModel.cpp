// The in/out channel's model without a display: what a received number or
// text puts on the wire, what it holds back and counts, the box's lines and
// height, the colour of its formula states, its name in the user interface's
// language and its file block.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uInOutModel.h"
#include "models/uProjectModel.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <string>

namespace {

using I = TInOutModel;

} // namespace

class TestInOutModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void nameFollowsLanguage();
    void forward_data();
    void forward();
    void refusedCountStartsEachSession();
    void resetLeavesTheValue();
    void showName_data();
    void showName();
    void formulaState_data();
    void formulaState();
    void fileBlock();

private:
    I& NewInOut(const QString& in, const QString& out);
};

void TestInOutModel::init()
{
    Start();
}

void TestInOutModel::cleanup()
{
    Stop();
}

// Returns an in/out that is made and given its formulas but not bound; the tests call
// Project->BindAll themselves before frames arrive or formula states are read.
I& TestInOutModel::NewInOut(const QString& in, const QString& out)
{
    // The cast is unchecked; defaults() checks with dynamic_cast that this class tag really yields
    // the in/out model.
    auto& e = *static_cast<I*>(Project->NewInstrument("PXInOut"));
    e.SetSource(in);
    e.SetOutSource(out);
    return e;
}

void TestInOutModel::defaults()
{
    auto* e = dynamic_cast<I*>(Project->NewInstrument("PXInOut"));
    QVERIFY(e);
    QCOMPARE(e->IoKind, int32_t(ioInOut));
    // The output is a part of its own, with its own kind and class tag, attached to the in/out.
    QCOMPARE(e->Output().IoKind, int32_t(ioOut));
    QCOMPARE(e->Output().ClassTag, std::string("PXInOutLineOut"));
    QVERIFY(e->Output().IsAttached);
    QVERIFY(e->HideInRun);
    QVERIFY(e->WantsConnectEvents);
    QVERIFY(e->ShowName());
    QCOMPARE(e->Width(), 120);
    QCOMPARE(e->Height(), 60);
    QCOMPARE(e->FrameWidth(), 4);
    QCOMPARE(e->GetBackColor(), TColor(0x00C0C0C0));
    QCOMPARE(e->Name(), QString("E/A-Kanal"));
}

// Models take the language of their default name from the user interface;
// without a lookup (plexato-cli) the German name stands.
void TestInOutModel::nameFollowsLanguage()
{
    // The lookup answers only the default-name id, with its English text, and gives an empty
    // string for every other id.
    SetPXTextLookup([](const char* id, const char*, const char* english) {
        return QString(id) == "upxinout.siodefname" ? QString(english) : QString();
    });
    // The name is taken when the model is made: this one is made while the lookup is set, and the
    // one made after it is cleared gets the German name.
    const QString english = NewInOut("", "").Name();
    SetPXTextLookup(nullptr);
    QCOMPARE(english, QString("I/O-Channel"));
    QCOMPARE(NewInOut("", "").Name(), QString("E/A-Kanal"));
}

void TestInOutModel::forward_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("refused");

    // The 250 characters are sized to the frame limit; see the last two rows.
    const QByteArray longText(250, 'x');
    // The received 3 goes through "#5*2", and 6 is sent on the single output channel #7.
    QTest::newRow("computed number")
        << "#5*2"
        << "#7" << true << QByteArray("#5F3;") << QStringList{"#7F6;"} << 0;
    QTest::newRow("decimal comma in, point out")
        << "#5"
        << "#7" << true << QByteArray("#5F2,5;") << QStringList{"#7F2.5;"} << 0;
    QTest::newRow("text of a lone channel")
        << "#5"
        << "#7" << true << QByteArray("#5SHallo;") << QStringList{"#7SHallo;"} << 0;
    QTest::newRow("empty text") << "#5"
                                << "#7" << true << QByteArray("#5S;") << QStringList{"#7S;"} << 0;
    QTest::newRow("no text through a computation")
        << "#5+0"
        << "#7" << true << QByteArray("#5SHallo;") << QStringList{} << 0;
    QTest::newRow("disconnected") << "#5*2"
                                  << "#7" << false << QByteArray("#5F3;") << QStringList{} << 0;
    // Channel 0 would be console text on every peer.
    QTest::newRow("no output") << "#5*2"
                               << "" << true << QByteArray("#5F3;") << QStringList{} << 0;
    QTest::newRow("output not one channel")
        << "#5*2"
        << "#7+1" << true << QByteArray("#5F3;") << QStringList{} << 0;
    // #6 receives no frame in this test, and the row expects the result to be held back and
    // counted once instead of sent.
    QTest::newRow("result with no decimal form")
        << "#5/#6"
        << "#7" << true << QByteArray("#5F3;") << QStringList{} << 1;
    // 250 characters fit a frame on #5, not on #700: nothing is cut.
    QTest::newRow("forwarded text too long")
        << "#5"
        << "#700" << true << "#5S" + longText + ";" << QStringList{} << 1;
    // "#70S" + 250 characters + ";" is 255 characters and goes out whole, while the same text on
    // #700 makes 256 and is refused. So the limit lies between these two lengths.
    QTest::newRow("longest text that fits") << "#5"
                                            << "#70" << true << "#5S" + longText + ";"
                                            << QStringList{"#70S" + QString(longText) + ";"} << 0;
}

void TestInOutModel::forward()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(bool, connected);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, sent);
    QFETCH(int, refused);

    // Bind after the formulas are set, so that frames decoded on the terminal reach the in/out.
    I& e = NewInOut(in, out);
    Project->BindAll();
    // Only connected rows may send; the disconnected row still computes its input, as the check at
    // the end shows.
    if (connected)
        Terminal->Connect();
    Terminal->DecodeFrame(received.toStdString(), nullptr, true);
    QCOMPARE(Port->Sent, sent);
    // Each row expects either its frame to be sent or, in the last rows, to be counted here, never
    // both.
    QCOMPARE(e.RefusedFrames(), uint64_t(refused));
    // The input is computed whether or not anything went out.
    if (received.at(2) == 'F' && in == "#5*2")
        QCOMPARE(e.Value.load(), 6.0);
}

void TestInOutModel::refusedCountStartsEachSession()
{
    // The connection's start and end reach the instruments as in the program.
    TTerminalHooks hooks;
    Project->InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
    I& e = NewInOut("#5/#6", "#7");
    Project->BindAll();
    Terminal->Connect();
    // #6 never arrives, so each of these two frames on "#5/#6" is refused, the same as the "no
    // decimal form" row.
    Terminal->DecodeFrame("#5F1;", nullptr, true);
    Terminal->DecodeFrame("#5F2;", nullptr, true);
    Terminal->Disconnect();
    // Still there after the session, for the box to show.
    QCOMPARE(e.RefusedFrames(), uint64_t(2));
    // The count is cleared when the next session starts, not when the last one ends.
    Terminal->Connect();
    QCOMPARE(e.RefusedFrames(), uint64_t(0));
}

void TestInOutModel::resetLeavesTheValue()
{
    I& e = NewInOut("#5*2", "#7");
    Project->BindAll();
    // No Connect here: the input is computed without a connection.
    Terminal->DecodeFrame("#5F3;", nullptr, true);
    // The in/out keeps its computed 6 through the reset, whereas the LED's reset drops its value
    // to 0.
    Project->ResetAllValues();
    QCOMPARE(e.Value.load(), 6.0);
}

void TestInOutModel::showName_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("nameLine");
    // A shown name makes the box 60 high and puts the name on its line; a hidden name makes it 40
    // high with a single space as the line.
    QTest::newRow("on") << true << 60 << "Rechner";
    QTest::newRow("off") << false << 40 << " ";
}

void TestInOutModel::showName()
{
    QFETCH(bool, show);
    QFETCH(int, height);
    QFETCH(QString, nameLine);

    I& e = NewInOut("#5", "#7");
    e.SetName("Rechner");
    // Set to the opposite first, and before the view is attached, so that the next call is a real
    // change and the only one the log sees.
    e.SetShowName(!show);
    TAspectLog log;
    e.SetView(&log);
    e.SetShowName(show);
    QCOMPARE(e.Height(), height);
    QCOMPARE(e.NameText(), nameLine);
    QVERIFY(!log.Aspects.empty());
    // Setting it again changes nothing, not even a user's own height.
    e.SetHeight(75);
    log.Aspects.clear();
    e.SetShowName(show);
    QCOMPARE(e.Height(), 75);
    QVERIFY(log.Aspects.empty());
    e.SetView(nullptr);
}

void TestInOutModel::formulaState_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<TColor>("pen");
    QTest::newRow("both empty") << ""
                                << "" << FormulaEmptyColor;
    QTest::newRow("both valid") << "#5*2"
                                << "#7" << FormulaOkColor;
    QTest::newRow("no output") << "#5*2"
                               << "" << FormulaOkColor;
    QTest::newRow("no input") << ""
                              << "#7" << FormulaInvalidColor;
    QTest::newRow("input invalid") << "#5+"
                                   << "#7" << FormulaInvalidColor;
    QTest::newRow("output not one channel") << "#5"
                                            << "#7*2" << FormulaInvalidColor;
}

void TestInOutModel::formulaState()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(TColor, pen);

    I& e = NewInOut(in, out);
    Project->BindAll();
    Project->ShowFormulaStates();
    QCOMPARE(e.PenColor(), pen);
    // In the state display the output's pen follows its own frame colour, whatever state the
    // in/out shows.
    QCOMPARE(e.Output().PenColor(), e.Output().FrameColor());
    Project->HideFormulaStates();
    // Hiding the states brings back the grey of the default back colour.
    QCOMPARE(e.PenColor(), TColor(0x00C0C0C0));
}

// A new in/out's block: every key, in file order.
void TestInOutModel::fileBlock()
{
    NewInOut("#5*2", "#7");
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(out));
    // The expected order of the keys inside the PXINOUT block, as written for a new in/out.
    const QStringList keys{"denom",    "inSource", "outSource", "showDenom",
                           "position", "size",     "hideInRun"};
    QCOMPARE(KeyBlocks(out.data(), "PXINOUT"), QList<QStringList>{keys});
    // A new in/out is hidden in run, as defaults() shows, and the file keeps that.
    QVERIFY(out.data().contains("hideInRun true"));
    QVERIFY(out.data().contains("outSource \"#7\""));
}

PLEXATO_TEST_CLASS(TestInOutModel)
#include "tst_uInOutModel.moc"
