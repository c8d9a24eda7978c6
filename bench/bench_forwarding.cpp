// Forwarding from inside the decoding of a frame: the in/out channel.
//
// Frames arrive on a UDP port ("in", channel 100, one frame per datagram).
// An in/out channel with input #100 and output #7 forwards each value at
// once as "#7F<value>;", still on the receive thread and under the table
// lock. Channel 7 is a broadcast channel, so every port writes it; two of
// them are otherwise idle: a UDP port whose remote end this program counts,
// and a serial port on a pseudo-terminal whose device side this program
// reads. A third port ("other", UDP, channel 200) receives its own stream
// meanwhile; its decoded frames show whether forwarding holds up everybody's
// decoding.
//
// BM_NoForwarding runs the same with an in/out that has no output: it only
// computes, as the baseline on the same machine.
//
// Counters: in_sent_fps, the rate offered to "in"; forwarded_fps, the frames
// that reached both destinations per second of the run; lost_udp and
// lost_pty, frames offered to "in" that never reached that destination
// (after a short drain); other_decoded_fps against other_sent_fps.
#include "formula/ULexer.h"
#include "models/uInOutModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uFrame.h"
#include "protocol/uTerminal.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Period = std::chrono::seconds(2);
constexpr auto Drain = std::chrono::milliseconds(500);
constexpr int InChannel = 100;
constexpr int OtherChannel = 200;
constexpr int ForwardChannel = 7;

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A socket on 127.0.0.1 at a port the system picks.
int BoundSocket(int& boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int queue = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
    return fd;
}

int FreePort()
{
    int port = 0;
    ::close(BoundSocket(port));
    return port;
}

// Counts the frame terminators arriving on a descriptor until stopped.
class TCountingReader
{
public:
    explicit TCountingReader(int fd) : Fd(fd)
    {
        Worker = std::thread([this] {
            char buf[65536];
            while (!Stop.load(std::memory_order_relaxed)) {
                pollfd p{Fd, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = ::read(Fd, buf, sizeof buf);
                long long f = 0;
                for (ssize_t i = 0; i < n; ++i)
                    f += buf[i] == ';';
                Frames.fetch_add(f, std::memory_order_relaxed);
            }
        });
    }
    ~TCountingReader()
    {
        Stop = true;
        Worker.join();
    }
    std::atomic<long long> Frames{0};

private:
    int Fd;
    std::atomic<bool> Stop{false};
    std::thread Worker;
};

// Sends one number frame per datagram at `rate` frames per second for the
// period, paced in 1 ms slots. Answers the frames sent.
long long SendAtRate(int toPort, int channel, long long rate)
{
    int ignored = 0;
    const int fd = BoundSocket(ignored);
    const sockaddr_in to = Loopback(toPort);
    const auto start = Clock::now();
    long long sent = 0;
    for (int slot = 1;; ++slot) {
        const auto now = Clock::now();
        if (now - start >= Period)
            break;
        const long long due =
            rate * std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() /
            1000000;
        for (; sent < due; ++sent) {
            const std::string f = ComposeNumberFrame(channel, double(sent));
            ::sendto(fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slot));
    }
    ::close(fd);
    return sent;
}

class TDecodeCounter : public TReceiver
{
public:
    ~TDecodeCounter() override { Unsubscribe(); }
    void Calculate(int) override { Count.fetch_add(1, std::memory_order_relaxed); }
    void DeliverText(int) override {}
    std::atomic<long long> Count{0};
};

TUDPPort& AddUdp(int localPort, int remotePort)
{
    auto& p = static_cast<TUDPPort&>(TPXPort::AddPort(std::make_unique<TUDPPort>()));
    p.LocalAddress = "127.0.0.1";
    p.LocalPort = std::to_string(localPort);
    p.RemoteAddress = "127.0.0.1";
    p.RemotePort = std::to_string(remotePort);
    return p;
}

void BM_Forwarding(benchmark::State& state)
{
    const long long inRate = state.range(0);
    const long long otherRate = state.range(1);
    const bool forwards = state.range(2) != 0;
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty");
            return;
        }
        ::close(slave);
        int udpSinkPort = 0, discardPort = 0;
        const int udpSink = BoundSocket(udpSinkPort);
        const int discard = BoundSocket(discardPort); // the remote end of "in" and "other"
        {
            TTerminal table;
            SetPortDelivery({&table, nullptr, nullptr});
            LinkPortsTo(table);
            const int inPort = FreePort();
            const int otherPort = FreePort();
            AddUdp(inPort, discardPort);
            AddUdp(FreePort(), udpSinkPort);
            auto& serial = static_cast<TComPort&>(TPXPort::AddPort(std::make_unique<TComPort>()));
            serial.PortName = name;
            AddUdp(otherPort, discardPort);
            TDecodeCounter other;
            TFileLoad files;
            TProjectModel project(files);
            project.SetTerminal(&table);
            auto& inOut = static_cast<TInOutModel&>(*project.NewInstrument("PXInOut"));
            inOut.SetSource(QString("#%1").arg(InChannel));
            inOut.SetOutSource(forwards ? QString("#%1").arg(ForwardChannel) : QString());
            project.BindAll();
            table.AddReceiver(OtherChannel, &other);
            table.Connect();
            if (!table.IsConnected()) {
                state.SkipWithError("ports did not open");
            } else {
                TCountingReader atUdp(udpSink);
                TCountingReader atPty(master);
                const auto t0 = Clock::now();
                long long otherSent = 0;
                std::thread otherSender(
                    [&] { otherSent = SendAtRate(otherPort, OtherChannel, otherRate); });
                const long long inSent = SendAtRate(inPort, InChannel, inRate);
                otherSender.join();
                const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
                const long long udpInTime = atUdp.Frames.load();
                const long long ptyInTime = atPty.Frames.load();
                const long long otherInTime = other.Count.load();
                std::this_thread::sleep_for(Drain);
                table.Disconnect();
                state.counters["in_sent_fps"] = double(inSent) / seconds;
                if (forwards) {
                    state.counters["forwarded_fps"] =
                        double(std::min(udpInTime, ptyInTime)) / seconds;
                    state.counters["lost_udp"] = double(inSent - atUdp.Frames.load());
                    state.counters["lost_pty"] = double(inSent - atPty.Frames.load());
                }
                state.counters["other_sent_fps"] = double(otherSent) / seconds;
                state.counters["other_decoded_fps"] = double(otherInTime) / seconds;
            }
            table.Disconnect();
            TPXPort::RemoveAllPorts();
            SetPortDelivery({});
        }
        ::close(udpSink);
        ::close(discard);
        ::close(master);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The channel table's timers want an application object.
    QCoreApplication app(argc, argv);
    InitOperators();
    InitFunctions();
    // The baseline first: the same ports and streams, the receiver only
    // computes. Its other_decoded_fps is what forwarding must not spoil.
    for (int forwards : {0, 1})
        benchmark::RegisterBenchmark(forwards ? "BM_Forwarding" : "BM_NoForwarding", &BM_Forwarding)
            ->Args({2000, 1000, forwards})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
