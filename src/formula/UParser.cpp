#include "UParser.h"

#include "protocol/uConvert.h"

TTokenList* TParser::Tokens = nullptr;
TProgram* TParser::Output = nullptr;
int32_t TParser::Position = 0;
bool TParser::Ok = false;
std::string TParser::ErrorMessage;
int TParser::Depth = 0;

namespace {

const TOperatorSlot& SlotOf(const TOperatorToken& op)
{
    static const TOperatorSlot none;
    return op.Index >= 1 && op.Index <= TableSlots ? OperatorTable[op.Index] : none;
}

const TFunctionSlot& SlotOf(const TFunctionToken& fn)
{
    static const TFunctionSlot none;
    return fn.Index >= 1 && fn.Index <= TableSlots ? FunctionTable[fn.Index] : none;
}

// Counts one level of brackets or function call for as long as it lives.
class TNesting
{
public:
    explicit TNesting(int& depth) : DepthRef(depth) { ++DepthRef; }
    ~TNesting() { --DepthRef; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    int& DepthRef;
};

} // namespace

std::string TokenText(const TToken& token)
{
    switch (token.Kind) {
    case tkInteger:
        return std::to_string(static_cast<const TIntToken&>(token).Value);
    case tkReal:
        return FloatToText(static_cast<const TRealToken&>(token).Value);
    case tkString:
        return static_cast<const TStringToken&>(token).Text;
    case tkChannel:
        return "#" + std::to_string(static_cast<const TChannelToken&>(token).Channel);
    case tkOperator:
        return std::string(SlotOf(static_cast<const TOperatorToken&>(token)).Name);
    case tkFunction: {
        const auto& fn = static_cast<const TFunctionToken&>(token);
        return std::string(SlotOf(fn).Name) + "[" + std::to_string(fn.ArgCount) + "]";
    }
    }
    return {};
}

void TParser::Parse()
{
    Trace("");
    Trace("## Parsing");
    Ok = true;
    Position = 0;
    Depth = 0;
    ErrorMessage.clear();
    if (!Tokens || !Output) {
        Error("Parser: No token list");
        return;
    }
    Expression();
    if (TraceOn())
        for (const TToken* token : *Output)
            Trace(TokenText(*token));
    Trace("## End Parsing");
}

void TParser::Error(std::string_view message)
{
    if (Ok)
        ErrorMessage = message;
    Ok = false;
    ReportError("-", message, 1);
}

TToken* TParser::Current()
{
    if (Position < 0 || static_cast<size_t>(Position) >= Tokens->size()) {
        if (TraceOn())
            Trace("Token:", std::to_string(Position));
        Error("Parser: Statement incomplete");
        return nullptr;
    }
    return (*Tokens)[static_cast<size_t>(Position)].get();
}

bool TParser::IsOperator(const TToken* token, int32_t slot)
{
    return token && token->Kind == tkOperator &&
           static_cast<const TOperatorToken*>(token)->Index == slot;
}

void TParser::Expression()
{
    if (!Ok)
        return;
    Trace("Expression ");
    const TToken* first = Current();
    if (!first)
        return;
    if (IsOperator(first, OpMinus))
        UnaryMinus();
    else
        Operand();
    while (Ok && static_cast<size_t>(Position) < Tokens->size()) {
        const TToken* token = (*Tokens)[static_cast<size_t>(Position)].get();
        if (token->Kind != tkOperator) {
            Error("Unclassifiable statement, expected operator");
            return;
        }
        if (IsOperator(token, OpBracketClose) || IsOperator(token, OpSeparator))
            return;
        Operator();
    }
}

void TParser::Operator()
{
    if (!Ok)
        return;
    Trace("Operator ");
    auto* op = static_cast<TOperatorToken*>((*Tokens)[static_cast<size_t>(Position)].get());
    const TOperatorSlot& slot = SlotOf(*op);
    if (!slot.Binary) {
        Error("Unclassifiable statement, missing or wrong operator");
        return;
    }
    ++Position;
    Operand();
    while (Ok && static_cast<size_t>(Position) < Tokens->size()) {
        const TToken* next = (*Tokens)[static_cast<size_t>(Position)].get();
        if (next->Kind != tkOperator) {
            Error("Unclassifiable statement, expected operator");
            return;
        }
        // Each nested call climbs at least one of the few priority levels,
        // so this recursion stays shallow.
        if (SlotOf(*static_cast<const TOperatorToken*>(next)).Priority <= slot.Priority)
            break;
        Operator();
    }
    if (Ok)
        Output->push_back(op);
}

void TParser::Operand()
{
    if (!Ok)
        return;
    Trace("Operand ");
    TToken* token = Current();
    if (!token)
        return;
    switch (token->Kind) {
    case tkInteger:
    case tkReal:
    case tkChannel:
        Output->push_back(token);
        ++Position;
        return;
    case tkFunction:
        FunctionCall();
        return;
    default:
        if (IsOperator(token, OpBracketOpen))
            Bracket();
        else
            Error("Unclassifiable statement, expected operand");
    }
}

void TParser::Bracket()
{
    const TNesting level(Depth);
    if (Depth > MaxNesting) {
        Error("Parser: Statement nested too deeply");
        return;
    }
    Trace("BracketL ");
    ++Position;
    Expression();
    if (!Ok)
        return;
    if (static_cast<size_t>(Position) >= Tokens->size() ||
        !IsOperator((*Tokens)[static_cast<size_t>(Position)].get(), OpBracketClose)) {
        Error("Closing bracket expected");
        return;
    }
    Trace("BraR ");
    ++Position;
}

void TParser::FunctionCall()
{
    const TNesting level(Depth);
    if (Depth > MaxNesting) {
        Error("Parser: Statement nested too deeply");
        return;
    }
    Trace("Function ");
    auto* fn = static_cast<TFunctionToken*>((*Tokens)[static_cast<size_t>(Position)].get());
    ++Position;
    // A function name at the very end is a missing "(" rather than an
    // incomplete statement: pi alone is a misspelt pi().
    const TToken* open = static_cast<size_t>(Position) < Tokens->size()
                             ? (*Tokens)[static_cast<size_t>(Position)].get()
                             : nullptr;
    if (!IsOperator(open, OpBracketOpen)) {
        Error("Parser: Expected '(' ");
        return;
    }
    const TToken* lastOperator = open;
    ++Position;

    int32_t count = 0;
    const TToken* token = Current();
    if (!token)
        return;
    if (!IsOperator(token, OpBracketClose)) {
        Expression();
        count = 1;
        for (;;) {
            if (!Ok)
                return;
            token = Current();
            if (!token)
                return;
            if (token->Kind != tkOperator) {
                Error("Parser: Expected ')' or ';' found " + TokenText(*lastOperator));
                return;
            }
            lastOperator = token;
            if (IsOperator(token, OpBracketClose))
                break;
            if (!IsOperator(token, OpSeparator)) {
                Error("Parser: expected ')' or ';' found " + TokenText(*token));
                return;
            }
            ++Position;
            Expression();
            ++count;
        }
    }
    ++Position;

    const TFunctionSlot& slot = SlotOf(*fn);
    const bool fits = slot.VariableArity
                          ? count >= slot.MinArgs && (slot.MaxArgs == 0 || count <= slot.MaxArgs)
                          : count == slot.MinArgs;
    if (!fits) {
        Error("Parser: Wrong number of arguments!");
        return;
    }
    fn->ArgCount = count;
    Output->push_back(fn);
}

void TParser::UnaryMinus()
{
    auto* op = static_cast<TOperatorToken*>((*Tokens)[static_cast<size_t>(Position)].get());
    op->Index = OpMultiply;
    op->Operation = OperatorTable[OpMultiply].Operation;

    auto minusOne = std::make_unique<TIntToken>(-1);
    TToken* sign = minusOne.get();
    Tokens->insert(Tokens->begin() + Position, std::move(minusOne));
    Output->push_back(sign);
    Position += 2;
    Operand();
    if (Ok)
        Output->push_back(op);
}
