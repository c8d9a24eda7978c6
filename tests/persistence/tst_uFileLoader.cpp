/*
 * Exercises the line-based project file reader and writer of TFileLoad through a registry that
 * uses every entry kind. TProject registers a general set and a gauge set. The gauge factory
 * appends a new TGauge for each PXGAUGE block, and the general factory returns one member.
 * OnWriteProject writes general first, then each gauge. Save and Load go through an in-memory
 * QBuffer, and Field and DumpAll turn a gauge into text so that a failing comparison names the
 * property that differs. The tests cover round trips, the exact written form, parsing and
 * rejection rules, headers, line ends, numbered families gated by a count, value copies, error
 * reports and file access.
 */
#include "TestMain.h"

#include "persistence/uFileLoader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <memory>
#include <vector>

namespace {

// The positions match the names given to Enum in TProject: horz is 0, vert is 1 and both is 2.
enum class TOrient
{
    Horz,
    Vert,
    Both
};

// This is the length of the curve colour array and the highest count the curveQty setter accepts.
// One numbered colour key is registered for each slot.
constexpr int MaxCurves = 4;

// An instrument-like object with one property of every entry kind and a
// numbered family behind a count.
struct TGauge
{
    // The defaults are chosen so that an untouched field can be told from a read one. For example,
    // a rejected position line leaves "3,4".
    int32_t Decimal = 1;
    double Scale = 1.0;
    bool ShowName = false;
    TColor BackColor = 0x00FFFFFF;
    int32_t Left = 3;
    int32_t Top = 4;
    std::string Name = "gauge";
    TFontSpec Font{"Gauge Sans", 12, 0x00112233, false, false, false, false};
    TOrient Orient = TOrient::Horz;
    int32_t CurveQty = 1;
    // The distinct default colours 1 to 4 show which family members a load overwrote.
    std::array<TColor, MaxCurves> CurveColor{1, 2, 3, 4};

    // Scale is reached only through these accessors, to test the getter/setter form of Real.
    void SetScale(double v) { Scale = v; }
    double GetScale() const { return Scale; }
};

QString Hex(TColor c)
{
    // Gives lower-case hex without leading zeros: 0x00FFFFFF becomes "ffffff" and 0 becomes "0".
    return QString::number(c, 16);
}

QString Dump(const TFontSpec& f)
{
    // Gives name/size/colour/ followed by the letters of the set styles. A bold 14-point font
    // "Mono" with colour 0 dumps as "Mono/14/0/B".
    return QString("%1/%2/%3/%4%5%6%7")
        .arg(QString::fromStdString(f.Name))
        .arg(f.Size)
        .arg(Hex(f.Color))
        .arg(f.Bold ? "B" : "")
        .arg(f.Italic ? "I" : "")
        .arg(f.StrikeOut ? "S" : "")
        .arg(f.Underline ? "U" : "");
}

// One property of a gauge as text, so that a failing comparison says what differs.
QString Field(const TGauge& g, const QString& name)
{
    if (name == "decimal")
        return QString::number(g.Decimal);
    if (name == "scale")
        return QString::number(g.Scale, 'g', 17);
    if (name == "showName")
        return g.ShowName ? "true" : "false";
    if (name == "bckColor")
        return Hex(g.BackColor);
    if (name == "position")
        return QString("%1,%2").arg(g.Left).arg(g.Top);
    if (name == "name")
        return QString::fromStdString(g.Name);
    if (name == "font")
        return Dump(g.Font);
    if (name == "orient")
        return QString::number(int(g.Orient));
    if (name == "curveQty")
        return QString::number(g.CurveQty);
    if (name.startsWith("curve"))
        return Hex(g.CurveColor[size_t(name.mid(5, 1).toInt() - 1)]);
    // An unknown field name comes back marked with "?", so a mistyped name shows in the compared
    // text.
    return "?" + name;
}

// The fields DumpAll compares, in a fixed order; two dumps are equal only when all of these match.
const QStringList AllFields{"decimal", "scale",  "showName", "bckColor", "position",
                            "name",    "font",   "orient",   "curveQty", "curve1",
                            "curve2",  "curve3", "curve4"};

QString DumpAll(const TGauge& g)
{
    QStringList parts;
    for (const QString& f : AllFields)
        parts << f + "=" + Field(g, f);
    return parts.join(' ');
}

struct TGeneral
{
    bool Verbose = false;
};

// A registry with a general set and a gauge set, and a project walk over
// the objects it holds.
struct TProject
{
    TFileLoad Files;
    TGeneral General;
    std::vector<std::unique_ptr<TGauge>> Gauges;
    // Non-owning pointers to sets held by Files. The write walk uses them, and so do tests that
    // add probe entries after construction.
    TFLSetOf<TGeneral>* GeneralSet = nullptr;
    TFLSetOf<TGauge>* GaugeSet = nullptr;
    // The four curve colour entries in number order, switched on or off by the curveQty getter.
    std::vector<TFLEintrag*> Curves;
    QStringList Errors;
    QStringList Trace; // accessor calls that record themselves
    // Set by the gauge factory, to check that Loading() is already true when a read creates an
    // object.
    bool LoadingSeenInCreate = false;
    // Counts curveQty getter calls; numberedFamily expects one per written gauge.
    int CountGetterCalls = 0;

    TProject()
    {
        GeneralSet = &Files.CreateSet<TGeneral>("PXGENERAL", [this] { return &General; });
        GeneralSet->Bool("verbose", &TGeneral::Verbose);

        GaugeSet = &Files.CreateSet<TGauge>("PXGAUGE", [this] {
            LoadingSeenInCreate = Files.Loading();
            Gauges.push_back(std::make_unique<TGauge>());
            return Gauges.back().get();
        });
        TFLSetOf<TGauge>& s = *GaugeSet;
        s.Integer("decimal", &TGauge::Decimal);
        // Real here takes member function pointers for the getter and setter instead of a data
        // member.
        s.Real("scale", &TGauge::GetScale, &TGauge::SetScale);
        s.Bool("showName", &TGauge::ShowName);
        s.Color("bckColor", &TGauge::BackColor);
        s.IntXY("position", &TGauge::Left, &TGauge::Top);
        s.String(
            "name", [](const TGauge& g) { return g.Name; },
            [](TGauge& g, const std::string& v) { g.Name = v; });
        s.Font("font", &TGauge::Font);
        s.Enum("orient", {"horz", "vert", "both"}, &TGauge::Orient);
        // The count is registered before its family. Its getter runs during writing and calls
        // ActivateFamily, which switches the curve entries registered after it on or off before
        // they are reached.
        s.Integer(
            "curveQty",
            [this](const TGauge& g) {
                ++CountGetterCalls;
                TFLSet::ActivateFamily(Curves, g.CurveQty);
                return g.CurveQty;
            },
            [](TGauge& g, int32_t v) {
                // Counts outside 0..MaxCurves are dropped and the old count is kept, so a file
                // cannot make a later ActivateFamily call go past the array.
                if (v >= 0 && v <= MaxCurves)
                    g.CurveQty = v;
            });
        for (int n = 1; n <= MaxCurves; ++n) {
            TFLEColor& e = s.Color(
                "curve" + std::to_string(n) + "Color",
                [this](const TGauge& g, int index) {
                    Trace << QString("get%1").arg(index);
                    return g.CurveColor[size_t(index - 1)];
                },
                [this](TGauge& g, int index, TColor v) {
                    Trace << QString("set%1").arg(index);
                    g.CurveColor[size_t(index - 1)] = v;
                });
            // The entry gets its number n, which is passed as the index to the accessors above.
            // The second argument is true only for the first member.
            e.Numbered(n, n == 1);
            Curves.push_back(&e);
        }

        Files.OnWriteProject = [this](TFLWriter& w) {
            w.Write(GeneralSet, General);
            for (const auto& g : Gauges)
                w.Write(GaugeSet, *g);
        };
        // Programming errors reported during writing are collected here so tests can check their
        // text and count.
        Files.OnProgrammingError = [this](const std::string& e) {
            Errors << QString::fromStdString(e);
        };
    }

    // On failure this returns a marker text, so a later comparison shows that saving failed.
    QByteArray Save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!Files.SaveToDevice(buffer))
            return "<save failed>";
        return buffer.data();
    }

    // The result of the load is ignored; tests check the resulting objects instead.
    void Load(const QByteArray& text)
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        Files.LoadFromDevice(buffer);
    }

    // Creates a gauge directly, without the factory, to build a source project before Save.
    TGauge& Add()
    {
        Gauges.push_back(std::make_unique<TGauge>());
        return *Gauges.back();
    }
};

// The gauge read back from a single block holding the given entry lines.
TGauge LoadOne(const QByteArray& entryLines)
{
    TProject p;
    p.Load("PXGAUGE\n" + entryLines + "\n");
    return p.Gauges.size() == 1 ? *p.Gauges[0] : TGauge{-999};
}

} // namespace

// Registers TGauge with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(TGauge)

class TestFileLoader : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writtenForm();
    void readRules_data();
    void readRules();
    void keyOrder_data();
    void keyOrder();
    void headers_data();
    void headers();
    void lineEnds_data();
    void lineEnds();
    void lineEndAcrossReadChunks();
    void overlongLine();
    void textWithLineBreakStaysOneEntry();
    void numberedFamily();
    void loadingFlagAndObjects();
    void valueCopy();
    void missingOrForeignSet();
    void blockWithoutObject();
    void namesAreCut();
    void files();
};

void TestFileLoader::roundTrip_data()
{
    QTest::addColumn<TGauge>("gauge");
    QTest::addColumn<QByteArray>("line"); // one line the file must contain

    TGauge g;
    QTest::newRow("defaults") << g << QByteArray("decimal 1");
    g = {};
    g.Scale = 0.1;
    // Reals are written with a comma as the decimal mark.
    QTest::newRow("real 0,1") << g << QByteArray("scale 0,1");
    g.Scale = -12.25;
    QTest::newRow("negative real") << g << QByteArray("scale -12,25");
    g.Scale = 1.5e20;
    // The exponent is written with an upper-case E and no plus sign or leading zeros.
    QTest::newRow("large real") << g << QByteArray("scale 1,5E20");
    g.Scale = -1.25e-7;
    QTest::newRow("small real") << g << QByteArray("scale -1,25E-7");
    g.Scale = 123456789012345.0;
    // Fifteen significant digits are written in full, without an exponent.
    QTest::newRow("15 digits") << g << QByteArray("scale 123456789012345");
    g = {};
    g.Decimal = INT32_MIN;
    QTest::newRow("lowest integer") << g << QByteArray("decimal -2147483648");
    g.Decimal = INT32_MAX;
    QTest::newRow("highest integer") << g << QByteArray("decimal 2147483647");
    g = {};
    g.BackColor = 0x8000000F;
    // Colours are written as $ followed by eight upper-case hex digits, with the high byte
    // included.
    QTest::newRow("system colour") << g << QByteArray("bckColor $8000000F");
    g.BackColor = 0x00FF8000;
    QTest::newRow("plain colour") << g << QByteArray("bckColor $00FF8000");
    g = {};
    g.ShowName = true;
    g.Left = 0;
    g.Top = 9000;
    QTest::newRow("bool and position") << g << QByteArray("position x=0 y=9000");
    g = {};
    g.Name = "Tank \"A\"";
    // Inner quotes are written as they are, without escaping; the reader takes everything between
    // the first and the last quote.
    QTest::newRow("quotes in text") << g << QByteArray("name \"Tank \"A\"\"");
    g.Name = "";
    QTest::newRow("empty text") << g << QByteArray("name \"\"");
    g.Name = "\"";
    QTest::newRow("text is one quote") << g << QByteArray("name \"\"\"");
    g.Name = "  Grüße\t#5";
    // Leading blanks and an inner tab are kept; writtenForm shows that only trailing white space
    // is dropped.
    QTest::newRow("utf-8, tab, leading blanks") << g << QByteArray("name \"  Grüße\t#5\"");
    g = {};
    g.Font = {"DejaVu Sans", 14, 0, true, false, false, false};
    QTest::newRow("font bold")
        << g << QByteArray("font name=\"DejaVu Sans\" size=14 color=$00000000 style=bold");
    g.Font = {"Mono", 9, 0x8000000F, true, true, true, true};
    QTest::newRow("font all styles")
        << g
        << QByteArray(
               "font name=\"Mono\" size=9 color=$8000000F style=bold,italic,strikeout,underline");
    g.Font = {"Serif", 0, 0x00ABCDEF, false, true, false, true};
    QTest::newRow("font italic underline")
        << g << QByteArray("font name=\"Serif\" size=0 color=$00ABCDEF style=italic,underline");
    g = {};
    g.Orient = TOrient::Both;
    QTest::newRow("enum") << g << QByteArray("orient both");
    g = {};
    g.CurveQty = 4;
    g.CurveColor = {0x10, 0x20, 0x8000000F, 0x00FFFFFF};
    // With CurveQty 4 every family member is written, the last one included.
    QTest::newRow("full family") << g << QByteArray("curve4Color $00FFFFFF");
}

void TestFileLoader::roundTrip()
{
    QFETCH(TGauge, gauge);
    QFETCH(QByteArray, line);

    TProject source;
    source.General.Verbose = true;
    source.Add() = gauge;
    source.Add(); // a second block follows, so the first one must end cleanly
    const QByteArray text = source.Save();
    // On failure QVERIFY2 prints the whole saved text.
    QVERIFY2(text.split('\n').contains(line), text.constData());

    TProject target;
    target.Load(text);
    QVERIFY(target.General.Verbose);
    QCOMPARE(target.Gauges.size(), size_t(2));
    QCOMPARE(DumpAll(*target.Gauges[0]), DumpAll(gauge));
    QCOMPARE(DumpAll(*target.Gauges[1]), DumpAll(TGauge{}));
    // A second save of the objects just read must give identical bytes, so reading and writing
    // undo each other for these values.
    QCOMPARE(target.Save(), text);
}

void TestFileLoader::writtenForm()
{
    TProject p;
    TGauge& g = p.Add();
    g.Scale = 0.5;
    g.Left = 40;
    g.Top = 16;
    g.Name = "Level  \t";
    g.Font = {"DejaVu Sans", 14, 0, true, false, false, false};
    g.CurveQty = 2;
    // The expected text shows the general block first, the gauge keys in registration order, the
    // blanks and tab cut from the end of the name, and only curve1 and curve2 written because
    // CurveQty is 2.
    QCOMPARE(p.Save(), QByteArray("PXGENERAL\n"
                                  "verbose false\n"
                                  "PXGAUGE\n"
                                  "decimal 1\n"
                                  "scale 0,5\n"
                                  "showName false\n"
                                  "bckColor $00FFFFFF\n"
                                  "position x=40 y=16\n"
                                  "name \"Level\"\n"
                                  "font name=\"DejaVu Sans\" size=14 color=$00000000 style=bold\n"
                                  "orient horz\n"
                                  "curveQty 2\n"
                                  "curve1Color $00000001\n"
                                  "curve2Color $00000002\n"));

    // An enum index outside its names leaves the key alone, without the blank.
    g.Orient = static_cast<TOrient>(7);
    // A count of 0 writes no family member, so the text ends with the curveQty line.
    g.CurveQty = 0;
    const QByteArray text = p.Save();
    QVERIFY(text.endsWith("orient\ncurveQty 0\n"));
}

void TestFileLoader::readRules_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const TGauge d;
    // A rejected integer line leaves the default, so those rows expect its text.
    const QString unchangedDecimal = Field(d, "decimal");
    QTest::newRow("int") << QByteArray("decimal -3") << "decimal"
                         << "-3";
    // An integer must be plain decimal with an optional minus sign, exactly one blank after the
    // key, nothing after the value, and it must fit in 32 bits.
    QTest::newRow("int plus") << QByteArray("decimal +3") << "decimal" << unchangedDecimal;
    QTest::newRow("int hex") << QByteArray("decimal $10") << "decimal" << unchangedDecimal;
    QTest::newRow("int blank after") << QByteArray("decimal 3 ") << "decimal" << unchangedDecimal;
    QTest::newRow("int two blanks") << QByteArray("decimal  3") << "decimal" << unchangedDecimal;
    QTest::newRow("int overflow") << QByteArray("decimal 2147483648") << "decimal"
                                  << unchangedDecimal;
    QTest::newRow("key alone") << QByteArray("decimal") << "decimal" << unchangedDecimal;
    QTest::newRow("empty value") << QByteArray("decimal ") << "decimal" << unchangedDecimal;
    // A key must match whole and in case; a longer or differently cased key is unknown.
    QTest::newRow("longer key") << QByteArray("decimals 4") << "decimal" << unchangedDecimal;
    QTest::newRow("key case") << QByteArray("Decimal 4") << "decimal" << unchangedDecimal;

    // Reals accept a point or a comma, and Field always prints with a point.
    QTest::newRow("real point") << QByteArray("scale 12.5") << "scale"
                                << "12.5";
    QTest::newRow("real comma") << QByteArray("scale 12,5") << "scale"
                                << "12.5";
    QTest::newRow("real exponent") << QByteArray("scale 1,5e3") << "scale"
                                   << "1500";
    // A real that cannot be parsed leaves the default 1.
    QTest::newRow("real two marks") << QByteArray("scale 1,2,3") << "scale"
                                    << "1";
    QTest::newRow("real word") << QByteArray("scale much") << "scale"
                               << "1";

    QTest::newRow("bool yes") << QByteArray("showName yes") << "showName"
                              << "false";
    // A value starting with lower-case "true" reads as true, as "trueish" shows; "yes" and "True"
    // leave it false.
    QTest::newRow("bool trueish") << QByteArray("showName trueish") << "showName"
                                  << "true";
    QTest::newRow("bool True") << QByteArray("showName True") << "showName"
                               << "false";

    // Colours accept a decimal number or $ with up to eight hex digits. A word or nine hex digits
    // keeps the default ffffff.
    QTest::newRow("colour decimal") << QByteArray("bckColor 255") << "bckColor"
                                    << "ff";
    QTest::newRow("colour system") << QByteArray("bckColor $8000000F") << "bckColor"
                                   << "8000000f";
    QTest::newRow("colour all bits") << QByteArray("bckColor $FFFFFFFF") << "bckColor"
                                     << "ffffffff";
    QTest::newRow("colour word") << QByteArray("bckColor red") << "bckColor"
                                 << "ffffff";
    QTest::newRow("colour too long") << QByteArray("bckColor $100000000") << "bckColor"
                                     << "ffffff";

    QTest::newRow("xy") << QByteArray("position x=7 y=8") << "position"
                        << "7,8";
    // Text after the y value is ignored.
    QTest::newRow("xy trailing text") << QByteArray("position x=7 y=8 px") << "position"
                                      << "7,8";
    // Negative coordinates, a missing blank or value, upper-case X= or Y= and values too large for
    // 32 bits reject the whole line and leave 3,4.
    QTest::newRow("xy negative x") << QByteArray("position x=-5 y=10") << "position"
                                   << "3,4";
    QTest::newRow("xy negative y") << QByteArray("position x=5 y=-10") << "position"
                                   << "3,4";
    QTest::newRow("xy no blank") << QByteArray("position x=7y=8") << "position"
                                 << "3,4";
    QTest::newRow("xy no y value") << QByteArray("position x=7 y=") << "position"
                                   << "3,4";
    QTest::newRow("xy upper case") << QByteArray("position X=7 Y=8") << "position"
                                   << "3,4";
    QTest::newRow("xy overflow") << QByteArray("position x=99999999999 y=1") << "position"
                                 << "3,4";

    QTest::newRow("text") << QByteArray("name \"Tank\"") << "name"
                          << "Tank";
    // A text value must be quoted; an unquoted word or an unclosed quote keeps the default name.
    QTest::newRow("text unquoted") << QByteArray("name Tank") << "name"
                                   << "gauge";
    QTest::newRow("text open") << QByteArray("name \"Tank") << "name"
                               << "gauge";
    QTest::newRow("text lone quote") << QByteArray("name \"") << "name"
                                     << "gauge";
    QTest::newRow("text inner quote") << QByteArray("name \"a\"b\"") << "name"
                                      << "a\"b";
    QTest::newRow("text keeps blanks") << QByteArray("name \" a  b \"") << "name"
                                       << " a  b ";

    // Enum names match regardless of case but only in full. An unknown name or a prefix keeps the
    // default index 0.
    QTest::newRow("enum case") << QByteArray("orient Horz") << "orient"
                               << "0";
    QTest::newRow("enum upper") << QByteArray("orient VERT") << "orient"
                                << "1";
    QTest::newRow("enum unknown") << QByteArray("orient diagonal") << "orient"
                                  << "0";
    QTest::newRow("enum prefix") << QByteArray("orient ver") << "orient"
                                 << "0";

    // A font line always replaces the whole font; missing parts take the
    // defaults of a new font, not the old values.
    const QString fresh = Dump(TFontSpec{});
    QTest::newRow("font garbage") << QByteArray("font garbage") << "font" << fresh;
    QTest::newRow("font size only") << QByteArray("font size=20") << "font"
                                    << "/20/0/";
    // An unreadable size falls back to the new-font size of 10 while the other parts still apply.
    QTest::newRow("font parts")
        << QByteArray("font name=\"Mono\" size=x color=$000000FF style=italic,underline") << "font"
        << "Mono/10/ff/IU";
    QTest::newRow("font empty name") << QByteArray("font name=\"\" size=8") << "font"
                                     << "/8/0/";
    // Keywords inside the quoted name belong to the name and are not read as parts.
    QTest::newRow("font name holds keywords")
        << QByteArray("font name=\"size=30 style=bold\" size=8") << "font"
        << "size=30 style=bold/8/0/";
    QTest::newRow("font order free")
        << QByteArray("font style=strikeout color=$8000000F name=\"A B\"") << "font"
        << "A B/10/8000000f/S";
    // The style list ends at the first blank, so "italic" is not read.
    QTest::newRow("font style stops at blank") << QByteArray("font style=bold italic") << "font"
                                               << "/10/0/B";
}

void TestFileLoader::readRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(Field(LoadOne(line), field), expected);
}

void TestFileLoader::keyOrder_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("expected");

    TGauge g;
    g.Decimal = 5;
    g.Scale = 2;
    g.ShowName = true;
    g.BackColor = 0x000000FF;
    g.Left = 10;
    g.Top = 20;
    g.Name = "B";
    g.Orient = TOrient::Vert;
    const QString full = DumpAll(g);
    const QByteArray lines[] = {"decimal 5",          "scale 2",    "showName true", "bckColor 255",
                                "position x=10 y=20", "name \"B\"", "orient vert"};
    QByteArray reversed;
    // Builds the seven lines in reverse, from "orient vert" down to "decimal 5".
    for (int i = 6; i >= 0; --i)
        reversed += lines[i] + "\n";
    QTest::newRow("reversed") << reversed << full;
    QTest::newRow("shuffled") << QByteArray("name \"B\"\nscale 2\norient vert\ndecimal 5\n"
                                            "position x=10 y=20\nbckColor 255\nshowName true")
                              << full;
    // Scale and showName come after all the other keys; a key skipped at its usual place is still
    // read when it turns up later.
    QTest::newRow("written order after a skip")
        << QByteArray("decimal 5\nbckColor 255\nposition x=10 y=20\nname \"B\"\norient vert\n"
                      "scale 2\nshowName true")
        << full;
    // For repeated keys the last value wins; showName, bckColor and position appear once and come
    // from their only line.
    QTest::newRow("twice, later wins")
        << QByteArray("decimal 4\nscale 9\nshowName true\nbckColor 255\nposition x=10 y=20\n"
                      "name \"A\"\norient both\ndecimal 5\nscale 2\nname \"B\"\norient vert")
        << full;
    // Unknown keys, empty lines, "#7" and the indented name line are ignored, so the name is B,
    // not C.
    QTest::newRow("unknown keys between")
        << QByteArray("colour 1\ndecimal 5\nscale 2\n\n#7\nshowName true\nbckColor 255\n"
                      "position x=10 y=20\n  name \"C\"\nname \"B\"\norient vert\nzzz")
        << full;
}

void TestFileLoader::keyOrder()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, expected);
    QCOMPARE(DumpAll(LoadOne(lines)), expected);
}

void TestFileLoader::headers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("decimals"); // of the gauges created, in order
    QTest::addColumn<bool>("verbose");

    // Lines before the first header belong to no set and are dropped.
    QTest::newRow("text before first header")
        << QByteArray("decimal 9\nhello world\n\n\nPXGAUGE\ndecimal 2\n") << QStringList{"2"}
        << false;
    QTest::newRow("empty lines everywhere")
        << QByteArray("\n\nPXGAUGE\n\ndecimal 2\n\n\nPXGAUGE\n\n\ndecimal 3\n\n")
        << QStringList{"2", "3"} << false;
    // A header matches when a set name begins the line, so PXGAUGES opens a gauge block.
    QTest::newRow("longer header is a prefix match")
        << QByteArray("PXGAUGES\ndecimal 2\n") << QStringList{"2"} << false;
    // After an unknown header every entry is dropped, even a key of another set, until a known
    // header comes.
    QTest::newRow("unknown set and its entries ignored")
        << QByteArray("PXGAUGE\ndecimal 2\nPXUNKNOWN\ndecimal 7\nverbose true\nPXGENERAL\n"
                      "verbose true\n")
        << QStringList{"2"} << true;
    // Lower-case pxgauge is not a header, so its "decimal 3" goes to the open gauge block and
    // overwrites 2.
    QTest::newRow("header in lower case is not one")
        << QByteArray("PXGAUGE\ndecimal 2\npxgauge\ndecimal 3\n") << QStringList{"3"} << false;
    QTest::newRow("header with trailing blank")
        << QByteArray("PXGAUGE \ndecimal 2\n") << QStringList{"2"} << false;
    // A leading blank keeps the line from matching a header, and the decimal after it has no open
    // block.
    QTest::newRow("indented header ignored")
        << QByteArray(" PXGAUGE\ndecimal 2\n") << QStringList{} << false;
    // A block with no entries still creates a gauge, which keeps the default decimal 1.
    QTest::newRow("empty block") << QByteArray("PXGAUGE\nPXGAUGE\ndecimal 6")
                                 << QStringList{"1", "6"} << false;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << false;
    // A prefix of a set name does not open a block.
    QTest::newRow("only P") << QByteArray("P\nPX\nPXG\n") << QStringList{} << false;
}

void TestFileLoader::headers()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, decimals);
    QFETCH(bool, verbose);

    TProject p;
    p.Load(text);
    QStringList got;
    for (const auto& g : p.Gauges)
        got << QString::number(g->Decimal);
    QCOMPARE(got, decimals);
    QCOMPARE(p.General.Verbose, verbose);
}

void TestFileLoader::lineEnds_data()
{
    QTest::addColumn<QByteArray>("eol");
    QTest::addColumn<bool>("finalEol");
    QTest::newRow("LF") << QByteArray("\n") << true;
    QTest::newRow("CR") << QByteArray("\r") << true;
    QTest::newRow("CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("LF, none at the end") << QByteArray("\n") << false;
    QTest::newRow("CR LF, none at the end") << QByteArray("\r\n") << false;
    QTest::newRow("LF CR reads an empty line between") << QByteArray("\n\r") << true;
}

void TestFileLoader::lineEnds()
{
    QFETCH(QByteArray, eol);
    QFETCH(bool, finalEol);

    TProject source;
    TGauge& g = source.Add();
    g.Decimal = 3;
    g.Name = "x";
    g.Font.Bold = true;
    g.CurveQty = 2;
    source.Add().Orient = TOrient::Both;
    QByteArray text = source.Save();
    // Replaces every LF of the saved text with the line end under test.
    text.replace("\n", eol);
    if (!finalEol)
        text.chop(eol.size());

    TProject target;
    target.Load(text);
    QCOMPARE(target.Gauges.size(), size_t(2));
    QCOMPARE(DumpAll(*target.Gauges[0]), DumpAll(*source.Gauges[0]));
    QCOMPARE(DumpAll(*target.Gauges[1]), DumpAll(*source.Gauges[1]));
}

// The reader works in chunks; a CR at the end of one chunk and the LF at the
// start of the next are still one line end, and a line may span chunks.
void TestFileLoader::lineEndAcrossReadChunks()
{
    for (int shift = -2; shift <= 2; ++shift) {
        const int filler = 64 * 1024 - 1 + shift; // the CR of the filler line lands near the seam
        QByteArray text(filler, 'x');
        // The 70000-character name line is longer than one chunk, so it spans a seam. The empty CR
        // LF line after it must not end the block.
        text += "\r\nPXGAUGE\r\ndecimal 2\r\nname \"" + QByteArray(70000, 'n') +
                "\"\r\n\r\ndecimal 3\r\n";
        TProject p;
        p.Load(text);
        QCOMPARE(p.Gauges.size(), size_t(1));
        QCOMPARE(p.Gauges[0]->Decimal, 3);
        QCOMPARE(p.Gauges[0]->Name.size(), size_t(70000));
    }
}

// A line beyond the reader's limit is cut; its rest must not be taken for
// lines of its own, and the lines after it are read normally.
void TestFileLoader::overlongLine()
{
    const qsizetype max = qsizetype(MaxFLLineLength);
    TProject p;
    // "name \"" is 6 characters, so with the a's the name line reaches the limit exactly before
    // "decimal 7\"". The cut leaves an unclosed quote, so the name is rejected, and the cut tail
    // is not read as a decimal line. The PXGAUGE at the end of the q line likewise opens no second
    // block, and the z line is skipped before "decimal 6".
    p.Load("PXGAUGE\nname \"" + QByteArray(max - 6, 'a') + "decimal 7\"\nshowName true\n" +
           QByteArray(max, 'q') + "PXGAUGE\r\norient vert\n" + QByteArray(3 * max, 'z') +
           "\ndecimal 6");
    QCOMPARE(p.Gauges.size(), size_t(1));
    QCOMPARE(p.Gauges[0]->Name, std::string("gauge"));
    QCOMPARE(p.Gauges[0]->Decimal, 6);
    QVERIFY(p.Gauges[0]->ShowName);
    QCOMPARE(p.Gauges[0]->Orient, TOrient::Vert);
}

// A stored text with a line break must stay one entry: otherwise its tail
// could start a block of its own (here: a second gauge) when the file is read.
void TestFileLoader::textWithLineBreakStaysOneEntry()
{
    TProject source;
    source.Add().Name = "a\nPXGAUGE\rdecimal 9\r\n";
    source.Add().Font.Name = "F\nPXGAUGE";
    TProject target;
    target.Load(source.Save());
    QCOMPARE(target.Gauges.size(), size_t(2));
    // Each inner line break is written as a blank and the one at the end goes with the trailing
    // white space, so the text stays one entry and decimal keeps its default.
    QCOMPARE(target.Gauges[0]->Name, std::string("a PXGAUGE decimal 9"));
    QCOMPARE(target.Gauges[0]->Decimal, 1);
    QCOMPARE(target.Gauges[1]->Font.Name, std::string("F PXGAUGE"));
}

void TestFileLoader::numberedFamily()
{
    TProject p;
    p.Add().CurveQty = 3;
    p.Add().CurveQty = 1;
    p.Add().CurveQty = 0;
    const QByteArray text = p.Save();
    // Three gauges with counts 3, 1 and 0 give three getter calls, and curve getters 1 to 3, then
    // 1, then none.
    QCOMPARE(p.CountGetterCalls, 3);
    // Splitting at 'P' separates the blocks because no other capital P occurs in this text.
    const QList<QByteArray> blocks = text.split('P');
    QCOMPARE(blocks.size(), 5); // "", general, three gauges
    QVERIFY(blocks[2].contains("curve3Color") && !blocks[2].contains("curve4Color"));
    QVERIFY(blocks[3].contains("curve1Color") && !blocks[3].contains("curve2Color"));
    QVERIFY(!blocks[4].contains("curve1Color"));
    // Every accessor of a family member saw its own number.
    QCOMPARE(p.Trace, (QStringList{"get1", "get2", "get3", "get1"}));

    // Reading ignores Active: a member the count did not write is still read.
    TGauge g = LoadOne("curveQty 1\ncurve4Color $00000040\ncurve2Color 32");
    QCOMPARE(g.CurveQty, 1);
    QCOMPARE(g.CurveColor, (std::array<TColor, 4>{1, 32, 3, 64}));
}

void TestFileLoader::loadingFlagAndObjects()
{
    TProject p;
    bool loadingInSetter = false;
    // This probe entry is added after construction and records whether Loading() is true while its
    // setter runs.
    p.GeneralSet->Bool(
        "probe", [](const TGeneral&) { return true; },
        [&](TGeneral&, bool) { loadingInSetter = p.Files.Loading(); });
    QVERIFY(!p.Files.Loading());
    // The general block lies between two gauge blocks, and both gauges are still created.
    p.Load("PXGAUGE\nPXGENERAL\nprobe true\nPXGAUGE\n");
    QVERIFY(p.LoadingSeenInCreate);
    QVERIFY(loadingInSetter);
    QVERIFY(!p.Files.Loading());
    QCOMPARE(p.Gauges.size(), size_t(2));
    // After the load no current object is left behind.
    QVERIFY(p.Files.CurrentItem == nullptr);
}

void TestFileLoader::valueCopy()
{
    TProject p;
    TGauge source;
    source.Decimal = 8;
    source.Scale = 0.1;
    source.ShowName = true;
    source.BackColor = 0x8000000F;
    source.Left = 11;
    source.Top = 12;
    source.Name = "copy \"me\"";
    source.Font = {"Mono", 7, 0x0000FF00, false, true, true, false};
    source.Orient = TOrient::Vert;
    source.CurveQty = 1;
    source.CurveColor = {5, 6, 7, 8}; // members 2..4 inactive, copied all the same
    const QString before = DumpAll(source);

    void* seenSource = nullptr;
    void* seenDestination = nullptr;
    // This probe records which objects TFileLoad exposes as copy source and destination while the
    // copy runs.
    p.GaugeSet->Bool(
        "probe",
        [&](const TGauge&) {
            seenSource = p.Files.CopySource;
            return true;
        },
        [&](TGauge&, bool) { seenDestination = p.Files.CopyDestination; });

    TGauge destination;
    // The copy calls each entry's getter on the source and setter on the destination, all four
    // curve members included, and clears both pointers afterwards.
    p.Files.ValueCopy(*p.GaugeSet, destination, source);
    QCOMPARE(DumpAll(destination), before);
    QCOMPARE(DumpAll(source), before);
    QCOMPARE(seenSource, static_cast<void*>(&source));
    QCOMPARE(seenDestination, static_cast<void*>(&destination));
    QVERIFY(p.Files.CopySource == nullptr && p.Files.CopyDestination == nullptr);
    QCOMPARE(p.Trace,
             (QStringList{"get1", "set1", "get2", "set2", "get3", "set3", "get4", "set4"}));
}

void TestFileLoader::missingOrForeignSet()
{
    TProject p;
    p.Add().Decimal = 2;
    p.Add().Decimal = 3;
    p.Files.OnWriteProject = [&p](TFLWriter& w) {
        w.Write(p.GaugeSet, *p.Gauges[0]);
        w.Write(static_cast<const TFLSet*>(nullptr), *p.Gauges[0]);
        w.Write(static_cast<const TFLSet*>(p.GaugeSet), p.General); // wrong kind
        w.Write(static_cast<const TFLSet*>(p.GaugeSet), *p.Gauges[1]);
    };
    const QByteArray text = p.Save();
    // The null set and the General object passed with the gauge set are both reported, and neither
    // writes a block.
    QCOMPARE(p.Errors.size(), 2);
    QCOMPARE(p.Errors[0], QString("PXFileLoadSet not assigned in Unit uInit!"));
    // Only the two valid writes produce gauge blocks, so the file reads back as two gauges with
    // the second one's decimal intact.
    QCOMPARE(text.count("PXGAUGE\n"), 2);
    QVERIFY(!text.contains("PXGENERAL"));

    TProject target;
    target.Load(text);
    QCOMPARE(target.Gauges.size(), size_t(2));
    QCOMPARE(target.Gauges[1]->Decimal, 3);
}

void TestFileLoader::blockWithoutObject()
{
    TProject p;
    int setterCalls = 0;
    // A factory that returns nullptr makes the block's entries be skipped without calling any
    // setter.
    auto& refused = p.Files.CreateSet<TGeneral>("PXREFUSED", [] { return nullptr; });
    refused.Bool(
        "verbose", [](const TGeneral&) { return true; },
        [&setterCalls](TGeneral&, bool) { ++setterCalls; });
    // A set without a factory is skipped the same way, and the gauge block after it is still read.
    auto& blind = p.Files.CreateSet<TGeneral>("PXBLIND", {});
    blind.Bool("verbose", &TGeneral::Verbose);
    p.Load("PXREFUSED\nverbose true\nPXBLIND\nverbose true\nPXGAUGE\ndecimal 2\n");
    QCOMPARE(setterCalls, 0);
    QCOMPARE(p.Gauges.size(), size_t(1));
    QCOMPARE(p.Gauges[0]->Decimal, 2);
}

void TestFileLoader::namesAreCut()
{
    TFileLoad files;
    TGeneral general;
    auto& first = files.CreateSet<TGeneral>("PXSHORT", [&] { return &general; });
    // SetUnderConstruction returns the set created last.
    QCOMPARE(files.SetUnderConstruction(), &first);
    auto& longer = files.CreateSet<TGeneral>("PXSHORTANDMUCHLONGER", [&] { return &general; });
    // Names and keys are cut to 16 characters: "PXSHORTANDMUCHLONGER" becomes "PXSHORTANDMUCHLO".
    QCOMPARE(longer.Name, std::string("PXSHORTANDMUCHLO"));
    QCOMPARE(longer.Bool("averyveryverylongkey", &TGeneral::Verbose).Key,
             std::string("averyveryverylon"));
    QCOMPARE(files.SetUnderConstruction(), &longer);
    QCOMPARE(files.SetList().size(), size_t(2));
    // The first registered set whose name begins the line wins.
    QCOMPARE(files.FindSet("PXSHORTANDMUCHLONGER"), &first);
    // "PXSHOR" is shorter than every set name, so no set begins it.
    QCOMPARE(files.FindSet("PXSHOR"), nullptr);
}

void TestFileLoader::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TProject p;
    p.Add().Name = "on disk";
    int beforeLoad = 0;
    p.Files.OnBeforeLoad = [&beforeLoad] {
        ++beforeLoad;
    };

    p.Files.ProjectFileName = dir.filePath("a.plex").toStdString();
    QVERIFY(p.Files.SaveToFile());
    QFile written(dir.filePath("a.plex"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file on disk holds the same bytes as an in-memory save.
    QCOMPARE(written.readAll(), p.Save());

    TProject q;
    q.Files.ProjectFileName = p.Files.ProjectFileName;
    QVERIFY(q.Files.LoadFromFile());
    QCOMPARE(q.Gauges.size(), size_t(1));
    QCOMPARE(q.Gauges[0]->Name, std::string("on disk"));

    // Files that cannot be opened: nothing is read and nothing is changed.
    for (const QString& bad : {dir.filePath("missing.plex"), dir.path(), QString()}) {
        p.Files.ProjectFileName = bad.toStdString();
        QVERIFY(!p.Files.LoadFromFile());
        QCOMPARE(p.Gauges.size(), size_t(1));
        QVERIFY(!p.Files.Loading());
    }
    // OnBeforeLoad ran once for each of the three failed attempts, before the open failed; q's
    // load used its own project.
    QCOMPARE(beforeLoad, 3);

    // Files that cannot be written: the project walk does not run.
    int walks = 0;
    p.Files.OnWriteProject = [&walks](TFLWriter&) {
        ++walks;
    };
    for (const QString& bad : {dir.filePath("no/such/dir/b.plex"), dir.path(), QString()}) {
        p.Files.ProjectFileName = bad.toStdString();
        QVERIFY(!p.Files.SaveToFile());
    }
    // Each failed open happens before the walk, so the counter stays at 0.
    QCOMPARE(walks, 0);
}

PLEXATO_TEST_CLASS(TestFileLoader)
#include "tst_uFileLoader.moc"
