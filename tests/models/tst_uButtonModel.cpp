// The push button's model without a display: the four modes and what each
// action sends through the channel table, the caption, the mode-dependent
// file keys.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uButtonModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

using B = TButtonModel;

// What an action gave: the indicator's kind, or "-" when nothing was sent.
QString Outcome(std::optional<TPXModel::TSendResult> result)
{
    // Maps the optional send result to its integer value, or "-" when nothing was sent; the tests
    // expect "2" in every row without a connection and "3" where a connection exists but nothing
    // reaches the port.
    return result ? QString::number(int(*result)) : QStringLiteral("-");
}

} // namespace

// Inherits TSendStage privately for its Project, Terminal and Port and for NewBound; init and
// cleanup bracket every test function with Start and Stop.
class TestButtonModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void modeIsClamped_data();
    void modeIsClamped();
    void caption_data();
    void caption();
    void actionsSend_data();
    void actionsSend();
    void notConnected_data();
    void notConnected();
    void heldSignalIsSwitchedOffAfterAModeChange();
    void modeDecidesTheFreeKeys_data();
    void modeDecidesTheFreeKeys();
    void pasteCopiesEveryValue();

private:
    // A button on the first sheet with its formula bound.
    B& NewButton(const QString& source);
    // Runs actions ("click", "press", "end") and gives their outcomes.
    static QString Run(B& b, const QString& actions);
};

void TestButtonModel::init()
{
    // QtTest calls init before each test function, so each one starts with a fresh project,
    // terminal and port.
    Start();
}

void TestButtonModel::cleanup()
{
    // Runs after each test function, so frames recorded by one test never show up in the next.
    Stop();
}

B& TestButtonModel::NewButton(const QString& source)
{
    // Creates the button by its class tag on the first sheet and binds the given formula, so the
    // tests can send through the channel table.
    return NewBound<B>(*Project, "PXButton", source);
}

QString TestButtonModel::Run(B& b, const QString& actions)
{
    QStringList outcomes;
    // Qt::SkipEmptyParts ignores doubled blanks in the action string, and an unknown word comes
    // back as "<word>", so a typo in the test data shows up in the failing comparison.
    for (const QString& action : actions.split(' ', Qt::SkipEmptyParts)) {
        if (action == "click")
            outcomes << Outcome(b.Click());
        else if (action == "press")
            outcomes << Outcome(b.Press());
        else if (action == "end")
            outcomes << Outcome(b.EndPress());
        else
            outcomes << "<" + action + ">";
    }
    // Joined with single blanks; for example, "press end click" in standard mode gives "- - 1".
    return outcomes.join(' ');
}

void TestButtonModel::defaults()
{
    // Created by the upper-case name, while ClassTag holds "PXButton"; the file set checked at the
    // end is named "PXBUTTON".
    auto* b = dynamic_cast<B*>(Project->NewInstrument("PXBUTTON"));
    QVERIFY(b);
    QCOMPARE(b->TypeCode, int32_t(tcButton));
    QCOMPARE(b->ClassTag, std::string("PXButton"));
    QCOMPARE(b->IoKind, int32_t(ioOut));
    QVERIFY(!b->RefreshByTimer);
    QCOMPARE(b->Width(), 100);
    QCOMPARE(b->Height(), 50);
    QCOMPARE(b->GetBackColor(), TColor(0x00707070));
    QCOMPARE(b->Mode(), int32_t(B::ModeStandard));
    QVERIFY(b->FreeText().isEmpty());
    QCOMPARE(b->FreeNumber(), 0.0);
    QVERIFY(!b->ShowName() && !b->ShowSource());
    // A new button has a pending caption; the caption test shows that SetName clears it.
    QVERIFY(b->CaptionPending());
    QVERIFY(!b->Held());
    QCOMPARE(b->FileSet, Project->KindSet("PXButton"));
    QCOMPARE(b->FileSet->Name, std::string("PXBUTTON"));
}

// SetMode clamps into 0..3: -1 is stored as 0, and both 4 and 99 are stored as 3.
void TestButtonModel::modeIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("-1 stores 0") << -1 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("4 stores 3") << 4 << 3;
    QTest::newRow("99 stores 3") << 99 << 3;
}

void TestButtonModel::modeIsClamped()
{
    QFETCH(int, given);
    B b;
    TAspectLog log;
    // The log records every aspect the button reports; the expected log holds Kind exactly once,
    // also for the rows where the value was clamped.
    b.SetView(&log);
    b.SetMode(given);
    QTEST(b.Mode(), "stored");
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Kind});
    // Detaches the view, because the log was declared after b and is destroyed before it.
    b.SetView(nullptr);
}

void TestButtonModel::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    // With both shown, the caption is the name, a blank, "=>" and the formula; with only the
    // formula shown there is no blank.
    QTest::newRow("both") << "Motor"
                          << "#5" << true << true << "Motor =>#5";
    QTest::newRow("name") << "Motor"
                          << "#5" << true << false << "Motor";
    QTest::newRow("formula") << "Motor"
                             << "#5" << false << true << "=>#5";
    QTest::newRow("neither: empty") << "Motor"
                                    << "#5" << false << false << "";
    QTest::newRow("ampersand is kept") << "Auf & Ab"
                                       << "#5" << true << false << "Auf & Ab";
}

void TestButtonModel::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    B b;
    b.SetName(name);
    // Setting the name ends the pending state even before a formula is bound.
    QVERIFY(!b.CaptionPending());
    b.SetSource(source);
    b.SetShowName(showName);
    b.SetShowSource(showSource);
    QTEST(b.CaptionText(), "caption");
}

void TestButtonModel::actionsSend_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<QStringList>("frames");

    // Keeps each row to one call; the order of the arguments matches the columns declared above.
    const auto row = [](const char* name, int mode, const char* source, const QString& text,
                        double number, const char* actions, const char* outcomes,
                        const QStringList& frames) {
        QTest::newRow(name) << mode << source << text << number << actions << outcomes << frames;
    };
    // Frames have the form "#", channel, a letter, a value and ";": F carries a number and S
    // carries text. In standard mode only a click sends, and it always sends F1.
    row("standard: a click sends F1", 0, "#5", "", 0, "click", "1", {"#5F1;"});
    row("standard: presses send nothing", 0, "#5", "", 0, "press end click", "- - 1", {"#5F1;"});
    // In on/off mode a press sends F1 and holds, the end sends F0, and a click sends nothing.
    row("on/off: down F1, up F0", 1, "#5", "", 0, "press end click", "1 1 -", {"#5F1;", "#5F0;"});
    // A second press while held, or a second end, sends nothing and yields "-".
    row("on/off: holding sends nothing more", 1, "#5", "", 0, "press press end end", "1 - 1 -",
        {"#5F1;", "#5F0;"});
    row("on/off: a second press", 1, "#12", "", 0, "press end press end", "1 1 1 1",
        {"#12F1;", "#12F0;", "#12F1;", "#12F0;"});
    row("free text", 2, "#5", "Hallo", 0, "click", "1", {"#5SHallo;"});
    row("free text with frame signs goes as typed", 2, "#5", "a#b;c", 0, "click", "1",
        {"#5Sa#b;c;"});
    row("empty free text", 2, "#5", "", 0, "click", "1", {"#5S;"});
    row("free text: presses send nothing", 2, "#5", "x", 0, "press end", "- -", {});
    // "#5S", then 251 characters, then ";" makes 255 bytes, which is sent; with 252 characters the
    // frame would be 256 bytes, so it is refused with 3.
    row("free text filling a frame", 2, "#5", QString(251, 'x'), 0, "click", "1",
        {"#5S" + QString(251, 'x') + ";"});
    row("free text one byte over a frame", 2, "#5", QString(252, 'x'), 0, "click", "3", {});
    // 126 characters, but 252 bytes on the wire.
    row("free text counted in bytes", 2, "#5", QString(126, QChar(0xE4)), 0, "click", "3", {});
    // Numbers use "." as the decimal mark and an upper-case E without a plus sign, as in 1E20; NaN
    // is refused.
    row("free number", 3, "#5", "", -0.25, "click", "1", {"#5F-0.25;"});
    row("free number with a point", 3, "#5", "", 12.5, "click", "1", {"#5F12.5;"});
    row("free number large", 3, "#5", "", 1e20, "click", "1", {"#5F1E20;"});
    row("free number not a number", 3, "#5", "", std::numeric_limits<double>::quiet_NaN(), "click",
        "3", {});
    // A formula that is more than a plain channel has nothing to send to; an empty formula refuses
    // every action.
    row("computed output", 0, "#5+1", "", 0, "click", "3", {});
    row("no output formula", 1, "", "", 0, "press end", "3 3", {});
}

void TestButtonModel::actionsSend()
{
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(QString, actions);
    QFETCH(QStringList, frames);

    B& b = NewButton(source);
    b.SetMode(mode);
    b.SetFreeText(text);
    b.SetFreeNumber(number);
    // The port records each frame in Sent only once the terminal is connected; every row expects a
    // connection to come up.
    Terminal->Connect();
    QVERIFY(Terminal->IsConnected());
    QTEST(Run(b, actions), "outcomes");
    QCOMPARE(Port->Sent, frames);
    // Every row ends unheld; each on/off row closes its press with an end.
    QVERIFY(!b.Held());
}

void TestButtonModel::notConnected_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("outcomes");
    // Without a connection, every mode yields 2 for each action and no frame reaches the port.
    QTest::newRow("standard") << 0 << "click"
                              << "2";
    QTest::newRow("on/off") << 1 << "press end"
                            << "2 2";
    QTest::newRow("free text") << 2 << "click"
                               << "2";
    QTest::newRow("free number") << 3 << "click"
                                 << "2";
}

void TestButtonModel::notConnected()
{
    QFETCH(int, mode);
    QFETCH(QString, actions);
    B& b = NewButton("#5");
    b.SetMode(mode);
    b.SetFreeText("Hallo");
    QTEST(Run(b, actions), "outcomes");
    QVERIFY(Port->Sent.isEmpty());
    // On no sheet there is no channel table either.
    B loose;
    loose.SetMode(mode);
    QTEST(Run(loose, actions), "outcomes");
}

// A press that began in on/off mode ends with F0 even when the mode changed
// meanwhile (a load, an edit): the device is not left on.
void TestButtonModel::heldSignalIsSwitchedOffAfterAModeChange()
{
    B& b = NewButton("#5");
    // The press begins in on/off mode, which is what sets Held.
    b.SetMode(B::ModeOnOff);
    Terminal->Connect();
    QCOMPARE(Outcome(b.Press()), QString("1"));
    QVERIFY(b.Held());
    b.SetMode(B::ModeStandard);
    // The pending end still sends F0 even though the mode is now standard; the second end finds
    // nothing held and yields "-".
    QCOMPARE(Outcome(b.EndPress()), QString("1"));
    QCOMPARE(Outcome(b.EndPress()), QString("-"));
    QCOMPARE(Port->Sent, (QStringList{"#5F1;", "#5F0;"}));
}

void TestButtonModel::modeDecidesTheFreeKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<QStringList>("freeKeys");
    QTest::newRow("standard") << 0 << "standard" << QStringList{};
    QTest::newRow("on/off") << 1 << "doubleNotify" << QStringList{};
    QTest::newRow("free text") << 2 << "freeText" << QStringList{"freeText"};
    QTest::newRow("free number") << 3 << "freeNumber" << QStringList{"freeNumber"};
}

// Each button writes the free key of its own mode; the file reads back.
void TestButtonModel::modeDecidesTheFreeKeys()
{
    QFETCH(int, mode);
    QFETCH(QString, modeText);
    QFETCH(QStringList, freeKeys);
    // A button before it in the other free mode must not decide its keys.
    B& before = NewButton("#1");
    before.SetMode(mode == B::ModeFreeText ? B::ModeFreeNumber : B::ModeFreeText);
    B& b = NewButton("#9");
    b.SetName("Los");
    b.SetShowName(true);
    b.SetShowSource(true);
    b.SetLeft(12);
    b.SetTop(34);
    b.SetWidth(120);
    b.SetHeight(40);
    b.SetMode(mode);
    // The blank and the ";" must survive saving and loading, as checked below.
    b.SetFreeText("Hallo; Welt");
    b.SetFreeNumber(-2.5);
    TFontSpec font = b.Font();
    font.Size = 12;
    font.Bold = true;
    b.SetFont(font);
    b.SetFrameColor(0x00000080);
    b.SetFrameWidth(2);

    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(file));
    file.close();
    // Fixed keys come first, then the free key of the mode (if there is one), then the font and
    // frame keys.
    const QStringList keys =
        QStringList{"denom", "source", "showDenom", "showSource", "position", "size", "mode"} +
        freeKeys + QStringList{"font", "frameColor", "framewidth"};
    // Both buttons produce a PXBUTTON block, and the test takes the second block as b's.
    const QList<QStringList> blocks = KeyBlocks(file.data(), "PXBUTTON");
    QCOMPARE(blocks.size(), qsizetype(2));
    QCOMPARE(blocks[1], keys);
    QVERIFY(file.data().contains("\nmode " + modeText.toUtf8() + "\n"));

    // A separate project with its own loader reads the buffer, which was reopened for reading
    // after the save.
    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    QCOMPARE(loaded.size(), size_t(2));
    auto* copy = dynamic_cast<B*>(loaded.back());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Los"));
    QCOMPARE(copy->Source(), QString("#9"));
    QVERIFY(copy->ShowName() && copy->ShowSource());
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
             QRect(12, 34, 120, 40));
    QCOMPARE(copy->Mode(), mode);
    // The free value of the other mode is not written, so it loads as empty text or 0.
    QCOMPARE(copy->FreeText(), mode == B::ModeFreeText ? QString("Hallo; Welt") : QString());
    QCOMPARE(copy->FreeNumber(), mode == B::ModeFreeNumber ? -2.5 : 0.0);
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->FrameColor(), TColor(0x00000080));
    QCOMPARE(copy->FrameWidth(), 2);
    // The caption is rebuilt from the loaded name and formula.
    QCOMPARE(copy->CaptionText(), QString("Los =>#9"));
}

void TestButtonModel::pasteCopiesEveryValue()
{
    B& b = NewButton("#7");
    b.SetName("Go");
    b.SetShowName(true);
    b.SetLeft(50);
    b.SetMode(B::ModeFreeNumber);
    // Both free values are copied, whatever the mode writes to a file.
    b.SetFreeText("Text");
    b.SetFreeNumber(3.75);
    TFontSpec font = b.Font();
    font.Italic = true;
    b.SetFont(font);

    // Duplicate returns a separate object; Left reads 0 rather than 50.
    auto* copy = dynamic_cast<B*>(b.Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != &b);
    QCOMPARE(copy->Left(), 0);
    QCOMPARE(copy->Name(), QString("Go"));
    QCOMPARE(copy->Source(), QString("#7"));
    QVERIFY(copy->ShowName());
    QCOMPARE(copy->Mode(), int32_t(B::ModeFreeNumber));
    QCOMPARE(copy->FreeText(), QString("Text"));
    // Both free values are copied, although only the free number would go to a file in this mode.
    QCOMPARE(copy->FreeNumber(), 3.75);
    QCOMPARE(copy->Font(), font);
    // Only the name is shown, because ShowSource was left at its default.
    QCOMPARE(copy->CaptionText(), QString("Go"));
}

PLEXATO_TEST_CLASS(TestButtonModel)
#include "tst_uButtonModel.moc"
