/*
 * Drives the switch bar widget on a test sheet through real mouse clicks, grabbed pixels, model
 * setters, the property panel and a save and load round trip, and checks the frames it sends, its
 * element faces, its layout and its file keys. Each test builds a fresh stage in init and tears it
 * down in cleanup, so no bar, port traffic or language setting carries over. The file-scope
 * helpers give colour constants, a grey level and the German caption of an element's panel row.
 * Tests reach elements by index through Element, and the model through Model, whose setters
 * relayout the widget at once.
 */
#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXSwitch.h"
#include "instruments/uSwitch.h"
#include "models/uProjectModel.h"
#include "models/uSwitchModel.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

using S = TSwitchModel;

// The indicator colours a click can leave: green after a send, yellow while the terminal is not
// connected, red when the output formula is computed.
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

// Returns an opaque grey, for example Grey(205) is (205, 205, 205); the released face is drawn in
// such greys.
QColor Grey(int level)
{
    return {level, level, level};
}

// Types into a caption row's field and ends with Enter, as a user does.
bool TypeIntoTextRow(TEEEintrag* entry, const QString& typed)
{
    // A row that is not a text field, or is hidden because the element count excludes it, yields
    // false, so the caller's QVERIFY fails instead of typing into nothing.
    auto* row = qobject_cast<TEEEZeichenfeld*>(entry);
    if (!row || !row->isVisible())
        return false;
    QTest::mouseClick(row->Edit, Qt::LeftButton);
    // Ctrl+A selects the current caption first, so the typed text replaces it rather than being
    // appended.
    QTest::keyClick(row->Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(row->Edit, typed);
    QTest::keyClick(row->Edit, Qt::Key_Return);
    return true;
}

// German caption of the panel row for element k, for example "Beschriftung (=3)" for element 3;
// the screenshots test shows the English form "Caption (=3)".
QString CaptionRow(int element)
{
    return QString("Beschriftung (=%1)").arg(element);
}

} // namespace

class TestPXSwitch : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void mouseClicks_data();
    void mouseClicks();
    void outcomeShowsOnTheIndicator_data();
    void outcomeShowsOnTheIndicator();
    void faces_data();
    void faces();
    void releasedGradient();
    void layoutFollowsTheModel();
    void captionLineIsPlainText();
    void fontReachesEveryElement();
    void captionRowsFollowTheCount();
    void panelEdits_data();
    void panelEdits();
    void loadedBarStartsAfresh();
    void screenshots();

private:
    // The bar is parented to the sheet, which takes it into the sheet's model, as defaults checks.
    TPXSwitch* NewSwitch() { return new TPXSwitch(Sheet.get()); }
    // A bar with its formula bound, the table connected.
    TPXSwitch* BoundSwitch(const QString& source);
};

void TestPXSwitch::initTestCase()
{
    // Runs once before the first test, ahead of any source such as "#5+1" being bound.
    InitOperators();
    InitFunctions();
}

void TestPXSwitch::init()
{
    Start(600, 400, true);
    // The ports must be linked to the terminal for clicks to land in Port->Sent; a failed link
    // stops the test here.
    QVERIFY(LinkPortsTo(*Terminal));
}

void TestPXSwitch::cleanup()
{
    // Tears down the stage built in init, so each test starts from an empty sheet.
    Stop();
}

TPXSwitch* TestPXSwitch::BoundSwitch(const QString& source)
{
    return NewBound<TPXSwitch>(source);
}

void TestPXSwitch::defaults()
{
    TPXSwitch* s = NewSwitch();
    QVERIFY(Sheet->Model().Holds(&s->Model()));
    QVERIFY(ViewOf(&s->Model()) == s);
    QCOMPARE(s->Model().FileSet, MainProject().KindSet("PXSwitch"));
    QCOMPARE(s->geometry(), QRect(0, 0, 120, 50));
    // The background is kept as a TColor, compared by its raw value.
    QCOMPARE(s->Frame->BrushColor, TColor(0x00EEEEEE));
    QVERIFY(s->CaptionLabel()->isHidden());
    QCOMPARE(s->Element(0)->Caption(), QString("Aus"));
    QCOMPARE(s->Element(1)->Caption(), QString("Ein"));
    // Element 0 starts pressed, so a fresh bar already has a selection.
    QVERIFY(s->Element(0)->Pressed());
    QCOMPARE(s->Element(0)->Face(), TSwitch::FacePressed);
    QCOMPARE(s->Element(1)->Face(), TSwitch::FaceReleased);
    // Every slot up to MaxSwitches exists as a widget even when hidden; its Tag equals its index
    // and only the first two are visible by default.
    for (int i = 0; i < S::MaxSwitches; ++i) {
        QCOMPARE(s->Element(i)->Tag(), i);
        QCOMPARE(s->Element(i)->isVisible(), i < 2);
    }
    // Index 10 lies past the last slot and gives a null pointer rather than a widget.
    QVERIFY(!s->Element(10));
}

// Real clicks on the elements. `quick` makes the last two clicks a double
// click as the platform delivers it (press, release, double-click press,
// release): the second one counts like the first.
void TestPXSwitch::mouseClicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QStringList>("frames");
    // Whether each of elements 0 to 2 ends up pressed, in both the widget and the model.
    QTest::addColumn<QList<bool>>("faces"); // pressed, elements 0..2
    // An invalid QColor() means the indicator was never coloured because nothing was sent.
    QTest::addColumn<QColor>("indicator");

    QTest::newRow("XOR: the third element")
        << int(S::ModeXor) << QList<int>{2} << false << QStringList{"#5F2;"}
        << QList<bool>{false, false, true} << Green;
    QTest::newRow("XOR: the selected element sends nothing")
        << int(S::ModeXor) << QList<int>{0} << false << QStringList{}
        << QList<bool>{true, false, false} << QColor();
    // The first click moves the selection to element 1 and sends; the second lands on what is now
    // the selected element, which sends nothing, so only one frame appears.
    QTest::newRow("XOR: a quick pair on the selected one sends once")
        << int(S::ModeXor) << QList<int>{1, 1} << true << QStringList{"#5F1;"}
        << QList<bool>{false, true, false} << Green;
    QTest::newRow("switch bar: a quick pair toggles twice")
        << int(S::ModeSwitchBar) << QList<int>{1, 1} << true << QStringList{"#5F11;", "#5F10;"}
        << QList<bool>{true, false, false} << Green;
    // Element 0 is already pressed, so the value goes from 1 to 3 when element 1 goes down and
    // back to 1 when it comes up; the rows are consistent with each element adding 1 << index.
    QTest::newRow("DIP: a quick pair toggles twice")
        << int(S::ModeDip) << QList<int>{1, 1} << true << QStringList{"#5F3;", "#5F1;"}
        << QList<bool>{true, false, false} << Green;
    // Starting from 1, pressing element 2 adds 4 to give 5, then element 1 adds 2 to give 7, so
    // all three end up pressed.
    QTest::newRow("DIP: two elements")
        << int(S::ModeDip) << QList<int>{2, 1} << false << QStringList{"#5F5;", "#5F7;"}
        << QList<bool>{true, true, true} << Green;
    // Releasing the default-pressed element 0 leaves nothing pressed and sends 0.
    QTest::newRow("DIP: release the first")
        << int(S::ModeDip) << QList<int>{0} << false << QStringList{"#5F0;"}
        << QList<bool>{false, false, false} << Green;
}

void TestPXSwitch::mouseClicks()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, clicks);
    QFETCH(bool, quick);
    QFETCH(QStringList, frames);
    QFETCH(QList<bool>, faces);
    QFETCH(QColor, indicator);

    TPXSwitch* s = BoundSwitch("#5");
    // The count is set before the mode so that element 2 exists and is visible when it is clicked.
    s->Model().SetSwitchCount(3);
    s->Model().SetMode(mode);
    for (int n = 0; n < clicks.size(); ++n) {
        TSwitch* element = s->Element(clicks[n]);
        if (quick && n == clicks.size() - 1) {
            // mouseDClick is followed by an explicit release, so the sequence ends with a release
            // as the platform delivers it.
            QTest::mouseDClick(element, Qt::LeftButton);
            QTest::mouseRelease(element, Qt::LeftButton);
        } else {
            QTest::mouseClick(element, Qt::LeftButton);
        }
    }
    QCOMPARE(Port->Sent, frames);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s->Element(i)->Pressed(), faces[i]);
        // The widget face and the model must agree for each element; checking only one would miss
        // a click that updated just one side.
        QCOMPARE(s->Model().Pressed(i), faces[i]);
    }
    QCOMPARE(IndicatorColor(*s), indicator);
}

void TestPXSwitch::outcomeShowsOnTheIndicator_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QColor>("indicator");
    QTest::newRow("not connected") << "#5" << false << Yellow;
    // "#5+1" is not a plain channel, so the click has nowhere to send and the indicator turns red.
    QTest::newRow("computed output formula") << "#5+1" << true << Red;
}

// A click that cannot send shows why, and the element is pressed all the same.
void TestPXSwitch::outcomeShowsOnTheIndicator()
{
    QFETCH(QString, source);
    QFETCH(bool, connected);
    QFETCH(QColor, indicator);
    TPXSwitch* s = BoundSwitch(source);
    // Disconnecting after binding leaves the formula valid but the terminal down, which gives
    // yellow.
    if (!connected)
        Terminal->Disconnect();
    QTest::mouseClick(s->Element(1), Qt::LeftButton);
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(IndicatorColor(*s), indicator);
    // The element is pressed even though nothing was sent, and the previous selection is released.
    QVERIFY(s->Element(1)->Pressed());
    QVERIFY(!s->Element(0)->Pressed());
    // The indicator runs along the top of the whole bar.
    TAnim* anim = s->findChild<TAnim*>();
    QVERIFY(anim);
    // Only the height is checked here; the indicator's position along the top is given by the
    // comment above.
    QCOMPARE(anim->Bar()->height(), TPXSwitch::IndicatorHeight);
}

void TestPXSwitch::faces_data()
{
    QTest::addColumn<bool>("pressed");
    // Negative offsets count from the far edge: element.right() + 1 + x, so -1 is the last column
    // and -2 the one before it.
    QTest::addColumn<QPoint>("at"); // from the top left, or negative from the bottom right
    QTest::addColumn<QColor>("colour");
    QTest::newRow("pressed: outer top left") << true << QPoint(0, 0) << QColor(130, 156, 176);
    QTest::newRow("pressed: inner top left") << true << QPoint(1, 1) << QColor(143, 167, 184);
    QTest::newRow("pressed: fill") << true << QPoint(2, 2) << QColor(135, 179, 250);
    QTest::newRow("pressed: inner bottom right") << true << QPoint(-2, -2) << QColor(199, 219, 235);
    QTest::newRow("pressed: outer bottom right") << true << QPoint(-1, -1) << QColor(226, 237, 245);
    QTest::newRow("released: top left") << false << QPoint(0, 0) << Grey(255);
    QTest::newRow("released: first row") << false << QPoint(2, 1) << Grey(245);
    QTest::newRow("released: last row") << false << QPoint(2, -2) << Grey(205);
    QTest::newRow("released: bottom right") << false << QPoint(-1, -1) << Grey(160);
}

// The pixels of the bar as grabbed: element 0 pressed, element 1 released.
void TestPXSwitch::faces()
{
    QFETCH(bool, pressed);
    QFETCH(QPoint, at);
    TPXSwitch* s = NewSwitch();
    // On a fresh bar element 0 is pressed and element 1 released, so the row's flag picks the
    // element whose face is sampled.
    const QRect element = s->Element(pressed ? 0 : 1)->geometry();
    // QRect::right() is left + width - 1, hence the +1; with left 6 and width 54, right is 59 and
    // x = -1 maps to column 59.
    const int x = at.x() >= 0 ? element.left() + at.x() : element.right() + 1 + at.x();
    const int y = at.y() >= 0 ? element.top() + at.y() : element.bottom() + 1 + at.y();
    // The whole bar is grabbed rather than the element alone, so the coordinates are in bar space.
    QTEST(s->grab().toImage().pixelColor(x, y), "colour");
}

// Element height 38: a band of 14 rows from 245 down to 221, then 22 rows
// from 220 down to 205.
void TestPXSwitch::releasedGradient()
{
    // The default bar is 50 high with a 6 pixel frame on each side, which leaves the 38 pixel
    // element height checked below.
    TPXSwitch* s = NewSwitch();
    TSwitch* element = s->Element(1);
    QCOMPARE(element->height(), 38);
    const QImage face = s->grab().toImage();
    const QPoint origin = element->geometry().topLeft();
    // Column 3 lies inside the face, clear of the two-pixel edge on the left.
    const auto levelAt = [&](int row) {
        return face.pixelColor(origin + QPoint(3, row));
    };
    // Row 0 is the white top edge, so the gradient is read from row 1.
    QCOMPARE(levelAt(1), Grey(245));
    QCOMPARE(levelAt(8), Grey(233)); // 245 − 7·24 div 13
    QCOMPARE(levelAt(14), Grey(221));
    QCOMPARE(levelAt(15), Grey(220));
    QCOMPARE(levelAt(25), Grey(213)); // 220 − 10·15 div 21
    QCOMPARE(levelAt(36), Grey(205));
    // The right edge is the shadow; the rows stop before it.
    QCOMPARE(face.pixelColor(origin + QPoint(element->width() - 1, 10)), Grey(160));
    // Pressing swaps the face at once.
    QTest::mouseClick(element, Qt::LeftButton);
    // The same pixel reads as the pressed fill straight after the click, with no repaint wait.
    QCOMPARE(s->grab().toImage().pixelColor(origin + QPoint(3, 8)), QColor(135, 179, 250));
}

void TestPXSwitch::layoutFollowsTheModel()
{
    TPXSwitch* s = NewSwitch();
    S& m = s->Model();
    m.SetSwitchCount(3);
    // 100 inside across 3 elements is 33 each with 1 left over; the first element takes the extra
    // pixel, so the widths are 34, 33, 33 at x = 6, 40, 73.
    m.SetWidth(112); // 100 inside the frame
    QCOMPARE(s->Element(0)->geometry(), QRect(6, 6, 34, 38));
    QCOMPARE(s->Element(1)->geometry(), QRect(40, 6, 33, 38));
    QCOMPARE(s->Element(2)->geometry(), QRect(73, 6, 33, 38));
    QVERIFY(s->Element(2)->isVisible());
    // Element 3 is beyond the count of 3 and stays hidden.
    QVERIFY(s->Element(3)->isHidden());

    m.SetVertical(true);
    // Vertically the elements stack: 6 + 3 * 38 + 6 = 126 high, and 6 + 34 + 6 = 46 wide.
    QCOMPARE(s->geometry(), QRect(0, 0, 46, 126));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(s->Element(i)->geometry(), QRect(6, 6 + 38 * i, 34, 38));

    // The caption line pushes the elements down and the bar grows by it.
    m.SetShowSource(true);
    // LabelSpace is how much height the caption line adds, taken from the model rather than
    // hard-coded.
    const int line = m.LabelSpace();
    QVERIFY(line > 0);
    QCOMPARE(s->height(), 126 + line);
    QCOMPARE(s->Element(0)->geometry(), QRect(6, 6 + line, 34, 38));
    QVERIFY(s->CaptionLabel()->isVisible());
    QCOMPARE(s->CaptionLabel()->pos(), QPoint(10, 8));

    // With one element left, it takes the whole stack height of 3 * 38 = 114.
    m.SetSwitchCount(1);
    QVERIFY(s->Element(1)->isHidden());
    QCOMPARE(s->Element(0)->height(), 114);
}

void TestPXSwitch::captionLineIsPlainText()
{
    TPXSwitch* s = NewSwitch();
    S& m = s->Model();
    // Markup in the name must not be rendered; it has to appear as literal text.
    m.SetName("<b>Pumpe</b>");
    m.SetSource("#5");
    m.SetShowName(true);
    m.SetShowSource(true);
    // Name and source are joined with "=" in that order.
    QCOMPARE(s->CaptionLabel()->text(), QString("<b>Pumpe</b>=#5"));
    QCOMPARE(s->CaptionLabel()->textFormat(), Qt::PlainText);
    // The line is as high as the label's font needs.
    QCOMPARE(m.CaptionTextHeight(),
             QFontMetrics(s->CaptionLabel()->font()).boundingRect("Qg").height());
    m.SetShowName(false);
    // With the name hidden, the line keeps the leading "=" before the source.
    QCOMPARE(s->CaptionLabel()->text(), QString("=#5"));
    m.SetShowSource(false);
    // With both parts hidden the label itself is hidden, not just left empty.
    QVERIFY(s->CaptionLabel()->isHidden());
}

void TestPXSwitch::fontReachesEveryElement()
{
    TPXSwitch* s = NewSwitch();
    TFontSpec font = s->Model().Font();
    font.Size = 14;
    font.Bold = true;
    // Red sits in the low byte of the stored colour, which is why 0x000000FF compares equal to
    // QColor(255, 0, 0) below.
    font.Color = 0x000000FF; // red
    s->Model().SetFont(font);
    // Every slot takes the font, hidden ones included, so raising the count later shows elements
    // already styled.
    for (int i = 0; i < S::MaxSwitches; ++i) {
        QCOMPARE(s->Element(i)->font().pointSize(), 14);
        QVERIFY(s->Element(i)->font().bold());
        QCOMPARE(s->Element(i)->TextColor(), QColor(255, 0, 0));
    }
    QCOMPARE(FileValue(s->Model(), "font").contains("size=14"), true);
}

// The caption rows follow the count, found by their captions; row (=k)
// edits element k and its file key caption<k>.
void TestPXSwitch::captionRowsFollowTheCount()
{
    TPanelStage panel;
    TPXSwitch* s = NewSwitch();
    // The listing belongs to the panel's editor and is shown for this bar before its rows are
    // searched.
    TEEListing* listing = s->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, s);
    // Rows exist for every slot; the count only decides which are visible.
    for (int i = 0; i < S::MaxSwitches; ++i) {
        TEEEintrag* row = RowByCaption(*listing, CaptionRow(i));
        QVERIFY(row);
        QCOMPARE(row->isVisible(), i < 2);
    }
    QCOMPARE(qobject_cast<TEEEZeichenfeld*>(RowByCaption(*listing, CaptionRow(1)))->Edit->text(),
             QString("Ein"));

    // PanelEdit returns the value saved under switchQty, so "4" means the edit reached the model.
    QCOMPARE(PanelEdit(panel.Editor, *s, "Schaltflächen", "edit", "4", "switchQty"), QString("4"));
    for (int i = 0; i < S::MaxSwitches; ++i)
        QCOMPARE(RowByCaption(*listing, CaptionRow(i))->isVisible(), i < 4);
    // Captions are typed as a user would, so the row's Enter handling is exercised, not just the
    // model setter.
    QVERIFY(TypeIntoTextRow(RowByCaption(*listing, CaptionRow(0)), "Null"));
    QVERIFY(TypeIntoTextRow(RowByCaption(*listing, CaptionRow(3)), "Drei"));
    // Captions are written to the file quoted.
    QCOMPARE(FileValue(s->Model(), "caption0"), QString("\"Null\""));
    QCOMPARE(FileValue(s->Model(), "caption3"), QString("\"Drei\""));
    QCOMPARE(s->Element(0)->Caption(), QString("Null"));
    QCOMPARE(s->Element(3)->Caption(), QString("Drei"));
    QVERIFY(s->Element(3)->isVisible());

    // Fewer elements: the rows go, and so do the file keys.
    QCOMPARE(PanelEdit(panel.Editor, *s, "Schaltflächen", "edit", "1", "switchQty"), QString("1"));
    QVERIFY(RowByCaption(*listing, CaptionRow(0))->isVisible());
    QVERIFY(RowByCaption(*listing, CaptionRow(1))->isHidden());
    // A real save of the sheet, so the check is on the keys actually written rather than on the
    // model's state.
    TSheetFile file(*Sheet);
    QVERIFY(file.Save());
    QVERIFY(file.Keys.contains("caption0"));
    QVERIFY(!file.Keys.contains("caption1"));
    QVERIFY(s->Element(1)->isHidden());
}

void TestPXSwitch::panelEdits_data()
{
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        // Each row: panel caption, control kind, text typed, file key and the value expected under
        // that key.
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Pumpe", "denom", "\"Pumpe\"");
    row("show name", "Name", "check", "", "showDenom", "true");
    row("output formula", "Ausgang", "edit", "#9", "source", "\"#9\"");
    row("show formula", "Ausgang", "check", "", "showSource", "true");
    // Combo box rows take an item index; index 1 of the orientation box saves as vert, and for the
    // mode box 1 gives switchbar and 2 gives dipSwitch.
    row("orientation", "Ausrichtung", "box", "1", "orientation", "vert");
    row("mode switch bar", "Modus", "box", "1", "mode", "switchbar");
    row("mode DIP", "Modus", "box", "2", "mode", "dipSwitch");
    // edit1 drives the first of a pair of fields, so only x changes and y keeps its 0.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    row("width", "Abmaße", "edit1", "200", "size", "x=200 y=50");
    // The count is capped: 12 typed saves as 10, matching the ten element slots.
    row("count", "Schaltflächen", "edit", "12", "switchQty", "10");
    row("font size", "Schriftart", "size", "13", "font",
        "name=\"default\" size=13 color=$20000000");
    // Typed colours are widened to eight hex digits when saved, $FFFFC0 becoming $00FFFFC0.
    row("background", "Hintergrundfarbe", "edit", "$FFFFC0", "bckGndColor", "$00FFFFC0");
    row("frame colour", "Rahmenfarbe", "edit", "$008000", "frameColor", "$00008000");
    row("frame width", "Rahmenbreite", "edit", "4", "framewidth", "4");
}

void TestPXSwitch::panelEdits()
{
    TPanelStage panel;
    TPXSwitch* s = NewSwitch();
    // QTEST compares the saved value with the row's "expected" column.
    QTEST(PanelEditRow(panel.Editor, *s), "expected");
}

// A loaded bar shows what was saved, with element 0 pressed whatever was
// pressed when it was saved.
void TestPXSwitch::loadedBarStartsAfresh()
{
    TProjectModel& project = MainProject();
    TPXSwitch* s = NewSwitch();
    S& m = s->Model();
    // In switch-bar mode each click toggles its own element, so clicking 0 releases it and
    // clicking 2 presses it.
    m.SetMode(S::ModeSwitchBar);
    m.SetSwitchCount(3);
    m.SetCaption(2, "Auto");
    m.SetName("Pumpe");
    m.SetShowName(true);
    QTest::mouseClick(s->Element(0), Qt::LeftButton);
    QTest::mouseClick(s->Element(2), Qt::LeftButton);
    QVERIFY(!s->Element(0)->Pressed());
    const QRect bounds = s->geometry();

    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(project.SaveToDevice(file));
    file.close();
    // The sheet is emptied so that the only instrument after loading is the one read from the
    // buffer.
    Sheet->ClearInstruments();
    // Set before loading so that the loaded bar goes onto the existing first sheet.
    project.FirstSheetFresh = true;
    QVERIFY(file.open(QIODevice::ReadOnly));
    project.LoadFromDevice(file);

    // Exactly one instrument after loading shows that the bar was not duplicated.
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* copy = dynamic_cast<TPXSwitch*>(Sheet->Instruments().front());
    QVERIFY(copy);
    QCOMPARE(copy->geometry(), bounds);
    QCOMPARE(copy->CaptionLabel()->text(), QString("Pumpe"));
    QCOMPARE(copy->Element(2)->Caption(), QString("Auto"));
    QVERIFY(copy->Element(2)->isVisible());
    // The pressed state is not restored from the file: element 0 is pressed again and element 2 is
    // released, even though the save happened with 0 up and 2 down.
    QVERIFY(copy->Element(0)->Pressed());
    QVERIFY(!copy->Element(2)->Pressed());
    QCOMPARE(copy->Model().Selected(), 0);
}

void TestPXSwitch::screenshots()
{
    // The images are written to a fixed temporary directory, which is created if absent.
    const QString dir = "/tmp/shots-switch";
    QVERIFY(QDir().mkpath(dir));
    TPXSwitch* s = BoundSwitch("#5");
    S& m = s->Model();
    m.SetName("Pumpe");
    m.SetShowName(true);
    m.SetShowSource(true);
    m.SetSwitchCount(4);
    m.SetCaption(2, "Auto");
    m.SetCaption(3, "Hand");
    m.SetWidth(260);
    QVERIFY(s->grab().save(dir + "/switch_xor.png"));
    QTest::mouseClick(s->Element(2), Qt::LeftButton);
    // In the default XOR mode, clicking element 2 sends its index.
    QCOMPARE(Port->Sent, QStringList{"#5F2;"});
    QVERIFY(s->grab().save(dir + "/switch_xor_clicked.png"));
    m.SetMode(S::ModeDip);
    m.SetVertical(true);
    QTest::mouseClick(s->Element(3), Qt::LeftButton);
    QVERIFY(s->grab().save(dir + "/switch_dip_vertical.png"));
    {
        TPanelStage panel;
        panel.Editor.ShowListing(s->GetListing(panel.Editor), s);
        QVERIFY(panel.Window.grab().save(dir + "/switch_panel.png"));
    }
    // The same listing built in English.
    TLangTexts::SetCurrent(TLangCode::En);
    {
        TPanelStage panel;
        TEEListing* listing = s->GetListing(panel.Editor);
        panel.Editor.ShowListing(listing, s);
        QVERIFY(RowByCaption(*listing, "Caption (=3)"));
        QVERIFY(panel.Window.grab().save(dir + "/switch_panel_en.png"));
    }
    // German is restored because the other tests look rows up by their German captions.
    TLangTexts::SetCurrent(TLangCode::De);
}

PLEXATO_TEST_CLASS(TestPXSwitch)
#include "tst_uPXSwitch.moc"
