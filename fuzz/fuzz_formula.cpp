// Arbitrary text through the tokeniser, the parser and the interpreter, as
// the instrument base drives them. Checks the invariants the stages promise
// each other: channel numbers in range, a postfix list that never underflows
// the value stack, and an evaluation that repeats exactly.
#include "formula/UInterpreter.h"
#include "formula/UParser.h"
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
    else if (a == "Overflow of UPNStack, max 1000 Items")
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        InitOperators();
        InitFunctions();
        TInterpreter::Init(&Terminal());
        SetTraceSink(CountStackFaults);
        return true;
    }();
    (void)ready;

    TTokenList tokens;
    TChannelNumbers channels;
    TLexer::Source.assign(reinterpret_cast<const char*>(data), size);
    TLexer::Tokens = &tokens;
    TLexer::Channels = &channels;
    TLexer::Tokenise();
    if (TLexer::Ok && TLexer::Empty)
        std::abort();
    size_t channelTokens = 0;
    for (const auto& t : tokens)
        channelTokens += t->Kind == tkChannel ? 1 : 0;
    if (channelTokens != channels.size())
        std::abort();
    for (int32_t c : channels)
        if (c < 0 || c >= ChannelCount)
            std::abort();
    if (!TLexer::Ok)
        return 0;

    TProgram program;
    TParser::Tokens = &tokens;
    TParser::Output = &program;
    TParser::Parse();
    if (!TParser::Ok)
        return 0;
    const int deepest = MaxDepth(program);
    if (deepest < 0)
        std::abort();
    for (const TToken* p : program)
        if (std::none_of(tokens.begin(), tokens.end(), [p](const auto& t) { return t.get() == p; }))
            std::abort();

    TSheets sheets;
    TInterpreter::SetSheetHook(&sheets);
    TInterpreter::Program = &program;
    EmptyPops = Overflows = 0;
    TInterpreter::Interpret();
    const double first = TInterpreter::Result;
    // Within the stack's capacity a parsed list evaluates without a fault.
    if (deepest <= TUPNStack::Capacity && (EmptyPops != 0 || Overflows != 0))
        std::abort();
    sheets.Current = 0;
    TInterpreter::Interpret();
    if (!Same(first, TInterpreter::Result))
        std::abort();
    TInterpreter::Program = nullptr;
    TInterpreter::SetSheetHook(nullptr);

    TLexer::FreeTokens();
    return 0;
}
