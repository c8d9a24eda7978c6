/*
 * Checks the frame layer of the protocol. It covers CheckFrame's verdict on single frames written
 * as '#', a channel, a type letter, a value and ';', the bounds of the channel filter, which
 * control characters SkipControlChar drops, and how TFrameAssembler cuts frames out of a byte
 * stream or out of datagrams. TCollector builds an assembler whose callbacks append each delivered
 * frame, with a leading slash when it is delivered as not active, and can also append every raw
 * character to one byte array, so each test compares those two records with expected lists.
 * Describe turns a TFrameCheck into one short string, so table rows can state the expected outcome
 * as text. The compose test feeds composed frames back through CheckFrame.
 */
#include "TestMain.h"

#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// Collects what an assembler hands out: frames with their flags, and the raw view.
struct TCollector
{
    // Frames keep their order of delivery, and a frame delivered with active false gets '/' in
    // front, the way silent frames are written in the input; so "/#5F7;" in an expected list means
    // #5F7; arrived silent.
    QStringList Frames; // frame text, "/" prepended for silent frames
    QByteArray Raw;

    // The lambdas capture this, so the returned assembler must not outlive the collector; every
    // test keeps both as locals of the same scope. Without withRaw an empty RawHandler is passed,
    // and Raw stays empty.
    TFrameAssembler Make(bool withRaw = false)
    {
        return TFrameAssembler(
            [this](std::string_view f, bool active) {
                // The view's characters are copied into a QString here, so the list holds its own
                // text.
                Frames << (active ? "" : "/") + QString::fromLatin1(f.data(), qsizetype(f.size()));
            },
            withRaw ? TFrameAssembler::RawHandler([this](char c) { Raw += c; })
                    : TFrameAssembler::RawHandler());
    }
};

// Each kind maps to a fixed form. Numbers go through FloatToText, so #1F10,5; reads "F 1 10.5".
// Console frames show the text after the channel, so #0F12,3; gives "console F12,3". Strings put
// their value in brackets, so an empty value shows as [].
QString Describe(const TFrameCheck& c)
{
    switch (c.Kind) {
    case TFrameKind::Rejected:
        return "rejected";
    case TFrameKind::Console:
        return "console " + QString::fromLatin1(c.Value.data(), qsizetype(c.Value.size()));
    case TFrameKind::Number:
        return QString("F %1 %2").arg(c.Channel).arg(QString::fromStdString(FloatToText(c.Number)));
    case TFrameKind::String:
        return QString("S %1 [%2]")
            .arg(c.Channel)
            .arg(QString::fromLatin1(c.Value.data(), qsizetype(c.Value.size())));
    }
    // Reached if Kind holds none of the four handled values; the empty string then matches no
    // expected result.
    return {};
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void inputFilter_data();
    void inputFilter();
    void skipControlChar_data();
    void skipControlChar();
    void stream_data();
    void stream();
    void streamInPieces();
    void streamLengthLimit();
    void datagrams_data();
    void datagrams();
    void datagramLengthLimit();
    void compose();
};

// Each row is a whole frame and the Describe form expected from it. The channel is one to three
// decimal digits with no sign or blank, and leading zeros are allowed: #007 is channel 7, while
// #1000 is rejected. An upper-case F or S follows the channel at once, and ';' closes the frame.
void TestFrame::validation_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("result");
    QTest::newRow("integer") << QByteArray("#1F10;") << "F 1 10";
    QTest::newRow("decimal point") << QByteArray("#1F10.5;") << "F 1 10.5";
    // A comma is read as the decimal point, but only one separator may appear: 1,000.5 has two, so
    // the frame is rejected.
    QTest::newRow("decimal comma") << QByteArray("#1F10,5;") << "F 1 10.5";
    QTest::newRow("second separator") << QByteArray("#1F1,000.5;") << "rejected";
    QTest::newRow("leading zeros") << QByteArray("#007F1;") << "F 7 1";
    QTest::newRow("three digits") << QByteArray("#999F-2;") << "F 999 -2";
    QTest::newRow("four digits") << QByteArray("#1000F1;") << "rejected";
    QTest::newRow("signed channel") << QByteArray("#-5F1;") << "rejected";
    QTest::newRow("blank before channel") << QByteArray("# 5F1;") << "rejected";
    QTest::newRow("empty number") << QByteArray("#5F;") << "rejected";
    QTest::newRow("empty string") << QByteArray("#5S;") << "S 5 []";
    // Blanks around the number are accepted, blanks inside it are not, as the next row with "1 2"
    // shows.
    QTest::newRow("padded number") << QByteArray("#5F 12 ;") << "F 5 12";
    QTest::newRow("inner blank") << QByteArray("#5F1 2;") << "rejected";
    // Only the short words inf and nan are accepted, in any case and with an optional sign; longer
    // spellings, NaN payloads and hex numbers are rejected.
    QTest::newRow("inf") << QByteArray("#5Finf;") << "F 5 inf";
    QTest::newRow("-INF") << QByteArray("#5F-INF;") << "F 5 -inf";
    QTest::newRow("NaN") << QByteArray("#5FNaN;") << "F 5 nan";
    QTest::newRow("infinity") << QByteArray("#5Finfinity;") << "rejected";
    QTest::newRow("-infinity") << QByteArray("#5F-infinity;") << "rejected";
    QTest::newRow("nan with payload") << QByteArray("#5F-nan(1);") << "rejected";
    QTest::newRow("hex number") << QByteArray("#5F0x10;") << "rejected";
    // Exponent notation works: -12.5e1 is -12.5 times 10, which Describe prints as -125.
    QTest::newRow("plain negative") << QByteArray("#5F-12.5e1;") << "F 5 -125";
    QTest::newRow("lower-case type") << QByteArray("#5f1;") << "rejected";
    // The type is the first character after the channel digits; everything after it, F included,
    // is the string value.
    QTest::newRow("S before F") << QByteArray("#1S2F;") << "S 1 [2F]";
    QTest::newRow("string") << QByteArray("#25STest;") << "S 25 [Test]";
    // String values are taken verbatim: the backslash and the n stay two characters and do not
    // become a line feed.
    QTest::newRow("string verbatim") << QByteArray("#25Sa\\nb;") << "S 25 [a\\nb]";
    // Channel 0, written with any number of zeros, makes a console frame. Its value is the text
    // after the channel, type letter included, and that text is not checked as a number, so #00Fx;
    // is accepted.
    QTest::newRow("console number") << QByteArray("#0F12,3;") << "console F12,3";
    QTest::newRow("console text") << QByteArray("#0SEins\\n;") << "console SEins\\n";
    QTest::newRow("console bad number") << QByteArray("#00Fx;") << "console Fx";
    QTest::newRow("no start") << QByteArray("5F1;") << "rejected";
    QTest::newRow("no end") << QByteArray("#5F1") << "rejected";
    QTest::newRow("hash alone") << QByteArray("#") << "rejected";
    QTest::newRow("no type") << QByteArray("#12;") << "rejected";
    QTest::newRow("type is last") << QByteArray("#1F") << "rejected";
    // A frame needs '#', one digit, a type and ';', so #1S; with four characters is the shortest
    // one accepted.
    QTest::newRow("shortest") << QByteArray("#1S;") << "S 1 []";
    QTest::newRow("letter channel") << QByteArray("#AF1;") << "rejected";
}

void TestFrame::validation()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, result);
    // CheckFrame gets a null filter here, so channel bounds play no part in these verdicts.
    QCOMPARE(Describe(CheckFrame(frame.toStdString(), nullptr)), result);
}

// The filter below admits 100 to 200 when active. The rows also show that channels below 50 pass
// an active filter whatever the bounds (49 passes, 50 does not), that the console channel 0
// passes, and that an inactive filter admits even 500.
void TestFrame::inputFilter_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("filter off") << false << 500 << true;
    QTest::newRow("inside") << true << 150 << true;
    QTest::newRow("low bound") << true << 100 << true;
    QTest::newRow("high bound") << true << 200 << true;
    QTest::newRow("below") << true << 99 << false;
    QTest::newRow("above") << true << 201 << false;
    QTest::newRow("broadcast") << true << 49 << true;
    QTest::newRow("first filtered") << true << 50 << false;
    QTest::newRow("console") << true << 0 << true;
}

void TestFrame::inputFilter()
{
    QFETCH(bool, active);
    QFETCH(int, channel);
    QFETCH(bool, admitted);
    // The fields are given as active, low bound, high bound, so this filter spans 100..200 with
    // both ends admitted.
    const TChannelFilter filter{active, 100, 200};
    QCOMPARE(filter.Admits(channel), admitted);
    // Each row's channel is composed into a frame and checked with the filter, so Admits and
    // CheckFrame must agree; channel 201, for example, gives #201F1;, which Admits refuses and
    // CheckFrame rejects.
    const std::string frame = ComposeFrame(channel, 'F', "1");
    QCOMPARE(CheckFrame(frame, &filter).Kind != TFrameKind::Rejected, admitted);
    // The receive simulation has no port and therefore no filter.
    QVERIFY(CheckFrame(frame, nullptr).Kind != TFrameKind::Rejected);
}

// c is the character under test and last is the one read before it. Of the control characters
// tested, only CR and LF are kept, and LF only when the character before it was not CR, so CR LF
// collapses to a single CR.
void TestFrame::skipControlChar_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("drop");
    QTest::newRow("CR kept") << 13 << int('a') << false;
    QTest::newRow("CR after CR kept") << 13 << 13 << false;
    QTest::newRow("LF kept") << 10 << int('a') << false;
    QTest::newRow("LF after CR dropped") << 10 << 13 << true;
    QTest::newRow("tab dropped") << 9 << int('a') << true;
    QTest::newRow("NUL dropped") << 0 << int('a') << true;
    QTest::newRow("unit separator dropped") << 31 << int('a') << true;
}

void TestFrame::skipControlChar()
{
    QFETCH(int, c);
    QFETCH(int, last);
    QFETCH(bool, drop);
    // SkipControlChar answers true when the character is to be dropped.
    QCOMPARE(SkipControlChar(char(c), char(last)), drop);
}

// Each row feeds the whole input in one FeedStream call and lists the frames delivered, in order.
// A '#' always restarts a frame and drops what was gathered. A '/' marks the next frame silent
// only when it comes right before the '#', as "/x#5F7;" shows.
void TestFrame::stream_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("one") << QByteArray("#1F10;") << QStringList{"#1F10;"};
    QTest::newRow("restart on hash") << QByteArray("#12#5F1;") << QStringList{"#5F1;"};
    QTest::newRow("silent") << QByteArray("/#5F7;") << QStringList{"/#5F7;"};
    QTest::newRow("silent after text") << QByteArray("x/#5F7;") << QStringList{"/#5F7;"};
    QTest::newRow("not silent") << QByteArray("/x#5F7;") << QStringList{"#5F7;"};
    // The unfinished #1F is dropped, and the '/' right before the next '#' makes the restarted
    // frame silent.
    QTest::newRow("silent restart") << QByteArray("#1F/#2F3;") << QStringList{"/#2F3;"};
    // Characters outside a frame, semicolons included, are ignored, so "more;" between the frames
    // yields nothing.
    QTest::newRow("text between") << QByteArray("noise#1F1;more;#2S;")
                                  << QStringList{"#1F1;", "#2S;"};
    QTest::newRow("CR LF becomes CR") << QByteArray("#0Sa\r\nb;") << QStringList{"#0Sa\rb;"};
    QTest::newRow("lone LF stays") << QByteArray("#0Sa\nb;") << QStringList{"#0Sa\nb;"};
    // Tab and 0x01 are dropped inside the frame, while 0x7f is kept. The literal is split so that
    // the "1" is not read as part of the \x01 escape.
    QTest::newRow("other controls dropped") << QByteArray("#1\tF\x01"
                                                          "1\x7f;")
                                            << QStringList{"#1F1\x7f;"};
    // Bytes above 0x7f pass unchanged; the expected text is built with fromLatin1 so each byte
    // maps to one character, as in TCollector.
    QTest::newRow("high bytes kept")
        << QByteArray("#3S\xe4\xf6;") << QStringList{QString::fromLatin1("#3S\xe4\xf6;")};
    QTest::newRow("semicolon outside") << QByteArray(";;;") << QStringList{};
    // A frame without its closing ';' is not delivered by the end of the input.
    QTest::newRow("unfinished") << QByteArray("#1F10") << QStringList{};
}

void TestFrame::stream()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, frames);
    TCollector c;
    TFrameAssembler a = c.Make(true);
    a.FeedStream(input.toStdString());
    QCOMPARE(c.Frames, frames);
    QCOMPARE(c.Raw, input); // the raw view sees every character read
}

// A frame may span any number of FeedStream calls. The assembler keeps its partial frame and a
// pending silent mark between calls, so the '/' at the end of one call still marks the "#1S;" of
// the next.
void TestFrame::streamInPieces()
{
    TCollector c;
    TFrameAssembler a = c.Make();
    a.FeedStream("#12");
    // After "#12" the assembler reports being inside a frame, the state that lets the next call
    // continue it.
    QVERIFY(a.InFrame());
    a.FeedStream("3F4");
    a.FeedStream(",5");
    a.FeedStream(";/");
    a.FeedStream("#1S;");
    QCOMPARE(c.Frames, (QStringList{"#123F4,5;", "/#1S;"}));
    // A failing read yields ';', which closes a frame in progress at once.
    a.FeedStream("#7F8");
    // Feed takes one character. The first ';' completes "#7F8;", and the second arrives outside a
    // frame and is ignored, so only one more frame appears.
    a.Feed(';');
    a.Feed(';');
    QCOMPARE(c.Frames.size(), 3);
    QCOMPARE(c.Frames.last(), QString("#7F8;"));
}

void TestFrame::streamLengthLimit()
{
    TCollector c;
    TFrameAssembler a = c.Make();
    // The frame is '#', '1', 'S', MaxFrameLength - 4 fillers and ';', which is exactly
    // MaxFrameLength characters; that length is still accepted.
    const std::string exact = "#1S" + std::string(MaxFrameLength - 4, 'x') + ";";
    QCOMPARE(int(exact.size()), MaxFrameLength);
    a.FeedStream(exact);
    QCOMPARE(c.Frames.size(), 1);
    QCOMPARE(c.Frames[0].size(), MaxFrameLength);

    // One character longer: dropped, and the stream resumes at the next '#'.
    const std::string tooLong = "#1S" + std::string(MaxFrameLength - 3, 'x') + ";";
    a.FeedStream(tooLong + "#2F1;");
    QCOMPARE(c.Frames.size(), 2);
    QCOMPARE(c.Frames.last(), QString("#2F1;"));

    // Dropped control characters do not count towards the length.
    const std::string padded =
        "#1S" + std::string(MaxFrameLength - 4, 'y') + std::string(10, '\t') + ";";
    a.FeedStream(padded);
    QCOMPARE(c.Frames.size(), 3);
    QCOMPARE(c.Frames.last().size(), MaxFrameLength);
}

// Each row feeds its datagrams one by one. Unlike the stream, each datagram stands alone: a frame
// cut across two datagrams is lost, and a '/' at the end of one does not carry into the next. The
// raw view gets every character followed by one '|' per datagram, so "|" alone is an empty
// datagram.
void TestFrame::datagrams_data()
{
    QTest::addColumn<QByteArrayList>("datagrams");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("three in one") << QByteArrayList{"#1F1;#2F2;#3S3;"}
                                  << QStringList{"#1F1;", "#2F2;", "#3S3;"}
                                  << QByteArray("#1F1;#2F2;#3S3;|");
    QTest::newRow("split is lost")
        << QByteArrayList{"#1F", "1;#2F2;"} << QStringList{"#2F2;"} << QByteArray("#1F|1;#2F2;|");
    QTest::newRow("start is always active")
        << QByteArrayList{"x/", "#4F1;"} << QStringList{"#4F1;"} << QByteArray("x/|#4F1;|");
    QTest::newRow("silent inside")
        << QByteArrayList{"a/#4F1;"} << QStringList{"/#4F1;"} << QByteArray("a/#4F1;|");
    // Inside a datagram the grammar is the same as for the stream, and blanks inside a string
    // value are kept.
    QTest::newRow("text around") << QByteArrayList{"hello #9S x ; bye"} << QStringList{"#9S x ;"}
                                 << QByteArray("hello #9S x ; bye|");
    QTest::newRow("empty datagram") << QByteArrayList{""} << QStringList{} << QByteArray("|");
}

void TestFrame::datagrams()
{
    QFETCH(QByteArrayList, datagrams);
    QFETCH(QStringList, frames);
    QFETCH(QByteArray, raw);
    TCollector c;
    TFrameAssembler a = c.Make(true);
    for (const QByteArray& d : datagrams)
        a.FeedDatagram(d.toStdString());
    QCOMPARE(c.Frames, frames);
    QCOMPARE(c.Raw, raw);
}

void TestFrame::datagramLengthLimit()
{
    TCollector c;
    TFrameAssembler a = c.Make(true);
    // Too long: the rest of the datagram, including a good frame, is discarded.
    const std::string tooLong = "#1S" + std::string(MaxFrameLength, 'x') + ";#2F1;";
    a.FeedDatagram(tooLong);
    QVERIFY(c.Frames.isEmpty());
    QCOMPARE(c.Raw.size(), MaxFrameLength + 1); // scanned characters, then '|'
    QVERIFY(c.Raw.endsWith('|'));
    // The next datagram starts clean, so nothing of the dropped one stays in the assembler.
    a.FeedDatagram("#2F1;");
    QCOMPARE(c.Frames, QStringList{"#2F1;"});
}

void TestFrame::compose()
{
    // The expected texts fix the number format: a point as separator, an upper-case E for
    // exponents (1e-6 becomes 1E-6), and no decimals for whole numbers (-3 gives -3).
    QCOMPARE(QByteArray::fromStdString(ComposeNumberFrame(5, 12.3)), QByteArray("#5F12.3;"));
    QCOMPARE(QByteArray::fromStdString(ComposeNumberFrame(7, 1e-6)), QByteArray("#7F1E-6;"));
    QCOMPARE(QByteArray::fromStdString(ComposeNumberFrame(120, -3)), QByteArray("#120F-3;"));
    QCOMPARE(QByteArray::fromStdString(ComposeFrame(25, 'S', "Test")), QByteArray("#25STest;"));
    // Whatever we compose, we decode to the same value.
    const TFrameCheck back = CheckFrame(ComposeNumberFrame(42, 2.0 / 3.0), nullptr);
    QCOMPARE(back.Kind, TFrameKind::Number);
    QCOMPARE(back.Channel, 42);
    // 2/3 comes back as 0.666666666666667, fifteen significant digits; QCOMPARE compares doubles
    // with qFuzzyCompare, so this passes.
    QCOMPARE(back.Number, 0.666666666666667);
}

PLEXATO_TEST_CLASS(TestFrame)
#include "tst_uFrame.moc"
