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

// Reads a whole file, or standard input for "-" or an empty name, as bytes.
bool ReadAllBytes(const std::string& path, std::string& bytes);

// Prints "plexato-cli: message" on standard error and answers `status`.
int CliError(int status, const std::string& message);
