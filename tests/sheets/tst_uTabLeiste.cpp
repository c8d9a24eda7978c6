// The sheet tab bar: adding, deleting (with its question), moving, renaming
// and switching sheets with real clicks on the tabs and their menu, the
// "sheet()" formula function from another thread, scrolling a long row, and
// the look of the tabs.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "formula/UInterpreter.h"
#include "instruments/uPXNumericDisp.h"
#include "models/uProjectModel.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "sheets/uTabLeiste.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

using PlexatoTest::ClickMenuItem;

// Returns the sheet captions in the order the sheet list holds them, for comparison with the tab
// bar's own list.
QStringList Captions()
{
    QStringList captions;
    for (const TSheet* sheet : SheetList())
        captions << sheet->Caption();
    return captions;
}

// Reads the captions through the bar's own Count and Caption, independently of the sheet list.
QStringList TabCaptions(const TTabLeiste& bar)
{
    QStringList captions;
    for (int i = 0; i < bar.Count(); ++i)
        captions << bar.Caption(i);
    return captions;
}

// The captions as a saved file lists them.
QStringList SavedCaptions()
{
    // An unnamed QBuffer writes into its own byte array, which data() reads back afterwards.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // A failed save returns a single marker entry, so any comparison with real captions fails and
    // shows the reason.
    if (!MainProject().SaveToDevice(file))
        return {"<not saved>"};
    QStringList captions;
    // Every line that starts with "name " counts. The first five characters are cut off and the
    // quotes removed, so name "Blatt 1" gives Blatt 1.
    for (const QByteArray& line : file.data().split('\n'))
        if (line.startsWith("name "))
            captions << QString::fromUtf8(line.mid(5)).remove('"');
    return captions;
}

// Answers the next message box with that button once it shows.
void AnswerNextQuestion(QMessageBox::StandardButton answer, QString* text)
{
    // The zero timer fires once an event loop runs, which happens inside the modal box's own loop
    // started by the menu action, so the box is the active modal widget by then.
    QTimer::singleShot(0, [answer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // When no modal box is showing, the answer is dropped and the text stays unchanged.
        if (!box)
            return;
        *text = box->text();
        // Clicking the button closes the box, and the menu action then goes on with that answer.
        box->button(answer)->click();
    });
}

} // namespace

class TestTabLeiste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickSwitchesSheets();
    void newSheetFromTheMenu();
    void newSheetNumbersByCount();
    void deleteSheet_data();
    void deleteSheet();
    void deleteAsksForSheetsWithInstruments();
    void moveKeepsActiveAndSavesOrder_data();
    void moveKeepsActiveAndSavesOrder();
    void renameThroughTheBox();
    void menuOnlyInEditMode();
    void sheetFunctionFromAnotherThread();
    void loadedSheetsGetTabs();
    void longRowScrolls();
    void looks();

private:
    void AddSheets(int total);
    void RightClickTab(int index);

    // Run and Bar point into widgets under WorkArea; cleanup clears both after resetting it, so no
    // test uses them afterwards.
    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
    TTabLeiste* Bar = nullptr;
};

PLEXATO_TEST_CLASS(TestTabLeiste)

void TestTabLeiste::initTestCase()
{
    // Registering the kind lets the delete test place a numeric display on a sheet.
    TPXNumericDisp::Register();
}

void TestTabLeiste::init()
{
    // Edit mode is set up before the run sheet is made and connected. It is torn down with
    // DoneEditMode only after cleanup has destroyed the widgets.
    InitEditMode(nullptr);
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    Run = new TRunSheet(WorkArea.get());
    ConnectEditMode(*Run);
    // The bar is installed on the run sheet before the window shows, so it is laid out within the
    // 800 × 600 area.
    Bar = InstallSheetTabs(*Run);
    WorkArea->show();
    // Waiting until the window is exposed lets real mouse clicks reach visible tabs.
    QVERIFY(QTest::qWaitForWindowExposed(WorkArea.get()));
    EnterEditLook();
    // The edit flag is what lets a right click open the tab menu; menuOnlyInEditMode turns it off
    // to check this.
    Bar->SetEditFlag(true);
}

void TestTabLeiste::cleanup()
{
    WorkArea.reset();
    Run = nullptr;
    Bar = nullptr;
    DoneEditMode();
    // Once the widgets are gone, the project must be back to exactly one sheet for the next test.
    QCOMPARE(MainProject().Sheets().size(), size_t(1));
}

void TestTabLeiste::AddSheets(int total)
{
    // Each AddTab adds one tab. The loop stops at the requested total, so a total at or below the
    // current count adds nothing.
    while (Bar->Count() < total)
        Bar->AddTab();
}

void TestTabLeiste::RightClickTab(int index)
{
    TTab* tab = Bar->Tab(index);
    // A hidden tab cannot take a click, so a tab that has been scrolled out of view fails the
    // check here.
    QVERIFY(tab && tab->isVisible());
    QTest::mouseClick(tab, Qt::RightButton, {}, tab->rect().center());
}

void TestTabLeiste::clickSwitchesSheets()
{
    AddSheets(3);
    // The bar spans the full 800-pixel width and is 20 high. It sits one pixel above the bottom
    // edge, at y = 600 − 21 = 579.
    QCOMPARE(Bar->geometry(), QRect(0, 600 - 21, 800, 20));
    QTest::mouseClick(Bar->Tab(2), Qt::LeftButton, {}, Bar->Tab(2)->rect().center());
    QCOMPARE(Bar->ActiveIndex(), 2);
    // PreviousIndex remembers the tab that was active before the switch, which here is 0.
    QCOMPARE(Bar->PreviousIndex(), 0);
    QCOMPARE(CurrentSheet()->Caption(), QString("Blatt 3"));
    QVERIFY(CurrentSheet()->isVisibleTo(Run));
    QVERIFY(!SheetList()[0]->isVisibleTo(Run));
    // A click on the active tab changes nothing.
    QTest::mouseClick(Bar->Tab(2), Qt::LeftButton, {}, Bar->Tab(2)->rect().center());
    // Clicking the already active tab leaves PreviousIndex at 0 rather than setting it to 2.
    QCOMPARE(Bar->PreviousIndex(), 0);
}

void TestTabLeiste::newSheetFromTheMenu()
{
    RightClickTab(0);
    // The menu holds seven actions, and the tests pick items by their text.
    QCOMPARE(Bar->ContextMenu()->actions().size(), 7);
    ClickMenuItem(Bar->ContextMenu(), "Neues Blatt");
    QCOMPARE(TabCaptions(*Bar), (QStringList{"Blatt 1", "Blatt 2"}));
    QCOMPARE(Captions(), TabCaptions(*Bar));
    QCOMPARE(Bar->ActiveIndex(), 0); // the new tab is not selected
    QCOMPARE(CurrentSheet(), SheetList()[0]);
    QVERIFY(!SheetList()[1]->isVisibleTo(Run));
}

void TestTabLeiste::newSheetNumbersByCount()
{
    AddSheets(5);
    // AddTab names a new tab by the count of tabs, not by the names already in use. The sixth tab
    // is therefore called "Blatt 6" again, and two tabs share a caption.
    Bar->SetCaption(1, "Blatt 6");
    Bar->AddTab();
    QCOMPARE(TabCaptions(*Bar),
             (QStringList{"Blatt 1", "Blatt 6", "Blatt 3", "Blatt 4", "Blatt 5", "Blatt 6"}));
    // An index outside 0 to Count − 1 reads as "-", and setting a caption at such an index changes
    // nothing.
    QCOMPARE(Bar->Caption(6), QString("-"));
    QCOMPARE(Bar->Caption(-1), QString("-"));
    Bar->SetCaption(6, "ignored");
    QCOMPARE(Bar->Count(), 6);
}

void TestTabLeiste::deleteSheet_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("current");

    // Each row starts with the given number of sheets, makes the "active" tab current, and deletes
    // the "target" tab. Deleting the active middle sheet makes the one to its left current.
    // Deleting the active first sheet makes the new first current, and deleting the active last
    // makes the new last current.
    QTest::newRow("active middle") << 3 << 1 << 1 << QStringList{"Blatt 1", "Blatt 3"} << "Blatt 1";
    QTest::newRow("active first") << 3 << 0 << 0 << QStringList{"Blatt 2", "Blatt 3"} << "Blatt 2";
    QTest::newRow("active last") << 3 << 2 << 2 << QStringList{"Blatt 1", "Blatt 2"} << "Blatt 2";
    // Deleting a tab before the active one moves the active index down by one, while the same
    // sheet stays current.
    QTest::newRow("before the active")
        << 3 << 2 << 0 << QStringList{"Blatt 2", "Blatt 3"} << "Blatt 3";
    QTest::newRow("after the active")
        << 3 << 0 << 1 << QStringList{"Blatt 1", "Blatt 3"} << "Blatt 1";
    // The only sheet is never deleted, so the caption list stays as it was.
    QTest::newRow("the only sheet") << 1 << 0 << 0 << QStringList{"Blatt 1"} << "Blatt 1";
}

void TestTabLeiste::deleteSheet()
{
    QFETCH(int, sheets);
    QFETCH(int, active);
    QFETCH(int, target);
    QFETCH(QStringList, remaining);
    QFETCH(QString, current);

    AddSheets(sheets);
    // Select comes before the right click because a right click itself selects nothing.
    Bar->Select(active);
    RightClickTab(target);
    ClickMenuItem(Bar->ContextMenu(), "Blatt Löschen");

    QCOMPARE(TabCaptions(*Bar), remaining);
    QCOMPARE(Captions(), remaining);
    QCOMPARE(CurrentSheet()->Caption(), current);
    // The bar's active index, that tab's Active flag, the visible sheet and the saved order are
    // all checked, because a delete must leave them in agreement.
    QCOMPARE(Bar->ActiveIndex(), SheetIndex(CurrentSheet()));
    QVERIFY(Bar->Tab(Bar->ActiveIndex())->Active);
    QVERIFY(CurrentSheet()->isVisibleTo(Run));
    QCOMPARE(SavedCaptions(), remaining);
}

void TestTabLeiste::deleteAsksForSheetsWithInstruments()
{
    AddSheets(2);
    // The display is created with the second sheet as its parent, so that sheet holds one
    // instrument and deleting it asks first.
    new TPXNumericDisp(SheetList()[1]);
    QString asked;

    // The answer is queued before the click that opens the question, because the box blocks inside
    // ClickMenuItem until it is answered.
    AnswerNextQuestion(QMessageBox::No, &asked);
    RightClickTab(1);
    ClickMenuItem(Bar->ContextMenu(), "Blatt Löschen");
    QVERIFY(asked.contains("Blatt 2"));
    // Answering No leaves both tabs and the instrument in place.
    QCOMPARE(Bar->Count(), 2);
    QCOMPARE(SheetList()[1]->Model().Instruments().size(), size_t(1));

    asked.clear();
    AnswerNextQuestion(QMessageBox::Yes, &asked);
    RightClickTab(1);
    ClickMenuItem(Bar->ContextMenu(), "Blatt Löschen");
    QVERIFY(!asked.isEmpty());
    QCOMPARE(TabCaptions(*Bar), QStringList{"Blatt 1"});
    // Answering Yes deletes the sheet together with its instrument, leaving none in the project.
    QCOMPARE(MainProject().AllInstruments().size(), size_t(0));
}

void TestTabLeiste::moveKeepsActiveAndSavesOrder_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("activeAfter");

    // Every row starts with the third tab active. Moving the active tab left swaps it with Blatt
    // 2, and the active index follows it to 1.
    QTest::newRow("active to the left")
        << 2 << "Nach Links" << QStringList{"Blatt 1", "Blatt 3", "Blatt 2"} << 1;
    // Moving the first tab left, or the last tab right, leaves the order unchanged.
    QTest::newRow("first to the left")
        << 0 << "Nach Links" << QStringList{"Blatt 1", "Blatt 2", "Blatt 3"} << 2;
    // Moving another tab leaves the active sheet at index 2.
    QTest::newRow("other to the right")
        << 0 << "Nach Rechts" << QStringList{"Blatt 2", "Blatt 1", "Blatt 3"} << 2;
    QTest::newRow("last to the right")
        << 2 << "Nach Rechts" << QStringList{"Blatt 1", "Blatt 2", "Blatt 3"} << 2;
    // Moving the middle tab right swaps it with the active tab, which pushes the active sheet to
    // index 1.
    QTest::newRow("neighbour of the active to the right")
        << 1 << "Nach Rechts" << QStringList{"Blatt 1", "Blatt 3", "Blatt 2"} << 1;
}

void TestTabLeiste::moveKeepsActiveAndSavesOrder()
{
    QFETCH(int, target);
    QFETCH(QString, item);
    QFETCH(QStringList, order);
    QFETCH(int, activeAfter);

    AddSheets(3);
    // A real click selects the third tab first, so every row starts with Blatt 3 active.
    QTest::mouseClick(Bar->Tab(2), Qt::LeftButton, {}, Bar->Tab(2)->rect().center());
    RightClickTab(target);
    ClickMenuItem(Bar->ContextMenu(), item);

    QCOMPARE(TabCaptions(*Bar), order);
    QCOMPARE(SavedCaptions(), order);
    QCOMPARE(Bar->ActiveIndex(), activeAfter);
    // The same sheet stays current in every row; only its index changes.
    QCOMPARE(CurrentSheet()->Caption(), QString("Blatt 3"));
    QCOMPARE(SheetIndex(CurrentSheet()), activeAfter);
}

void TestTabLeiste::renameThroughTheBox()
{
    AddSheets(2);
    RightClickTab(1);
    ClickMenuItem(Bar->ContextMenu(), "Umbenennen");
    QLineEdit* box = Bar->RenameBox();
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString("Blatt 2"));
    // The rename box is placed over the tab that is being renamed.
    QVERIFY(Bar->Tab(1)->geometry().contains(box->geometry().center()));
    // Ctrl+A selects the old caption, so the typed text replaces it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "Tank");
    // Return commits the name and hides the box, and the new name reaches both the tab and the
    // saved file.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    QCOMPARE(TabCaptions(*Bar), (QStringList{"Blatt 1", "Tank"}));
    QCOMPARE(SavedCaptions(), (QStringList{"Blatt 1", "Tank"}));

    // Pressing a tab while renaming drops the edit.
    RightClickTab(0);
    ClickMenuItem(Bar->ContextMenu(), "Umbenennen");
    // The same line edit serves every rename, so the earlier pointer still works here.
    QTest::keyClicks(box, "xyz");
    // A press on another tab drops the typed "xyz", and the first tab keeps its caption.
    QTest::mousePress(Bar->Tab(1), Qt::LeftButton, {}, Bar->Tab(1)->rect().center());
    QVERIFY(!box->isVisible());
    QCOMPARE(Bar->Caption(0), QString("Blatt 1"));
}

void TestTabLeiste::menuOnlyInEditMode()
{
    AddSheets(2);
    Bar->SetEditFlag(false);
    RightClickTab(1);
    // The short wait gives a menu time to appear if one were going to.
    QTest::qWait(50);
    QVERIFY(!Bar->ContextMenu()->isVisible());
    QCOMPARE(Bar->ActiveIndex(), 0); // a right click selects nothing
}

void TestTabLeiste::sheetFunctionFromAnotherThread()
{
    AddSheets(3);
    // The bar is used through its TSheetHook side, which is what "sheet()" calls from another
    // thread.
    TSheetHook* hook = Bar;
    std::thread receive([hook] {
        // These calls run on a thread other than the GUI thread. Index 9 lies beyond the three
        // sheets.
        hook->SelectSheet(2);
        hook->SelectSheet(9); // out of range: ignored
    });
    receive.join();
    // The hook reports the requested index at once, but the visible switch happens only once
    // events are processed, which QTRY_COMPARE allows.
    QCOMPARE(hook->CurrentSheet(), 2); // at once, before the switch
    QCOMPARE(SheetIndex(CurrentSheet()), 0);
    QTRY_COMPARE(SheetIndex(CurrentSheet()), 2);
    QCOMPARE(Bar->ActiveIndex(), 2);
    QCOMPARE(hook->CurrentSheet(), 2);
    // A deleted sheet shrinks the range "sheet()" accepts.
    Bar->DeleteTab(2);
    hook->SelectSheet(2);
    QCOMPARE(hook->CurrentSheet(), 1);
}

void TestTabLeiste::loadedSheetsGetTabs()
{
    QByteArray text = "PXSHEET\nname \"Pumpe\"\nPXSHEET\nname \"Tank\"\nPXSHEET\nname \"Netz\"\n";
    // ResetSheets brings the run sheet back to a single sheet first; loading then gives each
    // PXSHEET block a tab with its name.
    Run->ResetSheets();
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
    QCOMPARE(TabCaptions(*Bar), (QStringList{"Pumpe", "Tank", "Netz"}));
    QCOMPARE(Bar->ActiveIndex(), SheetIndex(CurrentSheet()));
    // A second reset leaves one tab, named by count and active at index 0.
    Run->ResetSheets();
    QCOMPARE(TabCaptions(*Bar), QStringList{"Blatt 1"});
    QCOMPARE(Bar->ActiveIndex(), 0);
}

void TestTabLeiste::longRowScrolls()
{
    AddSheets(12);
    // Twelve tabs do not all fit the 800-pixel row, so the last visible index is below 11 and tab
    // 11 is hidden.
    QVERIFY(Bar->LastVisible() < 11);
    QCOMPARE(Bar->FirstVisible(), 0);
    QVERIFY(!Bar->Tab(11)->isVisible());
    // The right arrow brings the next tab in, the left one goes back.
    const int lastBefore = Bar->LastVisible();
    // One click on the right arrow scrolls by one tab. The last visible index grows by one, and
    // the first visible index moves off zero, which hides tab 0.
    QTest::mouseClick(Bar->RightArrow(), Qt::LeftButton);
    QCOMPARE(Bar->LastVisible(), lastBefore + 1);
    const int firstAfter = Bar->FirstVisible();
    QVERIFY(firstAfter > 0);
    QVERIFY(!Bar->Tab(0)->isVisible());
    QTest::mouseClick(Bar->LeftArrow(), Qt::LeftButton);
    QCOMPARE(Bar->FirstVisible(), firstAfter - 1);
    // Selecting a tab beyond the row scrolls it into view.
    Bar->Select(11);
    QCOMPARE(Bar->LastVisible(), 11);
    QVERIFY(Bar->Tab(11)->isVisible());
    // The tab's right edge may reach into the arrow by at most the overlap.
    QVERIFY(Bar->Tab(11)->geometry().right() <=
            Bar->RightArrow()->geometry().left() + Bar->Overlap());
}

void TestTabLeiste::looks()
{
    AddSheets(4);
    // A caption too long for a tab is capped at MaxTabWidth, and short captions get MinTabWidth.
    // The active tab is wider by one overlap on each side.
    Bar->SetCaption(2, "Ein sehr langer Blattname, der nicht in einen Reiter passt");
    Bar->Select(1);
    QCOMPARE(Bar->Tab(2)->width(), MaxTabWidth);
    QCOMPARE(Bar->Tab(0)->width(), MinTabWidth);
    QCOMPARE(Bar->Tab(1)->width(), MinTabWidth + 2 * Bar->Overlap());
    // The edit colour of the current sheet fills its tab, at once.
    CurrentSheet()->Model().SetEditColor(0x0000C0FF);
    QCOMPARE(Bar->Color(), TColor(0x0000C0FF));
    const QImage image = Bar->grab().toImage();
    PlexatoTest::SaveShot(image, "tabbar.png");
    // The sample points lie 5 pixels below a tab's middle and 30 pixels to the side, away from the
    // caption text. The active tab must show the edit colour and an inactive tab the value
    // 0x00C0C0C0.
    const QPoint activeMiddle = Bar->Tab(1)->geometry().center() + QPoint(0, 5);
    const QPoint inactiveMiddle = Bar->Tab(3)->geometry().center() + QPoint(0, 5);
    QCOMPARE(QColor(image.pixel(activeMiddle - QPoint(30, 0))), ToQColor(0x0000C0FF));
    QCOMPARE(QColor(image.pixel(inactiveMiddle + QPoint(30, 0))), ToQColor(0x00C0C0C0));
    QCOMPARE(QColor(image.pixel(400, 0)), ToQColor(0x00808080)); // the line on top
}

#include "tst_uTabLeiste.moc"
