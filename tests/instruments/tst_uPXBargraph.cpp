// The bar graph's widget: the pixels of its steps and their glow in both
// orientations, dragging the bar's end with the mouse (what goes out, what a
// release beside the bar takes back), the caption and the limit marks, the
// quarter turn of an orientation change, and its listing on the panel.
#include "TestMain.h"

#include "InstrumentStage.h"

#include "instruments/uBargraph.h"
#include "instruments/uPXBargraph.h"
#include "models/uBarGraphModel.h"
#include "models/uProjectModel.h"
#include "uikit/uColors.h"
#include "uikit/uSendAnim.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

using B = TBarGraphModel;

// A run of equal pixels along the bar's centre line: its colour and length.
using TRun = std::pair<TColor, int>;
using TRuns = std::vector<TRun>;

TColor ColorAt(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGBToColor(qRed(c), qGreen(c), qBlue(c));
}

// The runs along the bar's centre line from its far end (the top of a
// vertical bar, the right end of a horizontal one) to its origin.
TRuns RunsAlong(TPXBargraph& b)
{
    const QImage image = b.grab().toImage();
    const QRect bar = b.Bar()->geometry();
    const bool vertical = b.Model().Vertical();
    const int n = vertical ? bar.height() : bar.width();
    TRuns runs;
    for (int d = 0; d < n; ++d) {
        const TColor c = vertical ? ColorAt(image, bar.center().x(), bar.top() + d)
                                  : ColorAt(image, bar.right() - d, bar.center().y());
        if (!runs.empty() && runs.back().first == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, 1);
    }
    return runs;
}

const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

void LoadText(QByteArray text)
{
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
}

} // namespace

Q_DECLARE_METATYPE(TRuns)

class TestPXBargraph : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void stepPixels_data();
    void stepPixels();
    void glow_data();
    void glow();
    void receivedValueFillsAtRefresh();
    void dragSendsSnappedValue_data();
    void dragSendsSnappedValue();
    void releaseBesideTakesTheMoveBack_data();
    void releaseBesideTakesTheMoveBack();
    void otherButtonsAndInputMode();
    void sendOutcome_data();
    void sendOutcome();
    void captionIsPlainText();
    void marks_data();
    void marks();
    void orientationTurnsTheBar_data();
    void orientationTurnsTheBar();
    void loadingKeepsStoredSize();
    void panelEditsTheBar_data();
    void panelEditsTheBar();
    void outputRowSetsTheOutputFormula();
    void pictures();

private:
    TPXBargraph* NewBar();
    // The output formula bound and the table connected.
    TPXBargraph* NewOutput(const QString& outSource, int mode = B::ModeInOut);
};

void TestPXBargraph::init()
{
    Start(600, 400, true);
}

void TestPXBargraph::cleanup()
{
    Stop();
}

TPXBargraph* TestPXBargraph::NewBar()
{
    return new TPXBargraph(Sheet.get());
}

TPXBargraph* TestPXBargraph::NewOutput(const QString& outSource, int mode)
{
    TPXBargraph* b = NewBar();
    b->Model().SetMode(mode);
    b->Model().SetOutSource(outSource);
    MainProject().BindAll();
    Terminal->Connect();
    return b;
}

void TestPXBargraph::defaults()
{
    TPXBargraph* b = NewBar();
    QCOMPARE(b->size(), QSize(50, 100));
    QCOMPARE(b->Model().ClassTag, std::string("PXBarGraph"));
    // Inside the frame, without caption or marks.
    QCOMPARE(b->Bar()->geometry(), QRect(6, 6, 38, 88));
    QVERIFY(!b->Caption()->isVisibleTo(b));
    QVERIFY(!b->MinMark()->isVisibleTo(b));
    // The bar shows the value the instrument holds: 0, so it is empty.
    QCOMPARE(b->Bar()->Position(), 0.0);
    QCOMPARE(b->Frame->BrushColor, TColor(0x00A6A6A6));
    // Made from the kind's list as a project load does.
    TPXModel* loaded = MainProject().NewInstrument("PXBarGraph");
    QVERIFY(loaded);
    QVERIFY(dynamic_cast<TPXBargraph*>(ViewOf(loaded)));
}

// The whole centre line of the bar, without glow: border, steps and gaps.
void TestPXBargraph::stepPixels_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("length"); // of the instrument along the bar
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("gap");
    QTest::addColumn<double>("value");
    QTest::addColumn<TRuns>("runs");
    const TColor back = 0x00707070;
    const TColor dark = 0x00E9E9E9;
    const TColor light = 0x000080FF;
    // A bar of 100 pixels: 10 steps of 7, the two top ones 8.
    const auto add = [](TRuns& runs, TColor c, int length, TColor after, int gap) {
        runs.emplace_back(c, length);
        runs.emplace_back(after, gap);
    };
    const auto bar100 = [&](int lit) {
        TRuns runs{{back, 5}};
        for (int i = 0; i < 10; ++i)
            add(runs, i < 10 - lit ? dark : light, i < 2 ? 8 : 7, back, i < 9 ? 2 : 5);
        return runs;
    };
    QTest::newRow("vertical, 55 lights 6") << true << 112 << 10 << 2 << 55.0 << bar100(6);
    QTest::newRow("vertical, 45 lights 4") << true << 112 << 10 << 2 << 45.0 << bar100(4);
    QTest::newRow("horizontal, 55 lights 6") << false << 112 << 10 << 2 << 55.0 << bar100(6);
    QTest::newRow("vertical, empty") << true << 112 << 10 << 2 << -3.0 << bar100(0);
    QTest::newRow("horizontal, full") << false << 112 << 10 << 2 << 300.0 << bar100(10);
    // Without gaps the lit block and the unlit one meet.
    QTest::newRow("horizontal, 4 steps, no gap, lights 1")
        << false << 112 << 4 << 0 << 30.0
        << TRuns{{back, 5}, {dark, 23 + 23 + 22}, {light, 22}, {back, 5}};
}

void TestPXBargraph::stepPixels()
{
    QFETCH(bool, vertical);
    QFETCH(int, length);
    QFETCH(int, steps);
    QFETCH(int, gap);
    QFETCH(double, value);
    QFETCH(TRuns, runs);

    TPXBargraph* b = NewBar();
    B& m = b->Model();
    m.SetVertical(vertical);
    m.SetEffectA(false);
    vertical ? m.SetHeight(length) : m.SetWidth(length);
    m.SetStepQty(steps);
    m.SetStepClearance(gap);
    m.SetValue(value);
    m.Refresh();
    QCOMPARE(vertical ? b->Bar()->height() : b->Bar()->width(), length - 12);
    QCOMPARE(RunsAlong(*b), runs);
}

// One step on a border of 5: the glow lies in the two pixels around it.
void TestPXBargraph::glow_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("effectA");
    QTest::addColumn<bool>("effectB");
    QTest::addColumn<bool>("glows");
    QTest::newRow("lit step glows") << 100.0 << true << false << true;
    QTest::newRow("lit step without its glow") << 100.0 << false << true << false;
    QTest::newRow("unlit step glows") << 0.0 << false << true << true;
    QTest::newRow("unlit step without its glow") << 0.0 << true << false << false;
}

void TestPXBargraph::glow()
{
    QFETCH(double, value);
    QFETCH(bool, effectA);
    QFETCH(bool, effectB);
    QFETCH(bool, glows);

    TPXBargraph* b = NewBar();
    B& m = b->Model();
    m.SetStepQty(1);
    m.SetEffectA(effectA);
    m.SetEffectB(effectB);
    m.SetValue(value);
    m.Refresh();
    const TColor step = value > 50 ? m.LightColor() : m.DarkColor();
    const TColor back = m.BarBackColor();
    const QImage image = b->Bar()->grab().toImage();
    const QRect r = QRect(QPoint(0, 0), b->Bar()->size()).adjusted(5, 5, -5, -5);
    const int mx = r.center().x();
    const int my = r.center().y();
    // Outward from each side of the step: 1, 2 and 3 pixels away.
    const std::vector<std::pair<QPoint, QPoint>> sides{
        {{mx, r.top()}, {0, -1}},
        {{mx, r.bottom()}, {0, 1}},
        {{r.left(), my}, {-1, 0}},
        {{r.right(), my}, {1, 0}},
    };
    for (const auto& [edge, out] : sides) {
        QCOMPARE(ColorAt(image, edge.x(), edge.y()), step);
        const TColor near = ColorAt(image, edge.x() + out.x(), edge.y() + out.y());
        const TColor far = ColorAt(image, edge.x() + 2 * out.x(), edge.y() + 2 * out.y());
        QCOMPARE(near, glows ? BlendColor(step, back, 0.5) : back);
        QCOMPARE(far, glows ? BlendColor(step, back, 0.2) : back);
        QCOMPARE(ColorAt(image, edge.x() + 3 * out.x(), edge.y() + 3 * out.y()), back);
    }
}

void TestPXBargraph::receivedValueFillsAtRefresh()
{
    TPXBargraph* b = NewBar();
    b->Model().SetSource("#5");
    MainProject().BindAll();
    Terminal->Connect();
    QVERIFY(Terminal->DecodeFrame("#5F70;", nullptr, true));
    // Drawn at the refresh, not on arrival.
    QCOMPARE(b->Bar()->Position(), 0.0);
    MainProject().RefreshInstruments();
    QCOMPARE(b->Bar()->Position(), 0.7);
    QCOMPARE(B::LitSteps(b->Bar()->Position(), 10), 7);
}

void TestPXBargraph::dragSendsSnappedValue_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("press"); // pixels along the bar from its origin
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("frame");
    // The default bar is 78 pixels long between its borders, 10 steps.
    QTest::newRow("vertical, up to the middle") << true << 2 << 0 << 70 << 39 << "#11F50;";
    QTest::newRow("vertical, snaps up") << true << 2 << 10 << 10 << 43 << "#11F60;";
    QTest::newRow("vertical, past the top") << true << 1 << 40 << 200 << 120 << "#11F100;";
    QTest::newRow("horizontal, snaps down") << false << 2 << 20 << 5 << 60 << "#11F80;";
    QTest::newRow("horizontal, before the start") << false << 1 << 30 << 30 << -20 << "#11F0;";
}

void TestPXBargraph::dragSendsSnappedValue()
{
    QFETCH(bool, vertical);
    QFETCH(int, mode);
    QFETCH(int, press);
    QFETCH(int, move);
    QFETCH(int, release);
    QFETCH(QString, frame);

    TPXBargraph* b = NewOutput("#11", mode);
    b->Model().SetVertical(vertical);
    TBargraph* bar = b->Bar();
    QCOMPARE(bar->BarLength(), 78);
    // A point `along` pixels from the bar's origin, on its centre line.
    const auto at = [&](int along) {
        return vertical ? QPoint(bar->width() / 2, bar->height() - 5 - along)
                        : QPoint(5 + along, bar->height() / 2);
    };
    QTest::mousePress(bar, Qt::LeftButton, {}, at(press));
    QVERIFY(bar->Dragging());
    QCOMPARE(bar->Position(), b->Model().PointerPos(press, 78));
    QTest::mouseMove(bar, at(move));
    QCOMPARE(bar->Position(), b->Model().PointerPos(move, 78));
    // Nothing goes out before the release.
    QVERIFY(Port->Sent.isEmpty());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at(release));
    QVERIFY(!bar->Dragging());
    QCOMPARE(Port->Sent, QStringList{frame});
    QCOMPARE(bar->Position(), b->Model().PointerPos(release, 78));
    QCOMPARE(b->Model().OutValue(), 100 * bar->Position());
}

void TestPXBargraph::releaseBesideTakesTheMoveBack_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("beside"); // relative to the bar control
    QTest::addColumn<double>("rest");
    // The own value is 30 and 70 was sent last.
    QTest::newRow("left of a vertical bar") << true << 2 << QPoint(-3, 40) << 0.3;
    QTest::newRow("right of a vertical bar") << true << 2 << QPoint(60, 40) << 0.3;
    QTest::newRow("above a horizontal bar") << false << 2 << QPoint(40, -4) << 0.3;
    QTest::newRow("below a horizontal bar") << false << 2 << QPoint(40, 90) << 0.3;
    // In output mode nothing feeds the input: back to the value last sent.
    QTest::newRow("output only, vertical") << true << 1 << QPoint(-3, 40) << 0.7;
    QTest::newRow("output only, horizontal") << false << 1 << QPoint(40, 90) << 0.7;
}

void TestPXBargraph::releaseBesideTakesTheMoveBack()
{
    QFETCH(bool, vertical);
    QFETCH(int, mode);
    QFETCH(QPoint, beside);
    QFETCH(double, rest);

    TPXBargraph* b = NewOutput("#11", mode);
    B& m = b->Model();
    m.SetVertical(vertical);
    m.SetValue(30);
    m.Refresh();
    QCOMPARE(b->SendValue(70), int(TAnim::Sent));
    Port->Sent.clear();
    // Where the last send left it.
    QCOMPARE(b->Bar()->Position(), 0.7);
    TBargraph* bar = b->Bar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(bar, beside);
    QVERIFY(bar->Position() != rest);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, beside);
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(bar->Position(), rest);
    QCOMPARE(m.OutValue(), 70.0);
}

void TestPXBargraph::otherButtonsAndInputMode()
{
    TPXBargraph* b = NewOutput("#11", B::ModeOut);
    TBargraph* bar = b->Bar();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!bar->Dragging());
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(bar->Position(), 0.0);

    // Switching to input mode in the middle of a drag ends it.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(bar->Dragging());
    b->Model().SetMode(B::ModeIn);
    QVERIFY(!bar->Dragging());
    QCOMPARE(bar->Position(), 0.0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20, 20));

    // In input mode the bar only shows.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(Port->Sent.isEmpty());
    QCOMPARE(bar->Position(), 0.0);
}

void TestPXBargraph::sendOutcome_data()
{
    QTest::addColumn<QString>("outSource");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QColor>("indicator");
    QTest::newRow("sent") << "#60" << true << "#60F50;" << Green;
    QTest::newRow("not connected") << "#60" << false << "" << Yellow;
    QTest::newRow("output needs one channel") << "#60+1" << true << "" << Red;
    QTest::newRow("no output formula") << "" << true << "" << Red;
}

void TestPXBargraph::sendOutcome()
{
    QFETCH(QString, outSource);
    QFETCH(bool, connected);
    QFETCH(QString, frame);
    QFETCH(QColor, indicator);

    TPXBargraph* b = NewOutput(outSource, B::ModeOut);
    if (!connected)
        Terminal->Disconnect();
    TBargraph* bar = b->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 5 - 39));
    QCOMPARE(Port->Sent, frame.isEmpty() ? QStringList() : QStringList{frame});
    QCOMPARE(IndicatorColor(*b), indicator);
    // The bar rests where it was let go, whatever became of the frame.
    QCOMPARE(bar->Position(), 0.5);
    QCOMPARE(b->Model().OutValue(), 50.0);
}

void TestPXBargraph::captionIsPlainText()
{
    TPXBargraph* b = NewBar();
    B& m = b->Model();
    const QRect bar = b->Bar()->geometry();
    m.SetName("<b>T</b>");
    m.SetSource("#5<#6");
    m.SetShowName(true);
    m.SetShowSource(true);
    QLabel* caption = b->Caption();
    QVERIFY(caption->isVisibleTo(b));
    QCOMPARE(caption->text(), QString("<b>T</b> =#5<#6"));
    QCOMPARE(caption->textFormat(), Qt::PlainText);
    const int h = QFontMetrics(caption->font()).height();
    QCOMPARE(caption->geometry(), QRect(12, 9, 50 - 12 - 6, h));
    // The bar moves down below it and keeps its width.
    QCOMPARE(b->Bar()->geometry(), QRect(6, 6 + h + 5, 38, 100 - (6 + h + 5) - 6));
    m.SetShowName(false);
    m.SetShowSource(false);
    QVERIFY(!caption->isVisibleTo(b));
    QCOMPARE(b->Bar()->geometry(), bar);
}

void TestPXBargraph::marks_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("beside a vertical bar") << true;
    QTest::newRow("below a horizontal bar") << false;
}

void TestPXBargraph::marks()
{
    QFETCH(bool, vertical);
    TPXBargraph* b = NewBar();
    B& m = b->Model();
    m.SetVertical(vertical);
    m.SetMinScale(-2.5);
    m.SetMaxScale(80);
    m.SetUnitText("V");
    m.SetShowUnit(true);
    const QRect plain = b->Bar()->geometry();
    m.SetShowMarks(true);
    QLabel* low = b->MinMark();
    QLabel* high = b->MaxMark();
    QVERIFY(low->isVisibleTo(b) && high->isVisibleTo(b));
    QCOMPARE(low->text(), QString("-2.5V"));
    QCOMPARE(high->text(), QString("80V"));
    const QRect bar = b->Bar()->geometry();
    if (vertical) {
        // The bar gives up the widest mark's width; the marks stand right of
        // it, level with its bottom and top step.
        const int widest = std::max(low->width(), high->width());
        QCOMPARE(bar, plain.adjusted(0, 0, -(widest + TPXBargraph::MarkGap), 0));
        QCOMPARE(low->x(), bar.right() + 1 + TPXBargraph::MarkGap);
        QCOMPARE(high->x(), low->x());
        QCOMPARE(high->y(), bar.top() + 5);
        QCOMPARE(low->geometry().bottom(), bar.bottom() - 5);
    } else {
        // A row below the bar: the start value under its left end, the end
        // value under its right end.
        QCOMPARE(bar, plain.adjusted(0, 0, 0, -low->height()));
        QCOMPARE(low->y(), bar.bottom() + 1);
        QCOMPARE(high->y(), low->y());
        QCOMPARE(low->x(), bar.left() + 5);
        QCOMPARE(high->geometry().right(), bar.right() - 5);
    }
    for (const QLabel* mark : {low, high})
        QVERIFY(b->rect().contains(mark->geometry()));
    m.SetShowMarks(false);
    QVERIFY(!low->isVisibleTo(b));
    QCOMPARE(b->Bar()->geometry(), plain);
}

void TestPXBargraph::orientationTurnsTheBar_data()
{
    QTest::addColumn<bool>("caption");
    QTest::addColumn<bool>("marks");
    QTest::newRow("bar alone") << false << false;
    QTest::newRow("with caption") << true << false;
    QTest::newRow("with marks") << false << true;
    QTest::newRow("with caption and marks") << true << true;
}

void TestPXBargraph::orientationTurnsTheBar()
{
    QFETCH(bool, caption);
    QFETCH(bool, marks);
    TPXBargraph* b = NewBar();
    B& m = b->Model();
    m.SetName("Level");
    m.SetShowName(caption);
    m.SetShowMarks(marks);
    m.SetLeft(30);
    m.SetTop(40);
    m.SetHeight(200);
    const QSize bar = b->Bar()->size();
    // The bar turns by a quarter; its steps keep their length.
    m.SetVertical(false);
    QCOMPARE(b->Bar()->size(), bar.transposed());
    QCOMPARE(b->pos(), QPoint(30, 40));
    QCOMPARE(QSize(m.Width(), m.Height()), b->size());
    if (!caption && !marks)
        QCOMPARE(b->size(), QSize(200, 50));
    // The orientation it has already changes nothing.
    const QSize turned = b->size();
    m.SetVertical(false);
    QCOMPARE(b->size(), turned);
    m.SetVertical(true);
    QCOMPARE(b->Bar()->size(), bar);
    QCOMPARE(b->size(), QSize(50, 200));
}

void TestPXBargraph::loadingKeepsStoredSize()
{
    // Options read after the size must not turn the loaded instrument.
    LoadText("PXBarGraph\nsize x=240 y=40\norientation horz\nshowName true\n"
             "denom \"Level\"\nshowMarks true\n");
    QCOMPARE(Sheet->Instruments().size(), size_t(1));
    auto* b = dynamic_cast<TPXBargraph*>(Sheet->Instruments().front());
    QVERIFY(b);
    QVERIFY(!b->Model().Vertical());
    QCOMPARE(b->size(), QSize(240, 40));
    QCOMPARE(b->Caption()->text(), QString("Level"));
    QVERIFY(b->MaxMark()->isVisibleTo(b));
    // Turned later by the user, it turns.
    b->Model().SetVertical(true);
    QCOMPARE(b->Bar()->height(), 240 - 12);
}

// Every kind of row in the listing, driven as a user does, reaches the
// model; read back as its file writes it.
void TestPXBargraph::panelEditsTheBar_data()
{
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Tank", "denom", "\"Tank\"");
    row("show name", "Name", "check", "", "showName", "true");
    row("input formula", "Eingang", "edit", "#5*2", "inSource", "\"#5*2\"");
    row("show input formula", "Eingang", "check", "", "showSource", "true");
    row("unit", "Einheit", "edit", "cm", "unit", "\"cm\"");
    row("mode", "Modus", "box", "1", "mode", "out");
    row("orientation", "Ausrichtung", "box", "0", "orientation", "horz");
    row("marks", "Skalenbeschriftung", "check", "", "showMarks", "true");
    row("scale maximum", "Skalenbereich", "edit2", "2,5", "maxScale", "2,5");
    row("steps", "Anzahl Stufen", "edit", "0", "stepQty", "1");
    row("step gap", "Stufenabstand", "edit", "4", "stepClearance", "4");
    row("border x", "Randabstand", "edit1", "-2", "clearance", "x=0 y=5");
    row("border y", "Randabstand", "edit2", "8", "clearance", "x=5 y=8");
    row("glow of lit steps", "Leuchtfarbe", "check", "", "effectA", "false");
    row("glow of unlit steps", "Schattenfarbe", "check", "", "effectB", "true");
    row("bar background", "Balkenhintergrund", "edit", "$404040", "scaleBckGndColor", "$00404040");
    row("background", "Hintergrundfarbe", "edit", "$C0FFC0", "bckGndColor", "$00C0FFC0");
    row("frame width", "Rahmenbreite", "edit", "3", "framewidth", "3");
}

void TestPXBargraph::panelEditsTheBar()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXBargraph* b = NewBar();
    QCOMPARE(PanelEditRow(stage.Editor, *b), expected);
}

void TestPXBargraph::outputRowSetsTheOutputFormula()
{
    TPanelStage stage;
    TPXBargraph* b = NewBar();
    TEEListing* listing = b->GetListing(stage.Editor);
    QVERIFY(listing);
    stage.Editor.ShowListing(listing, b);
    auto* title = qobject_cast<TEEETitel*>(listing->Rows.front());
    QVERIFY(title);
    QCOMPARE(title->Title, QString("Balkenanzeige"));
    // The output row has no check box: the caption shows the input formula only.
    auto* output = qobject_cast<TEEEAusgang*>(RowByCaption(*listing, "Ausgang"));
    QVERIFY(output);
    QVERIFY(output->findChildren<QCheckBox*>().isEmpty());
    QTest::mouseClick(output->Edit, Qt::LeftButton);
    QTest::keyClick(output->Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(output->Edit, "#7");
    QTest::keyClick(output->Edit, Qt::Key_Return);
    QCOMPARE(FileValue(b->Model(), "outSource"), QString("\"#7\""));
    QCOMPARE(b->Model().Output().Source(), QString("#7"));
}

void TestPXBargraph::pictures()
{
    // A new bar graph, and both orientations with caption, marks and glow on
    // both blocks, for a look by eye; the pixel checked is the frame.
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    const auto save = [&](TPXBargraph* b, const QString& name) {
        b->Model().SetValue(62.5);
        b->Model().Refresh();
        const QImage image = b->grab().toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(192, 192, 192));
        QVERIFY(image.save(QString("%1/bargraph_%2.png").arg(dir, name)));
        delete b;
    };
    save(NewBar(), "new");
    for (bool vertical : {true, false}) {
        TPXBargraph* b = NewBar();
        B& m = b->Model();
        m.SetName("Tank");
        m.SetSource("#5");
        m.SetShowName(true);
        m.SetShowSource(true);
        m.SetUnitText("l");
        m.SetShowUnit(true);
        m.SetShowMarks(true);
        m.SetVertical(vertical);
        m.SetWidth(vertical ? 100 : 280);
        m.SetHeight(vertical ? 240 : 90);
        m.SetStepQty(16);
        m.SetEffectB(true);
        save(b, vertical ? "vert" : "horz");
    }
}

PLEXATO_TEST_CLASS(TestPXBargraph)
#include "tst_uPXBargraph.moc"
