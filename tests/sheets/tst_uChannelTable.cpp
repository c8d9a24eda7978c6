// The channel list: its two headings and ascending entries built from the
// bound formulas, the click on an entry that selects the instruments using
// the channel (a host once for its attached parts), the rebuild on every
// showing, and the live figures while connected.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/uPXAnalogDisp.h"
#include "instruments/uPXKindViews.h"
#include "instruments/uPXNumericDisp.h"
#include "instruments/uPXNumericOut.h"
#include "models/uAnalogDispModel.h"
#include "models/uProjectModel.h"
#include "protocol/uTerminal.h"
#include "sheets/uChannelTable.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Collects the label texts in the order the list holds its entries, so comparisons check the sort
// order as well as the contents.
QStringList Entries(const TChSetList& list)
{
    QStringList texts;
    for (const auto& set : list.Sets)
        texts << set->Lbl->text();
    return texts;
}

// Collects each entry's y position inside the list, in list order, for checking the vertical
// layout.
QList<int> Tops(const TChSetList& list)
{
    QList<int> tops;
    for (const auto& set : list.Sets)
        tops << set->y();
    return tops;
}

// Names of the instruments currently selected in edit mode, sorted so that the test does not
// depend on the order in which the click selected them.
QStringList SelectedNames()
{
    QStringList names;
    for (TEditComp* image : Selection())
        names << image->Instrument().Name();
    names.sort();
    return names;
}

// A port as the channel table sees it: a source of frames with a filter.
class TSource : public TFrameSource
{
public:
    // The filter the table applies to frames from this port: the later test shows channels #55 and
    // #56 passing it while #70 is counted as rejected.
    TChannelFilter Filter() const override { return {true, 50, 60}; }
};

} // namespace

// Each test case gets a fresh terminal, window, run sheet and channel list from init, and cleanup
// tears them all down again.
class TestChannelTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headingsWithoutEntries();
    void inputsAscendingOnce();
    void outputOnlyUnderItsHeading();
    void indicatorsAndControlsUnderTheirHeadings();
    void clickSelectsTheUsers();
    void hoverAndSelectionColours();
    void rebuiltOnEveryShowing();
    void liveFiguresWhileConnected();

private:
    TPXNumericDisp* Display(const QString& name, const QString& formula, QPoint at);

    std::unique_ptr<QWidget> Window;
    // Right-hand 400-pixel strip of the window that hosts the channel list; it stays hidden until
    // the list is shown.
    QWidget* Area = nullptr;
    TRunSheet* Run = nullptr;
    // Terminal registered with the main project; connecting it freezes the channel bindings and
    // switches the list to live figures.
    std::unique_ptr<TTerminal> Table;
    std::unique_ptr<TChannelTable> List;
};

PLEXATO_TEST_CLASS(TestChannelTable)

void TestChannelTable::initTestCase()
{
    RegisterPXWidgetKinds();
}

void TestChannelTable::init()
{
    Table = std::make_unique<TTerminal>();
    MainProject().SetTerminal(Table.get());
    // Edit mode must be set up before the run sheet is created and connected to it.
    InitEditMode(nullptr);
    Window = std::make_unique<QWidget>();
    Window->resize(1200, 600);
    auto* work = new QWidget(Window.get());
    work->setGeometry(0, 0, 800, 600);
    Run = new TRunSheet(work);
    ConnectEditMode(*Run);
    Area = new QWidget(Window.get());
    Area->setGeometry(800, 0, 400, 600);
    Area->hide();
    List = std::make_unique<TChannelTable>(Area);
    // Edit mode calls this hook when a click lands on an instrument's picture;
    // clickSelectsTheUsers relies on it to hide the area.
    EditModeHooks().HideChannelList = [this] {
        List->Hide();
    };
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    EnterEditLook();
}

void TestChannelTable::cleanup()
{
    // Disconnect first so that no live state is left for the next test case.
    Table->Disconnect();
    List.reset();
    Window.reset();
    Run = nullptr;
    // The hook lambda captures this and List, so it is cleared before those objects go away.
    EditModeHooks() = {};
    DoneEditMode();
    MainProject().SetTerminal(nullptr);
    Table.reset();
}

TPXNumericDisp* TestChannelTable::Display(const QString& name, const QString& formula, QPoint at)
{
    // Places a numeric display on the current sheet with the given name, source formula and
    // position, then refreshes the sheet's layer.
    auto* d = new TPXNumericDisp(CurrentSheet());
    d->Model().SetName(name);
    d->Model().SetSource(formula);
    d->Model().SetLeft(at.x());
    d->Model().SetTop(at.y());
    RefreshLayer(*CurrentSheet());
    return d;
}

void TestChannelTable::headingsWithoutEntries()
{
    Display("empty", "", QPoint(0, 0));
    Display("broken", "#5+", QPoint(0, 100)); // invalid: contributes nothing
    List->Show();
    QVERIFY(Area->isVisible());
    // The input heading sits at the top; with no entries the output heading follows it at 27.
    QCOMPARE(List->TitelIn->y(), 0);
    QCOMPARE(List->TitelIn->LblTitel->text(), QString("Verwendete Eingangskanäle"));
    QCOMPARE(List->TitelOut->LblTitel->text(), QString("Verwendete Ausgangskanäle"));
    QCOMPARE(List->TitelOut->y(), 27);
    QVERIFY(List->SetListIn.Sets.empty());
    QVERIFY(List->SetListOut.Sets.empty());
    QVERIFY(List->TitelIn->LblTitel->font().bold());
}

void TestChannelTable::inputsAscendingOnce()
{
    Display("a", "#12", QPoint(0, 0));
    Display("b", "#12*2", QPoint(0, 100));
    Display("c", "#12+#5", QPoint(0, 200));
    Display("d", "#999-#50", QPoint(0, 300));
    List->Show();
    // Channel #12 is used three times but listed once, and the order is numeric rather than
    // textual, so #5 comes before #12.
    QCOMPARE(Entries(List->SetListIn), (QStringList{"#5", "#12", "#50", "#999"}));
    // Entries stack 26 apart, starting 26 below the input heading at 0.
    QCOMPARE(Tops(List->SetListIn), (QList<int>{26, 52, 78, 104}));
    // The output heading sits 27 below the top of the last input entry, here 104 + 27 = 131,
    // matching the 27 it has with no entries.
    QCOMPARE(List->TitelOut->y(), 104 + 25 + 2);
    QVERIFY(List->SetListOut.Sets.empty());
}

void TestChannelTable::outputOnlyUnderItsHeading()
{
    // A numeric output reads nothing, so its channel #3 appears only under the output heading.
    auto* out = new TPXNumericOut(CurrentSheet());
    out->Model().SetSource("#3");
    Display("in", "#4", QPoint(300, 0));
    List->Show();
    QCOMPARE(Entries(List->SetListIn), QStringList{"#4"});
    QCOMPARE(Entries(List->SetListOut), QStringList{"#3"});
    QCOMPARE(List->TitelOut->y(), 26 + 25 + 2);
    // The single input entry at 26 puts the output heading at 53; its first entry lies 26 lower,
    // at 79.
    QCOMPARE(List->SetListOut.Sets.front()->y(), 26 + 25 + 28);
}

// The LED, the picture and the file recorder read their channels; the bar
// graph reads one and sends on another (its output child); the switch bar and
// the button send.
void TestChannelTable::indicatorsAndControlsUnderTheirHeadings()
{
    // Pairs of a kind name for NewInstrument and the source formula that is bound to the new
    // instrument.
    const std::pair<const char*, const char*> made[] = {{"PXLed", "#7"},      {"PXBarGraph", "#8"},
                                                        {"PXSwitch", "#10"},  {"PXButton", "#11"},
                                                        {"PXFileRec", "#12"}, {"PXPicture", "#6"}};
    TPXModel* bar = nullptr;
    for (const auto& [kind, formula] : made) {
        TPXModel* e = MainProject().NewInstrument(kind);
        QVERIFY(e);
        e->SetSource(formula);
        if (QByteArray(kind) == "PXBarGraph")
            bar = e;
    }
    // The bar graph must come with an attached output child; binding that child to #9 is what
    // places #9 under the outputs while the bar's own #8 stays under the inputs.
    QVERIFY(bar && !bar->Attached().empty());
    bar->Attached().front()->SetSource("#9");
    RefreshLayer(*CurrentSheet());
    List->Show();
    QCOMPARE(Entries(List->SetListIn), (QStringList{"#6", "#7", "#8", "#12"}));
    QCOMPARE(Entries(List->SetListOut), (QStringList{"#9", "#10", "#11"}));
}

void TestChannelTable::clickSelectsTheUsers()
{
    Display("a", "#5", QPoint(0, 0));
    Display("b", "#5+#6", QPoint(0, 100));
    Display("other", "#6", QPoint(0, 200));
    auto* gauge = new TPXAnalogDisp(CurrentSheet());
    gauge->Model().SetName("gauge");
    gauge->Model().SetSource("#5");
    gauge->Model().SetLeft(400);
    gauge->Model().Output().SetSource("#7");
    // One on another sheet is selected as well.
    TSheet* second = Run->AddSheet();
    auto* away = new TPXNumericDisp(second);
    away->Model().SetName("away");
    away->Model().SetSource("#5");
    RefreshLayer(*CurrentSheet());
    List->Show();

    // The first argument picks the list, 1 for inputs and 2 for outputs, as the gauge's output
    // channel 7 shows, found only under 2.
    TChannelSet* five = List->Entry(1, 5);
    QVERIFY(five);
    QTest::mouseClick(five->Lbl, Qt::LeftButton);
    QCOMPARE(List->Selected(), five);
    // "other" uses only #6 and is left out; "gauge" is included through its own source #5, and
    // "away" although it sits on the second sheet.
    QCOMPARE(SelectedNames(), (QStringList{"a", "away", "b", "gauge"}));

    // The slider output of the gauge is an attached part: its host is
    // selected, once.
    TChannelSet* seven = List->Entry(2, 7);
    QVERIFY(seven);
    QVERIFY(!List->Entry(1, 7));
    QTest::mouseClick(seven, Qt::LeftButton);
    QCOMPARE(SelectedNames(), QStringList{"gauge"});
    // Clicking the channel 7 entry moved the selected colour away from channel 5.
    QCOMPARE(five->Color(), ChannelEntryColor);
    QCOMPARE(seven->Color(), ChannelSelColor);
    // A click on an instrument's picture hides the list.
    QTest::mouseClick(dynamic_cast<TEditComp*>(ViewOf(&gauge->Model())->EditFrame.get()),
                      Qt::LeftButton, {}, QPoint(5, 5));
    // Hiding through the hook also clears the list's selected entry.
    QVERIFY(!Area->isVisible());
    QVERIFY(!List->Selected());
}

void TestChannelTable::hoverAndSelectionColours()
{
    Display("a", "#5+#6", QPoint(0, 0));
    List->Show();
    TChannelSet* five = List->Entry(1, 5);
    TChannelSet* six = List->Entry(1, 6);
    // The same enter event is reused later for the selected entry.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(six, &enter);
    QCOMPARE(six->Color(), ChannelHoverColor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(six, &leave);
    QCOMPARE(six->Color(), ChannelEntryColor);
    QTest::mouseClick(five, Qt::LeftButton);
    QCoreApplication::sendEvent(five, &enter);
    // Entering and leaving change the hover colour only on entries that are not selected.
    QCOMPARE(five->Color(), ChannelSelColor); // the selected one keeps its colour
    QCoreApplication::sendEvent(five, &leave);
    QCOMPARE(five->Color(), ChannelSelColor);
    const QImage shot = Area->grab().toImage();
    PlexatoTest::SaveShot(shot, "channellist.png");
    // Checks the painted pixels, not just the stored colour, at a point near the right edge of the
    // 400-wide area and 12 pixels into each row.
    QCOMPARE(QColor(shot.pixel(390, five->y() + 12)), ToQColor(ChannelSelColor));
    QCOMPARE(QColor(shot.pixel(390, six->y() + 12)), ToQColor(ChannelEntryColor));
}

void TestChannelTable::rebuiltOnEveryShowing()
{
    TPXNumericDisp* d = Display("a", "#5", QPoint(0, 0));
    List->Show();
    QCOMPARE(Entries(List->SetListIn), QStringList{"#5"});
    d->Model().SetSource("#8");
    // The list is a snapshot; it changes only when Show rebuilds it.
    QCOMPARE(Entries(List->SetListIn), QStringList{"#5"}); // it does not follow
    List->Show();
    QCOMPARE(Entries(List->SetListIn), QStringList{"#8"});

    // While connected the last binding stands.
    Table->Connect();
    QVERIFY(Table->IsConnected());
    d->Model().SetSource("#9");
    List->Show();
    // While connected, Show keeps the earlier entries, so the new #9 binding is not listed.
    QCOMPARE(Entries(List->SetListIn), QStringList{"#8"});
}

void TestChannelTable::liveFiguresWhileConnected()
{
    Display("a", "#55+#56", QPoint(0, 0));
    TSource port;
    // Supplies the per-port reject counts that the list prints under the entries.
    List->Hooks.PortRejects = [&port] {
        return std::vector<std::pair<QString, uint64_t>>{
            {"UDP 127.0.0.1:4000", port.RejectedFrames()}};
    };
    List->Show();
    TChannelSet* a = List->Entry(1, 55);
    TChannelSet* b = List->Entry(1, 56);
    QVERIFY(a && b);
    QVERIFY(!a->Rate->isVisible()); // nothing live while disconnected
    Table->Connect();
    // Tick takes a time in milliseconds; this first tick after connecting starts the measuring
    // window, and no frame has arrived yet, hence the age "-".
    List->Tick(10000);
    QVERIFY(a->Rate->isVisible());
    QCOMPARE(a->Age->text(), QString("-"));

    for (int i = 0; i < 8; ++i)
        QVERIFY(Table->DecodeFrame("#55F1;", &port, true));
    QVERIFY(Table->DecodeFrame("#56STest;", &port, true));
    // Both rejected frames add to the port's count, giving the 2 shown below.
    QVERIFY(!Table->DecodeFrame("#70F1;", &port, true)); // outside the filter
    QVERIFY(!Table->DecodeFrame("#55F;", &port, true));  // no number
    List->Tick(10400);
    // Eight frames for channel 55 between ticks at 10000 and 10400 give 8 / 0.4 s = 20.0 per
    // second.
    QCOMPARE(a->Rate->text(), QString("20.0 /s")); // 8 frames in 400 ms
    // A single frame for channel 56 in the same 400 ms gives 1 / 0.4 s = 2.5 per second.
    QCOMPARE(b->Rate->text(), QString("2.5 /s"));
    QCOMPARE(a->Age->text(), QString("0.0 s"));
    QVERIFY(List->Rejects()->isVisible());
    QCOMPARE(List->Rejects()->text(), QString("UDP 127.0.0.1:4000: 2 verworfene Frames"));

    // Channel 56 stays silent: its age grows and greys after a few seconds.
    for (int64_t t = 10800; t <= 14400; t += 400) {
        QVERIFY(Table->DecodeFrame("#55F2;", &port, true));
        List->Tick(t);
    }
    // The last frame for channel 56 arrived before the tick at 10400, so at the final tick of
    // 14400 its age is 4.0 s.
    QCOMPARE(b->Age->text(), QString("4.0 s"));
    QCOMPARE(b->Age->palette().color(QPalette::WindowText), QColor(0xA0, 0xA0, 0xA0));
    QCOMPARE(a->Age->text(), QString("0.0 s"));
    QCOMPARE(a->Age->palette().color(QPalette::WindowText), QColor(Qt::black));
    // In the loop each 400 ms window held one frame for channel 55, so its rate falls to 1 / 0.4 s
    // = 2.5 per second.
    QCOMPARE(a->Rate->text(), QString("2.5 /s"));
    PlexatoTest::SaveShot(Area->grab().toImage(), "channellist_live.png");
}

#include "tst_uChannelTable.moc"
