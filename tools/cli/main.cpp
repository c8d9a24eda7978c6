// plexato-cli: decode frames, format numbers and more, without a display.
// Its output is plain, stable text meant for scripts and device developers.
#include "uCliCommands.h"

#include "plexato_version.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

// One entry of the dispatch table: Name is compared with the first argument, Usage is printed by
// PrintHelp, and Run receives the arguments that follow the command name and answers the process
// exit status.
struct TSubcommand
{
    const char* Name;
    const char* Usage;
    int (*Run)(const CliArgs&);
};

// PrintHelp lists the commands in this order, and RunCommand runs the first entry whose name
// matches exactly, so a name given twice would only ever reach its first entry.
const TSubcommand Subcommands[] = {
    {"decode",
     "decode [--datagrams] [FILE]\n"
     "      Cut frames out of raw bytes (FILE or standard input) and print one\n"
     "      tab-separated line per frame: the frame, then 'valid' with channel,\n"
     "      type, value and active/silent; 'console' with the console text; or\n"
     "      'rejected'. With --datagrams every input line is one datagram (cut\n"
     "      at 65535 bytes). Frames print as soon as they are complete.",
     RunDecode},
    {"format",
     "format [--comma | --decimals N [--fixed]] VALUE...\n"
     "      Print each VALUE in the general number format; with --comma with a\n"
     "      decimal comma; with --decimals the VALUE text cut or (--fixed) padded\n"
     "      to N decimals (N from 0 to 100). An unreadable VALUE prints 'invalid'\n"
     "      (exit status 1).",
     RunFormat},
    {"eval",
     "eval [--postfix] FORMULA [N=VALUE ...]\n"
     "      Set the value of each channel N, evaluate FORMULA against the channels\n"
     "      and print the result in the general number format; with --postfix\n"
     "      first print the postfix list. A FORMULA that does not tokenise or parse\n"
     "      prints 'invalid', a tab and the error; an empty one prints 'empty'\n"
     "      (exit status 2 for both).",
     RunEval},
    {"listen",
     "listen (--udp LOCAL_IP:PORT [--remote IP:PORT] | --serial DEVICE [--baud N])\n"
     "       [--duration S]\n"
     "      Open one port, connect and print one line per frame stored, as decode\n"
     "      prints valid frames; channel 0 text as 'console' lines. Ends after S\n"
     "      seconds, on Ctrl+C or SIGTERM, when the port fails (exit status 3) or\n"
     "      standard output fails (exit status 1), and then prints 'frames: N' on\n"
     "      standard error, with the number of lines an output that stopped\n"
     "      reading did not take (exit status 1 then). A port that does not open\n"
     "      gives exit status 1.\n"
     "      IPv6 addresses may be written [::1]:PORT. The UDP remote defaults to\n"
     "      127.0.0.2:15005.",
     RunListen},
    {"project",
     "project (check | roundtrip) FILE\n"
     "      Read the project FILE into the project as New leaves it (one empty\n"
     "      sheet, no port). check prints one line per set read: the set name, a\n"
     "      tab and the number of keys applied; roundtrip writes the project to\n"
     "      standard output as the program saves it. Sheets and instruments are\n"
     "      made by the same project model as in the desktop program, without a\n"
     "      display. A FILE that cannot be opened gives exit status 1.",
     RunProject},
    {"run",
     "run PROJECT [--duration S] [--status S] [--reconnect]\n"
     "      Load PROJECT as the desktop program does, connect its ports and run\n"
     "      everything that needs no screen: the channel table decodes, formulas\n"
     "      compute, file recorders write, in/out channels forward. Ends after S\n"
     "      seconds or on Ctrl+C or SIGTERM, recorders flushed and closed, and\n"
     "      prints the totals on standard error. With --status S one line every\n"
     "      S seconds on standard output:\n"
     "        T s; port K NAME: F frames/s, R rejected, B bytes; ...;\n"
     "        recorder K NAME: N rows, L lost; ...\n"
     "      (F over the last interval; R, B, N, L since the start; B counts the\n"
     "      bytes of the frames received). Exit status 0 only when every port\n"
     "      connected and stayed up and no recorder failed or lost a row; 1\n"
     "      otherwise, with the reason on standard error (a serial device that\n"
     "      is absent: 'cannot open serial device ...'). With --reconnect (or the\n"
     "      project's reconnect setting) a serial device that goes away while\n"
     "      connected is waited for and reopened when it returns, under its name\n"
     "      or its /dev/serial/by-id/ name; the status line then says 'waiting\n"
     "      for device' for its port. Without it the run ends with status 1.",
     RunRun},
    {"capture",
     "capture --out FILE (--udp LOCAL_IP:PORT | --serial DEVICE [--baud N])...\n"
     "        [--duration S]\n"
     "      Record the raw bytes that each port receives, with microsecond time\n"
     "      stamps, into the capture FILE (docs/capture-format.md), for\n"
     "      plexato-sim --replay. Ends after S seconds or on Ctrl+C or SIGTERM\n"
     "      and prints 'records: N, bytes: M' on standard error. A port that\n"
     "      does not open or a FILE that cannot be written gives exit status 1,\n"
     "      a serial device that fails while capturing exit status 3.",
     RunCapture},
};

// Writes to standard output, like the rest of the tool's normal output, so FlushOutput in main
// also catches a help text that could not be written.
void PrintHelp()
{
    std::printf("%s-cli %s: the headless tool of %s.\n\n", "plexato", PLEXATO_VERSION,
                PLEXATO_NAME);
    std::printf("Usage: plexato-cli COMMAND [ARGS...]\n\nCommands:\n");
    // Only the first line of each usage text gets the two-space indent here; its continuation
    // lines carry their own six-space indent inside the string.
    for (const TSubcommand& s : Subcommands)
        std::printf("  %s\n\n", s.Usage);
    // These two options are handled in RunCommand before the table is searched, which is why they
    // have no entry of their own.
    std::printf("  --help, --version\n\n"
                "Exit status: 0 on success, 1 when an input is unreadable or standard output\n"
                "cannot be written, 2 on a usage error, 3 when the port of listen or capture\n"
                "failed.\n");
}

} // namespace

namespace {

int RunCommand(int argc, char** argv)
{
    // With no command at all the help still prints, but it counts as a usage error and answers 2;
    // an explicit --help or -h answers 0. "--help" is only recognised as the first argument; after
    // a command name it goes to that command.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        // For example, "plexato-cli" alone has argc 1 and answers 2, while "plexato-cli -h" has
        // argc 2 and answers 0.
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("plexato-cli %s\n", PLEXATO_VERSION);
        return 0;
    }
    // The program name and the command name are dropped: "plexato-cli format --comma 1.5" hands
    // {"--comma", "1.5"} to RunFormat.
    const CliArgs args(argv + 2, argv + argc);
    // The comparison is exact and case-sensitive, so "Decode" or "dec" falls through to the
    // unknown-command error.
    for (const TSubcommand& s : Subcommands)
        if (std::strcmp(argv[1], s.Name) == 0)
            return s.Run(args);
    // A mistyped command is a usage error (status 2), the same status the commands use for bad
    // options.
    return CliError(2, std::string("unknown command '") + argv[1] + "' (see --help)");
}

} // namespace

// The exit status is the command's own status, raised to at least 1 when standard output could not
// be fully written.
int main(int argc, char** argv)
{
    // A reader that went away is a write error like any other (EPIPE): the
    // command ends with a message and status 1 instead of dying silently.
    std::signal(SIGPIPE, SIG_IGN);
    // Every command, help and version included, goes through RunCommand, so the final flush below
    // covers all of their output.
    const int status = RunCommand(argc, argv);
    // Output that did not arrive is a failure, even when the command itself
    // went well; a worse status of the command stays.
    if (!FlushOutput())
        return std::max(status, 1);
    // Reached only when the final flush succeeded, so output that was fully delivered leaves the
    // command's status untouched.
    return status;
}
