// The LED's model without a display: the colour a value selects, the count
// of light colours with its clamping and its numbered file keys, the caption,
// values fed by a receive thread while colours are edited.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "formula/ULexer.h"
#include "models/uLedModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using L = TLedModel;

// The keys an LED with `qty` light colours writes.
QStringList LedKeys(int qty)
{
    // Every LED block starts with these keys. ledOff holds colour index 0 and ledColorN holds
    // index N, as fileSetRoundTrip reads back.
    QStringList keys{"denom",    "source", "showDenom", "showSource",
                     "position", "size",   "colorQty",  "ledOff"};
    for (int n = 1; n <= qty; ++n)
        keys << QStringLiteral("ledColor%1").arg(n);
    // The tail comes after the colour keys, whatever the count.
    keys << "font"
         << "frameColor"
         << "framewidth";
    return keys;
}

} // namespace

// Registers TPXAspect with Qt's meta-type system, so that vectors of it can fill a QTest data
// column in settersTellTheView_data.
Q_DECLARE_METATYPE(TPXAspect)

class TestLedModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void colorQtyIsClamped_data();
    void colorQtyIsClamped();
    void valueSelectsColor_data();
    void valueSelectsColor();
    void receivedValueSelectsColor_data();
    void receivedValueSelectsColor();
    void colorEditShowsAtOnce();
    void settersTellTheView_data();
    void settersTellTheView();
    void caption_data();
    void caption();
    void resetShowsTheDarkColor();
    void colorKeysFollowTheCount();
    void fileSetRoundTrip();
    void loadAppliesEveryColorKey();
    void pasteCopiesEveryValue();
    void receiveThreadMeetsColorEdits();

private:
    // An LED on the first sheet with its formula bound.
    L& NewLed(const QString& source);
    QByteArray Saved() const;

    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TFileLoad> Files;
    std::unique_ptr<TProjectModel> Project;
};

void TestLedModel::initTestCase()
{
    // Runs once for the class, before any LED formula is parsed.
    InitOperators();
    InitFunctions();
}

void TestLedModel::init()
{
    // Every test gets a fresh terminal, loader and project, with the project set on the terminal
    // so that bound formulas read its channels.
    Terminal = std::make_unique<TTerminal>();
    Files = std::make_unique<TFileLoad>();
    Project = std::make_unique<TProjectModel>(*Files);
    Project->SetTerminal(Terminal.get());
}

void TestLedModel::cleanup()
{
    // The instruments leave the channel table before it goes.
    Project.reset();
    // The project was built on *Files, so the loader goes only after the project.
    Files.reset();
    Terminal.reset();
}

L& TestLedModel::NewLed(const QString& source)
{
    return NewBound<L>(*Project, "PXLed", source);
}

QByteArray TestLedModel::Saved() const
{
    return SavedProject(*Project);
}

void TestLedModel::defaults()
{
    // Made from the capitalised block name: the model still reports the class tag PXLed, and its
    // file set is the PXLed one, named PXLED.
    auto* led = dynamic_cast<L*>(Project->NewInstrument("PXLED"));
    QVERIFY(led);
    QCOMPARE(led->TypeCode, int32_t(tcLED));
    QCOMPARE(led->ClassTag, std::string("PXLed"));
    QCOMPARE(led->IoKind, int32_t(ioNumberIn));
    QVERIFY(led->RefreshByTimer);
    QCOMPARE(led->Width(), 50);
    QCOMPARE(led->Height(), 50);
    QCOMPARE(led->FrameWidth(), 6);
    QCOMPARE(led->FrameColor(), clSilver);
    QCOMPARE(led->ColorQty(), 1);
    // Eleven defaults for indexes 0 to MaxColors, so MaxColors is 10. Index 0, 0x00001122, is the
    // dark colour.
    const std::vector<TColor> colors{0x00001122, 0x0007F113, 0x000000FF, 0x0000FFFF,
                                     0x000080FF, 0x00FF5413, 0x008000FF, 0x00FFFF00,
                                     0x00008080, 0x00008000, 0x00F5F5F5};
    for (int i = 0; i <= L::MaxColors; ++i)
        QCOMPARE(led->LedColor(i), colors[size_t(i)]);
    // A new LED shows its dark colour on the face.
    QCOMPARE(led->ShownIndex(), 0);
    QCOMPARE(led->GetBackColor(), TColor(0x00001122));
    QVERIFY(!led->ShowName() && !led->ShowSource());
    QVERIFY(led->CaptionText().isEmpty());
    QCOMPARE(led->Font().Color, TColor(0x00808080));
    QCOMPARE(led->FileSet, Project->KindSet("PXLed"));
    QCOMPARE(led->FileSet->Name, std::string("PXLED"));
}

void TestLedModel::colorQtyIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    // Counts are clamped to 1..10 when set; 0 and negatives give 1, anything above 10 gives 10.
    QTest::newRow("0 stores 1") << 0 << 1;
    QTest::newRow("negative stores 1") << -5 << 1;
    QTest::newRow("3 stays") << 3 << 3;
    QTest::newRow("10 stays") << 10 << 10;
    QTest::newRow("12 stores 10") << 12 << 10;
}

void TestLedModel::colorQtyIsClamped()
{
    QFETCH(int, given);
    L led;
    led.SetColorQty(given);
    QTEST(led.ColorQty(), "stored");
}

void TestLedModel::valueSelectsColor_data()
{
    QTest::addColumn<int>("qty");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The index is the smallest n with value <= n, clamped to 0..qty. For qty 3: 1.5 selects 2,
    // 2.5 selects 3, and -2 stays 0.
    QTest::newRow("3: -2") << 3 << -2.0 << 0;
    QTest::newRow("3: 0") << 3 << 0.0 << 0;
    QTest::newRow("3: 0.2") << 3 << 0.2 << 1;
    QTest::newRow("3: 1") << 3 << 1.0 << 1;
    QTest::newRow("3: 1.5") << 3 << 1.5 << 2;
    QTest::newRow("3: 2") << 3 << 2.0 << 2;
    // Values a hair above a whole number still count as that number. 2.0000001 stays at 2, while
    // "1: 0.000002" moves to 1, so the allowance lies between 1e-7 and 2e-6.
    QTest::newRow("3: 2.0000001 still 2") << 3 << 2.0000001 << 2;
    QTest::newRow("3: 2.5") << 3 << 2.5 << 3;
    QTest::newRow("3: 100") << 3 << 100.0 << 3;
    // Not-a-number selects the highest light colour of the count, like a value above it.
    QTest::newRow("3: not a number") << 3 << nan << 3;
    QTest::newRow("1: 0.000002") << 1 << 0.000002 << 1;
    QTest::newRow("1: 0") << 1 << 0.0 << 0;
    QTest::newRow("1: -1") << 1 << -1.0 << 0;
    QTest::newRow("10: 9.5") << 10 << 9.5 << 10;
    // Infinities clamp like any other value: +inf gives the count, here 10, and -inf gives 0.
    QTest::newRow("10: endless") << 10 << inf << 10;
    QTest::newRow("10: minus endless") << 10 << -inf << 0;
}

void TestLedModel::valueSelectsColor()
{
    QFETCH(int, qty);
    QFETCH(double, value);
    QFETCH(int, index);
    L led;
    led.SetColorQty(qty);
    led.SetValue(value);
    QCOMPARE(led.ShownIndex(), index);
    // The shown colour and the face's back colour both follow the selected index.
    QCOMPARE(led.ShownColor(), L::DefaultColors[size_t(index)]);
    QCOMPARE(led.GetBackColor(), L::DefaultColors[size_t(index)]);
}

// The value comes as a frame through the channel table and the formula.
void TestLedModel::receivedValueSelectsColor_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("index");
    QTest::newRow("a lone channel") << "#5"
                                    << "#5F2;" << 2;
    // "1,5" is read as 1.5, and the smallest whole number not below it is 2.
    QTest::newRow("decimal comma rounds up") << "#5"
                                             << "#5F1,5;" << 2;
    QTest::newRow("computed") << "#5*2"
                              << "#5F1;" << 2;
    // 0/0 is not a number and selects index 3, the last of the three light colours.
    QTest::newRow("not a number shows the last light colour") << "#5/#5"
                                                              << "#5F0;" << 3;
    QTest::newRow("another channel leaves it dark") << "#5"
                                                    << "#6F2;" << 0;
}

void TestLedModel::receivedValueSelectsColor()
{
    QFETCH(QString, source);
    QFETCH(QString, frame);
    QFETCH(int, index);
    L& led = NewLed(source);
    QVERIFY(led.FormulaOk);
    // The count is raised after binding and before the frame, so the frame's value is judged with
    // 3 light colours.
    led.SetColorQty(3);
    Terminal->DecodeFrame(frame.toStdString(), nullptr, true);
    // Changed is raised only when the frame reached this LED; the "another channel" row leaves it
    // down. Refresh clears it again.
    QCOMPARE(led.Changed.load(), index != 0);
    led.Refresh();
    QVERIFY(!led.Changed.load());
    QCOMPARE(led.ShownIndex(), index);
}

// A colour edit is shown at once with the colour of the current value, and
// leaves the value and its pending refresh alone.
void TestLedModel::colorEditShowsAtOnce()
{
    L led;
    led.SetColorQty(3);
    led.SetValue(2.0);
    led.Refresh();
    TAspectLog log;
    led.SetView(&log);
    // 2.5 selects index 3, the index edited next, so the edit itself shows in ShownColor.
    led.SetValue(2.5); // arrives after the refresh; not yet drawn
    led.SetLedColor(3, 0x00123456);
    QCOMPARE(led.LedColor(3), TColor(0x00123456));
    QCOMPARE(led.ShownColor(), TColor(0x00123456));
    QCOMPARE(led.Value.load(), 2.5);
    QVERIFY(led.Changed.load());
    // A colour edit tells the view only Look and does not clear Changed, so the refresh for 2.5 is
    // still due.
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Look});

    // Indexes outside 0 .. 10 change nothing.
    log.Aspects.clear();
    led.SetLedColor(-1, 0x00FFFFFF);
    led.SetLedColor(11, 0x00FFFFFF);
    QVERIFY(log.Aspects.empty());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(led.LedColor(i), L::DefaultColors[size_t(i)]);
    // An index outside the range reads as the dark colour.
    QCOMPARE(led.LedColor(11), led.DarkColor());
    led.SetView(nullptr);
}

void TestLedModel::settersTellTheView_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<std::vector<TPXAspect>>("aspects");
    using V = std::vector<TPXAspect>;
    QTest::newRow("dark colour") << "dark" << V{TPXAspect::Look};
    QTest::newRow("count") << "qty" << V{TPXAspect::Look};
    // A new LED already has count 1, so setting 1 tells the view nothing.
    QTest::newRow("same count") << "sameQty" << V{};
    QTest::newRow("show name") << "showName" << V{TPXAspect::Caption};
    QTest::newRow("show formula") << "showSource" << V{TPXAspect::Caption};
    QTest::newRow("formula") << "source" << V{TPXAspect::Caption};
    QTest::newRow("font") << "font" << V{TPXAspect::Look};
}

void TestLedModel::settersTellTheView()
{
    QFETCH(QString, setter);
    QFETCH(std::vector<TPXAspect>, aspects);
    L led;
    TAspectLog log;
    led.SetView(&log);
    // The copy is made bold before the branch, so the "font" row passes a real change.
    TFontSpec font = led.Font();
    font.Bold = true;
    if (setter == "dark")
        led.SetDarkColor(0x00000001);
    else if (setter == "qty")
        led.SetColorQty(4);
    else if (setter == "sameQty")
        led.SetColorQty(1);
    else if (setter == "showName")
        led.SetShowName(true);
    else if (setter == "showSource")
        led.SetShowSource(true);
    else if (setter == "source")
        led.SetSource("#3");
    else if (setter == "font")
        led.SetFont(font);
    QCOMPARE(log.Aspects, aspects);
    led.SetView(nullptr);
}

void TestLedModel::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    // The caption is name, "=" and formula when both are shown, "=formula" when only the formula
    // is shown, and empty when neither is.
    QTest::newRow("both") << "Pumpe"
                          << "#5" << true << true << "Pumpe=#5";
    QTest::newRow("name") << "Pumpe"
                          << "#5" << true << false << "Pumpe";
    QTest::newRow("formula") << "Pumpe"
                             << "#5" << false << true << "=#5";
    QTest::newRow("neither") << "Pumpe"
                             << "#5" << false << false << "";
    QTest::newRow("empty name is joined as it is") << ""
                                                   << "#5" << true << true << "=#5";
    // The name is put into the caption as it stands, markup included.
    QTest::newRow("markup stays text") << "<b>A</b>"
                                       << "#1" << true << false << "<b>A</b>";
}

void TestLedModel::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    L led;
    led.SetName(name);
    led.SetSource(source);
    led.SetShowName(showName);
    led.SetShowSource(showSource);
    QTEST(led.CaptionText(), "caption");
}

void TestLedModel::resetShowsTheDarkColor()
{
    L& led = NewLed("#5");
    led.SetColorQty(3);
    led.SetValue(2.0);
    QCOMPARE(led.ShownIndex(), 2);
    TAspectLog log;
    led.SetView(&log);
    // The reset puts the value at 0, clears Changed and shows index 0, telling the view a single
    // Value aspect.
    Project->ResetAllValues();
    QCOMPARE(led.Value.load(), 0.0);
    QVERIFY(!led.Changed.load());
    QCOMPARE(led.ShownIndex(), 0);
    QCOMPARE(led.ShownColor(), led.DarkColor());
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Value});
    led.SetView(nullptr);
}

// Each LED writes the light colours its own count uses, whatever the LED
// written before it used.
void TestLedModel::colorKeysFollowTheCount()
{
    // 0 and 12 are clamped to 1 and 10 when set, so the file shows the stored counts.
    const std::vector<int> counts{2, 10, 1, 4, 0, 12};
    for (int qty : counts)
        static_cast<L*>(Project->NewInstrument("PXLed"))->SetColorQty(qty);
    const QList<QStringList> blocks = KeyBlocks(Saved(), "PXLED");
    QCOMPARE(blocks.size(), qsizetype(counts.size()));
    const std::vector<int> written{2, 10, 1, 4, 1, 10};
    // Each block is compared with the keys of its own count, so a block does not carry colour keys
    // over from a longer block before it.
    for (size_t i = 0; i < written.size(); ++i)
        QCOMPARE(blocks[qsizetype(i)], LedKeys(written[i]));
}

void TestLedModel::fileSetRoundTrip()
{
    L& led = NewLed("#9*2");
    led.SetName("Alarm");
    led.SetShowName(true);
    led.SetShowSource(true);
    led.SetLeft(12);
    led.SetTop(34);
    led.SetWidth(70);
    led.SetHeight(40);
    led.SetColorQty(2);
    for (int i = 0; i <= L::MaxColors; ++i)
        led.SetLedColor(i, TColor(0x00010101 * (i + 1)));
    TFontSpec font = led.Font();
    font.Size = 11;
    font.Italic = true;
    led.SetFont(font);
    led.SetFrameColor(0x00000080);
    led.SetFrameWidth(3);

    const QByteArray file = Saved();
    QCOMPARE(KeyBlocks(file, "PXLED"), QList<QStringList>{LedKeys(2)});
    // With count 2 the file writes ledOff (index 0), ledColor1 and ledColor2 straight after
    // colorQty, and font follows.
    QVERIFY(file.contains("\ncolorQty 2\nledOff $00010101\nledColor1 $00020202\n"
                          "ledColor2 $00030303\nfont "));

    // The copy is loaded into a second project with its own loader and no terminal, so nothing is
    // shared with the first project.
    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QBuffer in;
    in.setData(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    other.LoadFromDevice(in);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    QCOMPARE(loaded.size(), size_t(1));
    auto* copy = dynamic_cast<L*>(loaded.front());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Alarm"));
    QCOMPARE(copy->Source(), QString("#9*2"));
    QVERIFY(copy->ShowName() && copy->ShowSource());
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
             QRect(12, 34, 70, 40));
    QCOMPARE(copy->ColorQty(), 2);
    for (int i = 0; i <= 2; ++i)
        QCOMPARE(copy->LedColor(i), TColor(0x00010101 * (i + 1)));
    // Colours the count did not write keep their defaults.
    QCOMPARE(copy->LedColor(3), L::DefaultColors[3]);
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->FrameColor(), TColor(0x00000080));
    QCOMPARE(copy->FrameWidth(), 3);
    QCOMPARE(copy->CaptionText(), QString("Alarm=#9*2"));
}

// A file may hold colour keys beyond its count (written by hand, or by an
// older count): every one of them is applied.
void TestLedModel::loadAppliesEveryColorKey()
{
    // A sheet block followed by an LED block with count 1 and three colour keys, two of them above
    // the count.
    QByteArray file("PXSHEET\nname \"Blatt 1\"\nPXLED\ncolorQty 1\nledColor1 $00000001\n"
                    "ledColor7 $00000007\nledColor10 $0000000A\n");
    QBuffer in(&file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    Project->LoadFromDevice(in);
    const std::vector<TPXModel*> loaded = Project->AllInstruments();
    QCOMPARE(loaded.size(), size_t(1));
    auto* led = dynamic_cast<L*>(loaded.front());
    QVERIFY(led);
    QCOMPARE(led->ColorQty(), 1);
    QCOMPARE(led->LedColor(1), TColor(1));
    QCOMPARE(led->LedColor(7), TColor(7));
    QCOMPARE(led->LedColor(10), TColor(10));
    // Indexes without a key keep their defaults.
    QCOMPARE(led->LedColor(2), L::DefaultColors[2]);
}

void TestLedModel::pasteCopiesEveryValue()
{
    L& led = NewLed("#7");
    led.SetName("Status");
    led.SetShowName(true);
    led.SetLeft(50);
    led.SetTop(60);
    led.SetColorQty(3);
    // Colours above the count are copied too: raising the copy's count later
    // shows them.
    for (int i = 0; i <= L::MaxColors; ++i)
        led.SetLedColor(i, TColor(0x00100000 + i));
    TFontSpec font = led.Font();
    font.Bold = true;
    led.SetFont(font);
    led.SetValue(2.0);

    // The duplicate lands on the same sheet at 0,0 and not at the original's position.
    auto* copy = dynamic_cast<L*>(led.Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != &led);
    QCOMPARE(copy->Sheet(), led.Sheet());
    QCOMPARE(copy->Left(), 0);
    QCOMPARE(copy->Top(), 0);
    QCOMPARE(copy->Name(), QString("Status"));
    QCOMPARE(copy->Source(), QString("#7"));
    QVERIFY(copy->ShowName());
    QCOMPARE(copy->ColorQty(), 3);
    for (int i = 0; i <= L::MaxColors; ++i)
        QCOMPARE(copy->LedColor(i), TColor(0x00100000 + i));
    QCOMPARE(copy->Font(), font);
    // The value is no property: the copy starts dark.
    QCOMPARE(copy->ShownIndex(), 0);
}

// Values arrive on a receive thread while the user-interface thread refreshes
// the LEDs, edits their colours and counts and paints their faces.
void TestLedModel::receiveThreadMeetsColorEdits()
{
    std::vector<L*> leds;
    for (int i = 0; i < 4; ++i) {
        // Four LEDs with sources "#1+#3/2" and "#2+#3/2" taking turns, and counts 3 to 6.
        auto* led = static_cast<L*>(Project->NewInstrument("PXLed"));
        led->SetSource(QStringLiteral("#%1+#%2/2").arg(1 + i % 2).arg(3));
        led->SetColorQty(3 + i);
        leds.push_back(led);
    }
    Project->BindAll();

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread receiver([&] {
        // Frames cycle through channels 1 to 3 with values 0 to 11. The 200000 cap ends the thread
        // even if stop is never set.
        for (int n = 0; !stop.load() && n < 200000; ++n) {
            const std::string frame =
                "#" + std::to_string(1 + n % 3) + "F" + std::to_string(n % 12) + ";";
            Terminal->DecodeFrame(frame, nullptr, true);
            frames.fetch_add(1);
        }
    });
    // Wait until values flow, then work against them.
    for (int spin = 0; frames.load() < 100 && spin < 5000; ++spin)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < 300; ++round) {
        Project->RefreshInstruments();
        L& led = *leds[size_t(round) % leds.size()];
        // round % 11 reaches every colour index from 0 to 10, and 1 + round % 10 every count from
        // 1 to 10.
        led.SetLedColor(round % (L::MaxColors + 1), TColor(round));
        led.SetColorQty(1 + round % L::MaxColors);
        // What painting the face reads, against the thread that writes it.
        static_cast<void>(led.GetBackColor());
    }
    stop = true;
    receiver.join();
    QVERIFY(frames.load() >= 100);
    // Each LED was evaluated last with the channels' last values, which the
    // edits left alone.
    Project->RefreshInstruments();
    for (size_t i = 0; i < leds.size(); ++i) {
        const double expected =
            Terminal->Kanal(1 + int(i) % 2).Value.load() + Terminal->Kanal(3).Value.load() / 2;
        QVERIFY(leds[i]->IsNumber.load());
        QCOMPARE(leds[i]->Value.load(), expected);
        QVERIFY(!leds[i]->Changed.load());
    }
}

PLEXATO_TEST_CLASS(TestLedModel)
#include "tst_uLedModel.moc"
