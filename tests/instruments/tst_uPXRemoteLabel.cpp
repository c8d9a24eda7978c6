/*
 * Qt tests for the remote label instrument, which paints text received from a peer. Each test
 * function and data row gets a fresh stage from init, torn down in cleanup. A label is made either
 * plain with NewLabel or bound to a formula with BoundLabel. Frames then go through
 * Terminal->DecodeFrame, and the inner QLabel is checked only after Terminal->RefreshTick. Other
 * tests edit the label through the panel listing with mouse and keys and compare the values the
 * model saves. Screenshots of the results are written with SaveShot.
 */
#include "TestMain.h"

#include "InstrumentStage.h"
#include "WidgetTestKit.h"

#include "formula/ULexer.h"
#include "instruments/uPXRemoteLabel.h"
#include "models/uRemoteLabelModel.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

using R = TRemoteLabelModel;

// The columns of the label's face that hold any dark pixel: how wide the
// text is as painted.
int InkWidth(QLabel& label)
{
    // Grabs the label as painted, so the width is measured from pixels rather than from its text
    // or font.
    const QImage image = label.grab().toImage();
    int first = image.width();
    int last = -1;
    // Scans column by column. The first dark pixel found marks the column as inked, and the break
    // skips the rest of that column. For example, ink in columns 10 to 29 leaves first = 10 and
    // last = 29, giving 20.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).lightness() < 128) {
                first = std::min(first, x);
                last = x;
                break;
            }
    // With no dark pixel, last stays -1 and first stays at the image width, so the result is 0.
    // That includes an image 0 wide.
    return last < first ? 0 : last - first + 1;
}

} // namespace

class TestPXRemoteLabel : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void receivedTextShowsAtTheRefresh_data();
    void receivedTextShowsAtTheRefresh();
    void markupIsShownAsText();
    void clearingValuesShowsLeer();
    void layoutAndFont();
    void panelEditsTheLabel_data();
    void panelEditsTheLabel();
    void nameAndFormulaRows();
    void listingInEnglish();

private:
    TPXRemoteLabel* NewLabel();
    // A label with its formula bound, the table connected.
    TPXRemoteLabel* BoundLabel(const QString& source);
};

// Runs once before all tests of the class, so the formulas bound later, such as "#5+1", can be
// parsed.
void TestPXRemoteLabel::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXRemoteLabel::init()
{
    Start(500, 300, false);
}

void TestPXRemoteLabel::cleanup()
{
    Stop();
}

TPXRemoteLabel* TestPXRemoteLabel::NewLabel()
{
    return new TPXRemoteLabel(Sheet.get());
}

TPXRemoteLabel* TestPXRemoteLabel::BoundLabel(const QString& source)
{
    return NewBound<TPXRemoteLabel>(source);
}

void TestPXRemoteLabel::defaults()
{
    TPXRemoteLabel* r = NewLabel();
    QVERIFY(Sheet->Model().Holds(&r->Model()));
    QCOMPARE(r->geometry(), QRect(0, 0, 200, 50));
    QLabel* label = r->TextLabel();
    QCOMPARE(label->text(), QString("leer"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->font().pointSize(), 12);
    // The label sits inside the 200 × 50 instrument with an inset of 6 on each side: 200 − 2·6 =
    // 188 and 50 − 2·6 = 38.
    QCOMPARE(label->geometry(), QRect(6, 6, 188, 38));
    PlexatoTest::SaveShot(r->grab().toImage(), "remotelabel-new.png");
}

void TestPXRemoteLabel::receivedTextShowsAtTheRefresh_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("shown");
    // A frame is "#", the channel, "S", the text and ";". Each row sends some frames and names the
    // text expected after one refresh.
    QTest::newRow("text") << "#5" << QStringList{"#5SEins;"} << "Eins";
    QTest::newRow("a number after it changes nothing")
        << "#5" << QStringList{"#5SEins;", "#5F3;"} << "Eins";
    // An empty text is shown as an empty label, not as "leer".
    QTest::newRow("empty text") << "#5" << QStringList{"#5S;"} << "";
    // With a computed formula instead of a plain channel, the received text is not shown and the
    // placeholder stays.
    QTest::newRow("computed formula shows only leer")
        << "#5+1" << QStringList{"#5SEins;"} << "leer";
}

void TestPXRemoteLabel::receivedTextShowsAtTheRefresh()
{
    QFETCH(QString, source);
    QFETCH(QStringList, frames);
    QFETCH(QString, shown);

    TPXRemoteLabel* r = BoundLabel(source);
    for (const QString& frame : frames)
        Terminal->DecodeFrame(frame.toStdString(), nullptr, true);
    // Painted only by the periodic refresh.
    QCOMPARE(r->TextLabel()->text(), QString("leer"));
    // One tick paints the text last received. In the second row, the number frame that followed it
    // does not replace it.
    Terminal->RefreshTick();
    QCOMPARE(r->TextLabel()->text(), shown);
}

// A peer's text never becomes markup: no bold, no picture, no link; the
// characters are painted as they came.
void TestPXRemoteLabel::markupIsShownAsText()
{
    TPXRemoteLabel* r = BoundLabel("#5");
    // Widens the instrument to 400 so the painted characters have room to spread.
    r->Model().SetWidth(400);
    const QString markup = "<b>x</b><img src=\"/tmp/none.png\">";
    Terminal->DecodeFrame(("#5S" + markup + ";").toStdString(), nullptr, true);
    Terminal->RefreshTick();
    QLabel* label = r->TextLabel();
    QCOMPARE(label->text(), markup);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Read as markup it would paint one bold x; as text, every character.
    const QFontMetrics metrics(label->font());
    // The threshold is 1.5 times the advance of the 8 characters "<b>x</b>". One bold x would stay
    // far below it. The whole 33-character string painted as text passes it easily.
    QVERIFY(InkWidth(*label) > 3 * metrics.horizontalAdvance("<b>x</b>") / 2);
    PlexatoTest::SaveShot(r->grab().toImage(), "remotelabel-markup.png");
}

void TestPXRemoteLabel::clearingValuesShowsLeer()
{
    TPXRemoteLabel* r = BoundLabel("#5");
    Terminal->DecodeFrame("#5SEin langer Text, der über mehrere Zeilen umbricht;", nullptr, true);
    Terminal->RefreshTick();
    QCOMPARE(r->TextLabel()->text(), QString("Ein langer Text, der über mehrere Zeilen umbricht"));
    // Word wrap: the text takes more than one line within the label.
    QVERIFY(r->TextLabel()->heightForWidth(r->TextLabel()->width()) >
            QFontMetrics(r->TextLabel()->font()).height() * 3 / 2);
    PlexatoTest::SaveShot(r->grab().toImage(), "remotelabel-wrapped.png");
    // No RefreshTick follows. The reset puts "leer" back at once.
    MainProject().ResetAllValues();
    QCOMPARE(r->TextLabel()->text(), QString("leer"));
}

void TestPXRemoteLabel::layoutAndFont()
{
    TPXRemoteLabel* r = NewLabel();
    R& m = r->Model();
    m.SetFrameWidth(10);
    m.SetWidth(100);
    m.SetHeight(80);
    // The frame width insets the label on every side: 100 − 2·10 = 80 and 80 − 2·10 = 60.
    QCOMPARE(r->TextLabel()->geometry(), QRect(10, 10, 80, 60));
    // A frame wider than the instrument leaves the label empty, not negative.
    m.SetFrameWidth(60);
    QCOMPARE(r->TextLabel()->size(), QSize(0, 0));

    TFontSpec font = m.Font();
    font.Size = 20;
    // The low byte holds red, as the palette check below confirms with QColor(255, 0, 0).
    font.Color = 0x000000FF; // red
    font.Bold = true;
    m.SetFont(font);
    QCOMPARE(r->TextLabel()->font().pointSize(), 20);
    QVERIFY(r->TextLabel()->font().bold());
    QCOMPARE(r->TextLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

void TestPXRemoteLabel::panelEditsTheLabel_data()
{
    // Each row gives the listing caption, the control in that row, what is typed into it, the key
    // the value is saved under, and the saved value expected.
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    // edit1 of "Position" is x, so typing 150 moves only the left edge.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    // edit2 of "Abmaße" is the height. The width keeps its default of 200.
    row("height", "Abmaße", "edit2", "80", "size", "x=200 y=80");
    row("font size", "Schriftart", "size", "16", "font",
        "name=\"default\" size=16 color=$20000000");
    // Six typed hex digits are saved padded to eight.
    row("background", "Hintergrundfarbe", "edit", "$FFFFC0", "bckGndColor", "$00FFFFC0");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXRemoteLabel::panelEditsTheLabel()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXRemoteLabel* r = NewLabel();
    QCOMPARE(PanelEditRow(stage.Editor, *r), expected);
}

// The name and the formula rows have no "show" box: the label shows neither.
void TestPXRemoteLabel::nameAndFormulaRows()
{
    TPanelStage stage;
    TPXRemoteLabel* r = NewLabel();
    TEEListing* listing = r->GetListing(stage.Editor);
    QVERIFY(listing);
    stage.Editor.ShowListing(listing, r);
    // Rows are looked up by their German captions, the default language.
    auto* name = qobject_cast<TEEEZeichenfeld*>(RowByCaption(*listing, "Name"));
    auto* formula = qobject_cast<TEEEEingang*>(RowByCaption(*listing, "Eingang"));
    QVERIFY(name && formula);
    // Each edit is clicked, its contents selected with Ctrl+A, overwritten, and committed with
    // Return.
    for (QLineEdit* edit : {name->Edit, formula->Edit}) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, edit == name->Edit ? "Status" : "#8");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Strings are saved in quotes.
    QCOMPARE(FileValue(r->Model(), "denom"), QString("\"Status\""));
    QCOMPARE(FileValue(r->Model(), "source"), QString("\"#8\""));
    QCOMPARE(r->TextLabel()->text(), QString("leer"));
    // The instrument has a single QLabel, so neither the name nor the formula gets a caption of
    // its own.
    QCOMPARE(r->findChildren<QLabel*>().size(), 1);
    PlexatoTest::SaveShot(stage.Window.grab().toImage(), "remotelabel-listing-de.png");
}

void TestPXRemoteLabel::listingInEnglish()
{
    TPanelStage panel;
    TPXRemoteLabel* r = NewLabel();
    TLangTexts::SetCurrent(TLangCode::En);
    // The guard switches back to German when the function leaves, even when a QVERIFY returns
    // early, so later tests still find German captions.
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    // The listing is rebuilt after the switch so that its captions come in English.
    TPXRemoteLabel::BuildListing(panel.Editor);
    TEEListing* listing = r->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, r);
    for (const char* caption : {"Remote Label", "Name", "Input", "Position", "Size", "Font",
                                "Background color", "Frame color", "Frame width"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    // "leer" is the same in every language.
    QCOMPARE(r->TextLabel()->text(), QString("leer"));
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "remotelabel-listing-en.png");
}

PLEXATO_TEST_CLASS(TestPXRemoteLabel)
#include "tst_uPXRemoteLabel.moc"
