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

class TParser
{
public:
    TParser() = delete;

    // Inputs: the tokens of one successful Tokenise and an empty postfix
    // list. A leading minus rewrites the token list (it inserts a -1 token),
    // so a token list is parsed once after each Tokenise.
    static TTokenList* Tokens;
    static TProgram* Output;
    static int32_t Position;
    // Result: true until the first error.
    static bool Ok;
    // The first error of the last Parse; empty after success.
    static std::string ErrorMessage;

    // Brackets and function calls nested deeper than this are rejected, so
    // that no text, however long, can exhaust the thread's stack. A formula
    // of an instrument (at most 255 characters) never gets near it.
    static constexpr int MaxNesting = 1000;

    static void Parse();

private:
    static TToken* Current();
    static void Error(std::string_view message);
    static bool IsOperator(const TToken* token, int32_t slot);
    static void Expression();
    static void Operator();
    static void Operand();
    static void Bracket();
    static void FunctionCall();
    static void UnaryMinus();

    static int Depth;
};

// Text of one postfix entry: integers and reals in the general number
// format, channels as #n, operators by name, functions as name[count].
std::string TokenText(const TToken& token);
