#pragma once

// A formula as an instrument holds it: its tokens, the channels it reads and
// its postfix list, compiled once and evaluated for every value received.

#include "UParser.h"

#include <string>
#include <string_view>

class TTerminal;

// A formula compiled once (tokenised and parsed) that evaluates against a
// channel table. Compile on the user-interface thread; Evaluate may be called
// from any thread, concurrently with other Evaluate calls on the same object
// (it keeps no state between calls), but not concurrently with Compile/Clear.
class TFormula
{
public:
    TFormula();
    ~TFormula();
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    // Tokenises `source`; with `parse` also parses it into the postfix list.
    // Ok() is the tokeniser's result and then, when parsing, the parser's.
    void Compile(std::string_view source, bool parse);
    // Forgets tokens, postfix list and channels (Ok() false, Empty() true).
    void Clear();
    bool Ok() const;
    bool Empty() const;               // the source was empty (only blanks)
    const std::string& Error() const; // why it failed; empty when Ok()
    // Channels the formula reads, in order of appearance, repeats kept.
    const TChannelNumbers& Channels() const;
    // Tokens as the tokeniser produced them (before the parser's inserted
    // -1 token for a leading minus): "#3" gives 1.
    size_t TokenCount() const;
    // The postfix list, for printing (TokenText of each entry).
    const TProgram& Program() const;
    // Evaluates the postfix list; channels read 0 without a table; NaN when
    // not Ok(), and also when compiled without parsing (there is no postfix
    // list then).
    double Evaluate(const TTerminal* terminal) const;

private:
    TTokenList Tokens;
    TChannelNumbers ChannelList;
    TProgram Postfix;
    std::string Message;
    size_t LexedTokens = 0;
    // Stack room the postfix list needs, found once when it is parsed.
    int32_t Depth = 0;
    bool Good = false;
    bool Blank = true;
};
