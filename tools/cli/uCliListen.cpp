// plexato-cli listen (--udp LOCAL_IP:PORT [--remote IP:PORT] | --serial DEVICE [--baud N])
//                    [--duration S]
#include "uCliCommands.h"

#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>

namespace {

std::atomic<bool> Interrupted{false};

extern "C" void OnInterrupt(int)
{
    Interrupted.store(true);
}

// Appends text as EscapeText writes it; most frames need no escaping, and
// this runs for every frame at the full receive rate.
void AppendEscaped(std::string& line, std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == '\\') {
            line += EscapeText(text);
            return;
        }
    }
    line += text;
}

// Prints what the receive thread stored, in the words of `decode`.
class TPrinter : public TFrameObserver
{
public:
    void FrameDecoded(const TPXPort& port, std::string_view frame, bool isActive, bool) override
    {
        const TChannelFilter filter = port.Filter();
        const TFrameCheck check = CheckFrame(frame, &filter);
        if (check.Kind == TFrameKind::Rejected)
            return;
        // One port, one receive thread: the line buffer is never shared.
        std::string& line = Line;
        line.clear();
        AppendEscaped(line, frame);
        if (check.Kind == TFrameKind::Console) {
            line += "\tconsole\t";
            AppendEscaped(line, check.Value);
        } else {
            line += "\tvalid\t";
            line += std::to_string(check.Channel);
            line += '\t';
            line += check.Type;
            line += '\t';
            if (check.Kind == TFrameKind::Number)
                line += FloatToText(check.Number);
            else
                AppendEscaped(line, check.Value);
            line += isActive ? "\tactive" : "\tsilent";
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        Count.fetch_add(1, std::memory_order_relaxed);
    }

    std::atomic<long long> Count{0};

private:
    std::string Line;
};

// "HOST:PORT", split at the last colon; both parts non-empty.
bool SplitEndpoint(const std::string& text, std::string& host, std::string& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    return true;
}

struct TListenArgs
{
    std::string Udp, Remote, Serial;
    int32_t Baud = 115200;
    double Duration = 0; // 0: until Ctrl+C or a failure
};

int ParseArgs(const CliArgs& args, TListenArgs& out)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (!hasValue && (a == "--udp" || a == "--remote" || a == "--serial" || a == "--baud" ||
                          a == "--duration"))
            return CliError(2, "listen: " + a + " needs a value");
        if (a == "--udp") {
            out.Udp = args[++i];
        } else if (a == "--remote") {
            out.Remote = args[++i];
        } else if (a == "--serial") {
            out.Serial = args[++i];
        } else if (a == "--baud") {
            if (!ParseIntText(args[++i], out.Baud) || out.Baud <= 0)
                return CliError(2, "listen: unreadable baud rate " + args[i]);
        } else if (a == "--duration") {
            if (!ParseFloatText(args[++i], out.Duration) || !(out.Duration > 0) ||
                out.Duration > 1e6)
                return CliError(2, "listen: unreadable duration " + args[i]);
        } else {
            return CliError(2, "listen: unknown argument " + a);
        }
    }
    if (out.Udp.empty() == out.Serial.empty())
        return CliError(2, "listen: give either --udp or --serial");
    if (!out.Remote.empty() && out.Udp.empty())
        return CliError(2, "listen: --remote belongs to --udp");
    return 0;
}

std::unique_ptr<TPXPort> MakePort(const TListenArgs& a, std::string& error)
{
    if (!a.Serial.empty()) {
        auto port = std::make_unique<TComPort>();
        port->PortName = a.Serial;
        port->BaudRate = a.Baud;
        return port;
    }
    auto port = std::make_unique<TUDPPort>();
    if (!SplitEndpoint(a.Udp, port->LocalAddress, port->LocalPort)) {
        error = "listen: --udp wants LOCAL_IP:PORT, not " + a.Udp;
        return nullptr;
    }
    if (!a.Remote.empty() && !SplitEndpoint(a.Remote, port->RemoteAddress, port->RemotePort)) {
        error = "listen: --remote wants IP:PORT, not " + a.Remote;
        return nullptr;
    }
    return port;
}

} // namespace

int RunListen(const CliArgs& args)
{
    TListenArgs a;
    if (const int status = ParseArgs(args, a))
        return status;
    std::string error;
    std::unique_ptr<TPXPort> made = MakePort(a, error);
    if (!made)
        return CliError(2, error);

    int argc = 1;
    char name[] = "plexato-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    TTerminal table;
    LinkPortsTo(table);
    TPrinter printer;
    SetPortDelivery({&table, nullptr, &printer});
    TPXPort& port = TPXPort::AddPort(std::move(made));
    const std::string description = port.Describe();

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    table.Connect();
    if (!table.IsConnected()) {
        TPXPort::RemoveAllPorts();
        return CliError(1, "listen: cannot open " + description);
    }

    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    QTimer watch;
    watch.setInterval(ConnectionLoopIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        // Lines reach a pipe within one tick, without a write per line.
        std::fflush(stdout);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!table.IsConnected()) {
            // Only the connection loop ends a connection by itself: the port failed.
            status = 3;
            app.quit();
        } else if (Interrupted.load() || (a.Duration > 0 && elapsed >= a.Duration)) {
            table.Disconnect();
            app.quit();
        }
    });
    watch.start();
    app.exec();
    table.Disconnect();
    TPXPort::RemoveAllPorts();
    SetPortDelivery({});
    std::fflush(stdout);
    if (status == 3)
        CliError(3, "listen: " + description + " failed");
    std::fprintf(stderr, "frames: %lld\n", printer.Count.load());
    return status;
}
