// plexato-cli format [--comma | --decimals N [--fixed]] VALUE...
#include "uCliCommands.h"

#include "protocol/uConvert.h"

namespace {

// Far beyond the 17 significant digits of a double, and small enough that
// --fixed pads no more than a line's worth.
constexpr int MaxDecimals = 100;

} // namespace

int RunFormat(const CliArgs& args)
{
    bool comma = false;
    bool fixed = false;
    // -1 stands for "no --decimals given"; the later checks and the choice of output rest on it.
    int decimals = -1;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--comma") {
            comma = true;
        } else if (a == "--fixed") {
            fixed = true;
        } else if (a == "--decimals") {
            // The count is the following argument, 0 to MaxDecimals; the ++i below skips it, so
            // "--decimals 3 1.5" formats 1.5.
            if (i + 1 >= args.size() || !ParseIntText(args[i + 1], decimals) || decimals < 0 ||
                decimals > MaxDecimals)
                return CliError(2, "format: --decimals needs a number from 0 to " +
                                       std::to_string(MaxDecimals));
            ++i;
        } else if (a.starts_with("--")) {
            return CliError(2, "format: unknown option " + a);
        } else {
            break;
        }
    }
    // Allowed: --comma alone, --decimals alone, or --decimals with --fixed.
    if (comma && (decimals >= 0 || fixed))
        return CliError(2, "format: --comma cannot be combined with --decimals or --fixed");
    if (fixed && decimals < 0)
        return CliError(2, "format: --fixed needs --decimals");
    if (i >= args.size())
        return CliError(2, "format: no VALUE given");

    // An unreadable value prints "invalid" and sets status 1, yet every later value is still
    // formatted, one line each.
    int status = 0;
    for (; i < args.size(); ++i) {
        double value = 0.0;
        if (!ParseFloatText(args[i], value)) {
            std::puts("invalid");
            status = 1;
            continue;
        }
        std::string text;
        // FormatDecimals works on the argument text as written; the parsed value only confirms
        // that it is a number.
        if (decimals >= 0)
            text = FormatDecimals(args[i], decimals, fixed);
        else if (comma)
            text = FloatToTextComma(value);
        else
            TryFloatToText(value, text);
        std::puts(text.c_str());
    }
    return status;
}
