/*
 * Drives the numeric output widget through the shared instrument stage and checks the widget, its
 * model and the frames the recording port saw. Each slot builds an output on the stage's sheet and
 * works it with keys, clicks or model setters. NewOutput gives an unbound output; BoundOutput
 * binds a source formula so that a send can become a frame. init starts the stage and links the
 * ports to the terminal before each slot, and cleanup stops it after. A send reports its outcome
 * twice, as a TAnim kind from Send and as the indicator colour, and the slots compare both.
 */
#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXNumericOut.h"
#include "models/uNumericOutModel.h"
#include "models/uProjectModel.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uSendAnim.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using O = TNumericOutModel;

// The indicator colours as the outcome rows pair them with TAnim kinds: green with Sent, yellow
// with NotSent, red with Rejected.
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

} // namespace

// Private inheritance gives the slots the stage's Sheet, Terminal and Port and helpers such as
// NewBound, ViewOf and IndicatorColor, without making them part of the test object's interface.
class TestPXNumericOut : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    // Operators and functions are set up once for the whole run, ahead of every formula the slots
    // bind.
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void typingAndEnter_data();
    void typingAndEnter();
    void editFieldFollowsTheModel();
    void buttonClickSends();
    void outcomeShowsOnTheIndicator_data();
    void outcomeShowsOnTheIndicator();
    void layout();
    void fontChangeMeasuresTheUnitAgain();
    void areaScale_data();
    void areaScale();
    void buttonGlyph();
    void loadedOutputShowsItsValues();
    void pasteShowsTheTypedNumber();
    void panelEditsTheOutput_data();
    void panelEditsTheOutput();
    void screenshot();

private:
    // A new output on the sheet, not yet bound.
    TPXNumericOut* NewOutput();
    // An output with its formula bound, the table connected.
    TPXNumericOut* BoundOutput(const QString& source);
};

void TestPXNumericOut::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXNumericOut::init()
{
    // A fresh 500 × 300 stage for every slot; cleanup stops it again afterwards.
    Start(500, 300, true);
    // The table sends through the port list, where the recording port is.
    QVERIFY(LinkPortsTo(*Terminal));
}

void TestPXNumericOut::cleanup()
{
    Stop();
}

TPXNumericOut* TestPXNumericOut::NewOutput()
{
    // Only the sheet is passed in; the new widget's model ends up held by the sheet's model, which
    // defaults checks with Holds.
    return new TPXNumericOut(Sheet.get());
}

TPXNumericOut* TestPXNumericOut::BoundOutput(const QString& source)
{
    // NewBound binds the formula, and the output channel comes from it: "#5" gives OutChannel 5.
    return NewBound<TPXNumericOut>(source);
}

void TestPXNumericOut::defaults()
{
    TPXNumericOut* o = NewOutput();
    QVERIFY(Sheet->Model().Holds(&o->Model()));
    QVERIFY(ViewOf(&o->Model()) == o);
    QCOMPARE(o->Model().FileSet, MainProject().KindSet("PXNumericOut"));
    // The default 200 × 40 at the sheet's origin is what the numbers in layout are worked from.
    QCOMPARE(o->geometry(), QRect(0, 0, 200, 40));
    QCOMPARE(o->Frame->BrushColor, TColor(0x00F0F0F0));
    // A new field holds "0" in black 9-point text, and both labels stay empty because neither name
    // nor unit is shown.
    QCOMPARE(o->Edit()->text(), QString("0"));
    QCOMPARE(o->Edit()->font().pointSize(), 9);
    QCOMPARE(o->Edit()->palette().color(QPalette::Text), QColor(Qt::black));
    QVERIFY(o->CaptionLabel()->text().isEmpty());
    QVERIFY(o->UnitLabel()->text().isEmpty());

    // Without a sheet the widget keeps its own model, which has no way out.
    TPXNumericOut loose(nullptr);
    QVERIFY(!loose.Model().Sheet());
    // Send returns the outcome as a TAnim kind, so a model with no sheet gives the same NotSent as
    // a disconnected terminal.
    QCOMPARE(loose.Send(), int(TAnim::NotSent));
}

void TestPXNumericOut::typingAndEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("intOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame"); // empty: nothing sent
    QTest::addColumn<QColor>("indicator");
    // A frame is "#", the channel, "F", the text exactly as typed, then ";": a comma is sent as a
    // comma and a point as a point.
    QTest::newRow("decimal comma") << "12,3" << false << "12,3"
                                   << "#5F12,3;" << Green;
    QTest::newRow("decimal point") << "12.3" << false << "12.3"
                                   << "#5F12.3;" << Green;
    QTest::newRow("negative") << "-4" << false << "-4"
                              << "#5F-4;" << Green;
    QTest::newRow("exponent") << "1e3" << false << "1e3"
                              << "#5F1e3;" << Green;
    // Letters, blanks, ';' and '#' are dropped key by key, so none of them reaches the frame: "1a
    // 2;#" leaves "12".
    QTest::newRow("letters and blanks dropped") << "1a 2;#" << false << "12"
                                                << "#5F12;" << Green;
    // With integers only, both separators and the exponent 'e' are refused as well: "12,3.4"
    // becomes "1234" and "1e3" becomes "13".
    QTest::newRow("integer only drops separators") << "12,3.4" << true << "1234"
                                                   << "#5F1234;" << Green;
    QTest::newRow("integer only drops exponent") << "1e3" << true << "13"
                                                 << "#5F13;" << Green;
    // These keys pass the filter, so the text stays in the field, but Enter refuses it: no frame
    // is sent and the indicator turns red.
    QTest::newRow("minus inside is rejected") << "1-2" << false << "1-2"
                                              << "" << Red;
    QTest::newRow("lone separator is rejected") << "," << false << ","
                                                << "" << Red;
}

void TestPXNumericOut::typingAndEnter()
{
    QFETCH(QString, typed);
    QFETCH(bool, intOnly);
    QFETCH(QString, text);
    QFETCH(QString, frame);
    QFETCH(QColor, indicator);

    // Bound to "#5", so every accepted row is expected as "#5F…;".
    TPXNumericOut* o = BoundOutput("#5");
    QCOMPARE(o->Model().OutChannel, 5);
    // Set before typing, because the flag governs only which keys are let through, as
    // editFieldFollowsTheModel shows.
    o->Model().SetIntOnly(intOnly);
    QLineEdit* edit = o->Edit();
    // Shortcuts pass the filter: select all, then type over it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), text);
    // What was typed is the model's: a send and a save read it there.
    QCOMPARE(o->Model().EditText(), text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), text); // Enter itself adds nothing
    // An empty frame column means no frame was sent, so the expected list is empty rather than a
    // list holding one empty string.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    QCOMPARE(IndicatorColor(*o), indicator);

    // Backspace is not filtered.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // chopped(1) drops the last character ("12,3" becomes "12,"), so Backspace reaches both the
    // field and the model even when it leaves an incomplete number.
    QCOMPARE(edit->text(), text.chopped(1));
    QCOMPARE(o->Model().EditText(), text.chopped(1));
}

// A load, a paste or the model's setter give the field its text; the cursor
// stays where the user left it when the text is the same.
void TestPXNumericOut::editFieldFollowsTheModel()
{
    TPXNumericOut* o = NewOutput();
    o->Model().SetEditText("-17,25");
    QCOMPARE(o->Edit()->text(), QString("-17,25"));
    // Position 2 lies between "-1" and "7"; setting the identical text again must leave it there.
    o->Edit()->setCursorPosition(2);
    o->Model().SetEditText("-17,25");
    QCOMPARE(o->Edit()->cursorPosition(), 2);
    // Integers only governs what can be typed, not a text already there.
    o->Model().SetIntOnly(true);
    QCOMPARE(o->Edit()->text(), QString("-17,25"));
}

void TestPXNumericOut::buttonClickSends()
{
    // Channel 12 shows that two digits are written as they are: "#12F7,5;".
    TPXNumericOut* o = BoundOutput("#12");
    // The text is set through the model, not typed, so the click sends what the model holds.
    o->Model().SetEditText("7,5");
    QTest::mouseClick(o->SendButton(), Qt::LeftButton);
    QCOMPARE(Port->Sent, QStringList{"#12F7,5;"});
    QCOMPARE(IndicatorColor(*o), Green);
    // The edit field keeps the focus for the next number.
    QCOMPARE(o->SendButton()->focusPolicy(), Qt::NoFocus);
    // The indicator runs six steps, then goes away.
    TAnim* anim = o->findChild<TAnim*>();
    QVERIFY(anim);
    // One Tick moves the bar to the right; its width is the fixed BarWidth and its height is the
    // output's indicator strip.
    const int start = anim->Bar()->x();
    anim->Tick();
    QVERIFY(anim->Bar()->x() > start);
    QCOMPARE(anim->Bar()->width(), TAnim::BarWidth);
    QCOMPARE(anim->Bar()->height(), TPXNumericOut::IndicatorHeight);
}

// Every outcome of a send shows in its colour; what the model decides about
// the frame is its own test's business.
void TestPXNumericOut::outcomeShowsOnTheIndicator_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("indicator");
    QTest::newRow("sent") << "#5"
                          << "3"
                          << "" << int(TAnim::Sent) << Green;
    QTest::newRow("not connected") << "#5"
                                   << "3"
                                   << "disconnected" << int(TAnim::NotSent) << Yellow;
    // The filter window set in the slot is 100–200, so channel 60 is admitted by no port and the
    // frame is not sent.
    QTest::newRow("no port admits the channel") << "#60"
                                                << "3"
                                                << "filtered" << int(TAnim::NotSent) << Yellow;
    // A formula that computes a value, rather than naming a channel, gives nothing to send to:
    // rejected, red.
    QTest::newRow("computed output formula") << "#5+1"
                                             << "3"
                                             << "" << int(TAnim::Rejected) << Red;
    // 301 characters of text make a frame of 305 characters with "#5F" and ";", and that frame is
    // rejected.
    QTest::newRow("frame too long") << "#5" << QString(300, '0') + "1"
                                    << "" << int(TAnim::Rejected) << Red;
}

void TestPXNumericOut::outcomeShowsOnTheIndicator()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QFETCH(QColor, indicator);

    // The filter is in place before the output is made and bound.
    if (situation == "filtered") {
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    TPXNumericOut* o = BoundOutput(source);
    // Disconnected after binding, so the output is bound but the terminal cannot send.
    if (situation == "disconnected")
        Terminal->Disconnect();
    o->Model().SetEditText(text);
    QCOMPARE(o->Send(), kind);
    QCOMPARE(IndicatorColor(*o), indicator);
    // Enter ends the same way.
    QTest::keyClick(o->Edit(), Qt::Key_Enter);
    QCOMPARE(IndicatorColor(*o), indicator);
    // Only the sent row records frames, one from Send and one from Enter; both are "#5F3;" because
    // that row binds "#5" and holds "3".
    const QStringList sent = kind == TAnim::Sent ? QStringList{"#5F3;", "#5F3;"} : QStringList();
    QCOMPARE(Port->Sent, sent);
}

void TestPXNumericOut::layout()
{
    TPXNumericOut* o = NewOutput();
    O& m = o->Model();
    // f = 6, W = 200, H = 40; no caption, no unit.
    QCOMPARE(o->SendButton()->geometry(), QRect(166, 6, 28, 28));
    QCOMPARE(o->Edit()->geometry(), QRect(6, 6, 160, 28));
    // The glyph is the button less 4 on each side: 28 gives 24, 36 gives 32, 48 gives 44.
    QCOMPARE(o->ButtonGlyph().size(), QSize(24, 24));

    m.SetName("N");
    m.SetShowName(true);
    m.SetUnitText("mV");
    m.SetShowUnit(true);
    // The widths are measured with the labels' own fonts, so these checks hold for whatever font
    // the platform supplies.
    const int w = QFontMetrics(o->CaptionLabel()->font()).horizontalAdvance("N=");
    const int u = QFontMetrics(o->UnitLabel()->font()).horizontalAdvance("mV");
    QCOMPARE(o->UnitWidth(), u);
    QCOMPARE(o->CaptionLabel()->text(), QString("N="));
    QCOMPARE(o->UnitLabel()->text(), QString("mV"));
    // The caption sits 3 px inside the frame (6 + 3 = 9) and is 25 high.
    QCOMPARE(o->CaptionLabel()->geometry(), QRect(9, 9, w, 25));
    // The unit ends 3 px left of the button: 200 − 6 − 28 − 3 = 163, and its width u is taken from
    // that.
    const int unitLeft = 200 - 6 - u - 28 - 3;
    QCOMPARE(o->UnitLabel()->geometry(), QRect(unitLeft, 9, u, 25));
    // The field starts 5 px after the caption and ends 5 px before the unit.
    const int editLeft = 9 + w + 5;
    QCOMPARE(o->Edit()->geometry(), QRect(editLeft, 6, unitLeft - editLeft - 5, 28));

    m.SetShowUnit(false);
    QCOMPARE(o->UnitWidth(), 0);
    QVERIFY(o->UnitLabel()->text().isEmpty());
    // With the unit hidden, the field runs up to the button's left edge at 166.
    QCOMPARE(o->Edit()->geometry(), QRect(editLeft, 6, 166 - editLeft, 28));

    // A thinner frame gives the parts the room.
    m.SetFrameWidth(2);
    // With f = 2 the button is 40 − 4 = 36 square, placed at 200 − 2 − 36 = 162.
    QCOMPARE(o->SendButton()->geometry(), QRect(162, 2, 36, 36));
    QCOMPARE(o->ButtonGlyph().size(), QSize(32, 32));
    m.SetFrameWidth(6);

    // Too narrow for the field: its width stays 0.
    m.SetWidth(40);
    QCOMPARE(o->width(), 40);
    // At W = 40 the frame and the 28-px button take all the room, and the field's width is kept at
    // 0 rather than going below it.
    QCOMPARE(o->Edit()->width(), 0);
    // Taller: the button stays square and its glyph follows.
    m.SetHeight(60);
    // At H = 60 the button is 60 − 12 = 48 and the glyph is 48 − 4 = 44.
    QCOMPARE(o->SendButton()->size(), QSize(48, 48));
    QCOMPARE(o->ButtonGlyph().size(), QSize(44, 44));
}

void TestPXNumericOut::fontChangeMeasuresTheUnitAgain()
{
    TPXNumericOut* o = NewOutput();
    O& m = o->Model();
    m.SetUnitText("rpm");
    m.SetShowUnit(true);
    // The width at the default 9 points, kept to show that SetFont makes it grow.
    const int small = o->UnitWidth();
    TFontSpec font = m.Font();
    font.Size = 20;
    font.Color = 0x000000FF; // red
    m.SetFont(font);
    QCOMPARE(o->Edit()->font().pointSize(), 20);
    QCOMPARE(o->UnitLabel()->font().pointSize(), 20);
    QCOMPARE(o->UnitLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(o->UnitWidth(), QFontMetrics(o->UnitLabel()->font()).horizontalAdvance("rpm"));
    QVERIFY(o->UnitWidth() > small);
    // The label itself is resized to the newly measured width, not only given the new font.
    QCOMPARE(o->UnitLabel()->width(), o->UnitWidth());
}

void TestPXNumericOut::areaScale_data()
{
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("expected");
    // q = 1.5: [0,1.5) = 0 + 0.5·90 → 30; [1.5,3) = 0.5·90 + 180 → 150.
    QTest::newRow("3 to 2") << QList<int>{0, 90, 180} << 2 << QList<int>{30, 150};
    // q = 2: each target pixel averages two sources, (10 + 30)/2 = 20 and (200 + 100)/2 = 150.
    QTest::newRow("4 to 2 averages pairs")
        << QList<int>{10, 30, 200, 100} << 2 << QList<int>{20, 150};
    // Upscaling by 2 repeats each source pixel, with no blending across the border between 40 and
    // 200.
    QTest::newRow("2 to 4 repeats") << QList<int>{40, 200} << 4 << QList<int>{40, 40, 200, 200};
    // q = 2/3: the middle target pixel covers source span [0.67, 1.33), a third of each, so (0 +
    // 254)/2 = 127.
    QTest::newRow("2 to 3") << QList<int>{0, 254} << 3 << QList<int>{0, 127, 254};
    // 10 to 3: q = 3.333…; the inner borders fall inside pixels 3 and 6.
    QTest::newRow("10 to 3") << QList<int>{0, 0, 0, 30, 60, 60, 90, 120, 120, 120} << 3
                             << QList<int>{3, 60, 117};
    // With q = 1 every pixel passes through unchanged.
    QTest::newRow("same size") << QList<int>{1, 2, 3} << 3 << QList<int>{1, 2, 3};
}

void TestPXNumericOut::areaScale()
{
    QFETCH(QList<int>, source);
    QFETCH(int, size);
    QFETCH(QList<int>, expected);

    // The same line as a row (first pass) and as a column (second pass).
    const int n = int(source.size());
    QImage row(n, 1, QImage::Format_ARGB32);
    QImage column(1, n, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i) {
        // Red carries the value, green its complement and blue a constant 7, so each channel is
        // averaged on its own and a constant channel has to stay exact.
        const QRgb c = qRgba(source[i], 255 - source[i], 7, 255);
        row.setPixel(i, 0, c);
        column.setPixel(0, i, c);
    }
    // The arguments are the target width, then the height, so each pass scales only one axis.
    const QImage wide = AreaScale(row, size, 1);
    const QImage tall = AreaScale(column, 1, size);
    QCOMPARE(wide.size(), QSize(size, 1));
    QCOMPARE(tall.size(), QSize(1, size));
    for (int j = 0; j < size; ++j) {
        QCOMPARE(qRed(wide.pixel(j, 0)), expected[j]);
        QCOMPARE(qBlue(wide.pixel(j, 0)), 7);
        QCOMPARE(qAlpha(wide.pixel(j, 0)), 255);
        QCOMPARE(qRed(tall.pixel(0, j)), expected[j]);
    }
    // A target width of 0 gives a null image.
    QVERIFY(AreaScale(row, 0, 1).isNull());
}

void TestPXNumericOut::buttonGlyph()
{
    TPXNumericOut* o = NewOutput();
    const QImage glyph = o->ButtonGlyph();
    QCOMPARE(glyph.size(), QSize(24, 24));
    // The key colour around the arrow is transparent; the arrow is not.
    QCOMPARE(qAlpha(glyph.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(glyph.pixel(23, 23)), 0);
    const QRgb middle = glyph.pixel(12, 12);
    QCOMPARE(qAlpha(middle), 255);
    // At the centre, blue must exceed red by more than 60; the margin tests that the arrow is
    // bluish without fixing its exact colour.
    QVERIFY(qBlue(middle) > qRed(middle) + 60);
    // The button face shows the glyph.
    QCOMPARE(o->SendButton()->iconSize(), QSize(24, 24));
    QVERIFY(!o->SendButton()->icon().isNull());
}

// A project read from a file shows each output with the values it saved; the
// file's keys and their order are the model's test.
void TestPXNumericOut::loadedOutputShowsItsValues()
{
    TProjectModel& project = MainProject();
    // Every value set here differs from the defaults that defaults checks, so a value lost on the
    // way through the file shows up as a mismatch.
    O& m = NewOutput()->Model();
    m.SetName("Setpoint");
    m.SetSource("#9");
    m.SetUnitText("rpm");
    m.SetLeft(12);
    m.SetTop(34);
    m.SetWidth(220);
    m.SetHeight(44);
    m.SetShowSource(true);
    m.SetShowUnit(true);
    m.SetIntOnly(true);
    TFontSpec font = m.Font();
    font.Size = 11;
    font.Italic = true;
    m.SetFont(font);
    m.SetBackColor(0x00C0FFC0);
    m.SetFrameColor(0x00000080);
    m.SetFrameWidth(3);
    m.SetEditText("1500");

    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(project.SaveToDevice(file));
    file.close();
    // The sheet is emptied first, so the single instrument found after loading can only have come
    // from the file.
    Sheet->ClearInstruments();
    QVERIFY(Sheet->Instruments().empty());
    project.FirstSheetFresh = true;
    QVERIFY(file.open(QIODevice::ReadOnly));
    project.LoadFromDevice(file);

    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* copy = dynamic_cast<TPXNumericOut*>(Sheet->Instruments().front());
    QVERIFY(copy);
    QCOMPARE(copy->geometry(), QRect(12, 34, 220, 44));
    QCOMPARE(copy->Model().EditText(), QString("1500"));
    QCOMPARE(copy->Edit()->text(), QString("1500"));
    QVERIFY(copy->Edit()->font().italic());
    QCOMPARE(copy->Edit()->font().pointSize(), 11);
    QCOMPARE(copy->Frame->BrushColor, TColor(0x00C0FFC0));
    QCOMPARE(copy->Frame->PenColor, TColor(0x00000080));
    QCOMPARE(copy->Frame->PenWidth, 3);
    // Source is shown and name is not, so the caption reads "#9=" and not "Setpoint=".
    QCOMPARE(copy->CaptionLabel()->text(), QString("#9="));
    QCOMPARE(copy->UnitLabel()->text(), QString("rpm"));
    // Integers only came back: a separator cannot be typed.
    QTest::keyClick(copy->Edit(), Qt::Key_End);
    QTest::keyClicks(copy->Edit(), ",5");
    QCOMPARE(copy->Edit()->text(), QString("15005"));
}

void TestPXNumericOut::pasteShowsTheTypedNumber()
{
    TPXNumericOut* o = NewOutput();
    o->Model().SetUnitText("Hz");
    o->Model().SetShowUnit(true);
    o->Model().SetLeft(80);
    // Typed rather than set, so the duplicate has to carry over the text that the keys put into
    // the model.
    QTest::keyClick(o->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(o->Edit(), "-25");

    // The duplicate is a separate widget placed at 0,0, not at the original's left of 80.
    auto* copy = dynamic_cast<TPXNumericOut*>(o->Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != o);
    QCOMPARE(copy->pos(), QPoint(0, 0));
    QCOMPARE(copy->Edit()->text(), QString("-25"));
    QCOMPARE(copy->UnitLabel()->text(), QString("Hz"));
    // Each keeps its own number from then on.
    QTest::keyClick(copy->Edit(), Qt::Key_Backspace);
    QCOMPARE(copy->Model().EditText(), QString("-2"));
    QCOMPARE(o->Model().EditText(), QString("-25"));
}

// Every row of the output's listing, worked with mouse and keys, reaches it.
void TestPXNumericOut::panelEditsTheOutput_data()
{
    AddPanelEditColumns();
    // Each row gives the tag, the listing caption, the control of the row to work, what to type,
    // the key whose saved value is read, and the value it must then hold.
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Setpoint", "denom", "\"Setpoint\"");
    row("show name", "Name", "check", "", "showName", "true");
    row("output formula", "Ausgang", "edit", "#9", "source", "\"#9\"");
    row("show formula", "Ausgang", "check", "", "showSource", "true");
    row("unit", "Einheit", "edit", "rpm", "unit", "\"rpm\"");
    row("show unit", "Einheit", "check", "", "showUnit", "true");
    // edit1 is the first of the pair and edit2 the second; the other number keeps its default, 0
    // for the top and 200 for the width.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    row("height", "Abmaße", "edit2", "80", "size", "x=200 y=80");
    row("integers only", "Nur Ganzzahlen", "check", "", "intOnly", "true");
    row("font face", "Schriftart", "face", "DejaVu Serif", "font",
        "name=\"DejaVu Serif\" size=9 color=$20000000");
    // A size typed beside the face "default" stands for keeps "default".
    row("font size", "Schriftart", "size", "13", "font",
        "name=\"default\" size=13 color=$20000000");
    // A colour typed as $FFFFC0 is saved with a leading 00 byte.
    row("background", "Hintergrundfarbe", "edit", "$FFFFC0", "bckGndColor", "$00FFFFC0");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXNumericOut::panelEditsTheOutput()
{
    // Only the expected value is fetched here; PanelEditRow is given just the editor and the
    // output.
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXNumericOut* o = NewOutput();
    QCOMPARE(PanelEditRow(stage.Editor, *o), expected);
}

void TestPXNumericOut::screenshot()
{
    TPXNumericOut* o = BoundOutput("#5");
    O& m = o->Model();
    m.SetName("Set");
    m.SetShowName(true);
    m.SetShowSource(true);
    m.SetUnitText("V");
    m.SetShowUnit(true);
    m.SetEditText("12,3");
    // The images go to a shots directory under the build tree, which mkpath creates if it is
    // missing.
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    // One image before the send and one after, so the two indicator states can be compared by eye.
    QVERIFY(o->grab().save(dir + "/numeric_output.png"));
    QTest::keyClick(o->Edit(), Qt::Key_Return);
    QCOMPARE(Port->Sent, QStringList{"#5F12,3;"});
    QVERIFY(o->grab().save(dir + "/numeric_output_sent.png"));
}

PLEXATO_TEST_CLASS(TestPXNumericOut)
#include "tst_uPXNumericOut.moc"
