// The XY chart's hand-over, beside the fixed-size row buffer it replaces.
//
// BM_RowBufferAppend: the protocol layer's TRealArrayBuffer (100 rows, the
//   newest dropped while full), one row of three doubles per append, swapped
//   and read every `range` rows: the baseline.
// BM_XYQueueAppend: the XY chart's growing queue, the same rows and period;
//   it keeps every row.
// BM_XArrival: a whole X arrival on the chart model (read the curve inputs,
//   assemble the row, append), two curves.
// BM_Drain: the refresh moving `range` queued rows into two curves, trimmed
//   at the chart's point limit; per row.

#include "models/uXYChartModel.h"
#include "models/uXYRowQueue.h"
#include "protocol/uBuffer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <span>

namespace {

constexpr std::array<double, 3> Row{1.5, 2.5, -3.5};

void BM_RowBufferAppend(benchmark::State& state)
{
    TRealArrayBuffer buffer(100, 3);
    const int64_t period = state.range(0);
    int64_t n = 0;
    std::span<const double> read;
    for (auto _ : state) {
        buffer.Append(Row);
        if (++n % period == 0 && buffer.Swap())
            while (buffer.ReadNext(read))
                benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowBufferAppend)->Arg(50)->Arg(1000);

void BM_XYQueueAppend(benchmark::State& state)
{
    TXYRowQueue queue(3, TXYChartModel::MaxChartPoints);
    TXYBatch batch;
    const int64_t period = state.range(0);
    int64_t n = 0;
    for (auto _ : state) {
        queue.Append(Row);
        if (++n % period == 0 && queue.Take(batch))
            benchmark::DoNotOptimize(batch.Values.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["dropped"] = double(queue.Dropped());
}
BENCHMARK(BM_XYQueueAppend)->Arg(50)->Arg(1000);

void BM_XArrival(benchmark::State& state)
{
    TXYChartModel chart;
    chart.SetCurveCount(2);
    int64_t n = 0;
    for (auto _ : state) {
        chart.SetValue(double(n));
        if (++n % 1000 == 0) {
            state.PauseTiming();
            chart.ClearCurves();
            chart.Refresh();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XArrival);

void BM_Drain(benchmark::State& state)
{
    TXYChartModel chart;
    chart.SetCurveCount(2);
    const int64_t rows = state.range(0);
    double x = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int64_t i = 0; i < rows; ++i)
            chart.SetValue(x += 1);
        state.ResumeTiming();
        chart.Refresh();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["points"] = double(chart.Points(1).size());
}
BENCHMARK(BM_Drain)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
