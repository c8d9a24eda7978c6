/*
 * Exercises the analog gauge instrument under Qt Test. Each test builds a TPXAnalogDisp on the
 * stage's sheet and sets its TAnalogDispModel through setters. It then checks layout, grabbed
 * pixels, frames sent through the terminal to the port, captions, scale labels, file round trips
 * and the property panel. NewGauge makes a bare gauge; NewSlider also binds the output formula and
 * connects the terminal, so a click can send a frame that shows up in Port->Sent. Data-driven
 * tests pair a _data slot that adds columns and rows with the slot that fetches them, and the
 * helpers in the anonymous namespace read label texts, parse sent frames, place bounds and load
 * project text.
 */
#include "TestMain.h"

#include "models/AnalogCaptionRows.h"

#include "InstrumentStage.h"

#include "instruments/uAnalogDisp.h"
#include "instruments/uPXAnalogDisp.h"
#include "models/uAnalogDispModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace {

using A = TAnalogDispModel;

// Colours compared exactly against pixels read from grabbed images; Green, with 128 on the green
// channel, is also the colour the send indicator must show after a frame goes out.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);

// Equal level on all three channels, used for the shades expected across the slider handle in
// gaugePicture_data.
QColor Grey(int level)
{
    return QColor(level, level, level);
}

using TSetFlag = void (A::*)(bool);
// Lets a data row name an option and switch it with (m.*Flags().at(name))(on). The static map is
// built on the first call only. std::map::at throws on an unknown name, so a mistyped flag in a
// row stops the test rather than being skipped.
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

// Only labels not explicitly hidden are collected, in the order ScaleLabels returns them; isHidden
// looks at the label's own hide state, so the texts can be read while the instrument itself is not
// on screen.
QStringList VisibleTexts(const TPXAnalogDisp& a)
{
    QStringList texts;
    for (const QLabel* label : a.ScaleLabels())
        if (!label->isHidden())
            texts << label->text();
    return texts;
}

// The number in a sent frame "#7F<number>;".
double FrameNumber(const QString& frame)
{
    double v = std::numeric_limits<double>::quiet_NaN();
    const int f = int(frame.indexOf('F'));
    ParseFloatText(frame.mid(f + 1).chopped(1).toStdString(), v);
    return v;
}

// Bounds as edit mode sets them, through the model.
void Place(TPXElement& e, const QRect& r)
{
    // Each setter runs on its own, so the view may lay itself out between them; callers only read
    // the geometry after all four have run.
    e.Model().SetLeft(r.x());
    e.Model().SetTop(r.y());
    e.Model().SetWidth(r.width());
    e.Model().SetHeight(r.height());
}

// Reads a project file's text into the main project, as opening it does.
void LoadText(QByteArray text)
{
    // The buffer wraps the local copy of the bytes, which lives until the function returns, so it
    // outlasts the load; it is opened read-only before LoadFromDevice reads from it.
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
}

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after every one, so
// each test works on a stage of its own; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestPXAnalogDisp : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void gaugePicture_data();
    void gaugePicture();
    void gaugeDrawsBoundedSettings();
    void needlePosition_data();
    void needlePosition();
    void receivedValueMovesNeedleAtRefresh();
    void sliderDrag_data();
    void sliderDrag();
    void sliderStepsSendMultiples();
    void sliderWithoutSteps();
    void sliderIgnoresOtherButtonsAndInputMode();
    void sendOutcome_data();
    void sendOutcome();
    void outputReadoutFollowsDrag();
    void captions_data();
    void captions();
    void scaleLabelTexts_data();
    void scaleLabelTexts();
    void narrowScaleHidesMiddleLabels_data();
    void narrowScaleHidesMiddleLabels();
    void optionKeepsGaugeSize_data();
    void optionKeepsGaugeSize();
    void textOptionsLeaveTheSize_data();
    void textOptionsLeaveTheSize();
    void orientationTurn();
    void loadingKeepsStoredSize();
    void fileSetRoundTrip();
    void duplicate();
    void formulaState_data();
    void formulaState();
    void listingFollowsMode_data();
    void listingFollowsMode();
    void panelEditsTheGauge_data();
    void panelEditsTheGauge();
    void pictures();

private:
    // Returns a raw pointer to a widget whose Qt parent is the sheet; tests that need it gone
    // delete it themselves.
    TPXAnalogDisp* NewGauge();
    // The output formula bound and the table connected.
    TPXAnalogDisp* NewSlider(const QString& outSource, int mode = A::ModeOut);
};

void TestPXAnalogDisp::init()
{
    // A new 600 × 400 stage before every test, so no instrument or setting of one test is seen by
    // the next.
    Start(600, 400, true);
}

void TestPXAnalogDisp::cleanup()
{
    Stop();
}

TPXAnalogDisp* TestPXAnalogDisp::NewGauge()
{
    // Passing the sheet as parent is what puts the new host and its output into the sheet model's
    // list, as defaults checks.
    return new TPXAnalogDisp(Sheet.get());
}

TPXAnalogDisp* TestPXAnalogDisp::NewSlider(const QString& outSource, int mode)
{
    TPXAnalogDisp* a = NewGauge();
    // The mode and the output formula are set before BindAll, which binds the formulas as they
    // stand when it runs.
    a->Model().SetMode(mode);
    a->Model().SetOutSource(outSource);
    MainProject().BindAll();
    // The terminal is connected so a released drag can send; sendOutcome disconnects it again to
    // see the yellow outcome.
    Terminal->Connect();
    return a;
}

void TestPXAnalogDisp::defaults()
{
    TPXAnalogDisp* a = NewGauge();
    QCOMPARE(a->Model().TypeCode, int32_t(tcAnalogDisp));
    // Default 200 × 40; with a 6-pixel frame on every side the gauge is left 188 × 28.
    QCOMPARE(a->size(), QSize(200, 40));
    QCOMPARE(a->Frame->BrushColor, TColor(0x00F0F0F0));
    QCOMPARE(a->Model().FileSet, MainProject().KindSet("PXAnalogDisp"));
    // The output model stands in the sheet's list behind its host, without
    // a widget of its own.
    TAttachedPXModel& out = a->Model().Output();
    // The vector comparison checks order as well as identity: host model first, its attached
    // output right behind it.
    QCOMPARE(Sheet->Model().Instruments(), (std::vector<TPXModel*>{&a->Model(), &out}));
    QCOMPARE(Sheet->Instruments(), std::vector<TPXElement*>{a});
    // ViewOf finds no widget for the output model, and the sheet's widget list holds only the
    // host.
    QVERIFY(!ViewOf(&out));
    // Frame 6 on every side, no captions, no labels.
    QCOMPARE(a->Gauge()->geometry(), QRect(6, 6, 188, 28));
    // The scale runs 141 pixels, from 23 to 164; later tests turn a position into a pixel as 23 +
    // 141 × pos.
    QCOMPARE(a->Gauge()->ScaleStart, 23);
    QCOMPARE(a->Gauge()->ScaleEnd, 164);
    QVERIFY(&a->Gauge()->Model() == &a->Model());
    // Five labels exist for the default four divisions, 0 to 100 in steps of 25, even while
    // labelling is off and all are hidden.
    QCOMPARE(a->ScaleLabels().size(), size_t(5));
    QVERIFY(VisibleTexts(*a).isEmpty());
    for (QLabel* label : {a->InCaption(), a->OutCaption(), a->InValue(), a->OutValue()})
        QVERIFY(!label->isVisibleTo(a));
    // Without a sheet the widget keeps its model to itself.
    {
        // Lives on the stack and is destroyed at the closing brace; its model never joins the
        // sheet, so the sheet's list stays at two entries, the host and its output.
        TPXAnalogDisp lone(nullptr);
        QVERIFY(!lone.Model().Sheet());
        QCOMPARE(lone.Gauge()->size(), QSize(188, 28));
        QCOMPARE(Sheet->Model().Instruments().size(), size_t(2));
    }
    // Deleting the host takes the output out of the list as well.
    delete a;
    // Both host and output have left the list, so the output's lifetime follows the host's.
    QVERIFY(Sheet->Model().Instruments().empty());
}

void TestPXAnalogDisp::gaugePicture_data()
{
    // Points are given in horizontal coordinates on a 160 × 40 gauge with the colour expected at
    // each; gaugePicture maps them for the vertical picture.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("needle");
    QTest::addColumn<double>("slider");
    QTest::addColumn<QList<QPoint>>("points"); // as on the horizontal 160 × 40 gauge
    QTest::addColumn<QList<QColor>>("colours");

    // Scale from x 20 to 140; main marks every 30 (3 wide, rows 4..35), fine
    // marks every 6 (2 wide, rows 6..33).
    const QList<QPoint> marks{{10, 20}, {20, 3},  {20, 4},  {19, 35},  {21, 20}, {22, 20},
                              {20, 36}, {26, 5},  {26, 6},  {25, 33},  {26, 34}, {27, 20},
                              {24, 20}, {50, 20}, {140, 4}, {141, 35}, {150, 20}};
    // One colour per mark point in the same order; gaugePicture first checks that both lists are
    // the same length.
    const QList<QColor> markColours{White, White, Black, Black, Black, White, White, White, Black,
                                    Black, White, White, White, Black, Black, Black, White};

    // Needle at 0.125, x 35, between fine marks 32 and 38: two red lines on
    // each side, red ends, the centre 0.4 red over white.
    const QColor pink(255, 153, 153);
    // Column 35 from top to bottom first, then its neighbours: the needle spans 33 to 37, while
    // 31, 32 and 38 belong to the fine marks at 32 and 38, and 39 is plain scale background.
    const QList<QPoint> needle{{35, 0},  {35, 3},  {35, 4},  {35, 20}, {35, 36},
                               {35, 37}, {35, 39}, {33, 0},  {34, 20}, {36, 39},
                               {37, 20}, {38, 20}, {32, 20}, {31, 20}, {39, 20}};
    const QList<QColor> needleColours{Red, Red, pink, pink,  pink,  Red,   Red,  Red,
                                      Red, Red, Red,  Black, Black, Black, White};

    // Handle at 0.5, x 80, over a main mark.
    const QList<QPoint> handle{{75, 20}, {76, 20}, {77, 20}, {78, 20}, {82, 20}, {83, 20},
                               {84, 20}, {85, 3},  {80, 1},  {80, 38}, {80, 3},  {80, 36},
                               {80, 4},  {80, 35}, {80, 20}, {80, 0},  {80, 39}, {76, 0}};
    // The handle covers about columns 76 to 84 at mid-height and shows the listed shades; 75, 85
    // and the outer rows 0 and 39 stay background.
    const QList<QColor> handleColours{White,      Grey(0xC3), Grey(0xB4), Grey(0xA4), Grey(0xA4),
                                      Grey(0x8C), Grey(0x81), White,      Grey(0xA4), Grey(0xA4),
                                      Grey(0x8C), Grey(0x8C), Grey(0x60), Grey(0x60), Grey(0x60),
                                      White,      White,      White};

    // Every row is added once per orientation, so the vertical picture must be exactly the
    // horizontal one turned.
    for (bool vertical : {false, true}) {
        const char* o = vertical ? "vertical" : "horizontal";
        // The mode column uses 0, 1 and 2 for input, output and both, as the row names show;
        // needle and slider are positions from 0 to 1.
        QTest::addRow("%s scale", o) << vertical << 0 << 0.625 << 0.0 << marks << markColours;
        QTest::addRow("%s needle", o) << vertical << 0 << 0.125 << 0.5 << needle << needleColours;
        QTest::addRow("%s no handle in input mode", o)
            << vertical << 0 << 0.125 << 0.5 << QList<QPoint>{{80, 1}, {76, 20}}
            << QList<QColor>{White, White};
        QTest::addRow("%s handle", o) << vertical << 1 << 0.125 << 0.5 << handle << handleColours;
        QTest::addRow("%s no needle in output mode", o)
            << vertical << 1 << 0.125 << 0.5 << QList<QPoint>{{35, 0}, {33, 20}}
            << QList<QColor>{White, White};
        // Both: the handle lies over the needle.
        QTest::addRow("%s both", o)
            << vertical << 2 << 0.5 << 0.125
            << QList<QPoint>{{80, 0}, {78, 39}, {35, 20}, {31, 20}, {39, 20}}
            << QList<QColor>{Red, Red, Grey(0x60), Grey(0xC3), Grey(0x81)};
        // The centre line over a black mark is 0.4 red.
        QTest::addRow("%s needle over mark", o)
            << vertical << 0 << 0.5 << 0.0 << QList<QPoint>{{80, 20}, {80, 2}}
            << QList<QColor>{QColor(102, 0, 0), Red};
    }
}

void TestPXAnalogDisp::gaugePicture()
{
    QFETCH(bool, vertical);
    QFETCH(int, mode);
    QFETCH(double, needle);
    QFETCH(double, slider);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    QCOMPARE(points.size(), colours.size());

    // The gauge draws what a model of its own holds.
    A model;
    // Orientation and mode are set on a model of the test's own; the gauge has no parent and reads
    // the model it is given, so changes to that model show in its later pictures.
    model.SetVertical(vertical);
    model.SetMode(mode);
    TAnalogDisp gauge(nullptr, model);
    // Sized by hand because no instrument lays it out; the vertical gauge is the horizontal one
    // with width and height swapped.
    gauge.resize(vertical ? QSize(40, 160) : QSize(160, 40));
    gauge.SetDisplayPos(needle);
    gauge.SetSliderPos(slider);
    // grab renders the widget into a pixmap; the Buffer check confirms that the gauge's own back
    // buffer follows the widget size.
    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.size(), gauge.size());
    QCOMPARE(gauge.Buffer().size(), gauge.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Turned by a quarter: along the scale upwards, across it from the left.
        const QPoint p = vertical ? QPoint(points[i].y(), 160 - points[i].x()) : points[i];
        // The message names the point and both colours, which a bare colour comparison would not
        // report.
        QVERIFY2(image.pixelColor(p) == colours[i],
                 qPrintable(QString("at %1,%2: %3, expected %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(image.pixelColor(p).name(), colours[i].name())));
    }
}

void TestPXAnalogDisp::gaugeDrawsBoundedSettings()
{
    A model;
    TAnalogDisp gauge(nullptr, model);
    gauge.resize(160, 40);
    // The model keeps the gauge from dividing by zero: no divisions draw
    // one, no fine divisions draw none.
    model.SetSpacing(0);
    model.SetSubSpacing(-3);
    gauge.SetDisplayPos(0.5);
    QImage image = gauge.grab().toImage();
    // Only the two end marks, no fine marks; the needle in the middle.
    QCOMPARE(image.pixelColor(20, 20), Black);
    QCOMPARE(image.pixelColor(140, 20), Black);
    for (int x = 22; x < 139; ++x)
        if (x < 78 || x > 82)
            QCOMPARE(image.pixelColor(x, 20), White);

    // A changed colour shows at the next picture.
    model.SetScaleBackColor(0x0000FFFF);
    // The gauge is not told about the colour change; the next grab paints from the model and shows
    // it, and the yellow check confirms 0x0000FFFF is drawn as yellow.
    image = gauge.grab().toImage();
    QCOMPARE(image.pixelColor(50, 20), Yellow);

    // Positions: not a number is the start; out of range is clamped.
    gauge.SetDisplayPos(std::nan(""));
    QCOMPARE(gauge.DisplayPos(), 0.0);
    gauge.SetSliderPos(7);
    QCOMPARE(gauge.SliderPos(), 1.0);
    gauge.SetSliderPos(-7);
    QCOMPARE(gauge.SliderPos(), 0.0);
    // A control without extent has no picture and no scale to point at.
    gauge.resize(0, 0);
    // Called directly so the check does not rely on a paint event; the buffer stays null and
    // PointerPos falls back to 0.
    gauge.PaintBuffer();
    QVERIFY(gauge.Buffer().isNull());
    QCOMPARE(gauge.PointerPos(QPoint(5, 5)), 0.0);
}

void TestPXAnalogDisp::needlePosition_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pos");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // pos is (value − min) / (max − min), limited to 0..1; for the falling scale (25 − 100) / (0 −
    // 100) gives 0.75, and for the shifted one (0 + 50) / 100 gives 0.5.
    QTest::newRow("inside") << 0.0 << 100.0 << 25.0 << 0.25;
    QTest::newRow("above the scale pins to the end") << 0.0 << 100.0 << 150.0 << 1.0;
    QTest::newRow("below the scale pins to the start") << 0.0 << 100.0 << -5.0 << 0.0;
    QTest::newRow("not a number at the start") << 0.0 << 100.0 << nan << 0.0;
    QTest::newRow("infinity at the end") << 0.0 << 100.0 << inf << 1.0;
    QTest::newRow("shifted scale") << -50.0 << 50.0 << 0.0 << 0.5;
    QTest::newRow("falling scale") << 100.0 << 0.0 << 25.0 << 0.75;
    // min equal to max would divide by zero; the needle goes to the start instead.
    QTest::newRow("scale without extent") << 5.0 << 5.0 << 7.0 << 0.0;
}

void TestPXAnalogDisp::needlePosition()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, pos);

    TPXAnalogDisp* a = NewGauge();
    a->Model().SetMinScale(min);
    a->Model().SetMaxScale(max);
    a->Model().SetValue(value);
    // Refresh is what pushes the model's value into the gauge's needle position.
    a->Model().Refresh();
    QCOMPARE(a->Gauge()->DisplayPos(), pos);
    // The needle's red tip on the 188 × 28 gauge, scale from 23 to 164.
    const int x = 23 + int(std::lround(141 * pos));
    const QImage image = a->Gauge()->grab().toImage();
    // Red at the tip row and two columns left at mid-height, while three columns left at the tip
    // row is already background, which bounds the needle's width.
    QCOMPARE(image.pixelColor(x, 1), Red);
    QCOMPARE(image.pixelColor(x - 2, 14), Red);
    QCOMPARE(image.pixelColor(x - 3, 1), White);
}

void TestPXAnalogDisp::receivedValueMovesNeedleAtRefresh()
{
    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    // The formula doubles channel 5, so a received 30 reads 60 and puts the needle at 0.6 on the
    // 0..100 scale.
    m.SetSource("#5*2");
    m.SetShowNumeric(true);
    m.SetUnitText("V");
    m.SetShowUnit(true);
    MainProject().BindAll();
    // The decoded frame only updates the value; the needle stays at 0 until the terminal's refresh
    // tick passes it on.
    QVERIFY(Terminal->DecodeFrame("#5F30;", nullptr, true));
    QCOMPARE(a->Gauge()->DisplayPos(), 0.0);
    Terminal->RefreshTick();
    QCOMPARE(a->Gauge()->DisplayPos(), 0.6);
    QCOMPARE(a->InValue()->text(), QString("60V"));
    // The comma serves as decimal mark: 1,234 doubled is 2.468, shown as 2.46, cut rather than
    // rounded at the two decimals used here.
    QVERIFY(Terminal->DecodeFrame("#5F1,234;", nullptr, true));
    Terminal->RefreshTick();
    QCOMPARE(a->InValue()->text(), QString("2.46V"));
    // "Clear values" takes the needle back to the start.
    MainProject().ResetAllValues();
    QCOMPARE(a->Gauge()->DisplayPos(), 0.0);
    // The read-out drops to 0 and keeps its unit.
    QCOMPARE(a->InValue()->text(), QString("0V"));
}

void TestPXAnalogDisp::sliderDrag_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QString>("frame"); // empty: nothing sent
    QTest::addColumn<double>("handle");
    // Horizontal gauge 188 × 28, scale from x 23 to 164; vertical 28 × 188,
    // scale from y 164 (start) up to 23.
    QTest::newRow("click in the middle")
        << false << QPoint(93, 14) << QPoint(93, 14) << QPoint(93, 14) << "#7F50;" << 0.5;
    QTest::newRow("drag beyond the end")
        << false << QPoint(30, 14) << QPoint(120, 20) << QPoint(300, 14) << "#7F100;" << 1.0;
    QTest::newRow("drag before the start")
        << false << QPoint(120, 14) << QPoint(60, 14) << QPoint(-40, 14) << "#7F0;" << 0.0;
    // On the 28-high gauge a release anywhere from y 0 to 28 counts, while −1 and 29 cancel; x 120
    // gives 97 / 141 ≈ 0.69, stepped to 0.7.
    QTest::newRow("release on the bottom edge")
        << false << QPoint(30, 14) << QPoint(60, 14) << QPoint(120, 28) << "#7F70;" << 0.7;
    // A cancel sends nothing, and the handle goes back to the last sent value, 0 here.
    QTest::newRow("release above cancels")
        << false << QPoint(30, 14) << QPoint(120, 14) << QPoint(120, -1) << "" << 0.0;
    QTest::newRow("release below cancels")
        << false << QPoint(30, 14) << QPoint(120, 14) << QPoint(120, 29) << "" << 0.0;
    // Vertical positions are measured up from y 164: y 94 gives (164 − 94) / 141 ≈ 0.496, stepped
    // to 0.5.
    QTest::newRow("vertical middle")
        << true << QPoint(14, 94) << QPoint(14, 94) << QPoint(14, 94) << "#7F50;" << 0.5;
    QTest::newRow("vertical up to the end")
        << true << QPoint(14, 150) << QPoint(10, 60) << QPoint(28, -30) << "#7F100;" << 1.0;
    // x 28 on the 28-wide gauge still counts, like y 28 horizontally; y 50 gives (164 − 50) / 141
    // ≈ 0.81, stepped to 0.8.
    QTest::newRow("vertical release on the right edge")
        << true << QPoint(14, 150) << QPoint(10, 60) << QPoint(28, 50) << "#7F80;" << 0.8;
    QTest::newRow("vertical release left cancels")
        << true << QPoint(14, 150) << QPoint(14, 50) << QPoint(-1, 50) << "" << 0.0;
    QTest::newRow("vertical release right cancels")
        << true << QPoint(14, 150) << QPoint(14, 50) << QPoint(29, 50) << "" << 0.0;
}

void TestPXAnalogDisp::sliderDrag()
{
    QFETCH(bool, vertical);
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(QPoint, release);
    QFETCH(QString, frame);
    QFETCH(double, handle);

    // The output formula is channel 7, so every accepted release sends "#7F<value>;".
    TPXAnalogDisp* a = NewSlider("#7");
    a->Model().SetVertical(vertical);
    TAnalogDisp* g = a->Gauge();
    // Turning to vertical swaps the gauge's sides to 28 × 188.
    QCOMPARE(g->size(), vertical ? QSize(28, 188) : QSize(188, 28));

    QTest::mousePress(g, Qt::LeftButton, {}, press);
    QVERIFY(g->Dragging());
    // On press and on every move the handle takes the position PointerPos gives for that point.
    QCOMPARE(g->SliderPos(), g->PointerPos(press));
    QTest::mouseMove(g, move);
    QCOMPARE(g->SliderPos(), g->PointerPos(move));
    QVERIFY(Port->Sent.isEmpty()); // nothing goes out before the release
    QTest::mouseRelease(g, Qt::LeftButton, {}, release);
    QVERIFY(!g->Dragging());
    // One frame for an accepted release, none for a cancel.
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    QCOMPARE(g->SliderPos(), handle);
    // After a cancel OutValue stays 0; otherwise it is the handle's position times the 0..100
    // range.
    QCOMPARE(a->Model().OutValue(), frame.isEmpty() ? 0.0 : handle * 100);
    // A cancel starts no send animation, while a sent frame leaves the indicator green.
    if (frame.isEmpty())
        QVERIFY(a->findChildren<TAnim*>().isEmpty());
    else
        QCOMPARE(IndicatorColor(*a), Green);
}

void TestPXAnalogDisp::sliderStepsSendMultiples()
{
    TPXAnalogDisp* a = NewSlider("#7");
    TAnalogDisp* g = a->Gauge();
    // Twenty steps by default, so sent values are multiples of 100 / 20 = 5.
    QCOMPARE(a->Model().SliderSteps(), 20);
    // A click on every column from 5 left of the gauge to 5 right of it; press and release fall on
    // the same point, so none cancels, and points outside the scale clamp to its ends.
    for (int x = -5; x <= g->width() + 5; ++x) {
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(x, 10));
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(x, 10));
    }
    // x runs from −5 to width + 5 inclusive, width + 11 clicks, and each sends a frame even when
    // its value repeats the last.
    QCOMPARE(Port->Sent.size(), qsizetype(g->width() + 11));
    QSet<double> values;
    for (const QString& frame : std::as_const(Port->Sent)) {
        QVERIFY(frame.startsWith("#7F") && frame.endsWith(';'));
        const double v = FrameNumber(frame);
        QVERIFY2(std::fmod(v, 5.0) == 0.0, qPrintable(frame));
        values.insert(v);
    }
    // Every step of the way is reachable.
    QCOMPARE(values.size(), qsizetype(21));
    QVERIFY(values.contains(0.0) && values.contains(100.0));

    // Other limits and steps: 4 steps on -1 .. 1.
    Port->Sent.clear();
    a->Model().SetMinScale(-1);
    a->Model().SetMaxScale(1);
    a->Model().SetSliderSteps(4);
    // x 23 + 105 = 128 lies at 105 / 141 ≈ 0.745, nearest quarter 0.75, which is 0.5 on −1..1; x
    // 23 + 35 + 10 = 68 lies at 45 / 141 ≈ 0.32, nearest quarter 0.25, which is −0.5.
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(23 + 141 * 3 / 4, 10));
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(23 + 141 / 4 + 10, 10));
    QCOMPARE(Port->Sent, (QStringList{"#7F0.5;", "#7F-0.5;"}));
}

void TestPXAnalogDisp::sliderWithoutSteps()
{
    TPXAnalogDisp* a = NewSlider("#7");
    // Zero steps leaves the position unstepped.
    a->Model().SetSliderSteps(0);
    TAnalogDisp* g = a->Gauge();
    // One pixel after the start: a value between two steps of 5.
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(24, 10));
    QCOMPARE(Port->Sent.size(), qsizetype(1));
    const double v = FrameNumber(Port->Sent.front());
    QVERIFY2(v > 0.5 && v < 1.0, qPrintable(Port->Sent.front()));
    QCOMPARE(g->SliderPos(), 1.0 / 141);
}

void TestPXAnalogDisp::sliderIgnoresOtherButtonsAndInputMode()
{
    TPXAnalogDisp* a = NewSlider("#7");
    TAnalogDisp* g = a->Gauge();
    // A right press starts no drag and leaves the handle alone, and its release sends nothing.
    QTest::mousePress(g, Qt::RightButton, {}, QPoint(100, 10));
    QVERIFY(!g->Dragging());
    QCOMPARE(g->SliderPos(), 0.0);
    QTest::mouseRelease(g, Qt::RightButton, {}, QPoint(100, 10));
    QVERIFY(Port->Sent.isEmpty());

    // Switching to input mode in the middle of a drag ends it.
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(60, 10));
    QVERIFY(g->Dragging());
    a->Model().SetMode(A::ModeIn);
    QVERIFY(!g->Dragging());
    // The handle shows the value last sent again.
    QCOMPARE(g->SliderPos(), 0.0);

    // In input mode the gauge only shows.
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(100, 10));
    QVERIFY(!g->Dragging());
    QCOMPARE(g->SliderPos(), 0.0);
    QVERIFY(Port->Sent.isEmpty());

    // Input and output: the handle works as in output mode.
    a->Model().SetMode(A::ModeInOut);
    // x 93 steps to 50 as in sliderDrag, now with the needle shown as well.
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(93, 10));
    QCOMPARE(Port->Sent, QStringList{"#7F50;"});
}

void TestPXAnalogDisp::sendOutcome_data()
{
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<double>("limit"); // the scale runs from -limit to limit
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QColor>("indicator");
    // x 128 is (128 − 23) / 141 ≈ 0.745, stepped to 0.75, which on −100..100 is 50.
    QTest::newRow("sent") << "#60" << true << false << 100.0 << "#60F50;" << Green;
    // Unconnected or filtered: nothing goes out and the indicator turns yellow.
    QTest::newRow("not connected") << "#60" << false << false << 100.0 << "" << Yellow;
    QTest::newRow("filtered by the port") << "#60" << true << true << 100.0 << "" << Yellow;
    // A formula that is more than one channel, or no formula at all, ends in red without a frame.
    QTest::newRow("output needs one channel") << "#60+1" << true << false << 100.0 << "" << Red;
    QTest::newRow("no output formula") << "" << true << false << 100.0 << "" << Red;
    // The range width, 2e308, exceeds the largest double, and the click ends in red without a
    // frame.
    QTest::newRow("limits beyond the number range") << "#60" << true << false << 1e308 << "" << Red;
}

void TestPXAnalogDisp::sendOutcome()
{
    QFETCH(QString, outSource);
    QFETCH(bool, connected);
    QFETCH(bool, filtered);
    QFETCH(double, limit);
    QFETCH(QString, frame);
    QFETCH(QColor, indicator);

    // The port filter is set before the slider is made; with it on, the row expects no frame for
    // channel 60 and a yellow indicator.
    if (filtered) {
        Port->filterActive = true;
        Port->FilterLow = 100;
        Port->FilterHigh = 200;
    }
    TPXAnalogDisp* a = NewSlider(outSource);
    a->Model().SetMinScale(-limit);
    a->Model().SetMaxScale(limit);
    if (!connected)
        Terminal->Disconnect();
    // Three quarters along the scale from 23 to 164.
    QTest::mouseClick(a->Gauge(), Qt::LeftButton, {}, QPoint(128, 10));
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    QCOMPARE(IndicatorColor(*a), indicator);
    // The handle stays at the click position whatever happened to the frame.
    QCOMPARE(a->Gauge()->SliderPos(), 0.75);
    // The value is taken whatever became of the frame.
    if (limit == 100.0)
        QCOMPARE(a->Model().OutValue(), 50.0);
}

void TestPXAnalogDisp::outputReadoutFollowsDrag()
{
    TPXAnalogDisp* a = NewSlider("#7");
    A& m = a->Model();
    m.SetShowNumeric(true);
    m.SetUnitText("V");
    m.SetShowUnit(true);
    m.SetFixedDecimals(true);
    m.SetDecimals(1);
    // NewSlider's default output mode shows only the output read-out; one fixed decimal and the
    // unit give "0.0V" before any drag.
    QVERIFY(a->OutValue()->isVisibleTo(a));
    QVERIFY(!a->InValue()->isVisibleTo(a));
    QCOMPARE(a->OutValue()->text(), QString("0.0V"));
    TAnalogDisp* g = a->Gauge();
    // 141 / 2 is 70 in integer division, so x 93, which steps to 50.
    const QPoint middle(23 + 141 / 2, g->height() / 2);
    QTest::mousePress(g, Qt::LeftButton, {}, middle);
    QCOMPARE(a->OutValue()->text(), QString("50.0V"));
    // Past the right edge the position clamps to the end; the read-out follows the drag before
    // anything is sent.
    QTest::mouseMove(g, QPoint(g->width() + 20, 5));
    QCOMPARE(a->OutValue()->text(), QString("100.0V"));
    // Cancelled: the read-out and the handle show the last sent value again.
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(100, -20));
    QCOMPARE(a->OutValue()->text(), QString("0.0V"));
    QCOMPARE(g->SliderPos(), 0.0);
    QVERIFY(Port->Sent.isEmpty());
    QTest::mouseClick(g, Qt::LeftButton, {}, middle);
    QCOMPARE(a->OutValue()->text(), QString("50.0V"));
    QCOMPARE(Port->Sent, QStringList{"#7F50;"});
}

void TestPXAnalogDisp::captions_data()
{
    // The shared helper adds the columns fetched below and the rows: mode, flags, expected
    // captions ("-" when hidden) and whether read-outs show.
    AddAnalogCaptionRows();
}

void TestPXAnalogDisp::captions()
{
    QFETCH(int, mode);
    QFETCH(QStringList, flags);
    QFETCH(QString, inCaption);
    QFETCH(QString, outCaption);
    QFETCH(bool, values);

    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    m.SetName("T");
    m.SetSource("#5");
    m.SetOutName("S");
    m.SetOutSource("#7");
    m.SetUnitText("V");
    m.SetMode(mode);
    // Each flag named by the row switches its option on through the Flags table.
    for (const QString& flag : flags)
        (m.*Flags().at(flag))(true);

    const auto shown = [a](QLabel* label) {
        return label->isVisibleTo(a);
    };
    // A hidden caption is compared as "-", so one column states both visibility and text.
    QCOMPARE(shown(a->InCaption()) ? a->InCaption()->text() : QString("-"), inCaption);
    QCOMPARE(shown(a->OutCaption()) ? a->OutCaption()->text() : QString("-"), outCaption);
    // A read-out needs the values column; the input one also needs a mode other than output, the
    // output one a mode other than input.
    QCOMPARE(shown(a->InValue()), values && mode != A::ModeOut);
    QCOMPARE(shown(a->OutValue()), values && mode != A::ModeIn);

    // Captions stack from the top; the gauge starts five pixels below them.
    const int h = QFontMetrics(a->InCaption()->font()).height();
    const int lines = int(shown(a->InCaption())) + int(shown(a->OutCaption()));
    QCOMPARE(a->CaptionBlockHeight(), lines * h);
    // Example, with h = 16: two captions put the gauge at 6 + 32 + 5 = 43, while without captions
    // it sits right inside the 6-pixel frame.
    QCOMPARE(a->Gauge()->y(), lines ? 6 + lines * h + 5 : 6);
    if (shown(a->OutCaption()))
        QCOMPARE(a->OutCaption()->geometry().topLeft(),
                 QPoint(11, 9 + (shown(a->InCaption()) ? h : 0)));
    // A read-out starts where its caption ends and reaches the right margin.
    for (auto [caption, value] :
         {std::pair{a->InCaption(), a->InValue()}, std::pair{a->OutCaption(), a->OutValue()}}) {
        if (!shown(value))
            continue;
        QCOMPARE(value->x(), caption->x() + caption->width());
        // The read-out reaches the instrument width less the 6-pixel frame and a 5-pixel margin.
        QCOMPARE(value->x() + value->width(), a->width() - 6 - 5);
        QCOMPARE(value->y(), caption->y());
    }
    // A new name shows at once.
    m.SetName("Tank");
    // Only rows that show the name look for it, since other flags leave the name out of the
    // caption.
    if (shown(a->InCaption()) && flags.contains("showName"))
        QVERIFY(a->InCaption()->text().startsWith("Tank"));
}

void TestPXAnalogDisp::scaleLabelTexts_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QStringList>("texts");
    // spacing is the number of divisions, giving spacing + 1 labels; 4 on 0..100 makes steps of
    // 25.
    QTest::newRow("default") << 0.0 << 100.0 << 4 << 2 << false
                             << QStringList{"0", "25", "50", "75", "100"};
    QTest::newRow("around zero") << -1.0 << 1.0 << 4 << 2 << false
                                 << QStringList{"-1", "-0.5", "0", "0.5", "1"};
    // 2 / 3 = 0.666… shows as 0.66 and 4 / 3 as 1.33: cut at two decimals, not rounded.
    QTest::newRow("thirds cut, not rounded")
        << 0.0 << 2.0 << 3 << 2 << false << QStringList{"0", "0.66", "1.33", "2"};
    QTest::newRow("fixed decimals")
        << 0.0 << 1.0 << 2 << 1 << true << QStringList{"0.0", "0.5", "1.0"};
    // No divisions count as one, which leaves just the two end labels.
    QTest::newRow("no divisions become one")
        << 0.0 << 100.0 << 0 << 2 << false << QStringList{"0", "100"};
    // A scale without extent still has a label per mark, all with the same value.
    QTest::newRow("scale without extent")
        << 5.0 << 5.0 << 2 << 2 << false << QStringList{"5", "5", "5"};
}

void TestPXAnalogDisp::scaleLabelTexts()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, spacing);
    QFETCH(int, decimals);
    QFETCH(bool, fixed);
    QFETCH(QStringList, texts);

    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    // A 600-wide instrument gives every label room, so none is hidden for lack of space.
    m.SetWidth(600);
    m.SetScaleLabeling(true);
    m.SetMinScale(min);
    m.SetMaxScale(max);
    m.SetSpacing(spacing);
    m.SetDecimals(decimals);
    m.SetFixedDecimals(fixed);
    // The label count follows the divisions, hidden labels included.
    QCOMPARE(a->ScaleLabels().size(), size_t(texts.size()));
    QCOMPARE(VisibleTexts(*a), texts);
    // Each label stands centred under its main mark, right below the gauge.
    const TAnalogDisp* g = a->Gauge();
    const int n = int(texts.size()) - 1;
    const int length = g->ScaleEnd - g->ScaleStart;
    for (int i = 0; i <= n; ++i) {
        const QLabel* label = a->ScaleLabels()[size_t(i)];
        // Mark i of n lies length × i / n past the scale start, moved into instrument coordinates
        // by the gauge's x; integer division can put the label centre one pixel off.
        const int mark = g->x() + g->ScaleStart + length * i / n;
        QVERIFY(std::abs(label->geometry().center().x() - mark) <= 1);
        // Each label's top is the gauge's bottom edge, y + height.
        QCOMPARE(label->y(), g->y() + g->height());
    }
    // The labels go with the option.
    m.SetScaleLabeling(false);
    QVERIFY(VisibleTexts(*a).isEmpty());
}

void TestPXAnalogDisp::narrowScaleHidesMiddleLabels_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << false;
    QTest::newRow("vertical") << true;
}

void TestPXAnalogDisp::narrowScaleHidesMiddleLabels()
{
    QFETCH(bool, vertical);
    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    m.SetVertical(vertical);
    m.SetScaleLabeling(true);
    const auto setLength = [&](int n) {
        // The scale length follows the width for a horizontal instrument and the height for a
        // vertical one.
        vertical ? m.SetHeight(n) : m.SetWidth(n);
    };
    setLength(500);
    QCOMPARE(VisibleTexts(*a), (QStringList{"0", "25", "50", "75", "100"}));

    qsizetype before = 5;
    bool sawHalf = false;
    // Shrinks from 500 to 30 in steps of 2, checking the labels after each change.
    for (int n = 500; n >= 30; n -= 2) {
        setLength(n);
        const QStringList texts = VisibleTexts(*a);
        const QString at = QString("length %1: %2").arg(n).arg(texts.join(' '));
        // The ends always stay; the middle ones go first, never to come back.
        QVERIFY2(texts.first() == "0" && texts.last() == "100", qPrintable(at));
        // The number of visible labels never grows as the scale shrinks.
        QVERIFY2(texts.size() <= before, qPrintable(at));
        before = texts.size();
        // The set 0, 50, 100 must appear at some length, so the middle labels go in stages, not
        // all at once.
        sawHalf = sawHalf || texts == QStringList{"0", "50", "100"};
        // Shown labels never touch one another, but for the end value,
        // which stays even where there is no room left for it.
        QList<QRect> boxes;
        for (const QLabel* label : a->ScaleLabels())
            if (!label->isHidden())
                boxes << label->geometry();
        // Only neighbours up to the second-last box are compared, so the end label may overlap the
        // one before it.
        for (qsizetype i = 1; i + 1 < boxes.size(); ++i)
            QVERIFY2(!boxes[i - 1].intersects(boxes[i]), qPrintable(at));
    }
    QVERIFY(sawHalf);
    // At length 30 only the two end labels remain.
    QCOMPARE(VisibleTexts(*a), (QStringList{"0", "100"}));
}

void TestPXAnalogDisp::optionKeepsGaugeSize_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("captionLines"); // the instrument grows by these and 5 pixels
    QTest::addColumn<bool>("labelRow");    // ... or by a row of scale labels
    QTest::addColumn<bool>("labelColumn"); // ... or by a column of them and 5 pixels
    // Each row switches on one option and states how the instrument grows around a gauge that
    // keeps its size.
    QTest::newRow("labels below a horizontal scale")
        << false << 0 << "scaleLabeling" << 0 << true << false;
    QTest::newRow("labels beside a vertical scale")
        << true << 0 << "scaleLabeling" << 0 << false << true;
    QTest::newRow("name caption") << false << 0 << "showName" << 1 << false << false;
    QTest::newRow("name caption, vertical") << true << 0 << "showName" << 1 << false << false;
    QTest::newRow("read-out in input mode") << false << 0 << "showNumeric" << 1 << false << false;
    QTest::newRow("read-outs in both modes") << false << 2 << "showNumeric" << 2 << false << false;
    // An output name adds no line in input mode but one in output mode.
    QTest::newRow("output name in input mode")
        << false << 0 << "showOutName" << 0 << false << false;
    QTest::newRow("output name in output mode")
        << false << 1 << "showOutName" << 1 << false << false;
    // Switching to output mode while the output name is shown adds one caption line.
    QTest::newRow("mode that shows a caption line")
        << false << 0 << "mode:out" << 1 << false << false;
}

void TestPXAnalogDisp::optionKeepsGaugeSize()
{
    QFETCH(bool, vertical);
    QFETCH(int, mode);
    QFETCH(QString, flag);
    QFETCH(int, captionLines);
    QFETCH(bool, labelRow);
    QFETCH(bool, labelColumn);

    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    m.SetName("Tank");
    m.SetOutName("Valve");
    m.SetMode(mode);
    m.SetVertical(vertical);
    // The mode row turns output mode on and off with an output name shown.
    const bool modeRow = flag == "mode:out";
    if (modeRow)
        m.SetShowOutName(true);
    // Sizes before the option are the reference: the gauge must keep its size while the instrument
    // grows around it.
    const QSize gauge = a->Gauge()->size();
    const QSize size = a->size();
    // set switches the flag under test, or for the mode row switches between output mode and the
    // row's own mode.
    const auto set = [&](bool on) {
        if (modeRow)
            m.SetMode(on ? A::ModeOut : mode);
        else
            (m.*Flags().at(flag))(on);
    };
    set(true);

    const int h = QFontMetrics(a->InCaption()->font()).height();
    // Only visible labels count, since the column beside a vertical scale must fit the widest
    // number shown.
    int widest = 0;
    for (const QLabel* label : a->ScaleLabels())
        if (!label->isHidden())
            widest = std::max(widest, label->width());
    // Example, with h = 16: two caption lines add 2 × 16 + 5 = 37 in height, while a label row
    // adds 16 with no gap; a label column adds the widest label plus 5 in width.
    const int taller = (captionLines ? captionLines * h + 5 : 0) + (labelRow ? h : 0);
    const int wider = labelColumn ? widest + 5 : 0;
    QCOMPARE(a->Gauge()->size(), gauge);
    QCOMPARE(a->size(), size + QSize(wider, taller));
    // The model holds the new size: a file or the panel sees it.
    QCOMPARE(QSize(m.Width(), m.Height()), a->size());

    // Switching it off again gives the old size back.
    set(false);
    QCOMPARE(a->size(), size);
    QCOMPARE(a->Gauge()->size(), gauge);
}

// Options that only change texts leave the instrument's size alone, even
// where the gauge gives way (wider scale numbers beside a vertical scale).
void TestPXAnalogDisp::textOptionsLeaveTheSize_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("name") << "name";
    QTest::newRow("unit") << "unit";
    QTest::newRow("decimals") << "decimals";
    QTest::newRow("fixed decimals") << "fixed";
    QTest::newRow("font") << "font";
}

void TestPXAnalogDisp::textOptionsLeaveTheSize()
{
    QFETCH(QString, option);
    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    m.SetShowName(true);
    m.SetShowNumeric(true);
    m.SetShowUnit(true);
    m.SetVertical(true);
    m.SetScaleLabeling(true);
    // A maximum of 1 gives labels 0, 0.25, 0.5, 0.75 and 1, which grow wider with more decimals.
    m.SetMaxScale(1);
    // Reference sizes, taken with name, read-out, unit, vertical orientation and scale labels all
    // on.
    const QSize size = a->size();
    const QSize gauge = a->Gauge()->size();
    if (option == "name") {
        m.SetName("A much longer name");
    } else if (option == "unit") {
        m.SetUnitText("mbar");
        // The new unit appears in the read-out at once, with the instrument size unchanged.
        QVERIFY(a->InValue()->text().endsWith("mbar"));
    } else if (option == "decimals") {
        // The decimals and fixed rows set the same two options in opposite order; either order
        // must leave the size alone.
        m.SetFixedDecimals(true);
        m.SetDecimals(6);
    } else if (option == "fixed") {
        m.SetDecimals(6);
        m.SetFixedDecimals(true);
    } else {
        TFontSpec font = m.Font();
        // Size 20 makes every text taller and wider.
        font.Size = 20;
        m.SetFont(font);
    }
    // Both the widget and the model keep the size from before the option.
    QCOMPARE(a->size(), size);
    QCOMPARE(QSize(m.Width(), m.Height()), size);
    // Wider numbers or a taller font take their room from the gauge.
    if (option == "decimals" || option == "fixed" || option == "font")
        QVERIFY(a->Gauge()->width() < gauge.width());
}

void TestPXAnalogDisp::orientationTurn()
{
    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    // 300 × 60 less 6 pixels of frame on each side gives a 288 × 48 gauge.
    Place(*a, QRect(30, 40, 300, 60));
    QCOMPARE(a->Gauge()->size(), QSize(288, 48));
    m.SetVertical(true);
    // The gauge turns by a quarter.
    QCOMPARE(a->geometry(), QRect(30, 40, 60, 300));
    QCOMPARE(QRect(m.Left(), m.Top(), m.Width(), m.Height()), QRect(30, 40, 60, 300));
    QCOMPARE(a->Gauge()->size(), QSize(48, 288));
    // The scale ends follow the longer side: 36 to 252 on the 288-long gauge, against 23 to 164 on
    // the default 188.
    QCOMPARE(a->Gauge()->ScaleStart, 36);
    QCOMPARE(a->Gauge()->ScaleEnd, 252);
    // The same orientation again changes nothing.
    m.SetHeight(320);
    m.SetVertical(true);
    QCOMPARE(a->size(), QSize(60, 320));
    m.SetVertical(false);
    QCOMPARE(a->size(), QSize(320, 60));
    QCOMPARE(a->Gauge()->size(), QSize(308, 48));

    // With a caption the block stays on top; with scale labels their row
    // comes on top as well.
    m.SetName("Flow");
    m.SetShowName(true);
    m.SetScaleLabeling(true);
    const int h = QFontMetrics(a->InCaption()->font()).height();
    const QSize gauge = a->Gauge()->size();
    QCOMPARE(gauge, QSize(308, 48));
    int widest = 0;
    for (const QLabel* label : a->ScaleLabels())
        widest = std::max(widest, label->width());
    m.SetVertical(true);
    // Expected width: 12 of frame, the gauge's 48 and the widest label; expected height: 12 of
    // frame, one caption line h and the 308-long gauge.
    QCOMPARE(a->size(), QSize(12 + 48 + widest, 12 + h + 308));
    const QSize turned = a->Gauge()->size();
    m.SetVertical(false);
    // Turning back is measured from the gauge size while vertical: its height becomes the length,
    // and a label row of h comes below it.
    QCOMPARE(a->size(), QSize(12 + turned.height(), 12 + h + turned.width() + h));
}

void TestPXAnalogDisp::loadingKeepsStoredSize()
{
    // Options read after the size must not resize the loaded instrument.
    LoadText("PXANALOGDISP\n"
             "size x=150 y=260\n"
             "denom \"Level\"\n"
             "orientation vert\n"
             "showName true\n"
             "showNumeric true\n"
             "scaleLabeling true\n"
             "mode inOut\n");
    // One host gives two models, the gauge and its output, but only one widget.
    QCOMPARE(Sheet->Model().Instruments().size(), size_t(2));
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* a = dynamic_cast<TPXAnalogDisp*>(Sheet->Instruments().front());
    QVERIFY(a);
    // The stored 150 × 260 holds, although the options read after the size line grow the
    // instrument when set one at a time.
    QCOMPARE(a->size(), QSize(150, 260));
    QCOMPARE(QSize(a->Model().Width(), a->Model().Height()), QSize(150, 260));
    QVERIFY(a->Model().Vertical());
    QVERIFY(a->Model().ScaleLabeling());
    // The denom line supplies the name shown in the input caption.
    QCOMPARE(a->InCaption()->text(), QString("Level="));
    // The parts fit the stored size.
    const int h = QFontMetrics(a->InCaption()->font()).height();
    // Two caption lines in inOut mode with read-outs, then the 5-pixel gap; the gauge reaches the
    // inside of the bottom frame at 260 − 6 − 1, as QRect::bottom is the last row.
    QCOMPARE(a->Gauge()->geometry().top(), 6 + 2 * h + 5);
    QCOMPARE(a->Gauge()->geometry().bottom(), 260 - 6 - 1);
    // After the file, options resize as before.
    a->Model().SetShowNumeric(false);
    QVERIFY(a->height() < 260);
}

void TestPXAnalogDisp::fileSetRoundTrip()
{
    TPXAnalogDisp* a = NewGauge();
    A& m = a->Model();
    m.SetName("Pressure");
    m.SetOutName("Pump");
    m.SetSource("#5/10");
    m.SetOutSource("#8");
    m.SetUnitText("bar");
    m.SetShowName(true);
    m.SetShowOutName(true);
    m.SetShowSource(true);
    m.SetShowOutSource(true);
    m.SetShowUnit(true);
    m.SetMode(A::ModeInOut);
    m.SetVertical(true);
    m.SetShowNumeric(true);
    m.SetScaleLabeling(true);
    // Placed after the options that resize, so the stored bounds are exactly 12, 34, 140, 320.
    Place(*a, QRect(12, 34, 140, 320));
    m.SetDecimals(1);
    m.SetFixedDecimals(true);
    m.SetMinScale(-2.5);
    m.SetMaxScale(7.5);
    m.SetSpacing(5);
    m.SetSubSpacing(2);
    m.SetThickness(4);
    m.SetSubThickness(1.5);
    m.SetSliderSteps(10);
    TFontSpec font = m.Font();
    font.Size = 11;
    font.Bold = true;
    m.SetFont(font);
    m.SetBackColor(0x00C0FFC0);
    m.SetScaleBackColor(0x00E0E0FF);
    m.SetNeedleColor(0x00FF0000);
    m.SetScaleColor(0x00404040);
    m.SetFrameColor(0x00000080);
    m.SetFrameWidth(3);
    // Kept to compare with the gauge after reloading.
    const QSize gauge = a->Gauge()->size();

    // The sheet file writes the sheet into Lines and Keys on Save and rebuilds it from them on
    // Load.
    TSheetFile file(*Sheet);
    QVERIFY(file.Save());
    // Only the host is written; its output goes with it.
    QCOMPARE(file.Lines.value(0), QString("PXANALOGDISP"));
    QCOMPARE(file.Lines.count("PXANALOGDISP"), qsizetype(1));
    // The host alone writes 32 keys; storing one more or one fewer option changes this count.
    QCOMPARE(file.Keys.size(), qsizetype(32));
    QVERIFY(file.Lines.contains("mode inOut"));
    QVERIFY(file.Lines.contains("orientation vert"));

    // Deleting the host empties the sheet's list, so everything found after Load comes from the
    // file.
    delete a;
    QVERIFY(Sheet->Model().Instruments().empty());
    QVERIFY(file.Load());
    QCOMPARE(Sheet->Model().Instruments().size(), size_t(2));
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* c = dynamic_cast<TPXAnalogDisp*>(Sheet->Instruments().front());
    QVERIFY(c);
    const A& n = c->Model();
    QCOMPARE(n.Name(), QString("Pressure"));
    QCOMPARE(n.OutName(), QString("Pump"));
    QCOMPARE(n.Source(), QString("#5/10"));
    QCOMPARE(n.OutSource(), QString("#8"));
    // The attached output model receives the output formula as well.
    QCOMPARE(n.Output().Source(), QString("#8"));
    QCOMPARE(n.UnitText(), QString("bar"));
    QVERIFY(n.ShowName() && n.ShowOutName() && n.ShowSource() && n.ShowOutSource());
    QVERIFY(n.ShowUnit() && n.ShowNumeric() && n.ScaleLabeling());
    QCOMPARE(n.Mode(), int32_t(A::ModeInOut));
    QVERIFY(n.Vertical());
    QCOMPARE(c->geometry(), QRect(12, 34, 140, 320));
    QCOMPARE(n.Decimals(), 1);
    QVERIFY(n.FixedDecimals());
    QCOMPARE(n.MinScale(), -2.5);
    QCOMPARE(n.MaxScale(), 7.5);
    QCOMPARE(n.Spacing(), 5);
    QCOMPARE(n.SubSpacing(), 2);
    QCOMPARE(n.Thickness(), 4.0);
    QCOMPARE(n.SubThickness(), 1.5);
    QCOMPARE(n.SliderSteps(), 10);
    QCOMPARE(n.Font(), font);
    // Bold reaches the scale labels and the captions alike.
    QVERIFY(c->ScaleLabels().front()->font().bold());
    QVERIFY(c->InCaption()->font().bold());
    QCOMPARE(n.GetBackColor(), TColor(0x00C0FFC0));
    // The back colour also fills the frame's brush, and the frame colour sets its pen.
    QCOMPARE(c->Frame->BrushColor, TColor(0x00C0FFC0));
    QCOMPARE(n.ScaleBackColor(), TColor(0x00E0E0FF));
    QCOMPARE(n.NeedleColor(), TColor(0x00FF0000));
    QCOMPARE(n.ScaleColor(), TColor(0x00404040));
    QCOMPARE(n.FrameColor(), TColor(0x00000080));
    QCOMPARE(c->Frame->PenColor, TColor(0x00000080));
    QCOMPARE(n.FrameWidth(), 3);
    QCOMPARE(c->Gauge()->size(), gauge);
    QCOMPARE(VisibleTexts(*c).first(), QString("-2.5"));
    QCOMPARE(VisibleTexts(*c).last(), QString("7.5"));
    // Input caption: name, "=", formula, "="; output caption: name, "->", formula, "=".
    QCOMPARE(c->InCaption()->text(), QString("Pressure=#5/10="));
    QCOMPARE(c->OutCaption()->text(), QString("Pump->#8="));
}

void TestPXAnalogDisp::duplicate()
{
    TPXAnalogDisp* a = NewGauge();
    Place(*a, QRect(50, 60, 260, 70));
    a->Model().SetMode(A::ModeOut);
    a->Model().SetOutSource("#9");
    a->Model().SetShowOutSource(true);
    a->Model().SetMaxScale(10);
    // Duplicate adds a second host with an output model of its own: four models and two widgets in
    // all.
    TPXElement* pasted = a->Duplicate();
    QCOMPARE(Sheet->Model().Instruments().size(), size_t(4));
    QCOMPARE(Sheet->Instruments().size(), size_t(2));
    auto* copy = dynamic_cast<TPXAnalogDisp*>(Sheet->Instruments().back());
    QVERIFY(copy && copy != a);
    QCOMPARE(pasted, static_cast<TPXElement*>(copy));
    QVERIFY(&copy->Model().Output() != &a->Model().Output());
    // The copy sits at the origin with the original's size.
    QCOMPARE(copy->geometry(), QRect(QPoint(0, 0), a->size()));
    QCOMPARE(copy->Model().Mode(), int32_t(A::ModeOut));
    QCOMPARE(copy->Model().OutSource(), QString("#9"));
    QCOMPARE(copy->Model().MaxScale(), 10.0);
    QCOMPARE(copy->Gauge()->size(), a->Gauge()->size());
    // The output name is not shown, so the caption holds only the output formula.
    QCOMPARE(copy->OutCaption()->text(), QString("->#9"));
    // Both outputs bind to their own channel.
    MainProject().BindAll();
    // Both outputs resolve channel 9 from the formula "#9".
    QCOMPARE(copy->Model().Output().OutChannel, 9);
    QCOMPARE(a->Model().Output().OutChannel, 9);
}

// The colour rules per mode are the model's; the frame shows what it decides.
void TestPXAnalogDisp::formulaState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<TColor>("pen");
    // The mode decides which formula counts: in input mode the broken "#5+" marks the frame
    // invalid, while in output mode only "#7" counts and is fine.
    QTest::newRow("input invalid") << 0 << "#5+"
                                   << "#7" << FormulaInvalidColor;
    QTest::newRow("output valid") << 1 << "#5+"
                                  << "#7" << FormulaOkColor;
    // Both formulas empty in mode 2 gives the empty colour.
    QTest::newRow("both empty") << 2 << ""
                                << "" << FormulaEmptyColor;
}

void TestPXAnalogDisp::formulaState()
{
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QString, outSource);
    QFETCH(TColor, pen);

    TPXAnalogDisp* a = NewGauge();
    a->Model().SetMode(mode);
    a->Model().SetSource(source);
    a->Model().SetOutSource(outSource);
    MainProject().BindAll();
    // Showing formula states colours the frame pen; hiding them gives the model's frame colour
    // back.
    MainProject().ShowFormulaStates();
    QCOMPARE(a->Frame->PenColor, pen);
    MainProject().HideFormulaStates();
    QCOMPARE(a->Frame->PenColor, a->Model().FrameColor());
}

void TestPXAnalogDisp::listingFollowsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inputRows");
    QTest::addColumn<bool>("outputRows");
    QTest::newRow("input") << 0 << true << false;
    QTest::newRow("output") << 1 << false << true;
    QTest::newRow("input and output") << 2 << true << true;
}

void TestPXAnalogDisp::listingFollowsMode()
{
    QFETCH(int, mode);
    QFETCH(bool, inputRows);
    QFETCH(bool, outputRows);

    TPanelStage stage;
    // BuildListing is static and runs on the editor before the gauge asks for its listing.
    TPXAnalogDisp::BuildListing(stage.Editor);

    TPXAnalogDisp* a = NewGauge();
    TEEListing* listing = a->GetListing(stage.Editor);
    QVERIFY(listing);
    // The row count is kept to confirm that the language change rebuilds the same rows.
    const size_t rowCount = listing->Rows.size();
    auto* title = qobject_cast<TEEETitel*>(listing->Rows.front());
    QVERIFY(title);
    QCOMPARE(title->Title, QString("Analoganzeige/-schieber"));
    // The rows of the gauge's own properties, by caption and kind.
    TEEEintrag* name = RowByCaption(*listing, "Name");
    TEEEintrag* outName = RowByCaption(*listing, "Name Ausgang");
    TEEEintrag* input = RowByCaption(*listing, "Eingang");
    TEEEintrag* output = RowByCaption(*listing, "Ausgang");
    TEEEintrag* unit = RowByCaption(*listing, "Einheit");
    TEEEintrag* steps = RowByCaption(*listing, "Schritte Schieber");
    QVERIFY(qobject_cast<TEEEZeichenUAuswahl*>(name));
    QVERIFY(qobject_cast<TEEEZeichenUAuswahl*>(outName));
    QVERIFY(qobject_cast<TEEEEingangUAuswahl*>(input));
    QVERIFY(qobject_cast<TEEEAusgangUAuswahl*>(output));
    QVERIFY(qobject_cast<TEEEZeichenUAuswahl*>(unit));
    QVERIFY(qobject_cast<TEEEIntFeld*>(steps));
    auto* modeBox = qobject_cast<TEEEAuswahlbox*>(RowByCaption(*listing, "Modus"));
    auto* orientation = qobject_cast<TEEEAuswahlbox*>(RowByCaption(*listing, "Ausrichtung"));
    auto* labeling = qobject_cast<TEEEAuswahlFeld*>(RowByCaption(*listing, "Skalenbeschriftung"));
    auto* size = qobject_cast<TEEEIntPaar*>(RowByCaption(*listing, "Abmaße"));
    QVERIFY(modeBox && orientation && labeling && size);
    QVERIFY(qobject_cast<TEEEAuswahlFeld*>(RowByCaption(*listing, "Numerischen Wert")));
    QVERIFY(qobject_cast<TEEERealPaar*>(RowByCaption(*listing, "Skalenbereich")));
    QVERIFY(qobject_cast<TEEEIntDoppel*>(RowByCaption(*listing, "Feinteilung")));
    QVERIFY(qobject_cast<TEEERealDoppel*>(RowByCaption(*listing, "Skalenstärke")));
    QVERIFY(qobject_cast<TEEEFont*>(RowByCaption(*listing, "Schriftart")));
    for (const char* colour :
         {"Zeigerfarbe", "Skalenfarbe", "Hintergrundfarbe", "Skalenhintergrund", "Rahmenfarbe"})
        QVERIFY2(qobject_cast<TEEEFarbe*>(RowByCaption(*listing, colour)), colour);

    const auto check = [&](int m, bool in, bool out) {
        QCOMPARE(modeBox->Box->currentIndex(), m);
        QCOMPARE(name->isVisibleTo(stage.Form), in);
        QCOMPARE(input->isVisibleTo(stage.Form), in);
        QCOMPARE(outName->isVisibleTo(stage.Form), out);
        QCOMPARE(output->isVisibleTo(stage.Form), out);
        QCOMPARE(steps->isVisibleTo(stage.Form), out);
        // The rows close up: below the title and its line, the unit row
        // follows the shown name and formula rows.
        const int above = 2 * (int(in) + int(out));
        // 40 for the title and 1 for its line, then 40 per shown row: with both modes the unit row
        // is at 41 + 4 × 40 = 201.
        QCOMPARE(unit->y(), 40 + 1 + above * 40);
    };

    a->Model().SetMode(mode);
    stage.Editor.ShowListing(listing, a);
    check(mode, inputRows, outputRows);

    // Choosing another mode in the panel changes the instrument and the rows.
    const int other = (mode + 1) % 3;
    // Emitting activated stands in for a user choosing in the combo box; setting the index in code
    // would not emit it.
    emit modeBox->Box->activated(other);
    QCOMPARE(a->Model().Mode(), other);
    check(other, other != A::ModeOut, other != A::ModeIn);

    // Turning the orientation in the panel shows the new size at once.
    emit orientation->Box->activated(1);
    QVERIFY(a->Model().Vertical());
    // The size row shows the new size without reopening the panel.
    QCOMPARE(size->Edit1->text(), QString::number(a->width()));
    QCOMPARE(size->Edit2->text(), QString::number(a->height()));
    QVERIFY(a->height() > a->width());

    // So does an option that makes room for scale numbers.
    const int narrow = a->width();
    // Labelling a vertical scale adds a column beside it, so the instrument widens.
    QTest::mouseClick(labeling->Check, Qt::LeftButton);
    QVERIFY(a->Model().ScaleLabeling());
    QVERIFY(a->width() > narrow);
    QCOMPARE(size->Edit1->text(), QString::number(a->width()));

    // A language change rebuilds the same rows with the new texts; the rows
    // that follow the mode stay as they are.
    stage.Editor.ClosePanel();
    TLangTexts::SetCurrent(TLangCode::En);
    // The guard sets German back when the test ends, also when a failed check returns early.
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXAnalogDisp::BuildListing(stage.Editor);
    stage.Editor.ShowListing(listing, a);
    // The same listing object is reused and filled again with the English texts.
    QCOMPARE(a->GetListing(stage.Editor), listing);
    QCOMPARE(listing->Rows.size(), rowCount);
    QCOMPARE(title->Title, QString("Analog display/slider"));
    QCOMPARE(modeBox->Box->itemText(2), QString("Input and output"));
    QCOMPARE(RowByCaption(*listing, "Slider steps"), steps);
    check(other, other != A::ModeOut, other != A::ModeIn);
}

// Every kind of row in the gauge's listing, driven with the mouse and keys as
// a user does, must reach the model; read back as its file writes it.
void TestPXAnalogDisp::panelEditsTheGauge_data()
{
    // The shared helper adds the columns each row below fills: caption, control, typed text, file
    // key and expected value.
    AddPanelEditColumns();
    // control names the part of the row to drive: its edit, check box or combo box, the first or
    // second edit of a pair, or the font's face or size.
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Tank", "denom", "\"Tank\"");
    row("show name", "Name", "check", "", "showName", "true");
    row("output name", "Name Ausgang", "edit", "Pump", "outDenom", "\"Pump\"");
    row("show output name", "Name Ausgang", "check", "", "showOutName", "true");
    row("input formula", "Eingang", "edit", "#5*2", "source", "\"#5*2\"");
    row("show input formula", "Eingang", "check", "", "showSource", "true");
    row("output formula", "Ausgang", "edit", "#7", "outSource", "\"#7\"");
    row("show output formula", "Ausgang", "check", "", "showOutSource", "true");
    row("unit", "Einheit", "edit", "cm", "unit", "\"cm\"");
    row("show unit", "Einheit", "check", "", "showUnit", "true");
    row("mode", "Modus", "box", "0", "mode", "in");
    row("orientation", "Ausrichtung", "box", "1", "orientation", "vert");
    row("show numeric", "Numerischen Wert", "check", "", "showNumeric", "true");
    row("scale labelling", "Skalenbeschriftung", "check", "", "scaleLabeling", "true");
    row("decimals", "Nachkommastellen", "edit", "4", "decimal", "4");
    row("fixed decimals", "Feste Kommastellen", "check", "", "fixedDecimal", "true");
    // Only the left is typed, so the top stays 0; likewise the height row keeps the default width
    // 200.
    row("left", "Position", "edit1", "120", "position", "x=120 y=0");
    row("height", "Abmaße", "edit2", "90", "size", "x=200 y=90");
    // The file writes decimals with a comma whether "-2,5" or "4.5" was typed.
    row("scale minimum", "Skalenbereich", "edit1", "-2,5", "minScale", "-2,5");
    row("scale maximum", "Skalenbereich", "edit2", "250", "maxScale", "250");
    row("spacing", "Teilung", "edit1", "10", "spacing", "10");
    row("subspacing", "Feinteilung", "edit2", "2", "subspacing", "2");
    row("thickness", "Skalenstärke", "edit1", "4.5", "thickness", "4,5");
    row("fine thickness", "Fein", "edit2", "1", "subThickness", "1");
    row("slider steps", "Schritte Schieber", "edit", "8", "slideSpacing", "8");
    row("font face", "Schriftart", "face", "DejaVu Serif", "font",
        "name=\"DejaVu Serif\" size=9 color=$20000000");
    row("font size", "Schriftart", "size", "14", "font",
        "name=\"DejaVu Sans\" size=14 color=$20000000");
    // Six hex digits typed are stored with two leading zero digits added.
    row("needle colour", "Zeigerfarbe", "edit", "$00FF00", "needleColor", "$0000FF00");
    row("scale colour", "Skalenfarbe", "edit", "$808080", "scaleColor", "$00808080");
    row("background", "Hintergrundfarbe", "edit", "$C0FFC0", "bckGndColor", "$00C0FFC0");
    row("scale background", "Skalenhintergrund", "edit", "$EEEEEE", "scaleBckGndColor",
        "$00EEEEEE");
    row("frame colour", "Rahmenfarbe", "edit", "$000080", "frameColor", "$00000080");
    row("frame width", "Rahmenbreite", "edit", "3", "framewidth", "3");
}

void TestPXAnalogDisp::panelEditsTheGauge()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXAnalogDisp* a = NewGauge();
    a->Model().SetMode(A::ModeInOut); // every row on show
    // A named face: the font row shows the platform's name for the default
    // one, and a size edit would store that name instead.
    TFontSpec font = a->Model().Font();
    font.Name = "DejaVu Sans";
    a->Model().SetFont(font);
    // expected is the only column fetched here; PanelEditRow works from the rest and returns the
    // key's value as the file writes it.
    QCOMPARE(PanelEditRow(stage.Editor, *a), expected);
}

void TestPXAnalogDisp::pictures()
{
    // Every mode in both orientations with captions, read-outs and scale
    // numbers, for a look by eye; the pixels checked are the frame and a mark.
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    // mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(dir));
    const char* modes[] = {"in", "out", "inout"};
    for (bool vertical : {false, true}) {
        for (int mode = 0; mode < 3; ++mode) {
            TPXAnalogDisp* a = NewGauge();
            A& m = a->Model();
            m.SetName("Tank");
            m.SetOutName("Pump");
            m.SetSource("#5");
            m.SetOutSource("#7");
            m.SetUnitText("cm");
            m.SetMode(mode);
            m.SetShowName(true);
            m.SetShowOutName(true);
            m.SetShowUnit(true);
            m.SetShowNumeric(true);
            // A vertical instrument gets a length of 260, a horizontal one 320 × 70, so captions,
            // read-outs and labels fit.
            if (vertical) {
                m.SetVertical(true);
                m.SetHeight(260);
            } else {
                m.SetWidth(320);
                m.SetHeight(70);
            }
            m.SetScaleLabeling(true);
            // 62.5 puts the needle at 0.625 on the default 0..100 scale.
            m.SetValue(62.5);
            m.Refresh();
            // The handle set at a quarter of the scale by a click.
            TAnalogDisp* g = a->Gauge();
            // quarter is the pixel a quarter along the scale; vertical clicks are measured up from
            // ScaleEnd, where the vertical scale starts.
            const int quarter = g->ScaleStart + (g->ScaleEnd - g->ScaleStart) / 4;
            QTest::mouseClick(g, Qt::LeftButton, {},
                              vertical
                                  ? QPoint(g->width() / 2, g->ScaleEnd - (quarter - g->ScaleStart))
                                  : QPoint(quarter, g->height() / 2));
            // Input mode ignores the click; the other modes send the stepped 25.
            QCOMPARE(m.OutValue(), mode == A::ModeIn ? 0.0 : 25.0);
            // Let the send indicator run out.
            for (TAnim* anim : a->findChildren<TAnim*>())
                for (int i = 0; i < TAnim::Steps; ++i)
                    anim->Tick();
            // Delivers pending deferred deletions, so objects released with deleteLater are gone
            // before the grab.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QImage image = a->grab().toImage();
            // Pixel 2, 2 lies in the frame.
            QCOMPARE(image.pixelColor(2, 2), QColor(192, 192, 192));
            const QString name =
                QString("%1/analog_%2_%3.png").arg(dir, vertical ? "vert" : "horz", modes[mode]);
            QVERIFY(image.save(name));
            // Each instrument is deleted so the next one starts on an empty sheet.
            delete a;
        }
    }
}

// Supplies the test's entry point for this class; the moc include carries the Q_OBJECT code for a
// class declared in a .cpp file.
PLEXATO_TEST_CLASS(TestPXAnalogDisp)
#include "tst_uPXAnalogDisp.moc"
