// The analog display and slider's model without a display: its settings and
// their bounds, scale positions, the texts it shows, what the slider puts on
// the wire, the frame colour of the formula states, its file block and a
// paste.
#include "TestMain.h"

#include "models/AnalogCaptionRows.h"
#include "models/ModelKit.h"

#include "models/uAnalogDispModel.h"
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
#include <mutex>
#include <vector>

namespace {

using A = TAnalogDispModel;

// Non-finite inputs for the bound rows below: a setter either clamps them into its range or
// ignores them and keeps its previous value.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

using TNumericSetting = TNumericSettingOf<A>;

// Maps each file key to a setter and a getter, so that one data-driven test can set any numeric
// setting by key and read it back. Setters that take an int32_t get the double cut through int32_t
// first. For example, 7.0 becomes 7. 2e9 still fits in int32_t, so it is the setter's clamp, not
// the cast, that brings it down to a million.
const std::map<QString, TNumericSetting>& NumericSettings()
{
    // Built once, on the first call. Member pointers serve where the setter already takes a double
    // (thickness, scale limits); lambdas wrap the int32_t setters. Each getter is a const member
    // pointer that std::function calls on the model.
    static const std::map<QString, TNumericSetting> settings{
        {"spacing", {[](A& a, double v) { a.SetSpacing(int32_t(v)); }, &A::Spacing}},
        {"subspacing", {[](A& a, double v) { a.SetSubSpacing(int32_t(v)); }, &A::SubSpacing}},
        {"thickness", {&A::SetThickness, &A::Thickness}},
        {"subThickness", {&A::SetSubThickness, &A::SubThickness}},
        {"slideSpacing", {[](A& a, double v) { a.SetSliderSteps(int32_t(v)); }, &A::SliderSteps}},
        {"decimal", {[](A& a, double v) { a.SetDecimals(int32_t(v)); }, &A::Decimals}},
        {"mode", {[](A& a, double v) { a.SetMode(int32_t(v)); }, &A::Mode}},
        {"minScale", {&A::SetMinScale, &A::MinScale}},
        {"maxScale", {&A::SetMaxScale, &A::MaxScale}},
    };
    return settings;
}

using TSetFlag = void (A::*)(bool);
// Option names, the same strings the caption rows use, mapped to their bool setters. captions and
// settersTellTheView switch options on by name through these pointers, and settersTellTheView_data
// makes one row per key.
const std::map<QString, TSetFlag>& Flags()
{
    static const std::map<QString, TSetFlag> flags{
        {"showName", &A::SetShowName},           {"showOutName", &A::SetShowOutName},
        {"showSource", &A::SetShowSource},       {"showOutSource", &A::SetShowOutSource},
        {"showUnit", &A::SetShowUnit},           {"showNumeric", &A::SetShowNumeric},
        {"scaleLabeling", &A::SetScaleLabeling},
    };
    return flags;
}

// Copies the model's vector of scale texts into a QStringList, so that QTEST can compare it with
// the "texts" column.
QStringList ToList(const std::vector<QString>& texts)
{
    return QStringList(texts.begin(), texts.end());
}

// The lines of the block of set `name` in a written project, header first.
QStringList BlockOf(const QByteArray& file, const QString& name)
{
    // Unlike KeyBlocks, this keeps whole lines, header included. If the set appears more than
    // once, all its blocks run together in one list.
    QStringList block;
    bool inside = false;
    // SkipEmptyParts drops blank lines, so the result depends only on header and entry lines.
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        // Set headers are single words; entries are "key value".
        if (!line.contains(' '))
            inside = line == name;
        // A header line passes here itself, because inside was set to true on that same line.
        if (inside)
            block << line;
    }
    return block;
}

} // namespace

// Registers TPXAspect with Qt's metatype system so it can serve as a QTest column type and be read
// back with QFETCH in settersTellTheView.
Q_DECLARE_METATYPE(TPXAspect)

class TestAnalogDispModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function and cleanup after it. Each test therefore gets a
    // new terminal, file loader, project and recording port from TSendStage.
    void init();
    void cleanup();

    // Every test below uses either a free model, which belongs to no project, or one made through
    // Project on its first sheet.
    void defaults();
    void settingsAreBounded_data();
    void settingsAreBounded();
    void unitText_data();
    void unitText();
    void scalePositions_data();
    void scalePositions();
    void scaleChangeShowsTheValueAnew();
    void settersTellTheView_data();
    void settersTellTheView();
    void captions_data();
    void captions();
    void valueTexts_data();
    void valueTexts();
    void scaleTexts_data();
    void scaleTexts();
    void receivedValueWaitsForTheRefresh();
    void send_data();
    void send();
    void sendWithoutAWayOut_data();
    void sendWithoutAWayOut();
    void formulaState_data();
    void formulaState();
    void blockInBlockOut();
    void loadRestoresTheOutput();
    void pasteCopiesEveryValue();

private:
    // A new analog display on the project's first sheet, unbound and with the terminal not
    // connected.
    A& NewGauge();
    // The output formula bound and the table connected.
    A& NewSlider(const QString& outSource, int32_t mode = A::ModeOut);
};

void TestAnalogDispModel::init()
{
    // Links the ports to a new terminal and adds a single recording port. Tests read what was sent
    // from Port->Sent.
    Start();
}

void TestAnalogDispModel::cleanup()
{
    // Disconnects, drops the ports and destroys the project before its file loader and terminal.
    Stop();
}

A& TestAnalogDispModel::NewGauge()
{
    // NewInstrument takes the class tag. The static_cast relies on that tag producing a
    // TAnalogDispModel, which defaults checks with dynamic_cast.
    return *static_cast<A*>(Project->NewInstrument("PXAnalogDisp"));
}

A& TestAnalogDispModel::NewSlider(const QString& outSource, int32_t mode)
{
    A& a = NewGauge();
    // The mode is set before the output formula and the binding pass, in the same order
    // sendWithoutAWayOut uses by hand.
    a.SetMode(mode);
    a.SetOutSource(outSource);
    // The binding pass gives the output its OutChannel: 60 for "#60", as sendWithoutAWayOut
    // checks.
    Project->BindAll();
    // Connects only after binding. Without a connection, SendValue answers SendNotSent, as the
    // "not connected" row shows.
    Terminal->Connect();
    return a;
}

void TestAnalogDispModel::defaults()
{
    // The set name in capitals resolves to the same class as the tag "PXAnalogDisp", so
    // NewInstrument accepts either spelling.
    TPXModel* e = Project->NewInstrument("PXANALOGDISP");
    QVERIFY(e);
    auto* a = dynamic_cast<A*>(e);
    QVERIFY(a);
    QCOMPARE(a->TypeCode, int32_t(tcAnalogDisp));
    QCOMPARE(a->ClassTag, std::string("PXAnalogDisp"));
    QCOMPARE(a->IoKind, int32_t(ioNumberIn));
    QVERIFY(a->RefreshByTimer);
    QVERIFY(a->IsNumber.load());
    QCOMPARE(a->Value.load(), 0.0);
    // Default geometry is 200 by 40, horizontal, because Vertical is false below.
    QCOMPARE(a->Width(), 200);
    QCOMPARE(a->Height(), 40);
    QCOMPARE(a->GetBackColor(), TColor(0x00F0F0F0));
    QCOMPARE(a->Font().Name, std::string("default"));
    QCOMPARE(a->Font().Size, 9);
    QCOMPARE(a->Font().Color, DefaultFontColor);
    QCOMPARE(a->Mode(), int32_t(A::ModeIn));
    QVERIFY(!a->Vertical());
    // The default scale of 0 to 100 with 4 divisions gives the labels 0, 25, 50, 75 and 100 that
    // the "default" row of scaleTexts expects.
    QCOMPARE(a->MinScale(), 0.0);
    QCOMPARE(a->MaxScale(), 100.0);
    QCOMPARE(a->Spacing(), 4);
    QCOMPARE(a->SubSpacing(), 5);
    QCOMPARE(a->Thickness(), 3.0);
    QCOMPARE(a->SubThickness(), 2.0);
    QCOMPARE(a->SliderSteps(), 20);
    QCOMPARE(a->Decimals(), 2);
    QVERIFY(!a->FixedDecimals());
    QCOMPARE(a->NeedleColor(), TColor(0x000000FF));
    QCOMPARE(a->ScaleColor(), TColor(0x00000000));
    QCOMPARE(a->ScaleBackColor(), TColor(0x00FFFFFF));
    QVERIFY(!a->ShowName() && !a->ShowOutName() && !a->ShowSource() && !a->ShowOutSource());
    QVERIFY(!a->ShowUnit() && !a->ShowNumeric() && !a->ScaleLabeling());
    QVERIFY(a->FileSet);
    // FileSet is the project's shared set for the class tag, not a copy per instrument. Its name
    // is the upper-case header that files carry.
    QCOMPARE(a->FileSet, Project->KindSet("PXAnalogDisp"));
    QCOMPARE(a->FileSet->Name, std::string("PXANALOGDISP"));

    // The output stands in the sheet's list right behind its host.
    TAttachedPXModel& out = a->Output();
    // The output points back at its host, which owns it.
    QCOMPARE(&out.Host(), static_cast<TPXModel*>(a));
    QVERIFY(out.IsAttached);
    QCOMPARE(out.ClassTag, std::string("PXAnalogOut"));
    QCOMPARE(out.IoKind, int32_t(ioOut));
    // The output is not refreshed by the timer. receivedValueWaitsForTheRefresh checks that only
    // the host is on the refresh list.
    QVERIFY(!out.RefreshByTimer);
    QCOMPARE(a->OutValue(), 0.0);
    TSheetModel* sheet = a->Sheet();
    QVERIFY(sheet);
    QCOMPARE(out.Sheet(), sheet);
    // On the sheet the host comes first and its output directly after it. Duplicate and load keep
    // that pairing too.
    QCOMPARE(sheet->Instruments(), (std::vector<TPXModel*>{a, &out}));
    // Removing the host takes the output along.
    sheet->Remove(a);
    QVERIFY(sheet->Instruments().empty());
}

void TestAnalogDispModel::settingsAreBounded_data()
{
    // Each row gives a file key, a value handed to that key's setter, and what the getter must
    // return afterwards.
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    // No division of the scale by zero, no endless loops of marks.
    QTest::newRow("no divisions become one") << "spacing" << 0.0 << 1.0;
    QTest::newRow("negative divisions become one") << "spacing" << -5.0 << 1.0;
    QTest::newRow("divisions at most 100") << "spacing" << 1e6 << 100.0;
    QTest::newRow("divisions in range") << "spacing" << 7.0 << 7.0;
    QTest::newRow("fine divisions at least one") << "subspacing" << -3.0 << 1.0;
    QTest::newRow("fine divisions at most 100") << "subspacing" << 101.0 << 100.0;
    // Thicknesses map NaN to 0, clamp to 0 through 100 (infinity becomes 100) and keep fractions.
    QTest::newRow("thickness not a number is 0") << "thickness" << NaN << 0.0;
    QTest::newRow("thickness not below 0") << "thickness" << -1.0 << 0.0;
    QTest::newRow("thickness at most 100") << "thickness" << 1e9 << 100.0;
    QTest::newRow("thickness keeps a fraction") << "thickness" << 4.5 << 4.5;
    QTest::newRow("fine thickness not a number is 0") << "subThickness" << NaN << 0.0;
    QTest::newRow("fine thickness endless is 100") << "subThickness" << Inf << 100.0;
    // Slider steps are clamped to 0 through a million. 0 itself stays and means the slider moves
    // freely.
    QTest::newRow("slider steps not below 0") << "slideSpacing" << -4.0 << 0.0;
    QTest::newRow("slider steps 0 move freely") << "slideSpacing" << 0.0 << 0.0;
    QTest::newRow("slider steps at most a million") << "slideSpacing" << 2e9 << 1e6;
    QTest::newRow("decimals not below 0") << "decimal" << -1.0 << 0.0;
    QTest::newRow("decimals at most 20") << "decimal" << 25.0 << 20.0;
    // Modes 0 to 2 (input, output, both) are kept. Any other value falls back to input.
    QTest::newRow("mode output") << "mode" << 1.0 << 1.0;
    QTest::newRow("mode input and output") << "mode" << 2.0 << 2.0;
    QTest::newRow("mode beyond the list is input") << "mode" << 3.0 << 0.0;
    QTest::newRow("negative mode is input") << "mode" << -1.0 << 0.0;
    // An endless or undefined limit leaves no scale to draw: it is ignored.
    QTest::newRow("minimum finite") << "minScale" << -2.5 << -2.5;
    // An ignored limit leaves the default in place: 0 for the minimum and 100 for the maximum.
    QTest::newRow("minimum endless ignored") << "minScale" << -Inf << 0.0;
    QTest::newRow("minimum not a number ignored") << "minScale" << NaN << 0.0;
    // A very large finite limit is still accepted; only infinity and NaN are refused.
    QTest::newRow("maximum finite") << "maxScale" << 1e300 << 1e300;
    QTest::newRow("maximum endless ignored") << "maxScale" << Inf << 100.0;
    QTest::newRow("maximum not a number ignored") << "maxScale" << NaN << 100.0;
}

void TestAnalogDispModel::settingsAreBounded()
{
    QFETCH(QString, key);
    QFETCH(double, given);
    QFETCH(double, stored);
    // A free model with no project, view or sheet, so the setter and the getter are all that run.
    A a;
    // at() throws on a key missing from the table, so a misspelled row key fails loudly instead of
    // being skipped.
    const TNumericSetting& setting = NumericSettings().at(key);
    // From a value of its own, so that an ignored value shows as the default.
    if (key == "mode")
        a.SetMode(A::ModeOut);
    // For a mode row starting from output (1), the row "mode beyond the list is input" expects 0.
    // That shows the setter writes input instead of ignoring the value.
    setting.Set(a, given);
    QCOMPARE(setting.Get(a), stored);
}

void TestAnalogDispModel::unitText_data()
{
    // The same rows serve every model with a ten-character unit text.
    AddUnitCutRows();
}

void TestAnalogDispModel::unitText()
{
    QFETCH(QString, unit);
    A a;
    // The cut counts UTF-16 units. When the tenth unit would split a two-unit character, the whole
    // character is left out, so 9 units remain.
    a.SetUnitText(unit);
    QTEST(a.UnitText(), "stored");
}

void TestAnalogDispModel::scalePositions_data()
{
    // Each row gives a scale and a value. The expected position is (value − min) / (max − min).
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pos");
    // Positions are not clamped here; the gauge pins them to its ends.
    QTest::newRow("inside") << 0.0 << 100.0 << 25.0 << 0.25;
    QTest::newRow("above the scale") << 0.0 << 100.0 << 150.0 << 1.5;
    QTest::newRow("below the scale") << 0.0 << 100.0 << -5.0 << -0.05;
    QTest::newRow("shifted scale") << -50.0 << 50.0 << 0.0 << 0.5;
    // Falling scale: (25 − 100) / (0 − 100) = 0.75. A reversed scale is not swapped to rising.
    QTest::newRow("falling scale") << 100.0 << 0.0 << 25.0 << 0.75;
    // Small scale: (0.5 + 1) / 2 = 0.75.
    QTest::newRow("small scale") << -1.0 << 1.0 << 0.5 << 0.75;
}

void TestAnalogDispModel::scalePositions()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, pos);
    A a;
    a.SetMinScale(min);
    a.SetMaxScale(max);
    // Checks both directions of the conversion, so PosToValue must undo ValueToPos even outside
    // 0..1, for example at 1.5 and −0.05.
    QCOMPARE(a.ValueToPos(value), pos);
    QCOMPARE(a.PosToValue(pos), value);
    // Position 0 maps to the minimum and 1 to the maximum, even when the minimum is the larger of
    // the two.
    QCOMPARE(a.PosToValue(0.0), min);
    QCOMPARE(a.PosToValue(1.0), max);
}

void TestAnalogDispModel::scaleChangeShowsTheValueAnew()
{
    A a;
    // A scale without extent puts every value at its start.
    a.SetMinScale(5);
    a.SetMaxScale(5);
    // With min equal to max there is no extent to divide by. Every value maps to position 0, and
    // every position maps back to 5.
    QCOMPARE(a.ValueToPos(7), 0.0);
    QCOMPARE(a.ValueToPos(-7), 0.0);
    QCOMPARE(a.PosToValue(0.75), 5.0);

    // A new limit places the labels anew and shows the held value at once,
    // as a number even when the last thing received was a text.
    a.SetMaxScale(10);
    a.SetValue(7.5);
    // A text replaces the number, and IsNumber turns false.
    a.SetText("hello");
    QVERIFY(!a.IsNumber.load());
    TAspectLog log;
    a.SetView(&log);
    // Moving the minimum from 5 to 0 reports Layout and then Value, in that order. It sets
    // IsNumber again and clears Changed, and 7.5 on 0..10 lands at 0.75.
    a.SetMinScale(0);
    QCOMPARE(log.Aspects, (std::vector<TPXAspect>{TPXAspect::Layout, TPXAspect::Value}));
    QVERIFY(a.IsNumber.load());
    QVERIFY(!a.Changed.load());
    QCOMPARE(a.Value.load(), 7.5);
    QCOMPARE(a.ValueToPos(a.Value.load()), 0.75);
    // An ignored limit tells nobody.
    log.Aspects.clear();
    // Infinity is ignored, as in the bound rows, so no aspect is reported.
    a.SetMaxScale(Inf);
    QVERIFY(log.Aspects.empty());
    // log is declared after a and goes out of scope before it. Detaching first means a never holds
    // a pointer to a log that is gone.
    a.SetView(nullptr);
}

// The widget follows the model by the aspect each setter reports: an option
// that shows or hides a caption line or the scale numbers comes as Caption
// (the widget keeps the gauge's size), texts and the gauge's own options as
// Kind, what only moves the parts as Layout, colours and fonts as Look.
void TestAnalogDispModel::settersTellTheView_data()
{
    // Each row names a setter and the single aspect it must report. Every flag in Flags() expects
    // Caption.
    QTest::addColumn<QString>("setter");
    QTest::addColumn<TPXAspect>("aspect");
    for (const auto& [flag, set] : Flags())
        QTest::newRow(qPrintable(flag)) << flag << TPXAspect::Caption;
    QTest::newRow("output name") << "outDenom" << TPXAspect::Caption;
    QTest::newRow("output formula") << "outSource" << TPXAspect::Caption;
    QTest::newRow("unit") << "unit" << TPXAspect::Kind;
    QTest::newRow("mode") << "mode" << TPXAspect::Kind;
    QTest::newRow("orientation") << "orientation" << TPXAspect::Kind;
    QTest::newRow("decimals") << "decimal" << TPXAspect::Kind;
    QTest::newRow("fixed decimals") << "fixedDecimal" << TPXAspect::Kind;
    QTest::newRow("divisions") << "spacing" << TPXAspect::Layout;
    QTest::newRow("fine divisions") << "subspacing" << TPXAspect::Layout;
    QTest::newRow("thickness") << "thickness" << TPXAspect::Layout;
    QTest::newRow("fine thickness") << "subThickness" << TPXAspect::Layout;
    QTest::newRow("slider steps") << "slideSpacing" << TPXAspect::Layout;
    QTest::newRow("font") << "font" << TPXAspect::Look;
    QTest::newRow("needle colour") << "needleColor" << TPXAspect::Look;
    QTest::newRow("scale colour") << "scaleColor" << TPXAspect::Look;
    QTest::newRow("scale background") << "scaleBckGndColor" << TPXAspect::Look;
}

void TestAnalogDispModel::settersTellTheView()
{
    QFETCH(QString, setter);
    QFETCH(TPXAspect, aspect);
    // A free model with the log as its view. Each setter below is called once and must report
    // exactly one aspect.
    A a;
    TAspectLog log;
    a.SetView(&log);
    // A font that differs from the default only in Bold. Every other setter below also gets a
    // value that differs from its default in defaults, for example 4 decimals against 2 or 10
    // divisions against 4.
    TFontSpec font = a.Font();
    font.Bold = true;
    const std::map<QString, std::function<void()>> setters{
        {"outDenom",
         [&] {
             a.SetOutName("Pump");
         }},
        {"outSource",
         [&] {
             a.SetOutSource("#7");
         }},
        {"unit",
         [&] {
             a.SetUnitText("V");
         }},
        {"mode",
         [&] {
             a.SetMode(A::ModeInOut);
         }},
        {"orientation",
         [&] {
             a.SetVertical(true);
         }},
        {"decimal",
         [&] {
             a.SetDecimals(4);
         }},
        {"fixedDecimal",
         [&] {
             a.SetFixedDecimals(true);
         }},
        {"spacing",
         [&] {
             a.SetSpacing(10);
         }},
        {"subspacing",
         [&] {
             a.SetSubSpacing(2);
         }},
        {"thickness",
         [&] {
             a.SetThickness(1);
         }},
        {"subThickness",
         [&] {
             a.SetSubThickness(1);
         }},
        {"slideSpacing",
         [&] {
             a.SetSliderSteps(8);
         }},
        {"font",
         [&] {
             a.SetFont(font);
         }},
        {"needleColor",
         [&] {
             a.SetNeedleColor(0x00FF00);
         }},
        {"scaleColor",
         [&] {
             a.SetScaleColor(0x808080);
         }},
        {"scaleBckGndColor",
         [&] {
             a.SetScaleBackColor(0xEEEEEE);
         }},
    };
    // Flag names switch their option on through the member pointer. Every other name goes through
    // the setters map, whose at() throws on an unknown name.
    if (const auto flag = Flags().find(setter); flag != Flags().end())
        (a.*flag->second)(true);
    else
        setters.at(setter)();
    // Exactly one aspect: a setter that reported twice, or reported a second aspect, fails here.
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{aspect});
    a.SetView(nullptr);
}

void TestAnalogDispModel::captions_data()
{
    // The widget test uses the same rows, so the model's texts and the widget's labels are held to
    // one table.
    AddAnalogCaptionRows();
}

void TestAnalogDispModel::captions()
{
    QFETCH(int, mode);
    QFETCH(QStringList, flags);
    QFETCH(QString, inCaption);
    QFETCH(QString, outCaption);
    QFETCH(bool, values);

    // Fixed captions for every row: name T, formula #5, output name S, output formula #7, unit V.
    A a;
    a.SetName("T");
    a.SetSource("#5");
    a.SetOutName("S");
    a.SetOutSource("#7");
    a.SetUnitText("V");
    a.SetMode(mode);
    for (const QString& flag : flags)
        (a.*Flags().at(flag))(true);

    // "-" stands for a hidden caption. "numeric alone" therefore expects a caption that is shown
    // but empty, which is different from a hidden one.
    QCOMPARE(a.InCaptionShown() ? a.InCaptionText() : QString("-"), inCaption);
    QCOMPARE(a.OutCaptionShown() ? a.OutCaptionText() : QString("-"), outCaption);
    // The read-outs follow the mode as well as the option. The input read-out is never shown in
    // output mode, and the output read-out never in input mode.
    QCOMPARE(a.InValueShown(), values && mode != A::ModeOut);
    QCOMPARE(a.OutValueShown(), values && mode != A::ModeIn);
}

void TestAnalogDispModel::valueTexts_data()
{
    // NumberText cuts toward zero to the given decimals: 2.468 with 2 gives 2.46, and −12.99 with
    // 0 gives −12. Trailing zeros are dropped unless decimals are fixed. ValueText then adds the
    // unit, without a space, only when it is shown and not empty.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut, not rounded") << 2.468 << 2 << false << "V" << false << "2.46"
                                      << "2.46";
    // 60 with 2 decimals gives "60", because the zeros go, and then the shown unit gives "60V".
    QTest::newRow("trailing zeros go") << 60.0 << 2 << false << "V" << true << "60"
                                       << "60V";
    // Fixed decimals pad 50 with 1 decimal to "50.0".
    QTest::newRow("fixed decimals pad") << 50.0 << 1 << true << "V" << true << "50.0"
                                        << "50.0V";
    QTest::newRow("no decimals") << -12.99 << 0 << false << "" << true << "-12"
                                 << "-12";
    QTest::newRow("hidden unit") << 0.5 << 2 << false << "mm" << false << "0.5"
                                 << "0.5";
    QTest::newRow("empty unit") << 0.5 << 2 << false << "" << true << "0.5"
                                << "0.5";
}

void TestAnalogDispModel::valueTexts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, fixed);
    QFETCH(QString, unit);
    QFETCH(bool, showUnit);
    A a;
    a.SetDecimals(decimals);
    a.SetFixedDecimals(fixed);
    a.SetUnitText(unit);
    a.SetShowUnit(showUnit);
    QTEST(a.NumberText(value), "number");
    QTEST(a.ValueText(value), "shown");
}

void TestAnalogDispModel::scaleTexts_data()
{
    // The labels are spaced evenly from min to max, spacing + 1 of them. Thirds of 0..2 give
    // 0.666… and 1.333…, cut to 0.66 and 1.33.
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("default") << 0.0 << 100.0 << 4 << 2 << false
                             << QStringList{"0", "25", "50", "75", "100"};
    QTest::newRow("around zero") << -1.0 << 1.0 << 4 << 2 << false
                                 << QStringList{"-1", "-0.5", "0", "0.5", "1"};
    QTest::newRow("thirds cut, not rounded")
        << 0.0 << 2.0 << 3 << 2 << false << QStringList{"0", "0.66", "1.33", "2"};
    QTest::newRow("fixed decimals")
        << 0.0 << 1.0 << 2 << 1 << true << QStringList{"0.0", "0.5", "1.0"};
    // Spacing 0 is clamped to 1, leaving only the two end labels.
    QTest::newRow("no divisions become one")
        << 0.0 << 100.0 << 0 << 2 << false << QStringList{"0", "100"};
    // A falling scale keeps its order: the labels run from 10 down to 0.
    QTest::newRow("falling scale") << 10.0 << 0.0 << 2 << 2 << false << QStringList{"10", "5", "0"};
    QTest::newRow("scale without extent")
        << 5.0 << 5.0 << 2 << 2 << false << QStringList{"5", "5", "5"};
}

void TestAnalogDispModel::scaleTexts()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, spacing);
    QFETCH(int, decimals);
    QFETCH(bool, fixed);
    // A free model. Spacing and decimals go through the same bounded setters that
    // settingsAreBounded covers.
    A a;
    a.SetMinScale(min);
    a.SetMaxScale(max);
    a.SetSpacing(spacing);
    a.SetDecimals(decimals);
    a.SetFixedDecimals(fixed);
    // The unit belongs to the read-outs, never to the scale.
    a.SetUnitText("V");
    a.SetShowUnit(true);
    // ToList turns the vector of texts into a list that QTEST compares with the row's column.
    QTEST(ToList(a.ScaleTexts()), "texts");
}

void TestAnalogDispModel::receivedValueWaitsForTheRefresh()
{
    A& a = NewGauge();
    // The formula doubles channel 5, so a received 30 should read 60.
    a.SetSource("#5*2");
    Project->BindAll();
    QVERIFY(a.FormulaOk);
    // Only the host is on the refresh list. Its output, although on the same sheet, is not
    // refreshed by the timer.
    QCOMPARE(Project->RefreshList(), std::vector<TPXModel*>{&a});
    TAspectLog log;
    a.SetView(&log);
    // The frame carries channel 5 with the value 30. Doubled by the formula, that gives 60.
    QVERIFY(Terminal->DecodeFrame("#5F30;", nullptr, true));
    // Stored on the decoding side; the view hears of it at the refresh.
    QCOMPARE(a.Value.load(), 60.0);
    QVERIFY(a.Changed.load());
    QVERIFY(log.Aspects.empty());
    Project->RefreshInstruments();
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Value});
    QVERIFY(!a.Changed.load());
    // 60 on the default scale of 0..100 sits at 0.6.
    QCOMPARE(a.ValueToPos(a.Value.load()), 0.6);
    // "Clear values" takes the value back to 0, not to an initial value.
    a.InitValue = 40;
    Project->ResetAllValues();
    QCOMPARE(a.Value.load(), 0.0);
    a.SetView(nullptr);
}

void TestAnalogDispModel::send_data()
{
    QTest::addColumn<QString>("outSource");
    // Frames read "#<channel>F<value>;". With the scale at −100..100, position 0.75 gives −100 +
    // 0.75 × 200 = 50.
    QTest::addColumn<double>("limit"); // the scale runs from -limit to limit
    QTest::addColumn<double>("pos");
    QTest::addColumn<QString>("frame"); // empty: nothing goes out
    QTest::addColumn<int>("result");
    const int sent = A::SendSent;
    const int rejected = A::SendRejected;
    QTest::newRow("three quarters") << "#60" << 100.0 << 0.75 << "#60F50;" << sent;
    QTest::newRow("start") << "#60" << 100.0 << 0.0 << "#60F-100;" << sent;
    // Limit 1: −1 + 0.75 × 2 = 0.5, written with a decimal point.
    QTest::newRow("fraction with a point") << "#7" << 1.0 << 0.75 << "#7F0.5;" << sent;
    // An output formula must be a single channel. A sum, a function or an empty formula gives no
    // frame and SendRejected.
    QTest::newRow("output needs one channel") << "#60+1" << 100.0 << 0.75 << "" << rejected;
    QTest::newRow("output of a function") << "sin(#60)" << 100.0 << 0.75 << "" << rejected;
    QTest::newRow("no output formula") << "" << 100.0 << 0.75 << "" << rejected;
    // Limits so far apart that the value leaves the number range.
    QTest::newRow("limits beyond the number range") << "#60" << 1e308 << 0.75 << "" << rejected;
}

void TestAnalogDispModel::send()
{
    QFETCH(QString, outSource);
    QFETCH(double, limit);
    QFETCH(double, pos);
    QFETCH(QString, frame);
    QFETCH(int, result);

    // A bound output in output mode with the terminal connected, so only the formula and the value
    // decide the result.
    A& a = NewSlider(outSource);
    a.SetMinScale(-limit);
    a.SetMaxScale(limit);
    // The value a slider at this position stands for.
    const double value = a.PosToValue(pos);
    // OutFrame gives the text SendValue would put on the wire. It is empty exactly when the row
    // expects nothing to go out.
    QCOMPARE(QString::fromStdString(a.OutFrame(value)), frame);
    QCOMPARE(int(a.SendValue(value)), result);
    // The recording port holds the frame exactly once, or nothing at all.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    // The value is taken whatever became of the frame.
    QCOMPARE(a.OutValue(), value);
    // After a send the output holds a number, whatever the result was.
    QVERIFY(a.Output().IsNumber.load());
}

void TestAnalogDispModel::sendWithoutAWayOut_data()
{
    // The situation names how the path to the wire is cut off. An empty situation leaves the path
    // whole, so only the value can block the send.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("result");
    const int notSent = A::SendNotSent;
    const int rejected = A::SendRejected;
    QTest::newRow("not connected") << "disconnected" << 50.0 << notSent;
    QTest::newRow("no channel table") << "no table" << 50.0 << notSent;
    QTest::newRow("not on a sheet") << "no sheet" << 50.0 << notSent;
    QTest::newRow("no port admits the channel") << "filtered" << 50.0 << notSent;
    // A value without a number text never becomes a frame.
    QTest::newRow("endless value") << "" << Inf << rejected;
    QTest::newRow("value below the number range") << "" << -Inf << rejected;
    QTest::newRow("value not a number") << "" << NaN << rejected;
}

void TestAnalogDispModel::sendWithoutAWayOut()
{
    QFETCH(QString, situation);
    QFETCH(double, value);
    QFETCH(int, result);

    // Never added to a project, so this model has no sheet, and its output formula is never bound.
    A loose;
    loose.SetOutSource("#60");
    A& a = NewGauge();
    a.SetMode(A::ModeOut);
    a.SetOutSource("#60");
    Project->BindAll();
    QVERIFY(a.Output().FormulaOk);
    QCOMPARE(a.Output().OutChannel, 60);
    if (situation == "filtered") {
        // The port admits only channels 100 to 200, and 60 lies outside that range.
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    if (situation != "disconnected")
        Terminal->Connect();
    // Takes the channel table away after connecting, so the frame is there but there is nothing to
    // send it through.
    if (situation == "no table")
        Project->SetTerminal(nullptr);

    // The bound output has a frame for every finite value; the loose one
    // never went through the binding pass and has none.
    QCOMPARE(a.OutFrame(value).empty(), !std::isfinite(value));
    // Only the "no sheet" row sends from the loose model. Every other row sends from the bound
    // one.
    A& sender = situation == "no sheet" ? loose : a;
    QCOMPARE(int(sender.SendValue(value)), result);
    // In no row does anything reach the port, whether the result is SendNotSent or SendRejected.
    QVERIFY(Port->Sent.isEmpty());
    // Even a value that is refused is kept as the output's value, NaN included.
    if (std::isnan(value))
        QVERIFY(std::isnan(sender.OutValue()));
    else
        QCOMPARE(sender.OutValue(), value);
}

void TestAnalogDispModel::formulaState_data()
{
    // Each row gives the pen colour for the formula states. Input mode judges the input formula
    // alone, and output mode the output formula alone. With both, the frame is empty only if both
    // formulas are empty, invalid if either one is invalid, and valid otherwise.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<TColor>("pen");
    const TColor ok = FormulaOkColor;
    const TColor empty = FormulaEmptyColor;
    const TColor bad = FormulaInvalidColor;
    QTest::newRow("input valid") << 0 << "#5"
                                 << "#7+1" << ok;
    QTest::newRow("input empty") << 0 << ""
                                 << "#7" << empty;
    QTest::newRow("input invalid") << 0 << "#5+"
                                   << "#7" << bad;
    // In output mode the invalid input formula does not count.
    QTest::newRow("output valid") << 1 << "#5+"
                                  << "#7" << ok;
    QTest::newRow("output empty") << 1 << "#5"
                                  << "" << empty;
    // "#7+1" is valid as an input formula, but an output needs a single channel.
    QTest::newRow("output with a sum") << 1 << "#5"
                                       << "#7+1" << bad;
    QTest::newRow("both empty") << 2 << ""
                                << "" << empty;
    QTest::newRow("both valid") << 2 << "#5"
                                << "#7" << ok;
    QTest::newRow("input valid, output empty") << 2 << "#5*2"
                                               << "" << ok;
    // With both formulas in use, one valid formula and one empty formula still give the valid
    // colour.
    QTest::newRow("input empty, output valid") << 2 << ""
                                               << "#7" << ok;
    QTest::newRow("output invalid") << 2 << "#5"
                                    << "#7+1" << bad;
    QTest::newRow("input invalid") << 2 << "#5+"
                                   << "#7" << bad;
}

void TestAnalogDispModel::formulaState()
{
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QString, outSource);
    QFETCH(TColor, pen);

    A& a = NewGauge();
    a.SetMode(mode);
    a.SetSource(source);
    a.SetOutSource(outSource);
    // A frame colour of its own, so HideFormulaStates can be seen to restore it.
    a.SetFrameColor(0x00000080);
    Project->BindAll();
    const bool ok = a.FormulaOk;
    const bool empty = a.FormulaEmpty;
    TAspectLog log;
    a.SetView(&log);
    // Showing the states recolours the pen and reports Look exactly once.
    Project->ShowFormulaStates();
    QCOMPARE(a.PenColor(), pen);
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Look});
    // The input formula's own state is left as the binding pass set it.
    QCOMPARE(a.FormulaOk, ok);
    QCOMPARE(a.FormulaEmpty, empty);
    // The output's pen stays its frame colour; the host alone carries the state.
    QCOMPARE(a.Output().PenColor(), a.Output().FrameColor());
    Project->HideFormulaStates();
    // Hiding the states gives the pen back the frame colour set above.
    QCOMPARE(a.PenColor(), TColor(0x00000080));
    a.SetView(nullptr);
}

// Every key with a value other than its default, in file order: what is read
// is written back unchanged.
void TestAnalogDispModel::blockInBlockOut()
{
    // Numbers use a decimal comma ("-2,5"), colours are "$" with eight hex digits, the mode is
    // written as "inOut" and the orientation as "vert".
    const QStringList block{"PXANALOGDISP",
                            "denom \"Pressure\"",
                            "outDenom \"Pump\"",
                            "source \"#5/10\"",
                            "outSource \"#8\"",
                            "unit \"bar\"",
                            "showName true",
                            "showOutName true",
                            "showSource true",
                            "showOutSource true",
                            "showUnit true",
                            "mode inOut",
                            "orientation vert",
                            "showNumeric true",
                            "scaleLabeling true",
                            "position x=12 y=34",
                            "size x=140 y=320",
                            "decimal 1",
                            "fixedDecimal true",
                            "minScale -2,5",
                            "maxScale 7,5",
                            "spacing 5",
                            "subspacing 2",
                            "thickness 4",
                            "subThickness 1,5",
                            "slideSpacing 10",
                            "font name=\"DejaVu Sans\" size=11 color=$000000FF style=bold",
                            "bckGndColor $00C0FFC0",
                            "scaleBckGndColor $00E0E0FF",
                            "needleColor $00FF0000",
                            "scaleColor $00404040",
                            "frameColor $00000080",
                            "framewidth 3"};
    // The header plus 32 entries. This catches a row added or dropped by mistake from the list.
    QCOMPARE(block.size(), qsizetype(33));
    // Ends with a newline, as a written file does.
    QByteArray text = block.join('\n').toUtf8() + '\n';
    QBuffer in(&text);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The block is loaded into the stage's project, which starts empty, so the saved file holds
    // this one instrument.
    Project->LoadFromDevice(in);
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(out));
    // The whole block is compared, header included and in file order. A key written in another
    // place, or one added, fails here.
    QCOMPARE(BlockOf(out.data(), "PXANALOGDISP"), block);
}

void TestAnalogDispModel::loadRestoresTheOutput()
{
    A& a = NewGauge();
    a.SetName("Pressure");
    a.SetOutName("Pump");
    a.SetSource("#5/10");
    a.SetOutSource("#8");
    a.SetMode(A::ModeInOut);
    a.SetVertical(true);
    a.SetLeft(12);
    a.SetTop(34);
    a.SetWidth(140);
    a.SetHeight(320);
    a.SetMinScale(-2.5);
    a.SetShowNumeric(true);
    a.SetShowName(true);
    a.SetShowSource(true);
    a.SetShowOutName(true);
    a.SetShowOutSource(true);
    // The project is saved with the options set, then read back into a second project.
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(file));
    file.close();
    // Only the host is written; its output goes with it.
    QCOMPARE(file.data().count("PXANALOGDISP\n"), qsizetype(1));
    QVERIFY(!file.data().contains("PXAnalogOut"));

    // A second project with its own file loader, separate from the stage's terminal and port.
    TFileLoad otherFiles;
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    // Loading the host creates its output as well, placed directly after it.
    QCOMPARE(loaded.size(), size_t(2));
    auto* copy = dynamic_cast<A*>(loaded.front());
    QVERIFY(copy);
    QCOMPARE(loaded.back(), static_cast<TPXModel*>(&copy->Output()));
    QCOMPARE(copy->Output().Source(), QString("#8"));
    QCOMPARE(copy->OutName(), QString("Pump"));
    QCOMPARE(copy->Mode(), int32_t(A::ModeInOut));
    QVERIFY(copy->Vertical());
    // The stored size stays, whatever the options read after it.
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
             QRect(12, 34, 140, 320));
    QCOMPARE(copy->MinScale(), -2.5);
    // With the read-out shown, the caption ends in "=", as in the caption row "unit moves to the
    // value".
    QCOMPARE(copy->InCaptionText(), QString("Pressure=#5/10="));
    QCOMPARE(copy->OutCaptionText(), QString("Pump->#8="));
    // Both formulas bind in the loaded project.
    other.BindAll();
    QVERIFY(copy->FormulaOk);
    QCOMPARE(copy->Output().OutChannel, 8);
}

void TestAnalogDispModel::pasteCopiesEveryValue()
{
    A& a = NewGauge();
    a.SetLeft(50);
    a.SetTop(60);
    a.SetWidth(260);
    a.SetHeight(70);
    a.SetMode(A::ModeOut);
    a.SetOutSource("#9");
    a.SetShowOutSource(true);
    a.SetMaxScale(10);
    a.SetSliderSteps(7);
    a.SetNeedleColor(0x00123456);

    // Duplicate adds the copy and its own output to the same sheet, after the original pair.
    auto* copy = dynamic_cast<A*>(a.Duplicate());
    QVERIFY(copy);
    QVERIFY(copy != &a);
    QVERIFY(&copy->Output() != &a.Output());
    QCOMPARE(copy->Sheet(), a.Sheet());
    QCOMPARE(a.Sheet()->Instruments(),
             (std::vector<TPXModel*>{&a, &a.Output(), copy, &copy->Output()}));
    // The copy starts at 0,0 but keeps the original's size.
    QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()), QRect(0, 0, 260, 70));
    QCOMPARE(copy->Mode(), int32_t(A::ModeOut));
    QCOMPARE(copy->OutSource(), QString("#9"));
    QVERIFY(copy->ShowOutSource());
    QCOMPARE(copy->MaxScale(), 10.0);
    QCOMPARE(copy->SliderSteps(), 7);
    QCOMPARE(copy->NeedleColor(), TColor(0x00123456));
    // Both outputs bind to their own channel.
    Project->BindAll();
    QCOMPARE(copy->Output().OutChannel, 9);
    QCOMPARE(a.Output().OutChannel, 9);
}

PLEXATO_TEST_CLASS(TestAnalogDispModel)
#include "tst_uAnalogDispModel.moc"
