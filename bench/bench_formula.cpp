// Evaluating a compiled formula, side by side with the same formula written
// in C++ over the same channel values. Both store the same varied channel
// values before each evaluation, so the difference is the interpreter's cost,
// the setting up of each evaluation's own stack included. Reported per
// evaluation ("items") and per postfix token.
#include "formula/uFormula.h"
#include "protocol/uTerminal.h"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* FormulaText = "if(#1>#2;#1*2+#3/4;min(#1;#2;#3))";

using TValues = std::array<double, 3>;

const std::vector<TValues>& ValueSets()
{
    static const std::vector<TValues> sets = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> value(-100.0, 100.0);
        std::vector<TValues> v(256);
        for (TValues& s : v)
            s = {value(rng), value(rng), value(rng)};
        return v;
    }();
    return sets;
}

void Store(TTerminal& terminal, const TValues& v)
{
    terminal.Kanal(1).Value.store(v[0], std::memory_order_relaxed);
    terminal.Kanal(2).Value.store(v[1], std::memory_order_relaxed);
    terminal.Kanal(3).Value.store(v[2], std::memory_order_relaxed);
}

double Channel(const TTerminal& terminal, int n)
{
    return terminal.Kanal(n).Value.load(std::memory_order_relaxed);
}

// The formula by hand, with the interpreter's rules: "if" true above
// 0.000001, min starting from its last argument.
double Native(const TTerminal& terminal)
{
    const double c1 = Channel(terminal, 1);
    const double c2 = Channel(terminal, 2);
    if ((c1 > c2 ? 1.0 : 0.0) > 0.000001)
        return c1 * 2 + Channel(terminal, 3) / 4;
    double m = Channel(terminal, 3);
    if (c2 < m)
        m = c2;
    if (c1 < m)
        m = c1;
    return m;
}

void BM_NativeBaseline(benchmark::State& state)
{
    auto terminal = std::make_unique<TTerminal>();
    const std::vector<TValues>& sets = ValueSets();
    size_t i = 0;
    for (auto _ : state) {
        Store(*terminal, sets[i++ & 255]);
        benchmark::DoNotOptimize(Native(*terminal));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeBaseline);

void BM_InterpretPostfix(benchmark::State& state)
{
    InitOperators();
    InitFunctions();
    auto terminal = std::make_unique<TTerminal>();

    TFormula formula;
    formula.Compile(FormulaText, true);
    if (!formula.Ok()) {
        state.SkipWithError("formula does not compile");
        return;
    }

    const std::vector<TValues>& sets = ValueSets();
    for (const TValues& v : sets) {
        Store(*terminal, v);
        if (formula.Evaluate(terminal.get()) != Native(*terminal)) {
            state.SkipWithError("interpreter and baseline disagree");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        Store(*terminal, sets[i++ & 255]);
        benchmark::DoNotOptimize(formula.Evaluate(terminal.get()));
    }
    const size_t tokens = formula.Program().size();
    state.SetItemsProcessed(state.iterations());
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["ns/token"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(tokens),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InterpretPostfix);

// Compiling min(-1;-1;...) with N signed arguments: each leading minus adds a
// token, and the cost must grow with N, not N squared (compare the per-item
// times of the two sizes).
void BM_CompileLeadingMinus(benchmark::State& state)
{
    std::string text = "min(";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += i ? ";-1" : "-1";
    text += ')';
    TFormula formula;
    for (auto _ : state) {
        formula.Compile(text, true);
        if (!formula.Ok()) {
            state.SkipWithError("formula does not compile");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompileLeadingMinus)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
