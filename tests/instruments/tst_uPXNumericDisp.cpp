/*
 * Tests the numeric display widget on the stage's sheet: its defaults, how a value is formatted by
 * decimals, fixed digits and unit, how a received frame reaches the label only at a refresh, the
 * caption and the layout worked out from it, saving and loading through TSheetFile, duplication,
 * and editing through the property listing in German and English. Each test creates displays with
 * the sheet as parent, sets properties through the Model() setters and checks the labels the
 * widget lays out from them. init starts the stage and cleanup stops it, so every test begins with
 * an empty sheet, as defaults confirms.
 */
#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXNumericDisp.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "properties/uPropertyAccess.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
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
}

void TestPXNumericDisp::init()
{
    Start(500, 300, false);
}

void TestPXNumericDisp::cleanup()
{
    Stop();
}

// Bounds as edit mode sets them, through the model.
static void Place(TPXElement& e, const QRect& r)
{
    // The widget's geometry follows these setters; fileSetRoundTrip reads QRect(40,16,120,60) back
    // from the loaded copy.
    e.Model().SetLeft(r.x());
    e.Model().SetTop(r.y());
    e.Model().SetWidth(r.width());
    e.Model().SetHeight(r.height());
}

TPXNumericDisp* TestPXNumericDisp::NewDisplay(const QString& source)
{
    // Created with the sheet as parent, the display appears in Sheet->Instruments(), as defaults
    // checks.
    auto* d = new TPXNumericDisp(Sheet.get());
    d->Model().SetSource(source);
    return d;
}

void TestPXNumericDisp::defaults()
{
    TPXNumericDisp* d = NewDisplay();
    QCOMPARE(d->Model().TypeCode, int32_t(tcNumericDisp));
    QCOMPARE(d->Model().IoKind, int32_t(ioNumberIn));
    QVERIFY(d->Model().RefreshByTimer);
    QCOMPARE(d->size(), QSize(200, 50));
    QCOMPARE(d->Model().Decimals(), 2);
    QCOMPARE(d->Model().Font().Size, 16);
    QCOMPARE(d->ValueLabel()->font().pointSize(), 16);
    // "0,00" is the label's text before any refresh; receivedValueShowsAfterOneRefresh relies on
    // it staying until a tick.
    QCOMPARE(d->ValueLabel()->text(), QString("0,00"));
    // The model's FileSet equals the set the project holds under the kind's name.
    QCOMPARE(d->Model().FileSet, MainProject().KindSet("PXNumericDisp"));
    QCOMPARE(Sheet->Instruments(), std::vector<TPXElement*>{d});
    // Without a sheet the widget keeps its model to itself.
    TPXNumericDisp lone(nullptr);
    // Built without a sheet, the display has no sheet in its model and is not added to the stage's
    // sheet, which still lists only d.
    QVERIFY(!lone.Model().Sheet());
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
}

void TestPXNumericDisp::decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("shown");
    // Digits are cut, not rounded: 2/3 with 2 decimals gives 0.66, and -1.999 with 1 gives -1.9.
    QTest::newRow("2/3, 2 decimals cut") << 2.0 / 3 << 2 << false << "" << false << "0.66";
    QTest::newRow("2/3, 0 decimals") << 2.0 / 3 << 0 << false << "" << false << "0";
    QTest::newRow("12, 2 fixed") << 12.0 << 2 << true << "" << false << "12.00";
    // Without fixed decimals trailing zeros are dropped, so 12 shows as 12; with them, as 12.00.
    QTest::newRow("12, 2 free") << 12.0 << 2 << false << "" << false << "12";
    // The unit follows the number with no space, and only when showUnit is set.
    QTest::newRow("12, fixed, unit V") << 12.0 << 2 << true << "V" << true << "12.00V";
    QTest::newRow("unit not shown") << 12.0 << 2 << true << "V" << false << "12.00";
    QTest::newRow("negative cut, not rounded") << -1.999 << 1 << false << "" << false << "-1.9";
    // A large value keeps the exponent form with an upper-case E; the 2 fixed decimals apply
    // before it, giving 1.50E20.
    QTest::newRow("exponent kept") << 1.5e20 << 2 << true << "" << false << "1.50E20";
    // With 0 fixed decimals no point is written: 7.25 shows as 7.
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
    d->Model().SetDecimals(decimals);
    d->Model().SetFixedDecimals(fixed);
    d->Model().SetUnitText(unit);
    d->Model().SetShowUnit(showUnit);
    d->Model().SetValue(value);
    // Refresh formats the held value into the label.
    d->Model().Refresh();
    QCOMPARE(d->ValueLabel()->text(), shown);
    // Changed is false again once the refresh has shown the value.
    QVERIFY(!d->Model().Changed.load());
}

void TestPXNumericDisp::decimalsSetterClampsAndRedisplays()
{
    TPXNumericDisp* d = NewDisplay();
    d->Model().SetValue(2.0 / 3);
    d->Model().Refresh();
    QCOMPARE(d->ValueLabel()->text(), QString("0.66"));
    // No new value arrives: the setter shows the held one in the new form.
    d->Model().SetDecimals(4);
    // Four digits cut, not rounded: 0.6666 rather than 0.6667.
    QCOMPARE(d->ValueLabel()->text(), QString("0.6666"));
    // The setter repaints without marking a new value, so Changed stays false.
    QVERIFY(!d->Model().Changed.load());

    // A negative count is raised to 0, so 2/3 shows as "0".
    d->Model().SetDecimals(-3);
    QCOMPARE(d->Model().Decimals(), 0);
    QCOMPARE(d->ValueLabel()->text(), QString("0"));

    d->Model().SetFixedDecimals(true);
    d->Model().SetValue(12);
    // A count above MaxDecimals is lowered to it; fixed 12 then shows "12." followed by
    // MaxDecimals zeros.
    d->Model().SetDecimals(1000000);
    QCOMPARE(d->Model().Decimals(), TNumericDispModel::MaxDecimals);
    QCOMPARE(d->ValueLabel()->text(), "12." + QString(TNumericDispModel::MaxDecimals, '0'));

    // The unit keeps only its first 10 characters.
    d->Model().SetUnitText("abcdefghijklmn");
    QCOMPARE(d->Model().UnitText(), QString("abcdefghij"));
}

void TestPXNumericDisp::receivedValueShowsAfterOneRefresh()
{
    // The second display on #6 shows that a frame for #5 leaves other channels alone.
    TPXNumericDisp* d = NewDisplay("#5+1");
    TPXNumericDisp* other = NewDisplay("#6");
    MainProject().BindAll();
    // The decimal comma gives 12.3 on #5, so "#5+1" yields 13.3.
    QVERIFY(Terminal->DecodeFrame("#5F12,3;", nullptr, true));
    // Decoding only stores; the refresh paints.
    QCOMPARE(d->ValueLabel()->text(), QString("0,00"));
    Terminal->RefreshTick();
    // 13.3 with 2 free decimals shows "13.3"; the other display still holds its initial text.
    QCOMPARE(d->ValueLabel()->text(), QString("13.3"));
    QCOMPARE(other->ValueLabel()->text(), QString("0,00"));

    // A later value replaces the shown one at the next refresh only.
    QVERIFY(Terminal->DecodeFrame("#5F1.25;", nullptr, true));
    // A point is accepted as well: 1.25 + 1 = 2.25, shown only once the next tick comes.
    QCOMPARE(d->ValueLabel()->text(), QString("13.3"));
    Terminal->RefreshTick();
    QCOMPARE(d->ValueLabel()->text(), QString("2.25"));
}

void TestPXNumericDisp::resetShowsZero()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->Model().SetFixedDecimals(true);
    d->Model().SetShowUnit(true);
    d->Model().SetUnitText("V");
    d->Model().SetValue(5);
    d->Model().Refresh();
    QCOMPARE(d->ValueLabel()->text(), QString("5.00V"));
    // ResetAllValues sets the held value to 0 and repaints at once, without a Refresh call; fixed
    // decimals and the unit stay, giving "0.00V".
    MainProject().ResetAllValues();
    QCOMPARE(d->Model().Value.load(), 0.0);
    QCOMPARE(d->ValueLabel()->text(), QString("0.00V"));
}

void TestPXNumericDisp::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    // The caption is the name and then the source, each followed by "="; only a part that is shown
    // and not empty appears.
    QTest::newRow("both") << "T"
                          << "#5" << true << true << "T=#5=";
    QTest::newRow("name only") << "T"
                               << "#5" << true << false << "T=";
    QTest::newRow("formula only") << "T"
                                  << "#5" << false << true << "#5=";
    QTest::newRow("neither") << "T"
                             << "#5" << false << false << "";
    // An empty name adds nothing, not even its "=".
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
    d->Model().SetShowName(showName);
    d->Model().SetShowSource(showSource);
    d->Model().SetName(name);
    d->Model().SetSource(source);
    QCOMPARE(d->CaptionLabel()->text(), caption);
    // The value label starts where the caption ends.
    const int w =
        caption.isEmpty() ? 0 : QFontMetrics(d->CaptionLabel()->font()).horizontalAdvance(caption);
    // The caption label is exactly as wide as its text.
    QCOMPARE(d->CaptionLabel()->width(), w);
    // The value starts 3 pixels before the caption's end, counted from the frame: with frame 6 and
    // no caption it is at x 3.
    QCOMPARE(d->ValueLabel()->x(), d->Model().FrameWidth() + w - 3);
}

void TestPXNumericDisp::layout()
{
    TPXNumericDisp* d = NewDisplay("#5");
    // With the default frame of 6 and no caption shown, the caption sits at 6 + 3 = 9 with width
    // 0, the value at 6 - 3 = 3, height 50 - 12 = 38 and width 200 - 12 = 188.
    QCOMPARE(d->CaptionLabel()->geometry(), QRect(9, 6, 0, 38));
    QCOMPARE(d->ValueLabel()->geometry(), QRect(3, 6, 188, 38));

    d->Model().SetFrameWidth(2);
    d->Model().SetHeight(30);
    d->Model().SetShowSource(true);
    const int w = QFontMetrics(d->CaptionLabel()->font()).horizontalAdvance("#5=");
    QCOMPARE(d->CaptionLabel()->geometry(), QRect(5, 2, w, 26));
    // With frame 2 and a caption of width w, the caption sits at 5, the value at w - 1 with width
    // 196 - w, and both heights are 30 - 4 = 26.
    QCOMPARE(d->ValueLabel()->geometry(), QRect(2 + w - 3, 2, 200 - 4 - w, 26));

    // A bigger font widens the caption.
    TFontSpec font = d->Model().Font();
    font.Size = 30;
    font.Bold = true;
    // The font is applied to both labels: the value turns bold and the caption widens for size 30.
    d->Model().SetFont(font);
    QVERIFY(d->ValueLabel()->font().bold());
    QVERIFY(d->CaptionLabel()->width() > w);
}

void TestPXNumericDisp::wideCaptionLeavesNoRoomForValue()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->Model().SetName("A rather long name for a display");
    d->Model().SetShowName(true);
    d->Model().SetWidth(60);
    // A caption wider than the 60-pixel box leaves the value a width of 0.
    QVERIFY(d->CaptionLabel()->width() > 60);
    QCOMPARE(d->ValueLabel()->width(), 0);
}

void TestPXNumericDisp::fileSetRoundTrip()
{
    TPXNumericDisp* d = NewDisplay("#5*2");
    d->Model().SetName("Level");
    d->Model().SetUnitText("cm");
    Place(*d, QRect(40, 16, 120, 60));
    d->Model().SetShowName(true);
    d->Model().SetShowUnit(true);
    d->Model().SetDecimals(1);
    d->Model().SetFixedDecimals(true);
    TFontSpec font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    // The loaded copy draws this colour as QColor(255,0,0), so the lowest byte holds red.
    font.Color = 0x000000FF;
    font.Bold = true;
    d->Model().SetFont(font);
    d->Model().SetBackColor(0x00E0FFFF);
    d->Model().SetFrameColor(0x00808080);
    d->Model().SetFrameWidth(1);

    TSheetFile file(*Sheet);
    // Save fills Lines with the saved text and Keys with the property keys in the order written.
    QVERIFY(file.Save());
    const QStringList& lines = file.Lines;
    const QStringList& keys = file.Keys;
    QCOMPARE(lines.value(0), QString("PXNUMERICDISP"));
    // Every property has a key, also those left as they were, such as showSource, and the order is
    // fixed.
    QCOMPARE(keys, (QStringList{"denom", "source", "unit", "position", "size", "showName",
                                "showSource", "showUnit", "decimal", "fixedDecimal", "font",
                                "bckGndColor", "frameColor", "framewidth"}));
    QVERIFY(lines.contains("decimal 1"));

    // Deleting the widget takes it off the sheet, so Load must create the display anew.
    delete d;
    QVERIFY(Sheet->Instruments().empty());
    // Load creates exactly one display of the saved kind from what Save wrote.
    QVERIFY(file.Load());
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* copy = dynamic_cast<TPXNumericDisp*>(Sheet->Instruments().front());
    QVERIFY(copy);
    QCOMPARE(copy->Model().Name(), QString("Level"));
    QCOMPARE(copy->Model().Source(), QString("#5*2"));
    QCOMPARE(copy->Model().UnitText(), QString("cm"));
    QCOMPARE(copy->geometry(), QRect(40, 16, 120, 60));
    QVERIFY(copy->Model().ShowName());
    // showSource was never switched on and comes back off.
    QVERIFY(!copy->Model().ShowSource());
    QVERIFY(copy->Model().ShowUnit());
    QCOMPARE(copy->Model().Decimals(), 1);
    QVERIFY(copy->Model().FixedDecimals());
    QCOMPARE(copy->Model().Font(), font);
    QCOMPARE(copy->ValueLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(copy->Model().GetBackColor(), TColor(0x00E0FFFF));
    QCOMPARE(copy->Model().FrameColor(), TColor(0x00808080));
    QCOMPARE(copy->Model().FrameWidth(), 1);
    // The caption is rebuilt from the loaded name, shown without the source: "Level=".
    QCOMPARE(copy->CaptionLabel()->text(), QString("Level="));
}

void TestPXNumericDisp::duplicate()
{
    TPXNumericDisp* d = NewDisplay("#7");
    Place(*d, QRect(50, 60, 150, 45));
    d->Model().SetDecimals(3);
    d->Model().SetUnitText("A");
    // The copy is added at the back of the sheet's list, placed at (0,0) with the original's size,
    // source, decimals and unit.
    d->Duplicate();
    QCOMPARE(Sheet->Instruments().size(), size_t(2));
    auto* copy = dynamic_cast<TPXNumericDisp*>(Sheet->Instruments().back());
    QVERIFY(copy && copy != d);
    QCOMPARE(copy->pos(), QPoint(0, 0));
    QCOMPARE(copy->size(), QSize(150, 45));
    QCOMPARE(copy->Model().Source(), QString("#7"));
    QCOMPARE(copy->Model().Decimals(), 3);
    QCOMPARE(copy->Model().UnitText(), QString("A"));
}

void TestPXNumericDisp::listing()
{
    TPanelStage stage;
    // BuildListing is static and builds the kind's listing into the editor; after the rebuild
    // below GetListing still returns the same object.
    TPXNumericDisp::BuildListing(stage.Editor);

    TPXNumericDisp* d = NewDisplay("#5");
    TEEListing* listing = d->GetListing(stage.Editor);
    QVERIFY(listing);
    const size_t rowCount = listing->Rows.size();
    // The listing's first row is its title row.
    auto* title = qobject_cast<TEEETitel*>(listing->Rows.front());
    QVERIFY(title);
    QCOMPARE(title->Title, QString("Numerische Digitalanzeige"));
    // The rows of the display's own properties, by caption and kind.
    QVERIFY(qobject_cast<TEEEIntFeld*>(RowByCaption(*listing, "Nachkommastellen")));
    QVERIFY(qobject_cast<TEEEAuswahlFeld*>(RowByCaption(*listing, "Feste Kommastellen")));
    QVERIFY(qobject_cast<TEEEZeichenUAuswahl*>(RowByCaption(*listing, "Einheit")));
    QVERIFY(qobject_cast<TEEEFont*>(RowByCaption(*listing, "Schriftart")));

    // Editing the decimals row changes the display at once.
    stage.Editor.ShowListing(listing, d);
    d->Model().SetValue(2.0 / 3);
    d->Model().Refresh();
    auto* decimals = qobject_cast<TEEEIntFeld*>(RowByCaption(*listing, "Nachkommastellen"));
    QCOMPARE(decimals->Edit->text(), QString("2"));
    // Focus, select-all and typing replace the old count; Return commits 3 and the display
    // repaints as "0.666" without a new value.
    decimals->Edit->setFocus();
    decimals->Edit->selectAll();
    QTest::keyClicks(decimals->Edit, "3");
    QTest::keyClick(decimals->Edit, Qt::Key_Return);
    QCOMPARE(d->Model().Decimals(), 3);
    QCOMPARE(d->ValueLabel()->text(), QString("0.666"));
    auto* unit = qobject_cast<TEEEZeichenUAuswahl*>(RowByCaption(*listing, "Einheit"));
    // Clicking the unit row's check switches ShowUnit on.
    QTest::mouseClick(unit->Check, Qt::LeftButton);
    QVERIFY(d->Model().ShowUnit());

    // A language change rebuilds the same rows with the new texts.
    TLangTexts::SetCurrent(TLangCode::En);
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    // Rebuilding in English keeps the same listing and row count and only changes texts, so the
    // title row taken before now reads "Numeric Display".
    TPXNumericDisp::BuildListing(stage.Editor);
    QCOMPARE(d->GetListing(stage.Editor), listing);
    QCOMPARE(listing->Rows.size(), rowCount);
    QCOMPARE(title->Title, QString("Numeric Display"));
    QVERIFY(RowByCaption(*listing, "Decimal digits"));
}

// Every row of the display's listing, worked with mouse and keys, reaches it.
void TestPXNumericDisp::panelEditsTheDisplay_data()
{
    AddPanelEditColumns();
    // Every value is streamed as a QString; expected is decoded from UTF-8.
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const QByteArray& expected) {
        QTest::newRow(name) << QString(caption) << QString(control) << QString(typed)
                            << QString(key) << QString::fromUtf8(expected);
    };
    row("name", "Name", "edit", "Level", "denom", "\"Level\"");
    row("show name", "Name", "check", "", "showName", "true");
    row("input formula", "Eingang", "edit", "#5+1", "source", "\"#5+1\"");
    row("show formula", "Eingang", "check", "", "showSource", "true");
    row("unit", "Einheit", "edit", "bar", "unit", "\"bar\"");
    row("show unit", "Einheit", "check", "", "showUnit", "true");
    row("top", "Position", "edit2", "77", "position", "x=0 y=77");
    row("width", "Abmaße", "edit1", "260", "size", "x=260 y=50");
    row("decimals", "Nachkommastellen", "edit", "4", "decimal", "4");
    row("fixed decimals", "Feste Kommastellen", "check", "", "fixedDecimal", "true");
    // Typing a face saves it with the default size 16 and an unchanged colour value.
    row("font face", "Schriftart", "face", "DejaVu Serif", "font",
        "name=\"DejaVu Serif\" size=16 color=$20000000");
    // The face field shows the face "default" stands for; a size typed
    // beside it keeps "default".
    row("font size", "Schriftart", "size", "20", "font",
        "name=\"default\" size=20 color=$20000000");
    // A colour typed with six hex digits is saved with eight.
    row("background", "Hintergrundfarbe", "edit", "$C0FFC0", "bckGndColor", "$00C0FFC0");
    row("frame colour", "Rahmenfarbe", "edit", "$000080", "frameColor", "$00000080");
    row("frame width", "Rahmenbreite", "edit", "2", "framewidth", "2");
}

void TestPXNumericDisp::panelEditsTheDisplay()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXNumericDisp* d = NewDisplay();
    QCOMPARE(PanelEditRow(stage.Editor, *d), expected);
}

void TestPXNumericDisp::screenshot()
{
    TPXNumericDisp* d = NewDisplay("#5");
    d->Model().SetName("Tank");
    d->Model().SetShowName(true);
    d->Model().SetShowSource(true);
    d->Model().SetUnitText("cm");
    d->Model().SetShowUnit(true);
    d->Model().SetFixedDecimals(true);
    d->Model().SetWidth(260);
    d->Model().SetValue(12.345);
    d->Model().Refresh();
    const QImage image = d->grab().toImage();
    // The frame band and the background.
    QCOMPARE(image.pixelColor(2, 2), QColor(192, 192, 192));
    // With the default frame of 6, pixel (2,2) lies in the grey frame band and (10,8) in the white
    // background.
    QCOMPARE(image.pixelColor(10, 8), QColor(255, 255, 255));
    // Saved under the build folder's shots directory, which mkpath creates if missing.
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(image.save(dir + "/numeric_display.png"));
}

PLEXATO_TEST_CLASS(TestPXNumericDisp)
#include "tst_uPXNumericDisp.moc"
