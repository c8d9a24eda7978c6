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
int RunRun(const CliArgs& args);
int RunCapture(const CliArgs& args);

// Frame and string texts print with \\, \r, \n, \t and \xHH for a backslash
// and for bytes below 32, so that one frame is always one output line.
std::string EscapeText(std::string_view text);

// Flushes standard output. A write that failed, now or earlier, is reported
// once ("cannot write to standard output") and answers false.
bool FlushOutput();
// Reports a failed write to standard output with its errno; only the first
// report of a run prints. Any thread.
void ReportWriteError(int error);

// "HOST:PORT", split at the last colon, or "[HOST]:PORT" for an IPv6 address
// with its brackets taken off; both parts non-empty.
bool SplitEndpoint(const std::string& text, std::string& host, std::string& port);
// A port number as the socket takes it: decimal, at least `low`, at most 65535.
bool IsPortNumber(const std::string& text, int low);
// "127.0.0.1:15005", "[::1]:15005".
std::string Endpoint(const std::string& host, const std::string& port);
// Why a port that failed to open did: "cannot open UDP 127.0.0.1:15005:
// Address already in use", "cannot open serial device /dev/ttyUSB0: No such
// file or directory".
class TUDPPort;
std::string UdpOpenError(const TUDPPort& port);
std::string SerialOpenError(const std::string& portName);

// Prints "plexato-cli: message" on standard error and answers `status`.
int CliError(int status, const std::string& message);
