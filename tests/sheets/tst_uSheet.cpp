// The run window and its sheets: the sheet widgets follow the main project's
// sheets, "PXSHEET" blocks fill and add sheets, the project's save walk keeps
// the stacking order, background settings, reset, switching, the context
// menus and the keys the run window sees first.
#include "TestMain.h"

#include "instruments/uPXControls.h"
#include "instruments/uPXNumericDisp.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// A small instrument model of 50 x 30.
class TTestModel : public TPXModel
{
public:
    TTestModel()
    {
        SetWidth(50);
        SetHeight(30);
    }
};

class TTestInstrument : public TPXElement
{
public:
    // Builds a minimal instrument on the given sheet from a 50 x 30 TTestModel, sets its model
    // name and calls Start, all in the constructor. The tests use it where an instrument only has
    // to exist on a sheet and is never saved or read back.
    explicit TTestInstrument(TSheet* sheet, const QString& name = {})
        : TPXElement(sheet, std::make_unique<TTestModel>())
    {
        TPXElement::Model().SetName(name);
        Start();
    }
};

// Counts what edit mode would be told about an instrument's picture.
struct TTestEditFrame : TEditFrame
{
    // Points to a list the test owns; the frame only appends to it. FollowBounds logs nothing, so
    // stackingOrder can compare the log exactly against raise and lower entries.
    QStringList* Log;
    QString Name;
    TTestEditFrame(QStringList* log, QString name) : Log(log), Name(std::move(name)) {}
    void FollowBounds() override {}
    // Each entry is "raise" or "lower" plus the instrument name, e.g. "lower c", so one log shows
    // both the order and which instrument was moved.
    void RaiseImage() override { *Log << "raise " + Name; }
    void LowerImage() override { *Log << "lower " + Name; }
};

// A real instrument kind, for everything that is saved and read back.
TPXNumericDisp* NewDisplay(TSheet* sheet, const QString& name)
{
    // The model name is what the saved text writes as the "denom" entry and what Name() returns
    // after loading, so stackingOrder and threeSheetSetsAfterReset can find each display by it.
    auto* d = new TPXNumericDisp(sheet);
    d->Model().SetName(name);
    return d;
}

// Keeps the list's order, so a QCOMPARE against a QStringList checks the order of the instruments
// as well as which ones are there.
QStringList Names(const std::vector<TPXElement*>& list)
{
    QStringList names;
    for (const TPXElement* e : list)
        names << e->Name();
    return names;
}

// Walks SheetList() front to back, so the result follows the tab order and shows moves and
// deletes.
QStringList Captions()
{
    QStringList captions;
    for (const TSheet* sheet : SheetList())
        captions << sheet->Caption();
    return captions;
}

// The instrument widgets of a sheet in the order the window system stacks
// them, bottom-most first; "layer" for the edit layer.
QStringList Stacking(const TSheet& sheet)
{
    // Qt keeps a widget's children in stacking order, and raise or lower moves a child to the end
    // or the front of that list. Walking children() therefore gives the order on screen. Children
    // that are neither instruments nor the edit layer, such as other helper widgets, are skipped.
    QStringList names;
    for (QObject* o : sheet.children())
        if (auto* e = dynamic_cast<TPXElement*>(o))
            names << e->Name();
        else if (o == sheet.EditLayer)
            names << "layer";
    return names;
}

QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    // Separators come out as "-", so a text's position in the list equals the action index
    // MenuItem takes. In the instrument menu that gives 0 to front, 1 to back, 3 copy, 4 paste and
    // 6 delete.
    for (const QAction* a : menu.actions())
        texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

QAction* MenuItem(const QMenu& menu, int index)
{
    // The index counts separators too, as MenuTexts shows. at() is not range-checked here, so a
    // wrong index stops the test instead of returning null.
    return menu.actions().at(index);
}

// A sheet setting as the project file writes it, by file key.
QString SheetFileValue(TSheetModel& sheet, const QString& key)
{
    // Looks the key up in the project's sheet setting set and has that entry render its value for
    // the given sheet, so the test compares the exact text a saved file would hold. The two
    // bracketed fallbacks can never equal a real value, so a missing set or key fails the compare
    // and shows which one it was.
    const TFLSet* set = MainProject().SheetSet();
    if (!set)
        return "<no sheet set>";
    for (const auto& entry : set->Entries())
        if (QString::fromStdString(entry->Key) == key)
            return QString::fromStdString(entry->GetValueText(&sheet));
    return "<" + key + ">";
}

// The saved text from the first sheet block on; the general settings and
// ports before it are not this test's concern.
QByteArray FromFirstSheet(const QByteArray& text)
{
    // Searching with the newline matches only a line that is exactly PXSHEET. With no sheet block
    // the result is empty, so the compare fails instead of matching general settings. mid keeps
    // everything to the end, so anything written after the sheet blocks is compared too.
    const qsizetype at = text.indexOf("PXSHEET\n");
    return at < 0 ? QByteArray() : text.mid(at);
}

} // namespace

// init builds a fresh run window in an 800 x 600 work area before each test, and cleanup destroys
// it afterwards. cleanup also checks that the global sheet list is empty and that the project is
// back to one fresh, empty sheet. Every test can therefore assume that same starting state.
class TestSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUp();
    void sheetsFollowTheWindow();
    void runLookScrollsWhatReachesPast_data();
    void runLookScrollsWhatReachesPast();
    void coreMadeSheetsAndInstrumentsGetWidgets();
    void threeSheetSetsAfterReset();
    void loadShowsTheSheetItFills();
    void sheetSetValues();
    void backgroundLimits_data();
    void backgroundLimits();
    void projectReset();
    void addChangeMoveDelete();
    void stackingOrder_data();
    void stackingOrder();
    void contextMenus();
    void copyPasteDelete();
    void pasteLandsOnTheCurrentSheet();
    void keys_data();
    void keys();

private:
    QByteArray Save();
    void Load(QByteArray text);

    // Owns the run window through Qt parenting; Run only points into it and is cleared when
    // WorkArea is reset.
    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
};

void TestSheets::initTestCase()
{
    // Instruments read from a file get their widgets as in the program.
    TPXNumericDisp::Register();
}

void TestSheets::init()
{
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    // The run window is made as a child of the work area. startUp expects it to fill the whole 800
    // x 600 area and to have made one sheet for the project's first sheet model.
    Run = new TRunSheet(WorkArea.get());
    WorkArea->show();
}

void TestSheets::cleanup()
{
    WorkArea.reset(); // takes the run window and its sheets
    Run = nullptr;
    // MakeEditLayer is shared by all sheets. Clearing it keeps the layer factory set in
    // stackingOrder from giving later tests an edit layer.
    TSheet::MakeEditLayer = nullptr;
    // Destroying the run window must also empty the global sheet list. Otherwise the next init
    // would find sheets left over from this test.
    QVERIFY(SheetList().empty());
    // The project is left as a new one for the next test.
    QCOMPARE(MainProject().Sheets().size(), size_t(1));
    QVERIFY(MainProject().Sheets().front()->Instruments().empty());
    QVERIFY(MainProject().FirstSheetFresh);
}

QByteArray TestSheets::Save()
{
    // Saves to an in-memory buffer. If SaveToDevice reports failure the result is empty, so later
    // index or text checks fail instead of reading a partial file.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!MainProject().SaveToDevice(file))
        return {};
    return file.data();
}

void TestSheets::Load(QByteArray text)
{
    // The text is taken by value because QBuffer needs a non-const QByteArray to read from. The
    // load result is not checked; each test inspects the sheets afterwards.
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
}

void TestSheets::startUp()
{
    // Instance() is the run window made in init, so the tests may reach it either through Run or
    // through the global accessor.
    QCOMPARE(TRunSheet::Instance(), Run);
    QCOMPARE(Run->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(SheetList().size(), size_t(1));
    TSheet* first = SheetList().front();
    QCOMPARE(&first->Model(), MainProject().Sheets().front().get());
    QCOMPARE(CurrentSheet(), first);
    QCOMPARE(MainProject().CurrentSheet(), &first->Model());
    QVERIFY(first->isVisibleTo(Run));
    // The sheet is 21 pixels shorter than the window: 600 - 21 = 579. sheetsFollowTheWindow shows
    // where those pixels go: with a 480-high window the tab bar sits at y 459 and is 20 high.
    QCOMPARE(first->geometry(), QRect(0, 0, 800, 579));
    QVERIFY(MainProject().FirstSheetFresh);
    QCOMPARE(first->Caption(), QString("Blatt 1"));
}

void TestSheets::sheetsFollowTheWindow()
{
    auto* tabBar = new QWidget;
    // The run window takes the tab bar as its child and places it below the sheets. This is
    // checked after the resize.
    Run->SetTabBar(tabBar);
    // An added sheet does not become current, so it stays hidden while the first sheet is shown.
    TSheet* second = Run->AddSheet();
    // After the resize every sheet, hidden or not, is 640 x 459 (480 - 21), and the tab bar spans
    // the full 640 width at y 459.
    WorkArea->resize(640, 480);
    QCOMPARE(Run->geometry(), QRect(0, 0, 640, 480));
    for (TSheet* sheet : SheetList())
        QCOMPARE(sheet->geometry(), QRect(0, 0, 640, 459));
    QCOMPARE(tabBar->geometry(), QRect(0, 459, 640, 20));
    QCOMPARE(tabBar->parentWidget(), static_cast<QWidget*>(Run));
    QVERIFY(!second->isVisibleTo(Run)); // created hidden
}

// The sheet area is 800 x 579. In the run look the instruments that reach
// past it can be scrolled to; the edit look never scrolls.
void TestSheets::runLookScrollsWhatReachesPast_data()
{
    // Each row gives the instrument's rectangle in sheet coordinates and which scroll bars the run
    // look should show. For example, "inside" ends at right() 799 and bottom() 578, exactly the
    // last pixel of the 800 x 579 area, so no bar appears.
    QTest::addColumn<QRect>("instrument");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("inside") << QRect(700, 500, 100, 79) << false << false;
    QTest::newRow("below") << QRect(10, 560, 100, 200) << false << true;
    QTest::newRow("right") << QRect(760, 10, 300, 50) << true << false;
    QTest::newRow("both") << QRect(900, 700, 50, 50) << true << true;
    // A vertical bar takes room from the width, which then needs a bar too.
    QTest::newRow("below, nearly as wide") << QRect(0, 560, 795, 100) << true << true;
}

void TestSheets::runLookScrollsWhatReachesPast()
{
    QFETCH(QRect, instrument);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    TSheet* sheet = CurrentSheet();
    TPXNumericDisp* e = NewDisplay(sheet, "far");
    // The position and size are set on the model, and the widget geometry read later through mapTo
    // must follow it.
    e->Model().SetLeft(instrument.left());
    e->Model().SetTop(instrument.top());
    e->Model().SetWidth(instrument.width());
    e->Model().SetHeight(instrument.height());

    // In the edit look neither bar shows and the sheet keeps its plain 800 x 579 bounds, even with
    // the instrument lying outside.
    Run->SetEditLook(true);
    QVERIFY(!Run->HorizontalScrollBar()->isVisibleTo(Run));
    QVERIFY(!Run->VerticalScrollBar()->isVisibleTo(Run));
    QCOMPARE(sheet->geometry(), QRect(0, 0, 800, 579));

    Run->SetEditLook(false);
    QCOMPARE(Run->HorizontalScrollBar()->isVisibleTo(Run), horizontal);
    QCOMPARE(Run->VerticalScrollBar()->isVisibleTo(Run), vertical);
    // Scrolled to the end, the instrument's far corner is inside the view.
    QScrollBar* h = Run->HorizontalScrollBar();
    QScrollBar* v = Run->VerticalScrollBar();
    // Both bars are pushed to their maximum; a hidden bar presumably has nothing to scroll, and
    // the expected corner below assumes it has not moved.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    // The visible area shrinks by the width of any shown vertical bar and the height of any shown
    // horizontal bar. In the "below" row, only the vertical bar shows, so viewW is 800 minus its
    // width and viewH stays 579.
    const int viewW = 800 - (vertical ? v->width() : 0);
    const int viewH = 579 - (horizontal ? h->height() : 0);
    // The bottom-right pixel of the instrument, in run window coordinates. In the "both" row it
    // lies at 949,749 on the sheet and must land at viewW - 1, viewH - 1 once both bars are at
    // their end.
    const QPoint farCorner = e->mapTo(Run, QPoint(e->width() - 1, e->height() - 1));
    QVERIFY2(farCorner.x() < viewW && farCorner.y() < viewH,
             qPrintable(QString("%1,%2").arg(farCorner.x()).arg(farCorner.y())));
    // ... at the view's edge where it scrolled, where it stands otherwise.
    QCOMPARE(farCorner, QPoint(horizontal ? viewW - 1 : instrument.right(),
                               vertical ? viewH - 1 : instrument.bottom()));
    // The wheel over the sheet scrolls it back.
    if (vertical) {
        // The wheel is sent to the sheet, not to the run window, and the vertical bar must still
        // move. A delta of 120 * 40 is forty upward notches, far more than any maximum here, so
        // the value stops at 0.
        QWheelEvent wheel(QPointF(5, 5), sheet->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120 * 40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(sheet, &wheel);
        QCOMPARE(v->value(), 0);
    }

    // Back in the edit look the sheet lies unscrolled again.
    Run->SetEditLook(true);
    // After the switch back the sheet lies at the origin again, so scrolling done in the run look
    // does not carry over to editing.
    QCOMPARE(sheet->geometry(), QRect(0, 0, 800, 579));
    QVERIFY(!h->isVisibleTo(Run));
    QVERIFY(!v->isVisibleTo(Run));
}

void TestSheets::coreMadeSheetsAndInstrumentsGetWidgets()
{
    // A sheet the project adds gets its widget in the run window, hidden,
    // with the sheet bounds.
    TSheetModel& added = MainProject().AddSheet();
    // The QPointer turns null when the widget is destroyed, which lets the end of the test check
    // that DeleteSheet removed it.
    QPointer<TSheet> view = SheetView(&added);
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), static_cast<QWidget*>(Run));
    // The new sheet's widget is appended after the existing one, matching the project's order.
    QCOMPARE(SheetList(), (std::vector<TSheet*>{SheetList().front(), view.data()}));
    QCOMPARE(view->geometry(), QRect(0, 0, 800, 579));
    QVERIFY(!view->isVisibleTo(Run));
    QCOMPARE(view->Caption(), QString("Blatt 2"));

    // An instrument the project makes gets the widget of its kind on the
    // current sheet.
    TPXModel* made = MainProject().NewInstrument("PXNumericDisp");
    QVERIFY(made);
    QPointer<TPXElement> widget = ViewOf(made);
    QVERIFY(dynamic_cast<TPXNumericDisp*>(widget.data()));
    QCOMPARE(widget->parentWidget(), static_cast<QWidget*>(CurrentSheet()));
    QCOMPARE(CurrentSheet()->Instruments(), std::vector<TPXElement*>{widget.data()});
    QCOMPARE(SheetOf(widget), CurrentSheet());

    // The model that goes takes its widget along, and the other way round.
    CurrentSheet()->Model().Remove(made);
    QVERIFY(widget.isNull());
    delete NewDisplay(CurrentSheet(), "gone");
    QVERIFY(CurrentSheet()->Model().Instruments().empty());

    // A sheet the project deletes takes its widget along.
    MainProject().DeleteSheet(1);
    QVERIFY(view.isNull());
    QCOMPARE(SheetList().size(), size_t(1));
}

void TestSheets::threeSheetSetsAfterReset()
{
    TSheet* first = SheetList().front();
    // A second sheet and an instrument on the first one are made, so the reset must remove both
    // before the load.
    QPointer<TPXElement> old = new TTestInstrument(first, "old");
    Run->AddSheet();
    Run->ResetSheets();
    QVERIFY(old.isNull());

    // The first block fills the sheet that survived the reset, and each later block adds a sheet.
    // Each PXNUMERICDISP joins the sheet read just before it. Only "Tank" sets bckColor, so
    // "Pumps" must keep the default run colour.
    Load("PXSHEET\n"
         "name \"Tank\"\n"
         "bckColor $00FFFFFF\n"
         "PXNUMERICDISP\n"
         "denom \"Level\"\n"
         "PXSHEET\n"
         "name \"Pumps\"\n"
         "PXNUMERICDISP\n"
         "denom \"P1\"\n"
         "PXNUMERICDISP\n"
         "denom \"P2\"\n"
         "PXSHEET\n"
         "name \"Valves\"\n");

    QCOMPARE(SheetList().size(), size_t(3));
    QCOMPARE(SheetList().front(), first); // the first set filled the sheet that was there
    QCOMPARE(first->Model().RunColor(), TColor(0x00FFFFFF));
    QCOMPARE(SheetList()[1]->Model().RunColor(), DefaultSheetRunColor);
    QCOMPARE(Captions(), (QStringList{"Tank", "Pumps", "Valves"}));
    // Each instrument joined the sheet read before it, widget and model.
    QCOMPARE(Names(first->Instruments()), QStringList{"Level"});
    QCOMPARE(Names(SheetList()[1]->Instruments()), (QStringList{"P1", "P2"}));
    QVERIFY(SheetList()[2]->Instruments().empty());
    for (TSheet* sheet : SheetList())
        for (TPXElement* e : sheet->Instruments()) {
            QCOMPARE(e->parentWidget(), static_cast<QWidget*>(sheet));
            QCOMPARE(MainProject().SheetOf(&e->Model()), &sheet->Model());
        }
    QCOMPARE(CurrentSheet(), SheetList()[2]);
    // Loading marks the first sheet as no longer fresh, unlike a reset, which sets the flag again.
    QVERIFY(!MainProject().FirstSheetFresh);
}

void TestSheets::loadShowsTheSheetItFills()
{
    Load("PXSHEET\n"
         "name \"Tank\"\n"
         "PXSHEET\n"
         "name \"Pumps\"\n"
         "PXSHEET\n"
         "name \"Valves\"\n");
    QCOMPARE(Captions(), (QStringList{"Tank", "Pumps", "Valves"}));
    // The last sheet read is the current one, and the only one shown.
    QCOMPARE(CurrentSheet(), SheetList()[2]);
    QVERIFY(!SheetList()[0]->isVisibleTo(Run));
    QVERIFY(!SheetList()[1]->isVisibleTo(Run));
    QVERIFY(SheetList()[2]->isVisibleTo(Run));
}

void TestSheets::sheetSetValues()
{
    TSheet* view = SheetList().front();
    TSheetModel& sheet = view->Model();
    // Every sheet setting is set to a value other than its default, so the saved block writes
    // every key.
    view->SetCaption("Tank");
    sheet.SetPicFile("pics/tank.png");
    // Mode 3 is written as "orig" in the expected text, and the reset below brings the mode back
    // to 1.
    sheet.SetPicMode(3);
    sheet.SetPicWidth(1024);
    sheet.SetPicHeight(768);
    sheet.SetRunColor(0x00112233);
    // The text expected after saving shows this value written as $8000000F; backgroundLimits reads
    // the same value back unchanged as "system edit colour".
    sheet.SetEditColor(0x8000000F);
    const QByteArray text = Save();
    QCOMPARE(FromFirstSheet(text), QByteArray("PXSHEET\n"
                                              "name \"Tank\"\n"
                                              "picFile \"pics/tank.png\"\n"
                                              "picMode orig\n"
                                              "picWidth 1024\n"
                                              "picHeight 768\n"
                                              "bckColor $00112233\n"
                                              "editColor $8000000F\n"));

    // The reset brings every setting of the kept sheet back to its default, so the values after
    // the load can only come from the file.
    Run->ResetSheets();
    QCOMPARE(sheet.RunColor(), DefaultSheetRunColor);
    QCOMPARE(sheet.EditColor(), DefaultSheetEditColor);
    QCOMPARE(sheet.PicMode(), 1);
    QCOMPARE(sheet.PicFile(), QString());
    QCOMPARE(view->Caption(), QString("Blatt 1"));
    // The test does not assume the reset width. It records it, because the load below gives an
    // out-of-range width that must leave it unchanged.
    const int32_t resetWidth = sheet.PicWidth();
    // A copy is edited because replace works in place and the saved text is const. Two things are
    // changed: picWidth 9500 is over the limit, and FIXHEIGHT is in other letters and must still
    // be read as mode 2.
    Load(QByteArray(text)
             .replace("picWidth 1024", "picWidth 9500")
             .replace("picMode orig", "picMode FIXHEIGHT"));
    // The single block fills the existing sheet, so view and sheet still refer to the loaded
    // sheet.
    QCOMPARE(SheetList().size(), size_t(1));
    QCOMPARE(view->Caption(), QString("Tank"));
    QCOMPARE(sheet.PicFile(), QString("pics/tank.png"));
    QCOMPARE(sheet.PicMode(), 2);
    QCOMPARE(sheet.PicWidth(), resetWidth); // above 9000: ignored
    QCOMPARE(sheet.PicHeight(), 768);
    QCOMPARE(sheet.RunColor(), TColor(0x00112233));
    QCOMPARE(sheet.EditColor(), TColor(0x8000000F));
}

void TestSheets::backgroundLimits_data()
{
    // Each row gives a file key, the text loaded for it, and the text the setting must render
    // afterwards. A rejected value must show the value set before the load.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The sheet starts at picWidth 640, picHeight 480, picMode fixWidth.
    QTest::newRow("width at the limit") << "picWidth"
                                        << "9000"
                                        << "9000";
    QTest::newRow("width above the limit") << "picWidth"
                                           << "9001"
                                           << "640";
    QTest::newRow("height 0") << "picHeight"
                              << "0"
                              << "0";
    QTest::newRow("height above the limit") << "picHeight"
                                            << "9500"
                                            << "480";
    QTest::newRow("mode stretch") << "picMode"
                                  << "stretch"
                                  << "stretch";
    QTest::newRow("mode in other letters") << "picMode"
                                           << "FIXHEIGHT"
                                           << "fixHeight";
    QTest::newRow("unknown mode") << "picMode"
                                  << "sideways"
                                  << "fixWidth";
    QTest::newRow("run colour") << "bckColor"
                                << "$00ABCDEF"
                                << "$00ABCDEF";
    QTest::newRow("system edit colour") << "editColor"
                                        << "$8000000F"
                                        << "$8000000F";
}

void TestSheets::backgroundLimits()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // The starting values are set here so that a rejected value shows 640, 480 or fixWidth. This
    // is the same mode 1 the reset uses.
    TSheetModel& sheet = SheetList().front()->Model();
    sheet.SetPicWidth(640);
    sheet.SetPicHeight(480);
    sheet.SetPicMode(1);
    // For example this builds "PXSHEET\npicWidth 9001\n". The block fills the existing sheet, so
    // the reference taken above stays valid.
    Load(QString("PXSHEET\n%1 %2\n").arg(key, value).toUtf8());
    QCOMPARE(SheetList().size(), size_t(1));
    QCOMPARE(SheetFileValue(sheet, key), expected);
}

void TestSheets::projectReset()
{
    int resets = 0;
    QList<TColor> tabColours;
    // These hooks stand in for the tab bar. They count resets and record every colour the tab bar
    // is given.
    Run->Hooks.ResetTabs = [&] {
        ++resets;
    };
    Run->Hooks.ColorTabBar = [&](TColor c) {
        tabColours << c;
    };
    TSheet* first = SheetList().front();
    first->Model().SetRunColor(0);
    first->Model().SetPicMode(0);
    first->SetCaption("Tank");
    QPointer<TPXElement> a = new TTestInstrument(first, "a");
    QPointer<TSheet> second = Run->AddSheet();
    QPointer<TPXElement> b = new TTestInstrument(second, "b");
    // The second sheet is made current, so the reset must make the first sheet current and shown
    // again.
    Run->SheetChange(1);
    // The flag is cleared by hand, so the check below proves the reset sets it again.
    MainProject().FirstSheetFresh = false;

    Run->ResetSheets();
    QCOMPARE(SheetList(), std::vector<TSheet*>{first});
    QVERIFY(second.isNull());
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(first->Instruments().empty());
    QVERIFY(first->Model().Instruments().empty());
    QCOMPARE(CurrentSheet(), first);
    QVERIFY(first->isVisibleTo(Run));
    QCOMPARE(first->Model().RunColor(), DefaultSheetRunColor);
    QCOMPARE(first->Model().PicMode(), 1);
    QCOMPARE(first->Caption(), QString("Blatt 1"));
    QVERIFY(MainProject().FirstSheetFresh);
    QCOMPARE(resets, 1);
    // The last colour is checked because the earlier SheetChange also coloured the tab bar. After
    // the reset it carries the edit colour, not the run colour.
    QCOMPARE(tabColours.last(), DefaultSheetEditColor);
}

void TestSheets::addChangeMoveDelete()
{
    QStringList calls;
    // Each hook appends to one list, so the order in which SheetChange calls them can be checked.
    Run->Hooks.ClosePropertyPanel = [&] {
        calls << "close panel";
    };
    Run->Hooks.ClearSelection = [&] {
        calls << "clear selection";
    };
    Run->Hooks.RefreshEditImages = [&](TSheet& s) {
        calls << "images " + s.Caption();
    };
    Run->Hooks.ColorTabBar = [&](TColor c) {
        calls << QString::number(c, 16);
    };
    TSheet* s0 = SheetList().front();
    TSheet* s1 = Run->AddSheet();
    TSheet* s2 = Run->AddSheet();
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s0, s1, s2}));
    QCOMPARE(Captions(), (QStringList{"Blatt 1", "Blatt 2", "Blatt 3"}));
    // The tab bar is coloured with the run colour of the sheet switched to.
    // QString::number(0x00ABCDEF, 16) gives "abcdef", the last entry expected below.
    s2->Model().SetRunColor(0x00ABCDEF);

    Run->SheetChange(2);
    QCOMPARE(CurrentSheet(), s2);
    QCOMPARE(MainProject().CurrentSheet(), &s2->Model());
    QVERIFY(s2->isVisibleTo(Run));
    QVERIFY(!s0->isVisibleTo(Run));
    // On a switch, the property panel is closed and the selection cleared first. The new sheet's
    // edit images are then refreshed, and the tab bar is coloured last.
    QCOMPARE(calls, (QStringList{"close panel", "clear selection", "images Blatt 3", "abcdef"}));
    // An index past the last sheet is ignored and calls nothing that changes the current sheet.
    Run->SheetChange(7); // no such tab
    QCOMPARE(CurrentSheet(), s2);

    // The sheet at index 2 moves to the front: s0, s1, s2 becomes s2, s0, s1.
    MoveSheet(2, 0);
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s0, s1}));
    QCOMPARE(SheetIndex(s2), 0);
    // With three sheets, 3 is no valid position, so the order stays the same.
    MoveSheet(0, 3); // out of range: nothing
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s0, s1}));

    QPointer<TPXElement> onS0 = new TTestInstrument(s0, "x");
    QPointer<TSheet> guard = s0;
    // After the move, index 1 is s0, so it is deleted together with its instrument. The project's
    // sheet models drop to two as well.
    DeleteSheet(1);
    QVERIFY(guard.isNull());
    QVERIFY(onS0.isNull());
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s1}));
    QCOMPARE(MainProject().Sheets().size(), size_t(2));
}

void TestSheets::stackingOrder_data()
{
    QTest::addColumn<bool>("withEditLayer");
    QTest::newRow("plain") << false;
    QTest::newRow("with edit layer") << true;
}

void TestSheets::stackingOrder()
{
    QFETCH(bool, withEditLayer);
    // The layer factory has to be set before sheets are made. The test then works on the added
    // sheet, which is made while the factory is set.
    if (withEditLayer) {
        TSheet::MakeEditLayer = [](TSheet& s) {
            return new QWidget(&s);
        };
        Run->ResetSheets(); // a sheet made now gets its layer
        Run->AddSheet();
        Run->SheetChange(1);
    }
    TSheet* sheet = CurrentSheet();
    QCOMPARE(sheet->EditLayer != nullptr, withEditLayer);
    QStringList log;
    std::vector<TPXElement*> made;
    for (const char* name : {"a", "b", "c"}) {
        TPXElement* e = NewDisplay(sheet, name);
        // Each display gets a logging frame, so the test can see which image was raised or
        // lowered.
        e->EditFrame = std::make_unique<TTestEditFrame>(&log, name);
        made.push_back(e);
    }
    // With an edit layer, the layer is expected above every instrument, whatever the menu items
    // did.
    auto expect = [&](QStringList order) {
        if (withEditLayer)
            order << "layer";
        return order;
    };
    // The edit layer is put on top before the moves. The later checks then show that moving
    // instruments leaves it above them.
    if (withEditLayer)
        sheet->RaiseEditLayer();

    // "To back" on the top-most: first in the list, lowest on screen, first saved.
    Run->SetContextTarget(made[2]);
    // Item 1 sends c to the back. The list, the on-screen order and the save order all become c,
    // a, b, and only c's image is lowered.
    MenuItem(*Run->InstrumentMenu(), 1)->trigger();
    QCOMPARE(Names(sheet->Instruments()), (QStringList{"c", "a", "b"}));
    QCOMPARE(Stacking(*sheet), expect({"c", "a", "b"}));
    QCOMPARE(log, QStringList{"lower c"});
    // Instruments are saved in list order, bottom-most first, so the denom entries appear as c, a,
    // b.
    QByteArray saved = Save();
    QVERIFY(saved.indexOf("denom \"c\"") >= 0);
    QVERIFY(saved.indexOf("denom \"c\"") < saved.indexOf("denom \"a\""));
    QVERIFY(saved.indexOf("denom \"a\"") < saved.indexOf("denom \"b\""));

    Run->SetContextTarget(made[2]);
    // Item 0 brings c back to the front, above a and b but still below the edit layer, and raises
    // only c's image.
    MenuItem(*Run->InstrumentMenu(), 0)->trigger();
    QCOMPARE(Names(sheet->Instruments()), (QStringList{"a", "b", "c"}));
    QCOMPARE(Stacking(*sheet), expect({"a", "b", "c"}));
    QCOMPARE(log, (QStringList{"lower c", "raise c"}));
    saved = Save();
    QVERIFY(saved.indexOf("denom \"a\"") >= 0);
    QVERIFY(saved.indexOf("denom \"b\"") < saved.indexOf("denom \"c\""));
    QVERIFY(saved.indexOf("denom \"a\"") < saved.indexOf("denom \"b\""));

    // Loading reproduces the stacking of the file.
    Run->SetContextTarget(made[1]);
    // ToBack is called directly on b, giving b, a, c before saving. Reading the file must rebuild
    // both the list and the widget stacking in that order.
    Run->ToBack();
    saved = Save();
    // In the layer row the saved file has an empty first sheet and a second sheet holding the
    // instruments, so back() finds the loaded instruments in both rows.
    Run->ResetSheets();
    Load(saved);
    TSheet* loaded = SheetList().back();
    QCOMPARE(Names(loaded->Instruments()), (QStringList{"b", "a", "c"}));
    QStringList shown = Stacking(*loaded);
    // The layer is dropped, so both rows compare only the instruments' order.
    shown.removeAll("layer");
    QCOMPARE(shown, (QStringList{"b", "a", "c"}));
}

void TestSheets::contextMenus()
{
    // The indices MenuItem uses throughout the tests follow this list, separators included: 0 to
    // front, 1 to back, 3 copy, 4 paste and 6 delete.
    QCOMPARE(
        MenuTexts(*Run->InstrumentMenu()),
        (QStringList{"Nach Vorne", "Nach Hinten", "-", "Kopieren", "Einfügen", "-", "Löschen"}));
    QCOMPARE(MenuTexts(*Run->SheetMenu()), QStringList{"Einfügen"});
    // Neither opens by itself on a right click.
    QTest::mouseClick(Run, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseClick(CurrentSheet(), Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(!Run->InstrumentMenu()->isVisible());
    QVERIFY(!Run->SheetMenu()->isVisible());
}

void TestSheets::copyPasteDelete()
{
    TSheet* current = CurrentSheet();
    TSheet* other = Run->AddSheet();
    auto* here = new TTestInstrument(current, "here");
    auto* there = new TTestInstrument(other, "there");
    QList<TPXElement*> copied;
    int pastes = 0;
    int deletes = 0;
    // The hooks stand in for the clipboard and the selection. Returning nullptr from the paste
    // hook means nothing is placed on a sheet.
    Run->Hooks.CopyInstrument = [&](TPXElement* e) {
        copied << e;
    };
    Run->Hooks.PasteInstrument = [&]() -> TPXElement* {
        ++pastes;
        return nullptr;
    };
    Run->Hooks.DeleteSelection = [&] {
        ++deletes;
    };

    Run->SetContextTarget(here);
    // Item 3 copies the instrument the menu was opened on.
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    Run->SetContextTarget(there); // not on the current sheet
    // The target is not on the current sheet, so copy ignores it and only "here" ends up in the
    // list.
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    QCOMPARE(copied, QList<TPXElement*>{here});

    // Paste from the instrument menu and paste from the sheet menu both ask the same hook, so
    // there are two calls in all.
    MenuItem(*Run->InstrumentMenu(), 4)->trigger();
    MenuItem(*Run->SheetMenu(), 0)->trigger();
    QCOMPARE(pastes, 2);

    // Delete goes through the selection hook instead of deleting the menu's target itself.
    MenuItem(*Run->InstrumentMenu(), 6)->trigger();
    QCOMPARE(deletes, 1);

    // A target deleted meanwhile is not reached.
    Run->SetContextTarget(here);
    // The menu still holds "here" as its target when it is deleted. To front and copy must then do
    // nothing, so the copied list keeps its single entry.
    delete here;
    MenuItem(*Run->InstrumentMenu(), 0)->trigger();
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    QCOMPARE(copied.size(), 1);
}

void TestSheets::pasteLandsOnTheCurrentSheet()
{
    // The copied instrument lies on a sheet the user has left; the copy goes
    // where the user pastes, at 0,0.
    TSheet* current = CurrentSheet();
    TSheet* other = Run->AddSheet();
    TPXNumericDisp* there = NewDisplay(other, "there");
    there->Model().SetLeft(40);
    there->Model().SetTop(30);
    there->Model().SetDecimals(3);
    // The paste hook returns a copy of an instrument on the sheet that is not current, as a
    // clipboard would after the user switched sheets.
    Run->Hooks.PasteInstrument = [&]() -> TPXElement* {
        return there->Duplicate();
    };

    // Pasting from the sheet menu puts the copy on the current sheet and leaves the original where
    // it was. The copy lands at 0,0 instead of at the original's 40,30.
    MenuItem(*Run->SheetMenu(), 0)->trigger();
    QCOMPARE(Names(other->Instruments()), QStringList{"there"});
    QCOMPARE(Names(current->Instruments()), QStringList{"there"});
    auto* copy = dynamic_cast<TPXNumericDisp*>(current->Instruments().front());
    QVERIFY(copy && copy != there);
    QCOMPARE(copy->pos(), QPoint(0, 0));
    // The decimals setting shows that the copy keeps the original's model settings even though its
    // place changes.
    QCOMPARE(copy->Model().Decimals(), 3);
    QVERIFY(copy->isVisibleTo(Run));
}

void TestSheets::keys_data()
{
    // A row gives the key and modifiers, which widget receives them, whether edit mode claims the
    // key, and how many saves and opens must follow.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("editTakes");
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("opens");

    // Only plain Ctrl+S saves and only Ctrl+O opens. Adding Shift or leaving out Ctrl triggers
    // neither, and a key claimed by edit mode or sent outside the run window triggers nothing.
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+S on an instrument")
        << int(Qt::Key_S) << ctrl << "instrument" << false << 1 << 0;
    QTest::newRow("Ctrl+S on the run window") << int(Qt::Key_S) << ctrl << "run" << false << 1 << 0;
    QTest::newRow("Ctrl+O on the sheet") << int(Qt::Key_O) << ctrl << "sheet" << false << 0 << 1;
    QTest::newRow("S alone") << int(Qt::Key_S) << 0 << "instrument" << false << 0 << 0;
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | int(Qt::ShiftModifier))
                                  << "instrument" << false << 0 << 0;
    QTest::newRow("edit mode takes it first")
        << int(Qt::Key_S) << ctrl << "instrument" << true << 0 << 0;
    QTest::newRow("outside the run window")
        << int(Qt::Key_S) << ctrl << "outside" << false << 0 << 0;
}

void TestSheets::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, target);
    QFETCH(bool, editTakes);
    QFETCH(int, saves);
    QFETCH(int, opens);

    int saved = 0;
    int opened = 0;
    int seenByEdit = 0;
    Run->Hooks.SaveProject = [&] {
        ++saved;
    };
    Run->Hooks.OpenProject = [&] {
        ++opened;
    };
    // The edit hook counts every key event it sees. Its return value decides whether edit mode
    // takes the key before the run window handles it.
    Run->Hooks.EditKeyDown = [&](QKeyEvent&) {
        ++seenByEdit;
        return editTakes;
    };
    // The instrument is made on the stack after the hooks are set; it leaves its sheet at the end
    // of the test.
    TTestInstrument instrument(CurrentSheet(), "i");
    QWidget outside;
    // Picks the receiver from the row. "outside" is a widget with no parent, so the run window
    // never sees that key.
    QWidget* receiver = target == "instrument" ? static_cast<QWidget*>(&instrument)
                        : target == "sheet"    ? static_cast<QWidget*>(CurrentSheet())
                        : target == "run"      ? static_cast<QWidget*>(Run)
                                               : &outside;
    // keyClick sends a press and a release to the receiver.
    QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(saved, saves);
    QCOMPARE(opened, opens);
    // The edit hook must see the key at least once inside the run window. The check does not
    // require exactly one, because both the press and the release may reach it.
    if (target != "outside")
        QVERIFY(seenByEdit >= 1);
    else
        QCOMPARE(seenByEdit, 0);
}

PLEXATO_TEST_CLASS(TestSheets)
#include "tst_uSheet.moc"
