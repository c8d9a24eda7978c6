/*
 * Tests the numeric output instrument: its defaults when the project makes one, how the caption
 * and unit are built from the show flags, which view aspect each setter reports, which typed
 * characters it accepts, how it builds and sends a frame, how it resets, and how it survives a
 * file round trip and a duplicate. init calls Start and cleanup calls Stop around every test
 * function, and the tests use the Project, Terminal and Port members inherited from TSendStage.
 * The send cases check three things side by side: the frame OutFrame builds, the result Send
 * returns, and what reached Port->Sent.
 */
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uNumericOutModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using O = TNumericOutModel;

// The keys of the set `name` in a written project, in file order.
QStringList KeysOfSet(const QByteArray& file, const QString& name)
{
    // A line with no blank is a set header. A header switches collecting on when it equals name
    // exactly and off otherwise, so for "PXNUMERICOUT\ndenom \"x\"\nOTHER\nsize x=1" the result is
    // {"denom"}. A set that is missing gives an empty list.
    QStringList keys;
    bool inside = false;
    // SkipEmptyParts drops the empty piece after the final newline and any blank lines, so these
    // are never taken as headers.
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        // Set headers are single words; entries are "key value".
        if (!line.contains(' ')) {
            // The next header of any other name ends the wanted set, so keys of later sets are not
            // collected.
            inside = line == name;
            continue;
        }
        if (inside)
            keys << line.section(' ', 0, 0);
    }
    return keys;
}

} // namespace

// QTest::addColumn and QFETCH need TPXAspect registered as a metatype to carry it in the
// settersTellTheView data table.
Q_DECLARE_METATYPE(TPXAspect)

class TestNumericOutModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and each of its data rows, and cleanup after,
    // so every row runs on a fresh stage.
    void init();
    void cleanup();

    void defaults();
    void unitText_data();
    void unitText();
    void captionAndUnit_data();
    void captionAndUnit();
    void settersTellTheView_data();
    void settersTellTheView();
    void acceptsTyped_data();
    void acceptsTyped();
    void send_data();
    void send();
    void sendWithoutAWayOut_data();
    void sendWithoutAWayOut();
    void resetKeepsTheTypedNumber();
    void fileSetRoundTrip();
    void pasteCopiesEveryValue();

private:
    // An output on the first sheet with its formula bound.
    O& NewOutput(const QString& source);
};

void TestNumericOutModel::init()
{
    Start();
}

void TestNumericOutModel::cleanup()
{
    Stop();
}

O& TestNumericOutModel::NewOutput(const QString& source)
{
    return NewBound<O>(*Project, "PXNumericOut", source);
}

void TestNumericOutModel::defaults()
{
    // NewInstrument is looked up by the set name in capitals, while NewOutput passes the class
    // tag. The checks at the end confirm that both reach the same set.
    TPXModel* e = Project->NewInstrument("PXNUMERICOUT");
    QVERIFY(e);
    auto* o = dynamic_cast<O*>(e);
    QVERIFY(o);
    QCOMPARE(o->TypeCode, int32_t(tcNumericOut));
    QCOMPARE(o->ClassTag, std::string("PXNumericOut"));
    QCOMPARE(o->IoKind, int32_t(ioOut));
    QVERIFY(!o->RefreshByTimer);
    QVERIFY(o->IsNumber.load());
    QCOMPARE(o->Width(), 200);
    QCOMPARE(o->Height(), 40);
    QCOMPARE(o->GetBackColor(), TColor(0x00F0F0F0));
    QCOMPARE(o->Font().Size, 9);
    QCOMPARE(o->Font().Color, DefaultFontColor);
    QCOMPARE(o->Font().Name, std::string("default"));
    // A new output's edit field holds "0" rather than being empty.
    QCOMPARE(o->EditText(), QString("0"));
    QVERIFY(!o->IntOnly());
    QVERIFY(!o->ShowName() && !o->ShowSource() && !o->ShowUnit());
    QVERIFY(o->FileSet);
    QCOMPARE(o->FileSet, Project->KindSet("PXNumericOut"));
    QCOMPARE(o->FileSet->Name, std::string("PXNUMERICOUT"));
}

void TestNumericOutModel::unitText_data()
{
    // The stage's shared rows fill the unit and stored columns, so unit cutting is tested here the
    // same way as for other kinds.
    AddUnitCutRows();
}

void TestNumericOutModel::unitText()
{
    QFETCH(QString, unit);
    QFETCH(QString, stored);
    // A loose model that is on no sheet is enough here, because these setters only touch the model
    // itself.
    O o;
    o.SetUnitText(unit);
    QCOMPARE(o.UnitText(), stored);
}

void TestNumericOutModel::captionAndUnit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("unit");
    // Each shown part is followed by "="; the name comes first, then the formula, and an empty
    // name is skipped even when it is shown. With every flag set, "Set" and "#5" give "Set=#5="
    // with unit "V".
    QTest::newRow("nothing shown") << "Set"
                                   << "#5" << false << false << false << ""
                                   << "";
    QTest::newRow("name") << "Set"
                          << "#5" << true << false << false << "Set="
                          << "";
    QTest::newRow("formula") << "Set"
                             << "#5" << false << true << false << "#5="
                             << "";
    QTest::newRow("name, formula and unit") << "Set"
                                            << "#5" << true << true << true << "Set=#5="
                                            << "V";
    QTest::newRow("empty name is left out") << ""
                                            << "#5" << true << true << false << "#5="
                                            << "";
}

void TestNumericOutModel::captionAndUnit()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    QFETCH(bool, showUnit);
    O o;
    o.SetName(name);
    o.SetSource(source);
    o.SetUnitText("V");
    o.SetShowName(showName);
    o.SetShowSource(showSource);
    o.SetShowUnit(showUnit);
    QTEST(o.CaptionText(), "caption");
    QTEST(o.ShownUnit(), "unit");
    // Hiding the unit keeps its text for later.
    QCOMPARE(o.UnitText(), QString("V"));
}

// The widget follows the model by the aspect each setter reports: captions
// and the unit's width on Caption, fonts on Look, the edit field on Kind.
void TestNumericOutModel::settersTellTheView_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<TPXAspect>("aspect");
    QTest::newRow("unit") << "unit" << TPXAspect::Caption;
    QTest::newRow("show name") << "showName" << TPXAspect::Caption;
    QTest::newRow("show formula") << "showSource" << TPXAspect::Caption;
    QTest::newRow("show unit") << "showUnit" << TPXAspect::Caption;
    QTest::newRow("font") << "font" << TPXAspect::Look;
    QTest::newRow("integers only") << "intOnly" << TPXAspect::Kind;
    QTest::newRow("edit text") << "editText" << TPXAspect::Kind;
}

void TestNumericOutModel::settersTellTheView()
{
    QFETCH(QString, setter);
    QFETCH(TPXAspect, aspect);
    O o;
    // The log records every aspect the model reports. The comparison below demands exactly one
    // report, so a setter that reports twice or reports the wrong aspect fails.
    TAspectLog log;
    o.SetView(&log);
    // The bold font is prepared before the branch, so only the font row actually changes it.
    TFontSpec font = o.Font();
    font.Bold = true;
    if (setter == "unit")
        o.SetUnitText("mV");
    else if (setter == "showName")
        o.SetShowName(true);
    else if (setter == "showSource")
        o.SetShowSource(true);
    else if (setter == "showUnit")
        o.SetShowUnit(true);
    else if (setter == "font")
        o.SetFont(font);
    else if (setter == "intOnly")
        o.SetIntOnly(true);
    else if (setter == "editText")
        o.SetEditText("42");
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{aspect});
    // o was declared before log, so log is destroyed first; detaching here keeps o from reaching a
    // destroyed log.
    o.SetView(nullptr);
}

void TestNumericOutModel::acceptsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("intOnly");
    QTest::addColumn<bool>("accepted");
    // Digits and minus are always taken. Comma, point, e and E are taken only while integers-only
    // is off. Plus, letters, blanks, ';' and '#' are never taken.
    QTest::newRow("digit") << "7" << false << true;
    QTest::newRow("digit, integers only") << "0" << true << true;
    QTest::newRow("minus") << "-" << false << true;
    QTest::newRow("minus, integers only") << "-" << true << true;
    QTest::newRow("comma") << "," << false << true;
    QTest::newRow("point") << "." << false << true;
    QTest::newRow("exponent") << "e" << false << true;
    QTest::newRow("capital exponent") << "E" << false << true;
    QTest::newRow("comma, integers only") << "," << true << false;
    QTest::newRow("point, integers only") << "." << true << false;
    QTest::newRow("exponent, integers only") << "e" << true << false;
    QTest::newRow("plus") << "+" << false << false;
    QTest::newRow("letter") << "a" << false << false;
    QTest::newRow("blank") << " " << false << false;
    QTest::newRow("frame end") << ";" << false << false;
    QTest::newRow("channel sign") << "#" << false << false;
    // Digits of other scripts are no digits of a frame.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663)) << false << false;
}

void TestNumericOutModel::acceptsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, intOnly);
    O o;
    o.SetIntOnly(intOnly);
    // Only the first character is passed in, and every row has exactly one.
    QTEST(o.AcceptsTyped(typed.at(0)), "accepted");
}

void TestNumericOutModel::send_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("intOnly");
    QTest::addColumn<QString>("frame"); // empty: nothing goes out
    QTest::addColumn<int>("result");

    // A sent frame is '#', the channel, 'F', the text exactly as typed, then ';'. For example,
    // channel #12 with "7,5" gives "#12F7,5;", and a decimal comma is not turned into a point.
    const int sent = O::SendSent;
    const int rejected = O::SendRejected;
    QTest::newRow("decimal comma") << "#5"
                                   << "12,3" << false << "#5F12,3;" << sent;
    QTest::newRow("decimal point") << "#5"
                                   << "12.3" << false << "#5F12.3;" << sent;
    QTest::newRow("negative") << "#5"
                              << "-4" << false << "#5F-4;" << sent;
    QTest::newRow("exponent") << "#5"
                              << "1e3" << false << "#5F1e3;" << sent;
    QTest::newRow("other channel") << "#12"
                                   << "7,5" << false << "#12F7,5;" << sent;
    // Integers only governs typing; a text given otherwise goes out as it is.
    QTest::newRow("integers only leaves a given text") << "#5"
                                                       << "1.5" << true << "#5F1.5;" << sent;
    QTest::newRow("minus inside is no number") << "#5"
                                               << "1-2" << false << "" << rejected;
    QTest::newRow("lone separator is no number") << "#5"
                                                 << "," << false << "" << rejected;
    QTest::newRow("empty text") << "#5"
                                << "" << false << "" << rejected;
    QTest::newRow("computed output") << "#5+1"
                                     << "3" << false << "" << rejected;
    QTest::newRow("no output formula") << ""
                                       << "3" << false << "" << rejected;
    // A valid number, but its frame would pass the protocol's 255 characters.
    QTest::newRow("frame too long") << "#5" << QString(300, '0') + "1" << false << "" << rejected;
    // The text is 250 zeros plus "1", 251 characters; adding "#5F" (3) and ";" (1) gives exactly
    // 255.
    QTest::newRow("longest frame that fits") << "#5" << QString(255 - 5, '0') + "1" << false
                                             << "#5F" + QString(255 - 5, '0') + "1;" << sent;
}

void TestNumericOutModel::send()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(bool, intOnly);
    QFETCH(QString, frame);
    QFETCH(int, result);

    O& o = NewOutput(source);
    o.SetIntOnly(intOnly);
    o.SetEditText(text);
    // The connection is made before the checks so that a rejection can only come from the text or
    // the formula.
    Terminal->Connect();
    QVERIFY(Terminal->IsConnected());

    // OutFrame builds the frame without sending it and is empty in every rejected row.
    QCOMPARE(QString::fromStdString(o.OutFrame()), frame);
    QCOMPARE(int(o.Send()), result);
    // Sent gets one entry per frame written, so a rejected send must leave it empty.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    if (!frame.isEmpty())
        QVERIFY(Port->Sent.front().size() <= MaxFrameLength);
    // A send leaves the typed number as it was.
    QCOMPARE(o.EditText(), text);
}

void TestNumericOutModel::sendWithoutAWayOut_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("not connected") << "disconnected";
    QTest::newRow("no channel table") << "no table";
    QTest::newRow("not on a sheet") << "no sheet";
    QTest::newRow("no port admits the channel") << "filtered";
    QTest::newRow("the port's write fails") << "write fails";
}

// A valid number that cannot go anywhere is "not sent", not "rejected".
void TestNumericOutModel::sendWithoutAWayOut()
{
    QFETCH(QString, situation);

    // loose is never bound to a sheet; it serves only the "no sheet" row. Both models get the same
    // text, so only the situation differs.
    O loose;
    loose.SetEditText("3");
    O& o = NewOutput("#60");
    o.SetEditText("3");
    // This confirms the formula itself is valid, so a NotSent result comes from the situation and
    // not from binding.
    QVERIFY(o.FormulaOk);
    if (situation == "filtered") {
        // The admitted range of 100 to 200 leaves out channel 60.
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    Port->FailSends = situation == "write fails";
    if (situation != "disconnected")
        Terminal->Connect();
    if (situation == "no table")
        Project->SetTerminal(nullptr);

    O& sender = situation == "no sheet" ? loose : o;
    // Every situation gives NotSent, and Sent stays empty even when the port's write fails.
    QCOMPARE(int(sender.Send()), int(O::SendNotSent));
    QVERIFY(Port->Sent.isEmpty());
}

void TestNumericOutModel::resetKeepsTheTypedNumber()
{
    O& o = NewOutput("#5");
    o.SetEditText("12,5");
    // No start value is set, so Reset must bring Value back from 7 to 0.
    o.SetValue(7.0);
    TAspectLog log;
    // The view is attached after the setters, so the log holds only what Reset reports.
    o.SetView(&log);
    o.Reset();
    QCOMPARE(o.Value.load(), 0.0);
    QVERIFY(!o.Changed.load());
    QCOMPARE(o.EditText(), QString("12,5"));
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Value});
    o.SetView(nullptr);
}

void TestNumericOutModel::fileSetRoundTrip()
{
    O& o = NewOutput("#9");
    o.SetName("Setpoint");
    o.SetUnitText("rpm");
    o.SetLeft(12);
    o.SetTop(34);
    o.SetWidth(220);
    o.SetHeight(44);
    o.SetShowSource(true);
    o.SetShowUnit(true);
    o.SetIntOnly(true);
    TFontSpec font = o.Font();
    font.Size = 11;
    font.Italic = true;
    o.SetFont(font);
    o.SetBackColor(0x00C0FFC0);
    o.SetFrameColor(0x00000080);
    o.SetFrameWidth(3);
    o.SetEditText("1500");

    // The in-memory buffer is written first and then reopened read-only for the load.
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(file));
    file.close();
    // The keys are compared in the order they appear in the file. Keys left at their defaults,
    // such as showName, are written too.
    QCOMPARE(KeysOfSet(file.data(), "PXNUMERICOUT"),
             (QStringList{"denom", "source", "unit", "position", "size", "showName", "showSource",
                          "showUnit", "intOnly", "font", "bckGndColor", "frameColor", "framewidth",
                          "edittext"}));
    QVERIFY(file.data().contains("\nedittext \"1500\"\n"));

    // The second project loads with its own file loader, so the stage's project is not touched.
    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    // Only the saved output comes back, so the file carried no other instruments.
    QCOMPARE(loaded.size(), size_t(1));
    auto* copy = dynamic_cast<O*>(loaded.front());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Setpoint"));
    QCOMPARE(copy->Source(), QString("#9"));
    QCOMPARE(copy->UnitText(), QString("rpm"));
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
             QRect(12, 34, 220, 44));
    QVERIFY(!copy->ShowName());
    QVERIFY(copy->ShowSource());
    QVERIFY(copy->ShowUnit());
    QVERIFY(copy->IntOnly());
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->GetBackColor(), TColor(0x00C0FFC0));
    QCOMPARE(copy->FrameColor(), TColor(0x00000080));
    QCOMPARE(copy->FrameWidth(), 3);
    QCOMPARE(copy->EditText(), QString("1500"));
    // The caption is rebuilt from the loaded flags: with only showSource set, it is "#9=".
    QCOMPARE(copy->CaptionText(), QString("#9="));
    QCOMPARE(copy->ShownUnit(), QString("rpm"));
}

void TestNumericOutModel::pasteCopiesEveryValue()
{
    O& o = NewOutput("#7");
    o.SetName("Speed");
    o.SetUnitText("Hz");
    o.SetShowName(true);
    o.SetShowUnit(true);
    o.SetIntOnly(true);
    o.SetLeft(50);
    o.SetTop(60);
    o.SetEditText("-25");
    TFontSpec font = o.Font();
    font.Bold = true;
    o.SetFont(font);

    // Duplicate returns the base type, hence the cast. The copy goes on the same sheet at 0,0,
    // while every other value is carried over.
    auto* copy = dynamic_cast<O*>(o.Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != &o);
    QCOMPARE(copy->Sheet(), o.Sheet());
    QCOMPARE(copy->Left(), 0);
    QCOMPARE(copy->Top(), 0);
    QCOMPARE(copy->Name(), QString("Speed"));
    QCOMPARE(copy->Source(), QString("#7"));
    QCOMPARE(copy->UnitText(), QString("Hz"));
    QVERIFY(copy->ShowName());
    QVERIFY(copy->ShowUnit());
    QVERIFY(copy->IntOnly());
    QCOMPARE(copy->EditText(), QString("-25"));
    QCOMPARE(copy->Font(), font);
}

// Because the Q_OBJECT class is declared in this source file, the moc output is included after it.
PLEXATO_TEST_CLASS(TestNumericOutModel)
#include "tst_uNumericOutModel.moc"
