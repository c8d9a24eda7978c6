// plexato-cli listen (--udp LOCAL_IP:PORT [--remote IP:PORT] | --serial DEVICE [--baud N])
//                    [--duration S]
#include "uCliCommands.h"
#include "uCliSignals.h"

#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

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

// Standard output of listen. The receive thread must never wait for the
// reader of the output, and neither may the main loop, or a blocked pipe would
// stop the duration, Ctrl+C and SIGTERM from ending the listen. So lines only
// go into a bounded buffer; a thread of its own writes them out, waiting for
// the output at most 100 ms at a time, and lines that find the buffer full are
// counted instead of kept.
class TOutput
{
public:
    static constexpr size_t MaxPending = 4 * 1024 * 1024;

    TOutput() : Writer([this] { Run(); }) {}
    ~TOutput() { Finish(std::chrono::milliseconds(0)); }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    // Receive thread: one line, its line feed included.
    void Add(std::string_view line)
    {
        bool wake = false;
        {
            std::lock_guard lock(Lock);
            if (Failed.load(std::memory_order_relaxed) ||
                Pending.size() + line.size() > MaxPending) {
                ++NotWritten;
                return;
            }
            wake = Pending.empty();
            Pending.append(line);
        }
        if (wake)
            HasWork.notify_one();
    }
    // Whether a write failed (reported on standard error already).
    bool HasFailed() const { return Failed.load(); }
    // Writes what is left as far as the output takes it within `grace`, then
    // ends the writer. Answers the number of lines that were not written.
    long long Finish(std::chrono::milliseconds grace)
    {
        {
            std::lock_guard lock(Lock);
            if (!Ending)
                Deadline = std::chrono::steady_clock::now() + grace;
            Ending = true;
        }
        HasWork.notify_one();
        if (Writer.joinable())
            Writer.join();
        std::lock_guard lock(Lock);
        return NotWritten;
    }

private:
    void Run()
    {
        std::string batch;
        for (;;) {
            {
                std::unique_lock lock(Lock);
                HasWork.wait(lock, [this] { return Ending || !Pending.empty(); });
                if (Pending.empty() || Failed.load(std::memory_order_relaxed))
                    return;
                batch.clear();
                batch.swap(Pending);
            }
            const size_t written = WriteOut(batch);
            if (written < batch.size()) {
                // Out of time or failed: what is left was not written.
                std::lock_guard lock(Lock);
                NotWritten += std::count(batch.begin() + ptrdiff_t(written), batch.end(), '\n') +
                              std::count(Pending.begin(), Pending.end(), '\n');
                Pending.clear();
                return;
            }
        }
    }
    // Answers how much of `text` went out: all of it, or less when the output
    // failed or stayed blocked past the deadline of Finish.
    size_t WriteOut(const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            const int ready = ::poll(&out, 1, 100);
            if (ready < 0 && errno != EINTR) {
                Fail(errno);
                return done;
            }
            if (PastDeadline())
                return done;
            if (ready <= 0)
                continue;
            // A pipe that polls writable takes this much without blocking.
            const size_t piece = std::min<size_t>(text.size() - done, 4096);
            const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, piece);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                Fail(errno);
                return done;
            }
            done += size_t(n);
        }
        return done;
    }
    void Fail(int error)
    {
        ReportWriteError(error);
        Failed.store(true);
    }
    bool PastDeadline()
    {
        std::lock_guard lock(Lock);
        return Ending && std::chrono::steady_clock::now() >= Deadline;
    }

    std::mutex Lock;
    std::condition_variable HasWork;
    std::string Pending;                            // guarded by Lock
    long long NotWritten = 0;                       // guarded by Lock
    bool Ending = false;                            // guarded by Lock
    std::chrono::steady_clock::time_point Deadline; // guarded by Lock
    std::atomic<bool> Failed{false};
    std::thread Writer; // last: starts when everything above is there
};

// Hands what the receive thread stored to the output, in the words of `decode`.
class TPrinter : public TFrameObserver
{
public:
    explicit TPrinter(TOutput& output) : Output(output) {}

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
        Output.Add(line);
        Count.fetch_add(1, std::memory_order_relaxed);
    }

    std::atomic<long long> Count{0};

private:
    TOutput& Output;
    std::string Line;
};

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
    if (!SplitEndpoint(a.Udp, port->LocalAddress, port->LocalPort) ||
        !IsPortNumber(port->LocalPort, 0)) {
        error = "listen: --udp wants LOCAL_IP:PORT with a PORT from 0 to 65535, not " + a.Udp;
        return nullptr;
    }
    if (!a.Remote.empty() && (!SplitEndpoint(a.Remote, port->RemoteAddress, port->RemotePort) ||
                              !IsPortNumber(port->RemotePort, 1))) {
        error = "listen: --remote wants IP:PORT with a PORT from 1 to 65535, not " + a.Remote;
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

    TOutput output;
    TTerminal table;
    LinkPortsTo(table);
    TPrinter printer(output);
    SetPortDelivery({&table, nullptr, &printer});
    const auto* udp = dynamic_cast<const TUDPPort*>(made.get());
    const std::string description =
        udp ? "UDP " + Endpoint(udp->LocalAddress, udp->LocalPort) : made->Describe();
    TPXPort::AddPort(std::move(made));

    TStopSignals stop([&app] { app.quit(); });

    table.Connect();
    if (!table.IsConnected()) {
        const std::string why = udp ? UdpOpenError(*udp) : "cannot open " + description;
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        return CliError(1, "listen: " + why);
    }

    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    QTimer watch;
    watch.setInterval(ConnectionLoopIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!table.IsConnected()) {
            // Only the connection loop ends a connection by itself: the port failed.
            status = 3;
            app.quit();
        } else if (output.HasFailed()) {
            status = 1;
            app.quit();
        } else if (stop.Requested() || (a.Duration > 0 && elapsed >= a.Duration)) {
            app.quit();
        }
    });
    watch.start();
    app.exec();
    table.Disconnect();
    TPXPort::RemoveAllPorts();
    SetPortDelivery({});
    // What is still waiting gets a short while to go out, should the output
    // take it; a reader that stopped reading does not hold up the end.
    const long long notWritten = output.Finish(std::chrono::milliseconds(300));
    // Frames that arrived but never reached the output are a failure too.
    if (output.HasFailed() || notWritten > 0)
        status = std::max(status, 1);
    if (status == 3)
        CliError(3, "listen: " + description + " failed");
    std::string summary = "frames: " + std::to_string(printer.Count.load());
    if (notWritten > 0)
        summary += " (" + std::to_string(notWritten) + " lines not written: " +
                   (output.HasFailed() ? "write error" : "output blocked") + ")";
    std::fprintf(stderr, "%s\n", summary.c_str());
    return status;
}
