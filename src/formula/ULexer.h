#pragma once

// Formula tokeniser, the operator and function tables that all three formula
// stages share, and the diagnostic trace.
//
// Each stage is an object that keeps only the state of the one run it is
// doing, so any number of formulas may be tokenised, parsed or evaluated at
// the same time on different objects. The two tables are the only shared
// state: filled once at start-up, read-only afterwards.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Tokens

enum TTokenKind : int32_t
{
    tkInteger = 1,
    tkReal = 2,
    tkString = 3,
    tkOperator = 4,
    tkFunction = 5,
    // 6 is not used by any token.
    tkChannel = 7
};

class TInterpreter;

// The routines work on the value stack of the evaluation that runs them.
using TOperatorRoutine = void (*)(TInterpreter& interpreter);
using TFunctionRoutine = void (*)(TInterpreter& interpreter, int32_t argCount);

class TToken
{
public:
    explicit TToken(int32_t kind) : Kind(kind) {}
    virtual ~TToken() = default;
    TToken(const TToken&) = delete;
    TToken& operator=(const TToken&) = delete;

    int32_t Kind;
};

class TIntToken : public TToken
{
public:
    explicit TIntToken(int32_t value) : TToken(tkInteger), Value(value) {}
    int32_t Value;
};

class TRealToken : public TToken
{
public:
    explicit TRealToken(double value) : TToken(tkReal), Value(value) {}
    double Value;
};

class TStringToken : public TToken
{
public:
    explicit TStringToken(std::string text) : TToken(tkString), Text(std::move(text)) {}
    std::string Text;
};

class TOperatorToken : public TToken
{
public:
    TOperatorToken(int32_t index, TOperatorRoutine operation)
        : TToken(tkOperator), Index(index), Operation(operation)
    {
    }
    int32_t Index;
    TOperatorRoutine Operation;
};

class TFunctionToken : public TToken
{
public:
    TFunctionToken(int32_t index, TFunctionRoutine operation)
        : TToken(tkFunction), Index(index), Operation(operation)
    {
    }
    int32_t Index;
    TFunctionRoutine Operation;
    int32_t ArgCount = 0;
};

class TChannelToken : public TToken
{
public:
    explicit TChannelToken(int32_t channel) : TToken(tkChannel), Channel(channel) {}
    int32_t Channel;
};

// An instrument's tokens; the list owns them.
using TTokenList = std::vector<std::unique_ptr<TToken>>;
// A postfix list: references into a TTokenList, owning nothing.
using TProgram = std::vector<TToken*>;
// Channel numbers a formula reads, in order of appearance, repeats kept.
using TChannelNumbers = std::vector<int32_t>;

// ---------------------------------------------------------------------------
// Operator and function tables. Slots count from 1; a slot with Id 0 ends
// every scan. Slot 0 of each array is never used.

inline constexpr int TableSlots = 100;

struct TOperatorSlot
{
    int32_t Id = 0;
    TOperatorRoutine Operation = nullptr;
    std::string_view Name;
    int32_t Priority = 0;
    bool Binary = false;
};

struct TFunctionSlot
{
    int32_t Id = 0;
    TFunctionRoutine Operation = nullptr;
    std::string_view Name; // lower case
    bool VariableArity = false;
    int32_t MinArgs = 0; // the exact count unless VariableArity
    int32_t MaxArgs = 0; // with VariableArity; 0 means unbounded
};

// Operator slots the parser refers to by number.
inline constexpr int32_t OpBracketOpen = 3;
inline constexpr int32_t OpBracketClose = 4;
inline constexpr int32_t OpSeparator = 6;
inline constexpr int32_t OpMinus = 13;
inline constexpr int32_t OpMultiply = 14;

extern std::array<TOperatorSlot, TableSlots + 1> OperatorTable;
extern std::array<TFunctionSlot, TableSlots + 1> FunctionTable;

// Both are called at start-up, before any formula is tokenised. Only the
// first call fills the table; later calls change nothing, so a caller that
// cannot know whether start-up has run may call them again while other
// threads read the tables.
void InitOperators();
void InitFunctions();

// ---------------------------------------------------------------------------
// Diagnostic trace: progress and error texts of the formula stages. Off by
// default; a debug build or a test may install a sink. The sink is called on
// whichever thread runs the stage (receive threads for evaluation) and must
// be installed before those threads start.

using TTraceSink = void (*)(std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d);

namespace FormulaTraceDetail {
extern std::atomic<TTraceSink> Sink;
}

void SetTraceSink(TTraceSink sink);
// Cheap enough for the evaluation path: callers test it before they build
// trace texts.
inline bool TraceOn()
{
    return FormulaTraceDetail::Sink.load(std::memory_order_relaxed) != nullptr;
}
void Trace(std::string_view a, std::string_view b = {}, std::string_view c = {},
           std::string_view d = {});
// Writes the message, the source before `position` and the source from
// `position` on. Positions count from 1.
void ReportError(std::string_view source, std::string_view message, int position);

// ---------------------------------------------------------------------------

// Tokenises one formula at a time; one object may be reused, and its results
// describe the last Tokenise.
class TLexer
{
public:
    // Appends the tokens of `source` to `tokens` and the channel numbers it
    // reads to `channels`. Empties neither list; the caller does (FreeTokens).
    // Trailing characters up to code 32 are ignored.
    void Tokenise(std::string_view source, TTokenList& tokens, TChannelNumbers& channels);
    // Destroys the tokens, last first, and empties the list. A postfix list
    // that points into it must be emptied first.
    void FreeTokens(TTokenList& tokens) const;

    bool Ok() const { return Good; }
    // The source held only blanks and control characters; Ok() is false then.
    bool Empty() const { return Blank; }
    // Why the last Tokenise failed; empty after success. Not part of the
    // trace, so that a headless caller can name the fault.
    const std::string& ErrorMessage() const { return Message; }

private:
    void TokeniseSource();
    bool ReadNumber(size_t& pos);
    bool ReadChannel(size_t& pos);
    bool ReadString(size_t& pos);
    bool ReadOperator(size_t& pos);
    bool ReadFunction(size_t& pos);
    void Fail(std::string_view message, size_t pos, bool withFehler);

    // Valid during Tokenise only.
    std::string_view Source;
    TTokenList* Tokens = nullptr;
    TChannelNumbers* Channels = nullptr;

    bool Good = false;
    bool Blank = false;
    std::string Message;
};
