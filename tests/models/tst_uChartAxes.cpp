// The chart axes without a display: the fixed-interval ticks and their
// refinement on zoom, the label texts with their decimals, the value ranges
// and their transforms, curves moving when axes go, the date-time ticks and
// formats, and the axis blocks of a chart's file set.
#include "TestMain.h"

#include "models/uChartAxes.h"
#include "models/uDateTimeChartSource.h"
#include "models/uFixedIntervalChartSource.h"
#include "models/uPXModel.h"
#include "persistence/uFileLoader.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Collects the tick values in the order the source returned them.
std::vector<double> Values(const std::vector<TChartMark>& marks)
{
    std::vector<double> values;
    for (const TChartMark& m : marks)
        values.push_back(m.Value);
    return values;
}

// Collects the label texts of the ticks, converted from std::string.
QStringList Texts(const std::vector<TChartMark>& marks)
{
    QStringList texts;
    for (const TChartMark& m : marks)
        texts << QString::fromStdString(m.Text);
    return texts;
}

// Converts a local date-time to the chart's number; the tests add whole days to it (year + 365)
// and seconds divided by SecondsPerDay, so one unit is a day.
double Day(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return DateTimeToNumber(QDateTime(QDate(y, m, d), QTime(h, n, s, ms)));
}

// A model that carries chart axes, for the file entries.
class TAxesModel : public TPXModel, public TChartAxesHost
{
public:
    // Implements TChartAxesHost so that the file entries, which receive a TPXModel pointer, can
    // reach these axes.
    TChartAxes& ChartAxes() override { return Axes; }
    const TChartAxes& ChartAxes() const override { return Axes; }
    TChartAxes Axes;
};

} // namespace

class TestChartAxes : public QObject
{
    Q_OBJECT

private slots:
    void decimalStep_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        // The step moves only when the ratio has moved far enough: 0.8 keeps 2, 0.5 halves it to
        // 1, and 1000 raises a step of 1 to 1000.
        QTest::newRow("no zoom") << 1.0 << 2.0 << 2.0;
        // Divided by 5, then by 2.
        QTest::newRow("zoomed in tenfold") << 0.1 << 2.0 << 0.2;
        // Multiplied by 5, then by 2.
        QTest::newRow("zoomed out tenfold") << 10.0 << 2.0 << 20.0;
        QTest::newRow("slightly in keeps the step") << 0.8 << 2.0 << 2.0;
        QTest::newRow("halfway in halves") << 0.5 << 2.0 << 1.0;
        QTest::newRow("far out") << 1000.0 << 1.0 << 1000.0;
    }
    void decimalStep()
    {
        QFETCH(double, ratio);
        QFETCH(double, step);
        QFETCH(double, expected);
        QCOMPARE(DecimalStep(ratio, step), expected);
    }

    void halvingStep_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("expected");
        QTest::newRow("no zoom") << 1.0 << 2.0;
        // Works only by doubling or halving: at ratio 0.1 the step 2 is halved three times to
        // 0.25, and at ratio 10 it is doubled three times to 16.
        QTest::newRow("in") << 0.1 << 0.25;
        QTest::newRow("out") << 10.0 << 16.0;
    }
    void halvingStep()
    {
        QFETCH(double, ratio);
        QFETCH(double, expected);
        QCOMPARE(HalvingStep(ratio, 2.0), expected);
    }

    void ticks_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<std::vector<double>>("expected");
        // With an extent of 0..10 the step is 2, giving six ticks; viewing 3..4 is a ratio of 0.1,
        // so the step becomes 0.2, and viewing 0..100 makes it 20.
        QTest::newRow("full view") << 0.0 << 10.0 << std::vector<double>{0, 2, 4, 6, 8, 10};
        QTest::newRow("zoomed in to 1")
            << 3.0 << 4.0 << std::vector<double>{3.0, 3.2, 3.4, 3.6, 3.8, 4.0};
        QTest::newRow("zoomed out to 100")
            << 0.0 << 100.0 << std::vector<double>{0, 20, 40, 60, 80, 100};
        QTest::newRow("panned: first tick below the view")
            << 1.0 << 11.0 << std::vector<double>{0, 2, 4, 6, 8, 10};
        QTest::newRow("negative") << -5.0 << 5.0 << std::vector<double>{-4, -2, 0, 2, 4};
        // A view with no width, or with min above max, yields no ticks.
        QTest::newRow("empty range") << 5.0 << 5.0 << std::vector<double>{};
        QTest::newRow("reversed range") << 6.0 << 5.0 << std::vector<double>{};
    }
    void ticks()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(std::vector<double>, expected);
        TFixedIntervalChartSource source;
        source.DefaultExtentMax = 10;
        const std::vector<double> got = Values(source.ValuesInRange(min, max));
        QCOMPARE(got.size(), expected.size());
        // Compares within 1e-9, because sums such as 3 + 0.2 are not exact in binary.
        for (size_t i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - expected[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    void tickEdges()
    {
        TFixedIntervalChartSource source;
        source.DefaultExtentMax = 10;
        // Far more than 1000 ticks: just one.
        source.IntervalCount = 5000000;
        // Five million intervals over 10 would exceed 1000 ticks, so a single tick is returned.
        QCOMPARE(source.ValuesInRange(0, 10).size(), size_t(1));
        // No extent, no ticks.
        source.IntervalCount = 5;
        source.DefaultExtentMax = 0;
        QVERIFY(source.ValuesInRange(0, 10).empty());
        // Rounding noise near zero is zero.
        source.DefaultExtentMin = -1e-13;
        source.DefaultExtentMax = 10;
        const auto marks = source.ValuesInRange(-1e-13, 10);
        QVERIFY(!marks.empty());
        QCOMPARE(marks.front().Value, 0.0);
        QVERIFY(!std::signbit(marks.front().Value) || marks.front().Value == 0.0);
        // A source cannot be given points.
        QVERIFY_THROWS_EXCEPTION(EXCountError, source.SetXCount(3));
        QVERIFY_THROWS_EXCEPTION(EYCountError, source.SetYCount(3));
    }

    void labels_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("text");
        // Fixed decimals pad 3 to "3.00"; without fixing, trailing zeros are dropped.
        QTest::newRow("fixed pads") << 2 << true << 3.0 << 1.0 << "3.00";
        QTest::newRow("fixed pads a fraction") << 2 << true << 2.5 << 1.0 << "2.50";
        QTest::newRow("cut, not rounded") << 2 << true << 2.567 << 1.0 << "2.56";
        QTest::newRow("not fixed keeps it short") << 2 << false << 3.0 << 1.0 << "3";
        // Zoom 10 adds one place to 0 decimals, so 3.25 is cut to "3.2"; zoom 100 adds two.
        QTest::newRow("zoom ten adds a place") << 0 << false << 3.25 << 10.0 << "3.2";
        QTest::newRow("zoom hundred adds two") << 0 << true << 3.0 << 100.0 << "3.00";
        QTest::newRow("zoomed out adds none") << 1 << true << 20.0 << 0.1 << "20.0";
        QTest::newRow("near zero is zero") << 2 << false << -1e-13 << 1.0 << "0";
        QTest::newRow("exponent stays") << 1 << false << 1.25e20 << 1.0 << "1.2E20";
    }
    void labels()
    {
        QFETCH(int, decimals);
        QFETCH(bool, fixed);
        QFETCH(double, value);
        QFETCH(double, zoom);
        QFETCH(QString, text);
        TChartAxes axes;
        axes.SetDecimals(1, decimals);
        axes.SetFixDecimals(1, fixed);
        // Snaps values within ZeroEpsilon to 0 before formatting, just as the source does for its
        // ticks in tickEdges.
        const double shown = std::abs(value) <= TFixedIntervalChartSource::ZeroEpsilon ? 0 : value;
        QCOMPARE(QString::fromStdString(axes.FormatAxisLabel(axes.Source(1), shown, zoom)), text);
    }

    void labelsOfTheSource()
    {
        TChartAxes axes;
        axes.SetDecimals(1, 1);
        axes.SetFixDecimals(1, true);
        // The source's ticks carry the axis' labels; zooming in tenfold
        // adds a decimal.
        QCOMPARE(Texts(axes.Source(1).ValuesInRange(0, 10)),
                 QStringList({"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}));
        // Viewing 3..4 zooms in tenfold, so the one fixed decimal becomes two.
        QCOMPARE(Texts(axes.Source(1).ValuesInRange(3, 4)).first(), QString("3.00"));
        // An axis beyond the count labels nothing; the horizontal one always.
        QVERIFY(axes.FormatAxisLabel(axes.Source(2), 1, 1).empty());
        QCOMPARE(axes.FormatAxisLabel(axes.Source(0), 1.5, 1), std::string("1.5"));
    }

    void ranges_data()
    {
        QTest::addColumn<bool>("setMin");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // The axis starts at 0..10; a min of 15 is past the max, so the max moves to 25 and the
        // width of 10 is kept.
        QTest::newRow("min inside") << true << 2.0 << 2.0 << 10.0;
        QTest::newRow("min past max keeps the width") << true << 15.0 << 15.0 << 25.0;
        QTest::newRow("min onto max keeps the width") << true << 10.0 << 10.0 << 20.0;
        QTest::newRow("max inside") << false << 4.0 << 0.0 << 4.0;
        // A max of -5 below the min of 0 moves the min to -15, again keeping the width of 10.
        QTest::newRow("max below min keeps the width") << false << -5.0 << -15.0 << -5.0;
        // NaN and infinity leave the range at 0..10.
        QTest::newRow("not a number is ignored")
            << true << std::numeric_limits<double>::quiet_NaN() << 0.0 << 10.0;
        QTest::newRow("endless is ignored")
            << false << std::numeric_limits<double>::infinity() << 0.0 << 10.0;
    }
    void ranges()
    {
        QFETCH(bool, setMin);
        QFETCH(double, value);
        QFETCH(double, min);
        QFETCH(double, max);
        TChartAxes axes;
        if (setMin)
            axes.SetYMin(1, value);
        else
            axes.SetYMax(1, value);
        QCOMPARE(axes.YMin(1), min);
        QCOMPARE(axes.YMax(1), max);
        QCOMPARE(axes.YRange(1), max - min);
        // The labels divide the new range; the transform maps it onto [0, 1].
        QCOMPARE(axes.Source(1).DefaultExtentMin, min);
        QCOMPARE(axes.Source(1).DefaultExtentMax, max);
        QCOMPARE(axes.ToUnit(1, min), 0.0);
        QCOMPARE(axes.ToUnit(1, max), 1.0);
        // ToAxis inverts ToUnit; for 15..25, the value 0.5 maps to 20.
        QCOMPARE(axes.ToAxis(1, 0.5), (min + max) / 2);
    }

    void axisCountMovesCurves()
    {
        TChartAxes axes;
        axes.SetAxisCount(3);
        axes.SetCurveAxis(1, 2);
        axes.SetCurveAxis(2, 3);
        axes.SetCurveAxis(3, 1);
        QCOMPARE(axes.CurveAxis(1), 2);
        QCOMPARE(axes.CurveAxis(2), 3);
        // Dropping to one axis moves every curve on a removed axis to axis 1.
        axes.SetAxisCount(1);
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(axes.CurveAxis(k), 1);
        // They stay on axis 1 when the axes come back.
        axes.SetAxisCount(3);
        QCOMPARE(axes.CurveAxis(1), 1);
        // An axis beyond the count is axis 1; counts are clamped.
        axes.SetCurveAxis(4, 5);
        QCOMPARE(axes.CurveAxis(4), 1);
        axes.SetAxisCount(0);
        QCOMPARE(axes.AxisCount(), 1);
        axes.SetAxisCount(9);
        QCOMPARE(axes.AxisCount(), MaxYAxes);
    }

    void settersAndTheirBounds()
    {
        TChartAxes axes;
        int changes = 0;
        // Counts the change notifications, so the test can check that setting an unchanged value
        // sends none.
        axes.OnChange = [&changes](TChartAxes::TChange) {
            ++changes;
        };
        // Decimals are clamped to 0..MaxAxisDecimals.
        axes.SetDecimals(0, 25);
        QCOMPARE(axes.Decimals(0), MaxAxisDecimals);
        axes.SetDecimals(0, -1);
        QCOMPARE(axes.Decimals(0), 0);
        // The same value again changes nothing.
        const int before = changes;
        axes.SetDecimals(0, 0);
        axes.SetAxisCount(1);
        QCOMPARE(changes, before);
        // Spacing: at least 1; value axes beyond the count are left alone.
        axes.SetYSpacing(1, 0);
        QCOMPARE(axes.Spacing(1), 1);
        // Axis 2 is beyond the count of 1, so it keeps its 5 instead of taking 7.
        axes.SetYSpacing(2, 7);
        QCOMPARE(axes.Spacing(2), 5);
        axes.SetXSpacing(-3);
        QCOMPARE(axes.Spacing(0), 1);
        // Axes outside 0..6 read defaults and take nothing.
        axes.SetDecimals(7, 3);
        axes.SetYMin(0, 3);
        QCOMPARE(axes.Decimals(7), 20);
        QCOMPARE(axes.YMin(0), 0.0);
    }

    void fileBlocksFollowTheCount()
    {
        TFileLoad files;
        // Builds a set named PXAXES holding the x title, value-axis and curve-axis entry families,
        // in that order.
        auto& set = files.CreateSet<TPXModel>("PXAXES", {});
        ChartAxisEntries::XTitle(set);
        ChartAxisEntries::YAxes(set);
        const std::vector<TFLEintrag*> curves = ChartAxisEntries::CurveAxes(set);
        TAxesModel model;
        model.Axes.SetAxisCount(2);
        model.Axes.SetYMax(2, 3.5);
        model.Axes.SetCurveAxis(1, 2);
        QStringList written;
        for (const auto& e : set.Entries()) {
            // As the writer does: the value first (a count's getter decides
            // which of its family follow), then whether it is written.
            const std::string text = e->GetValueText(&static_cast<TPXModel&>(model));
            if (e->Active)
                written << QString::fromStdString(e->Key + " " + text);
        }
        QVERIFY(written.contains("axisQty 2"));
        // The file writes 3.5 with a decimal comma.
        QVERIFY(written.contains("axis2YMax 3,5"));
        QVERIFY(!written.filter(QRegularExpression("^axis2TitelFont ")).isEmpty());
        // With two axes, no axis3 key is written.
        QVERIFY(!written.filter("axis3").size());
        QVERIFY(written.contains("curve1axis 2"));
        // Curve 1 is on axis 2 and is written; curve 2, left on axis 1, is not.
        QVERIFY(!written.contains("curve2axis 1"));
        // Axis 2 writes eleven keys.
        QCOMPARE(written.filter(QRegularExpression("^axis2")).size(), 11);
        QCOMPARE(curves.size(), size_t(MaxChartCurves));

        // Read back into a fresh model.
        TAxesModel copy;
        // Each written line goes to the entry whose key followed by a blank starts the line.
        for (const QString& line : written)
            for (const auto& e : set.Entries())
                if (line.startsWith(QString::fromStdString(e->Key) + " "))
                    e->SetFromLine(line.toStdString(), &static_cast<TPXModel&>(copy));
        QCOMPARE(copy.Axes.AxisCount(), 2);
        QCOMPARE(copy.Axes.YMax(2), 3.5);
        QCOMPARE(copy.Axes.CurveAxis(1), 2);
    }

    void dateTimeFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // 13 December 2026, 14:05:09.250
        QTest::newRow("millisecond") << R"(s"."zzz)"
                                     << "9.250";
        QTest::newRow("second") << R"(nn"."ss)"
                                << "05.09";
        QTest::newRow("minute") << R"(hh":"nn)"
                                << "14:05";
        QTest::newRow("hour, German") << R"(dd"." hh":"00)"
                                      << "13. 14:00";
        QTest::newRow("hour, English") << R"("/"dd hh":"00)"
                                       << "/13 14:00";
        QTest::newRow("day, German") << R"(dd"."mm".")"
                                     << "13.12.";
        QTest::newRow("day, English") << R"(mm"/"dd)"
                                      << "12/13";
        QTest::newRow("month, German") << R"(mm"."yyyy)"
                                       << "12.2026";
        QTest::newRow("month, English") << R"(yyyy"/"mm)"
                                        << "2026/12";
        QTest::newRow("year") << "yyyy"
                              << "2026";
        // Here mm follows hh, so it yields the minutes.
        QTest::newRow("minutes after hours") << "hh:mm"
                                             << "14:05";
    }
    void dateTimeFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const double t = Day(2026, 12, 13, 14, 5, 9, 250);
        QCOMPARE(QString::fromStdString(FormatDateTimePattern(pattern.toStdString(), t)), text);
    }

    void dateTimeSteps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("multiple");
        // A 20-second window gets 5-second steps, which is four ticks.
        QTest::newRow("20 s window: 5 s") << 20.0 << int(dtsSecond) << 5;
        QTest::newRow("1 s: 200 ms") << 1.0 << int(dtsMillisecond) << 200;
        QTest::newRow("10 min: 2 min") << 600.0 << int(dtsMinute) << 2;
        QTest::newRow("1 day: 6 h") << 86400.0 << int(dtsHour) << 6;
        QTest::newRow("30 days: week") << 30 * 86400.0 << int(dtsWeek) << 1;
        QTest::newRow("a year: 3 months") << 365 * 86400.0 << int(dtsMonth) << 3;
        QTest::newRow("20 years: 5 years") << 20 * 365.25 * 86400.0 << int(dtsYear) << 5;
    }
    void dateTimeSteps()
    {
        QFETCH(double, seconds);
        QFETCH(int, unit);
        QFETCH(int, multiple);
        TDateTimeIntervalChartSource source;
        TDateTimeStep gotUnit = dtsYear;
        int gotMultiple = 0;
        const double start = Day(2026, 12, 13, 14, 0, 0);
        // The window length is converted from seconds to days before StepFor picks the unit and
        // the multiple.
        QVERIFY(source.StepFor(start, start + seconds / SecondsPerDay, gotUnit, gotMultiple));
        QCOMPARE(int(gotUnit), unit);
        QCOMPARE(gotMultiple, multiple);
    }

    void dateTimeTicks()
    {
        TDateTimeIntervalChartSource source;
        // The step formats set here decide the label texts for seconds and for months.
        source.StepFormats[dtsSecond] = R"(nn"."ss)";
        source.StepFormats[dtsMonth] = R"(mm"."yyyy)";
        const double start = Day(2026, 12, 13, 14, 0, 3);
        // The window 14:00:03 to 14:00:23 gets ticks at whole multiples of 5 s, from 14:00:05 to
        // 14:00:20.
        const auto marks = source.ValuesInRange(start, start + 20 / SecondsPerDay);
        QCOMPARE(Texts(marks), QStringList({"00.05", "00.10", "00.15", "00.20"}));
        const double year = Day(2026, 1, 10);
        const auto months = source.ValuesInRange(year, year + 365);
        // Starting on 10 January, three-month steps give April, July and October 2026 and January
        // 2027; January 2026 itself lies before the start.
        QCOMPARE(Texts(months), QStringList({"04.2026", "07.2026", "10.2026", "01.2027"}));
        // An empty window yields no ticks.
        QVERIFY(source.ValuesInRange(start, start).empty());
    }
};

PLEXATO_TEST_CLASS(TestChartAxes)
#include "tst_uChartAxes.moc"
