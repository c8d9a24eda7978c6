/*
 * Table-driven tests of TPoCatalog::Parse and Lookup and of the parser's behaviour on broken
 * input. Each parse row gives PO text, the expected entries as "id=msgid=>msgstr" strings in file
 * order, and the expected header. The rows show that a "#:" reference names the entry and beats
 * msgctxt, escapes are decoded and continuation lines joined, the empty-msgid header is kept out
 * of the entries, plural entries keep form 0, and a malformed entry is dropped while later ones
 * are still read.
 */
#include "TestMain.h"

#include "uikit/uPoCatalog.h"

#include <QtTest>

namespace {

// "id=msgid=>msgstr" per entry, in file order, for compact comparisons.
QStringList Listing(const TPoCatalog& catalog)
{
    QStringList out;
    for (const TPoEntry& e : catalog.Entries())
        out << e.Id + QLatin1Char('=') + e.MsgId + QStringLiteral("=>") + e.MsgStr;
    return out;
}

} // namespace

class TestPoCatalog : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void lookupFallsBackToMsgId();
    void hostileInputNeverCrashes_data();
    void hostileInputNeverCrashes();
};

void TestPoCatalog::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("header");

    QTest::newRow("reference and plain strings")
        << QByteArray("#: m.a\nmsgid \"Ja\"\nmsgstr \"Yes\"\n") << QStringList{"m.a=Ja=>Yes"}
        << QString();
    QTest::newRow("context names the entry without a reference")
        << QByteArray("msgctxt \"m.b\"\nmsgid \"Ja\"\nmsgstr \"Yes\"\n")
        << QStringList{"m.b=Ja=>Yes"} << QString();
    QTest::newRow("reference wins over context")
        << QByteArray("#: m.ref\nmsgctxt \"m.ctx\"\nmsgid \"A\"\nmsgstr \"B\"\n")
        << QStringList{"m.ref=A=>B"} << QString();
    // The file text a\nb \"q\" \\n\t. decodes to a, newline, b "q", a backslash followed by n, a
    // tab and a dot.
    QTest::newRow("escapes")
        << QByteArray("#: m.e\nmsgid \"a\\nb \\\"q\\\" \\\\n\\t.\"\nmsgstr \"x\\\\y\"\n")
        << QStringList{"m.e=a\nb \"q\" \\n\t.=>x\\y"} << QString();
    QTest::newRow("multi-line strings joined")
        << QByteArray("#: m.m\nmsgid \"\"\n\"one\\n\"\n\"two\"\nmsgstr \"\"\n\"eins\\n\"\n  "
                      "\"zwei\"\n")
        << QStringList{"m.m=one\ntwo=>eins\nzwei"} << QString();
    QTest::newRow("CR LF line ends")
        << QByteArray("#: m.a\r\nmsgid \"A\"\r\nmsgstr \"B\"\r\n\r\n#: m.c\r\nmsgid \"C\"\r\n"
                      "msgstr \"D\"\r\n")
        << QStringList{"m.a=A=>B", "m.c=C=>D"} << QString();
    QTest::newRow("header kept apart")
        << QByteArray("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                      "#: m.a\nmsgid \"A\"\nmsgstr \"B\"\n")
        << QStringList{"m.a=A=>B"} << QString("Content-Type: text/plain; charset=UTF-8\n");
    QTest::newRow("entries without blank lines between them")
        << QByteArray("#: m.a\nmsgid \"A\"\nmsgstr \"B\"\n#: m.c\nmsgid \"C\"\nmsgstr \"D\"\n"
                      "msgctxt \"m.e\"\nmsgid \"E\"\nmsgstr \"F\"")
        << QStringList{"m.a=A=>B", "m.c=C=>D", "m.e=E=>F"} << QString();
    QTest::newRow("UTF-8 texts") << QByteArray("#: m.u\nmsgid \"Über\"\nmsgstr \"关于\"\n")
                                 << QStringList{QString::fromUtf8("m.u=Über=>关于")} << QString();
    QTest::newRow("missing msgstr drops the entry")
        << QByteArray("#: m.a\nmsgid \"A\"\n\n#: m.c\nmsgid \"C\"\nmsgstr \"D\"\n")
        << QStringList{"m.c=C=>D"} << QString();
    QTest::newRow("empty msgstr is kept as untranslated")
        << QByteArray("#: m.a\nmsgid \"A\"\nmsgstr \"\"\n") << QStringList{"m.a=A=>"} << QString();
    QTest::newRow("plural: first form only")
        << QByteArray("#: m.p\nmsgid \"Datei\"\nmsgid_plural \"Dateien\"\nmsgstr[0] \"file\"\n"
                      "msgstr[1] \"files\"\n")
        << QStringList{"m.p=Datei=>file"} << QString();
    QTest::newRow("other comments ignored")
        << QByteArray("# translator\n#, fuzzy\n#. note\n#: m.a other.ref\nmsgid \"A\"\nmsgstr "
                      "\"B\"\n")
        << QStringList{"m.a=A=>B"} << QString();
    QTest::newRow("unterminated string skipped, rest still read")
        << QByteArray("#: m.a\nmsgid \"A\nmsgstr \"B\"\n\n#: m.c\nmsgid \"C\"\nmsgstr \"D\"\n")
        << QStringList{"m.c=C=>D"} << QString();
    QTest::newRow("text after the closing quote rejects the line")
        << QByteArray("#: m.a\nmsgid \"A\" junk\nmsgstr \"B\"\n") << QStringList{} << QString();
    QTest::newRow("empty input") << QByteArray() << QStringList{} << QString();
}

void TestPoCatalog::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QFETCH(QString, header);
    const TPoCatalog catalog = TPoCatalog::Parse(text);
    QCOMPARE(Listing(catalog), entries);
    QCOMPARE(catalog.Header(), header);
}

void TestPoCatalog::lookupFallsBackToMsgId()
{
    const TPoCatalog catalog = TPoCatalog::Parse("#: m.a\nmsgid \"Eingang\"\nmsgstr \"Input\"\n\n"
                                                 "#: m.b\nmsgid \"Eingang\"\nmsgstr \"Line-in\"\n\n"
                                                 "#: m.empty\nmsgid \"Ausgang\"\nmsgstr \"\"\n");
    // An identifier that is known picks its own translation even when another entry shares the
    // German text.
    QCOMPARE(catalog.Lookup("m.b", "Eingang"), QString("Line-in"));
    // An unknown identifier takes the first entry with the same German text.
    QCOMPARE(catalog.Lookup("m.unknown", "Eingang"), QString("Input"));
    // An empty translation leaves the text as it is.
    QVERIFY(catalog.Lookup("m.empty", "Ausgang").isNull());
    QVERIFY(catalog.Lookup("m.unknown", "Nichts").isNull());
}

void TestPoCatalog::hostileInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("lone backslash at end") << QByteArray("msgid \"\\");
    QTest::newRow("quote only") << QByteArray("\"");
    QTest::newRow("keyword without string") << QByteArray("msgid\nmsgstr\n#:\n");
    QTest::newRow("unclosed plural index") << QByteArray("msgid \"a\"\nmsgstr[ \"b\"\n");
    // The explicit length of 30 bytes keeps the embedded NUL bytes that a C string would stop at.
    QTest::newRow("NUL bytes") << QByteArray("#: m.a\0\nmsgid \"A\0B\"\nmsgstr \"\0\"\n", 30);
    QTest::newRow("invalid UTF-8")
        << QByteArray("#: m.\xff\nmsgid \"\xc3\"\nmsgstr \"\xfe\xff\"\n");
    QTest::newRow("continuation before any keyword") << QByteArray("\"x\"\n\"y\"\n");
    QTest::newRow("only CRs") << QByteArray("\r\r\r\r");
}

void TestPoCatalog::hostileInputNeverCrashes()
{
    QFETCH(QByteArray, text);
    const TPoCatalog catalog = TPoCatalog::Parse(text);
    // Whatever was read must be usable, and no line makes more than one entry.
    for (const TPoEntry& e : catalog.Entries())
        (void)catalog.Lookup(e.Id, e.MsgId);
    // A text with n newlines has at most n + 1 lines, and that bounds the number of entries.
    QVERIFY(catalog.Entries().size() <= size_t(text.count('\n') + 1));
}

PLEXATO_TEST_CLASS(TestPoCatalog)
#include "tst_uPoCatalog.moc"
