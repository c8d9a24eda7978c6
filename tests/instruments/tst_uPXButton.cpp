// The push button's widget worked with the mouse: what each mode sends, that
// a held on/off signal is always switched off, the send indicator, the
// caption and the listing rows that follow the mode.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXButton.h"
#include "models/uButtonModel.h"
#include "models/uProjectModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uSendAnim.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using B = TButtonModel;

// The indicator colours the rows expect: green once a frame went out, yellow when the terminal is
// disconnected, red for a computed output formula or a free text too long for a frame.
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

} // namespace

// Sheet, Terminal and Port come from the inherited stage. Port->Sent lists, in order, the frames a
// button sent.
class TestPXButton : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    // Runs once, before every row, so that output formulas such as "#5" or "#5+1" can be read when
    // the project binds them.
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void caption_data();
    void caption();
    void mouseSends_data();
    void mouseSends();
    void heldSignalEndsInAnyWay_data();
    void heldSignalEndsInAnyWay();
    void outcomeShowsOnTheIndicator_data();
    void outcomeShowsOnTheIndicator();
    void layout();
    void rowsFollowTheMode_data();
    void rowsFollowTheMode();
    void panelEditsTheButton_data();
    void panelEditsTheButton();

private:
    // A button on the sheet with its output bound, the table connected.
    TPXButton* BoundButton(const QString& source, int mode);
};

void TestPXButton::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXButton::init()
{
    // init and cleanup bracket every data row, so each row starts on a new stage and finds its own
    // button alone on the sheet.
    Start(500, 300, true);
    // The table sends through the port list, where the recording port is.
    QVERIFY(LinkPortsTo(*Terminal));
}

void TestPXButton::cleanup()
{
    Stop();
}

// The order matters: source and mode are set first, BindAll then binds the new source, and the
// terminal is connected last, so the first mouse event can already send.
TPXButton* TestPXButton::BoundButton(const QString& source, int mode)
{
    auto* b = new TPXButton(Sheet.get());
    b->Model().SetSource(source);
    b->Model().SetMode(mode);
    MainProject().BindAll();
    Terminal->Connect();
    return b;
}

void TestPXButton::defaults()
{
    auto* b = new TPXButton(Sheet.get());
    QVERIFY(Sheet->Model().Holds(&b->Model()));
    // A new button sits at the sheet's origin at 100 x 50 with a grey frame brush.
    QCOMPARE(b->geometry(), QRect(0, 0, 100, 50));
    QCOMPARE(b->Frame->BrushColor, TColor(0x00707070));
    // A new button reads "Start" until its caption is set.
    QCOMPARE(b->Button()->text(), QString("Start"));
    QCOMPARE(b->Button()->font().pointSize(), 9);
    // Once a name is set, the placeholder caption is gone; with the button's initial show settings
    // the text is then empty.
    b->Model().SetName("Los");
    QVERIFY(b->Button()->text().isEmpty());
    // Saves a picture of the widget for looking at by eye; nothing is compared against it.
    PlexatoTest::SaveShot(b->grab().toImage(), "button-new.png");
}

void TestPXButton::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("text"); // as the push button is given it
    // The caption joins name and source with " =>", so "Motor" and "#5" give "Motor =>#5"; either
    // part drops out when its flag is off.
    QTest::newRow("both") << "Motor" << true << true << "Motor =>#5";
    QTest::newRow("name") << "Motor" << true << false << "Motor";
    QTest::newRow("formula") << "Motor" << false << true << "=>#5";
    QTest::newRow("neither") << "Motor" << false << false << "";
    // Doubled, the "&" shows and marks no shortcut letter.
    QTest::newRow("ampersand") << "Auf &Ab" << true << false << "Auf &&Ab";
    // The doubling also holds when the formula follows: "R&D" becomes "R&&D =>#5".
    QTest::newRow("ampersand with formula") << "R&D" << true << true << "R&&D =>#5";
}

void TestPXButton::caption()
{
    QFETCH(QString, name);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    auto* b = new TPXButton(Sheet.get());
    b->Model().SetName(name);
    b->Model().SetSource("#5");
    b->Model().SetShowName(showName);
    b->Model().SetShowSource(showSource);
    QTEST(b->Button()->text(), "text");
    // No shortcut may come from the "&" in the name.
    QVERIFY(b->Button()->shortcut().isEmpty());
    PlexatoTest::SaveShot(b->grab().toImage(),
                          QStringLiteral("button-caption-%1.png").arg(QTest::currentDataTag()));
}

// Real mouse events on the push button; "release outside" lets go beside it.
void TestPXButton::mouseSends_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("gestures");
    QTest::addColumn<QStringList>("frames");
    using S = QStringList;
    // Modes: 0 standard, 1 on/off, 2 free text, 3 free number. Standard sends "#5F1;" only when a
    // left click completes, so a press alone, a release beside the button or a right click sends
    // nothing.
    QTest::newRow("standard: a click") << 0 << "click" << S{"#5F1;"};
    QTest::newRow("standard: two clicks") << 0 << "click click" << S{"#5F1;", "#5F1;"};
    QTest::newRow("standard: pressing sends nothing yet") << 0 << "press" << S{};
    QTest::newRow("standard: let go beside it") << 0 << "press releaseOutside" << S{};
    QTest::newRow("standard: right button") << 0 << "rightClick" << S{};
    QTest::newRow("standard: space key") << 0 << "space" << S{"#5F1;"};
    // On/off sends F1 on press and F0 on release, with either mouse button.
    QTest::newRow("on/off: down and up") << 1 << "press release" << S{"#5F1;", "#5F0;"};
    QTest::newRow("on/off: held sends nothing more") << 1 << "press move" << S{"#5F1;"};
    QTest::newRow("on/off: let go beside it") << 1 << "press releaseOutside" << S{"#5F1;", "#5F0;"};
    QTest::newRow("on/off: right button") << 1 << "rightPress rightRelease" << S{"#5F1;", "#5F0;"};
    QTest::newRow("on/off: second button while held")
        << 1 << "press rightPress rightRelease release" << S{"#5F1;", "#5F0;"};
    // A double click makes two press and release pairs, so four frames.
    QTest::newRow("on/off: double click")
        << 1 << "doubleClick" << S{"#5F1;", "#5F0;", "#5F1;", "#5F0;"};
    // Free text is sent as S followed by the text as it stands, then ";": "Hallo #1;" gives
    // "#5SHallo #1;;".
    QTest::newRow("free text") << 2 << "click" << S{"#5SHallo #1;;"};
    QTest::newRow("free number") << 3 << "click" << S{"#5F-0.25;"};
    QTest::newRow("free number: pressing sends nothing yet") << 3 << "press" << S{};
}

void TestPXButton::mouseSends()
{
    QFETCH(int, mode);
    QFETCH(QString, gestures);
    QFETCH(QStringList, frames);
    TPXButton* b = BoundButton("#5", mode);
    b->Model().SetFreeText("Hallo #1;");
    b->Model().SetFreeNumber(-0.25);
    QPushButton* button = b->Button();
    // Inside is the button's centre; outside lies 20 pixels beyond its bottom-right corner.
    const QPoint inside = button->rect().center();
    const QPoint outside(button->width() + 20, button->height() + 20);
    for (const QString& g : gestures.split(' ')) {
        if (g == "click")
            QTest::mouseClick(button, Qt::LeftButton, {}, inside);
        else if (g == "press")
            QTest::mousePress(button, Qt::LeftButton, {}, inside);
        else if (g == "release")
            QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
        else if (g == "releaseOutside") {
            // Moves off first, as a real drag would, then lets go at the outside point.
            QTest::mouseMove(button, outside);
            QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
        } else if (g == "move")
            QTest::mouseMove(button, inside + QPoint(3, 2));
        else if (g == "rightClick")
            QTest::mouseClick(button, Qt::RightButton, {}, inside);
        else if (g == "rightPress")
            QTest::mousePress(button, Qt::RightButton, {}, inside);
        else if (g == "rightRelease")
            QTest::mouseRelease(button, Qt::RightButton, {}, inside);
        else if (g == "doubleClick") {
            // Through the window, as the platform delivers it: press, release,
            // press and double click, release.
            QWidget* window = button->window();
            // The event goes to the window, so the point is mapped from button to window
            // coordinates.
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                               button->mapTo(window, inside));
        } else if (g == "space") {
            // The button gets focus first, then space presses and releases it from the keyboard;
            // in standard mode this sends once, as a click does.
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else
            QFAIL(qPrintable("no gesture " + g));
    }
    QCOMPARE(Port->Sent, frames);
    // The indicator is checked only when something was sent; with no frame it is not asserted.
    if (!frames.isEmpty())
        QCOMPARE(IndicatorColor(*b), Green);
    // Only a press not let go yet holds the signal on.
    QCOMPARE(b->Model().Held(),
             mode == B::ModeOnOff && (gestures == "press" || gestures == "press move"));
}

void TestPXButton::heldSignalEndsInAnyWay_data()
{
    QTest::addColumn<QString>("ending");
    // Four ways a press can end without the left button being let go on the button.
    QTest::newRow("button hidden") << "hide";
    QTest::newRow("sheet hidden") << "hideSheet";
    QTest::newRow("button disabled") << "disable";
    QTest::newRow("mouse grab lost") << "ungrab";
}

// An F1 that went out is followed by an F0 whatever ends the press, so that
// a device is never left on.
void TestPXButton::heldSignalEndsInAnyWay()
{
    QFETCH(QString, ending);
    TPXButton* b = BoundButton("#5", B::ModeOnOff);
    // Without a position, QTest presses at the button's centre.
    QTest::mousePress(b->Button(), Qt::LeftButton);
    QCOMPARE(Port->Sent, QStringList{"#5F1;"});
    if (ending == "hide")
        b->hide();
    else if (ending == "hideSheet")
        Sheet->hide();
    else if (ending == "disable")
        b->setEnabled(false);
    else if (ending == "ungrab") {
        // Sent straight to the push button, as when another widget takes the mouse grab.
        QEvent lost(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(b->Button(), &lost);
    }
    // Exactly one F0 follows the F1, whichever way the press ended.
    QCOMPARE(Port->Sent, (QStringList{"#5F1;", "#5F0;"}));
    QVERIFY(!b->Model().Held());
    // The release that may still come sends nothing more.
    QTest::mouseRelease(b->Button(), Qt::LeftButton);
    QCOMPARE(Port->Sent.size(), 2);
}

void TestPXButton::outcomeShowsOnTheIndicator_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QColor>("indicator");
    // An empty situation keeps the terminal connected; "long" only names the row.
    QTest::newRow("sent") << "#5" << 0 << "" << Green;
    QTest::newRow("not connected") << "#5" << 0 << "disconnected" << Yellow;
    QTest::newRow("not connected, on/off") << "#5" << 1 << "disconnected" << Yellow;
    QTest::newRow("computed output") << "#5+1" << 0 << "" << Red;
    QTest::newRow("computed output, on/off") << "#5+1" << 1 << "" << Red;
    QTest::newRow("free text over a frame") << "#5" << 2 << "long" << Red;
}

void TestPXButton::outcomeShowsOnTheIndicator()
{
    QFETCH(QString, source);
    QFETCH(int, mode);
    QFETCH(QString, situation);
    QFETCH(QColor, indicator);
    TPXButton* b = BoundButton(source, mode);
    if (situation == "disconnected")
        Terminal->Disconnect();
    // Every row gets a 300-character free text, but only mode 2 sends it; there it does not fit a
    // frame and the indicator turns red.
    b->Model().SetFreeText(QString(300, 'x'));
    QTest::mousePress(b->Button(), Qt::LeftButton);
    QTest::mouseRelease(b->Button(), Qt::LeftButton);
    QCOMPARE(IndicatorColor(*b), indicator);
    // One send animation per send attempt: on/off tries on press and again on release, the other
    // modes once.
    QCOMPARE(b->findChildren<TAnim*>().size(), mode == B::ModeOnOff ? 2 : 1);
    // Port->Sent stays empty in every row whose indicator is not green.
    QCOMPARE(Port->Sent.isEmpty(), indicator != Green);
    PlexatoTest::SaveShot(b->grab().toImage(),
                          QStringLiteral("button-indicator-%1.png").arg(QTest::currentDataTag()));
}

void TestPXButton::layout()
{
    auto* b = new TPXButton(Sheet.get());
    // f = 6, W = 100, H = 50.
    QCOMPARE(b->Button()->geometry(), QRect(5, 5, 90, 40));
    // The push button is inset by one less than the frame width on each side: with f = 6 it is 5,
    // giving 100 - 10 = 90; with 2 it is 1, giving 100 - 2 = 98.
    b->Model().SetFrameWidth(2);
    QCOMPARE(b->Button()->geometry(), QRect(1, 1, 98, 48));
    b->Model().SetWidth(160);
    b->Model().SetHeight(30);
    QCOMPARE(b->Button()->geometry(), QRect(1, 1, 158, 28));
    // A frame of 40 insets by 39 on each side: 160 - 78 = 82 wide, and 30 - 78 is negative, so the
    // height becomes 0.
    b->Model().SetFrameWidth(40);
    QCOMPARE(b->Button()->size(), QSize(82, 0));
}

void TestPXButton::rowsFollowTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("textRow");
    QTest::addColumn<bool>("numberRow");
    // Only the free modes show a row, each its own: text for mode 2, number for mode 3.
    QTest::newRow("standard") << 0 << false << false;
    QTest::newRow("on/off") << 1 << false << false;
    QTest::newRow("free text") << 2 << true << false;
    QTest::newRow("free number") << 3 << false << true;
}

// The mode chosen in the panel shows its free value's row; what is typed
// there is what a click sends.
void TestPXButton::rowsFollowTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, textRow);
    QFETCH(bool, numberRow);
    TPanelStage panel;
    // Starts in standard mode, so both free rows begin hidden, whichever mode the row then
    // chooses.
    TPXButton* b = BoundButton("#5", B::ModeStandard);
    // The listing is built on the panel's editor, then shown with this button as the one it edits.
    TEEListing* listing = b->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, b);
    TEEEintrag* text = RowByCaption(*listing, "Ausgabetext (S):");
    TEEEintrag* number = RowByCaption(*listing, "Ausgabewert (F):");
    QVERIFY(text && number);
    QVERIFY(text->isHidden() && number->isHidden());
    // "box" picks the mode in the row's selection control by its number.
    QVERIFY(DriveRow(RowByCaption(*listing, "Modus"), "box", QString::number(mode)));
    QCOMPARE(b->Model().Mode(), mode);
    QCOMPARE(!text->isHidden(), textRow);
    QCOMPARE(!number->isHidden(), numberRow);
    if (textRow) {
        // Clicks into the line edit, types, and commits with Return; "An;#9" is later sent as
        // "#5SAn;#9;".
        QLineEdit* edit = qobject_cast<TEEEZeichenfeld*>(text)->Edit;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "An;#9");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    if (numberRow)
        QVERIFY(DriveRow(number, "edit", "2,5"));
    QTest::mouseClick(b->Button(), Qt::LeftButton);
    QTest::mouseClick(b->Button(), Qt::LeftButton);
    // Indexed by mode; each entry is what two clicks send in that mode.
    const QStringList expected[] = {{"#5F1;", "#5F1;"},
                                    {"#5F1;", "#5F0;", "#5F1;", "#5F0;"},
                                    {"#5SAn;#9;", "#5SAn;#9;"},
                                    {"#5F2.5;", "#5F2.5;"}};
    QCOMPARE(Port->Sent, expected[mode]);
    PlexatoTest::SaveShot(panel.Window.grab().toImage(),
                          QStringLiteral("button-listing-mode%1.png").arg(mode));
}

void TestPXButton::panelEditsTheButton_data()
{
    AddPanelEditColumns();
    // Packs one data row into the columns AddPanelEditColumns declared: the row's caption, the
    // control to work, the text typed, the file key read back, and how that key reads afterwards.
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Los", "denom", "\"Los\"");
    row("show name", "Name", "check", "", "showDenom", "true");
    row("output formula", "Ausgang", "edit", "#9", "source", "\"#9\"");
    row("show formula", "Ausgang", "check", "", "showSource", "true");
    // "edit1" is the first field of the Position row, the x; y stays 0.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    row("height", "Abmaße", "edit2", "80", "size", "x=100 y=80");
    // On/off, mode 1, is stored under the key as doubleNotify.
    row("mode", "Modus", "box", "1", "mode", "doubleNotify");
    // In standard mode the free text row is hidden, so it cannot be worked and the result says so.
    row("free text hidden in standard mode", "Ausgabetext (S):", "edit", "x", "freeText",
        "<row not worked>");
    row("font size", "Schriftart", "size", "13", "font",
        "name=\"default\" size=13 color=$20000000");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXButton::panelEditsTheButton()
{
    // Only the expected reading is fetched here; PanelEditRow is given just the editor and the
    // button.
    QFETCH(QString, expected);
    TPanelStage stage;
    auto* b = new TPXButton(Sheet.get());
    QCOMPARE(PanelEditRow(stage.Editor, *b), expected);
}

PLEXATO_TEST_CLASS(TestPXButton)
#include "tst_uPXButton.moc"
