#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXNumericOut.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "shell/widgets/uSendAnim.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The colour of the newest send indicator's bar, as painted on the control.
QColor IndicatorColor(QWidget& control)
{
    const QList<TAnim*> anims = control.findChildren<TAnim*>();
    if (anims.isEmpty() || !anims.last()->Bar())
        return {};
    const QWidget* bar = anims.last()->Bar();
    const QPoint inside = bar->geometry().center();
    return control.grab().toImage().pixelColor(inside);
}

const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

} // namespace

class TestPXNumericOut : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void typingAndEnter_data();
    void typingAndEnter();
    void buttonClickSends();
    void notConnected();
    void invalidOutputFormula();
    void filteredChannelIsNotSent();
    void overlongFrameIsRejected();
    void layout();
    void areaScale_data();
    void areaScale();
    void buttonGlyph();
    void fileSetRoundTrip();
    void panelEditsTheOutput_data();
    void panelEditsTheOutput();
    void screenshot();

private:
    TPXNumericOut* NewOutput(const QString& source);
};

void TestPXNumericOut::initTestCase()
{
    InitOperators();
    InitFunctions();
    TPXNumericOut::BuildFileSet();
}

void TestPXNumericOut::init()
{
    Start(500, 300, true);
}

void TestPXNumericOut::cleanup()
{
    Stop();
}

// An output with its formula bound, the table connected.
TPXNumericOut* TestPXNumericOut::NewOutput(const QString& source)
{
    auto* o = static_cast<TPXNumericOut*>(CreateNumericOut(Sheet.get()));
    o->SetSource(source);
    BindAll();
    Terminal->Connect();
    return o;
}

void TestPXNumericOut::defaults()
{
    auto* o = static_cast<TPXNumericOut*>(CreateNumericOut(Sheet.get()));
    QCOMPARE(o->TypeCode, int32_t(tcNumericOut));
    QCOMPARE(o->IoKind, int32_t(ioOut));
    QVERIFY(!o->RefreshByTimer);
    QCOMPARE(o->size(), QSize(200, 40));
    QCOMPARE(o->GetBackColor(), TColor(0x00F0F0F0));
    QCOMPARE(o->EditText(), QString("0"));
    QCOMPARE(o->Edit()->font().pointSize(), 9);
    QCOMPARE(o->FileSet, TPXNumericOut::KindFileSet());
    QVERIFY(CreateNumericOut(nullptr) == nullptr);
}

void TestPXNumericOut::typingAndEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("intOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame"); // empty: nothing sent
    QTest::addColumn<QColor>("indicator");
    QTest::newRow("decimal comma") << "12,3" << false << "12,3"
                                   << "#5F12,3;" << Green;
    QTest::newRow("decimal point") << "12.3" << false << "12.3"
                                   << "#5F12.3;" << Green;
    QTest::newRow("negative") << "-4" << false << "-4"
                              << "#5F-4;" << Green;
    QTest::newRow("exponent") << "1e3" << false << "1e3"
                              << "#5F1e3;" << Green;
    QTest::newRow("letters and blanks dropped") << "1a 2;#" << false << "12"
                                                << "#5F12;" << Green;
    QTest::newRow("integer only drops separators") << "12,3.4" << true << "1234"
                                                   << "#5F1234;" << Green;
    QTest::newRow("integer only drops exponent") << "1e3" << true << "13"
                                                 << "#5F13;" << Green;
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

    TPXNumericOut* o = NewOutput("#5");
    QCOMPARE(o->OutChannel, 5);
    o->SetIntOnly(intOnly);
    QLineEdit* edit = o->Edit();
    // Shortcuts pass the filter: select all, then type over it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), text); // Enter itself adds nothing
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    QCOMPARE(IndicatorColor(*o), indicator);

    // Backspace is not filtered.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), text.chopped(1));
}

void TestPXNumericOut::buttonClickSends()
{
    TPXNumericOut* o = NewOutput("#12");
    o->SetEditText("7,5");
    QTest::mouseClick(o->SendButton(), Qt::LeftButton);
    QCOMPARE(Port->Sent, QStringList{"#12F7,5;"});
    QCOMPARE(IndicatorColor(*o), Green);
    // The indicator runs six steps, then goes away.
    TAnim* anim = o->findChild<TAnim*>();
    QVERIFY(anim);
    const int start = anim->Bar()->x();
    anim->Tick();
    QVERIFY(anim->Bar()->x() > start);
    QCOMPARE(anim->Bar()->width(), TAnim::BarWidth);
    QCOMPARE(anim->Bar()->height(), TPXNumericOut::IndicatorHeight);
}

void TestPXNumericOut::notConnected()
{
    TPXNumericOut* o = NewOutput("#5");
    Terminal->Disconnect();
    o->SetEditText("3");
    QTest::keyClick(o->Edit(), Qt::Key_Enter);
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(IndicatorColor(*o), Yellow);
}

void TestPXNumericOut::invalidOutputFormula()
{
    TPXNumericOut* o = NewOutput("#5+1");
    QVERIFY(!o->FormulaOk);
    o->SetEditText("3");
    QCOMPARE(o->Send(), int(TAnim::Rejected));
    QTest::keyClick(o->Edit(), Qt::Key_Return);
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(IndicatorColor(*o), Red);
}

void TestPXNumericOut::filteredChannelIsNotSent()
{
    Port->filterActive = true;
    Port->FilterLow = 100;
    Port->FilterHigh = 200;
    TPXNumericOut* o = NewOutput("#60");
    QCOMPARE(o->Send(), int(TAnim::NotSent));
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(IndicatorColor(*o), Yellow);
}

void TestPXNumericOut::overlongFrameIsRejected()
{
    TPXNumericOut* o = NewOutput("#5");
    // A valid number, but its frame would pass the protocol's 255 characters.
    o->SetEditText(QString(300, '0') + "1");
    QCOMPARE(o->Send(), int(TAnim::Rejected));
    QVERIFY(Port->Sent.isEmpty());
    // The longest frame that fits still goes out.
    const QString longest = QString(255 - 5, '0') + "1";
    o->SetEditText(longest);
    QCOMPARE(o->Send(), int(TAnim::Sent));
    QCOMPARE(Port->Sent, QStringList{"#5F" + longest + ";"});
    QCOMPARE(Port->Sent.front().size(), 255);
}

void TestPXNumericOut::layout()
{
    auto* o = static_cast<TPXNumericOut*>(CreateNumericOut(Sheet.get()));
    // f = 6, W = 200, H = 40; no caption, no unit.
    QCOMPARE(o->SendButton()->geometry(), QRect(166, 6, 28, 28));
    QCOMPARE(o->Edit()->geometry(), QRect(6, 6, 160, 28));
    QCOMPARE(o->ButtonGlyph().size(), QSize(24, 24));

    o->SetName("N");
    o->SetShowName(true);
    o->SetUnitText("mV");
    o->SetShowUnit(true);
    const int w = QFontMetrics(o->CaptionLabel()->font()).horizontalAdvance("N=");
    const int u = QFontMetrics(o->UnitLabel()->font()).horizontalAdvance("mV");
    QCOMPARE(o->UnitWidth(), u);
    QCOMPARE(o->UnitLabel()->text(), QString("mV"));
    QCOMPARE(o->CaptionLabel()->geometry(), QRect(9, 9, w, 25));
    const int unitLeft = 200 - 6 - u - 28 - 3;
    QCOMPARE(o->UnitLabel()->geometry(), QRect(unitLeft, 9, u, 25));
    const int editLeft = 9 + w + 5;
    QCOMPARE(o->Edit()->geometry(), QRect(editLeft, 6, unitLeft - editLeft - 5, 28));

    o->SetShowUnit(false);
    QCOMPARE(o->UnitWidth(), 0);
    QVERIFY(o->UnitLabel()->text().isEmpty());

    // Too narrow for the field: its width stays 0.
    o->SetWidth(40);
    QCOMPARE(o->Edit()->width(), 0);
    // Taller: the button stays square and its glyph follows.
    o->SetHeight(60);
    QCOMPARE(o->SendButton()->size(), QSize(48, 48));
    QCOMPARE(o->ButtonGlyph().size(), QSize(44, 44));
}

void TestPXNumericOut::areaScale_data()
{
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("expected");
    // q = 1.5: [0,1.5) = 0 + 0.5·90 → 30; [1.5,3) = 0.5·90 + 180 → 150.
    QTest::newRow("3 to 2") << QList<int>{0, 90, 180} << 2 << QList<int>{30, 150};
    QTest::newRow("4 to 2 averages pairs")
        << QList<int>{10, 30, 200, 100} << 2 << QList<int>{20, 150};
    QTest::newRow("2 to 4 repeats") << QList<int>{40, 200} << 4 << QList<int>{40, 40, 200, 200};
    QTest::newRow("2 to 3") << QList<int>{0, 254} << 3 << QList<int>{0, 127, 254};
    // 10 to 3: q = 3.333…; the inner borders fall inside pixels 3 and 6.
    QTest::newRow("10 to 3") << QList<int>{0, 0, 0, 30, 60, 60, 90, 120, 120, 120} << 3
                             << QList<int>{3, 60, 117};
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
        const QRgb c = qRgba(source[i], 255 - source[i], 7, 255);
        row.setPixel(i, 0, c);
        column.setPixel(0, i, c);
    }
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
    QVERIFY(AreaScale(row, 0, 1).isNull());
}

void TestPXNumericOut::buttonGlyph()
{
    auto* o = static_cast<TPXNumericOut*>(CreateNumericOut(Sheet.get()));
    const QImage glyph = o->ButtonGlyph();
    QCOMPARE(glyph.size(), QSize(24, 24));
    // The key colour around the arrow is transparent; the arrow is not.
    QCOMPARE(qAlpha(glyph.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(glyph.pixel(23, 23)), 0);
    const QRgb middle = glyph.pixel(12, 12);
    QCOMPARE(qAlpha(middle), 255);
    QVERIFY(qBlue(middle) > qRed(middle) + 60);
    // The button face shows the glyph.
    QCOMPARE(o->SendButton()->iconSize(), QSize(24, 24));
    QVERIFY(!o->SendButton()->icon().isNull());
}

void TestPXNumericOut::fileSetRoundTrip()
{
    TFLSetOf<TPXElement>* set = TPXNumericOut::KindFileSet();
    QVERIFY(set);
    auto* o = static_cast<TPXNumericOut*>(CreateNumericOut(Sheet.get()));
    o->SetName("Setpoint");
    o->SetSource("#9");
    o->SetUnitText("rpm");
    o->setGeometry(12, 34, 220, 44);
    o->SetShowSource(true);
    o->SetShowUnit(true);
    o->SetIntOnly(true);
    TFontSpec font = o->Font();
    font.Size = 11;
    font.Italic = true;
    o->SetFont(font);
    o->SetBackColor(0x00C0FFC0);
    o->SetFrameColor(0x00000080);
    o->SetFrameWidth(3);
    o->SetEditText("1500");

    TSheetFile file(*Sheet);
    QVERIFY(file.Save());
    const QStringList& lines = file.Lines;
    const QStringList& keys = file.Keys;
    QCOMPARE(lines.value(0), QString("PXNUMERICOUT"));
    QCOMPARE(keys, (QStringList{"denom", "source", "unit", "position", "size", "showName",
                                "showSource", "showUnit", "intOnly", "font", "bckGndColor",
                                "frameColor", "framewidth", "edittext"}));

    delete o;
    QVERIFY(file.Load());
    QCOMPARE(Sheet->Instruments.size(), size_t(1));
    auto* copy = dynamic_cast<TPXNumericOut*>(Sheet->Instruments.front());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Setpoint"));
    QCOMPARE(copy->Source(), QString("#9"));
    QCOMPARE(copy->UnitText(), QString("rpm"));
    QCOMPARE(copy->geometry(), QRect(12, 34, 220, 44));
    QVERIFY(!copy->ShowName());
    QVERIFY(copy->ShowSource());
    QVERIFY(copy->ShowUnit());
    QVERIFY(copy->IntOnly());
    QCOMPARE(copy->Font(), font);
    QVERIFY(copy->Edit()->font().italic());
    QCOMPARE(copy->GetBackColor(), TColor(0x00C0FFC0));
    QCOMPARE(copy->FrameColor, TColor(0x00000080));
    QCOMPARE(copy->FrameWidth, 3);
    QCOMPARE(copy->EditText(), QString("1500"));
    QCOMPARE(copy->CaptionLabel()->text(), QString("#9="));
    QCOMPARE(copy->UnitLabel()->text(), QString("rpm"));
}

// Every row of the output's listing, worked with mouse and keys, reaches it.
void TestPXNumericOut::panelEditsTheOutput_data()
{
    AddPanelEditColumns();

    QTest::newRow("name") << 3 << "edit"
                          << "Setpoint"
                          << "name"
                          << "Setpoint";
    QTest::newRow("show name") << 3 << "check"
                               << ""
                               << "showName"
                               << "1";
    QTest::newRow("output formula") << 4 << "edit"
                                    << "#9"
                                    << "source"
                                    << "#9";
    QTest::newRow("show formula") << 4 << "check"
                                  << ""
                                  << "showSource"
                                  << "1";
    QTest::newRow("unit") << 5 << "edit"
                          << "rpm"
                          << "unit"
                          << "rpm";
    QTest::newRow("show unit") << 5 << "check"
                               << ""
                               << "showUnit"
                               << "1";
    QTest::newRow("left") << 7 << "edit1"
                          << "150"
                          << "left"
                          << "150";
    QTest::newRow("height") << 8 << "edit2"
                            << "80"
                            << "height"
                            << "80";
    QTest::newRow("integers only") << 10 << "check"
                                   << ""
                                   << "intOnly"
                                   << "1";
    QTest::newRow("font face") << 12 << "face"
                               << "DejaVu Serif"
                               << "fontFace"
                               << "DejaVu Serif";
    QTest::newRow("font size") << 12 << "size"
                               << "13"
                               << "fontSize"
                               << "13";
    QTest::newRow("background") << 13 << "edit"
                                << "$FFFFC0"
                                << "back"
                                << "ffffc0";
    QTest::newRow("frame colour") << 14 << "edit"
                                  << "$008000"
                                  << "frame"
                                  << "8000";
    QTest::newRow("frame width") << 15 << "edit"
                                 << "4"
                                 << "frameWidth"
                                 << "4";
}

void TestPXNumericOut::panelEditsTheOutput()
{
    QFETCH(QString, expected);

    TPanelStage stage;
    TPXNumericOut* o = NewOutput("#5");
    using O = TPXNumericOut;
    TPropertyReaders<O> own = CaptionReaders<O>();
    own.insert({
        {"intOnly",
         [](O& e) {
             return FlagText(e.IntOnly());
         }},
    });
    QCOMPARE(PanelEditRow(*o, own), expected);
}

void TestPXNumericOut::screenshot()
{
    TPXNumericOut* o = NewOutput("#5");
    o->SetName("Set");
    o->SetShowName(true);
    o->SetShowSource(true);
    o->SetUnitText("V");
    o->SetShowUnit(true);
    o->SetEditText("12,3");
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(o->grab().save(dir + "/numeric_output.png"));
    QTest::keyClick(o->Edit(), Qt::Key_Return);
    QCOMPARE(Port->Sent, QStringList{"#5F12,3;"});
    QVERIFY(o->grab().save(dir + "/numeric_output_sent.png"));
}

PLEXATO_TEST_CLASS(TestPXNumericOut)
#include "tst_uPXNumericOut.moc"
