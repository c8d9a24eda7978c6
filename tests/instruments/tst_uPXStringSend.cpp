/*
 * Qt tests for the string sender instrument: a text field and a send button over a grey strip,
 * with an optional caption above. Typed text goes into the model's EditText. Enter or a click on
 * the button sends it as "#", the channel, "S", the text and ";" through the port linked in init.
 * The outcome appears on an indicator as green, yellow or red. Other tests check the caption built
 * from the name and formula, the geometry of strip, field and button at various sizes, and the
 * panel listing in both languages.
 */
#include "TestMain.h"

#include "InstrumentStage.h"
#include "WidgetTestKit.h"

#include "formula/ULexer.h"
#include "instruments/uPXStringSend.h"
#include "models/uStringSendModel.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using S = TStringSendModel;

// Indicator colours, one for each outcome in the data table: sent, not sent, and rejected.
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

} // namespace

class TestPXStringSend : public QObject, private TInstrumentStage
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
    void outcomeShowsOnTheIndicator_data();
    void outcomeShowsOnTheIndicator();
    void caption_data();
    void caption();
    void layout();
    void smallSizesKeepThePartsInPlace_data();
    void smallSizesKeepThePartsInPlace();
    void fieldFollowsTheModel();
    void panelEditsTheSender_data();
    void panelEditsTheSender();
    void listingInEnglish();

private:
    TPXStringSend* NewSender();
    // A sender with its formula bound, the table connected.
    TPXStringSend* BoundSender(const QString& source);
};

void TestPXStringSend::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXStringSend::init()
{
    Start(500, 300, true);
    // Port->Sent collects the frames written once the port is linked. The test stops here if
    // linking fails.
    QVERIFY(LinkPortsTo(*Terminal));
}

void TestPXStringSend::cleanup()
{
    Stop();
}

TPXStringSend* TestPXStringSend::NewSender()
{
    return new TPXStringSend(Sheet.get());
}

TPXStringSend* TestPXStringSend::BoundSender(const QString& source)
{
    return NewBound<TPXStringSend>(source);
}

void TestPXStringSend::defaults()
{
    TPXStringSend* s = NewSender();
    QVERIFY(Sheet->Model().Holds(&s->Model()));
    // The model leads back to this very view.
    QVERIFY(ViewOf(&s->Model()) == s);
    QCOMPARE(s->geometry(), QRect(0, 0, 200, 50));
    QCOMPARE(s->Frame->BrushColor, clWhite);
    QCOMPARE(s->Frame->PenColor, clSilver);
    QVERIFY(s->TextEdit()->text().isEmpty());
    QVERIFY(!s->TextEdit()->hasFrame());
    QCOMPARE(s->TextEdit()->font().pointSize(), 9);
    // The field keeps the platform's edit colour.
    QCOMPARE(s->TextEdit()->palette().color(QPalette::Base),
             QGuiApplication::palette().color(QPalette::Base));
    QVERIFY(s->CaptionLabel()->isHidden());
    // A hidden caption takes no height.
    QCOMPARE(s->LabelHeight(), 0);
    // The strip behind the field and the button is grey.
    const QImage face = s->grab().toImage();
    QCOMPARE(face.pixelColor(s->BackShape()->geometry().bottomLeft() + QPoint(1, 0)),
             QColor(112, 112, 112));
    // The button carries the send arrow.
    QVERIFY(!s->SendButton()->icon().isNull());
    // The glyph is 2 pixels smaller than the button on each side: 40 − 4 = 36.
    QCOMPARE(s->ButtonGlyph().size(), s->SendButton()->size() - QSize(4, 4));
}

void TestPXStringSend::typingAndEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("frame");
    QTest::newRow("text") << "Test12"
                          << "#5STest12;";
    QTest::newRow("nothing typed") << ""
                                   << "#5S;";
    // The text is not escaped. Semicolons and what looks like another frame go inside the one S
    // frame, followed by its own closing ";".
    QTest::newRow("frame characters go as typed") << "a;#6F1;"
                                                  << "#5Sa;#6F1;;";
    // Leading, inner and trailing blanks are sent unchanged.
    QTest::newRow("blanks") << " x y "
                            << "#5S x y ;";
}

void TestPXStringSend::typingAndEnter()
{
    QFETCH(QString, typed);
    QFETCH(QString, frame);

    TPXStringSend* s = BoundSender("#5");
    QLineEdit* edit = s->TextEdit();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    // What was typed is the model's: a send and a save read it there.
    QCOMPARE(s->Model().EditText(), typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // One Return sends exactly one frame.
    QCOMPARE(Port->Sent, QStringList{frame});
    QCOMPARE(IndicatorColor(*s), Green);
    // Enter adds no line break; the text stays and goes again.
    QCOMPARE(edit->text(), typed);
    // The keypad Enter key sends too, with the same frame and the same text kept.
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(Port->Sent, (QStringList{frame, frame}));
    QCOMPARE(s->Model().EditText(), typed);
}

void TestPXStringSend::buttonClickSends()
{
    TPXStringSend* s = BoundSender("#12");
    QTest::keyClicks(s->TextEdit(), "Start");
    QTest::mouseClick(s->SendButton(), Qt::LeftButton);
    QCOMPARE(Port->Sent, QStringList{"#12SStart;"});
    QCOMPARE(IndicatorColor(*s), Green);
    QCOMPARE(s->TextEdit()->text(), QString("Start"));
    // The field keeps the focus for the next text.
    QCOMPARE(s->SendButton()->focusPolicy(), Qt::NoFocus);
    TAnim* anim = s->findChild<TAnim*>();
    QVERIFY(anim);
    // The animation's bar is IndicatorHeight tall.
    QCOMPARE(anim->Bar()->height(), TPXStringSend::IndicatorHeight);
    PlexatoTest::SaveShot(s->grab().toImage(), "stringsend-sent.png");
}

void TestPXStringSend::outcomeShowsOnTheIndicator_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("indicator");
    QTest::newRow("sent") << "#5"
                          << "Test"
                          << "" << int(TAnim::Sent) << Green;
    QTest::newRow("not connected") << "#5"
                                   << "Test"
                                   << "disconnected" << int(TAnim::NotSent) << Yellow;
    // The port filter set in the test admits only channels 100 to 200, so channel 60 finds no
    // port.
    QTest::newRow("no port admits the channel") << "#60"
                                                << "Test"
                                                << "filtered" << int(TAnim::NotSent) << Yellow;
    QTest::newRow("computed output formula") << "#5+1"
                                             << "Test"
                                             << "" << int(TAnim::Rejected) << Red;
    QTest::newRow("frame too long")
        << "#5" << QString(300, 'x') << "" << int(TAnim::Rejected) << Red;
}

void TestPXStringSend::outcomeShowsOnTheIndicator()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QFETCH(QColor, indicator);

    // The filter is set on the port before the sender is bound.
    if (situation == "filtered") {
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    TPXStringSend* s = BoundSender(source);
    // The terminal is disconnected after binding, so the formula binds while connected.
    if (situation == "disconnected")
        Terminal->Disconnect();
    // Sets the text through the model, with no typing, before the click.
    s->Model().SetEditText(text);
    QTest::mouseClick(s->SendButton(), Qt::LeftButton);
    QCOMPARE(IndicatorColor(*s), indicator);
    // SendText returns the same kind that the indicator shows.
    QCOMPARE(s->SendText(), kind);
    // No frame reaches the port unless the outcome is Sent.
    QCOMPARE(Port->Sent.size(), kind == TAnim::Sent ? 2 : 0);
}

void TestPXStringSend::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    QTest::newRow("none") << "Cmd" << false << false << "";
    // The formula alone shows as "=> #5". The name alone is followed by a blank, and both together
    // give "Cmd => #5".
    QTest::newRow("formula only") << "Cmd" << false << true << "=> #5";
    QTest::newRow("name only") << "Cmd" << true << false << "Cmd ";
    QTest::newRow("both") << "Cmd" << true << true << "Cmd => #5";
    // The row is there with nothing in it when the name is empty.
    QTest::newRow("empty name shown") << "" << true << false << "";
    // Markup in the name is shown as its characters.
    QTest::newRow("markup stays text") << "<b>Cmd</b>" << true << false << "<b>Cmd</b> ";
}

void TestPXStringSend::caption()
{
    QFETCH(QString, name);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    QFETCH(QString, caption);

    TPXStringSend* s = NewSender();
    S& m = s->Model();
    m.SetSource("#5");
    m.SetName(name);
    m.SetShowName(showName);
    m.SetShowSource(showSource);
    QCOMPARE(s->CaptionLabel()->text(), caption);
    QCOMPARE(s->CaptionLabel()->textFormat(), Qt::PlainText);
    const bool shown = showName || showSource;
    QCOMPARE(s->CaptionLabel()->isVisible(), shown);
    // A shown caption is one font line tall. A hidden one has height 0 and still sits at (12, 9).
    const int h = shown ? QFontMetrics(s->CaptionLabel()->font()).height() : 0;
    QCOMPARE(s->LabelHeight(), h);
    QCOMPARE(s->CaptionLabel()->geometry(), QRect(12, 9, 182, h));
    // The strip moves below the caption.
    const int top = shown ? 6 + h + 5 : 6;
    QCOMPARE(s->BackShape()->geometry(), QRect(6, top, 188, 50 - top - 6));
    PlexatoTest::SaveShot(s->grab().toImage(),
                          QString("stringsend-caption-%1.png").arg(QTest::currentDataTag()));
}

void TestPXStringSend::layout()
{
    TPXStringSend* s = NewSender();
    // f = 6, W = 200, H = 50, no caption: the strip is 188 × 38, the button a
    // square of 40 at its right end, a pixel over it on each side.
    QCOMPARE(s->BackShape()->geometry(), QRect(6, 6, 188, 38));
    // The field sits 1 inside the strip: 6 + 1 = 7 and 38 − 2 = 36. Its right end, 7 + 149 = 156,
    // is one past the button's left edge of 155.
    QCOMPARE(s->TextEdit()->geometry(), QRect(7, 7, 149, 36));
    // The button side is the strip height plus 2 (38 + 2 = 40). Its right edge, 155 + 40 = 195, is
    // one past the strip's, 6 + 188 = 194.
    QCOMPARE(s->SendButton()->geometry(), QRect(155, 5, 40, 40));
    QCOMPARE(s->ButtonGlyph().size(), QSize(36, 36));

    // A thinner frame and a taller instrument: the parts follow.
    s->Model().SetFrameWidth(2);
    s->Model().SetHeight(60);
    // Frame 2: 200 − 4 = 196 and 60 − 4 = 56.
    QCOMPARE(s->BackShape()->geometry(), QRect(2, 2, 196, 56));
    QCOMPARE(s->TextEdit()->geometry(), QRect(3, 3, 139, 54));
    // Side 56 + 2 = 58, left 2 + 196 + 1 − 58 = 141. The glyph is 58 − 4 = 54.
    QCOMPARE(s->SendButton()->geometry(), QRect(141, 1, 58, 58));
    QCOMPARE(s->ButtonGlyph().size(), QSize(54, 54));
}

// However small the instrument or wide its frame, the button stays a square
// at the right end of the strip, inside the frame, and the field ends where
// the button starts.
void TestPXStringSend::smallSizesKeepThePartsInPlace_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("withCaption");
    QTest::newRow("narrower than tall") << 40 << 50 << 6 << false;
    QTest::newRow("tiny") << 8 << 8 << 6 << false;
    QTest::newRow("frame wider than the instrument") << 200 << 50 << 40 << false;
    QTest::newRow("caption taller than the instrument") << 200 << 20 << 6 << true;
    // A zero-sized instrument with no frame and a caption shown.
    QTest::newRow("nothing at all") << 0 << 0 << 0 << true;
}

void TestPXStringSend::smallSizesKeepThePartsInPlace()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, frame);
    QFETCH(bool, withCaption);

    TPXStringSend* s = NewSender();
    S& m = s->Model();
    m.SetShowSource(withCaption);
    m.SetFrameWidth(frame);
    m.SetWidth(w);
    m.SetHeight(h);
    const QRect strip = s->BackShape()->geometry();
    const QRect button = s->SendButton()->geometry();
    // The button is a square in every row, even when the strip has less room than its height.
    QCOMPARE(button.width(), button.height());
    QVERIFY(button.left() >= frame);
    // The button may reach at most one pixel past the strip's right end.
    QVERIFY(button.left() + button.width() <= strip.left() + strip.width() + 1);
    // The field ends where the button starts (they share one pixel).
    const QRect field = s->TextEdit()->geometry();
    QVERIFY(field.left() + field.width() <= button.left() + 1);
}

// A load, a paste or the model's setter give the field its text; the cursor
// stays where the user left it when the text is the same.
void TestPXStringSend::fieldFollowsTheModel()
{
    TPXStringSend* s = NewSender();
    s->Model().SetEditText("Hallo; Welt");
    QCOMPARE(s->TextEdit()->text(), QString("Hallo; Welt"));
    s->TextEdit()->setCursorPosition(3);
    // Setting the same text again leaves the cursor where it was.
    s->Model().SetEditText("Hallo; Welt");
    QCOMPARE(s->TextEdit()->cursorPosition(), 3);

    QTest::keyClick(s->TextEdit(), Qt::Key_End);
    QTest::keyClicks(s->TextEdit(), "!");
    // The copy takes the field's text, including the "!" just typed.
    auto* copy = dynamic_cast<TPXStringSend*>(s->Duplicate());
    QVERIFY(copy);
    QCOMPARE(copy->TextEdit()->text(), QString("Hallo; Welt!"));
    // Each keeps its own text from then on.
    QTest::keyClick(copy->TextEdit(), Qt::Key_Backspace);
    QCOMPARE(copy->Model().EditText(), QString("Hallo; Welt"));
    QCOMPARE(s->Model().EditText(), QString("Hallo; Welt!"));
}

// Every row of the listing, worked with mouse and keys, reaches the sender.
void TestPXStringSend::panelEditsTheSender_data()
{
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Befehl", "denom", "\"Befehl\"");
    // Check rows toggle the "show" box beside the caption, so nothing is typed.
    row("show name", "Name", "check", "", "showName", "true");
    row("output formula", "Ausgang", "edit", "#25", "source", "\"#25\"");
    row("show formula", "Ausgang", "check", "", "showSource", "true");
    // edit2 of "Position" is y, so only the top moves.
    row("top", "Position", "edit2", "40", "position", "x=0 y=40");
    // edit1 of "Abmaße" is the width. The height keeps its default of 50.
    row("width", "Abmaße", "edit1", "260", "size", "x=260 y=50");
    row("font size", "Schriftart", "size", "13", "font",
        "name=\"default\" size=13 color=$20000000");
    row("background", "Hintergrundfarbe", "edit", "$FFFFC0", "bckGndColor", "$00FFFFC0");
    // The field colour has its own row and key, apart from the background.
    row("field colour", "Farbe Schriftfeld", "edit", "$C0FFFF", "editBackColor", "$00C0FFFF");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXStringSend::panelEditsTheSender()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXStringSend* s = NewSender();
    QCOMPARE(PanelEditRow(stage.Editor, *s), expected);
    PlexatoTest::SaveShot(stage.Window.grab().toImage(), "stringsend-listing-de.png");
}

void TestPXStringSend::listingInEnglish()
{
    TPanelStage panel;
    TPXStringSend* s = NewSender();
    TLangTexts::SetCurrent(TLangCode::En);
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXStringSend::BuildListing(panel.Editor);
    TEEListing* listing = s->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, s);
    // "Color text edit" is the English caption of the field colour row.
    for (const char* caption : {"Name", "Position", "Size", "Font", "Background color",
                                "Color text edit", "Frame color", "Frame width"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    // After the rebuild no German caption remains, so the listing does not mix languages.
    QVERIFY(!RowByCaption(*listing, "Farbe Schriftfeld"));
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "stringsend-listing-en.png");
}

PLEXATO_TEST_CLASS(TestPXStringSend)
#include "tst_uPXStringSend.moc"
