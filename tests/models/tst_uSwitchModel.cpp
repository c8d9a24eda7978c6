/*
 * Checks the switch bar, an instrument that shows up to MaxSwitches elements and, on a click,
 * sends an "F" frame on its single output channel. Its three modes shape both the pressed states
 * and the frame: XOR keeps one element selected and sends its index, switch bar toggles one
 * element and sends its index followed by 0 or 1, and DIP toggles one and sends the sum of the
 * bits of the pressed elements in use. The tests also cover the clamping of count and mode, how
 * the elements divide the room inside the frame, how turning the bar and showing a caption line
 * reshape it, and that save, load and paste keep the settings but not the pressed states.
 */
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "models/uSwitchModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace {

using S = TSwitchModel;

// The keys of the set `name` in a written project, in file order.
QStringList KeysOfSet(const QByteArray& file, const QString& name)
{
    // A line without a blank counts as a set header and turns inside on only when it equals name;
    // each line inside adds its first word, e.g. "mode dipSwitch" adds "mode", and the next header
    // ends the set.
    QStringList keys;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        // Set headers are single words; entries are "key value".
        if (!line.contains(' ')) {
            inside = line == name;
            continue;
        }
        if (inside)
            keys << line.section(' ', 0, 0);
    }
    return keys;
}

// The elements pressed, in index order, over all ten.
QList<int> PressedOf(const S& s)
{
    // All MaxSwitches elements are checked, not just those in use, so presses kept on hidden
    // elements show up too.
    QList<int> pressed;
    for (int i = 0; i < S::MaxSwitches; ++i)
        if (s.Pressed(i))
            pressed << i;
    return pressed;
}

// A click's outcome as a number: 0 when the click sent nothing at all.
int Outcome(const std::optional<S::TSendResult>& result)
{
    // An empty optional means the click changed nothing and sent nothing, e.g. clicking the
    // already selected element in XOR mode.
    return result ? int(*result) : 0;
}

} // namespace

// The private base gives the slots direct use of the stage's Project, Terminal, Port and NewBound.
class TestSwitchModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void clicks_data();
    void clicks();
    void clickWithoutAWayOut_data();
    void clickWithoutAWayOut();
    void clampedSetters_data();
    void clampedSetters();
    void elementRects_data();
    void elementRects();
    void orientationSwap_data();
    void orientationSwap();
    void captionLine_data();
    void captionLine();
    void captionLineFollowsItsFont();
    void elementCaptions();
    void fileSetRoundTrip_data();
    void fileSetRoundTrip();
    void pasteCopiesEveryValue();

private:
    // A switch bar on the first sheet with its output formula bound.
    S& NewSwitch(const QString& source);
};

void TestSwitchModel::init()
{
    Start();
}

void TestSwitchModel::cleanup()
{
    Stop();
}

S& TestSwitchModel::NewSwitch(const QString& source)
{
    return NewBound<S>(*Project, "PXSwitch", source);
}

void TestSwitchModel::defaults()
{
    TPXModel* e = Project->NewInstrument("PXSWITCH");
    QVERIFY(e);
    auto* s = dynamic_cast<S*>(e);
    QVERIFY(s);
    QCOMPARE(s->TypeCode, int32_t(tcSwitch));
    QCOMPARE(s->ClassTag, std::string("PXSwitch"));
    QCOMPARE(s->IoKind, int32_t(ioOut));
    QVERIFY(!s->RefreshByTimer);
    // A new bar is 120 by 50 with two elements captioned "Aus" and "Ein", in XOR mode with element
    // 0 selected and pressed, and with no caption space.
    QCOMPARE(s->Width(), 120);
    QCOMPARE(s->Height(), 50);
    QCOMPARE(s->GetBackColor(), TColor(0x00EEEEEE));
    QCOMPARE(s->SwitchCount(), 2);
    QCOMPARE(s->Mode(), int32_t(S::ModeXor));
    QVERIFY(!s->Vertical());
    QCOMPARE(s->Selected(), 0);
    QCOMPARE(PressedOf(*s), QList<int>{0});
    QCOMPARE(s->Caption(0), QString("Aus"));
    QCOMPARE(s->Caption(1), QString("Ein"));
    for (int i = 2; i < S::MaxSwitches; ++i)
        QVERIFY(s->Caption(i).isEmpty());
    QCOMPARE(s->LabelSpace(), 0);
    QCOMPARE(s->Font().Color, DefaultFontColor);
    QCOMPARE(s->FileSet, Project->KindSet("PXSwitch"));
    // The file set's name is the upper-case header that the saved project uses for this
    // instrument.
    QCOMPARE(s->FileSet->Name, std::string("PXSWITCH"));
}

// Each row: `setup` clicks made while disconnected in `setupMode` with all
// ten elements (to reach states a bar can have), then the bar gets `count`
// elements and `mode`, connects, and takes `clicks`.
void TestSwitchModel::clicks_data()
{
    QTest::addColumn<int>("setupMode");
    QTest::addColumn<QList<int>>("setup");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QList<int>>("pressed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("lastOutcome");

    // The enum values are taken as ints to fit the int columns.
    const int xorMode = S::ModeXor;
    const int bar = S::ModeSwitchBar;
    const int dip = S::ModeDip;
    const int sent = S::SendSent;
    // Row columns, in order: setup mode, setup clicks, count, mode, clicks, expected frames,
    // pressed elements, selected element and the last click's outcome.
    QTest::newRow("XOR: the selected element again sends nothing")
        << xorMode << QList<int>{} << 3 << xorMode << QList<int>{0} << QStringList{}
        << QList<int>{0} << 0 << 0;
    QTest::newRow("XOR: the third element")
        << xorMode << QList<int>{} << 3 << xorMode << QList<int>{2} << QStringList{"#5F2;"}
        << QList<int>{2} << 2 << sent;
    QTest::newRow("XOR: there and back")
        << xorMode << QList<int>{} << 3 << xorMode << QList<int>{2, 0}
        << QStringList{"#5F2;", "#5F0;"} << QList<int>{0} << 0 << sent;
    QTest::newRow("XOR: the tenth element")
        << xorMode << QList<int>{} << 10 << xorMode << QList<int>{9} << QStringList{"#5F9;"}
        << QList<int>{9} << 9 << sent;
    // Element 2 was released, so the click presses it and sends index 2 followed by state 1,
    // "#5F21;"; element 0 stays pressed from the default.
    QTest::newRow("switch bar: third released, now pressed")
        << xorMode << QList<int>{} << 3 << bar << QList<int>{2} << QStringList{"#5F21;"}
        << QList<int>{0, 2} << 0 << sent;
    QTest::newRow("switch bar: third pressed, now released")
        << dip << QList<int>{2} << 3 << bar << QList<int>{2} << QStringList{"#5F20;"}
        << QList<int>{0} << 0 << sent;
    // The index and the state are one text: element 0 gives "00", not "0".
    QTest::newRow("switch bar: the first element keeps its zero")
        << xorMode << QList<int>{} << 3 << bar << QList<int>{0, 0}
        << QStringList{"#5F00;", "#5F01;"} << QList<int>{0} << 0 << sent;
    // Element 0 is pressed by default and element 2 by the setup, so clicking 1 presses all three
    // and sends bits 1 + 2 + 4 = 7.
    QTest::newRow("DIP: 0 and 2 pressed, clicking 1")
        << dip << QList<int>{2} << 3 << dip << QList<int>{1} << QStringList{"#5F7;"}
        << QList<int>{0, 1, 2} << 0 << sent;
    QTest::newRow("DIP: the last one released")
        << xorMode << QList<int>{} << 3 << dip << QList<int>{0} << QStringList{"#5F0;"}
        << QList<int>{} << 0 << sent;
    // The setup presses 1 to 8 with 0 already pressed, and clicking 9 completes all ten bits: 2^10
    // − 1 = 1023.
    QTest::newRow("DIP: all ten") << dip << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 10 << dip
                                  << QList<int>{9} << QStringList{"#5F1023;"}
                                  << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 0 << sent;
    // Element 2 stays pressed while hidden; only the elements in use count.
    QTest::newRow("DIP: a hidden element does not count")
        << dip << QList<int>{2} << 2 << dip << QList<int>{1} << QStringList{"#5F3;"}
        << QList<int>{0, 1, 2} << 0 << sent;
    QTest::newRow("DIP to XOR keeps the presses")
        << dip << QList<int>{1, 2} << 3 << xorMode << QList<int>{} << QStringList{}
        << QList<int>{0, 1, 2} << 0 << 0;
    // Until they are clicked: the click releases only the selected one.
    QTest::newRow("DIP to XOR, then a click")
        << dip << QList<int>{1, 2} << 3 << xorMode << QList<int>{1} << QStringList{"#5F1;"}
        << QList<int>{1, 2} << 1 << sent;
    // Released in another mode, the selected element is pressed again and
    // says so, rather than leaving the radio group without a pressed one.
    QTest::newRow("XOR: the selected element released in another mode")
        << bar << QList<int>{0} << 3 << xorMode << QList<int>{0} << QStringList{"#5F0;"}
        << QList<int>{0} << 0 << sent;
    QTest::newRow("an element beyond the count does nothing")
        << xorMode << QList<int>{} << 2 << xorMode << QList<int>{2} << QStringList{}
        << QList<int>{0} << 0 << 0;
    QTest::newRow("a negative index does nothing")
        << xorMode << QList<int>{} << 2 << dip << QList<int>{-1} << QStringList{} << QList<int>{0}
        << 0 << 0;
}

void TestSwitchModel::clicks()
{
    QFETCH(int, setupMode);
    QFETCH(QList<int>, setup);
    QFETCH(int, count);
    QFETCH(int, mode);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, frames);
    QFETCH(QList<int>, pressed);
    QFETCH(int, selected);
    QFETCH(int, lastOutcome);

    S& s = NewSwitch("#5");
    QCOMPARE(s.OutChannel, 5);
    // The setup runs with all ten elements so its clicks can reach any one; the stage is not
    // connected yet, so each setup click must report SendNotSent.
    s.SetSwitchCount(S::MaxSwitches);
    s.SetMode(setupMode);
    for (int i : setup)
        QCOMPARE(Outcome(s.Click(i)), int(S::SendNotSent));
    // Count and mode are set only after the setup, so the states it made carry over into the
    // clicks under test.
    s.SetSwitchCount(count);
    s.SetMode(mode);
    Terminal->Connect();
    QVERIFY(Terminal->IsConnected());

    // The log is attached only around the measured clicks, so its length counts their notices
    // alone.
    TAspectLog log;
    s.SetView(&log);
    int outcome = 0;
    // Only the last click's outcome is kept for the comparison.
    for (int i : clicks)
        outcome = Outcome(s.Click(i));
    s.SetView(nullptr);
    QCOMPARE(Port->Sent, frames);
    QCOMPARE(PressedOf(s), pressed);
    QCOMPARE(s.Selected(), selected);
    QCOMPARE(outcome, lastOutcome);
    // The view hears of every click that changed the states, of no other.
    QCOMPARE(qsizetype(log.Aspects.size()), frames.size());
}

void TestSwitchModel::clickWithoutAWayOut_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("outcome");
    // Not being connected is "not sent", while a computed formula, no formula or two channels,
    // "#5#6", is "rejected".
    QTest::newRow("not connected") << "#5" << false << int(S::SendNotSent);
    QTest::newRow("computed output formula") << "#5+1" << true << int(S::SendRejected);
    QTest::newRow("no output formula") << "" << true << int(S::SendRejected);
    QTest::newRow("two channels") << "#5#6" << true << int(S::SendRejected);
}

// A click that cannot send still changes the states.
void TestSwitchModel::clickWithoutAWayOut()
{
    QFETCH(QString, source);
    QFETCH(bool, connected);
    QFETCH(int, outcome);

    S& s = NewSwitch(source);
    if (connected)
        Terminal->Connect();
    // The click still moves the XOR selection to element 1 and leaves only that one pressed.
    QCOMPARE(Outcome(s.Click(1)), outcome);
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(PressedOf(s), QList<int>{1});
    QCOMPARE(s.Selected(), 1);
}

void TestSwitchModel::clampedSetters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    // The count is clamped to 1 through 10 and the mode to 0 through 2, e.g. mode −1 becomes 0 and
    // 99 becomes 2.
    QTest::newRow("count 0") << "count" << 0 << 1;
    QTest::newRow("count -3") << "count" << -3 << 1;
    QTest::newRow("count 5") << "count" << 5 << 5;
    QTest::newRow("count 11") << "count" << 11 << 10;
    QTest::newRow("mode -1") << "mode" << -1 << 0;
    QTest::newRow("mode 1") << "mode" << 1 << 1;
    QTest::newRow("mode 3") << "mode" << 3 << 2;
    QTest::newRow("mode 99") << "mode" << 99 << 2;
}

void TestSwitchModel::clampedSetters()
{
    QFETCH(QString, setter);
    QFETCH(int, given);
    S s;
    if (setter == "count") {
        s.SetSwitchCount(given);
        QTEST(s.SwitchCount(), "stored");
    } else {
        s.SetMode(given);
        QTEST(s.Mode(), "stored");
    }
}

void TestSwitchModel::elementRects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("room"); // along the elements, inside the frame
    QTest::addColumn<QList<int>>("sizes");
    // The room is split evenly and the leftover pixels go one each to the first elements: 100 / 3
    // is 33 rest 1, giving 34, 33, 33; 102 / 4 is 25 rest 2, giving 26, 26, 25, 25; 5 / 3 gives 2,
    // 2, 1.
    QTest::newRow("3 in 100") << 3 << false << 100 << QList<int>{34, 33, 33};
    QTest::newRow("4 in 102") << 4 << false << 102 << QList<int>{26, 26, 25, 25};
    QTest::newRow("1 in 100") << 1 << false << 100 << QList<int>{100};
    QTest::newRow("10 in 100") << 10 << false << 100 << QList<int>(10, 10);
    QTest::newRow("3 in 5") << 3 << false << 5 << QList<int>{2, 2, 1};
    QTest::newRow("3 in 100, vertical") << 3 << true << 100 << QList<int>{34, 33, 33};
    // No room gives elements of size zero, not null rectangles.
    QTest::newRow("2 in 0") << 2 << false << 0 << QList<int>{0, 0};
}

void TestSwitchModel::elementRects()
{
    QFETCH(int, count);
    QFETCH(bool, vertical);
    QFETCH(int, room);
    QFETCH(QList<int>, sizes);

    S s;
    const int f = s.FrameWidth();
    s.SetSwitchCount(count);
    // The orientation first: turning reshapes the bar.
    s.SetVertical(vertical);
    // across is the bar's thickness; width and height are chosen so that the room inside the frame
    // along the elements is exactly room.
    const int across = 30;
    s.SetWidth(2 * f + (vertical ? across : room));
    s.SetHeight(2 * f + (vertical ? room : across));
    // The elements lie edge to edge from the frame's inner edge, each starting where the one
    // before ends; at must finish at f + room, so the sizes fill the room with no gap.
    int at = f;
    for (int i = 0; i < count; ++i) {
        const QRect r = s.ElementRect(i);
        const QRect expected =
            vertical ? QRect(f, at, across, sizes[i]) : QRect(at, f, sizes[i], across);
        QCOMPARE(r, expected);
        at += sizes[i];
    }
    QCOMPARE(at, f + room);
    // Indexes outside 0 to count − 1 give null rectangles.
    QVERIFY(s.ElementRect(count).isNull());
    QVERIFY(s.ElementRect(-1).isNull());
}

void TestSwitchModel::orientationSwap_data()
{
    QTest::addColumn<bool>("caption");
    QTest::newRow("no caption") << false;
    QTest::newRow("with caption") << true;
}

// Three 40 × 30 elements turn from a row into a column and back; the
// elements keep their size.
void TestSwitchModel::orientationSwap()
{
    QFETCH(bool, caption);
    S s;
    s.SetShowName(caption);
    const int f = s.FrameWidth();
    const int ls = s.LabelSpace();
    // LabelSpace is positive only while a caption is shown, and the height set here includes it.
    QCOMPARE(ls > 0, caption);
    s.SetSwitchCount(3);
    s.SetWidth(2 * f + 120);
    s.SetHeight(2 * f + 30 + ls);
    // 120 pixels across three elements make each one 40 wide and 30 high.
    QCOMPARE(s.ElementRect(0).size(), QSize(40, 30));

    // Turning keeps each element's size: the width becomes one element plus the frame and the
    // height three elements, 90, plus the frame and the label space, with the elements stacked
    // below that space.
    s.SetVertical(true);
    QVERIFY(s.Vertical());
    QCOMPARE(s.Width(), 2 * f + 40);
    QCOMPARE(s.Height(), 90 + 2 * f + ls);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(s.ElementRect(i), QRect(f, f + ls + 30 * i, 40, 30));

    // The same orientation again changes nothing.
    s.SetWidth(200);
    s.SetVertical(true);
    QCOMPARE(s.Width(), 200);
    // The width is put back so the turn back starts from the proper vertical shape.
    s.SetWidth(2 * f + 40);

    // Turning back lays the three 40-wide elements in a row again, so the third starts at f + 80.
    s.SetVertical(false);
    QCOMPARE(s.Width(), 3 * 40 + 2 * f);
    QCOMPARE(s.Height(), 2 * f + 30 + ls);
    QCOMPARE(s.ElementRect(2), QRect(f + 80, f + ls, 40, 30));
}

void TestSwitchModel::captionLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    // Here name and formula are joined by "=" with no blanks, unlike the string send's "Cmd =>
    // #5".
    QTest::newRow("nothing shown") << "Pumpe"
                                   << "#5" << false << false << "";
    QTest::newRow("name") << "Pumpe"
                          << "#5" << true << false << "Pumpe";
    QTest::newRow("formula") << "Pumpe"
                             << "#5" << false << true << "=#5";
    QTest::newRow("both") << "Pumpe"
                          << "#5" << true << true << "Pumpe=#5";
    // A shown caption takes its line even when its text is empty.
    QTest::newRow("empty name shown") << ""
                                      << "#5" << true << false << "";
    // Markup in the name is kept as plain text in the caption.
    QTest::newRow("markup stays text") << "<b>P</b>"
                                       << "#5" << true << false << "<b>P</b>";
}

// Showing the caption grows the bar by the caption line, hiding it shrinks
// it back; the elements keep their size throughout.
void TestSwitchModel::captionLine()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    S s;
    s.SetName(name);
    s.SetSource(source);
    // The element's place and the height are taken before showing anything, to measure the shift
    // afterwards.
    const QRect before = s.ElementRect(1);
    const int height = s.Height();
    s.SetShowName(showName);
    s.SetShowSource(showSource);
    QTEST(s.CaptionText(), "caption");
    const bool shown = showName || showSource;
    QCOMPARE(s.CaptionShown(), shown);
    // A shown caption takes CaptionTextHeight plus CaptionPadding; the bar grows by exactly that
    // and the elements move down by the same amount.
    const int line = shown ? s.CaptionTextHeight() + S::CaptionPadding : 0;
    QCOMPARE(s.LabelSpace(), line);
    QCOMPARE(s.Height(), height + line);
    QCOMPARE(s.ElementRect(1), before.translated(0, line));
    // Showing it again changes nothing.
    s.SetShowName(showName);
    QCOMPARE(s.Height(), height + line);

    // Both options must be off for the caption line to go and the bar to shrink back.
    s.SetShowName(false);
    s.SetShowSource(false);
    QCOMPARE(s.LabelSpace(), 0);
    QCOMPARE(s.Height(), height);
    QCOMPARE(s.ElementRect(1), before);
}

// The view measures the caption line in its font; the bar follows while the
// line is shown and only remembers the height while it is not.
void TestSwitchModel::captionLineFollowsItsFont()
{
    S s;
    // Setting the text height while no caption is shown changes nothing; once shown, 20 gives a
    // label space of 24 and the bar grows from 50 to 74, and 12 then gives 16 and a height of 66.
    s.SetCaptionTextHeight(20);
    QCOMPARE(s.Height(), 50);
    s.SetShowSource(true);
    QCOMPARE(s.LabelSpace(), 24);
    QCOMPARE(s.Height(), 74);
    s.SetCaptionTextHeight(12);
    QCOMPARE(s.LabelSpace(), 16);
    QCOMPARE(s.Height(), 66);
    s.SetShowSource(false);
    QCOMPARE(s.Height(), 50);
}

void TestSwitchModel::elementCaptions()
{
    S s;
    TAspectLog log;
    s.SetView(&log);
    // A new caption for an element in use reports exactly one notice.
    s.SetCaption(1, "Auf");
    QCOMPARE(s.Caption(1), QString("Auf"));
    QCOMPARE(log.Aspects.size(), size_t(1));
    // The same text again, and elements outside the count, change nothing.
    s.SetCaption(1, "Auf");
    s.SetCaption(2, "Zu");
    s.SetCaption(-1, "Zu");
    s.SetCaption(10, "Zu");
    QCOMPARE(log.Aspects.size(), size_t(1));
    // Captions for elements outside the count are not stored, so element 2 stays empty while the
    // count is 2.
    QVERIFY(s.Caption(2).isEmpty());
    QVERIFY(s.Caption(10).isEmpty());
    s.SetSwitchCount(3);
    s.SetCaption(2, "Zu");
    QCOMPARE(s.Caption(2), QString("Zu"));
    // A smaller count keeps the caption for a later larger one.
    s.SetSwitchCount(2);
    s.SetSwitchCount(3);
    QCOMPARE(s.Caption(2), QString("Zu"));
    s.SetView(nullptr);
}

void TestSwitchModel::fileSetRoundTrip_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one element") << 1;
    QTest::newRow("three elements") << 3;
    QTest::newRow("ten elements") << 10;
}

void TestSwitchModel::fileSetRoundTrip()
{
    QFETCH(int, count);
    // All ten captions are set while the count is ten, then the count is cut to the row's value,
    // which decides how many caption keys get written.
    S& s = NewSwitch("#12");
    s.SetName("Pumpe");
    s.SetShowName(true);
    s.SetShowSource(true);
    s.SetMode(S::ModeDip);
    s.SetSwitchCount(S::MaxSwitches);
    for (int i = 0; i < S::MaxSwitches; ++i)
        s.SetCaption(i, QString("S%1").arg(i));
    s.SetSwitchCount(count);
    s.SetVertical(true);
    s.SetLeft(40);
    s.SetTop(80);
    s.SetWidth(90);
    s.SetHeight(300);
    TFontSpec font = s.Font();
    font.Size = 11;
    font.Bold = true;
    s.SetFont(font);
    s.SetBackColor(0x00E0E0E0);
    s.SetFrameColor(0x00808080);
    s.SetFrameWidth(2);
    // Pressed states are not saved.
    s.Click(0);
    QCOMPARE(PressedOf(s), QList<int>{});

    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The buffer is opened for writing, filled, and closed before it is reopened for reading by
    // the loader.
    QVERIFY(Project->SaveToDevice(file));
    file.close();
    // The keys must appear in exactly this order, with one caption key per element in use.
    QStringList keys{"denom", "source",   "showDenom", "showSource", "orientation",
                     "mode",  "position", "size",      "switchQty"};
    for (int i = 0; i < count; ++i)
        keys << QString("caption%1").arg(i);
    keys << "font"
         << "bckGndColor"
         << "frameColor"
         << "framewidth";
    QCOMPARE(KeysOfSet(file.data(), "PXSWITCH"), keys);
    // Captions are written quoted, and mode and orientation as words rather than numbers.
    QVERIFY(file.data().contains("\ncaption0 \"S0\"\n"));
    QVERIFY(file.data().contains("\nmode dipSwitch\n"));
    QVERIFY(file.data().contains("\norientation vert\n"));

    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    QCOMPARE(loaded.size(), size_t(1));
    auto* copy = dynamic_cast<S*>(loaded.front());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Pumpe"));
    QCOMPARE(copy->Source(), QString("#12"));
    QVERIFY(copy->ShowName());
    QVERIFY(copy->ShowSource());
    QCOMPARE(copy->Mode(), int32_t(S::ModeDip));
    QVERIFY(copy->Vertical());
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
             QRect(40, 80, 90, 300));
    QCOMPARE(copy->SwitchCount(), count);
    // Captions below the count come from the file; those beyond it fall back to a new bar's "Aus",
    // "Ein" and empty ones, so hidden captions are not saved.
    for (int i = 0; i < S::MaxSwitches; ++i)
        QCOMPARE(copy->Caption(i), i < count ? QString("S%1").arg(i)
                                   : i < 2   ? QString(i == 0 ? "Aus" : "Ein")
                                             : QString());
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->GetBackColor(), TColor(0x00E0E0E0));
    QCOMPARE(copy->FrameColor(), TColor(0x00808080));
    QCOMPARE(copy->FrameWidth(), 2);
    // The label space the loaded bar computes equals the original's.
    QCOMPARE(copy->LabelSpace(), s.LabelSpace());
    // The loaded bar starts like a new one, with element 0 pressed and selected.
    QCOMPARE(PressedOf(*copy), QList<int>{0});
    QCOMPARE(copy->Selected(), 0);
}

void TestSwitchModel::pasteCopiesEveryValue()
{
    S& s = NewSwitch("#7");
    s.SetName("Licht");
    s.SetShowName(true);
    s.SetMode(S::ModeSwitchBar);
    s.SetSwitchCount(4);
    s.SetCaption(3, "Alle");
    s.SetVertical(true);
    s.SetLeft(50);
    s.SetTop(60);
    s.SetHeight(200);
    TFontSpec font = s.Font();
    font.Italic = true;
    s.SetFont(font);
    s.SetBackColor(0x00C0FFC0);
    s.SetFrameColor(0x00000080);
    s.SetFrameWidth(3);
    // In switch bar mode this click presses element 2 on the original, a state the paste must not
    // carry over.
    s.Click(2);

    auto* copy = dynamic_cast<S*>(s.Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != &s);
    // The copy lands on the same sheet at 0, 0 rather than at the original's place, keeping the
    // original's size.
    QCOMPARE(copy->Sheet(), s.Sheet());
    QCOMPARE(copy->Left(), 0);
    QCOMPARE(copy->Top(), 0);
    QCOMPARE(copy->Width(), s.Width());
    QCOMPARE(copy->Height(), 200);
    QCOMPARE(copy->Name(), QString("Licht"));
    QCOMPARE(copy->Source(), QString("#7"));
    QVERIFY(copy->ShowName());
    // ShowSource was never set on the original, so the copy must leave it off too.
    QVERIFY(!copy->ShowSource());
    QCOMPARE(copy->Mode(), int32_t(S::ModeSwitchBar));
    QCOMPARE(copy->SwitchCount(), 4);
    QVERIFY(copy->Vertical());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(copy->Caption(i), s.Caption(i));
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->GetBackColor(), TColor(0x00C0FFC0));
    QCOMPARE(copy->FrameColor(), TColor(0x00000080));
    QCOMPARE(copy->FrameWidth(), 3);
    // A paste starts with its own states.
    QCOMPARE(PressedOf(*copy), QList<int>{0});
}

PLEXATO_TEST_CLASS(TestSwitchModel)
#include "tst_uSwitchModel.moc"
