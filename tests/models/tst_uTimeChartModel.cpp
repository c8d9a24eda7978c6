// The time chart's model without a display: the sampler against an
// injected clock (no drift, catching up, reset while running), samples into
// curves, the window that jumps by one width and waits while zoomed, the
// trim of long curves, the control texts, the settings' bounds, and that
// no sample is lost when the refresh falls behind.
#include "TestMain.h"

#include "models/uTimeChartModel.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using T = TTimeChartModel;

// A millisecond clock that moves only when the sampler sleeps, up to Limit;
// past it the sampler waits in real time without the clock moving. Jitter
// makes every sleep longer by a varying amount, as a loaded machine does.
struct TFakeClock
{
    // The fake time in milliseconds; atomic because the sampler thread advances it through Sleep
    // while the test thread reads it and sometimes sets it.
    std::atomic<int64_t> Now{0};
    // Sleeps move Now only while it is below Limit, so the test hands the sampler time in steps
    // through RunTo.
    std::atomic<int64_t> Limit{0};
    // Set by the first sleep of exactly TCompareTimer::PollSleepMs; until then sleeps leave the
    // clock still, so fake time starts only once the sampler is polling. Tests wait on it before
    // RunTo and clear it to hold the clock while re-enabling.
    std::atomic<bool> Polling{false};
    // Extra milliseconds per sleep cycle through (Calls % 7) * Jitter: with Jitter 4 the sleeps
    // run 0, 4, 8 … 24 ms long, then the cycle repeats.
    int Jitter = 0;
    int Calls = 0; // sampler thread only

    // The returned callables capture this, so the TFakeClock must outlive the timer or chart that
    // holds them.
    TCompareTimer::TClock Clock()
    {
        return [this] {
            return Now.load();
        };
    }
    TCompareTimer::TSleep Sleep()
    {
        return [this](int ms) {
            if (ms == TCompareTimer::PollSleepMs)
                Polling = true;
            const int64_t now = Now.load();
            if (Polling && now < Limit.load()) {
                // Advances by the requested time plus jitter, e.g. Now 100, ms 10, Jitter 4, Calls
                // 3 gives 100 + 10 + 12 = 122. Now can end past Limit by one such step.
                Now = now + ms + (Jitter ? (Calls++ % 7) * Jitter : 0);
                return;
            }
            // Before polling or past the limit the clock stays still and the sampler thread gives
            // up 1 ms of real time instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    // Lets the clock run to `limit` and waits until the sampler stands there.
    void RunTo(int64_t limit)
    {
        Limit = limit;
        // Waits up to 20 s of real time for the sampler to carry Now to the limit.
        QTRY_VERIFY_WITH_TIMEOUT(Now.load() >= limit, 20000);
        // A short real-time pause so the tick for the last fake time has run before the test reads
        // its results.
        QTest::qWait(30);
    }
};

// Takes `n` samples as the sampler would, `period` seconds apart.
void Sample(T& chart, int n, double period = 0.2)
{
    // static thread_local keeps elapsed growing across calls on the same thread, so consecutive
    // calls within a test continue one timeline.
    static thread_local int64_t elapsed = 0;
    for (int i = 0; i < n; ++i) {
        // The period in seconds becomes milliseconds: 0.2 gives 200, 0.01 gives 10; the cast drops
        // any fraction.
        elapsed += int64_t(period * 1000);
        chart.SampleTick(elapsed);
    }
}

} // namespace

class TestTimeChartModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs the drift check once with exact sleeps and once with sleeps that overrun by a varying
    // amount.
    void samplerDoesNotDrift_data()
    {
        QTest::addColumn<int>("jitter");
        QTest::newRow("even sleeps") << 0;
        QTest::newRow("late sleeps") << 4;
    }
    void samplerDoesNotDrift()
    {
        QFETCH(int, jitter);
        TFakeClock clock;
        clock.Jitter = jitter;
        // Written by the sampler thread in the callback and read by the test thread, hence
        // atomics.
        std::atomic<int> ticks{0};
        std::atomic<int64_t> last{0};
        TCompareTimer timer(
            [&](int64_t elapsed) {
                ++ticks;
                last = elapsed;
            },
            10, clock.Clock(), clock.Sleep());
        timer.SetEnabled(true);
        // Fake time advances only after the sampler polls, so elapsed counts from 0.
        QTRY_VERIFY(clock.Polling.load());
        clock.RunTo(60000);
        timer.SetEnabled(false);
        const int64_t elapsed = clock.Now.load(); // started at 0
        // With a 10 ms interval, 60000 ms should give 6000 ticks, give or take one, even when
        // every sleep overruns: the sampler is expected to schedule from the clock rather than by
        // adding sleeps up.
        QVERIFY2(std::abs(ticks.load() - elapsed / 10) <= 1,
                 qPrintable(QString("%1 ticks in %2 ms").arg(ticks.load()).arg(elapsed)));
        // The last tick reports an elapsed time within one interval of the limit.
        QVERIFY(last.load() >= 60000 - 10);
    }

    void disabledTimePauses()
    {
        TFakeClock clock;
        std::atomic<int64_t> last{0};
        TCompareTimer timer([&](int64_t elapsed) { last = elapsed; }, 10, clock.Clock(),
                            clock.Sleep());
        timer.SetEnabled(true);
        QTRY_VERIFY(clock.Polling.load());
        clock.RunTo(1000);
        timer.SetEnabled(false);
        // The clock stands at or past Limit 1000 here, so this real-time wait moves no fake time.
        QTest::qWait(250); // the sampler notices and goes idle
        clock.Now = 5000;  // time passes while disabled
        // Clearing Polling keeps the clock still until the re-enabled sampler is back in its poll
        // loop, which the next wait checks.
        clock.Polling = false;
        timer.SetEnabled(true);
        QTRY_VERIFY(clock.Polling.load());
        // 500 ms pass after re-enabling; the expected 1500 is 1000 before plus 500 after, so the
        // 4000 ms jump while disabled must not count.
        clock.RunTo(5500);
        // Elapsed went on from 1 s, not from 5 s.
        QVERIFY2(std::abs(last.load() - 1500) <= 10, qPrintable(QString::number(last.load())));
    }

    void resetWhileRunningRestartsTheTime()
    {
        TFakeClock clock;
        T chart(clock.Clock(), clock.Sleep());
        // A 0.01 s period is a 10 ms interval, so 1000 ms of fake time gives about 100 samples,
        // hence the check for at least 99.
        chart.SetSamplePeriod(0.01);
        chart.Connected();
        QTRY_VERIFY(clock.Polling.load());
        clock.RunTo(1000);
        chart.RefreshChart();
        QVERIFY(chart.Curve(1).Points.size() >= 99);
        // A text starting with reset is only queued; RunPendingCommands carries it out, emptying
        // the curve and setting the current time to 0.
        chart.ControlInput().SetText("reset");
        chart.RunPendingCommands();
        QVERIFY(chart.Curve(1).Points.empty());
        QCOMPARE(chart.CurrentTime(), 0.0);
        // The first sample after the restart comes one interval in, so the first point sits at X
        // 0.01 s.
        clock.RunTo(1100);
        chart.RefreshChart();
        chart.Disconnected();
        QVERIFY(!chart.Curve(1).Points.empty());
        QCOMPARE(chart.Curve(1).Points.front().X, 0.01);
    }

    void samplesBecomePoints()
    {
        T chart;
        chart.SetCurveCount(3);
        // Value feeds curve 1 and CurveInput(k) feeds curve k; each tick records one row of all
        // current values.
        chart.Value = 1.5;
        chart.CurveInput(2).Value = 2.5;
        chart.CurveInput(3).Value = -4;
        // The argument is elapsed milliseconds, so 200 becomes X 0.2 s.
        chart.SampleTick(200);
        chart.CurveInput(3).Value = 7; // sample and hold: the next row has it
        chart.SampleTick(400);
        QVERIFY(chart.Curve(1).Points.empty()); // not before the refresh
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.size(), size_t(2));
        QCOMPARE(chart.Curve(1).Points[0].X, 0.2);
        QCOMPARE(chart.Curve(1).Points[0].Y, 1.5);
        QCOMPARE(chart.Curve(2).Points[1].Y, 2.5);
        QCOMPARE(chart.Curve(3).Points[0].Y, -4.0);
        QCOMPARE(chart.Curve(3).Points[1].Y, 7.0);
        // Curve 4 is past the count of three and gets no points.
        QCOMPARE(chart.Curve(4).Points.size(), size_t(0));
        QCOMPARE(chart.CurrentTime(), 0.4);
    }

    void noSampleIsLostWhenTheRefreshIsLate()
    {
        T chart;
        // Far more than the hundred rows a fixed bank would hold.
        Sample(chart, 5000, 0.01);
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.size(), size_t(5000));
        QCOMPARE(chart.DroppedSamples(), uint64_t(0));
    }

    void windowJumpsByOneWidth()
    {
        T chart;
        // At the default 0.2 s, 100 samples reach 20 s, exactly the width of the default 0 to 20
        // window.
        Sample(chart, 100); // 20 s
        chart.RefreshChart();
        QCOMPARE(chart.ViewMin(), 0.0);
        QCOMPARE(chart.ViewMax(), 20.0);
        // The sample at 20.2 s passes the right edge, so the window jumps by a whole width to
        // 20–40 instead of scrolling, and the axis source's default extent follows.
        Sample(chart, 1);
        chart.RefreshChart();
        QCOMPARE(chart.ViewMin(), 20.0);
        QCOMPARE(chart.ViewMax(), 40.0);
        QCOMPARE(chart.XMin(), 20.0);
        QCOMPARE(chart.ChartAxes().Source(0).DefaultExtentMin, 20.0);
    }

    void zoomedWindowWaitsAndCatchesUp()
    {
        T chart;
        bool zoomed = true;
        // Lets the test play the view's zoom state.
        chart.IsZoomed = [&zoomed] {
            return zoomed;
        };
        // 125 samples reach 25 s; while zoomed the window stays at 0 and the owed jump of 20 is
        // kept in PendingShift.
        Sample(chart, 125); // 25 s
        chart.RefreshChart();
        QCOMPARE(chart.ViewMin(), 0.0);
        QCOMPARE(chart.PendingShift(), 20.0);
        // At 45 s two widths are owed, so the pending shift grows to 40.
        Sample(chart, 100); // 45 s
        chart.RefreshChart();
        QCOMPARE(chart.ViewMin(), 0.0);
        QCOMPARE(chart.PendingShift(), 40.0);
        // Once unzoomed, the next refresh applies the whole pending shift even with no new
        // samples: the window becomes 40–60.
        zoomed = false;
        chart.RefreshChart();
        QCOMPARE(chart.ViewMin(), 40.0);
        QCOMPARE(chart.ViewMax(), 60.0);
        QCOMPARE(chart.PendingShift(), 0.0);
    }

    void longCurvesAreTrimmed()
    {
        T chart;
        // Filling to exactly MaxCurvePoints does not trim yet.
        Sample(chart, int(T::MaxCurvePoints), 0.01);
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.size(), T::MaxCurvePoints);
        const uint64_t generation = chart.Curve(1).Generation;
        // One point over the limit drops the TrimPoints oldest, leaving MaxCurvePoints + 1 −
        // TrimPoints, and a new Generation tells a view to read the curve again.
        Sample(chart, 1, 0.01);
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.size(), T::MaxCurvePoints + 1 - T::TrimPoints);
        QVERIFY(chart.Curve(1).Generation != generation);
        // The points that remain are still 10 ms apart.
        QCOMPARE(chart.Curve(1).Points.front().X, chart.Curve(1).Points[1].X - 0.01);
    }

    void controlTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("clears");
        QTest::addColumn<bool>("restarts");
        // A text clears when it starts with clear or reset in any letter case, longer texts
        // included; only reset also restarts the time. A leading blank, a prefix such as cle, or
        // another word do nothing.
        QTest::newRow("clear") << "clear" << true << false;
        QTest::newRow("Clear") << "Clear" << true << false;
        QTest::newRow("CLEAR") << "CLEAR" << true << false;
        QTest::newRow("clearall") << "clearall" << true << false;
        QTest::newRow("leading blank") << " clear" << false << false;
        QTest::newRow("cle") << "cle" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("Reset") << "Reset" << true << true;
        QTest::newRow("Resetting") << "Resetting" << true << true;
        QTest::newRow("other") << "stop" << false << false;
    }
    void controlTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, clears);
        QFETCH(bool, restarts);
        T chart;
        int posted = 0;
        // Called when a control text is recognised; the count shows whether a command was posted.
        chart.CommandPosted = [&posted] {
            ++posted;
        };
        Sample(chart, 10);
        chart.RefreshChart();
        // Plays the decoding thread setting the control text.
        chart.ControlInput().SetText(text.toStdString());
        QCOMPARE(posted > 0, clears);
        // Nothing happens on the decoding thread; the refresh carries it out.
        QCOMPARE(chart.Curve(1).Points.size(), size_t(10));
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.empty(), clears);
        // Only reset sets the current time back to 0; clear keeps it running.
        QCOMPARE(chart.CurrentTime() == 0.0, restarts);
    }

    void curveCount()
    {
        T chart;
        int told = 0;
        // A minimal view that counts ModelChanged notifications.
        struct TLog : TPXView
        {
            int* Told;
            void ModelChanged(TPXAspect) override { ++*Told; }
            void ModelDestroyed() override {}
        } log;
        log.Told = &told;
        chart.SetView(&log);
        // The count is held within 1 to 10, so 0 becomes 1 and 11 becomes 10.
        chart.SetCurveCount(0);
        QCOMPARE(chart.CurveCount(), 1);
        const int before = told;
        chart.SetCurveCount(1); // the current value: nothing changes
        QCOMPARE(told, before);
        chart.SetCurveCount(11);
        QCOMPARE(chart.CurveCount(), 10);
        // A count change discards the waiting rows...
        Sample(chart, 3);
        // Rows already sampled are dropped by the count change, so curve 1 gets none of them.
        chart.SetCurveCount(2);
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.size(), size_t(0));
        // ... and fewer curves keep their points for later.
        Sample(chart, 3);
        chart.RefreshChart();
        chart.SetCurveCount(1);
        Sample(chart, 2);
        chart.RefreshChart();
        chart.SetCurveCount(2);
        QCOMPARE(chart.Curve(2).Points.size(), size_t(3));
        QCOMPARE(chart.Curve(1).Points.size(), size_t(5));
        // log is destroyed before chart at the end of this function, so the chart is detached from
        // it first.
        chart.SetView(nullptr);
    }

    void settingsAndTheirBounds_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // The period is held within 0.01 to 60 s, the line width within 1 to 50, and the X spacing
        // at least 1.
        QTest::newRow("period too short") << "period" << 0.001 << 0.01;
        QTest::newRow("period too long") << "period" << 100.0 << 60.0;
        QTest::newRow("period") << "period" << 0.5 << 0.5;
        QTest::newRow("line width 0") << "strength" << 0.0 << 1.0;
        QTest::newRow("line width 51") << "strength" << 51.0 << 50.0;
        QTest::newRow("spacing 0") << "spacingX" << 0.0 << 1.0;
    }
    void settingsAndTheirBounds()
    {
        QFETCH(QString, setting);
        QFETCH(double, value);
        QFETCH(double, expected);
        T chart;
        if (setting == "period") {
            chart.SetSamplePeriod(value);
            QCOMPARE(chart.SamplePeriod(), expected);
        } else if (setting == "strength") {
            chart.SetCurveStrength(3, int32_t(value));
            QCOMPARE(double(chart.CurveStrength(3)), expected);
        } else {
            chart.SetXSpacing(int32_t(value));
            QCOMPARE(double(chart.XSpacing()), expected);
            // The X spacing also sets the date-time source's interval count.
            QCOMPARE(double(chart.DateTimeSource().IntervalCount), expected);
        }
    }

    void periodTakesEffectAtTheNextConnect()
    {
        T chart;
        chart.Connected();
        // The default 0.2 s period is a 200 ms interval; a new period reaches the sampler only at
        // the next Connected.
        QCOMPARE(chart.Sampler().Interval(), 200);
        chart.SetSamplePeriod(0.05);
        QCOMPARE(chart.Sampler().Interval(), 200);
        chart.Disconnected();
        chart.Connected();
        QCOMPARE(chart.Sampler().Interval(), 50);
        chart.Disconnected();
    }

    void timeWindowKeepsItsWidth()
    {
        T chart;
        // Moving a bound past the other shifts the window and keeps its width of 20: min 25 gives
        // 25–45, then max 10 gives −10–10. A max above the min just widens it: max 30 gives a span
        // of 40.
        chart.SetTimeMin(25);
        QCOMPARE(chart.TimeMin(), 25.0);
        QCOMPARE(chart.TimeMax(), 45.0);
        QCOMPARE(chart.ViewMin(), 25.0);
        QCOMPARE(chart.ViewMax(), 45.0);
        chart.SetTimeMax(10);
        QCOMPARE(chart.TimeMin(), -10.0);
        QCOMPARE(chart.TimeMax(), 10.0);
        chart.SetTimeMax(30);
        QCOMPARE(chart.TimeSpan(), 40.0);
    }

    void timeDateMode()
    {
        T chart;
        // In date mode X values are in days, with SecondsPerDay converting seconds.
        double now = 46000.5;
        chart.Now = [&now] {
            return now;
        };
        Sample(chart, 5);
        chart.RefreshChart();
        // Switching to date mode empties the curves, restarts the time and starts the window at
        // Now(), 20 s wide in days.
        chart.SetUseTimeDate(true);
        QVERIFY(chart.Curve(1).Points.empty());
        QCOMPARE(chart.CurrentTime(), 0.0);
        QCOMPARE(chart.XMin(), 46000.5);
        QCOMPARE(chart.XMax(), 46000.5 + 20 / SecondsPerDay);
        // One second later; the point's X is Now() at the tick, not the elapsed time.
        now += 1 / SecondsPerDay;
        chart.SampleTick(1000);
        chart.RefreshChart();
        QCOMPARE(chart.Curve(1).Points.front().X, now);
        // Off again: seconds, from 0.
        chart.SetUseTimeDate(false);
        QVERIFY(chart.Curve(1).Points.empty());
        QCOMPARE(chart.XMin(), 0.0);
    }

    void formulaStateColour_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<uint>("colour");
        // Empty sources give the empty colour, an invalid one gives the invalid colour, and a
        // valid one beside an empty one gives the ok colour.
        QTest::newRow("all empty") << ""
                                   << "" << uint(FormulaEmptyColor);
        QTest::newRow("one valid, one empty") << ""
                                              << "#5" << uint(FormulaOkColor);
        QTest::newRow("one invalid") << "#5"
                                     << "#5+" << uint(FormulaInvalidColor);
    }
    void formulaStateColour()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(uint, colour);
        T chart;
        chart.SetCurveCount(2);
        chart.SetCurveSource(1, first);
        chart.SetCurveSource(2, second);
        // Compiles both formulas, the chart's own and curve 2's, and sets FormulaEmpty and
        // FormulaOk by hand as ShowFormulaState reads them.
        for (TPXModel* e :
             {static_cast<TPXModel*>(&chart), static_cast<TPXModel*>(&chart.CurveInput(2))}) {
            e->Formula.Compile(e->Source().toStdString(), true);
            e->FormulaEmpty = e->Formula.Empty();
            // A formula counts as ok only if it compiled and is not empty.
            e->FormulaOk = e->Formula.Ok() && !e->FormulaEmpty;
        }
        chart.ShowFormulaState();
        QCOMPARE(uint(chart.PenColor()), colour);
    }
};

// Registers the test class with the shared test main.
PLEXATO_TEST_CLASS(TestTimeChartModel)
#include "tst_uTimeChartModel.moc"
