// plexato-cli eval [--postfix] FORMULA [N=VALUE ...]
#include "uCliCommands.h"

#include "formula/uFormula.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <memory>

namespace {

// "N=VALUE": a channel number 0..999 and a number in the wire syntax.
bool ParseAssignment(const std::string& text, int32_t& channel, double& value)
{
    // The first '=' splits the text: "3=1.5" gives channel text "3" and value text "1.5", and the
    // channel must lie below ChannelCount before the value is parsed at all.
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    return ParseIntText(std::string_view(text).substr(0, eq), channel) && channel >= 0 &&
           channel < ChannelCount && ParseFloatText(std::string_view(text).substr(eq + 1), value);
}

int Invalid(const std::string& message)
{
    std::printf("invalid\t%s\n", message.c_str());
    // Status 2, as for a usage error, but the message goes to standard output after the word
    // "invalid".
    return 2;
}

} // namespace

int RunEval(const CliArgs& args)
{
    bool postfix = false;
    size_t i = 0;
    // Options count only before the formula; "--" is skipped and ends them, so a formula that
    // itself begins with "--" can still be given.
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--postfix")
            postfix = true;
        else if (a.starts_with("--"))
            return CliError(2, "eval: unknown option " + a);
        else
            break;
    }
    if (i >= args.size())
        return CliError(2, "eval: no FORMULA given");
    const std::string formula = args[i++];

    // The table is large; keep it off the stack.
    auto terminal = std::make_unique<TTerminal>();
    for (; i < args.size(); ++i) {
        int32_t channel = 0;
        double value = 0.0;
        if (!ParseAssignment(args[i], channel, value))
            return CliError(2, "eval: '" + args[i] + "' is no N=VALUE with N from 0 to 999");
        // Assignments are applied in order, so "2=1 2=5" leaves 5 in channel 2.
        terminal->Kanal(channel).Value.store(value);
    }

    // Both tables are filled before Compile, the first call here that reads them.
    InitOperators();
    InitFunctions();

    TFormula compiled;
    compiled.Compile(formula, true);
    // Empty is tested before Ok, so an empty formula prints "empty" with status 2 rather than an
    // error text.
    if (compiled.Empty()) {
        std::puts("empty");
        return 2;
    }
    if (!compiled.Ok())
        return Invalid(compiled.Error());

    if (postfix) {
        std::string line;
        // Tokens are joined by single spaces on one line, printed before the value the formula
        // evaluates to.
        for (const TToken* token : compiled.Program()) {
            if (!line.empty())
                line += ' ';
            line += TokenText(*token);
        }
        std::puts(line.c_str());
    }
    std::puts(FloatToText(compiled.Evaluate(terminal.get())).c_str());
    return 0;
}
