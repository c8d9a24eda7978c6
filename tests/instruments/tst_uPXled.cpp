// The LED's widget: the face painted in the colour the value selects, at a
// refresh and at once after a colour edit, the caption on the face, and the
// listing whose light colour rows follow the count.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXled.h"
#include "models/uLedModel.h"
#include "models/uProjectModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

namespace {

using L = TLedModel;

// The colour painted in the middle of the face.
QColor FaceColor(QWidget& led)
{
    // The face colour is sampled at the widget's centre, away from the frame band along the edge.
    return led.grab().toImage().pixelColor(led.width() / 2, led.height() / 2);
}

// The light colour rows of a listing that show, by caption.
QStringList ShownLightRows(TEEListing& listing)
{
    QStringList shown;
    // Every one of the MaxColors rows is looked up by its German caption; a missing row yields a
    // one-entry list naming it, so the comparison fails on that caption.
    for (int k = 1; k <= L::MaxColors; ++k) {
        const QString caption = QStringLiteral("LeuchtFarbe (=%1)").arg(k);
        TEEEintrag* row = RowByCaption(listing, caption);
        if (!row)
            return {"<no row " + caption + ">"};
        // isHidden reads the row's own hidden state, so the check works whether or not the
        // listing's window is shown.
        if (!row->isHidden())
            shown << caption;
    }
    return shown;
}

QStringList LightRowCaptions(int count)
{
    QStringList captions;
    for (int k = 1; k <= count; ++k)
        captions << QStringLiteral("LeuchtFarbe (=%1)").arg(k);
    return captions;
}

} // namespace

class TestPXled : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void refreshPaintsTheValue_data();
    void refreshPaintsTheValue();
    void receivedFramesShowAtTheRefresh();
    void colorEditRepaintsAtOnce();
    void clearValuesShowsTheDarkColor();
    void captionIsPlainText();
    void layout();
    void rowsFollowTheCount_data();
    void rowsFollowTheCount();
    void panelEditsTheLed_data();
    void panelEditsTheLed();
    void pasteShowsTheColors();
    void listingInEnglish();

private:
    TPXled* NewLed() { return new TPXled(Sheet.get()); }
};

void TestPXled::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXled::init()
{
    Start(500, 300, true);
}

void TestPXled::cleanup()
{
    Stop();
}

void TestPXled::defaults()
{
    TPXled* led = NewLed();
    // A new LED adds its model to the sheet's model and is found again as that model's view.
    QVERIFY(Sheet->Model().Holds(&led->Model()));
    QVERIFY(ViewOf(&led->Model()) == led);
    QCOMPARE(led->geometry(), QRect(0, 0, 50, 50));
    // The dark colour 0x00001122 paints as (34, 17, 0): the low byte is red, the next byte green,
    // then blue.
    QCOMPARE(led->Frame->BrushColor, TColor(0x00001122));
    QCOMPARE(FaceColor(*led), QColor(34, 17, 0));
    // The silver frame band along the edge.
    QCOMPARE(led->grab().toImage().pixelColor(2, 25), QColor(192, 192, 192));
    QVERIFY(led->CaptionLabel()->text().isEmpty());
    QCOMPARE(led->CaptionLabel()->alignment(), Qt::AlignCenter);
    QCOMPARE(led->CaptionLabel()->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    PlexatoTest::SaveShot(led->grab().toImage(), "led-new.png");
}

void TestPXled::refreshPaintsTheValue_data()
{
    QTest::addColumn<int>("qty");
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("face");
    QTest::newRow("0 is dark") << 3 << 0.0 << QColor(34, 17, 0);
    QTest::newRow("1 is light colour 1") << 3 << 1.0 << QColor(19, 241, 7);
    // Values select colours upward: 1.5 gives colour 2 here, and 0.4 gives colour 1 in
    // receivedFramesShowAtTheRefresh, while exactly 0 stays dark.
    QTest::newRow("1.5 rounds up to 2") << 3 << 1.5 << QColor(255, 0, 0);
    // 7 with three colours shows colour 3, the last one.
    QTest::newRow("above the count shows the last") << 3 << 7.0 << QColor(255, 255, 0);
    QTest::newRow("ten colours") << 10 << 10.0 << QColor(245, 245, 245);
}

// A value alone does not repaint; the periodic refresh does.
void TestPXled::refreshPaintsTheValue()
{
    QFETCH(int, qty);
    QFETCH(double, value);
    QFETCH(QColor, face);
    TPXled* led = NewLed();
    led->Model().SetColorQty(qty);
    led->Model().SetValue(value);
    // The face keeps the dark colour until Refresh.
    QCOMPARE(FaceColor(*led), QColor(34, 17, 0));
    led->Model().Refresh();
    QCOMPARE(FaceColor(*led), face);
}

// Frames decoded by the channel table reach the face at the refresh.
void TestPXled::receivedFramesShowAtTheRefresh()
{
    TPXled* led = NewLed();
    led->Model().SetSource("#5");
    led->Model().SetColorQty(2);
    MainProject().BindAll();
    // The value 2 on #5 selects light colour 2; the later comma value 0,4 selects colour 1.
    Terminal->DecodeFrame("#5F2;", nullptr, true);
    MainProject().RefreshInstruments();
    QCOMPARE(FaceColor(*led), QColor(255, 0, 0));
    Terminal->DecodeFrame("#5F0,4;", nullptr, true);
    MainProject().RefreshInstruments();
    QCOMPARE(FaceColor(*led), QColor(19, 241, 7));
}

// Edited in the panel while disconnected, a colour shows on the face at once,
// in the colour of the value the LED has now.
void TestPXled::colorEditRepaintsAtOnce()
{
    TPanelStage panel;
    TPXled* led = NewLed();
    L& m = led->Model();
    m.SetColorQty(2);
    m.SetValue(2.0);
    m.Refresh();
    QCOMPARE(FaceColor(*led), QColor(255, 0, 0));
    // PanelEdit returns the stored file text: "$563412" is padded to $00563412 and paints as red
    // 0x12, green 0x34, blue 0x56.
    QCOMPARE(PanelEdit(panel.Editor, *led, "LeuchtFarbe (=2)", "edit", "$563412", "ledColor2"),
             QString("$00563412"));
    QCOMPARE(FaceColor(*led), QColor(0x12, 0x34, 0x56));
    // A colour the value does not select leaves the face as it is.
    QCOMPARE(PanelEdit(panel.Editor, *led, "LeuchtFarbe (=1)", "edit", "$FFFFFF", "ledColor1"),
             QString("$00FFFFFF"));
    QCOMPARE(FaceColor(*led), QColor(0x12, 0x34, 0x56));
    // A count that no longer reaches the value shows the last light colour.
    QCOMPARE(PanelEdit(panel.Editor, *led, "Anzahl Farben", "edit", "1", "colorQty"), QString("1"));
    // Value 2 with one colour shows colour 1, which was just set to white.
    QCOMPARE(FaceColor(*led), QColor(255, 255, 255));
    // The edits left the value alone.
    QCOMPARE(m.Value.load(), 2.0);
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "led-listing.png");
}

void TestPXled::clearValuesShowsTheDarkColor()
{
    TPXled* led = NewLed();
    led->Model().SetValue(1.0);
    led->Model().Refresh();
    QCOMPARE(FaceColor(*led), QColor(19, 241, 7));
    MainProject().ResetAllValues();
    // ResetAllValues repaints at once with no Refresh, unlike a value that is only set.
    QCOMPARE(FaceColor(*led), QColor(34, 17, 0));
}

// Names and formulas are shown as typed: markup and entities stay text.
void TestPXled::captionIsPlainText()
{
    TPXled* led = NewLed();
    L& m = led->Model();
    m.SetWidth(160);
    m.SetName("<b>Tür</b> &amp;");
    m.SetSource("#5>1");
    m.SetShowName(true);
    m.SetShowSource(true);
    // The caption joins the name with "=" and the formula; a width of 160 leaves room for it.
    QCOMPARE(led->CaptionLabel()->text(), QString("<b>Tür</b> &amp;=#5>1"));
    QCOMPARE(led->CaptionLabel()->textFormat(), Qt::PlainText);
    m.SetShowName(false);
    QCOMPARE(led->CaptionLabel()->text(), QString("=#5>1"));
    PlexatoTest::SaveShot(led->grab().toImage(), "led-caption.png");
}

void TestPXled::layout()
{
    TPXled* led = NewLed();
    L& m = led->Model();
    // The caption fills the face inside the frame; by default 6 pixels are left on each side, so
    // 38 of 50 remain.
    QCOMPARE(led->CaptionLabel()->geometry(), QRect(6, 6, 38, 38));
    m.SetFrameWidth(2);
    // With frame width 2 each side loses 2: 50 - 4 = 46.
    QCOMPARE(led->CaptionLabel()->geometry(), QRect(2, 2, 46, 46));
    m.SetWidth(120);
    m.SetHeight(30);
    QCOMPARE(led->CaptionLabel()->geometry(), QRect(2, 2, 116, 26));
    // A frame wider than the LED leaves the caption no room, not a negative one.
    m.SetFrameWidth(40);
    // Frame 40 on a 120 by 30 LED: the width is 120 - 80 = 40, and the height 30 - 80 = -50 is
    // held at 0.
    QCOMPARE(led->CaptionLabel()->size(), QSize(40, 0));
}

void TestPXled::rowsFollowTheCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("0 shows one") << "0" << 1;
    QTest::newRow("12 shows ten") << "12" << 10;
}

void TestPXled::rowsFollowTheCount()
{
    QFETCH(QString, typed);
    QFETCH(int, count);
    TPanelStage panel;
    TPXled* led = NewLed();
    TEEListing* listing = led->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, led);
    // A new LED has one light colour, so only the first light row shows, along with the dark
    // colour row.
    QCOMPARE(ShownLightRows(*listing), LightRowCaptions(1));
    QVERIFY(!RowByCaption(*listing, "Nachtfarbe (=0)")->isHidden());
    TEEEintrag* qty = RowByCaption(*listing, "Anzahl Farben");
    // Typing 0 gives 1 and typing 12 gives 10, as the data rows expect.
    QVERIFY(DriveRow(qty, "edit", typed));
    QCOMPARE(led->Model().ColorQty(), count);
    QCOMPARE(ShownLightRows(*listing), LightRowCaptions(count));
    // The field shows the count as stored.
    QCOMPARE(qobject_cast<TEEEEinfachFeld*>(qty)->Edit->text(), QString::number(count));
    // Another LED shown in the same listing brings its own count.
    TPXled* other = NewLed();
    // Showing the same listing for a second, new LED resets the rows to that LED's count of one.
    panel.Editor.ShowListing(listing, other);
    QCOMPARE(ShownLightRows(*listing), LightRowCaptions(1));
}

void TestPXled::panelEditsTheLed_data()
{
    AddPanelEditColumns();
    // Adds one data row in the column order set by AddPanelEditColumns.
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Lampe", "denom", "\"Lampe\"");
    row("show name", "Name", "check", "", "showDenom", "true");
    row("formula", "Eingang", "edit", "#3*2", "source", "\"#3*2\"");
    row("show formula", "Eingang", "check", "", "showSource", "true");
    // Position and size are stored as pairs; only the edited half changes, and the other keeps its
    // default.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    row("height", "Abmaße", "edit2", "80", "size", "x=50 y=80");
    row("count", "Anzahl Farben", "edit", "4", "colorQty", "4");
    row("dark colour", "Nachtfarbe (=0)", "edit", "$112233", "ledOff", "$00112233");
    row("light colour 1", "LeuchtFarbe (=1)", "edit", "$445566", "ledColor1", "$00445566");
    // At one colour this row is hidden and cannot be edited, so the expected text is the marker
    // for a row that could not be worked.
    row("light colour 2 is hidden at one colour", "LeuchtFarbe (=2)", "edit", "$445566",
        "ledColor2", "<row not worked>");
    row("font size", "Schriftart", "size", "13", "font",
        "name=\"default\" size=13 color=$00808080");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXled::panelEditsTheLed()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXled* led = NewLed();
    QCOMPARE(PanelEditRow(stage.Editor, *led), expected);
}

void TestPXled::pasteShowsTheColors()
{
    TPXled* led = NewLed();
    L& m = led->Model();
    m.SetName("Status");
    m.SetShowName(true);
    m.SetColorQty(2);
    // Index 0 sets the dark colour; the value is still 0, so the copy's face shows it.
    m.SetLedColor(0, 0x00404040);
    m.SetLeft(80);
    auto* copy = dynamic_cast<TPXled*>(led->Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != led);
    // The copy starts at 0,0 instead of the original's left of 80, but keeps the name, caption and
    // colours.
    QCOMPARE(copy->pos(), QPoint(0, 0));
    QCOMPARE(copy->CaptionLabel()->text(), QString("Status"));
    QCOMPARE(FaceColor(*copy), QColor(0x40, 0x40, 0x40));
}

void TestPXled::listingInEnglish()
{
    TPanelStage panel;
    TPXled* led = NewLed();
    TLangTexts::SetCurrent(TLangCode::En);
    // Restores German when the test ends, even after a failed check.
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TEEListing* listing = led->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, led);
    // "Light color (=10)" is found although only one light colour is in use, because hidden rows
    // still exist.
    for (const char* caption : {"LED Instrument", "Quantity colors", "Dark color (=0)",
                                "Light color (=1)", "Light color (=10)", "Frame color"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    led->Model().SetName("Alarm");
    led->Model().SetShowName(true);
    led->Model().SetValue(1);
    // The refresh applies the value, so the lit face appears in the saved picture.
    led->Model().Refresh();
    QCOMPARE(led->CaptionLabel()->text(), QString("Alarm"));
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "led-listing-en.png");
    PlexatoTest::SaveShot(led->grab().toImage(), "led-lit.png");
}

PLEXATO_TEST_CLASS(TestPXled)
#include "tst_uPXled.moc"
