// Decoding a stream of valid number frames (assembly, validation, parsing)
// against a bare std::from_chars over the same value texts; and the channel
// table's DecodeFrame against validation and parsing alone, for a frame of
// the receive simulation (no port) and for one a port's receive thread hands
// over (the port's input filter applies).
#include "ports/uPorts.h"
#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

struct TWorkload
{
    std::vector<std::string> Values; // value texts with a '.' separator
    std::string Stream;              // the same values as frames, back to back
};

const TWorkload& Workload()
{
    static const TWorkload w = [] {
        TWorkload w;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> value(-1000.0, 1000.0);
        std::uniform_int_distribution<int> channel(1, 999);
        char buf[32];
        for (int i = 0; i < 4096; ++i) {
            const auto r = std::to_chars(buf, buf + sizeof buf, value(rng),
                                         std::chars_format::fixed, 1 + i % 4);
            w.Values.emplace_back(buf, r.ptr);
            w.Stream += "#" + std::to_string(channel(rng)) + "F" + w.Values.back() + ";";
        }
        return w;
    }();
    return w;
}

void BM_FromCharsBaseline(benchmark::State& state)
{
    const TWorkload& w = Workload();
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& v : w.Values) {
            double d = 0;
            std::from_chars(v.data(), v.data() + v.size(), d);
            sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.Values.size()));
}
BENCHMARK(BM_FromCharsBaseline);

void BM_DecodeStream(benchmark::State& state)
{
    const TWorkload& w = Workload();
    double sum = 0;
    TFrameAssembler assembler([&sum](std::string_view frame, bool) {
        const TFrameCheck c = CheckFrame(frame, nullptr);
        sum += c.Number;
    });
    for (auto _ : state) {
        sum = 0;
        assembler.FeedStream(w.Stream);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.Values.size()));
}
BENCHMARK(BM_DecodeStream);

void BM_DecodeDatagrams(benchmark::State& state)
{
    // Ten frames per datagram, as a busy UDP device sends them.
    const TWorkload& w = Workload();
    std::vector<std::string> datagrams;
    std::string d;
    for (size_t i = 0; i < w.Values.size(); ++i) {
        d += "#7F" + w.Values[i] + ";";
        if (i % 10 == 9) {
            datagrams.push_back(d);
            d.clear();
        }
    }
    double sum = 0;
    TFrameAssembler assembler(
        [&sum](std::string_view frame, bool) { sum += CheckFrame(frame, nullptr).Number; });
    for (auto _ : state) {
        sum = 0;
        for (const std::string& dg : datagrams)
            assembler.FeedDatagram(dg);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(datagrams.size() * 10));
}
BENCHMARK(BM_DecodeDatagrams);

// The channel table's share of a received frame: DecodeFrame (table lock,
// validation, parsing, store, notification of one receiver that stores the
// value as an instrument does) against validation and parsing alone, over the
// same complete frames.
std::vector<std::string> SplitFrames()
{
    std::vector<std::string> frames;
    const std::string& s = Workload().Stream;
    size_t start = 0;
    for (size_t end = s.find(';'); end != std::string::npos; end = s.find(';', start)) {
        frames.push_back(s.substr(start, end + 1 - start));
        start = end + 1;
    }
    return frames;
}

class TStoringReceiver : public TReceiver
{
public:
    explicit TStoringReceiver(TTerminal& table) : Table(table) {}
    void Calculate(int channel) override
    {
        Value.store(Table.Kanal(channel).Value.load(std::memory_order_relaxed),
                    std::memory_order_relaxed);
        Changed.store(true, std::memory_order_relaxed);
    }
    void DeliverText(int) override { Changed.store(true, std::memory_order_relaxed); }

    TTerminal& Table;
    std::atomic<double> Value{0.0};
    std::atomic<bool> Changed{false};
};

void BM_CheckFrameBaseline(benchmark::State& state)
{
    const std::vector<std::string> frames = SplitFrames();
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& f : frames)
            sum += CheckFrame(f, nullptr).Number;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_CheckFrameBaseline);

void BM_DecodeFrame(benchmark::State& state)
{
    const std::vector<std::string> frames = SplitFrames();
    TTerminal table;
    TStoringReceiver receiver(table);
    for (int c = 1; c < ChannelCount; ++c)
        table.AddReceiver(c, &receiver);
    for (auto _ : state) {
        int handled = 0;
        for (const std::string& f : frames)
            handled += table.DecodeFrame(f, nullptr, true) ? 1 : 0;
        benchmark::DoNotOptimize(handled);
    }
    benchmark::DoNotOptimize(receiver.Value.load());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_DecodeFrame);

// A port that is only ever the origin of frames: its filter is on and admits
// every channel, so every frame pays for the filter and still reaches the
// receiver, as in BM_DecodeFrame.
class TOriginPort : public TPXPort
{
public:
    TOriginPort()
    {
        filterActive = true;
        FilterLow = 1;
        FilterHigh = ChannelCount - 1;
    }
    void Disconnect() override {}
    void Start() override {}
    bool Send(std::string_view) override { return false; }
};

void BM_DecodeFrameFromPort(benchmark::State& state)
{
    const std::vector<std::string> frames = SplitFrames();
    TTerminal table;
    TStoringReceiver receiver(table);
    TOriginPort port;
    for (int c = 1; c < ChannelCount; ++c)
        table.AddReceiver(c, &receiver);
    for (auto _ : state) {
        int handled = 0;
        for (const std::string& f : frames)
            handled += table.DecodeFrame(f, &port, true) ? 1 : 0;
        benchmark::DoNotOptimize(handled);
    }
    benchmark::DoNotOptimize(receiver.Value.load());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_DecodeFrameFromPort);

} // namespace

BENCHMARK_MAIN();
