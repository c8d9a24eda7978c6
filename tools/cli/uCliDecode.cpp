// plexato-cli decode [--datagrams] [FILE]
#include "uCliCommands.h"

#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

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

// With --datagrams every input line is one datagram. A line may span any
// number of chunks, so its start is carried over; a line longer than the
// largest datagram (65535 bytes) is cut there, its first 65535 bytes being one
// datagram and the rest the start of the next, so memory stays bounded.
class TLineSplitter
{
public:
    static constexpr size_t MaxLine = 65535;

    explicit TLineSplitter(TFrameAssembler& assembler) : Assembler(assembler) {}

    void Feed(std::string_view bytes)
    {
        for (;;) {
            const size_t lf = bytes.find('\n');
            Take(bytes.substr(0, lf));
            if (lf == std::string_view::npos)
                return;
            EndLine();
            bytes.remove_prefix(lf + 1);
        }
    }
    // The last line, also without a line feed.
    void Finish()
    {
        if (!Line.empty())
            EndLine();
    }

private:
    // Part of a line, without a line feed.
    void Take(std::string_view part)
    {
        while (Line.size() + part.size() > MaxLine) {
            const size_t room = MaxLine - Line.size();
            Line.append(part.substr(0, room));
            part.remove_prefix(room);
            EndLine();
        }
        Line.append(part);
    }
    void EndLine()
    {
        Assembler.FeedDatagram(Line);
        Line.clear();
    }

    TFrameAssembler& Assembler;
    std::string Line;
};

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
    const bool standardInput = path.empty() || path == "-";
    const std::string name = standardInput ? "standard input" : path;
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return CliError(1, "decode: cannot read " + name + ": " + std::strerror(errno));

    // The input streams through in chunks: frames print as soon as they are
    // complete, and memory stays the same whatever the input's size.
    TFrameAssembler assembler(PrintFrame);
    TLineSplitter lines(assembler);
    std::vector<char> chunk(64 * 1024);
    int status = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status = CliError(1, "decode: cannot read " + name + ": " + std::strerror(errno));
            break;
        }
        if (n == 0) {
            if (datagrams)
                lines.Finish();
            break;
        }
        const std::string_view bytes(chunk.data(), size_t(n));
        if (datagrams)
            lines.Feed(bytes);
        else
            assembler.FeedStream(bytes);
        if (!FlushOutput()) {
            status = 1;
            break;
        }
    }
    if (!standardInput)
        ::close(fd);
    return status;
}
