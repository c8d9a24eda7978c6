#pragma once

// Small helpers shared by the formula tests: one formula with its own lists,
// driven through the stages as the instrument base drives them, and a trace
// recorder.

#include "formula/UInterpreter.h"
#include "formula/UParser.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

namespace FormulaTest {

inline void InitTables()
{
    InitOperators();
    InitFunctions();
}

// One formula and the lists an instrument would own for it, driven through
// the stage objects one at a time so that each stage can be examined.
struct TStages
{
    TTokenList Tokens;
    TChannelNumbers Channels;
    TProgram Program;
    bool LexOk = false;
    bool Empty = false;
    bool ParseOk = false;
    std::string Error; // of the failing stage
    // Of the last Evaluate: values left on the stack, and whether it overflowed.
    int32_t StackLeft = -1;
    bool Overflowed = false;

    bool Tokenise(const std::string& text)
    {
        TLexer lexer;
        lexer.Tokenise(text, Tokens, Channels);
        LexOk = lexer.Ok();
        Empty = lexer.Empty();
        Error = lexer.ErrorMessage();
        return LexOk;
    }

    // Tokenise, then parse when that succeeded.
    bool Compile(const std::string& text)
    {
        if (!Tokenise(text))
            return false;
        TParser parser;
        parser.Parse(Tokens, Program);
        ParseOk = parser.Ok();
        Error = parser.ErrorMessage();
        return ParseOk;
    }

    // With a stack just as deep as the postfix list needs.
    double Evaluate(const TTerminal* terminal)
    {
        TInterpreter interpreter(terminal, TInterpreter::StackDepth(Program));
        interpreter.Interpret(Program);
        StackLeft = interpreter.Stack().Count();
        Overflowed = interpreter.Stack().Overflowed();
        return interpreter.Result();
    }

    QString Postfix() const { return PostfixText(Program); }

    static QString PostfixText(const TProgram& program)
    {
        QStringList parts;
        for (const TToken* t : program)
            parts << QString::fromStdString(TokenText(*t));
        return parts.join(' ');
    }
};

// Records every trace call while it lives; one recorder at a time.
class TTraceRecorder
{
public:
    using TLine = std::array<std::string, 4>;

    TTraceRecorder()
    {
        Lines().clear();
        SetTraceSink(&Record);
    }
    ~TTraceRecorder() { SetTraceSink(nullptr); }
    TTraceRecorder(const TTraceRecorder&) = delete;
    TTraceRecorder& operator=(const TTraceRecorder&) = delete;

    static std::vector<TLine>& Lines()
    {
        static std::vector<TLine> lines;
        return lines;
    }

    // How many trace calls began with `first`.
    static int Count(const std::string& first)
    {
        int n = 0;
        for (const TLine& l : Lines())
            n += l[0] == first ? 1 : 0;
        return n;
    }

private:
    static void Record(std::string_view a, std::string_view b, std::string_view c,
                       std::string_view d)
    {
        Lines().push_back({std::string(a), std::string(b), std::string(c), std::string(d)});
    }
};

} // namespace FormulaTest
