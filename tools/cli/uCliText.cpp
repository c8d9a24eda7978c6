/*
 * Escapes text for one-line output, prints errors with the program's prefix and reports a failed
 * write to standard output only once; FlushOutput and ReportWriteError share the flag that keeps
 * that report single.
 */
#include "uCliCommands.h"

#include <atomic>
#include <cerrno>
#include <cstring>

std::string EscapeText(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Any other byte below 32 becomes \x and two uppercase hex digits, so 0x1B gives \x1B;
            // bytes from 32 up are copied unchanged.
            if (u < 32) {
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

namespace {

std::atomic<bool> WriteErrorReported{false};

} // namespace

void ReportWriteError(int error)
{
    // Only the first failure prints a message; every later call returns at once.
    if (WriteErrorReported.exchange(true))
        return;
    std::string message = "cannot write to standard output";
    if (error != 0)
        message += std::string(": ") + std::strerror(error);
    CliError(1, message);
}

bool FlushOutput()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = flushed ? 0 : errno;
    // ferror also catches an earlier failed write that this flush did not report; then error stays
    // 0 and the message carries no reason.
    if (flushed && !std::ferror(stdout))
        return true;
    ReportWriteError(error);
    return false;
}

int CliError(int status, const std::string& message)
{
    std::fprintf(stderr, "plexato-cli: %s\n", message.c_str());
    return status;
}
