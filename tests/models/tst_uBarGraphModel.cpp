// The bar graph's model without a display: its settings and their bounds,
// the step geometry and the lit count, the mapping between values, fills and
// pointer positions, the texts it shows, what a release puts on the wire,
// the frame colour of the formula states, its file block and a paste.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uBarGraphModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

using B = TBarGraphModel;

// NaN and Inf feed the rows that check how limits, values and pointer positions behave when they
// are not finite.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

using TNumericSetting = TNumericSettingOf<B>;

// Maps the key used in the settingsAreBounded rows to a setter and getter pair, so one test body
// covers every numeric setting. The integer setters take int32_t and the row value is cast first;
// 2e9 still fits in int32_t, so the cap of 9000 on the step gap comes from the setter, not from
// the cast.
const std::map<QString, TNumericSetting>& NumericSettings()
{
    // A function-local static is built once, on the first call, and every later lookup through
    // at() reads the same map.
    static const std::map<QString, TNumericSetting> settings{
        {"stepQty", {[](B& b, double v) { b.SetStepQty(int32_t(v)); }, &B::StepQty}},
        {"stepClearance",
         {[](B& b, double v) { b.SetStepClearance(int32_t(v)); }, &B::StepClearance}},
        {"clearance x", {[](B& b, double v) { b.SetClearanceX(int32_t(v)); }, &B::ClearanceX}},
        {"clearance y", {[](B& b, double v) { b.SetClearanceY(int32_t(v)); }, &B::ClearanceY}},
        {"mode", {[](B& b, double v) { b.SetMode(int32_t(v)); }, &B::Mode}},
        {"minScale", {&B::SetMinScale, &B::MinScale}},
        {"maxScale", {&B::SetMaxScale, &B::MaxScale}},
    };
    return settings;
}

// The lines of the block of set `name` in a written project, header first.
QStringList BlockOf(const QByteArray& file, const QString& name)
{
    // Collects every line from a set header named `name` up to the next header, so if the set
    // occurs twice both blocks are joined.
    QStringList block;
    bool inside = false;
    // SkipEmptyParts drops blank lines, so they are neither compared nor able to end a block.
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        // Set headers are single words; entries are "key value".
        if (!line.contains(' '))
            inside = line == name;
        if (inside)
            block << line;
    }
    return block;
}

} // namespace

// QtTest calls init before and cleanup after every test function, so each test runs between one
// Start and one Stop.
class TestBarGraphModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void settingsAreBounded_data();
    void settingsAreBounded();
    void litSteps_data();
    void litSteps();
    void stepGeometry_data();
    void stepGeometry();
    void pointerSnapsToSteps_data();
    void pointerSnapsToSteps();
    void restPosition();
    void scaleChangeShowsTheValueAnew();
    void receivedValueWaitsForTheRefresh();
    void texts_data();
    void texts();
    void send_data();
    void send();
    void formulaState_data();
    void formulaState();
    void defaultBlock();
    void loadRestoresTheOutput();
    void pasteCopiesEveryValue();

private:
    // Makes the bar through the project, so it sits in a sheet, owns an output and has its file
    // set; the bare `B b;` used elsewhere has none of these. The static_cast assumes the kind name
    // yields a bar, which defaults checks with dynamic_cast.
    B& NewBar();
};

void TestBarGraphModel::init()
{
    Start();
}

void TestBarGraphModel::cleanup()
{
    Stop();
}

B& TestBarGraphModel::NewBar()
{
    return *static_cast<B*>(Project->NewInstrument("PXBarGraph"));
}

void TestBarGraphModel::defaults()
{
    auto* b = dynamic_cast<B*>(Project->NewInstrument("PXBarGraph"));
    QVERIFY(b);
    QCOMPARE(b->TypeCode, int32_t(tcBarGraph));
    QCOMPARE(b->ClassTag, std::string("PXBarGraph"));
    QCOMPARE(b->IoKind, int32_t(ioNumberIn));
    QVERIFY(b->RefreshByTimer);
    QCOMPARE(b->Width(), 50);
    QCOMPARE(b->Height(), 100);
    QCOMPARE(b->GetBackColor(), TColor(0x00A6A6A6));
    QCOMPARE(b->Mode(), int32_t(B::ModeInOut));
    QVERIFY(b->Vertical());
    QCOMPARE(b->MinScale(), 0.0);
    QCOMPARE(b->MaxScale(), 100.0);
    QCOMPARE(b->StepQty(), 10);
    QCOMPARE(b->StepClearance(), 2);
    QCOMPARE(b->ClearanceX(), 5);
    QCOMPARE(b->ClearanceY(), 5);
    QVERIFY(b->EffectA());
    QVERIFY(!b->EffectB());
    QCOMPARE(b->BarBackColor(), TColor(0x00707070));
    QCOMPARE(b->LightColor(), TColor(0x000080FF));
    QCOMPARE(b->DarkColor(), TColor(0x00E9E9E9));
    QVERIFY(!b->ShowName() && !b->ShowSource() && !b->ShowUnit() && !b->ShowMarks());
    QVERIFY(b->FileSet);
    // The instrument holds the very set object the project keeps for its kind, not a copy with
    // equal contents.
    QCOMPARE(b->FileSet, Project->KindSet("PXBarGraph"));
    // The set name is written in mixed case.
    QCOMPARE(b->FileSet->Name, std::string("PXBarGraph"));

    // The output stands in the sheet's list right behind its host.
    TAttachedPXModel& out = b->Output();
    // The output's host points back at the bar itself, seen as its TPXModel base.
    QCOMPARE(&out.Host(), static_cast<TPXModel*>(b));
    QVERIFY(out.IsAttached);
    QCOMPARE(out.ClassTag, std::string("PXBarGraphOut"));
    QCOMPARE(out.IoKind, int32_t(ioOut));
    QVERIFY(!out.RefreshByTimer);
    TSheetModel* sheet = b->Sheet();
    QVERIFY(sheet);
    // The list holds exactly the bar and its output, in that order.
    QCOMPARE(sheet->Instruments(), (std::vector<TPXModel*>{b, &out}));
    // Removing the host takes its output with it: one call leaves the sheet empty.
    sheet->Remove(b);
    QVERIFY(sheet->Instruments().empty());
}

// Each row names a setting from NumericSettings, the value given to its setter and the value its
// getter must then return.
void TestBarGraphModel::settingsAreBounded_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    // No steps would divide the bar by zero in the painter.
    QTest::newRow("no steps become one") << "stepQty" << 0.0 << 1.0;
    QTest::newRow("negative steps become one") << "stepQty" << -7.0 << 1.0;
    QTest::newRow("a thousand steps stay") << "stepQty" << 1000.0 << 1000.0;
    QTest::newRow("steps at most a thousand") << "stepQty" << 1001.0 << 1000.0;
    QTest::newRow("step gap not below 0") << "stepClearance" << -2.0 << 0.0;
    QTest::newRow("step gap 0 stays") << "stepClearance" << 0.0 << 0.0;
    QTest::newRow("step gap at most 9000") << "stepClearance" << 2e9 << 9000.0;
    QTest::newRow("border x not below 0") << "clearance x" << -5.0 << 0.0;
    QTest::newRow("border y not below 0") << "clearance y" << -1.0 << 0.0;
    QTest::newRow("border y in range") << "clearance y" << 12.0 << 12.0;
    // Mode 1 is kept, while 3 and −1 both come back as 0, the input mode.
    QTest::newRow("mode output") << "mode" << 1.0 << 1.0;
    QTest::newRow("mode beyond the list is input") << "mode" << 3.0 << 0.0;
    QTest::newRow("negative mode is input") << "mode" << -1.0 << 0.0;
    // An endless or undefined limit leaves no scale: it is ignored.
    QTest::newRow("minimum finite") << "minScale" << -2.5 << -2.5;
    // The rejected limit leaves the default in place, 0 for the minimum and 100 for the maximum.
    QTest::newRow("minimum endless ignored") << "minScale" << -Inf << 0.0;
    QTest::newRow("minimum not a number ignored") << "minScale" << NaN << 0.0;
    QTest::newRow("maximum endless ignored") << "maxScale" << Inf << 100.0;
    QTest::newRow("maximum not a number ignored") << "maxScale" << NaN << 100.0;
}

void TestBarGraphModel::settingsAreBounded()
{
    QFETCH(QString, key);
    QFETCH(double, given);
    QFETCH(double, stored);
    // A default-constructed bar outside any project is enough, since the bounds are checked by the
    // setters alone.
    B b;
    const TNumericSetting& setting = NumericSettings().at(key);
    setting.Set(b, given);
    QCOMPARE(setting.Get(b), stored);
}

// pos is the value's fraction of the scale, (value − min) / (max − min), and lit is pos × steps
// rounded to a whole step count.
void TestBarGraphModel::litSteps_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pos");
    QTest::addColumn<int>("lit");
    // Halves go to the even neighbour.
    QTest::newRow("55 lights 6") << 0.0 << 100.0 << 10 << 55.0 << 0.55 << 6;
    // 0.45 × 10 is 4.5, which goes to the even 4, while 0.55 × 10 is 5.5 and goes to 6.
    QTest::newRow("45 lights 4") << 0.0 << 100.0 << 10 << 45.0 << 0.45 << 4;
    QTest::newRow("65 lights 6") << 0.0 << 100.0 << 10 << 65.0 << 0.65 << 6;
    QTest::newRow("75 lights 8") << 0.0 << 100.0 << 10 << 75.0 << 0.75 << 8;
    QTest::newRow("just above a half") << 0.0 << 100.0 << 10 << 45.1 << 0.451 << 5;
    QTest::newRow("full") << 0.0 << 100.0 << 10 << 100.0 << 1.0 << 10;
    // The fill is clamped: the bar is pinned to its ends.
    QTest::newRow("above the scale lights all") << 0.0 << 100.0 << 10 << 150.0 << 1.0 << 10;
    QTest::newRow("endless lights all") << 0.0 << 100.0 << 10 << Inf << 1.0 << 10;
    QTest::newRow("below the scale lights none") << 0.0 << 100.0 << 10 << -5.0 << 0.0 << 0;
    QTest::newRow("not a number lights none") << 0.0 << 100.0 << 10 << NaN << 0.0 << 0;
    QTest::newRow("zero range lights none") << 5.0 << 5.0 << 10 << 7.0 << 0.0 << 0;
    // With min 100 and max 0, the value 25 gives (25 − 100) / (0 − 100) = 0.75, which lights 8 of
    // 10.
    QTest::newRow("falling scale") << 100.0 << 0.0 << 10 << 25.0 << 0.75 << 8;
    // (0 − (−50)) / 100 = 0.5 of four steps lights 2.
    QTest::newRow("shifted scale") << -50.0 << 50.0 << 4 << 0.0 << 0.5 << 2;
    QTest::newRow("a thousand steps") << 0.0 << 100.0 << 1000 << 12.5 << 0.125 << 125;
    QTest::newRow("one step, below half") << 0.0 << 100.0 << 1 << 49.0 << 0.49 << 0;
    // 0.5 × 1 is a half, so it goes to the even 0 and the single step stays dark.
    QTest::newRow("one step, half") << 0.0 << 100.0 << 1 << 50.0 << 0.5 << 0;
}

void TestBarGraphModel::litSteps()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, steps);
    QFETCH(double, value);
    QFETCH(double, pos);
    B b;
    b.SetMinScale(min);
    b.SetMaxScale(max);
    b.SetStepQty(steps);
    // QCOMPARE on doubles compares fuzzily, so 0.55 matches even when the division does not land
    // exactly on it.
    QCOMPARE(b.ValueToPos(value), pos);
    // QTEST reads the expected count from the "lit" column without a QFETCH. The fill is passed
    // through ValueToPos again, so LitSteps is checked on the same position as above.
    QTEST(int(B::LitSteps(b.ValueToPos(value), b.StepQty())), "lit");
}

// length is the inner bar length in pixels, count the number of steps and gap the pixels between
// two steps.
void TestBarGraphModel::stepGeometry_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("extra");
    // A bar of 100 pixels with clearance 5 is 90 long: 10 steps of 7 and 9
    // gaps of 2 leave 2 pixels for the two top steps.
    QTest::newRow("100 px bar, 10 steps, gap 2") << 90 << 10 << 2 << 7 << 2;
    // Step is the integer quotient of the length, less count − 1 gaps, by count, and extra is its
    // remainder: 78 − 9 × 2 = 60 gives 6 and 0, and 20 − 9 × 1 = 11 gives 1 and 1.
    QTest::newRow("even division") << 78 << 10 << 2 << 6 << 0;
    QTest::newRow("one step fills the bar") << 50 << 1 << 2 << 50 << 0;
    QTest::newRow("no gaps") << 95 << 10 << 0 << 9 << 5;
    QTest::newRow("fewer pixels than steps") << 20 << 10 << 1 << 1 << 1;
    // 3000 − 999 = 2001 over 1000 steps gives steps of 2 and one extra pixel.
    QTest::newRow("a thousand steps on 3000 px") << 3000 << 1000 << 1 << 2 << 1;
    // No room left by the gaps: steps of no length, nothing negative.
    QTest::newRow("too short for the gaps") << 10 << 10 << 2 << 0 << 0;
    QTest::newRow("gaps fill it exactly") << 18 << 10 << 2 << 0 << 0;
    // The gaps alone, 18 pixels, already exceed the length, so the division would go negative;
    // both results are held at 0.
    QTest::newRow("negative length") << -4 << 10 << 2 << 0 << 0;
    // 999 gaps of 9000 pixels overrun a 9000 pixel bar by far, and the step still comes out 0, not
    // some other value.
    QTest::newRow("wide gaps do not wrap") << 9000 << 1000 << 9000 << 0 << 0;
    // A count of 0 is treated as a single step that takes the whole 30 pixels.
    QTest::newRow("no steps count as one") << 30 << 0 << 2 << 30 << 0;
}

void TestBarGraphModel::stepGeometry()
{
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(int, gap);
    QFETCH(int, step);
    QFETCH(int, extra);
    const TBarSteps s = TBarSteps::Of(length, count, gap);
    QCOMPARE(s.Step, step);
    QCOMPARE(s.Extra, extra);
    const int n = s.Count;
    // Count is the requested number, raised to one when that is zero or less.
    QCOMPARE(n, std::max(count, 1));
    // The first `extra` steps from the far end are one pixel longer; the
    // steps follow one gap apart and the last one ends at the bar's end.
    for (int i = 0; i < n; ++i) {
        QCOMPARE(s.Length(i), step + (i < extra ? 1 : 0));
        if (i + 1 < n)
            QCOMPARE(s.Start(i + 1), s.Start(i) + s.Length(i) + gap);
    }
    // Steps are laid out from offset 0 whatever the length.
    QCOMPARE(s.Start(0), 0);
    // When both step and extra are 0 the steps cover nothing, so they cannot end at the bar's
    // length; the check is left out for those rows.
    if (step > 0 || extra > 0)
        QCOMPARE(s.Start(n - 1) + s.Length(n - 1), length);
}

// along is the pointer's distance along the bar in pixels and length the bar's length; pos is
// along / length, clamped to 0..1 and snapped to the nearest multiple of 1 / steps.
void TestBarGraphModel::pointerSnapsToSteps_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("along");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("pos");
    QTest::newRow("origin") << 10 << 0.0 << 78 << 0.0;
    QTest::newRow("far end") << 10 << 78.0 << 78 << 1.0;
    QTest::newRow("middle") << 10 << 39.0 << 78 << 0.5;
    // 42 / 78 is about 0.538, that is 5.38 steps, which snaps to 5 and gives 0.5; 43 / 78 gives
    // 5.51 steps, which snaps to 6 and gives 0.6.
    QTest::newRow("rounds down") << 10 << 42.0 << 78 << 0.5;
    QTest::newRow("rounds up") << 10 << 43.0 << 78 << 0.6;
    QTest::newRow("before the origin") << 10 << -30.0 << 78 << 0.0;
    QTest::newRow("beyond the far end") << 10 << 300.0 << 78 << 1.0;
    // 30 / 100 of four steps is 1.2 steps, which snaps to one step, 0.25.
    QTest::newRow("four steps") << 4 << 30.0 << 100 << 0.25;
    QTest::newRow("one step") << 1 << 60.0 << 100 << 1.0;
    // A bar of no length and a position that is not a number both give 0 instead of a division
    // result.
    QTest::newRow("bar of no length") << 10 << 5.0 << 0 << 0.0;
    QTest::newRow("not a number") << 10 << NaN << 78 << 0.0;
}

void TestBarGraphModel::pointerSnapsToSteps()
{
    QFETCH(int, steps);
    QFETCH(double, along);
    QFETCH(int, length);
    B b;
    b.SetStepQty(steps);
    const double pos = b.PointerPos(along, length);
    QTEST(pos, "pos");
    // A snapped fill lights exactly its steps.
    QCOMPARE(B::LitSteps(pos, steps), int(std::lround(pos * steps)));
}

// RestPos is the fill the bar rests at, chosen by mode from the received value or the value last
// sent.
void TestBarGraphModel::restPosition()
{
    B& b = NewBar();
    b.SetValue(30);
    // Not connected: the value is still taken as the one last sent.
    QCOMPARE(int(b.SendValue(70)), int(B::SendNotSent));
    QCOMPARE(b.OutValue(), 70.0);
    // In the default in-and-out mode the fill follows the input value: 30 of 100.
    QCOMPARE(b.RestPos(), 0.3);
    b.SetMode(B::ModeIn);
    QCOMPARE(b.RestPos(), 0.3);
    // In output mode nothing feeds the input: the bar rests at the value last sent.
    b.SetMode(B::ModeOut);
    QCOMPARE(b.RestPos(), 0.7);
    b.SetMaxScale(50);
    // 70 on a scale up to 50 would be 1.4 and is clamped to the full bar.
    QCOMPARE(b.RestPos(), 1.0);
}

// TAspectLog records, in order, the aspects the model announces to its view.
void TestBarGraphModel::scaleChangeShowsTheValueAnew()
{
    B b;
    b.SetValue(7.5);
    TAspectLog log;
    b.SetView(&log);
    // The marks change and the held value shows on the new scale at once.
    b.SetMaxScale(10);
    QCOMPARE(log.Aspects, (std::vector<TPXAspect>{TPXAspect::Caption, TPXAspect::Value}));
    // The redraw is announced at once, so nothing is left flagged for the timed refresh.
    QVERIFY(!b.Changed.load());
    // The held 7.5 is now read on the 0..10 scale: 0.75.
    QCOMPARE(b.RestPos(), 0.75);
    // An ignored limit tells nobody.
    log.Aspects.clear();
    b.SetMinScale(NaN);
    QVERIFY(log.Aspects.empty());
    // The view is detached before the log leaves scope.
    b.SetView(nullptr);
}

// A received value is stored at once, but the view hears of it only when the project refreshes its
// instruments.
void TestBarGraphModel::receivedValueWaitsForTheRefresh()
{
    B& b = NewBar();
    b.SetSource("#5*2");
    Project->BindAll();
    QVERIFY(b.FormulaOk);
    // Only the bar is in the refresh list; its output, which does not refresh by timer, is not.
    QCOMPARE(Project->RefreshList(), std::vector<TPXModel*>{&b});
    TAspectLog log;
    b.SetView(&log);
    // The frame carries 30 for channel 5, and the formula doubles it to 60.
    QVERIFY(Terminal->DecodeFrame("#5F30;", nullptr, true));
    QCOMPARE(b.Value.load(), 60.0);
    QVERIFY(b.Changed.load());
    QVERIFY(log.Aspects.empty());
    Project->RefreshInstruments();
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Value});
    // 60 of 100 over 10 steps lights 6.
    QCOMPARE(B::LitSteps(b.RestPos(), b.StepQty()), 6);
    // "Clear values" empties the bar.
    b.InitValue = 40;
    // InitValue is set to 40 before the reset, and the value and fill still come back at 0.
    Project->ResetAllValues();
    QCOMPARE(b.Value.load(), 0.0);
    QCOMPARE(b.RestPos(), 0.0);
    b.SetView(nullptr);
}

// The caption is the name, followed by " =" and the formula when the source is shown; the marks
// carry the unit only when it is shown and not empty.
void TestBarGraphModel::texts_data()
{
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("minMark");
    QTest::addColumn<QString>("maxMark");
    QTest::newRow("name and formula") << true << true << false << "V"
                                      << "Tank =#5*2"
                                      << "-2.5"
                                      << "7.12";
    QTest::newRow("name only") << true << false << true << "V"
                               << "Tank"
                               << "-2.5V"
                               << "7.12V";
    // With the name hidden the caption still starts with the space before "=", and an empty unit
    // adds nothing to the marks even though it is shown.
    QTest::newRow("formula only") << false << true << true << ""
                                  << " =#5*2"
                                  << "-2.5"
                                  << "7.12";
    QTest::newRow("neither") << false << false << false << "V"
                             << ""
                             << "-2.5"
                             << "7.12";
}

void TestBarGraphModel::texts()
{
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    QFETCH(bool, showUnit);
    QFETCH(QString, unit);
    // A bare bar is enough, since the texts come from the model's own settings.
    B b;
    b.SetName("Tank");
    b.SetSource("#5*2");
    b.SetShowName(showName);
    b.SetShowSource(showSource);
    b.SetUnitText(unit);
    b.SetShowUnit(showUnit);
    b.SetMinScale(-2.5);
    // Two decimals, cut rather than rounded.
    b.SetMaxScale(7.129);
    QTEST(b.CaptionText(), "caption");
    // The caption is shown exactly when the name or the formula is.
    QCOMPARE(b.CaptionShown(), showName || showSource);
    QTEST(b.MinMarkText(), "minMark");
    QTEST(b.MaxMarkText(), "maxMark");
}

// The expected frame is "#", the output channel, "F", the value and ";", with whole values written
// without a point.
void TestBarGraphModel::send_data()
{
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("frame"); // empty: nothing goes out
    QTest::addColumn<int>("result");
    // The enum results are kept as int, so they can go into the int column.
    const int sent = B::SendSent;
    const int notSent = B::SendNotSent;
    const int rejected = B::SendRejected;
    QTest::newRow("connected") << "#11" << true << 55.0 << "#11F55;" << sent;
    QTest::newRow("fraction with a point") << "#7" << true << 0.5 << "#7F0.5;" << sent;
    QTest::newRow("negative") << "#7" << true << -20.0 << "#7F-20;" << sent;
    QTest::newRow("not connected") << "#11" << false << 55.0 << "" << notSent;
    // An output formula that is not a single channel, an empty formula and a value that is not a
    // number are all rejected; when not connected the send is only not sent.
    QTest::newRow("output needs one channel") << "#11+1" << true << 55.0 << "" << rejected;
    QTest::newRow("no output formula") << "" << true << 55.0 << "" << rejected;
    QTest::newRow("value not a number") << "#11" << true << NaN << "" << rejected;
}

void TestBarGraphModel::send()
{
    QFETCH(QString, outSource);
    QFETCH(bool, connected);
    QFETCH(double, value);
    QFETCH(QString, frame);
    QFETCH(int, result);

    B& b = NewBar();
    b.SetOutSource(outSource);
    Project->BindAll();
    // Without Connect the terminal stays unconnected, which gives the not-sent rows.
    if (connected)
        Terminal->Connect();
    QCOMPARE(int(b.SendValue(value)), result);
    // Port->Sent lists the frames written, so an empty frame column expects none at all.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    // The value is taken whatever became of the frame.
    if (!std::isnan(value))
        QCOMPARE(b.OutValue(), value);
}

// The pen colour shows whether the formulas in use are valid: in mode 0 only the input, in mode 1
// only the output, and in mode 2 both.
void TestBarGraphModel::formulaState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<TColor>("pen");
    QTest::newRow("input valid") << 0 << "#5"
                                 << "#7+1" << FormulaOkColor;
    QTest::newRow("input invalid") << 0 << "#5+"
                                   << "#7" << FormulaInvalidColor;
    // In output mode the broken input "#5+" plays no part, while "#7+1" is not a single channel
    // and makes the output invalid.
    QTest::newRow("output valid") << 1 << "#5+"
                                  << "#7" << FormulaOkColor;
    QTest::newRow("output with a sum") << 1 << "#5"
                                       << "#7+1" << FormulaInvalidColor;
    QTest::newRow("both empty") << 2 << ""
                                << "" << FormulaEmptyColor;
    // In mode 2 an empty output does not spoil a valid input; only when both are empty is the
    // state shown as empty.
    QTest::newRow("input valid, output empty") << 2 << "#5*2"
                                               << "" << FormulaOkColor;
    QTest::newRow("output invalid") << 2 << "#5"
                                    << "#7+1" << FormulaInvalidColor;
}

void TestBarGraphModel::formulaState()
{
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QString, outSource);
    QFETCH(TColor, pen);

    B& b = NewBar();
    b.SetMode(mode);
    b.SetSource(source);
    b.SetOutSource(outSource);
    // The frame colour differs from every state colour, so the hide step can prove that the pen
    // returns to it.
    b.SetFrameColor(0x00000080);
    Project->BindAll();
    Project->ShowFormulaStates();
    QCOMPARE(b.PenColor(), pen);
    // In these rows the output's pen always equals its own frame colour, whatever the state.
    QCOMPARE(b.Output().PenColor(), b.Output().FrameColor());
    Project->HideFormulaStates();
    QCOMPARE(b.PenColor(), TColor(0x00000080));
}

// A new bar graph's block: every key, in file order, with its default.
void TestBarGraphModel::defaultBlock()
{
    // The returned reference is not needed: the bar lives in the project, which is what gets
    // saved.
    NewBar();
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(out));
    const QStringList expected{"PXBarGraph",
                               "denom \"\"",
                               "inSource \"\"",
                               "outSource \"\"",
                               "unit \"\"",
                               "showName false",
                               "showSource false",
                               "showUnit false",
                               "mode inOut",
                               "orientation vert",
                               "showMarks false",
                               "position x=0 y=0",
                               "size x=50 y=100",
                               "minScale 0",
                               "maxScale 100",
                               "stepQty 10",
                               "stepClearance 2",
                               "clearance x=5 y=5",
                               "effectA true",
                               "effectB false",
                               "bckGndColor $00A6A6A6",
                               "scaleBckGndColor $00707070",
                               "lightColor $000080FF",
                               "darkColor $00E9E9E9",
                               "frameColor $00C0C0C0",
                               "framewidth 6"};
    // BlockOf stops at the next header, so only the bar's own keys, in file order, are compared.
    QCOMPARE(BlockOf(out.data(), "PXBarGraph"), expected);
    // Only the host is written; its output goes with it.
    QVERIFY(!out.data().contains("PXBarGraphOut"));
}

// Loading a single host block yields both the bar and its output, with the output right behind it.
void TestBarGraphModel::loadRestoresTheOutput()
{
    // The block gives stepQty 0, a border x of 20000 and maxScale nan, each out of bounds or not a
    // number.
    QByteArray text("PXBarGraph\ndenom \"Level\"\ninSource \"#5/10\"\noutSource \"#8\"\n"
                    "mode out\norientation horz\nsize x=200 y=40\nstepQty 0\n"
                    "clearance x=20000 y=4\nmaxScale nan\n");
    QBuffer file(&text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Project->LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = Project->AllInstruments();
    QCOMPARE(loaded.size(), size_t(2));
    auto* b = dynamic_cast<B*>(loaded.front());
    QVERIFY(b);
    QCOMPARE(loaded.back(), static_cast<TPXModel*>(&b->Output()));
    QCOMPARE(b->Source(), QString("#5/10"));
    QCOMPARE(b->OutSource(), QString("#8"));
    QCOMPARE(b->Mode(), int32_t(B::ModeOut));
    QVERIFY(!b->Vertical());
    QCOMPARE(QSize(b->Width(), b->Height()), QSize(200, 40));
    // What the file gets wrong is bounded as the panel bounds it.
    QCOMPARE(b->StepQty(), 1);
    // 20000 is cut to the 9000 cap, while y = 4 is kept.
    QCOMPARE(b->ClearanceX(), 9000);
    QCOMPARE(b->ClearanceY(), 4);
    // nan is rejected like any other limit that is not finite, so the default 100 stays.
    QCOMPARE(b->MaxScale(), 100.0);
    Project->BindAll();
    QVERIFY(b->FormulaOk);
    QVERIFY(b->Output().FormulaOk);
    // Binding reads channel 8 from the output formula "#8".
    QCOMPARE(b->Output().OutChannel, 8);
}

// Every setting is set away from its default, so a value that the duplicate drops would show in
// the key loop below.
void TestBarGraphModel::pasteCopiesEveryValue()
{
    B& b = NewBar();
    b.SetName("Level");
    b.SetSource("#4");
    b.SetOutSource("#9");
    b.SetUnitText("l");
    b.SetShowName(true);
    b.SetShowSource(true);
    b.SetShowUnit(true);
    b.SetShowMarks(true);
    b.SetMode(B::ModeOut);
    b.SetVertical(false);
    b.SetLeft(50);
    b.SetTop(60);
    b.SetWidth(260);
    b.SetHeight(70);
    b.SetMinScale(-10);
    b.SetMaxScale(10);
    b.SetStepQty(25);
    b.SetStepClearance(1);
    b.SetClearanceX(3);
    b.SetClearanceY(4);
    b.SetEffectA(false);
    b.SetEffectB(true);
    b.SetBackColor(0x00101010);
    b.SetBarBackColor(0x00202020);
    b.SetLightColor(0x00303030);
    b.SetDarkColor(0x00404040);
    b.SetFrameColor(0x00505050);
    b.SetFrameWidth(2);

    // Duplicate returns a new host with an output of its own, not a shared one.
    auto* copy = dynamic_cast<B*>(b.Duplicate());
    QVERIFY(copy && copy != &b);
    QVERIFY(&copy->Output() != &b.Output());
    // The copy and its output are added after the original pair.
    QCOMPARE(b.Sheet()->Instruments(),
             (std::vector<TPXModel*>{&b, &b.Output(), copy, &copy->Output()}));
    // Every key of the set reads the same on the copy, but the position.
    for (const auto& entry : b.FileSet->Entries()) {
        const std::string key = entry->Key;
        const std::string mine = entry->GetValueText(static_cast<TPXModel*>(&b));
        const std::string theirs = entry->GetValueText(static_cast<TPXModel*>(copy));
        // The copy is placed at x=0 y=0, not at the original's 50 and 60.
        if (key == "position")
            QCOMPARE(theirs, std::string("x=0 y=0"));
        else
            QVERIFY2(mine == theirs, key.c_str());
    }
    QCOMPARE(copy->Output().Source(), QString("#9"));
    // Both outputs bind to their own channel.
    Project->BindAll();
    QCOMPARE(copy->Output().OutChannel, 9);
    QCOMPARE(b.Output().OutChannel, 9);
}

// The moc file included after it is needed because a Q_OBJECT class is declared inside this .cpp.
PLEXATO_TEST_CLASS(TestBarGraphModel)
#include "tst_uBarGraphModel.moc"
