// The capture file: what the writer encodes, the reader gives back; a damaged
// file is refused with the offset where it went wrong.
#include "TestMain.h"

#include "protocol/uCaptureFile.h"

#include <QtTest>

#include <cstdio>
#include <memory>

using namespace Capture;

namespace {

// A reader over bytes in memory.
struct TMemoryReader
{
    // The member order fixes the construction order: Bytes exists before the stream is opened over
    // it, and Stream is open before Reader takes it. In reverse order, Reader goes before Stream
    // is closed with fclose.
    explicit TMemoryReader(std::string bytes)
        : Bytes(std::move(bytes)),
          Stream(fmemopen(Bytes.empty() ? nullptr : Bytes.data(), Bytes.size(), "rb"),
                 &std::fclose),
          Reader(Stream.get())
    {
    }
    // Reads the header and every record; answers the records read.
    std::vector<TRecord> ReadAll()
    {
        std::vector<TRecord> records;
        TRecord r;
        // No records are read when the header is refused; Next stops at the end or on an error,
        // which Error() tells apart.
        if (Reader.ReadHeader())
            while (Reader.Next(r))
                records.push_back(r);
        return records;
    }
    std::string Bytes;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> Stream;
    TReader Reader;
};

THeader TwoPorts()
{
    THeader h;
    h.StartMicros = 1765000000123456;
    // Records refer to ports by index: 0 is the UDP port and 1 is the serial one.
    h.Ports = {{TPortKind::Udp, "127.0.0.1:15005"}, {TPortKind::Serial, "/dev/ttyUSB0"}};
    return h;
}

// A valid file of two records, one on each port.
std::string ValidFile()
{
    std::string file = EncodeHeader(TwoPorts());
    AppendRecord(file, 0, 0, "#1F2;");
    // Built with an explicit length of 7 so that the embedded NUL byte is kept in the record data.
    AppendRecord(file, 1500, 1, std::string("#0SA\0B;", 7));
    return file;
}

template <class T> void Poke(std::string& bytes, size_t at, T value)
{
    // Writes the value low byte first; for example, Poke<uint16_t>(s, 8, 2) sets byte 8 to 2 and
    // byte 9 to 0.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[at + i] = char((uint64_t(value) >> (8 * i)) & 0xFF);
}

} // namespace

class TestCaptureFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TMemoryReader m(ValidFile());
        const std::vector<TRecord> records = m.ReadAll();
        // An empty error text means the whole file was accepted.
        QCOMPARE(QString::fromStdString(m.Reader.Error()), QString());
        const THeader& h = m.Reader.Header();
        QCOMPARE(h.StartMicros, TwoPorts().StartMicros);
        QCOMPARE(h.Ports.size(), size_t(2));
        QCOMPARE(h.Ports[1].Kind, TPortKind::Serial);
        QCOMPARE(QString::fromStdString(h.Ports[1].Name), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[1].Micros, uint64_t(1500));
        QCOMPARE(records[1].Port, uint16_t(1));
        QCOMPARE(records[1].Bytes, std::string("#0SA\0B;", 7));
        // The offset equals the file size, so every byte was consumed.
        QCOMPARE(m.Reader.Offset(), uint64_t(m.Bytes.size()));
    }

    // The layout is the documented one: little-endian, fixed offsets.
    void layout()
    {
        const std::string file = ValidFile();
        QCOMPARE(file.substr(0, 8), std::string("PXCAPTUR"));
        QCOMPARE(uint8_t(file[8]), uint8_t(1)); // version, low byte first
        QCOMPARE(uint8_t(file[9]), uint8_t(0));
        QCOMPARE(uint8_t(file[10]), uint8_t(2)); // ports
        QCOMPARE(uint8_t(file[20]), uint8_t(TPortKind::Udp));
        QCOMPARE(uint8_t(file[21]), uint8_t(15)); // name length
        const size_t firstRecord = 20 + 3 + 15 + 3 + 12;
        // A record has 14 header bytes, with its length at offset 10 and its data right after the
        // header.
        QCOMPARE(uint8_t(file[firstRecord + 10]), uint8_t(5)); // length of "#1F2;"
        QCOMPARE(file.substr(firstRecord + 14, 5), std::string("#1F2;"));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const std::string valid = ValidFile();
        const size_t firstRecord = 20 + 3 + 15 + 3 + 12;
        // The second record starts after the first one's 14 header bytes and 5 data bytes.
        const size_t secondRecord = firstRecord + 14 + 5;

        std::string s = valid;
        s[0] = 'Q';
        QTest::newRow("wrong magic")
            << QByteArray::fromStdString(s) << "offset 0: wrong magic (not a Plexato capture file)";
        QTest::newRow("empty") << QByteArray() << "offset 0: too short for a capture file";
        s = valid;
        Poke<uint16_t>(s, 8, 2);
        QTest::newRow("unknown version")
            << QByteArray::fromStdString(s) << "offset 8: unknown version 2";
        s = valid;
        Poke<uint16_t>(s, 10, 0);
        QTest::newRow("no port") << QByteArray::fromStdString(s)
                                 << "offset 10: port count 0 out of range";
        s = valid;
        s[20] = 9;
        QTest::newRow("unknown port kind")
            << QByteArray::fromStdString(s) << "offset 20: unknown port kind 9";
        QTest::newRow("truncated port table")
            << QByteArray::fromStdString(valid.substr(0, 30)) << "offset 23: truncated port name";
        QTest::newRow("truncated record header")
            << QByteArray::fromStdString(valid.substr(0, secondRecord + 5))
            << QStringLiteral("offset %1: truncated record (5 of 14 header bytes)")
                   .arg(secondRecord);
        QTest::newRow("truncated record bytes")
            << QByteArray::fromStdString(valid.substr(0, valid.size() - 1))
            << QStringLiteral("offset %1: truncated record (6 of 7 bytes)").arg(secondRecord);
        s = valid;
        // One above MaxRecordBytes, which the message gives as 65536 against a bound of 65535.
        Poke<uint32_t>(s, secondRecord + 10, MaxRecordBytes + 1);
        QTest::newRow("length beyond the bound")
            << QByteArray::fromStdString(s)
            << QStringLiteral("offset %1: record length 65536 beyond the bound of 65535")
                   .arg(secondRecord + 10);
        s = valid;
        // Index 2 with only two ports; valid indexes are 0 and 1.
        Poke<uint16_t>(s, secondRecord + 8, 2);
        QTest::newRow("port index out of range")
            << QByteArray::fromStdString(s)
            << QStringLiteral("offset %1: port index 2 out of range (2 ports)")
                   .arg(secondRecord + 8);
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TMemoryReader m(bytes.toStdString());
        m.ReadAll();
        // startsWith lets the reader's message carry more text after the expected part.
        QVERIFY2(QString::fromStdString(m.Reader.Error()).startsWith(message),
                 m.Reader.Error().c_str());
        // A refused file stays refused.
        TRecord r;
        QVERIFY(!m.Reader.Next(r));
    }
};

PLEXATO_TEST_CLASS(TestCaptureFile)
#include "tst_uCaptureFile.moc"
