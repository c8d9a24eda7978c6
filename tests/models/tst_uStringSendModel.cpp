/*
 * Checks the string send, an instrument that keeps a typed text and sends it as one "S" frame on
 * the channel its formula names. Each test runs on a TSendStage that init starts and cleanup
 * stops; NewSender puts a bound instrument into the project, Terminal->Connect opens the way out
 * and Port->Sent records what the port wrote. The tests cover the defaults and the saved keys, the
 * caption built from name and formula, the single view aspect each setter reports, the frame and
 * result of a send, and that the typed text outlives a duplicate and a save and load.
 */
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uProjectModel.h"
#include "models/uStringSendModel.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <vector>

namespace {

using S = TStringSendModel;

// What the recording port keeps of a frame: its bytes, one character each.
QString Wire(const QString& frame)
{
    // Port->Sent holds one character per byte, so the frame is encoded as UTF-8 and each byte read
    // back as one Latin-1 character; "Grüße" has 5 characters but becomes 7, since "ü" and "ß"
    // take two bytes each.
    return QString::fromLatin1(frame.toUtf8());
}

} // namespace

// Declaring the metatype lets TPXAspect serve as a column type in the data table of
// settersTellTheView.
Q_DECLARE_METATYPE(TPXAspect)

class TestStringSendModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newOneWritesItsDefaults();
    void caption_data();
    void caption();
    void settersTellTheView_data();
    void settersTellTheView();
    void send_data();
    void send();
    void sendWithoutAWayOut_data();
    void sendWithoutAWayOut();
    void typedTextSurvivesSaveAndPaste();

private:
    // A string send on the first sheet with its formula bound.
    S& NewSender(const QString& source);
    QByteArray Save();
};

void TestStringSendModel::init()
{
    Start();
}

void TestStringSendModel::cleanup()
{
    Stop();
}

S& TestStringSendModel::NewSender(const QString& source)
{
    return NewBound<S>(*Project, "PXStringSend", source);
}

QByteArray TestStringSendModel::Save()
{
    return SavedProject(*Project);
}

void TestStringSendModel::newOneWritesItsDefaults()
{
    TPXModel* e = Project->NewInstrument("PXSTRINGSEND");
    auto* s = dynamic_cast<S*>(e);
    QVERIFY(s);
    QCOMPARE(s->TypeCode, int32_t(tcStringSend));
    QCOMPARE(s->ClassTag, std::string("PXStringSend"));
    QCOMPARE(s->IoKind, int32_t(ioOut));
    QVERIFY(!s->RefreshByTimer);
    QCOMPARE(s->FileSet, Project->KindSet("PXStringSend"));
    // With neither the name nor the formula shown, a new sender has no caption row.
    QVERIFY(!s->CaptionShown());

    // Every key in file order with the value a new one has; the text field
    // keeps the platform's edit colour, a system colour.
    const QByteArray file = Save();
    // As with the label, the lines from the set header on must match the defaults exactly and in
    // file order, so any added, dropped or reordered key fails the comparison.
    const qsizetype at = file.indexOf("PXSTRINGSEND\n");
    QVERIFY(at >= 0);
    QCOMPARE(QString::fromUtf8(file.mid(at)).split('\n', Qt::SkipEmptyParts),
             (QStringList{"PXSTRINGSEND", "denom \"\"", "source \"\"", "showName false",
                          "showSource false", "position x=0 y=0", "size x=200 y=50",
                          "font name=\"default\" size=9 color=$20000000", "bckGndColor $00FFFFFF",
                          "editBackColor $80000005", "frameColor $00C0C0C0", "framewidth 6",
                          "edittext \"\""}));
}

void TestStringSendModel::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    // A shown name is followed by one blank and a shown formula is preceded by "=> "; an empty
    // part is left out, so "Cmd" with "#5" gives "Cmd => #5" but an empty name gives "=> #5".
    QTest::newRow("nothing shown") << "Cmd"
                                   << "#5" << false << false << "";
    QTest::newRow("name is followed by one blank") << "Cmd"
                                                   << "#5" << true << false << "Cmd ";
    QTest::newRow("formula") << "Cmd"
                             << "#5" << false << true << "=> #5";
    QTest::newRow("name and formula") << "Cmd"
                                      << "#5" << true << true << "Cmd => #5";
    QTest::newRow("empty name is left out") << ""
                                            << "#5" << true << true << "=> #5";
    QTest::newRow("empty formula is left out") << "Cmd"
                                               << "" << true << true << "Cmd ";
}

void TestStringSendModel::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    // A sender made directly, not on a sheet, is enough here: the caption depends only on what
    // these setters store.
    S s;
    s.SetName(name);
    s.SetSource(source);
    s.SetShowName(showName);
    s.SetShowSource(showSource);
    // QTEST compares against the current row's "caption" column.
    QTEST(s.CaptionText(), "caption");
    // The caption's row is there with either option, even with nothing in it.
    QCOMPARE(s.CaptionShown(), showName || showSource);
}

// The widget follows by aspect: the caption on Caption, fonts and the field
// colour on Look, the field's text on Kind.
void TestStringSendModel::settersTellTheView_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<TPXAspect>("aspect");
    QTest::newRow("show name") << "showName" << TPXAspect::Caption;
    QTest::newRow("show formula") << "showSource" << TPXAspect::Caption;
    QTest::newRow("font") << "font" << TPXAspect::Look;
    QTest::newRow("field colour") << "editColor" << TPXAspect::Look;
    QTest::newRow("text") << "editText" << TPXAspect::Kind;
}

void TestStringSendModel::settersTellTheView()
{
    QFETCH(QString, setter);
    QFETCH(TPXAspect, aspect);
    S s;
    TAspectLog log;
    s.SetView(&log);
    // The font is copied and made bold so SetFont receives a value that differs from the current
    // one; every branch sets something other than the default, so each must report exactly one
    // aspect.
    TFontSpec font = s.Font();
    font.Bold = true;
    if (setter == "showName")
        s.SetShowName(true);
    else if (setter == "showSource")
        s.SetShowSource(true);
    else if (setter == "font")
        s.SetFont(font);
    else if (setter == "editColor")
        s.SetEditColor(0x00C0FFFF);
    else if (setter == "editText")
        s.SetEditText("Test");
    // Exactly one notice of exactly the row's aspect is expected; a second notice or another
    // aspect fails the row.
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{aspect});
    s.SetView(nullptr);
}

void TestStringSendModel::send_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame"); // empty: nothing goes out
    QTest::addColumn<int>("result");

    // The result values are taken as plain ints so they fit the int column.
    const int sent = S::SendSent;
    const int rejected = S::SendRejected;
    QTest::newRow("text") << "#5"
                          << "Test12"
                          << "#5STest12;" << sent;
    // A three-digit channel goes into the frame as written in the formula.
    QTest::newRow("other channel") << "#250"
                                   << "an"
                                   << "#250San;" << sent;
    // An empty field still sends a frame, "#5S;", with no text between the "S" and the ";".
    QTest::newRow("empty field") << "#5"
                                 << ""
                                 << "#5S;" << sent;
    // Typed frame characters go into the frame unchanged.
    QTest::newRow("frame characters as typed") << "#5"
                                               << "a;#7F1;b"
                                               << "#5Sa;#7F1;b;" << sent;
    QTest::newRow("blanks kept") << "#5"
                                 << "  two  words "
                                 << "#5S  two  words ;" << sent;
    QTest::newRow("UTF-8 text") << "#5"
                                << "Grüße"
                                << "#5SGrüße;" << sent;
    // A computed formula or no formula is rejected, and nothing is written to the port.
    QTest::newRow("computed output") << "#5+1"
                                     << "Test"
                                     << "" << rejected;
    QTest::newRow("no output formula") << ""
                                       << "Test"
                                       << "" << rejected;
    // "#5S" and ";" take four of the 255 bytes a frame may have.
    QTest::newRow("longest frame that fits")
        << "#5" << QString(251, 'x') << "#5S" + QString(251, 'x') + ";" << sent;
    // 252 characters plus the four framing bytes make 256 bytes, one more than a frame may have.
    QTest::newRow("one byte too long") << "#5" << QString(252, 'x') << "" << rejected;
    // 126 characters, but 252 bytes on the wire.
    QTest::newRow("too long in bytes") << "#5" << QString(126, QChar(0x00E4)) << "" << rejected;
}

void TestStringSendModel::send()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, frame);
    QFETCH(int, result);

    S& s = NewSender(source);
    s.SetEditText(text);
    // The stage is connected before sending; sendWithoutAWayOut covers the cases where the way out
    // is missing.
    Terminal->Connect();
    QVERIFY(Terminal->IsConnected());

    QCOMPARE(int(s.Send()), result);
    // An empty frame column means nothing may reach the port; otherwise exactly one frame,
    // compared in its byte form through Wire.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{Wire(frame)});
    // The text stays for the next send.
    QCOMPARE(s.EditText(), text);
}

void TestStringSendModel::sendWithoutAWayOut_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("not connected") << "disconnected";
    QTest::newRow("not on a sheet") << "no sheet";
    QTest::newRow("no port admits the channel") << "filtered";
    QTest::newRow("the port's write fails") << "write fails";
}

// A valid output that cannot go anywhere is "not sent", not "rejected".
void TestStringSendModel::sendWithoutAWayOut()
{
    QFETCH(QString, situation);

    // This sender is made outside the project and so is on no sheet; it is used only for the "no
    // sheet" row, with its text set so the missing sheet is the only thing in the way.
    S loose;
    loose.SetEditText("Test");
    S& s = NewSender("#60");
    s.SetEditText("Test");
    // "#60" binds, so the outcome in every row comes from the way out and not from the formula.
    QVERIFY(s.FormulaOk);
    if (situation == "filtered") {
        // The port's filter is set to the range 100 to 200, which channel 60 lies outside.
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    // Writes fail only in the "write fails" row; every other row resets FailSends to false.
    Port->FailSends = situation == "write fails";
    if (situation != "disconnected")
        Terminal->Connect();

    S& sender = situation == "no sheet" ? loose : s;
    // Every situation gives SendNotSent, and the port records nothing.
    QCOMPARE(int(sender.Send()), int(S::SendNotSent));
    QVERIFY(Port->Sent.isEmpty());
}

// The typed text is part of the instrument: a save and a paste carry it,
// quotes and frame characters included.
void TestStringSendModel::typedTextSurvivesSaveAndPaste()
{
    // The typed text holds quotes, a semicolon, "#5S" and a backslash followed by n, so both the
    // duplicate and the saved form must carry characters that frames and the file format use.
    const QString typed = "say \"hi\"; #5S\\n";
    S& s = NewSender("#7");
    s.SetName("Cmd");
    s.SetShowName(true);
    s.SetEditColor(0x00C0FFFF);
    s.SetEditText(typed);

    // Duplicate returns a separate instrument carrying the text, the field colour and the caption
    // settings.
    auto* pasted = dynamic_cast<S*>(s.Duplicate());
    QVERIFY(pasted);
    QVERIFY(pasted != &s);
    QCOMPARE(pasted->EditText(), typed);
    QCOMPARE(pasted->EditColor(), TColor(0x00C0FFFF));
    QCOMPARE(pasted->CaptionText(), QString("Cmd "));

    QBuffer file;
    file.setData(Save());
    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    // Two instruments come back, the original and the duplicate, so the duplicate was already in
    // the project when it was saved; both must keep the typed text and the formula.
    QCOMPARE(loaded.size(), size_t(2));
    for (TPXModel* e : loaded) {
        auto* copy = dynamic_cast<S*>(e);
        QVERIFY(copy);
        QCOMPARE(copy->EditText(), typed);
        QCOMPARE(copy->Source(), QString("#7"));
    }
}

PLEXATO_TEST_CLASS(TestStringSendModel)
#include "tst_uStringSendModel.moc"
