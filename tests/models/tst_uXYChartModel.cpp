// The XY chart's model without a display: points made from frames, the
// control commands and where they fall among the rows, "Werte löschen", the
// settings and their bounds, the formula-state colour, the hand-over under a
// burst and under a receive thread, and the file block.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "models/uXYChartModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

using X = TXYChartModel;

// A project with a channel table and one XY chart of X formula #1 whose
// curve k reads channel k + 1.
struct TStage
{
    // Each stage starts with no ports registered, makes the table the project's terminal and
    // builds one XY chart: X from channel #1, curve k from #(k + 1), control text from #7.
    TStage()
    {
        TPXPort::RemoveAllPorts();
        Project.SetTerminal(&Table);
        Chart = static_cast<X*>(Project.NewInstrument("PXXYChart"));
        Chart->SetSource("#1");
        for (int k = 1; k <= X::MaxCurves; ++k)
            Chart->SetCurveSource(k, QStringLiteral("#%1").arg(k + 1));
        Chart->SetControlSource("#7");
    }
    ~TStage()
    {
        // Resets the project before detaching the terminal it still refers to.
        Project.Reset();
        Project.SetTerminal(nullptr);
    }
    // Frames separated by blanks, decoded as a receive thread would.
    void Receive(const QString& frames)
    {
        // Empty parts are skipped, so repeated blanks add no frames.
        for (const QString& frame : frames.split(' ', Qt::SkipEmptyParts))
            Table.DecodeFrame(frame.toStdString(), nullptr, true);
    }
    void Bind() { Project.BindAll(); }

    // Declared before Project, which takes it in its constructor.
    TFileLoad Files;
    TProjectModel Project{Files};
    TTerminal Table;
    X* Chart = nullptr;
};

// A curve's points as "x,y x,y ...".
QString PointsText(const X& chart, int k)
{
    QStringList points;
    // An empty curve gives an empty string.
    for (const X::TXYPoint& p : chart.Points(k))
        points << QString::number(p.X) + "," + QString::number(p.Y);
    return points.join(' ');
}

QStringList AllPoints(const X& chart)
{
    QStringList curves;
    for (int k = 1; k <= chart.CurveCount(); ++k)
        curves << PointsText(chart, k);
    return curves;
}

QStringList Lines(const QByteArray& text)
{
    return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
}

QByteArray Saved(TProjectModel& project)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    project.SaveToDevice(out);
    return out.data();
}

// The keys of the chart's block in a saved project.
QStringList ChartKeys(const QByteArray& file)
{
    QStringList keys;
    bool inside = false;
    for (const QString& line : Lines(file)) {
        // A line starting with P opens a block; only lines inside a PXXYCHART block add their
        // first word, so each chart block adds its keys again.
        if (line.startsWith('P')) {
            inside = line == "PXXYCHART";
            continue;
        }
        if (inside)
            keys << line.section(' ', 0, 0);
    }
    return keys;
}

} // namespace

class TestXYChartModel : public QObject
{
    Q_OBJECT

private slots:
    void pointsFromFrames_data();
    void pointsFromFrames();
    void controlText_data();
    void controlText();
    void commandKeepsItsPlaceAmongRows();
    void resetCommandShowsFullRange();
    void clearValuesLeavesCurvesEmpty();
    void curveCountDiscardsQueuedRows();
    void xRange_data();
    void xRange();
    void clampedSettings_data();
    void clampedSettings();
    void formulaState_data();
    void formulaState();
    void burstBetweenRefreshesLosesNothing();
    void overflowIsCountedAndCurvesTrimmed();
    void curvesShareThePointLimit();
    void receiveThreadFeedsWhileRefreshing();
    void newChartBlock();
    void savedKeysFollowCurveCount();
    void duplicateCopiesCurves();
};

void TestXYChartModel::pointsFromFrames_data()
{
    QTest::addColumn<int>("curves");
    // Frames split at "|" are refreshed batch by batch.
    QTest::addColumn<QString>("frames"); // a "|" refreshes
    QTest::addColumn<QStringList>("points");
    // A Y is held until an X comes, so the second X pairs with the same 5; a curve with no Y yet
    // gets 0; both 2,5 and 2.5 read as two and a half.
    QTest::newRow("Y first, then X") << 1 << "#2F5; #1F1; | #1F2;" << QStringList{"1,5 2,5"};
    QTest::newRow("each X adds to every curve")
        << 3 << "#2F1; #3F2; #4F3; #1F10;" << QStringList{"10,1", "10,2", "10,3"};
    QTest::newRow("a Y after the X waits for the next X")
        << 1 << "#1F1; #2F7; | #1F2;" << QStringList{"1,0 2,7"};
    QTest::newRow("a repeated X adds a point")
        << 1 << "#2F3; #1F4; #1F4;" << QStringList{"4,3 4,3"};
    QTest::newRow("decimal comma and point") << 1 << "#2F2,5; #1F-1.5;" << QStringList{"-1.5,2.5"};
    QTest::newRow("a Y value alone adds nothing") << 2 << "#2F1; #3F2;" << QStringList{"", ""};
    // Channel #3 feeds curve 2, which is beyond the count of one.
    QTest::newRow("curves beyond the count get no points")
        << 1 << "#3F9; #1F1;" << QStringList{"1,0"};
}

void TestXYChartModel::pointsFromFrames()
{
    QFETCH(int, curves);
    QFETCH(QString, frames);
    QFETCH(QStringList, points);
    TStage stage;
    stage.Chart->SetCurveCount(curves);
    stage.Bind();
    // Each batch is decoded and then refreshed, as the receive and user-interface threads
    // alternate.
    for (const QString& batch : frames.split('|')) {
        stage.Receive(batch);
        stage.Project.RefreshInstruments();
    }
    QCOMPARE(AllPoints(*stage.Chart), points);
    // The first curve past the count stays empty.
    QVERIFY(stage.Chart->Points(curves + 1).empty());
}

void TestXYChartModel::controlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clears");
    QTest::newRow("Clear") << "Clear" << true;
    QTest::newRow("CLEAR") << "CLEAR" << true;
    QTest::newRow("reset") << "reset" << true;
    QTest::newRow("longer text starting with reset") << "Resetting" << true;
    QTest::newRow("leading blank") << " clear" << false;
    QTest::newRow("too short") << "clea" << false;
    QTest::newRow("other command") << "stop" << false;
    QTest::newRow("umlaut is not folded") << "ÄCLEAR" << false;
}

void TestXYChartModel::controlText()
{
    QFETCH(QString, text);
    QFETCH(bool, clears);
    TStage stage;
    stage.Bind();
    // One Y and two X values give two points before the command.
    stage.Receive("#2F1; #1F1; #1F2;");
    stage.Project.RefreshInstruments();
    QCOMPARE(stage.Chart->Points(1).size(), size_t(2));
    // The S frame on control channel #7 carries the text.
    stage.Table.DecodeFrame(("#7S" + text + ";").toStdString(), nullptr, true);
    stage.Project.RefreshInstruments();
    QCOMPARE(stage.Chart->Points(1).empty(), clears);
}

// The command arrives between X values that wait for the same refresh: the
// points queued before it go, those queued after it stay.
void TestXYChartModel::commandKeepsItsPlaceAmongRows()
{
    TStage stage;
    stage.Bind();
    stage.Receive("#2F1; #1F1; #1F2; #7Sclear; #1F3; #1F4;");
    QCOMPARE(stage.Chart->Points(1).size(), size_t(0)); // nothing before the refresh
    stage.Project.RefreshInstruments();
    // The two points queued before the clear vanish, while the held Y of 1 survives it and pairs
    // with X 3 and 4.
    QCOMPARE(PointsText(*stage.Chart, 1), QStringLiteral("3,1 4,1"));
}

void TestXYChartModel::resetCommandShowsFullRange()
{
    TStage stage;
    // Records the aspects the chart reports to its view.
    TAspectLog view;
    stage.Chart->SetView(&view);
    stage.Bind();
    stage.Receive("#1F1; #7SReset;");
    // Clearing the log leaves only what the refresh reports; a reset is expected to report Kind at
    // least once.
    view.Aspects.clear();
    stage.Project.RefreshInstruments();
    QVERIFY(stage.Chart->Points(1).empty());
    QVERIFY(std::count(view.Aspects.begin(), view.Aspects.end(), TPXAspect::Kind) >= 1);
    stage.Chart->SetView(nullptr);
}

void TestXYChartModel::clearValuesLeavesCurvesEmpty()
{
    TStage stage;
    stage.Chart->SetCurveCount(2);
    stage.Bind();
    stage.Receive("#2F1; #1F1; | #1F2;");
    stage.Project.RefreshInstruments();
    // This X is queued but not refreshed; ResetAllValues must drop it along with the points and
    // give a new Generation.
    stage.Receive("#1F3;"); // still queued
    const uint64_t generation = stage.Chart->Generation();
    stage.Project.ResetAllValues();
    QCOMPARE(AllPoints(*stage.Chart), (QStringList{"", ""}));
    QCOMPARE(stage.Chart->QueuedRows(), size_t(0));
    QVERIFY(stage.Chart->Generation() != generation);
}

void TestXYChartModel::curveCountDiscardsQueuedRows()
{
    TStage stage;
    stage.Bind();
    stage.Receive("#2F1; #1F1;");
    // The row queued before the count change is dropped; the next X pairs with the held Y 1 and
    // with 8 for curve 2.
    stage.Chart->SetCurveCount(2);
    QCOMPARE(stage.Chart->QueuedRows(), size_t(0));
    stage.Receive("#3F8; #1F2;");
    stage.Project.RefreshInstruments();
    QCOMPARE(AllPoints(*stage.Chart), (QStringList{"2,1", "2,8"}));
}

void TestXYChartModel::xRange_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The default range is 0 to 20. A min at or past the max moves the max to keep the width 20, a
    // max below the min moves the min, and a NaN or infinite value leaves the range as it was.
    QTest::newRow("min inside the range") << "min" << 5.0 << 5.0 << 20.0;
    QTest::newRow("min beyond max keeps the width") << "min" << 25.0 << 25.0 << 45.0;
    QTest::newRow("min equal to max keeps the width") << "min" << 20.0 << 20.0 << 40.0;
    QTest::newRow("max below min keeps the width") << "max" << -5.0 << -25.0 << -5.0;
    QTest::newRow("max inside the range") << "max" << 8.0 << 0.0 << 8.0;
    QTest::newRow("not a number is ignored") << "min" << nan << 0.0 << 20.0;
    QTest::newRow("endless is ignored")
        << "max" << std::numeric_limits<double>::infinity() << 0.0 << 20.0;
}

void TestXYChartModel::xRange()
{
    QFETCH(QString, bound);
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    X chart;
    if (bound == "min")
        chart.SetXMin(value);
    else
        chart.SetXMax(value);
    QCOMPARE(chart.XMin(), min);
    QCOMPARE(chart.XMax(), max);
    QCOMPARE(chart.XRange(), max - min);
}

void TestXYChartModel::clampedSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("curveQty 0") << "curveQty" << 0 << 1;
    QTest::newRow("curveQty 11") << "curveQty" << 11 << 10;
    QTest::newRow("curve1Strength 0") << "curve1Strength" << 0 << 1;
    QTest::newRow("curve1Strength 51") << "curve1Strength" << 51 << 50;
    QTest::newRow("curve1Strength 50") << "curve1Strength" << 50 << 50;
    QTest::newRow("spacingX 0") << "spacingX" << 0 << 1;
    QTest::newRow("spacingX 7") << "spacingX" << 7 << 7;
}

void TestXYChartModel::clampedSettings()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, stored);
    TStage stage;
    // A file holding one chart block with a single key; after loading and saving, the saved lines
    // must hold the clamped value.
    QByteArray file = "PXXYCHART\n" + key.toUtf8() + " " + QByteArray::number(value) + "\n";
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    stage.Project.Reset();
    stage.Project.LoadFromDevice(in);
    const QStringList lines = Lines(Saved(stage.Project));
    QVERIFY2(lines.contains(key + " " + QString::number(stored)), qPrintable(lines.join('|')));
}

void TestXYChartModel::formulaState_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QStringList>("ys");
    QTest::addColumn<TColor>("color");
    QTest::newRow("all empty") << "" << QStringList{"", ""} << FormulaEmptyColor;
    QTest::newRow("X and Y valid") << "#1" << QStringList{"#2", "#3*2"} << FormulaOkColor;
    QTest::newRow("empty Y is fine") << "#1" << QStringList{"#2", ""} << FormulaOkColor;
    QTest::newRow("empty X is not") << "" << QStringList{"#2", ""} << FormulaInvalidColor;
    QTest::newRow("invalid Y") << "#1" << QStringList{"#2+", ""} << FormulaInvalidColor;
    // Curves beyond the count do not count.
    QTest::newRow("only curves in use") << "#1" << QStringList{"#2"} << FormulaOkColor;
}

void TestXYChartModel::formulaState()
{
    QFETCH(QString, x);
    QFETCH(QStringList, ys);
    QFETCH(TColor, color);
    TStage stage;
    stage.Chart->SetSource(x);
    stage.Chart->SetCurveCount(int32_t(ys.size()));
    // Curves beyond the count get the invalid source "#+", which must not change the colour.
    for (int k = 1; k <= X::MaxCurves; ++k)
        stage.Chart->SetCurveSource(k, k <= ys.size() ? ys[k - 1] : QStringLiteral("#+"));
    stage.Bind();
    stage.Project.ShowFormulaStates();
    QCOMPARE(stage.Chart->PenColor(), color);
}

// Far more X values than the protocol's fixed row buffers hold (99 rows)
// arrive between two refreshes: every one becomes a point.
void TestXYChartModel::burstBetweenRefreshesLosesNothing()
{
    TStage stage;
    stage.Bind();
    // 5000 Y and X pairs with no refresh between them.
    constexpr int n = 5000;
    for (int i = 0; i < n; ++i) {
        const std::string v = std::to_string(i);
        stage.Table.DecodeFrame("#2F" + v + ";", nullptr, true);
        stage.Table.DecodeFrame("#1F" + v + ";", nullptr, true);
    }
    stage.Project.RefreshInstruments();
    const auto& points = stage.Chart->Points(1);
    QCOMPARE(points.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        // Points keep their order, with each X paired with the Y sent just before it.
        QCOMPARE(points[size_t(i)].X, double(i));
        QCOMPARE(points[size_t(i)].Y, double(i));
    }
    QCOMPARE(stage.Chart->DroppedPoints(), uint64_t(0));
}

// More rows than the chart keeps at all: the ones that do not fit the
// hand-over are counted, a curve keeps its newest share once a chunk more
// has come (and the view learns that it must take them anew), and a clear
// starts the count again.
void TestXYChartModel::overflowIsCountedAndCurvesTrimmed()
{
    X chart;
    // With one curve the chart's whole point limit belongs to that curve.
    const size_t max = X::MaxChartPoints;
    QCOMPARE(chart.CurveLimit(), max);
    double x = 0;
    // max + 7 rows with no refresh: the hand-over keeps the first max and counts the 7 newest as
    // dropped.
    for (size_t i = 0; i < max + 7; ++i)
        chart.SetValue(x++);
    QCOMPARE(chart.DroppedPoints(), uint64_t(7));
    chart.Refresh();
    QCOMPARE(chart.Points(1).size(), max);
    // x is max + 7 after the loop, so the last row taken, max − 1, is x − 8.
    const double newest = x - 8; // the last row the hand-over took
    QCOMPARE(chart.Points(1).back().X, newest);

    const uint64_t generation = chart.Generation();
    // TrimChunk rows more leave the curve at max + TrimChunk, still untrimmed and with the same
    // Generation.
    for (size_t i = 0; i < chart.TrimChunk(); ++i)
        chart.SetValue(x++);
    chart.Refresh();
    QCOMPARE(chart.Points(1).size(), max + chart.TrimChunk()); // not yet
    QCOMPARE(chart.Generation(), generation);
    // One row past max + TrimChunk trims to max, keeping the newest. The curve held 0 to max − 1
    // and then the later rows, so dropping the TrimChunk + 1 oldest leaves X TrimChunk + 1 first.
    chart.SetValue(x++);
    chart.Refresh();
    const auto& points = chart.Points(1);
    QCOMPARE(points.size(), max);
    QCOMPARE(points.back().X, x - 1);
    QCOMPARE(points.front().X, double(chart.TrimChunk() + 1)); // the oldest gave way
    QVERIFY(chart.Generation() != generation);
    // The dropped count stays at 7 through the trim and only ClearCurves sets it back to 0.
    QCOMPARE(chart.DroppedPoints(), uint64_t(7));
    chart.ClearCurves();
    QCOMPARE(chart.DroppedPoints(), uint64_t(0));
}

// More curves share the chart's points: each keeps less.
void TestXYChartModel::curvesShareThePointLimit()
{
    X chart;
    chart.SetCurveCount(4);
    // Four curves share the chart's points, each getting a quarter.
    const size_t limit = X::MaxChartPoints / 4;
    QCOMPARE(chart.CurveLimit(), limit);
    // limit + TrimChunk + 1 rows give each curve one more than its threshold, so each is trimmed
    // back to limit and ends with the newest X.
    for (size_t i = 0; i <= limit + chart.TrimChunk(); ++i)
        chart.SetValue(double(i));
    chart.Refresh();
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(chart.Points(k).size(), limit);
    QCOMPARE(chart.Points(4).back().X, double(limit + chart.TrimChunk()));
}

// A receive thread sends Y then X as fast as it can while the
// user-interface thread refreshes: every X arrives as one point, in order,
// with the Y sent just before it. The sanitizer build runs this too.
void TestXYChartModel::receiveThreadFeedsWhileRefreshing()
{
    TStage stage;
    stage.Chart->SetCurveCount(2);
    stage.Bind();
    // 30000 triples of curve 1 Y, curve 2 Y and X.
    constexpr int n = 30000;
    std::atomic<bool> done{false};
    std::atomic<int> refreshes{0};
    std::thread receiver([&] {
        for (int i = 0; i < n; ++i) {
            // Halfway, make sure the refreshes really ran between the
            // frames, however the threads are scheduled on a busy machine.
            if (i == n / 2)
                while (refreshes.load() < 2)
                    std::this_thread::yield();
            const std::string v = std::to_string(i);
            // Curve 1 gets i through #2, curve 2 gets −i through #3, and the X on #1 then makes a
            // point on both.
            stage.Table.DecodeFrame("#2F" + v + ";", nullptr, true);
            stage.Table.DecodeFrame("#3F-" + v + ";", nullptr, true);
            stage.Table.DecodeFrame("#1F" + v + ";", nullptr, true);
        }
        done = true;
    });
    // The user-interface side refreshes every 200 µs until the receiver ends, counting refreshes
    // for the receiver's halfway wait.
    while (!done.load()) {
        stage.Project.RefreshInstruments();
        ++refreshes;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    receiver.join();
    // A final refresh picks up rows that arrived after the loop's last one.
    stage.Project.RefreshInstruments();
    const auto& ys = stage.Chart->Points(1);
    const auto& negatives = stage.Chart->Points(2);
    QCOMPARE(ys.size(), size_t(n));
    QCOMPARE(negatives.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto& p = ys[size_t(i)];
        // A point mixing values from different triples, or one lost or doubled, would show here.
        if (p.X != i || p.Y != i || negatives[size_t(i)].Y != -i)
            QFAIL(qPrintable(QStringLiteral("point %1 is (%2, %3)").arg(i).arg(p.X).arg(p.Y)));
    }
    QCOMPARE(stage.Chart->DroppedPoints(), uint64_t(0));
}

// What a new chart writes: every key in file order with its value after
// creation, the numbered families for curve 1 and axis 1 only.
void TestXYChartModel::newChartBlock()
{
    TFileLoad files;
    TProjectModel project(files);
    QVERIFY(project.NewInstrument("PXXYChart"));
    const QStringList lines = Lines(Saved(project));
    const qsizetype start = lines.indexOf("PXXYCHART");
    QVERIFY(start >= 0);
    // One default font string shared by the four axis font keys.
    const QString axisFont = "name=\"default\" size=8 color=$20000000";
    const QStringList expected{"PXXYCHART",
                               "denom \"\"",
                               "sourceX \"\"",
                               "curveQty 1",
                               "sourceY1 \"\"",
                               "curve1Color $001C46F0",
                               "curve1Strength 1",
                               "unit \"\"",
                               "position x=0 y=0",
                               "size x=300 y=200",
                               "showName false",
                               "showUnit false",
                               "controlSource \"\"",
                               "font name=\"default\" size=9 color=$20000000",
                               "bckGndColor $00F0F0F0",
                               "curveBackColor $00FFFFFF",
                               "frameColor $00C0C0C0",
                               "framewidth 6",
                               "xAxisTitle \"\"",
                               "showXAchsLabel false",
                               "scaleXMin 0",
                               "scaleXMax 20",
                               "spacingX 5",
                               "axisXDecimal 20",
                               "axisXFixDecimal false",
                               "lineVisible true",
                               "xAxisColor $00000000",
                               "xAxisLabelFont " + axisFont,
                               "xAxisTitleFont " + axisFont,
                               "axisQty 1",
                               "axis1Titel \"\"",
                               "axis1ShowLabel false",
                               "axis1Left true",
                               "axis1YMin 0",
                               "axis1YMax 10",
                               "axis1YSpacing 5",
                               "axis1Decimal 20",
                               "axis1FixDecimal false",
                               "axis1color $00000000",
                               "axis1ScaleFont " + axisFont,
                               "axis1TitelFont " + axisFont,
                               "curve1axis 1"};
    // Compares from the block's first line to the end, so the chart block must be the last in the
    // file.
    QCOMPARE(lines.mid(start), expected);
}

void TestXYChartModel::savedKeysFollowCurveCount()
{
    TStage stage;
    stage.Chart->SetCurveCount(3);
    const QStringList keys = ChartKeys(Saved(stage.Project));
    // Each numbered family is written for curves 1 to 3 only, never for curves past the count.
    for (const char* family : {"sourceY%1", "curve%1Color", "curve%1Strength", "curve%1axis"}) {
        for (int k = 1; k <= X::MaxCurves; ++k) {
            const QString key = QString::fromLatin1(family).arg(k);
            QVERIFY2(keys.contains(key) == (k <= 3), qPrintable(key));
        }
    }
    // A second chart of one curve writes its own count of keys: the set is shared.
    auto* other = static_cast<X*>(stage.Project.NewInstrument("PXXYChart"));
    QVERIFY(other);
    const QStringList both = ChartKeys(Saved(stage.Project));
    // Both charts write sourceY1, but only the three-curve chart writes sourceY3.
    QCOMPARE(both.count("sourceY1"), 2);
    QCOMPARE(both.count("sourceY3"), 1);
}

void TestXYChartModel::duplicateCopiesCurves()
{
    TStage stage;
    X& chart = *stage.Chart;
    chart.SetCurveCount(4);
    // The copy must carry curve count, sources, colours, widths, control source, X range and line
    // visibility; the range keeps its width, so min 30 gives max 50.
    chart.SetCurveColor(4, 0x00112233);
    chart.SetCurveStrength(2, 7);
    chart.SetXMin(30);
    chart.SetLineVisible(false);
    auto* copy = static_cast<X*>(chart.Duplicate());
    QVERIFY(copy);
    QCOMPARE(copy->CurveCount(), 4);
    QCOMPARE(copy->CurveSource(4), QStringLiteral("#5"));
    QCOMPARE(copy->CurveColor(4), TColor(0x00112233));
    QCOMPARE(copy->CurveStrength(2), 7);
    QCOMPARE(copy->ControlSource(), QStringLiteral("#7"));
    QCOMPARE(copy->XMin(), 30.0);
    QCOMPARE(copy->XMax(), 50.0);
    QVERIFY(!copy->LineVisible());
}

PLEXATO_TEST_CLASS(TestXYChartModel)
#include "tst_uXYChartModel.moc"
