// plexato-cli capture --out FILE (--udp LOCAL_IP:PORT | --serial DEVICE
//                     [--baud N])... [--duration S]
// Records the raw bytes that each port receives, with the microseconds since
// the start, into a capture file (src/protocol/uCaptureFile.h).
#include "uCliCommands.h"
#include "uCliSignals.h"

#include "ports/uBlockSerial.h"
#include "ports/uUDPBlockSocket.h"
#include "protocol/uCaptureFile.h"
#include "protocol/uConvert.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The parsed capture command line; Ports and Bauds are parallel lists, always pushed together, so
// index i of one belongs to index i of the other.
struct TCaptureArgs
{
    std::string Out;
    std::vector<Capture::TPort> Ports;
    // A UDP port gets 0 as a placeholder; a serial port starts at 115200 until a --baud right
    // after it changes it.
    std::vector<int32_t> Bauds; // per port; serial ports only
    // Zero means no time limit: the pump only checks the elapsed time when Duration is above 0.
    double Duration = 0;
};

// Answers 0 when every argument was understood, otherwise the status of CliError (always 2), which
// RunCapture returns at once.
int ParseArgs(const CliArgs& args, TCaptureArgs& out)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option that takes a value is checked here before its value is consumed, so a
        // trailing "--out" is reported instead of reading past the end of args.
        if (i + 1 >= args.size() &&
            (a == "--out" || a == "--udp" || a == "--serial" || a == "--baud" || a == "--duration"))
            return CliError(2, "capture: " + a + " needs a value");
        if (a == "--out") {
            // A repeated --out simply replaces the earlier path; the last one wins.
            out.Out = args[++i];
        } else if (a == "--udp") {
            std::string host, port;
            // The low bound 0 accepts port 0. The endpoint text is stored whole and split again by
            // TUdpTap::Open.
            if (!SplitEndpoint(args[++i], host, port) || !IsPortNumber(port, 0))
                return CliError(2, "capture: --udp wants LOCAL_IP:PORT, not " + args[i]);
            out.Ports.push_back({Capture::TPortKind::Udp, args[i]});
            out.Bauds.push_back(0);
        } else if (a == "--serial") {
            out.Ports.push_back({Capture::TPortKind::Serial, args[++i]});
            out.Bauds.push_back(115200);
        } else if (a == "--baud") {
            if (out.Ports.empty() || out.Ports.back().Kind != Capture::TPortKind::Serial)
                return CliError(2, "capture: --baud belongs to the --serial before it");
            if (!ParseIntText(args[++i], out.Bauds.back()) || out.Bauds.back() <= 0)
                return CliError(2, "capture: unreadable baud rate " + args[i]);
        } else if (a == "--duration") {
            // Written as !(Duration > 0) so that a NaN is refused too; the accepted range is above
            // 0 up to 1e6 seconds.
            if (!ParseFloatText(args[++i], out.Duration) || !(out.Duration > 0) ||
                out.Duration > 1e6)
                return CliError(2, "capture: unreadable duration " + args[i]);
        } else {
            return CliError(2, "capture: unknown argument " + a);
        }
    }
    if (out.Out.empty())
        return CliError(2, "capture: --out FILE is needed");
    if (out.Ports.empty())
        return CliError(2, "capture: give at least one --udp or --serial");
    // Each port's index is later written as a uint16_t in its records, and the header lists the
    // ports in this order.
    if (out.Ports.size() > Capture::MaxPorts)
        return CliError(2, "capture: at most " + std::to_string(Capture::MaxPorts) + " ports");
    return 0;
}

// The records of every port in the order they arrived, waiting for the main
// loop to write them.
class TSink
{
public:
    // Start is the steady-clock moment that every record time is measured from; RunCapture passes
    // the same point it uses for --duration.
    explicit TSink(Clock::time_point start) : Start(start) {}
    // Receive threads. The time is taken under the lock, so the records of
    // all ports are in time order.
    void Add(uint16_t port, std::string_view bytes)
    {
        std::lock_guard lock(Lock);
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - Start).count();
        // The record is encoded straight into Pending, so Take hands over bytes that are ready to
        // be written to the file.
        Capture::AppendRecord(Pending, uint64_t(micros), port, bytes);
        ++Records;
        // Counts only the received payload bytes, not the record framing that AppendRecord adds.
        Bytes += bytes.size();
    }
    // Main loop: what waits, moved out.
    void Take(std::string& into)
    {
        // The output buffer is cleared outside the lock; after the swap Pending reuses that
        // cleared buffer and its capacity, so the lock is held only for the swap.
        into.clear();
        std::lock_guard lock(Lock);
        into.swap(Pending);
    }
    uint64_t RecordCount()
    {
        std::lock_guard lock(Lock);
        return Records;
    }
    uint64_t ByteCount()
    {
        std::lock_guard lock(Lock);
        return Bytes;
    }

private:
    const Clock::time_point Start;
    std::mutex Lock;
    std::string Pending;
    uint64_t Records = 0;
    uint64_t Bytes = 0;
};

// One port's reader thread.
class TTap
{
public:
    virtual ~TTap() = default;
    // The reason when it does not open.
    virtual std::string Open() = 0;
    // The thread keeps this tap and the sink by reference, so both must outlive Stop; a tap whose
    // thread was started must be stopped before it is destroyed, because destroying a joinable
    // std::thread terminates the process.
    void Start(TSink& sink, uint16_t index)
    {
        Thread = std::thread([this, &sink, index] { Run(sink, index); });
    }
    void Stop()
    {
        // The reader loops recheck Stopping after every receive call, so join waits at most one
        // receive timeout plus the burst being read.
        Stopping.store(true);
        if (Thread.joinable())
            Thread.join();
    }
    // The port broke down (an unplugged adapter).
    bool Lost() const { return FLost.load(); }

protected:
    virtual void Run(TSink& sink, uint16_t index) = 0;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> FLost{false};

private:
    std::thread Thread;
};

class TUdpTap : public TTap
{
public:
    explicit TUdpTap(std::string endpoint) : Endpoint(std::move(endpoint)) {}
    std::string Open() override
    {
        std::string host, port;
        // The result is not checked because ParseArgs already refused any endpoint that does not
        // split.
        SplitEndpoint(Endpoint, host, port);
        if (!Socket.Bind(host, port))
            return "cannot open UDP " + Endpoint + ": " + std::strerror(Socket.LastError());
        return {};
    }

private:
    void Run(TSink& sink, uint16_t index) override
    {
        std::string datagram;
        // Each datagram that arrives becomes exactly one record.
        while (!Stopping.load(std::memory_order_relaxed))
            if (Socket.RecvPacket(datagram, 10))
                sink.Add(index, datagram);
    }
    std::string Endpoint;
    TUDPBlockSocket Socket;
};

class TSerialTap : public TTap
{
public:
    TSerialTap(std::string device, int32_t baud) : Device(std::move(device)), Baud(baud) {}
    std::string Open() override
    {
        if (!Line.Open(Device) ||
            !Line.Config(Baud, 8, 'N', TBlockSerial::OneStopBit, false, false))
            return SerialOpenError(Device);
        return {};
    }

private:
    // What arrived together is one record: the first byte waits up to 10 ms,
    // the rest of the burst is taken without waiting.
    void Run(TSink& sink, uint16_t index) override
    {
        std::string chunk;
        uint8_t byte = 0;
        while (!Stopping.load(std::memory_order_relaxed)) {
            if (!Line.RecvByte(byte, 10)) {
                // A timeout or a wake-up is the normal idle case; any other error marks the port
                // as lost and ends this thread, and the pump then reports it and quits with status
                // 3.
                if (Line.LastError() != TBlockSerial::ErrTimeout &&
                    Line.LastError() != TBlockSerial::ErrWoken) {
                    FLost.store(true);
                    return;
                }
                continue;
            }
            chunk.assign(1, char(byte));
            // The burst is capped at 4096 bytes, so a continuous stream is cut into records of at
            // most that size.
            while (chunk.size() < 4096 && Line.RecvByte(byte, 0))
                chunk += char(byte);
            sink.Add(index, chunk);
        }
    }
    std::string Device;
    int32_t Baud;
    TBlockSerial Line;
};

} // namespace

int RunCapture(const CliArgs& args)
{
    TCaptureArgs a;
    // Arguments are parsed before any Qt object exists, so a usage error ends without creating the
    // application.
    if (const int status = ParseArgs(args, a))
        return status;

    // QCoreApplication keeps references to argc and argv, so these locals must stay alive as long
    // as app does.
    int argc = 1;
    char name[] = "plexato-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    std::vector<std::unique_ptr<TTap>> taps;
    // Ports are opened in order and the first one that fails ends the command with status 1; the
    // taps opened so far are destroyed without ever being started.
    for (size_t i = 0; i < a.Ports.size(); ++i) {
        if (a.Ports[i].Kind == Capture::TPortKind::Udp)
            taps.push_back(std::make_unique<TUdpTap>(a.Ports[i].Name));
        else
            taps.push_back(std::make_unique<TSerialTap>(a.Ports[i].Name, a.Bauds[i]));
        const std::string why = taps.back()->Open();
        if (!why.empty())
            return CliError(1, "capture: " + why);
    }
    // The file is created only after every port opened, so a port that fails leaves an existing
    // FILE untouched.
    std::FILE* file = std::fopen(a.Out.c_str(), "wb");
    if (!file)
        return CliError(1, "capture: cannot write '" + a.Out + "': " + std::strerror(errno));

    Capture::THeader header;
    header.Ports = a.Ports;
    // The header stores the wall-clock start in microseconds since the epoch, while the records
    // store steady-clock microseconds since start.
    header.StartMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    const auto start = Clock::now();
    TSink sink(start);
    // Set by the first failed write, after which write skips all further output, so the error
    // prints only once.
    bool writeFailed = false;
    auto write = [&](const std::string& bytes) {
        // Handed to the system at once: a capture cut short by a crash or a
        // power cut keeps all but the last pass, and the reader says where
        // it ends.
        if (!writeFailed && !bytes.empty() &&
            (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
             std::fflush(file) != 0)) {
            writeFailed = true;
            CliError(1, "capture: cannot write '" + a.Out + "': " + std::strerror(errno));
            app.quit();
        }
    };
    write(Capture::EncodeHeader(header));
    // The loop index becomes the port number in every record, matching the order of header.Ports.
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i]->Start(sink, uint16_t(i));

    int status = 0;
    TStopSignals stop([&app] { app.quit(); });
    std::string batch;
    QTimer pump;
    // Every 20 ms the pump moves waiting records to the file, checks the taps for a lost port and
    // checks the stop signal and the duration.
    pump.setInterval(20);
    QObject::connect(&pump, &QTimer::timeout, &app, [&] {
        sink.Take(batch);
        write(batch);
        for (size_t i = 0; i < taps.size(); ++i) {
            // A lost port sets status 3, but a write failure still wins at the end, where the
            // answer is 1.
            if (taps[i]->Lost()) {
                CliError(1, "capture: " + a.Ports[i].Name + " failed");
                status = 3;
                app.quit();
            }
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (stop.Requested() || (a.Duration > 0 && elapsed >= a.Duration))
            app.quit();
    });
    pump.start();
    app.exec();
    // All reader threads are joined before the last Take, so no record can be added after the
    // final write.
    for (auto& tap : taps)
        tap->Stop();
    sink.Take(batch);
    write(batch);
    // A close error is only reported when no write had failed yet, keeping the single error
    // message.
    if (std::fclose(file) != 0 && !writeFailed) {
        writeFailed = true;
        CliError(1, "capture: cannot write '" + a.Out + "': " + std::strerror(errno));
    }
    // The totals print even when the capture failed; they count what the ports received, including
    // records that never reached the file.
    std::fprintf(stderr, "records: %llu, bytes: %llu\n", (unsigned long long)sink.RecordCount(),
                 (unsigned long long)sink.ByteCount());
    // A failed write answers 1 even if a port was also lost (3).
    return writeFailed ? 1 : status;
}
