// The file recorder's side of the user-interface thread: stamping,
// formatting and writing 100,000 queued values, in the batches a 400 ms
// refresh takes at 20,000 values a second (8,000 each), against a bare
// fprintf loop that writes the same lines to the same kind of file and
// flushes after each batch. The values are queued outside the timing (that
// is the decoding thread's part, measured by BM_RecorderQueue).
//
// BM_RecorderLive runs the whole road at 20,000 frames a second for 3 s:
// decoding thread, formula, queue, refresh, file.
//
// Counters: lines_per_s; ui_percent_at_20k, the part of one core (wall
// time) the recorder's refreshes take at 20,000 values a second.
#include "models/uFileRecModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <QDir>
#include <QString>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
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
}

// The part of one core (in percent) that writing takes at 20,000 values a
// second, from the seconds one round of Lines values took.
void ReportShare(benchmark::State& state, double seconds)
{
    if (state.iterations() == 0)
        return;
    const double perRefresh = seconds / double(state.iterations()) * PerRefresh / Lines;
    state.counters["ui_percent_at_20k"] = 100.0 * perRefresh / RefreshSeconds;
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
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        recorder.Reset(); // every round replaces the file
        recorder.Connected();
        for (int start = 0; start < Lines; start += PerRefresh) {
            state.PauseTiming();
            const auto paused = std::chrono::steady_clock::now();
            for (int i = start; i < start + PerRefresh && i < Lines; ++i)
                recorder.SetValue(values[size_t(i)]);
            seconds -=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - paused).count();
            state.ResumeTiming();
            recorder.Refresh();
        }
        recorder.Disconnected();
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    if (recorder.LostValues() != 0 || recorder.LineCounter() != Lines)
        state.SkipWithError("the recorder did not write every line");
    Report(state);
    ReportShare(state, seconds);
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
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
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
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    Report(state);
    ReportShare(state, seconds);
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

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The whole road for 3 seconds: a decoding thread feeds "#5F<value>;" at
// 20,000 frames a second into a recorder bound to #5, and this thread, as
// the user-interface thread, runs the 400 ms refresh. Counters: the
// refreshes' CPU time as a part of this thread's wall time, the lines
// written and the values lost (expected: every value written, none lost).
void BM_RecorderLive(benchmark::State& state)
{
    constexpr int Rate = 20000;
    constexpr auto Period = std::chrono::seconds(3);
    for (auto _ : state) {
        TTerminal table;
        TFileLoad files;
        TProjectModel project(files);
        project.SetTerminal(&table);
        auto& recorder = static_cast<TFileRecModel&>(*project.NewInstrument("PXFileRec"));
        recorder.SetSource(QStringLiteral("#5"));
        recorder.SetFileName(QString::fromStdString(TargetPath("live.dat")));
        project.BindAll();
        recorder.Connected();

        std::atomic<bool> done{false};
        std::atomic<long> sent{0};
        const auto start = std::chrono::steady_clock::now();
        std::thread feeder([&] {
            std::string frame;
            for (long n = 0;; ++n) {
                const auto due = start + std::chrono::microseconds(n * 1000000 / Rate);
                if (due - start >= Period)
                    break;
                std::this_thread::sleep_until(due);
                frame = "#5F" + FloatToText(Values()[size_t(n % Lines)]) + ";";
                table.DecodeFrame(frame, nullptr, true);
                sent.fetch_add(1, std::memory_order_relaxed);
            }
            done = true;
        });
        double cpu = 0;
        auto next = start;
        while (!done) {
            next += std::chrono::milliseconds(RefreshIntervalMs);
            std::this_thread::sleep_until(next);
            const double before = ThreadCpuSeconds();
            project.RefreshInstruments();
            cpu += ThreadCpuSeconds() - before;
        }
        feeder.join();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double before = ThreadCpuSeconds();
        recorder.Disconnected();
        cpu += ThreadCpuSeconds() - before;
        state.counters["ui_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["values_sent"] = double(sent.load());
        state.counters["lines_written"] = double(recorder.LineCounter());
        state.counters["values_lost"] = double(recorder.LostValues());
        project.SetTerminal(nullptr);
    }
    std::remove(TargetPath("live.dat").c_str());
}

} // namespace

BENCHMARK(BM_RecorderLive)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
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
