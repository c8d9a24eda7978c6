#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXNumericDisp.h"
#include "persistence/uFileLoader.h"
#include "properties/uPropertyAccess.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "shell/uLangStrings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

class TestPXNumericDisp : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void decimals_data();
    void decimals();
    void decimalsSetterClampsAndRedisplays();
    void receivedValueShowsAfterOneRefresh();
    void resetShowsZero();
    void caption_data();
    void caption();
    void layout();
    void wideCaptionLeavesNoRoomForValue();
    void fileSetRoundTrip();
    void duplicate();
    void listing();
    void panelEditsTheDisplay_data();
    void panelEditsTheDisplay();
    void screenshot();

private:
    TPXNumericDisp* NewDisplay(const QString& source = QString());
};

void TestPXNumericDisp::initTestCase()
{
    InitOperators();
    InitFunctions();
    TPXNumericDisp::BuildFileSet();
}

void TestPXNumericDisp::init()
{
    Start(500, 300, false);
}

void TestPXNumericDisp::cleanup()
{
    Stop();
}

TPXNumericDisp* TestPXNumericDisp::NewDisplay(const QString& source)
{
    auto* d = static_cast<TPXNumericDisp*>(CreateNumericDisp(Sheet.get()));
    d->SetSource(source);
    return d;
}

void TestPXNumericDisp::defaults()
{
    TPXNumericDisp* d = NewDisplay();
    QCOMPARE(d->TypeCode, int32_t(tcNumericDisp));
    QCOMPARE(d->IoKind, int32_t(ioNumberIn));
    QVERIFY(d->RefreshByTimer);
    QCOMPARE(d->size(), QSize(200, 50));
    QCOMPARE(d->Decimals(), 2);
    QCOMPARE(d->Font().Size, 16);
    QCOMPARE(d->ValueLabel()->font().pointSize(), 16);
    QCOMPARE(d->ValueLabel()->text(), QString("0,00"));
    QCOMPARE(d->FileSet, TPXNumericDisp::KindFileSet());
    QCOMPARE(Sheet->Instruments, std::vector<TPXElement*>{d});
    QVERIFY(CreateNumericDisp(nullptr) == nullptr);
}

void TestPXNumericDisp::decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2/3, 2 decimals cut") << 2.0 / 3 << 2 << false << "" << false << "0.66";
    QTest::newRow("2/3, 0 decimals") << 2.0 / 3 << 0 << false << "" << false << "0";
    QTest::newRow("12, 2 fixed") << 12.0 << 2 << true << "" << false << "12.00";
    QTest::newRow("12, 2 free") << 12.0 << 2 << false << "" << false << "12";
    QTest::newRow("12, fixed, unit V") << 12.0 << 2 << true << "V" << true << "12.00V";
    QTest::newRow("unit not shown") << 12.0 << 2 << true << "V" << false << "12.00";
    QTest::newRow("negative cut, not rounded") << -1.999 << 1 << false << "" << false << "-1.9";
    QTest::newRow("exponent kept") << 1.5e20 << 2 << true << "" << false << "1.50E20";
    QTest::newRow("fixed 0 decimals") << 7.25 << 0 << true << "" << false << "7";
}

void TestPXNumericDisp::decimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, fixed);
    QFETCH(QString, unit);
    QFETCH(bool, showUnit);
    QFETCH(QString, shown);

    TPXNumericDisp* d = NewDisplay();
    d->SetDecimals(decimals);
    d->SetFixedDecimals(fixed);
    d->SetUnitText(unit);
    d->SetShowUnit(showUnit);
    d->SetValue(value);
    d->Refresh();
    QCOMPARE(d->ValueLabel()->text(), shown);
    QVERIFY(!d->Changed.load());
}

void TestPXNumericDisp::decimalsSetterClampsAndRedisplays()
{
    TPXNumericDisp* d = NewDisplay();
    d->SetValue(2.0 / 3);
    d->Refresh();
    QCOMPARE(d->ValueLabel()->text(), QString("0.66"));
    // No new value arrives: the setter shows the held one in the new form.
    d->SetDecimals(4);
    QCOMPARE(d->ValueLabel()->text(), QString("0.6666"));
    QVERIFY(!d->Changed.load());

    d->SetDecimals(-3);
    QCOMPARE(d->Decimals(), 0);
    QCOMPARE(d->ValueLabel()->text(), QString("0"));

    d->SetFixedDecimals(true);
    d->SetValue(12);
    d->SetDecimals(1000000);
    QCOMPARE(d->Decimals(), TPXNumericDisp::MaxDecimals);
    QCOMPARE(d->ValueLabel()->text(), "12." + QString(TPXNumericDisp::MaxDecimals, '0'));

    d->SetUnitText("abcdefghijklmn");
    QCOMPARE(d->UnitText(), QString("abcdefghij"));
}

void TestPXNumericDisp::receivedValueShowsAfterOneRefresh()
{
    TPXNumericDisp* d = NewDisplay("#5+1");
    TPXNumericDisp* other = NewDisplay("#6");
    BindAll();
    QVERIFY(Terminal->DecodeFrame("#5F12,3;", nullptr, true));
    // Decoding only stores; the refresh paints.
    QCOMPARE(d->ValueLabel()->text(), QString("0,00"));
    Terminal->RefreshTick();
    QCOMPARE(d->ValueLabel()->text(), QString("13.3"));
    QCOMPARE(other->ValueLabel()->text(), QString("0,00"));

    // A later value replaces the shown one at the next refresh only.
    QVERIFY(Terminal->DecodeFrame("#5F1.25;", nullptr, true));
    QCOMPARE(d->ValueLabel()->text(), QString("13.3"));
    Terminal->RefreshTick();
    QCOMPARE(d->ValueLabel()->text(), QString("2.25"));
}

void TestPXNumericDisp::resetShowsZero()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->SetFixedDecimals(true);
    d->SetShowUnit(true);
    d->SetUnitText("V");
    d->SetValue(5);
    d->Refresh();
    QCOMPARE(d->ValueLabel()->text(), QString("5.00V"));
    ResetAllValues();
    QCOMPARE(d->Value.load(), 0.0);
    QCOMPARE(d->ValueLabel()->text(), QString("0.00V"));
}

void TestPXNumericDisp::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    QTest::newRow("both") << "T"
                          << "#5" << true << true << "T=#5=";
    QTest::newRow("name only") << "T"
                               << "#5" << true << false << "T=";
    QTest::newRow("formula only") << "T"
                                  << "#5" << false << true << "#5=";
    QTest::newRow("neither") << "T"
                             << "#5" << false << false << "";
    QTest::newRow("empty name shown") << ""
                                      << "#5" << true << true << "#5=";
    QTest::newRow("empty formula shown") << "T"
                                         << "" << true << true << "T=";
}

void TestPXNumericDisp::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    QFETCH(QString, caption);

    TPXNumericDisp* d = NewDisplay();
    d->SetShowName(showName);
    d->SetShowSource(showSource);
    d->SetName(name);
    d->SetSource(source);
    QCOMPARE(d->CaptionLabel()->text(), caption);
    // The value label starts where the caption ends.
    const int w =
        caption.isEmpty() ? 0 : QFontMetrics(d->CaptionLabel()->font()).horizontalAdvance(caption);
    QCOMPARE(d->CaptionLabel()->width(), w);
    QCOMPARE(d->ValueLabel()->x(), d->FrameWidth + w - 3);
}

void TestPXNumericDisp::layout()
{
    TPXNumericDisp* d = NewDisplay("#5");
    QCOMPARE(d->CaptionLabel()->geometry(), QRect(9, 6, 0, 38));
    QCOMPARE(d->ValueLabel()->geometry(), QRect(3, 6, 188, 38));

    d->SetFrameWidth(2);
    d->SetHeight(30);
    d->SetShowSource(true);
    const int w = QFontMetrics(d->CaptionLabel()->font()).horizontalAdvance("#5=");
    QCOMPARE(d->CaptionLabel()->geometry(), QRect(5, 2, w, 26));
    QCOMPARE(d->ValueLabel()->geometry(), QRect(2 + w - 3, 2, 200 - 4 - w, 26));

    // A bigger font widens the caption.
    TFontSpec font = d->Font();
    font.Size = 30;
    font.Bold = true;
    d->SetFont(font);
    QVERIFY(d->ValueLabel()->font().bold());
    QVERIFY(d->CaptionLabel()->width() > w);
}

void TestPXNumericDisp::wideCaptionLeavesNoRoomForValue()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->SetName("A rather long name for a display");
    d->SetShowName(true);
    d->SetWidth(60);
    QVERIFY(d->CaptionLabel()->width() > 60);
    QCOMPARE(d->ValueLabel()->width(), 0);
}

void TestPXNumericDisp::fileSetRoundTrip()
{
    TFLSetOf<TPXElement>* set = TPXNumericDisp::KindFileSet();
    QVERIFY(set);
    TPXNumericDisp* d = NewDisplay("#5*2");
    d->SetName("Level");
    d->SetUnitText("cm");
    d->setGeometry(40, 16, 120, 60);
    d->SetShowName(true);
    d->SetShowUnit(true);
    d->SetDecimals(1);
    d->SetFixedDecimals(true);
    TFontSpec font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Color = 0x000000FF;
    font.Bold = true;
    d->SetFont(font);
    d->SetBackColor(0x00E0FFFF);
    d->SetFrameColor(0x00808080);
    d->SetFrameWidth(1);

    TSheetFile file(*Sheet);
    QVERIFY(file.Save());
    const QStringList& lines = file.Lines;
    const QStringList& keys = file.Keys;
    QCOMPARE(lines.value(0), QString("PXNUMERICDISP"));
    QCOMPARE(keys, (QStringList{"denom", "source", "unit", "position", "size", "showName",
                                "showSource", "showUnit", "decimal", "fixedDecimal", "font",
                                "bckGndColor", "frameColor", "framewidth"}));
    QVERIFY(lines.contains("decimal 1"));

    delete d;
    QVERIFY(Sheet->Instruments.empty());
    QVERIFY(file.Load());
    QCOMPARE(Sheet->Instruments.size(), size_t(1));
    auto* copy = dynamic_cast<TPXNumericDisp*>(Sheet->Instruments.front());
    QVERIFY(copy);
    QCOMPARE(copy->Name(), QString("Level"));
    QCOMPARE(copy->Source(), QString("#5*2"));
    QCOMPARE(copy->UnitText(), QString("cm"));
    QCOMPARE(copy->geometry(), QRect(40, 16, 120, 60));
    QVERIFY(copy->ShowName());
    QVERIFY(!copy->ShowSource());
    QVERIFY(copy->ShowUnit());
    QCOMPARE(copy->Decimals(), 1);
    QVERIFY(copy->FixedDecimals());
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->ValueLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(copy->GetBackColor(), TColor(0x00E0FFFF));
    QCOMPARE(copy->FrameColor, TColor(0x00808080));
    QCOMPARE(copy->FrameWidth, 1);
    QCOMPARE(copy->CaptionLabel()->text(), QString("Level="));
}

void TestPXNumericDisp::duplicate()
{
    TPXNumericDisp* d = NewDisplay("#7");
    d->setGeometry(50, 60, 150, 45);
    d->SetDecimals(3);
    d->SetUnitText("A");
    d->Duplicate();
    QCOMPARE(Sheet->Instruments.size(), size_t(2));
    auto* copy = dynamic_cast<TPXNumericDisp*>(Sheet->Instruments.back());
    QVERIFY(copy && copy != d);
    QCOMPARE(copy->pos(), QPoint(0, 0));
    QCOMPARE(copy->size(), QSize(150, 45));
    QCOMPARE(copy->Source(), QString("#7"));
    QCOMPARE(copy->Decimals(), 3);
    QCOMPARE(copy->UnitText(), QString("A"));
}

void TestPXNumericDisp::listing()
{
    TPanelStage stage;
    TPXNumericDisp::BuildListing();

    TPXNumericDisp* d = NewDisplay("#5");
    TEEListing* listing = d->GetListing();
    QVERIFY(listing);
    const std::vector<TEEEintrag*>& rows = listing->Rows;
    QCOMPARE(rows.size(), size_t(19));
    const auto is = [&rows](size_t i, const std::type_info& kind) {
        return typeid(*rows[i - 1]) == kind;
    };
    QVERIFY(is(1, typeid(TEEETitel)));
    QVERIFY(is(3, typeid(TEEEZeichenUAuswahl)));
    QVERIFY(is(4, typeid(TEEEEingangUAuswahl)));
    QVERIFY(is(5, typeid(TEEEZeichenUAuswahl)));
    QVERIFY(is(7, typeid(TEEEIntPaar)));
    QVERIFY(is(8, typeid(TEEEIntPaar)));
    QVERIFY(is(10, typeid(TEEEIntFeld)));
    QVERIFY(is(11, typeid(TEEEAuswahlFeld)));
    QVERIFY(is(13, typeid(TEEEFont)));
    QVERIFY(is(14, typeid(TEEEFarbe)));
    QVERIFY(is(15, typeid(TEEEFarbe)));
    QVERIFY(is(16, typeid(TEEEIntFeld)));
    QVERIFY(is(18, typeid(TEEEBeschreibung)));
    for (size_t line : {2, 6, 9, 12, 17, 19})
        QVERIFY2(is(line, typeid(TEEELinie)), QByteArray::number(qulonglong(line)).constData());
    auto* title = static_cast<TEEETitel*>(rows[0]);
    QCOMPARE(title->Title, QString("Numerische Digitalanzeige"));

    // Editing the decimals row changes the display at once.
    TPropertyEditor::ShowListing(listing, d);
    d->SetValue(2.0 / 3);
    d->Refresh();
    auto* decimals = static_cast<TEEEIntFeld*>(rows[9]);
    QCOMPARE(decimals->Edit->text(), QString("2"));
    decimals->Edit->setFocus();
    decimals->Edit->selectAll();
    QTest::keyClicks(decimals->Edit, "3");
    QTest::keyClick(decimals->Edit, Qt::Key_Return);
    QCOMPARE(d->Decimals(), 3);
    QCOMPARE(d->ValueLabel()->text(), QString("0.666"));
    auto* unit = static_cast<TEEEZeichenUAuswahl*>(rows[4]);
    QTest::mouseClick(unit->Check, Qt::LeftButton);
    QVERIFY(d->ShowUnit());

    // A language change rebuilds the same rows with the new texts.
    TLangTexts::SetCurrent(TLangCode::En);
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXNumericDisp::BuildListing();
    QCOMPARE(d->GetListing(), listing);
    QCOMPARE(listing->Rows.size(), size_t(19));
    QCOMPARE(title->Title, QString("Numeric Display"));
}

// Every row of the display's listing, worked with mouse and keys, reaches it.
void TestPXNumericDisp::panelEditsTheDisplay_data()
{
    AddPanelEditColumns();

    QTest::newRow("name") << 3 << "edit"
                          << "Level"
                          << "name"
                          << "Level";
    QTest::newRow("show name") << 3 << "check"
                               << ""
                               << "showName"
                               << "1";
    QTest::newRow("input formula") << 4 << "edit"
                                   << "#5+1"
                                   << "source"
                                   << "#5+1";
    QTest::newRow("show formula") << 4 << "check"
                                  << ""
                                  << "showSource"
                                  << "1";
    QTest::newRow("unit") << 5 << "edit"
                          << "bar"
                          << "unit"
                          << "bar";
    QTest::newRow("show unit") << 5 << "check"
                               << ""
                               << "showUnit"
                               << "1";
    QTest::newRow("top") << 7 << "edit2"
                         << "77"
                         << "top"
                         << "77";
    QTest::newRow("width") << 8 << "edit1"
                           << "260"
                           << "width"
                           << "260";
    QTest::newRow("decimals") << 10 << "edit"
                              << "4"
                              << "decimals"
                              << "4";
    QTest::newRow("fixed decimals") << 11 << "check"
                                    << ""
                                    << "fixedDecimals"
                                    << "1";
    QTest::newRow("font face") << 13 << "face"
                               << "DejaVu Serif"
                               << "fontFace"
                               << "DejaVu Serif";
    QTest::newRow("font size") << 13 << "size"
                               << "20"
                               << "fontSize"
                               << "20";
    QTest::newRow("background") << 14 << "edit"
                                << "$C0FFC0"
                                << "back"
                                << "c0ffc0";
    QTest::newRow("frame colour") << 15 << "edit"
                                  << "$000080"
                                  << "frame"
                                  << "80";
    QTest::newRow("frame width") << 16 << "edit"
                                 << "2"
                                 << "frameWidth"
                                 << "2";
}

void TestPXNumericDisp::panelEditsTheDisplay()
{
    QFETCH(QString, expected);

    TPanelStage stage;
    TPXNumericDisp* d = NewDisplay();
    using D = TPXNumericDisp;
    TPropertyReaders<D> own = CaptionReaders<D>();
    own.insert({
        {"decimals",
         [](D& e) {
             return QString::number(e.Decimals());
         }},
        {"fixedDecimals",
         [](D& e) {
             return FlagText(e.FixedDecimals());
         }},
    });
    QCOMPARE(PanelEditRow(*d, own), expected);
}

void TestPXNumericDisp::screenshot()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->SetName("Tank");
    d->SetShowName(true);
    d->SetShowSource(true);
    d->SetUnitText("cm");
    d->SetShowUnit(true);
    d->SetFixedDecimals(true);
    d->SetWidth(260);
    d->SetValue(12.345);
    d->Refresh();
    const QImage image = d->grab().toImage();
    // The frame band and the background.
    QCOMPARE(image.pixelColor(2, 2), QColor(192, 192, 192));
    QCOMPARE(image.pixelColor(10, 8), QColor(255, 255, 255));
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(image.save(dir + "/numeric_display.png"));
}

PLEXATO_TEST_CLASS(TestPXNumericDisp)
#include "tst_uPXNumericDisp.moc"
