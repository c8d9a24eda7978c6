/*
 * Tests the double-banked buffers, where writers Append into one bank while the reader calls Swap
 * to take the filled bank and then calls ReadNext until it returns false. The single-threaded
 * cases pin down the rules: a bank keeps capacity minus one items and drops the newest, Swap
 * refuses when nothing new has arrived, unread items are abandoned on the next swap, Clear empties
 * both banks, and row buffers pad, cut and reset on a width change. RunWriters drives every buffer
 * kind through adapter structs that turn a writer and sequence number into an item and back, so
 * one check catches lost, repeated, reordered and torn items.
 */
#include "TestMain.h"

#include "protocol/uBuffer.h"

#include <QDeadlineTimer>
#include <QtTest>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything the reader gets from one swap-and-read round.
QByteArray DrainChars(TCharBuffer& b)
{
    // Reads only after a successful Swap, so items still unread in a bank taken earlier are not
    // returned, and an empty result means nothing new was appended.
    QByteArray out;
    if (b.Swap()) {
        char c = 0;
        while (b.ReadNext(c))
            out += c;
    }
    return out;
}

// Cycles through A to Z so the order of the survivors can be compared; for example, n = 28 gives
// "ABC...ZAB".
QByteArray Letters(int n)
{
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s += char('A' + i % 26);
    return s;
}

// Adapters that let one concurrency harness drive every buffer kind. An item
// carries its writer and its sequence number, so the reader can tell lost,
// repeated, reordered and torn items apart.
struct TItem
{
    // Writer and Seq stay -1 when unknown, and Whole defaults to false, so an item that fails to
    // decode is counted as bad.
    int Writer = -1;
    int Seq = -1;
    bool Whole = false; // every part of the item agrees
};

// Writer 2, item 17 becomes "2:17".
std::string Encode(int w, int s)
{
    return std::to_string(w) + ":" + std::to_string(s);
}

TItem Decode(const std::string& text)
{
    TItem item;
    // Text without a colon returns the default item, whose Whole is false.
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return item;
    item.Writer = std::stoi(text.substr(0, colon));
    item.Seq = std::stoi(text.substr(colon + 1));
    item.Whole = true;
    return item;
}

struct TCharAdapter
{
    // A character has room for the writer only; the sequence stays unknown.
    using Buffer = TCharBuffer;
    // HasSeq false tells RunWriters to skip the order check, because one character carries only
    // the writer, stored as 'a' + w.
    static constexpr bool HasSeq = false;
    static void Append(Buffer& b, int w, int) { b.Append(char('a' + w)); }
    template <class F> static void Read(Buffer& b, F&& f)
    {
        char c = 0;
        // Whole is true only for 'a' to 'z', so a stray byte from a torn write counts as bad
        // instead of as a writer.
        while (b.ReadNext(c))
            f(TItem{c - 'a', -1, c >= 'a' && c < 'a' + 26});
    }
};

struct TStringAdapter
{
    using Buffer = TStringBuffer;
    static constexpr bool HasSeq = true;
    static void Append(Buffer& b, int w, int s) { b.Append(Encode(w, s)); }
    template <class F> static void Read(Buffer& b, F&& f)
    {
        std::string s;
        while (b.ReadNext(s))
            f(Decode(s));
    }
};

struct TStringBoolAdapter
{
    using Buffer = TStringBoolBuffer;
    static constexpr bool HasSeq = true;
    // The flag is true exactly for odd sequence numbers, so the reader can check that each flag
    // arrived with its own string.
    static void Append(Buffer& b, int w, int s) { b.Append(Encode(w, s), s % 2 == 1); }
    template <class F> static void Read(Buffer& b, F&& f)
    {
        std::string s;
        bool flag = false;
        while (b.ReadNext(flag, s)) {
            TItem item = Decode(s);
            // A flag paired with another writer's string fails here, even when the string decodes
            // well.
            item.Whole = item.Whole && flag == (item.Seq % 2 == 1);
            f(item);
        }
    }
};

template <class B> struct TRowAdapter
{
    using Buffer = B;
    static constexpr bool HasSeq = true;
    static void Append(Buffer& b, int w, int s)
    {
        // The third column ties the first two together; writer 3, item 42 gives {3, 42, 3000042},
        // so a row mixing two appends fails the check in Read.
        const double row[3] = {double(w), double(s), double(w) * 1e6 + s};
        b.Append(row);
    }
    template <class F> static void Read(Buffer& b, F&& f)
    {
        std::span<const double> row;
        while (b.ReadNext(row)) {
            const int w = int(row[0]);
            const int s = int(row[1]);
            // The size check also catches a row returned at the wrong width.
            f(TItem{w, s, row.size() == 3 && row[2] == double(w) * 1e6 + s});
        }
    }
};

template <class B> std::unique_ptr<B> MakeBuffer(int capacity)
{
    auto b = std::make_unique<B>(capacity);
    // Any buffer derived from TRowBuffer gets width 3 to match the adapter's three-column rows;
    // other kinds are built with the capacity alone.
    if constexpr (std::is_base_of_v<TRowBuffer, B>)
        b->SetWidth(3);
    return b;
}

// Several writers append while this thread swaps and reads. With a capacity
// above the total nothing may be lost; with a small one items may be lost, but
// none may be torn, repeated or come out of its writer's order.
template <class A> void RunWriters(int capacity, bool lossless)
{
    // 4 writers times 2000 items is 8000 items, which is why the lossless rows use capacity 8001
    // under the capacity-minus-one rule.
    constexpr int Writers = 4;
    constexpr int PerWriter = 2000;
    auto buffer = MakeBuffer<typename A::Buffer>(capacity);
    // Counts the writers that have appended all their items; the reader uses it to decide when an
    // empty swap means the end.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            for (int s = 0; s < PerWriter; ++s)
                A::Append(*buffer, w, s);
            finished.fetch_add(1);
        });

    // Starts at -1 so that each writer's first item, sequence 0, passes the strictly-increasing
    // check.
    std::vector<int> lastSeq(Writers, -1);
    std::vector<int> got(Writers, 0);
    int bad = 0;
    auto take = [&](const TItem& item) {
        if (!item.Whole || item.Writer < 0 || item.Writer >= Writers) {
            ++bad;
            return;
        }
        if (A::HasSeq) {
            // Sequences must strictly increase per writer: an equal number is a repeat and a lower
            // one is a reorder, while gaps are allowed because lossy runs drop items.
            if (item.Seq <= lastSeq[size_t(item.Writer)])
                ++bad;
            lastSeq[size_t(item.Writer)] = item.Seq;
        }
        ++got[size_t(item.Writer)];
    };
    // The loop is bounded by both a round count and a 60-second deadline, so a stuck buffer fails
    // the test instead of hanging it.
    const QDeadlineTimer deadline(60000);
    bool drainedAfterEnd = false;
    for (int round = 0; round < 50'000'000 && !drainedAfterEnd && !deadline.hasExpired(); ++round) {
        // allDone is read before Swap: if every writer had finished before the swap and the swap
        // still found nothing, no later append can exist. Reading it after the swap could miss
        // items appended just before a writer finished.
        const bool allDone = finished.load() == Writers;
        if (buffer->Swap())
            A::Read(*buffer, take);
        else if (allDone)
            drainedAfterEnd = true;
    }
    // The writers end on their own, so the join runs even when the loop stopped on the deadline.
    for (std::thread& t : threads)
        t.join();
    QVERIFY2(drainedAfterEnd, "reader did not finish in bounds");
    QCOMPARE(bad, 0);
    int total = 0;
    for (int w = 0; w < Writers; ++w) {
        total += got[size_t(w)];
        if (lossless)
            QCOMPARE(got[size_t(w)], PerWriter);
    }
    // In lossy mode, at least something must arrive, and never more than was written.
    QVERIFY(total > 0);
    QVERIFY(total <= Writers * PerWriter);
}

} // namespace

class TestBuffer : public QObject
{
    Q_OBJECT

private slots:
    void keepsCapacityMinusOne_data();
    void keepsCapacityMinusOne();
    void swapOnEmptyChangesNothing();
    void appendWhileReadingGoesToOtherBank();
    void earlyStopDoesNotRepeatItems();
    void clearEmptiesBothBanks();
    void tinyCapacityStillCarriesAnItem();
    void stringBoolKeepsPairs();
    void rowsCopyAndPad();
    void rowWidthChange();
    void rowWidthChangeWhileReading();
    void severalWriters_data();
    void severalWriters();
};

void TestBuffer::keepsCapacityMinusOne_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("readable");
    // Capacity 100 keeps 99 items, whether 150, 100 or 99 were appended.
    QTest::newRow("150 into 100") << 100 << 150 << 99;
    QTest::newRow("exactly full") << 100 << 100 << 99;
    QTest::newRow("one below full") << 100 << 99 << 99;
    QTest::newRow("few") << 100 << 3 << 3;
}

void TestBuffer::keepsCapacityMinusOne()
{
    QFETCH(int, capacity);
    QFETCH(int, appended);
    QFETCH(int, readable);
    TCharBuffer b(capacity);
    const QByteArray items = Letters(appended);
    for (char c : items)
        b.Append(c);
    // The first items survive; the newest are the ones lost.
    QCOMPARE(DrainChars(b), items.left(readable));
    // Swap refuses the second time because nothing was appended since the first.
    QCOMPARE(DrainChars(b), QByteArray());
    // The bank that was full is usable again afterwards.
    b.Append('x');
    QCOMPARE(DrainChars(b), QByteArray("x"));
}

void TestBuffer::swapOnEmptyChangesNothing()
{
    TCharBuffer b(10);
    // A fresh buffer has nothing to hand over.
    QVERIFY(!b.Swap());
    b.Append('a');
    b.Append('b');
    b.Append('c');
    QVERIFY(b.Swap());
    char c = 0;
    QVERIFY(b.ReadNext(c));
    QCOMPARE(c, 'a');
    // Nothing new: the swap refuses and the bank being read stays readable.
    QVERIFY(!b.Swap());
    QVERIFY(b.ReadNext(c));
    QCOMPARE(c, 'b');
    QVERIFY(b.ReadNext(c));
    QCOMPARE(c, 'c');
    QVERIFY(!b.ReadNext(c));
    QVERIFY(!b.ReadNext(c)); // stays at the end
}

void TestBuffer::appendWhileReadingGoesToOtherBank()
{
    TCharBuffer b(10);
    b.Append('a');
    b.Append('b');
    QVERIFY(b.Swap());
    char c = 0;
    QVERIFY(b.ReadNext(c));
    // 'x' goes into the writers' bank, not the one being read, so the rest is only "b" and 'x'
    // comes with the next swap.
    b.Append('x');
    QByteArray rest;
    while (b.ReadNext(c))
        rest += c;
    QCOMPARE(rest, QByteArray("b"));
    QCOMPARE(DrainChars(b), QByteArray("x"));
}

void TestBuffer::earlyStopDoesNotRepeatItems()
{
    TStringBuffer b(10);
    b.Append("a");
    b.Append("b");
    b.Append("c");
    QVERIFY(b.Swap());
    std::string s;
    QVERIFY(b.ReadNext(s)); // the reader stops after one item
    b.Append("d");
    // Swapping while "b" and "c" are still unread abandons them: only "d" comes out afterwards,
    // and the old items are not repeated.
    QVERIFY(b.Swap());
    std::vector<std::string> got;
    while (b.ReadNext(s))
        got.push_back(s);
    QCOMPARE(got, std::vector<std::string>{"d"});
    // The bank the reader abandoned starts empty for the writers.
    b.Append("e");
    QVERIFY(b.Swap());
    got.clear();
    while (b.ReadNext(s))
        got.push_back(s);
    QCOMPARE(got, std::vector<std::string>{"e"});
}

void TestBuffer::clearEmptiesBothBanks()
{
    TCharBuffer b(10);
    b.Append('a');
    QVERIFY(b.Swap());
    b.Append('b');
    char c = 0;
    while (b.ReadNext(c)) {
    }
    // The writers' bank now holds "b" and "c" while the reader's bank is spent; Clear must leave
    // nothing for the next swap.
    b.Append('c');
    b.Clear();
    QCOMPARE(DrainChars(b), QByteArray());
}

void TestBuffer::tinyCapacityStillCarriesAnItem()
{
    TCharBuffer b(0);
    // Capacity 0 is raised to 2, which under the capacity-minus-one rule carries one item, so 'b'
    // is dropped.
    QCOMPARE(b.Capacity(), 2);
    b.Append('a');
    b.Append('b');
    QCOMPARE(DrainChars(b), QByteArray("a"));
}

void TestBuffer::stringBoolKeepsPairs()
{
    TStringBoolBuffer b(100);
    b.Append("'#1F1;'", true);
    // An empty string with a false flag must still come out as its own pair, shown as "-".
    b.Append("", false);
    b.Append("'#2F2;'", false);
    QVERIFY(b.Swap());
    QStringList got;
    std::string s;
    // The flag starts true so that a reader leaving it unchanged would show up on the false
    // entries.
    bool flag = true;
    while (b.ReadNext(flag, s))
        got << QString::fromStdString(s) + (flag ? "x" : "-");
    QCOMPARE(got, (QStringList{"'#1F1;'x", "-", "'#2F2;'-"}));
}

void TestBuffer::rowsCopyAndPad()
{
    TRealArrayBuffer b(100);
    // A TRealArrayBuffer starts at width 2 before SetWidth changes it.
    QCOMPARE(b.Width(), 2);
    b.SetWidth(3);
    const double full[3] = {1, 2, 3};
    const double shortRow[1] = {7};
    const double longRow[5] = {4, 5, 6, 99, 99};
    b.Append(full);
    // Rows shorter than the width are padded with zeros and longer ones are cut: {7} reads as {7,
    // 0, 0}, and {4, 5, 6, 99, 99} reads as {4, 5, 6}.
    b.Append(shortRow);
    b.Append(longRow);
    QVERIFY(b.Swap());
    std::vector<std::vector<double>> got;
    std::span<const double> row;
    while (b.ReadNext(row))
        got.emplace_back(row.begin(), row.end());
    QCOMPARE(got, (std::vector<std::vector<double>>{{1, 2, 3}, {7, 0, 0}, {4, 5, 6}}));
}

void TestBuffer::rowWidthChange()
{
    TDoubleArrayBuffer b(100);
    const double r[2] = {1, 2};
    b.Append(r);
    b.SetWidth(2); // same width: the content stays
    b.SetWidth(0); // not a width: ignored
    QCOMPARE(b.Width(), 2);
    QVERIFY(b.Swap());
    std::span<const double> row;
    QVERIFY(b.ReadNext(row));
    QCOMPARE(row[1], 2.0);
    QVERIFY(!b.ReadNext(row));

    b.Append(r);
    b.SetWidth(4); // another width empties the buffer
    QCOMPARE(b.Width(), 4);
    // The width change dropped the appended row, so there is nothing to swap.
    QVERIFY(!b.Swap());
    const double wide[4] = {1, 2, 3, 4};
    b.Append(wide);
    QVERIFY(b.Swap());
    QVERIFY(b.ReadNext(row));
    QCOMPARE(row.size(), size_t(4));
    QCOMPARE(row[3], 4.0);
}

void TestBuffer::rowWidthChangeWhileReading()
{
    // Resizing reallocates the banks; a reader in the middle of a bank must not
    // go on reading slots of the old layout.
    TDoubleArrayBuffer b(100);
    const double r[2] = {1, 2};
    b.Append(r);
    b.Append(r);
    QVERIFY(b.Swap());
    std::span<const double> row;
    QVERIFY(b.ReadNext(row));
    b.SetWidth(3);
    // The second row was never read, yet ReadNext refuses after SetWidth, and the banks hold
    // nothing to swap.
    QVERIFY(!b.ReadNext(row));
    QVERIFY(!b.Swap());
}

void TestBuffer::severalWriters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("lossless");
    const char* kinds[] = {"char", "string", "stringbool", "double rows", "real rows"};
    for (int k = 0; k < 5; ++k) {
        // 8001 is 4 writers times 2000 items plus one, so under the capacity-minus-one rule no
        // item has to be dropped.
        QTest::addRow("%s, room for all", kinds[k]) << k << 8001 << true;
        // A capacity of 16 forces drops while the reader lags.
        QTest::addRow("%s, lossy", kinds[k]) << k << 16 << false;
    }
}

void TestBuffer::severalWriters()
{
    QFETCH(int, kind);
    QFETCH(int, capacity);
    QFETCH(bool, lossless);
    // kind indexes the kinds array of severalWriters_data in the same order.
    switch (kind) {
    case 0:
        RunWriters<TCharAdapter>(capacity, lossless);
        break;
    case 1:
        RunWriters<TStringAdapter>(capacity, lossless);
        break;
    case 2:
        RunWriters<TStringBoolAdapter>(capacity, lossless);
        break;
    case 3:
        RunWriters<TRowAdapter<TDoubleArrayBuffer>>(capacity, lossless);
        break;
    case 4:
        RunWriters<TRowAdapter<TRealArrayBuffer>>(capacity, lossless);
        break;
    default:
        QFAIL("unknown kind");
    }
}

PLEXATO_TEST_CLASS(TestBuffer)
#include "tst_uBuffer.moc"
