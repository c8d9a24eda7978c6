/*
 * Holds the two shared tables and the trace sink, fills the tables once from constant rows, and
 * tokenises a formula. Tokenise points the lexer's members at the caller's text and lists for the
 * length of one call, and TokeniseSource walks the text from left to right. Each token is classed
 * by its first character: a digit starts a number, '#' a channel and a quote a string; anything
 * else is tried against the operator table, then the function table. Each reader either moves the
 * position past its token or sets the message and returns false, which ends the run with Ok()
 * false. InitOperators and InitFunctions must run first: in an empty table slot 1 has Id 0 and
 * ends every scan, so every operator and function would be unclassifiable.
 */
#include "ULexer.h"

#include "UInterpreter.h"
#include "protocol/uConvert.h"

#include <atomic>
#include <mutex>

// One more element than TableSlots, so that slots 1 to TableSlots are all valid indexes while slot
// 0 stays unused.
std::array<TOperatorSlot, TableSlots + 1> OperatorTable;
std::array<TFunctionSlot, TableSlots + 1> FunctionTable;

namespace FormulaTraceDetail {
// Atomic, so that Trace on a receive thread may read the pointer while SetTraceSink stores it.
std::atomic<TTraceSink> Sink{nullptr};
}

namespace {

// Row n becomes slot n, which ties the row order to the parser's constants: "(" is slot 3
// (OpBracketOpen), ";" slot 6 (OpSeparator) and "-" slot 13 (OpMinus). Rows without a routine are
// handled by the parser alone.
struct TOperatorRow
{
    std::string_view Name;
    int32_t Priority;
    bool Binary;
    TOperatorRoutine Operation;
};

// The slot order matters: the first matching slot wins, so every
// two-character operator precedes the one-character operator it begins with.
constexpr TOperatorRow OperatorRows[] = {
    {"==", 6, true, TInterpreter::OpEqual},
    {"=", 4, false, nullptr},
    {"(", 3, false, nullptr},
    {")", 3, false, nullptr},
    {",", 3, false, nullptr},
    {";", 3, false, nullptr},
    {"/=", 6, true, TInterpreter::OpNotEqual},
    {"<=", 6, true, TInterpreter::OpLessEqual},
    {"<", 6, true, TInterpreter::OpLess},
    {">=", 6, true, TInterpreter::OpGreaterEqual},
    {">", 6, true, TInterpreter::OpGreater},
    {"+", 8, true, TInterpreter::OpAdd},
    {"-", 8, true, TInterpreter::OpSubtract},
    {"*", 9, true, TInterpreter::OpMultiply},
    {"/", 9, true, TInterpreter::OpDivide},
    {"^", 10, true, TInterpreter::OpPower},
};

// With VariableArity, MaxArgs 0 means no upper bound, so "min" takes one argument or more and "if"
// two or three; the other rows take exactly MinArgs.
struct TFunctionRow
{
    std::string_view Name;
    bool VariableArity;
    int32_t MinArgs;
    int32_t MaxArgs;
    TFunctionRoutine Operation;
};

// ReadFunction also takes the first slot whose name begins the remaining text, so a name that
// begins another name would have to come after it; none of these rows begins another.
constexpr TFunctionRow FunctionRows[] = {
    {"min", true, 1, 0, TInterpreter::FnMin},
    {"max", true, 1, 0, TInterpreter::FnMax},
    {"pi", false, 0, 0, TInterpreter::FnPi},
    {"sheet", false, 1, 0, TInterpreter::FnSheet},
    {"if", true, 2, 3, TInterpreter::FnIf},
    {"sin", false, 1, 0, TInterpreter::FnSin},
    {"cos", false, 1, 0, TInterpreter::FnCos},
    {"tan", false, 1, 0, TInterpreter::FnTan},
    {"arcsin", false, 1, 0, TInterpreter::FnArcSin},
    {"arccos", false, 1, 0, TInterpreter::FnArcCos},
    {"arctan", false, 1, 0, TInterpreter::FnArcTan},
    {"deg", false, 1, 0, TInterpreter::FnDeg},
    {"rad", false, 1, 0, TInterpreter::FnRad},
    {"sqrt", false, 1, 0, TInterpreter::FnSqrt},
    {"nroot", false, 2, 0, TInterpreter::FnNRoot},
    {"eule", false, 0, 0, TInterpreter::FnEule},
    {"log", false, 1, 0, TInterpreter::FnLog},
    {"ln", false, 1, 0, TInterpreter::FnLn},
    {"abs", false, 1, 0, TInterpreter::FnAbs},
};

// Checked when the program is built, so no user ever meets a table that is
// too small; at least one slot must stay empty to end the scans.
static_assert(std::size(OperatorRows) < TableSlots);
static_assert(std::size(FunctionRows) < TableSlots, "Internal Error: Functions-Array too small");

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNumberChar(char c)
{
    // Both '.' and ',' count as decimal separators, so "1,5" is read as the real 1.5.
    return IsDigit(c) || c == '.' || c == ',';
}

bool IsBlank(char c)
{
    // Only space and tab are skipped between tokens; any other control character is unclassifiable
    // unless it is trailing.
    return c == ' ' || c == '\t';
}

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

char Lower(char c)
{
    // Lowers ASCII letters only, whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The list owns the new token; the returned reference stays valid because the vector moves only
// the pointers.
template <class T, class... Args> T& Append(TTokenList& list, Args&&... args)
{
    auto token = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *token;
    list.push_back(std::move(token));
    return ref;
}

} // namespace

void InitOperators()
{
    // Receive threads may already be reading the table when a later caller
    // asks again; rewriting it then would race with them.
    static std::once_flag filled;
    std::call_once(filled, [] {
        // Every slot first gets Id 0, so the slot after the last row ends the scans.
        OperatorTable.fill(TOperatorSlot{});
        int32_t slot = 1;
        for (const TOperatorRow& row : OperatorRows) {
            // Id equals the slot number and is never 0 for a filled row.
            OperatorTable[slot] = {slot, row.Operation, row.Name, row.Priority, row.Binary};
            ++slot;
        }
    });
}

void InitFunctions()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        FunctionTable.fill(TFunctionSlot{});
        int32_t slot = 1;
        for (const TFunctionRow& row : FunctionRows) {
            FunctionTable[slot] = {slot,        row.Operation, row.Name, row.VariableArity,
                                   row.MinArgs, row.MaxArgs};
            ++slot;
        }
    });
}

void SetTraceSink(TTraceSink sink)
{
    // The release store pairs with the acquire load in Trace, so whatever the sink relies on, if
    // set up before it was installed, is visible on the thread that calls it.
    FormulaTraceDetail::Sink.store(sink, std::memory_order_release);
}

void Trace(std::string_view a, std::string_view b, std::string_view c, std::string_view d)
{
    // Loaded once into a local, so that a concurrent SetTraceSink(nullptr) cannot clear the
    // pointer between the test and the call.
    if (const TTraceSink sink = FormulaTraceDetail::Sink.load(std::memory_order_acquire))
        sink(a, b, c, d);
}

void ReportError(std::string_view source, std::string_view message, int position)
{
    if (!TraceOn())
        return;
    // The split point is position - 1, kept between 0 and the length. For "1 + x" and position 5,
    // cut is 4: "1 + " and "x". Fail passes pos + 1, so it cuts exactly at pos.
    const size_t cut = position < 1 ? 0 : std::min(source.size(), size_t(position - 1));
    Trace(message, source.substr(0, cut), source.substr(cut), "");
}

// ---------------------------------------------------------------------------

void TLexer::FreeTokens(TTokenList& tokens) const
{
    while (!tokens.empty())
        tokens.pop_back();
}

void TLexer::Fail(std::string_view message, size_t pos, bool withFehler)
{
    if (withFehler)
        Trace("Fehler");
    Message = message;
    ReportError(Source, message, static_cast<int>(pos) + 1);
}

void TLexer::Tokenise(std::string_view source, TTokenList& tokens, TChannelNumbers& channels)
{
    Trace("## Tokenise ", source);
    // Results are reset first, so a blank or failed run reports no message left over from an
    // earlier one.
    Good = false;
    Blank = false;
    Message.clear();
    // Only trailing characters are trimmed; leading blanks are left for the scan loop.
    while (!source.empty() && static_cast<unsigned char>(source.back()) <= 32)
        source.remove_suffix(1);
    // Nothing is appended to either list in this case.
    if (source.empty()) {
        Blank = true;
        return;
    }
    Source = source;
    Tokens = &tokens;
    Channels = &channels;
    TokeniseSource();
    // The caller's text and lists may go away after this call.
    Source = {};
    Tokens = nullptr;
    Channels = nullptr;
}

void TLexer::TokeniseSource()
{

    // `pos` is the index just past the previous token.
    size_t pos = 0;
    // Tokens read before a failure stay in the list; the caller frees them.
    for (;;) {
        while (pos < Source.size() && IsBlank(Source[pos]))
            ++pos;
        if (pos >= Source.size()) {
            Trace("## End Tokenise");
            Good = true;
            return;
        }
        const char c = Source[pos];
        bool read;
        if (IsDigit(c))
            read = ReadNumber(pos);
        else if (c == '#')
            read = ReadChannel(pos);
        else if (IsQuote(c))
            read = ReadString(pos);
        else if (ReadOperator(pos) || ReadFunction(pos))
            read = true;
        else {
            Fail("Lexer: Unclassifiable statement, ", pos, true);
            read = false;
        }
        if (!read)
            return;
    }
}

bool TLexer::ReadNumber(size_t& pos)
{
    // For "12.5+" starting at 0, end is 4 and firstSep is 2; for "12+", both are 2, which marks a
    // plain integer.
    size_t end = pos;      // first character that is no number character
    size_t firstSep = pos; // first character that is no digit
    while (end < Source.size() && IsNumberChar(Source[end]))
        ++end;
    while (firstSep < Source.size() && IsDigit(Source[firstSep]))
        ++firstSep;
    const std::string_view run = Source.substr(pos, end - pos);

    if (end == firstSep) {
        Trace("Integer ");
        int32_t value = 0;
        // Unlike Fail, this only sets Message and writes no error trace.
        if (!ParseIntText(run, value)) {
            Message = "Lexer: Number out of range";
            return false;
        }
        Append<TIntToken>(*Tokens, value);
    } else {
        Trace("Float ");
        std::string text(run);
        // The first separator is replaced with '.', so "3,25" is parsed as "3.25".
        text[firstSep - pos] = '.';
        double value = 0.0;
        // ParseFloatText accepts exactly one separator, so 1.2.3 fails here.
        if (!ParseFloatText(text, value)) {
            Message = "Lexer: Invalid number";
            return false;
        }
        Append<TRealToken>(*Tokens, value);
    }
    pos = end;
    return true;
}

bool TLexer::ReadChannel(size_t& pos)
{
    const size_t first = pos + 1;
    // A '#' must be followed directly by a digit.
    if (first >= Source.size() || !IsDigit(Source[first])) {
        Fail("Lexer: Unclassifiable statement, Incomplete Source identifier, ", pos, true);
        return false;
    }
    size_t end = first;
    int32_t channel = 0;
    // Every digit is consumed even after the value reaches 1000, so the position still moves past
    // the whole number. "#1234" runs 1, 12, 123, 1234 and then fails below; "#0007" gives 7.
    while (end < Source.size() && IsDigit(Source[end])) {
        // Saturates instead of overflowing; leading zeros are fine.
        if (channel < 1000)
            channel = channel * 10 + (Source[end] - '0');
        ++end;
    }
    Trace("Channel ");
    if (channel >= 1000) {
        Fail("Lexer: Highest allowed Channel number #999", pos, true);
        return false;
    }
    Append<TChannelToken>(*Tokens, channel);
    // Recorded for the caller as well, in order of appearance, repeats kept.
    Channels->push_back(channel);
    pos = end;
    return true;
}

bool TLexer::ReadString(size_t& pos)
{
    std::string text;
    size_t scan = pos;
    for (;;) {
        const size_t quote = Source.find_first_of("'\"", scan + 1);
        if (quote == std::string_view::npos) {
            Fail("Lexer: Character string started but not ended, ", pos, false);
            return false;
        }
        // A quote just after '/' is kept as text: the '/' is dropped, the quote is appended and
        // the search goes on, so 'it/'s' gives it's. The index quote - 1 is never before the
        // opening quote.
        if (Source[quote - 1] == '/') {
            text.append(Source.substr(scan + 1, quote - 1 - (scan + 1)));
            text += Source[quote];
            scan = quote;
            continue;
        }
        text.append(Source.substr(scan + 1, quote - (scan + 1)));
        Trace("String ");
        Append<TStringToken>(*Tokens, std::move(text));
        pos = quote + 1;
        return true;
    }
}

bool TLexer::ReadOperator(size_t& pos)
{
    const std::string_view rest = Source.substr(pos);
    // The token stores the slot number, which the parser compares with constants such as
    // OpBracketOpen, together with the routine, which is null for the parser-only rows.
    for (int slot = 1; slot <= TableSlots && OperatorTable[slot].Id != 0; ++slot) {
        const TOperatorSlot& op = OperatorTable[slot];
        if (rest.starts_with(op.Name)) {
            Trace("Operator ");
            Append<TOperatorToken>(*Tokens, slot, op.Operation);
            pos += op.Name.size();
            return true;
        }
    }
    return false;
}

bool TLexer::ReadFunction(size_t& pos)
{
    const std::string_view rest = Source.substr(pos);
    // Input letters are lowered before the comparison, so "SIN" and "Sin" both match "sin". No
    // word boundary is needed after the name: in "sinx", "sin" is read and then "x" fails as
    // unclassifiable.
    for (int slot = 1; slot <= TableSlots && FunctionTable[slot].Id != 0; ++slot) {
        const TFunctionSlot& fn = FunctionTable[slot];
        // Names longer than the rest of the text are skipped, which keeps rest[i] in range.
        if (fn.Name.size() > rest.size())
            continue;
        bool match = true;
        for (size_t i = 0; i < fn.Name.size() && match; ++i)
            match = Lower(rest[i]) == fn.Name[i];
        if (match) {
            Trace("Function ");
            Append<TFunctionToken>(*Tokens, slot, fn.Operation);
            pos += fn.Name.size();
            return true;
        }
    }
    return false;
}
