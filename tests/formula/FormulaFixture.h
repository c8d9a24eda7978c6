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

// One formula and the lists an instrument would own for it.
struct TFormula
{
    TTokenList Tokens;
    TChannelNumbers Channels;
    TProgram Program;
    bool LexOk = false;
    bool Empty = false;
    bool ParseOk = false;
    std::string Error; // of the failing stage

    bool Tokenise(const std::string& text)
    {
        TLexer::Source = text;
        TLexer::Tokens = &Tokens;
        TLexer::Channels = &Channels;
        TLexer::Tokenise();
        LexOk = TLexer::Ok;
        Empty = TLexer::Empty;
        Error = TLexer::ErrorMessage;
        return LexOk;
    }

    // Tokenise, then parse when that succeeded.
    bool Compile(const std::string& text)
    {
        if (!Tokenise(text))
            return false;
        TParser::Tokens = &Tokens;
        TParser::Output = &Program;
        TParser::Parse();
        ParseOk = TParser::Ok;
        Error = TParser::ErrorMessage;
        return ParseOk;
    }

    double Evaluate() const
    {
        TInterpreter::Program = &Program;
        TInterpreter::Interpret();
        TInterpreter::Program = nullptr;
        return TInterpreter::Result;
    }

    QString Postfix() const
    {
        QStringList parts;
        for (const TToken* t : Program)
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
