// One refresh of a time chart with 10 curves of 5000 points: moving the
// samples of one 400 ms refresh period (40 rows at a 10 ms sample period)
// into the curves and replotting, beside a bare QCustomPlot replot of the
// same data (same size, same lines and 2 × 2 markers, the same drawing
// hints) in the same run.
//
// Counter: "points" drawn per replot.

#include "instruments/uPXTimeChart.h"
#include "models/uTimeChartModel.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>

#include <cmath>
#include <memory>

namespace {

constexpr int Curves = 10;
constexpr int Points = 5000;
constexpr int RowsPerRefresh = 40; // 400 ms at 10 ms
constexpr double Period = 0.01;
constexpr int Width = 900;
constexpr int Height = 300;

double Wave(int curve, int i)
{
    return 5 + 4 * std::sin(i * 0.01 + curve);
}

void BM_BareReplot(benchmark::State& state)
{
    QCustomPlot plot;
    plot.resize(Width, Height);
    plot.show();
    plot.setNotAntialiasedElements(QCP::aeAll);
    // Drawn the way the chart layer draws, so that only the layer's own work differs.
    plot.setPlottingHint(QCP::phFastPolylines, true);
    for (int k = 0; k < Curves; ++k) {
        QCPGraph* graph = plot.addGraph();
        graph->setPen(QPen(QColor::fromHsv(k * 36, 200, 200), 1));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::NoPen),
                                               QBrush(QColor::fromHsv(k * 36, 200, 200)), 2));
        QVector<double> x(Points);
        QVector<double> y(Points);
        for (int i = 0; i < Points; ++i) {
            x[i] = (i + 1) * Period;
            y[i] = Wave(k, i);
        }
        graph->setData(x, y, true);
    }
    plot.xAxis->setRange(0, 60);
    plot.yAxis->setRange(0, 10);
    plot.replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        plot.replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = Curves * Points;
}

void BM_TimeChartRefresh(benchmark::State& state)
{
    TPXTimeChart chart(nullptr);
    TTimeChartModel& m = chart.Model();
    m.SetCurveCount(Curves);
    m.SetTimeMax(60);
    m.SetSamplePeriod(Period);
    m.SetWidth(Width + 12);
    m.SetHeight(Height + 12);
    m.SetFrameWidth(6);
    chart.show();
    QApplication::processEvents();
    if (chart.Chart()->width() != Width || chart.Chart()->height() != Height)
        state.SkipWithError("the chart is not drawn at the size of the bare plot");
    int64_t elapsed = 0;
    int sample = 0;
    const auto take = [&](int rows) {
        for (int r = 0; r < rows; ++r, ++sample) {
            m.Value = Wave(0, sample);
            for (int k = 2; k <= Curves; ++k)
                m.CurveInput(k).Value = Wave(k - 1, sample);
            elapsed += int64_t(Period * 1000);
            m.SampleTick(elapsed);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        // Every round starts from 5000 points per curve, shown, and finds one
        // refresh period's samples waiting.
        m.ResetChart();
        elapsed = 0;
        sample = 0;
        take(Points);
        m.Refresh();
        take(RowsPerRefresh);
        state.ResumeTiming();
        m.Refresh();
        chart.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["points"] = Curves * (Points + RowsPerRefresh);
}

} // namespace

BENCHMARK(BM_BareReplot)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_TimeChartRefresh)->Unit(benchmark::kMillisecond)->Repetitions(3);
