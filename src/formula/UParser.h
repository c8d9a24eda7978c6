#pragma once

// Formula parser: checks a token list and writes it in postfix order for the
// stack interpreter. Recursive descent with operator-priority climbing; the
// priorities, the binary flag and the arities come from the shared tables.
//
// Operators of equal priority group from the left, "^" included, so 2^3^2 is
// (2^3)^2. A minus is a sign only at the start of an expression (formula
// start, after "(", at the start of a function argument); it negates just
// the operand after it: -2^2 is 4. Parsing ends with the outermost
// expression, so tokens after a ")" or ";" on the outermost level are left
// alone: 1;2 and 1)+5 are valid and evaluate to 1.

#include "ULexer.h"

// Parses one token list at a time; one object may be reused, and its results
// describe the last Parse.
class TParser
{
public:
    // Brackets and function calls nested deeper than this are rejected, so
    // that no text, however long, can exhaust the thread's stack. A formula
    // of an instrument (at most 255 characters) never gets near it.
    static constexpr int MaxNesting = 1000;

    // Appends the postfix form of `tokens` (the tokens of one successful
    // Tokenise) to `output`, an empty list that ends up pointing into
    // `tokens`. A leading minus rewrites the token list (it inserts a -1
    // token), so a token list is parsed once after each Tokenise.
    void Parse(TTokenList& tokens, TProgram& output);

    // True until the first error.
    bool Ok() const { return Good; }
    // The first error of the last Parse; empty after success.
    const std::string& ErrorMessage() const { return Message; }

private:
    TToken* Current();
    TToken* At(int32_t position) const;
    void Error(std::string_view message);
    void Expression();
    void Operator();
    void Operand();
    void Bracket();
    void FunctionCall();
    void UnaryMinus();
    void PlaceSigns();

    // Valid during Parse only.
    TTokenList* Tokens = nullptr;
    TProgram* Output = nullptr;
    int32_t Position = 0;
    int Depth = 0;
    // The -1 of each leading minus, with the position of its minus.
    struct TSign
    {
        int32_t Position;
        std::unique_ptr<TToken> Token;
    };
    std::vector<TSign> Signs;

    bool Good = false;
    std::string Message;
};

// Text of one postfix entry: integers and reals in the general number
// format, channels as #n, operators by name, functions as name[count].
std::string TokenText(const TToken& token);
