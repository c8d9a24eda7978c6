/*
 * Cross-checks the German, English and Chinese gettext catalogues bundled as resources against
 * each other and against the texts written in the program's sources. initTestCase parses each
 * catalogue once with TPoCatalog::Parse into Catalogues and scans the source tree with a regular
 * expression for identifier, German and English triples into Code; every later slot only reads
 * these two maps. The checks cover file form (CR LF, UTF-8, unique non-empty entries), identical
 * identifier order in all three files, coverage of and agreement with the code's defaults, Chinese
 * texts really being Chinese, and lookup through TLangTexts.
 */
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "uikit/uLangStrings.h"
#include "uikit/uPoCatalog.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <map>

namespace {

// One text found in the sources: its two defaults and the file it came from, used in failure
// messages.
struct TCodeText
{
    QString German;
    QString English;
    QString File;
};

// Reads ":/lang/Plexato.<code>.po" from the resources; if it cannot be opened the result is empty,
// which wellFormed rejects and Parse turns into an empty catalogue.
QByteArray ReadCatalogue(const QString& code)
{
    QFile file(QStringLiteral(":/lang/Plexato.") + code + QStringLiteral(".po"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The value of one C++ string literal (the part between the quotes).
QString Unescape(const QString& body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (body[i] != QLatin1Char('\\') || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const QChar c = body[++i];
        out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
    }
    return out;
}

// Adjacent literals joined, as the compiler joins them.
QString JoinLiterals(const QString& run)
{
    // Group 1 is the text between the quotes; backslash pairs are taken together, so an escaped
    // quote does not end the literal, and "ab" "cd" joins to abcd.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString out;
    for (const auto& m : literal.globalMatch(run))
        out += Unescape(m.captured(1));
    return out;
}

// Every text identifier the sources name with its German and English
// defaults: PXText("id", "German", "English") and the tables that hand such
// triples to PXText later.
std::map<QString, TCodeText> ScanSources()
{
    // One quoted literal; run below is one or more of them with blanks between, matching adjacent
    // literals the compiler joins.
    static const QString lit = QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"");
    static const QString run = QStringLiteral("((?:%1\\s*)+)").arg(lit);
    // Matches a quoted identifier of two or three dotted parts starting with t or u, then a comma,
    // the German run and the English run; for "tform.caption", "A" "B", "C" group 1 is
    // tform.caption, group 2 joins to AB and group 3 is C.
    static const QRegularExpression call(
        QStringLiteral("\"([tu][a-z0-9_]*\\.[a-z0-9_]+(?:\\.[a-z]+)?)\"\\s*,\\s*") + run +
        QStringLiteral(",\\s*") + run);
    std::map<QString, TCodeText> found;
    // Walks every .cpp and .h under src recursively; files that cannot be opened are skipped.
    QDirIterator it(QStringLiteral(PLEXATO_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // An identifier matched more than once keeps the texts of the last match seen.
        for (const auto& m : call.globalMatch(text))
            found[m.captured(1)] = {JoinLiterals(m.captured(2)), JoinLiterals(m.captured(3)),
                                    file.fileName()};
    }
    return found;
}

// Identifiers the code builds at run time: the port page numbers its captions.
QStringList RuntimeIds()
{
    QStringList ids;
    // Caption identifiers label1 to label20, which no literal in the sources spells out.
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("tinterfacesheet.label%1.caption").arg(i);
    return ids;
}

// Chinese texts that are rightly the same as German or English: names,
// numbers, device paths, format patterns and symbols.
bool MayStayUntranslated(const QString& id)
{
    // Identifiers whose Chinese text may equal the German or English one; the two prefixes below
    // cover whole groups of interface-sheet fields.
    static const QStringList exact = {
        "tmainform.caption",
        "tmainform.edit4.text",
        "tmainform.editsimulaterecv.text",
        "tmainform.editsimulatesend.text",
        "tmainform.menuitem_de.caption",
        "tmainform.menuitem_en.caption",
        "tmainform.menuitem_zh.caption",
        "trunsheet.menuitem_line1.caption",
        "trunsheet.menuitem_line2.caption",
        "ufilehandling.swindowtitle",
        "upxtimechart.schformatmin",
        "upxtimechart.schformatms",
        "upxtimechart.schformatsec",
        "upxxychart.sxychvaly",
        "upxxychart.sxychzeitx",
    };
    return exact.contains(id) || id.startsWith(QLatin1String("tinterfacesheet.combobox")) ||
           id.startsWith(QLatin1String("tinterfacesheet.edit"));
}

using PlexatoTest::HasChinese;

} // namespace

class TestLangCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wellFormed_data();
    void wellFormed();
    void sameIdentifiersInSameOrder();
    void everyIdentifierOfTheCodeIsTranslated_data();
    void everyIdentifierOfTheCodeIsTranslated();
    void germanMapsToItselfAndAgreesWithTheCode();
    void englishAgreesWithTheCode();
    void chineseIsChinese();
    void ribbonChinese_data();
    void ribbonChinese();
    void repeatedGermanTextsCarryTheirContext();
    void lookupThroughTheCatalogue();

private:
    // Catalogues is keyed by language code; Code is keyed by identifier, so its iteration is
    // sorted.
    std::map<QString, TPoCatalog> Catalogues;
    std::map<QString, TCodeText> Code;
};

void TestLangCatalogue::initTestCase()
{
    for (const char* code : {"de", "en", "zh"})
        Catalogues[code] = TPoCatalog::Parse(ReadCatalogue(code));
    Code = ScanSources();
    // The scan must see the program's texts, or every check below is empty.
    QVERIFY(Code.size() > 150);
    QVERIFY(Code.count("ulangstrings.stabrun"));
}

void TestLangCatalogue::wellFormed_data()
{
    QTest::addColumn<QString>("code");
    for (const char* code : {"de", "en", "zh"})
        QTest::newRow(code) << QString(code);
}

void TestLangCatalogue::wellFormed()
{
    QFETCH(QString, code);
    const QByteArray raw = ReadCatalogue(code);
    QVERIFY(!raw.isEmpty());
    QVERIFY(raw.count('\n') > 1000);
    // Equal counts of CR LF pairs and LF bytes mean every line ends in CR LF.
    QCOMPARE(raw.count("\r\n"), raw.count('\n'));
    // Invalid bytes turn into replacement characters on decoding and so do not survive the round
    // trip, making the bytes differ.
    QVERIFY(QString::fromUtf8(raw).toUtf8() == raw); // valid UTF-8
    const TPoCatalog& c = Catalogues[code];
    QVERIFY(c.Header().contains(QLatin1String("charset=UTF-8")));
    QSet<QString> ids;
    for (const TPoEntry& e : c.Entries()) {
        QVERIFY2(!e.Id.isEmpty(), qPrintable(e.MsgId));
        QVERIFY2(!ids.contains(e.Id), qPrintable(e.Id));
        ids.insert(e.Id);
        QVERIFY2(!e.MsgStr.isEmpty(), qPrintable(e.Id));
        QVERIFY2(!e.MsgId.isEmpty(), qPrintable(e.Id));
    }
    // Every reference comment made it into an entry.
    QCOMPARE(qsizetype(c.Entries().size()), raw.count("\n#: "));
}

void TestLangCatalogue::sameIdentifiersInSameOrder()
{
    const auto ids = [](const TPoCatalog& c) {
        QStringList out;
        // Pairing the identifier with the German source text makes both have to match entry by
        // entry and in the same order.
        for (const TPoEntry& e : c.Entries())
            out << e.Id + QLatin1Char('|') + e.MsgId;
        return out;
    };
    const QStringList de = ids(Catalogues["de"]);
    QVERIFY(!de.isEmpty());
    QCOMPARE(ids(Catalogues["en"]), de);
    QCOMPARE(ids(Catalogues["zh"]), de);
}

void TestLangCatalogue::everyIdentifierOfTheCodeIsTranslated_data()
{
    QTest::addColumn<QString>("code");
    for (const char* code : {"de", "en", "zh"})
        QTest::newRow(code) << QString(code);
}

void TestLangCatalogue::everyIdentifierOfTheCodeIsTranslated()
{
    QFETCH(QString, code);
    const TPoCatalog& c = Catalogues[code];
    QStringList missing;
    // Runtime identifiers plus every scanned one; all missing ones are collected and reported in
    // one failure message.
    QStringList ids = RuntimeIds();
    for (const auto& [id, text] : Code)
        ids << id;
    for (const QString& id : ids)
        if (c.ById(id).isEmpty())
            missing << id;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestLangCatalogue::germanMapsToItselfAndAgreesWithTheCode()
{
    // The German catalogue is an identity map, and its text for each scanned identifier must equal
    // the German default in the code.
    for (const TPoEntry& e : Catalogues["de"].Entries())
        QVERIFY2(e.MsgStr == e.MsgId, qPrintable(e.Id));
    for (const auto& [id, text] : Code)
        QVERIFY2(Catalogues["de"].ById(id) == text.German,
                 qPrintable(id + QLatin1String(" in ") + text.File));
}

void TestLangCatalogue::englishAgreesWithTheCode()
{
    for (const auto& [id, text] : Code)
        QVERIFY2(Catalogues["en"].ById(id) == text.English,
                 qPrintable(id + QLatin1String(" in ") + text.File));
}

void TestLangCatalogue::chineseIsChinese()
{
    const TPoCatalog& en = Catalogues["en"];
    for (const TPoEntry& e : Catalogues["zh"].Entries()) {
        if (MayStayUntranslated(e.Id))
            continue;
        QVERIFY2(HasChinese(e.MsgStr), qPrintable(e.Id));
        // Besides containing Chinese, the text must differ from both the German source and the
        // English translation.
        QVERIFY2(e.MsgStr != e.MsgId && e.MsgStr != en.ById(e.Id), qPrintable(e.Id));
    }
}

void TestLangCatalogue::ribbonChinese_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    // Fixed expected Chinese texts for the ribbon; each short name gets the "ulangstrings." prefix
    // in the data rows.
    const char* rows[][2] = {
        {"stabrun", "运行"},
        {"stabedit", "调试"},
        {"stabcons", "端口"},
        {"stabterm", "终端"},
        {"stabinterf", "接口"},
        {"sbuttonconnect", "连接"},
        {"sbuttondisconnect", "断开"},
        {"sbuttonvalreset", "扫除价值"},
        {"sbuttonfullwindow", "全窗口"},
        {"sbuttonfullscreen", "全屏"},
        {"sbuttondelete", "删除"},
        {"sbuttoninstad", "针表/数字仪器"},
        {"sbuttoninstchart", "曲线仪器"},
        {"sbuttoninsttext", "字母仪器"},
        {"sbuttoninstswitches", "开关仪器"},
        {"sbuttoninstopt", "视觉仪器"},
        {"sbuttoninstext", "高级仪器"},
        {"sbuttonkanalliste", "通道列表"},
        {"sbuttonhintergrund", "背景"},
        {"sbuttonclear", "扫除显示"},
        {"sbitbtnentf", "删除"},
        {"sbitbtncom", "串行接口"},
        {"sbitbtnudp", "UDP接口"},
        {"sbuttontest", "连接试验"},
        {"sdatei", "文件"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString("ulangstrings.") + row[0] << QString::fromUtf8(row[1]);
}

void TestLangCatalogue::ribbonChinese()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    QCOMPARE(Catalogues["zh"].ById(id), text);
}

void TestLangCatalogue::repeatedGermanTextsCarryTheirContext()
{
    // Counts every German text; each one used more than once must carry its identifier as msgctxt
    // so the duplicates stay distinct entries.
    QHash<QString, int> uses;
    for (const TPoEntry& e : Catalogues["de"].Entries())
        ++uses[e.MsgId];
    for (const TPoEntry& e : Catalogues["de"].Entries())
        if (uses[e.MsgId] > 1)
            QVERIFY2(e.Context == e.Id, qPrintable(e.Id));
}

void TestLangCatalogue::lookupThroughTheCatalogue()
{
    // The guard sets German as the current language again even when a failed QCOMPARE returns
    // early.
    const auto restore = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TLangTexts::SetCurrent(TLangCode::Zh);
    TLangTexts::SetCatalogue(Catalogues["zh"]);
    QCOMPARE(PXText("upxcontrols.spxwidth", "Breite", "Width"), QString::fromUtf8("宽度"));
    // A text the catalogue does not know by its identifier is found by its
    // German text; one it does not know at all keeps the code's English.
    QCOMPARE(PXText("test.unknown", "Breite", "Width"), QString::fromUtf8("宽度"));
    QCOMPARE(PXText("test.unknown", "Gibt es nicht", "Does not exist"), QString("Does not exist"));
}

PLEXATO_TEST_CLASS(TestLangCatalogue)
#include "tst_uLangCatalogue.moc"
