#pragma once

// Shared pieces of plexato-cli. Every subcommand gets its own arguments (the
// subcommand name removed) and answers the process exit status.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using CliArgs = std::vector<std::string>;

int RunDecode(const CliArgs& args);
int RunFormat(const CliArgs& args);
int RunEval(const CliArgs& args);
int RunListen(const CliArgs& args);
int RunProject(const CliArgs& args);

// Frame and string texts print with \\, \r, \n, \t and \xHH for a backslash
// and for bytes below 32, so that one frame is always one output line.
std::string EscapeText(std::string_view text);

// Flushes standard output. A write that failed, now or earlier, is reported
// once ("cannot write to standard output") and answers false.
bool FlushOutput();
// Reports a failed write to standard output with its errno; only the first
// report of a run prints. Any thread.
void ReportWriteError(int error);

// Prints "plexato-cli: message" on standard error and answers `status`.
int CliError(int status, const std::string& message);
