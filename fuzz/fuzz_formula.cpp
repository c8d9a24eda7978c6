// Arbitrary text through the tokeniser, the parser and the interpreter, as
// the instrument base drives them, and through a compiled formula. Checks the
// invariants the stages promise each other: channel numbers in range, a
// postfix list that never underflows the value stack, a stack sized from the
// list that never overflows, a compiled formula that agrees with the stages,
// and an evaluation that repeats exactly.
#include "formula/UInterpreter.h"
#include "formula/uFormula.h"
#include "protocol/uTerminal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int EmptyPops = 0;
int Overflows = 0;

void CountStackFaults(std::string_view a, std::string_view, std::string_view, std::string_view)
{
    if (a == "Cant perform pop operation from empty UPNstack!")
        ++EmptyPops;
    else if (a.starts_with("Overflow of UPNStack"))
        ++Overflows;
}

class TSheets : public TSheetHook
{
public:
    void SelectSheet(int32_t index) override
    {
        if (index >= 0 && index < 3)
            Current = index;
    }
    int32_t CurrentSheet() const override { return Current; }
    int32_t Current = 0;
};

TTerminal& Terminal()
{
    static const std::unique_ptr<TTerminal> t = [] {
        auto terminal = std::make_unique<TTerminal>();
        for (int n = 0; n < ChannelCount; ++n)
            terminal->Kanal(n).Value.store(n % 7 == 3 ? std::nan("") : (n - 500) * 0.25);
        return terminal;
    }();
    return *t;
}

// Value-stack depth the postfix list reaches, or -1 if it would pop an empty
// stack; a parsed list must never do that.
int MaxDepth(const TProgram& program)
{
    int depth = 0;
    int deepest = 0;
    for (const TToken* t : program) {
        int pops = 0;
        switch (t->Kind) {
        case tkInteger:
        case tkReal:
        case tkChannel:
            break;
        case tkOperator:
            pops = 2;
            break;
        case tkFunction:
            pops = static_cast<const TFunctionToken*>(t)->ArgCount;
            break;
        default:
            return -1;
        }
        if (depth < pops)
            return -1;
        depth = depth - pops + 1;
        deepest = std::max(deepest, depth);
    }
    return depth == 1 ? deepest : -1;
}

bool Same(double a, double b)
{
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

std::string PostfixText(const TProgram& program)
{
    std::string text;
    for (const TToken* t : program)
        text += TokenText(*t) + " ";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        InitOperators();
        InitFunctions();
        SetTraceSink(CountStackFaults);
        return true;
    }();
    (void)ready;

    const std::string_view source(reinterpret_cast<const char*>(data), size);
    TTokenList tokens;
    TChannelNumbers channels;
    TLexer lexer;
    lexer.Tokenise(source, tokens, channels);
    if (lexer.Ok() && lexer.Empty())
        std::abort();
    size_t channelTokens = 0;
    for (const auto& t : tokens)
        channelTokens += t->Kind == tkChannel ? 1 : 0;
    if (channelTokens != channels.size())
        std::abort();
    for (int32_t c : channels)
        if (c < 0 || c >= ChannelCount)
            std::abort();
    const size_t lexedTokens = tokens.size();

    TProgram program;
    bool valid = lexer.Ok();
    if (valid) {
        TParser parser;
        parser.Parse(tokens, program);
        valid = parser.Ok();
    }

    // The compiled formula must see exactly what the stages saw.
    TFormula formula;
    formula.Compile(source, true);
    if (formula.Ok() != valid || formula.Empty() != lexer.Empty() ||
        formula.Channels() != channels || formula.TokenCount() != lexedTokens)
        std::abort();
    if (!valid) {
        if (!formula.Program().empty() || !std::isnan(formula.Evaluate(&Terminal())))
            std::abort();
        lexer.FreeTokens(tokens);
        return 0;
    }
    if (PostfixText(formula.Program()) != PostfixText(program))
        std::abort();

    const int deepest = MaxDepth(program);
    if (deepest < 0 || deepest != TInterpreter::StackDepth(program))
        std::abort();
    for (const TToken* p : program)
        if (std::none_of(tokens.begin(), tokens.end(), [p](const auto& t) { return t.get() == p; }))
            std::abort();

    TSheets sheets;
    TInterpreter::SetSheetHook(&sheets);
    EmptyPops = Overflows = 0;
    TInterpreter interpreter(&Terminal(), deepest);
    interpreter.Interpret(program);
    const double first = interpreter.Result();
    // With the room the list needs, a parsed list evaluates without a fault.
    if (EmptyPops != 0 || Overflows != 0 || interpreter.Stack().Overflowed() ||
        interpreter.Stack().Count() != 0)
        std::abort();
    sheets.Current = 0;
    interpreter.Interpret(program);
    if (!Same(first, interpreter.Result()))
        std::abort();
    sheets.Current = 0;
    if (!Same(first, formula.Evaluate(&Terminal())))
        std::abort();
    // One slot short, a value would be lost: the answer is not-a-number.
    TInterpreter tight(&Terminal(), deepest - 1);
    sheets.Current = 0;
    tight.Interpret(program);
    if (!tight.Stack().Overflowed() || !std::isnan(tight.Result()))
        std::abort();
    TInterpreter::SetSheetHook(nullptr);

    program.clear();
    lexer.FreeTokens(tokens);
    return 0;
}
