// The project model without a display: every kind's file block reads back
// to itself, the binding pass, and instruments fed by a receive thread while
// the user-interface thread refreshes, edits and deletes them.
#include "TestMain.h"

#include "models/uNumericDispModel.h"
#include "models/uNumericOutModel.h"
#include "models/uProjectModel.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Counts by pointer identity how often r appears in list; each match adds the bool as 0 or 1, so a
// receiver registered twice yields 2 and the exact-count checks in the binding tests catch it.
int CountIn(const TPtrList<TReceiver>& list, const TReceiver* r)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += list[i] == r;
    return n;
}

// Compared line by line, so that a failure names the line.
QStringList Lines(const QByteArray& text)
{
    // A trailing newline gives an empty last element on both sides, so texts that both end in '\n'
    // still compare equal.
    return QString::fromUtf8(text).split('\n');
}

// The general and sheet sets a save produces for a fresh project; fileIsNormalised shows a save
// writes them even when the input had neither, so every expected text starts with this.
const QByteArray Header = "PXGENERAL\nshowCompileState true\nconsoleActive false\n"
                          "consoleRecActive false\nconsoleRecFile \"ConsoleLog.txt\"\n"
                          "consoleFont name=\"DejaVu Sans Mono\" size=13 color=$00ECFFFF\n"
                          "consoleBackColor $00474747\nPXSHEET\nname \"Blatt 1\"\n"
                          "picFile \"\"\npicMode fixWidth\npicWidth 0\npicHeight 0\n"
                          "bckColor $00E9DCD1\neditColor $00D2EAEC\n";

// A project of its own on a registry of its own, as plexato-cli makes it.
struct TStage
{
    // The port registry is shared by all projects, so it is emptied here; otherwise ports or a
    // reconnect setting from an earlier test would be seen by this one.
    TStage() { TPXPort::RemoveAllPorts(); }
    // Files is declared before Project, so it is built first and is still alive while Project is
    // reset and destroyed.
    ~TStage() { Project.Reset(); }
    // Loads text into the project, then saves it into a fresh buffer; the save result is ignored,
    // so a failed save returns whatever was written.
    QByteArray RoundTrip(const QByteArray& text)
    {
        // QBuffer needs a non-const QByteArray, hence the local copy of the const argument.
        QByteArray in = text;
        QBuffer device(&in);
        device.open(QIODevice::ReadOnly);
        Project.LoadFromDevice(device);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Project.SaveToDevice(out);
        return out.data();
    }
    QByteArray Save()
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // An empty array stands for a failed save, which lets callers test isEmpty.
        return Project.SaveToDevice(out) ? out.data() : QByteArray();
    }
    TFileLoad Files;
    // Constructed with a reference to Files, the member declared just above it.
    TProjectModel Project{Files};
};

} // namespace

// Each slot with a _data companion is data-driven: QtTest calls the _data slot first and then runs
// the test once per row.
class TestProjectModel : public QObject
{
    Q_OBJECT

private slots:
    void blockInBlockOut_data();
    void blockInBlockOut();
    void fileIsNormalised_data();
    void fileIsNormalised();
    void reconnectKey_data();
    void reconnectKey();
    void checkCountsAppliedKeys_data();
    void checkCountsAppliedKeys();
    void duplicateCopiesEveryValue();
    void binding_data();
    void binding();
    void boundsAboveLimitIgnored();
    void receiveThreadMeetsEdits_data();
    void receiveThreadMeetsEdits();
};

// Every key of a kind with a value other than its default, in file order:
// what is read is written back unchanged.
void TestProjectModel::blockInBlockOut_data()
{
    // Each row is one set block; the test prepends Header and expects the saved text to equal the
    // loaded text line by line.
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("PXNUMERICDISP")
        << QByteArray("PXNUMERICDISP\ndenom \"Level\"\nsource \"#5+1\"\nunit \"mm\"\n"
                      "position x=5 y=10\nsize x=300 y=60\nshowName true\nshowSource true\n"
                      "showUnit true\ndecimal 3\nfixedDecimal true\n"
                      "font name=\"DejaVu Sans\" size=12 color=$000000FF style=bold,italic\n"
                      "bckGndColor $0000FFFF\nframeColor $00808080\nframewidth 2\n");
    // intOnly and edittext show that output values are kept as the text that was typed.
    QTest::newRow("PXNUMERICOUT") << QByteArray(
        "PXNUMERICOUT\ndenom \"Soll\"\nsource \"#10\"\nunit \"V\"\n"
        "position x=24 y=204\nsize x=280 y=70\nshowName true\nshowSource true\n"
        "showUnit true\nintOnly true\n"
        "font name=\"DejaVu Sans\" size=14 color=$00000000\n"
        "bckGndColor $00FFFFFF\nframeColor $00808080\nframewidth 1\n"
        "edittext \"12\"\n");
    // Fractions such as "maxScale 10,5" use a decimal comma, so the writer must also produce a
    // comma for the round trip to hold.
    QTest::newRow("PXANALOGDISP") << QByteArray(
        "PXANALOGDISP\ndenom \"Sinus\"\noutDenom \"Stell\"\nsource \"#1\"\n"
        "outSource \"#11\"\nunit \"V\"\nshowName true\nshowOutName true\n"
        "showSource true\nshowOutSource true\nshowUnit true\nmode inOut\n"
        "orientation vert\nshowNumeric true\nscaleLabeling true\n"
        "position x=624 y=24\nsize x=110 y=300\ndecimal 1\nfixedDecimal true\n"
        "minScale -10\nmaxScale 10,5\nspacing 4\nsubspacing 5\nthickness 3\n"
        "subThickness 2\nslideSpacing 20\n"
        "font name=\"DejaVu Sans\" size=10 color=$00000000\n"
        "bckGndColor $00FFFFFF\nscaleBckGndColor $00F0F0F0\n"
        "needleColor $00FF0000\nscaleColor $00404040\nframeColor $00808080\n"
        "framewidth 1\n");
    // Indexed keys (source1, curve1Color, axis1YMin, curve1axis) come in families sized by
    // curveQty and axisQty; with both at 2, exactly indexes 1 and 2 must come back.
    QTest::newRow("PXTIMECHART") << QByteArray(
        "PXTIMECHART\ndenom \"Verlauf\"\ncurveQty 2\nsource1 \"#1\"\nsource2 \"#2*2\"\n"
        "curve1Color $001C46F0\ncurve2Color $00926221\ncurve1Strength 2\ncurve2Strength 1\n"
        "unit \"V\"\nposition x=10 y=20\nsize x=400 y=250\nshowName true\nshowUnit true\n"
        "dutycycle 0,05\nuseTimeDate false\ncontrolSource \"#7\"\n"
        "font name=\"DejaVu Sans\" size=8 color=$00000000\nbckGndColor $00F0F0F0\ncurveBackColor "
        "$00FFFFFF\n"
        "frameColor $00C0C0C0\nframewidth 6\nxAxisTitle \"t\"\nshowXAchsLabel true\n"
        "scaleTMin 0\nscaleTMax 30\nspacingX 6\naxisXDecimal 1\naxisXFixDecimal false\n"
        "xAxisColor $00000000\nxAxisLabelFont name=\"DejaVu Sans\" size=8 "
        "color=$00000000\nxAxisTitleFont name=\"DejaVu Sans\" size=8 color=$00000000\n"
        "axisQty 2\n"
        "axis1Titel \"V1\"\naxis1ShowLabel true\naxis1Left true\naxis1YMin -1,5\naxis1YMax "
        "1,5\naxis1YSpacing 6\naxis1Decimal 1\naxis1FixDecimal true\naxis1color "
        "$00800000\naxis1ScaleFont name=\"DejaVu Sans\" size=8 color=$00000000\naxis1TitelFont "
        "name=\"DejaVu Sans\" size=8 color=$00000000\n"
        "axis2Titel \"V2\"\naxis2ShowLabel true\naxis2Left false\naxis2YMin -1,5\naxis2YMax "
        "1,5\naxis2YSpacing 6\naxis2Decimal 1\naxis2FixDecimal true\naxis2color "
        "$00800000\naxis2ScaleFont name=\"DejaVu Sans\" size=8 color=$00000000\naxis2TitelFont "
        "name=\"DejaVu Sans\" size=8 color=$00000000\n"
        "curve1axis 1\ncurve2axis 2\n");
    // Two curves and two value axes: their families are written, the others not.
    QTest::newRow("PXXYCHART") << QByteArray(
        "PXXYCHART\ndenom \"Kennlinie\"\nsourceX \"#2\"\ncurveQty 2\nsourceY1 \"#4\"\n"
        "sourceY2 \"#5*2\"\ncurve1Color $00FF0000\ncurve2Color $0000FF00\ncurve1Strength 3\n"
        "curve2Strength 2\nunit \"mA\"\nposition x=24 y=300\nsize x=400 y=260\n"
        "showName true\nshowUnit true\ncontrolSource \"#7\"\n"
        "font name=\"DejaVu Sans\" size=11 color=$00000080 style=bold\n"
        "bckGndColor $00E0E0E0\ncurveBackColor $00F8F8F8\nframeColor $00808080\n"
        "framewidth 2\nxAxisTitle \"Strom\"\nshowXAchsLabel true\nscaleXMin -5\n"
        "scaleXMax 105,5\nspacingX 4\naxisXDecimal 1\naxisXFixDecimal true\n"
        "lineVisible false\nxAxisColor $00404040\n"
        "xAxisLabelFont name=\"DejaVu Sans\" size=7 color=$00000000\n"
        "xAxisTitleFont name=\"DejaVu Sans\" size=9 color=$00000000 style=italic\n"
        "axisQty 2\naxis1Titel \"U\"\naxis1ShowLabel true\naxis1Left true\n"
        "axis1YMin -100\naxis1YMax 100\naxis1YSpacing 4\naxis1Decimal 0\n"
        "axis1FixDecimal false\naxis1color $00FF0000\n"
        "axis1ScaleFont name=\"default\" size=8 color=$20000000\n"
        "axis1TitelFont name=\"default\" size=8 color=$20000000\naxis2Titel \"P\"\n"
        "axis2ShowLabel false\naxis2Left false\naxis2YMin 0\naxis2YMax 2,5\n"
        "axis2YSpacing 5\naxis2Decimal 2\naxis2FixDecimal true\naxis2color $0000FF00\n"
        "axis2ScaleFont name=\"default\" size=8 color=$20000000\n"
        "axis2TitelFont name=\"default\" size=8 color=$20000000\ncurve1axis 1\n"
        "curve2axis 2\n");
    // Three elements: their captions are written from caption0, the others not.
    QTest::newRow("PXSWITCH") << QByteArray(
        "PXSWITCH\ndenom \"Pumpe\"\nsource \"#12\"\nshowDenom true\nshowSource true\n"
        "orientation vert\nmode dipSwitch\nposition x=40 y=80\nsize x=90 y=160\n"
        "switchQty 3\ncaption0 \"Links\"\ncaption1 \"Mitte\"\ncaption2 \"Rechts\"\n"
        "font name=\"DejaVu Sans\" size=11 color=$000000FF style=bold\n"
        "bckGndColor $00E0E0E0\nframeColor $00808080\nframewidth 2\n");
    // The set name is mixed case here, and it must be read and written exactly as given.
    QTest::newRow("PXBarGraph") << QByteArray(
        "PXBarGraph\ndenom \"Tank\"\ninSource \"#3/2\"\noutSource \"#12\"\nunit \"l\"\n"
        "showName true\nshowSource true\nshowUnit true\nmode out\norientation horz\n"
        "showMarks true\nposition x=40 y=50\nsize x=240 y=60\nminScale -5\n"
        "maxScale 7,5\nstepQty 25\nstepClearance 1\nclearance x=3 y=4\neffectA false\n"
        "effectB true\nbckGndColor $00C0C0C0\nscaleBckGndColor $00303030\n"
        "lightColor $0000FF00\ndarkColor $00404040\nframeColor $00808080\nframewidth 2\n");
    // Three light colours: their keys are written, the others not.
    QTest::newRow("PXLED") << QByteArray(
        "PXLED\ndenom \"Lampe\"\nsource \"#3*2\"\nshowDenom true\nshowSource true\n"
        "position x=30 y=40\nsize x=60 y=64\ncolorQty 3\nledOff $00102030\n"
        "ledColor1 $0000FF00\nledColor2 $000000FF\nledColor3 $00FF0000\n"
        "font name=\"DejaVu Sans\" size=8 color=$00000080 style=bold\n"
        "frameColor $00808080\nframewidth 2\n");
    // Two pictures: their keys are written, the others not. The files do not
    // exist, so the size stays as written.
    QTest::newRow("PXPICTURE") << QByteArray(
        "PXPICTURE\ndenom \"Ventil\"\nsource \"#4\"\nshowDenom true\nshowSource true\n"
        "viewMode stretch\nposition x=20 y=30\nsize x=150 y=90\npicQty 2\n"
        "picFile1 \"zu.png\"\npicFile2 \"/nirgends/auf.jpg\"\ninit 2\n"
        "font name=\"DejaVu Sans\" size=8 color=$0000FF00 style=bold\n"
        "frameColor $00808080\nframewidth 2\n");
    // A minimal block: no font or colour keys are written for this kind when only these keys are
    // set.
    QTest::newRow("PXINOUT") << QByteArray(
        "PXINOUT\ndenom \"Weiter\"\ninSource \"#3*2\"\noutSource \"#12\"\nshowDenom false\n"
        "position x=30 y=40\nsize x=150 y=40\nhideInRun false\n");
    // A path with a space stays inside quotes and must round-trip intact.
    QTest::newRow("PXFILEREC") << QByteArray(
        "PXFILEREC\ndenom \"Log\"\nsource \"#3*2\"\nshowDenom false\nshowSource true\n"
        "position x=30 y=40\nsize x=150 y=40\nfile \"/tmp/Messung 1.csv\"\nordinal false\n"
        "timestamp true\ncsvfile true\n");
    // Free text mode writes its text and no number.
    QTest::newRow("PXBUTTON") << QByteArray(
        "PXBUTTON\ndenom \"Los\"\nsource \"#20\"\nshowDenom true\nshowSource true\n"
        "position x=100 y=200\nsize x=120 y=40\nmode freeText\nfreeText \"Hallo #1;\"\n"
        "font name=\"DejaVu Sans\" size=10 color=$00000000 style=bold\n"
        "frameColor $00404040\nframewidth 3\n");
    // Only source, geometry, font and colours; this kind has no show flags in its block.
    QTest::newRow("PXREMOTELABEL") << QByteArray(
        "PXREMOTELABEL\ndenom \"Status\"\nsource \"#8\"\nposition x=30 y=40\n"
        "size x=250 y=80\nfont name=\"DejaVu Sans\" size=14 color=$00800000 style=italic\n"
        "bckGndColor $00E0FFFF\nframeColor $00808080\nframewidth 2\n");
    // The edit text holds ';' and '#', which must survive quoting as plain text.
    QTest::newRow("PXSTRINGSEND") << QByteArray(
        "PXSTRINGSEND\ndenom \"Befehl\"\nsource \"#25\"\nshowName true\nshowSource true\n"
        "position x=60 y=70\nsize x=260 y=60\n"
        "font name=\"DejaVu Sans\" size=11 color=$00000080 style=bold\n"
        "bckGndColor $00F0F0F0\neditBackColor $00C0FFFF\nframeColor $00404040\n"
        "framewidth 3\nedittext \"Start; #5STest\"\n");
}

void TestProjectModel::blockInBlockOut()
{
    QFETCH(QByteArray, block);
    TStage stage;
    const QByteArray file = Header + block;
    // Comparing lists rather than whole byte arrays makes a failure report the first differing
    // line.
    QCOMPARE(Lines(stage.RoundTrip(file)), Lines(file));
}

void TestProjectModel::fileIsNormalised_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    // Every key of the display at its default, in file order; each row derives its expected block
    // by editing a copy with replace.
    const QByteArray dispDefaults =
        "PXNUMERICDISP\ndenom \"\"\nsource \"\"\nunit \"\"\nposition x=0 y=0\n"
        "size x=200 y=50\nshowName false\nshowSource false\nshowUnit false\ndecimal 2\n"
        "fixedDecimal false\nfont name=\"default\" size=16 color=$20000000\n"
        "bckGndColor $00FFFFFF\nframeColor $00C0C0C0\nframewidth 6\n";
    // A colour may also be written as a plain number.
    QTest::newRow("values that do not parse leave the defaults")
        << QByteArray("PXNUMERICDISP\nshowName yes\nframeColor 255\ndecimal zwei\n")
        << Header +
               QByteArray(dispDefaults).replace("frameColor $00C0C0C0", "frameColor $000000FF");
    // decimal 99 is clamped to 20, the unit is cut to "Kilometer", and width 9500 is rejected so
    // width stays 200 while y=40 is applied.
    QTest::newRow("clamped and cut values")
        << QByteArray(
               "PXNUMERICDISP\ndecimal 99\nunit \"Kilometer pro Stunde\"\nsize x=9500 y=40\n")
        << Header + QByteArray(dispDefaults)
                        .replace("decimal 2", "decimal 20")
                        .replace("unit \"\"", "unit \"Kilometer\"")
                        .replace("size x=200 y=50", "size x=200 y=40");
    // Keys before any known set and keys inside unknown sets are dropped; the two keys given out
    // of order are written back in the block's fixed order.
    QTest::newRow("shuffled keys and unknown sets")
        << QByteArray("PXNOSUCHSET\ndenom \"x\"\nPXNUMERICDISP\nframewidth 2\ndenom \"a\"\n"
                      "PXNOSUCHKIND\ndenom \"not a kind\"\n")
        << Header + QByteArray(dispDefaults)
                        .replace("denom \"\"", "denom \"a\"")
                        .replace("framewidth 6", "framewidth 2");
}

void TestProjectModel::fileIsNormalised()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    TStage stage;
    // Input without a header must still save with Header in front, as the expected column shows.
    QCOMPARE(Lines(stage.RoundTrip(file)), Lines(saved));
}

void TestProjectModel::reconnectKey_data()
{
    QTest::addColumn<QByteArray>("earlier"); // loaded first, into the same project
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("saved");
    // The reconnect line sits right after consoleBackColor, which fixes where a save must write
    // it.
    const QByteArray on = QByteArray(Header).replace(
        "consoleBackColor $00474747\n", "consoleBackColor $00474747\nreconnect true\n");
    const QByteArray off = QByteArray(on).replace("reconnect true", "reconnect false");
    // Rows are earlier file, file, expected setting, expected save; an empty earlier file skips
    // the first load.
    QTest::newRow("without the key: off, file unchanged")
        << QByteArray() << Header << false << Header;
    QTest::newRow("on: written after the other keys") << QByteArray() << on << true << on;
    QTest::newRow("off is not written") << QByteArray() << off << false << Header;
    // A project that had the setting on must fall back to off when the next file lacks the key,
    // even though Reset keeps settings.
    QTest::newRow("a file without the key after one with it") << on << Header << false << Header;
}

// The reconnect setting is written only when on, so projects that never
// used it keep their bytes; the port list reads it from the project.
void TestProjectModel::reconnectKey()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QFETCH(QByteArray, saved);
    TStage stage;
    if (!earlier.isEmpty()) {
        stage.RoundTrip(earlier);
        // Confirms the earlier load switched the setting on, so the later check for off is
        // meaningful.
        QVERIFY(stage.Project.General.Reconnect);
        // As before opening a file: sheets and ports go, settings stay.
        stage.Project.Reset();
    }
    QCOMPARE(Lines(stage.RoundTrip(file)), Lines(saved));
    QCOMPARE(stage.Project.General.Reconnect, on);
    // The port registry's view must follow the project after every load, including the
    // reset-then-load row.
    QCOMPARE(TPXPort::ReconnectWanted(), on);
}

void TestProjectModel::checkCountsAppliedKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("counts");
    // Three keys count: frameColor 255 parses as a colour, plus decimal 3 and unit; "yes" does not
    // parse, noSuchKey is unknown and a bare denom has no value.
    QTest::newRow("only values that reach a setter")
        << QByteArray("PXNUMERICDISP\nshowName yes\nframeColor 255\ndecimal 3\nnoSuchKey 1\n"
                      "denom\nunit \"V\"\n")
        << QStringList{"PXNUMERICDISP 3"};
    // Each known block reports on its own: the first sheet applies name only, the second name and
    // bckColor, and the unknown set reports nothing.
    QTest::newRow("one line per block")
        << QByteArray("PXSHEET\nname \"A\"\nPXSHEET\nname \"B\"\nbckColor $00FFFFFF\n"
                      "PXNOSUCHSET\nname \"C\"\n")
        << QStringList{"PXSHEET 1", "PXSHEET 2"};
}

void TestProjectModel::checkCountsAppliedKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, counts);
    TStage stage;
    QStringList seen;
    // The callback fires once for each known set as it is read; seen is captured by reference and
    // outlives the load, and no header sets appear because the input has none.
    stage.Files.OnSetRead = [&seen](const TFLSet& set, int applied) {
        seen << QString::fromStdString(set.Name) + " " + QString::number(applied);
    };
    stage.RoundTrip(file);
    QCOMPARE(seen, counts);
}

void TestProjectModel::duplicateCopiesEveryValue()
{
    TStage stage;
    // NewInstrument places the instrument on the current sheet, which the size check at the end
    // relies on.
    TPXModel* original = stage.Project.NewInstrument("PXNumericDisp");
    QVERIFY(original);
    auto& d = static_cast<TNumericDispModel&>(*original);
    d.SetName("Level");
    d.SetDecimals(4);
    d.SetLeft(120);
    d.SetBackColor(0x00123456);
    // Duplicate adds the copy to the current sheet next to the original.
    TPXModel* copy = d.Duplicate();
    QVERIFY(copy);
    auto& c = static_cast<TNumericDispModel&>(*copy);
    QCOMPARE(c.Name(), QStringLiteral("Level"));
    QCOMPARE(c.Decimals(), 4);
    QCOMPARE(c.GetBackColor(), TColor(0x00123456));
    // Position is not carried over: the original's left of 120 comes back as 0 on the copy.
    QCOMPARE(c.Left(), 0);
    // Original plus copy: exactly two instruments on the sheet.
    QCOMPARE(stage.Project.CurrentSheet()->Instruments().size(), size_t(2));
}

void TestProjectModel::binding_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ok");
    // Each trigger row lists the channels where the instrument must appear exactly once; all other
    // channels must not list it.
    QTest::addColumn<QList<int>>("triggers"); // channels whose trigger list holds it
    QTest::addColumn<int>("outChannel");
    QTest::newRow("input of two channels") << "PXNumericDisp"
                                           << "#3+#4" << true << QList<int>{3, 4} << 0;
    // A channel used twice in one formula is registered only once in its trigger list.
    QTest::newRow("a channel twice, listed once") << "PXNumericDisp"
                                                  << "#3+#3" << true << QList<int>{3} << 0;
    // A formula that does not parse binds nothing: FormulaOk is false and no channel lists the
    // instrument.
    QTest::newRow("invalid input") << "PXNumericDisp"
                                   << "#3+" << false << QList<int>{} << 0;
    // A plain channel reference on an output kind sets OutChannel to 12 and registers the
    // instrument in channel 12's sender list, not in any trigger list.
    QTest::newRow("output") << "PXNumericOut"
                            << "#12" << true << QList<int>{} << 12;
    // A computed expression cannot be an output target, so binding fails and OutChannel stays 0.
    QTest::newRow("output of a computation") << "PXNumericOut"
                                             << "#12+1" << false << QList<int>{} << 0;
}

void TestProjectModel::binding()
{
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(bool, ok);
    QFETCH(QList<int>, triggers);
    QFETCH(int, outChannel);
    TStage stage;
    TTerminal table;
    // The terminal must be set before BindAll, which registers instruments in the table's channel
    // lists.
    stage.Project.SetTerminal(&table);
    TPXModel* e = stage.Project.NewInstrument(kind.toStdString());
    QVERIFY(e);
    e->SetSource(source);
    stage.Project.BindAll();
    QCOMPARE(e->FormulaOk, ok);
    QCOMPARE(e->OutChannel, outChannel);
    // Channels 1 to 19 are scanned, so a registration on any unexpected channel in that range is
    // caught.
    for (int ch = 1; ch < 20; ++ch) {
        QCOMPARE(CountIn(table.Kanal(ch).Triggerlist, e), triggers.contains(ch) ? 1 : 0);
    }
    if (outChannel) {
        QCOMPARE(CountIn(table.Kanal(outChannel).Senderlist, e), 1);
    }
    // table is declared after stage and is destroyed first; resetting and detaching here leaves
    // the project without a pointer to it when ~TStage calls Reset.
    stage.Project.Reset();
    stage.Project.SetTerminal(nullptr);
}

void TestProjectModel::boundsAboveLimitIgnored()
{
    TNumericDispModel d;
    // Values above the limit are ignored rather than clamped: width stays DefaultWidth and left
    // stays 0, while 9000 itself is accepted.
    d.SetWidth(9500);
    d.SetLeft(9001);
    QCOMPARE(d.Width(), TNumericDispModel::DefaultWidth);
    QCOMPARE(d.Left(), 0);
    d.SetWidth(9000);
    QCOMPARE(d.Width(), 9000);
}

// A receive thread decodes frames into instruments while the user-interface
// thread refreshes them, edits a formula and deletes an instrument. The
// sanitizer build runs this to find races between the two sides.
// A receive thread decodes into the instruments of a kind while the
// user-interface thread refreshes, edits, pastes, saves and deletes them.
void TestProjectModel::receiveThreadMeetsEdits_data()
{
    // One run per kind, each with its own instruments, table and receive thread.
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"PXNumericDisp", "PXAnalogDisp", "PXBarGraph", "PXLed", "PXInOut",
                             "PXFileRec", "PXPicture"})
        QTest::newRow(kind) << QString(kind);
}

// Eight instruments get sources such as "#1*2+#2" for i=0, "#2*2+#3" for i=1 and "#3*2+#2" for
// i=2, cycling over channels 1 to 3 and 2 to 3.
void TestProjectModel::receiveThreadMeetsEdits()
{
    QFETCH(QString, kind);
    TStage stage;
    TTerminal table;
    stage.Project.SetTerminal(&table);
    std::vector<TPXModel*> inputs;
    for (int i = 0; i < 8; ++i) {
        TPXModel* e = stage.Project.NewInstrument(kind.toStdString());
        QVERIFY(e);
        e->SetSource(QStringLiteral("#%1*2+#%2").arg(1 + i % 3).arg(2 + i % 2));
        inputs.push_back(e);
    }
    stage.Project.BindAll();

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // The loop ends on stop or after 200000 frames, so the thread also ends if stop is never set.
    std::thread receiver([&] {
        for (int n = 0; !stop.load() && n < 200000; ++n) {
            // Frames cycle channels 1 to 3 and values 0 to 6; for n=8 the frame is "#3F1;".
            const std::string frame =
                "#" + std::to_string(1 + n % 3) + "F" + std::to_string(n % 7) + ";";
            table.DecodeFrame(frame, nullptr, true);
            // Counted after each decode, so a count of 100 means 100 frames have fully passed
            // through DecodeFrame.
            frames.fetch_add(1);
        }
    });
    // Wait until values flow, then work against them.
    for (int spin = 0; frames.load() < 100 && spin < 5000; ++spin)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Each round refreshes and edits while frames keep arriving: one instrument's source is
    // replaced in turn, and the first instrument's frame width and back colour change every round.
    for (int round = 0; round < 200; ++round) {
        stage.Project.RefreshInstruments();
        // Sources are rewritten after BindAll, so they change while the receive thread is using
        // them.
        inputs[size_t(round) % inputs.size()]->SetSource(QStringLiteral("#1+%1").arg(round));
        inputs[0]->SetFrameWidth(round % 5);
        inputs[0]->SetBackColor(TColor(round));
        // Runs at rounds 0, 50, 100 and 150; each Duplicate adds another instrument to the sheet.
        if (round % 50 == 0) {
            // A paste copies every value of the file set; a save reads them.
            QVERIFY(inputs[1]->Duplicate());
            QVERIFY(!stage.Save().isEmpty());
        }
        // After this round the vector holds seven instruments, so the modulo index above covers
        // only those still on the sheet.
        if (round == 100) {
            // Deleting takes the instrument out of the table's lists first.
            stage.Project.CurrentSheet()->Remove(inputs.back());
            inputs.pop_back();
        }
    }
    // The thread is joined before frames is checked, so the count is final and no decode runs into
    // the Reset below.
    stop = true;
    receiver.join();
    // Fails only if the start-up wait ran out before 100 frames arrived.
    QVERIFY(frames.load() >= 100);
    // The instrument of #1*2+#2 saw a value computed from the channels.
    stage.Project.RefreshInstruments();
    QVERIFY(inputs[0]->IsNumber.load());
    // As in binding: reset and detach before table, declared after stage, is destroyed.
    stage.Project.Reset();
    stage.Project.SetTerminal(nullptr);
}

PLEXATO_TEST_CLASS(TestProjectModel)
#include "tst_uProjectModel.moc"
