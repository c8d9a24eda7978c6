// What a refresh of a full XY chart costs the user-interface thread: the
// chart's whole point limit (100,000 points) on one curve or on ten curves of
// 10,000, drawn offscreen at 400 × 300 pixels.
//
// BM_ReplotFull/n: one replot of n full curves, lines and markers: what
//   every refresh with new points pays.
// BM_ReplotMarkersOnly/n: the same without the connecting lines.
// BM_RefreshNewRows: 400 new X values (1 kHz for one refresh period) taken
//   into the curves and drawn; the curves sit at the limit, so now and then
//   a trim makes the widget take all points anew.
// BM_ReplotOneCurveBaseline: one curve of 2,000 points, the chart's size of
//   an ordinary demo: the baseline beside the others.

#include "instruments/uPXXYChart.h"
#include "models/uXYChartModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct TFullChart
{
    std::unique_ptr<TPXXYChart> View;
    double X = 0;

    TFullChart(int curves, size_t points, bool lines)
    {
        View = std::make_unique<TPXXYChart>(nullptr);
        TXYChartModel& m = View->Model();
        m.SetCurveCount(curves);
        m.SetWidth(400);
        m.SetHeight(300);
        m.SetLineVisible(lines);
        m.SetXMax(1000);
        m.ChartAxes().SetYMin(1, -1);
        m.ChartAxes().SetYMax(1, 1);
        for (int k = 1; k <= curves; ++k)
            m.CurveInput(k).SetValue(0);
        for (size_t i = 0; i < points; ++i)
            AddOne();
        m.Refresh();
        View->show();
    }

    void AddOne()
    {
        TXYChartModel& m = View->Model();
        for (int k = 1; k <= m.CurveCount(); ++k)
            m.CurveInput(k).Value.store(std::sin(X * 0.01 + k), std::memory_order_relaxed);
        m.SetValue(std::fmod(X, 1000.0));
        X += 1;
    }
};

size_t FullCurve(int curves)
{
    return TXYChartModel::MaxChartPoints / size_t(curves);
}

void BM_ReplotFull(benchmark::State& state)
{
    const int curves = int(state.range(0));
    TFullChart chart(curves, FullCurve(curves), true);
    for (auto _ : state)
        chart.View->Chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotFull)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReplotMarkersOnly(benchmark::State& state)
{
    const int curves = int(state.range(0));
    TFullChart chart(curves, FullCurve(curves), false);
    for (auto _ : state)
        chart.View->Chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotMarkersOnly)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RefreshNewRows(benchmark::State& state)
{
    TFullChart chart(TXYChartModel::MaxCurves, FullCurve(TXYChartModel::MaxCurves), true);
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i)
            chart.AddOne();
        chart.View->Model().Refresh();
        chart.View->Chart()->replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_RefreshNewRows)->Unit(benchmark::kMillisecond);

void BM_ReplotOneCurveBaseline(benchmark::State& state)
{
    TFullChart chart(1, 2000, true);
    for (auto _ : state)
        chart.View->Chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotOneCurveBaseline)->Unit(benchmark::kMillisecond);

} // namespace
