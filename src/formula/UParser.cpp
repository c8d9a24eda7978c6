/*
 * Turns a token list into postfix order by recursive descent. Parse resets the state and calls
 * Expression, which reads an operand or a leading minus and hands each following operator to
 * Operator; Operator climbs priorities and emits each operator after its right operand. Operand
 * emits numbers and channels directly and passes brackets and calls to Bracket and FunctionCall,
 * which share the Depth count through TNesting. Position is the one cursor into Tokens, and every
 * routine returns at once when Good is false, so the first Error stops the whole descent. The -1
 * tokens of leading minus signs wait in Signs until PlaceSigns splices them into the token list
 * after the descent.
 */
#include "UParser.h"

#include "protocol/uConvert.h"

namespace {

const TOperatorSlot& SlotOf(const TOperatorToken& op)
{
    static const TOperatorSlot none;
    // Index 0 and anything above TableSlots read an empty default slot instead of indexing outside
    // the table.
    return op.Index >= 1 && op.Index <= TableSlots ? OperatorTable[op.Index] : none;
}

const TFunctionSlot& SlotOf(const TFunctionToken& fn)
{
    static const TFunctionSlot none;
    return fn.Index >= 1 && fn.Index <= TableSlots ? FunctionTable[fn.Index] : none;
}

bool IsOperator(const TToken* token, int32_t slot)
{
    // Takes null, as At returns past the end, and answers false for it.
    return token && token->Kind == tkOperator &&
           static_cast<const TOperatorToken*>(token)->Index == slot;
}

// Counts one level of brackets or function call for as long as it lives.
class TNesting
{
public:
    // Counting up here and down in the destructor restores Depth on every early return from
    // Bracket or FunctionCall.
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
        // A call with two arguments prints as name[2]; ArgCount is set by FunctionCall.
        return std::string(SlotOf(fn).Name) + "[" + std::to_string(fn.ArgCount) + "]";
    }
    }
    // Any kind not handled above gives an empty string.
    return {};
}

void TParser::Parse(TTokenList& tokens, TProgram& output)
{
    Trace("");
    Trace("## Parsing");
    // Resetting every field makes a reused parser report only this call's outcome.
    Good = true;
    Message.clear();
    Tokens = &tokens;
    Output = &output;
    Position = 0;
    Depth = 0;
    Signs.clear();
    Expression();
    // Runs even after an error, so every -1 token created so far is moved into the token list and
    // stays owned there.
    PlaceSigns();
    if (TraceOn())
        for (const TToken* token : output)
            Trace(TokenText(*token));
    Trace("## End Parsing");
    // The caller's lists may go away after this call.
    Tokens = nullptr;
    Output = nullptr;
}

// Rebuilds the token list once with every sign's -1 before its minus.
void TParser::PlaceSigns()
{
    if (Signs.empty())
        return;
    TTokenList placed;
    placed.reserve(Tokens->size() + Signs.size());
    size_t next = 0; // Signs are in ascending position: the parser only moves forward.
    for (size_t i = 0; i < Tokens->size(); ++i) {
        // Minus signs at positions 0 and 3 in a six-token list give -1 t0 t1 t2 -1 t3 t4 t5, each
        // -1 just before its minus.
        if (next < Signs.size() && Signs[next].Position == int32_t(i))
            placed.push_back(std::move(Signs[next++].Token));
        placed.push_back(std::move((*Tokens)[i]));
    }
    *Tokens = std::move(placed);
    Signs.clear();
}

void TParser::Error(std::string_view message)
{
    // Only the first message is kept; later errors are still reported.
    if (Good)
        Message = message;
    Good = false;
    ReportError("-", message, 1);
}

// The token at `position`, or none past the end.
TToken* TParser::At(int32_t position) const
{
    return position >= 0 && static_cast<size_t>(position) < Tokens->size()
               ? (*Tokens)[static_cast<size_t>(position)].get()
               : nullptr;
}

TToken* TParser::Current()
{
    TToken* token = At(Position);
    // The list ended while an operand or bracket was still due, as in "1+".
    if (!token) {
        if (TraceOn())
            Trace("Token:", std::to_string(Position));
        Error("Parser: Statement incomplete");
    }
    return token;
}

void TParser::Expression()
{
    if (!Good)
        return;
    Trace("Expression ");
    const TToken* first = Current();
    if (!first)
        return;
    // A minus counts as a sign only here, at the start of an expression; anywhere else Operator
    // takes it as binary.
    if (IsOperator(first, OpMinus))
        UnaryMinus();
    else
        Operand();
    while (Good && static_cast<size_t>(Position) < Tokens->size()) {
        const TToken* token = (*Tokens)[static_cast<size_t>(Position)].get();
        if (token->Kind != tkOperator) {
            Error("Unclassifiable statement, expected operator");
            return;
        }
        // The closing token is left unconsumed for the Bracket or FunctionCall that opened it; on
        // the outermost level it just ends parsing.
        if (IsOperator(token, OpBracketClose) || IsOperator(token, OpSeparator))
            return;
        Operator();
    }
}

void TParser::Operator()
{
    if (!Good)
        return;
    Trace("Operator ");
    // The caller has already checked that this token is an operator.
    auto* op = static_cast<TOperatorToken*>((*Tokens)[static_cast<size_t>(Position)].get());
    const TOperatorSlot& slot = SlotOf(*op);
    if (!slot.Binary) {
        Error("Unclassifiable statement, missing or wrong operator");
        return;
    }
    ++Position;
    Operand();
    // With op2 of higher priority than op1, a op1 b op2 c emits a b c op2 op1; with equal priority
    // the loop breaks, so 2^3^2 emits 2 3 ^ 2 ^.
    while (Good && static_cast<size_t>(Position) < Tokens->size()) {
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
    // Emitting the operator only after its right operand and any higher-priority operators it took
    // gives the postfix order.
    if (Good)
        Output->push_back(op);
}

void TParser::Operand()
{
    if (!Good)
        return;
    Trace("Operand ");
    TToken* token = Current();
    if (!token)
        return;
    switch (token->Kind) {
    case tkInteger:
    case tkReal:
    case tkChannel:
        // The output holds a pointer into the token list, which keeps ownership.
        Output->push_back(token);
        ++Position;
        return;
    case tkFunction:
        FunctionCall();
        return;
    default:
        // A string token also lands here and is rejected as an operand.
        if (IsOperator(token, OpBracketOpen))
            Bracket();
        else
            Error("Unclassifiable statement, expected operand");
    }
}

void TParser::Bracket()
{
    const TNesting level(Depth);
    // The check follows the TNesting, so this early return still undoes the increment; the 1001st
    // level fails.
    if (Depth > MaxNesting) {
        Error("Parser: Statement nested too deeply");
        return;
    }
    Trace("BracketL ");
    ++Position;
    Expression();
    if (!Good)
        return;
    // Expression stopped at the end of the list, at ")" or at ";"; anything but ")" leaves the
    // bracket open.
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
    const TToken* open = At(Position);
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
    // An immediate ")" means zero arguments, as in pi().
    if (!IsOperator(token, OpBracketClose)) {
        Expression();
        count = 1;
        for (;;) {
            if (!Good)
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
            // Steps over the ";" to the next argument, so f(a;b;c) ends with count 3.
            ++Position;
            Expression();
            ++count;
        }
    }
    // Consumes the ")".
    ++Position;

    const TFunctionSlot& slot = SlotOf(*fn);
    // For variable arity a MaxArgs of 0 means no upper bound: MinArgs 1 with MaxArgs 0 accepts one
    // or more. Otherwise the count must equal MinArgs.
    const bool fits = slot.VariableArity
                          ? count >= slot.MinArgs && (slot.MaxArgs == 0 || count <= slot.MaxArgs)
                          : count == slot.MinArgs;
    if (!fits) {
        Error("Parser: Wrong number of arguments!");
        return;
    }
    // The count travels on the token itself, so the postfix entry carries it.
    fn->ArgCount = count;
    Output->push_back(fn);
}

void TParser::UnaryMinus()
{
    auto* op = static_cast<TOperatorToken*>((*Tokens)[static_cast<size_t>(Position)].get());
    // The minus becomes a multiplication in place, so -x emits -1 x *. Operand reads only one
    // operand, so -2^2 emits -1 2 * 2 ^.
    op->Index = OpMultiply;
    op->Operation = OperatorTable[OpMultiply].Operation;

    // The -1 goes into the token list before the minus when parsing ends:
    // inserting it here would move every later token, once per sign.
    auto minusOne = std::make_unique<TIntToken>(-1);
    Output->push_back(minusOne.get());
    // Records the minus's position so PlaceSigns can insert the -1 before it; the token's
    // ownership moves into Signs, and the pointer in Output stays valid.
    Signs.push_back({Position, std::move(minusOne)});
    Position += 1;
    Operand();
    if (Good)
        Output->push_back(op);
}
