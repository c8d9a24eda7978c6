#include "uFormula.h"

#include "UInterpreter.h"

#include <limits>

TFormula::TFormula() = default;

TFormula::~TFormula() = default;

void TFormula::Clear()
{
    // The postfix list points into the tokens, so it goes first.
    Postfix.clear();
    TLexer().FreeTokens(Tokens);
    ChannelList.clear();
    Message.clear();
    LexedTokens = 0;
    Depth = 0;
    Good = false;
    Blank = true;
}

void TFormula::Compile(std::string_view source, bool parse)
{
    Clear();
    // Harmless after start-up has filled the tables; a formula compiled
    // before it (a tool, a test) still finds its operators.
    InitOperators();
    InitFunctions();

    TLexer lexer;
    lexer.Tokenise(source, Tokens, ChannelList);
    Good = lexer.Ok();
    Blank = lexer.Empty();
    Message = lexer.ErrorMessage();
    // A leading minus makes the parser insert a token; count before it does.
    LexedTokens = Tokens.size();
    if (!Good || !parse)
        return;

    TParser parser;
    parser.Parse(Tokens, Postfix);
    Good = parser.Ok();
    Message = parser.ErrorMessage();
    if (Good)
        Depth = TInterpreter::StackDepth(Postfix);
    else
        // Nothing may evaluate a half-built list.
        Postfix.clear();
}

bool TFormula::Ok() const
{
    return Good;
}

bool TFormula::Empty() const
{
    return Blank;
}

const std::string& TFormula::Error() const
{
    return Message;
}

const TChannelNumbers& TFormula::Channels() const
{
    return ChannelList;
}

size_t TFormula::TokenCount() const
{
    return LexedTokens;
}

const TProgram& TFormula::Program() const
{
    return Postfix;
}

double TFormula::Evaluate(const TTerminal* terminal) const
{
    if (!Good || Postfix.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // A stack of its own, sized for this list, so no evaluation can overflow
    // it and concurrent evaluations share nothing.
    TInterpreter interpreter(terminal, Depth);
    interpreter.Interpret(Postfix);
    return interpreter.Result();
}
