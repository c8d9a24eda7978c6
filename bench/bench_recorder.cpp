// The file recorder's side of the user-interface thread: stamping,
// formatting and writing 100,000 queued values, in the batches a 400 ms
// refresh takes at 20,000 values a second (8,000 each), against a bare
// fprintf loop that writes the same lines to the same kind of file and
// flushes after each batch. The values are queued outside the timing (that
// is the decoding thread's part, measured by BM_RecorderQueue).
//
// Counters: lines_per_s; ui_share_at_20k, the part of one core the
// recorder's refreshes take at 20,000 values a second.
#include "models/uFileRecModel.h"
#include "protocol/uConvert.h"

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 100000;
constexpr int PerRefresh = 8000; // 20,000 values a second, 400 ms
constexpr double RefreshSeconds = 0.4;

const std::vector<double>& Values()
{
    static const std::vector<double> values = [] {
        std::vector<double> v(Lines);
        for (int i = 0; i < Lines; ++i)
            v[size_t(i)] = std::round((std::sin(i * 0.001) * 1000 + i * 0.01) * 1000) / 1000;
        return v;
    }();
    return values;
}

std::string TargetPath(const char* name)
{
    return (QDir::tempPath() + "/plexato-bench-" + name).toStdString();
}

void Report(benchmark::State& state)
{
    state.counters["lines_per_s"] =
        benchmark::Counter(double(Lines), benchmark::Counter::kIsIterationInvariantRate);
    // Seconds per round times the share of a round one refresh writes, over
    // the refresh period: the counter's value v is inverted after the rate,
    // giving seconds / (v * iterations).
    state.counters["ui_share_at_20k"] = benchmark::Counter(
        RefreshSeconds * Lines / PerRefresh,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: numbering, time stamp, csv.
void BM_RecorderWrite(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    TFileRecModel recorder;
    recorder.SetNumbering(state.range(0) != 0);
    recorder.SetTimeStamp(state.range(1) != 0);
    recorder.SetCsvFile(state.range(2) != 0);
    recorder.SetFileName(QString::fromStdString(TargetPath("recorder.dat")));
    for (auto _ : state) {
        recorder.Reset(); // every round replaces the file
        recorder.Connected();
        for (int start = 0; start < Lines; start += PerRefresh) {
            state.PauseTiming();
            for (int i = start; i < start + PerRefresh && i < Lines; ++i)
                recorder.SetValue(values[size_t(i)]);
            state.ResumeTiming();
            recorder.Refresh();
        }
        recorder.Disconnected();
    }
    if (recorder.LostValues() != 0 || recorder.LineCounter() != Lines)
        state.SkipWithError("the recorder did not write every line");
    Report(state);
    std::remove(TargetPath("recorder.dat").c_str());
}

// The same lines with fprintf: "n t.tt value\n" with the value in 15
// significant digits, flushed after each batch.
void BM_FprintfLines(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    const bool numbering = state.range(0) != 0;
    const bool stamp = state.range(1) != 0;
    const char sep = state.range(2) != 0 ? ';' : ' ';
    const char* tail = state.range(2) != 0 ? ";\n" : "\n";
    for (auto _ : state) {
        FILE* f = std::fopen(TargetPath("fprintf.dat").c_str(), "w");
        for (int i = 0; i < Lines; ++i) {
            const long long ms = i / 20;
            if (numbering && stamp)
                std::fprintf(f, "%d%c%lld.%02lld%c%.15g%s", i + 1, sep, ms / 1000, ms % 1000 / 10,
                             sep, values[size_t(i)], tail);
            else if (numbering)
                std::fprintf(f, "%d%c%.15g%s", i + 1, sep, values[size_t(i)], tail);
            else
                std::fprintf(f, "%.15g%s", values[size_t(i)], tail);
            if ((i + 1) % PerRefresh == 0)
                std::fflush(f);
        }
        std::fclose(f);
    }
    Report(state);
    std::remove(TargetPath("fprintf.dat").c_str());
}

// The decoding thread's part: queueing one value with its tick.
void BM_RecorderQueue(benchmark::State& state)
{
    const std::vector<double>& values = Values();
    TFileRecModel recorder;
    // A file that cannot be opened: each refresh takes the queue and only
    // counts it.
    recorder.SetFileName(QStringLiteral("/nonexistent-folder/recorder.dat"));
    recorder.Connected();
    for (auto _ : state) {
        for (int i = 0; i < PerRefresh; ++i)
            recorder.SetValue(values[size_t(i)]);
        state.PauseTiming();
        recorder.Refresh();
        state.ResumeTiming();
    }
    recorder.Disconnected();
    state.SetItemsProcessed(state.iterations() * PerRefresh);
}

} // namespace

BENCHMARK(BM_RecorderWrite)
    ->ArgsProduct({{1}, {0, 1}, {0, 1}})
    ->ArgNames({"num", "stamp", "csv"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FprintfLines)
    ->ArgsProduct({{1}, {0, 1}, {0, 1}})
    ->ArgNames({"num", "stamp", "csv"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecorderQueue)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
