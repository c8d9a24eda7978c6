// plexato-cli decode [--datagrams] [FILE]
#include "uCliCommands.h"

#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

namespace {

void PrintFrame(std::string_view frame, bool isActive)
{
    const TFrameCheck check = CheckFrame(frame, nullptr);
    std::string line = EscapeText(frame);
    switch (check.Kind) {
    case TFrameKind::Rejected:
        line += "\trejected";
        break;
    case TFrameKind::Console:
        line += "\tconsole\t";
        line += EscapeText(check.Value);
        break;
    case TFrameKind::Number:
    case TFrameKind::String:
        line += "\tvalid\t";
        line += std::to_string(check.Channel);
        line += '\t';
        line += check.Type;
        line += '\t';
        line +=
            check.Kind == TFrameKind::Number ? FloatToText(check.Number) : EscapeText(check.Value);
        line += isActive ? "\tactive" : "\tsilent";
        break;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int RunDecode(const CliArgs& args)
{
    bool datagrams = false;
    std::string path;
    bool havePath = false;
    for (const std::string& a : args) {
        if (a == "--datagrams") {
            datagrams = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return CliError(2, "decode: unknown option " + a);
        } else if (havePath) {
            return CliError(2, "decode: more than one input file");
        } else {
            path = a;
            havePath = true;
        }
    }
    std::string bytes;
    if (!ReadAllBytes(path, bytes))
        return CliError(1, "decode: cannot read " + (path.empty() ? "standard input" : path));

    TFrameAssembler assembler(PrintFrame);
    if (!datagrams) {
        assembler.FeedStream(bytes);
        return 0;
    }
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        assembler.FeedDatagram(rest.substr(0, lf));
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
    return 0;
}
