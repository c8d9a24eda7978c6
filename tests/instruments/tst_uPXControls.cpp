// The instrument base's widget: the frame it paints from its model (formula
// state, frame width, background), its bounds following the model, the edit
// picture following every setter, run visibility in the run window, a
// widget and its model going together, and the kinds' listings built in
// start-up order. What needs no widget is tested on the models
// (tests/models/tst_uPXModel.cpp).
#include "TestMain.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXControls.h"
#include "instruments/uPXKindViews.h"
#include "models/uProjectModel.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"

#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The smallest model: a number input of 60 x 40 pixels that tells when it
// is gone.
class TTestModel : public TPXModel
{
public:
    TTestModel()
    {
        IoKind = ioNumberIn;
        SetWidth(60);
        SetHeight(40);
    }
    ~TTestModel() override
    {
        if (Gone)
            ++*Gone;
    }
    int* Gone = nullptr;
};

// The smallest widget kind: the base's frame and nothing else.
class TTestWidget : public TPXElement
{
public:
    explicit TTestWidget(TSheet* owner) : TPXElement(owner, std::make_unique<TTestModel>())
    {
        Start();
    }
    TTestModel& Model() const { return static_cast<TTestModel&>(TPXElement::Model()); }
};

// Counts how often the edit picture was asked to follow its instrument.
class TCountingFrame : public TEditFrame
{
public:
    TCountingFrame(int& follows, bool& gone) : Follows(follows), Gone(gone) {}
    ~TCountingFrame() override { Gone = true; }
    void FollowBounds() override { ++Follows; }
    void RaiseImage() override {}
    void LowerImage() override {}

private:
    int& Follows;
    bool& Gone;
};

QColor PixelAt(QWidget& w, int x, int y)
{
    return w.grab().toImage().pixelColor(x, y);
}

// Sets the property a file key stands for ("position x" is the x of
// "position") from its text, colours in hexadecimal; false for a key it does
// not know.
bool SetByKey(TPXModel& m, const QString& key, const QString& value)
{
    const int number = value.toInt();
    const TColor colour = value.toUInt(nullptr, 16);
    if (key == "denom")
        m.SetName(value);
    else if (key == "source")
        m.SetSource(value);
    else if (key == "position x")
        m.SetLeft(number);
    else if (key == "position y")
        m.SetTop(number);
    else if (key == "size x")
        m.SetWidth(number);
    else if (key == "size y")
        m.SetHeight(number);
    else if (key == "bckGndColor")
        m.SetBackColor(colour);
    else if (key == "frameColor")
        m.SetFrameColor(colour);
    else if (key == "framewidth")
        m.SetFrameWidth(number);
    else
        return false;
    return true;
}

const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

} // namespace

class TestPXControls : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formulaStateColours_data();
    void formulaStateColours();
    void frameWidthAndBackground_data();
    void frameWidthAndBackground();
    void settersReachWidgetAndEditPicture_data();
    void settersReachWidgetAndEditPicture();
    void runVisibilityHidesTheWidget();
    void widgetAndModelGoTogether();
    void listingsBuildInKindOrder();
    void everyKindWithAModelHasAWidget();

private:
    // A new test instrument on the stage's sheet at 10,20, blue frame on
    // yellow ground.
    TTestWidget* NewWidget();

    TGeneralSettings SavedGeneral;
    std::function<bool()> SavedEditMode;
};

void TestPXControls::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXControls::init()
{
    PXEditHooks() = {};
    Start(400, 300, false);
    TProjectModel& project = MainProject();
    SavedGeneral = project.General;
    SavedEditMode = project.Hooks.EditModeActive;
    project.General.ShowCompileState = true;
    project.Hooks.EditModeActive = nullptr;
}

void TestPXControls::cleanup()
{
    TProjectModel& project = MainProject();
    project.HideFormulaStates();
    Stop();
    project.General = SavedGeneral;
    project.Hooks.EditModeActive = SavedEditMode;
    PXEditHooks() = {};
}

TTestWidget* TestPXControls::NewWidget()
{
    auto* w = new TTestWidget(Sheet.get());
    w->Model().SetLeft(10);
    w->Model().SetTop(20);
    w->Model().SetFrameColor(0x00FF0000); // blue, distinct from every state colour
    w->Model().SetBackColor(0x0000FFFF);  // yellow
    return w;
}

void TestPXControls::formulaStateColours_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("valid") << "#3*2" << QColor(174, 210, 175);
    QTest::newRow("empty") << "" << QColor(192, 192, 192);
    QTest::newRow("invalid") << "#3*" << QColor(211, 173, 173);
}

void TestPXControls::formulaStateColours()
{
    QFETCH(QString, source);
    QFETCH(QColor, colour);

    TTestWidget& e = *NewWidget();
    e.Model().SetSource(source);
    MainProject().BindAll();
    QCOMPARE(PixelAt(e, 30, 20), Yellow);
    QCOMPARE(PixelAt(e, 2, 2), Blue);

    MainProject().ShowFormulaStates();
    QVERIFY(MainProject().FormulaStatesShown());
    QCOMPARE(PixelAt(e, 2, 2), colour);
    QCOMPARE(PixelAt(e, 57, 37), colour);
    QCOMPARE(PixelAt(e, 30, 20), Yellow);

    // Connecting takes the states off the frame.
    Terminal->Connect();
    QVERIFY(!MainProject().FormulaStatesShown());
    QCOMPARE(PixelAt(e, 2, 2), Blue);
    QCOMPARE(PixelAt(e, 57, 37), Blue);
}

void TestPXControls::frameWidthAndBackground_data()
{
    QTest::addColumn<int>("framewidth");
    QTest::newRow("framewidth 6") << 6;
    QTest::newRow("framewidth 4") << 4;
    QTest::newRow("framewidth 1") << 1;
    QTest::newRow("framewidth 0") << 0;
}

void TestPXControls::frameWidthAndBackground()
{
    QFETCH(int, framewidth);

    TTestWidget& e = *NewWidget();
    e.Model().SetFrameWidth(framewidth);
    const int w = framewidth;
    // The pen is a band of w pixels inside the bounds along every edge.
    if (w > 0) {
        QCOMPARE(PixelAt(e, w - 1, w - 1), Blue);
        QCOMPARE(PixelAt(e, 60 - w, 40 - w), Blue);
        QCOMPARE(PixelAt(e, 30, w - 1), Blue);
        QCOMPARE(PixelAt(e, w - 1, 20), Blue);
    }
    QCOMPARE(PixelAt(e, w, w), Yellow);
    QCOMPARE(PixelAt(e, 59 - w, 39 - w), Yellow);
    QCOMPARE(PixelAt(e, 30, 20), Yellow);

    e.Model().SetBackColor(0x00FFFFFF);
    QCOMPARE(PixelAt(e, w, w), QColor(255, 255, 255));
}

// Keyed by the file key a setter serves ("position x" is the x of
// "position"); the value as typed, colours in hexadecimal.
void TestPXControls::settersReachWidgetAndEditPicture_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("follows"); // the edit picture follows the instrument
    QTest::addColumn<int>("rings");   // the selection rings move

    const QRect start(10, 20, 60, 40);
    QTest::newRow("denom") << "denom"
                           << "Level" << start << 1 << 0;
    QTest::newRow("source") << "source"
                            << "#3+1" << start << 1 << 0;
    QTest::newRow("position x 120") << "position x"
                                    << "120" << QRect(120, 20, 60, 40) << 1 << 1;
    QTest::newRow("position x 9500 ignored") << "position x"
                                             << "9500" << start << 0 << 0;
    QTest::newRow("position y 0") << "position y"
                                  << "0" << QRect(10, 0, 60, 40) << 1 << 1;
    QTest::newRow("position y 9500 ignored") << "position y"
                                             << "9500" << start << 0 << 0;
    QTest::newRow("size x 9000") << "size x"
                                 << "9000" << QRect(10, 20, 9000, 40) << 1 << 1;
    QTest::newRow("size x 9500 ignored") << "size x"
                                         << "9500" << start << 0 << 0;
    QTest::newRow("size y 7") << "size y"
                              << "7" << QRect(10, 20, 60, 7) << 1 << 1;
    QTest::newRow("size y negative counts as 0") << "size y"
                                                 << "-1" << QRect(10, 20, 60, 0) << 1 << 1;
    QTest::newRow("size y 9001 ignored") << "size y"
                                         << "9001" << start << 0 << 0;
    QTest::newRow("bckGndColor") << "bckGndColor"
                                 << "0x00123456" << start << 1 << 0;
    QTest::newRow("frameColor") << "frameColor"
                                << "0x00808080" << start << 1 << 0;
    QTest::newRow("framewidth") << "framewidth"
                                << "2" << start << 1 << 0;
}

void TestPXControls::settersReachWidgetAndEditPicture()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QRect, geometry);
    QFETCH(int, follows);
    QFETCH(int, rings);

    int followed = 0;
    bool frameGone = false;
    std::vector<TPXElement*> made;
    PXEditHooks().MakeEditFrame = [&](TPXElement& e) {
        made.push_back(&e);
        return std::make_unique<TCountingFrame>(followed, frameGone);
    };
    int moved = 0;
    PXEditHooks().UpdateFrames = [&] {
        ++moved;
    };
    TTestWidget& e = *NewWidget();
    QCOMPARE(made, std::vector<TPXElement*>{&e});
    // The counters live here; neither the picture nor the hooks may outlive them.
    const auto dropFrame = qScopeGuard([&e] {
        e.EditFrame.reset();
        PXEditHooks() = {};
    });
    followed = 0;
    moved = 0;

    QVERIFY(SetByKey(e.Model(), key, value));
    QCOMPARE(e.geometry(), geometry);
    QCOMPARE(followed, follows);
    QCOMPARE(moved, rings);
    // The frame shape always fills the instrument.
    QCOMPARE(e.Frame->geometry(), e.rect());
}

void TestPXControls::runVisibilityHidesTheWidget()
{
    // The run window lends the project its visibility hook; it cannot share
    // the main project's first sheet with the stage's sheet.
    Stop();
    // The run window leaves hooks of its own behind; the tests after this one
    // find the project as the stage left it.
    const TProjectHooks stageHooks = MainProject().Hooks;
    const auto restage = qScopeGuard([this, stageHooks] {
        MainProject().Hooks = stageHooks;
        Start(400, 300, false);
    });
    QWidget workArea;
    workArea.resize(400, 300);
    new TRunSheet(&workArea); // owned by the work area
    workArea.show();
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);

    auto* hidden = new TTestWidget(sheet);
    auto* shown = new TTestWidget(sheet);
    hidden->Model().HideInRun = true;
    hidden->Model().SetSource("#3");

    MainProject().SetRunVisibility(false);
    QVERIFY(!hidden->isVisibleTo(sheet));
    QVERIFY(shown->isVisibleTo(sheet));

    // The formula-state display shows the hidden ones too, and hides them again.
    MainProject().BindAll();
    MainProject().ShowFormulaStates();
    QVERIFY(hidden->isVisibleTo(sheet));
    MainProject().HideFormulaStates();
    QVERIFY(!hidden->isVisibleTo(sheet));

    MainProject().SetRunVisibility(true);
    QVERIFY(hidden->isVisibleTo(sheet));
    QVERIFY(shown->isVisibleTo(sheet));
}

void TestPXControls::widgetAndModelGoTogether()
{
    int followed = 0;
    bool frameGone = false;
    PXEditHooks().MakeEditFrame = [&](TPXElement&) {
        return std::make_unique<TCountingFrame>(followed, frameGone);
    };
    // Neither the pictures left nor the hook may outlive the counters.
    const auto dropFrames = qScopeGuard([this] {
        for (TPXElement* e : Sheet->Instruments())
            e->EditFrame.reset();
        PXEditHooks() = {};
    });
    TSheetModel& sheet = Sheet->Model();

    // Deleting the widget takes its model off the sheet.
    int gone = 0;
    std::unique_ptr<TTestWidget> doomed(NewWidget());
    TPXModel* model = &doomed->Model();
    doomed->Model().Gone = &gone;
    QVERIFY(sheet.Holds(model));
    QCOMPARE(ViewOf(model), static_cast<TPXElement*>(doomed.get()));
    doomed.reset();
    QCOMPARE(gone, 1);
    QVERIFY(frameGone); // the edit picture goes with its instrument
    QVERIFY(!sheet.Holds(model));

    // Removing the model from the sheet takes its widget.
    frameGone = false;
    QPointer<TTestWidget> widget(NewWidget());
    TTestWidget* keeper = NewWidget();
    QCOMPARE(Sheet->Instruments(), (std::vector<TPXElement*>{widget.data(), keeper}));
    sheet.Remove(&widget->Model());
    QVERIFY(widget.isNull());
    QVERIFY(frameGone);
    QCOMPARE(Sheet->Instruments(), std::vector<TPXElement*>{keeper});
    QCOMPARE(sheet.Instruments(), std::vector<TPXModel*>{&keeper->Model()});
}

void TestPXControls::listingsBuildInKindOrder()
{
    // The registry keeps the builders after this test; the log they write
    // to lives as long as they do.
    auto built = std::make_shared<QStringList>();
    const auto restore = qScopeGuard([] { RegisterPXWidgetKinds(); });
    // Registered in reverse; built in the kinds' start-up order.
    TPropertyEditor panel;
    const std::vector<TPXKind>& kinds = PXKinds();
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
        const QString tag = it->ClassTag;
        // Each builder is handed the panel the listings are built on.
        const auto log = [built, tag, &panel](TPropertyEditor& editor) {
            *built << (&editor == &panel ? tag : tag + " on another panel");
        };
        RegisterPXWidgetKind({it->ClassTag, {}, log});
    }
    BuildPXListings(panel);
    QStringList expected;
    for (const TPXKind& kind : kinds)
        expected << kind.ClassTag;
    QCOMPARE(expected.size(), 14);
    QCOMPARE(*built, expected);
}

void TestPXControls::everyKindWithAModelHasAWidget()
{
    RegisterPXWidgetKinds();
    QCOMPARE(PXKindsWithoutWidget(), std::vector<std::string>{});
    // A kind left out of the list is found.
    const auto restore = qScopeGuard([] { RegisterPXWidgetKinds(); });
    RegisterPXWidgetKind({"PXNumericDisp", {}, {}});
    QCOMPARE(PXKindsWithoutWidget(), std::vector<std::string>{"PXNumericDisp"});
}

PLEXATO_TEST_CLASS(TestPXControls)
#include "tst_uPXControls.moc"
