// Throughput of the ports, each beside a bare loop on the same traffic.
//
// UDP: this process sends datagrams of 10 number frames at a fixed rate to
// `plexato-cli listen` (a separate process, output to /dev/null) and compares
// the frames it counted with the frames sent; the baseline is a thread that
// only receives and counts the same datagrams. The highest rate whose "lost"
// counter stays 0 is the figure that matters.
//
// UDP flood: 100,000 datagrams a second, each carrying one frame for each of
// four instrument channels, into a connected UDP port (frames decoded into the
// channel table) against a bare thread that only polls and receives the same
// stream; "cpu_pct" is the CPU time of the receiving thread in percent of one
// core, and the port's figure should not exceed the bare loop's.
//
// Serial: a 921,600-baud-equivalent stream (11,520 frames of 8 bytes per
// second) through a pseudo-terminal into a connected serial port, against a
// bare thread that reads and counts the same stream; "cpu_pct" is the CPU time
// of the receiving thread in percent of one core.
//
// plexato-cli is looked up beside this program (../tools/cli/plexato-cli) or
// taken from the environment variable PLEXATO_CLI.
#include "ports/uComPort.h"
#include "ports/uUDPPort.h"
#include "protocol/uTerminal.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FramesPerDatagram = 10;
constexpr auto SendPeriod = std::chrono::seconds(1);

std::string CliPath()
{
    if (const char* env = std::getenv("PLEXATO_CLI"))
        return env;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../tools/cli/plexato-cli";
}

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A UDP socket bound to 127.0.0.1 (port 0: the system picks one).
int BoundSocket(int port, int& boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int queue = 4 * 1024 * 1024; // as the port's own socket asks
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    sockaddr_in a = Loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
    return fd;
}

int FreePort()
{
    int port = 0;
    const int fd = BoundSocket(0, port);
    ::close(fd);
    return port;
}

// Datagrams of 10 frames on channels 100..109 with changing values.
std::vector<std::string> Datagrams()
{
    std::vector<std::string> out;
    for (int d = 0; d < 64; ++d) {
        std::string s;
        for (int f = 0; f < FramesPerDatagram; ++f)
            s += "#" + std::to_string(100 + f) + "F" + std::to_string(d * 10 + f) + ".25;";
        out.push_back(s);
    }
    return out;
}

// Sends `framesPerSecond` in datagrams of 10 frames for one period, paced in
// 1 ms slots. Answers the frames sent.
long long SendAtRate(int fd, int port, long long framesPerSecond)
{
    static const std::vector<std::string> payload = Datagrams();
    const sockaddr_in to = Loopback(port);
    const long long datagramsPerSecond = framesPerSecond / FramesPerDatagram;
    const auto start = Clock::now();
    long long sent = 0;
    for (int slot = 1; slot <= 100000; ++slot) {
        const auto now = Clock::now();
        if (now - start >= SendPeriod)
            break;
        const long long due =
            datagramsPerSecond *
            std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() / 1000000;
        for (; sent < due; ++sent) {
            const std::string& d = payload[size_t(sent) % payload.size()];
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slot));
    }
    return sent * FramesPerDatagram;
}

// The listener has bound the port once we can no longer bind it ourselves.
bool WaitUntilBound(int port)
{
    for (int i = 0; i < 300; ++i) {
        int ignored = 0;
        const int fd = BoundSocket(port, ignored);
        if (fd < 0)
            return true;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void BM_UdpListen(benchmark::State& state)
{
    const long long rate = state.range(0);
    const std::string cli = CliPath();
    for (auto _ : state) {
        const int port = FreePort();
        int errPipe[2];
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        const std::string local = "127.0.0.1:" + std::to_string(port);
        std::vector<std::string> args = {cli,        "listen",      "--udp",      local,
                                         "--remote", "127.0.0.1:9", "--duration", "30"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errPipe[1]);
        if (rc != 0 || !WaitUntilBound(port)) {
            ::close(errPipe[0]);
            state.SkipWithError(("cannot run " + cli).c_str());
            return;
        }
        int senderPort = 0;
        const int fd = BoundSocket(0, senderPort);
        const auto t0 = Clock::now();
        const long long sent = SendAtRate(fd, port, rate);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let it drain
        ::kill(pid, SIGINT);
        std::string err;
        char buf[256];
        for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;)
            err.append(buf, size_t(n));
        ::close(errPipe[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const size_t at = err.find("frames: ");
        const long long got = at == std::string::npos ? -1 : std::atoll(err.c_str() + at + 8);
        state.counters["sent_fps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent - got);
    }
}

void BM_UdpBareLoop(benchmark::State& state)
{
    const long long rate = state.range(0);
    for (auto _ : state) {
        int port = 0;
        const int rx = BoundSocket(0, port);
        std::atomic<bool> stop{false};
        long long frames = 0;
        std::thread receiver([&] {
            std::vector<char> buf(65536);
            while (!stop.load(std::memory_order_relaxed)) {
                pollfd p{rx, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                if (::recv(rx, buf.data(), buf.size(), 0) > 0)
                    frames += FramesPerDatagram;
            }
        });
        int senderPort = 0;
        const int fd = BoundSocket(0, senderPort);
        const auto t0 = Clock::now();
        const long long sent = SendAtRate(fd, port, rate);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
        receiver.join();
        ::close(rx);
        state.counters["sent_fps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent - frames);
    }
}

// --- serial ---

constexpr int SerialFramesPerSecond = 11520; // 921,600 baud, 10 bits a byte, 8 bytes a frame
constexpr auto SerialPeriod = std::chrono::seconds(2);

// CPU time of one thread of this process, in nanoseconds.
long long ThreadCpuNs(long tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

std::set<long> Threads()
{
    std::set<long> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ids.insert(std::atol(e->d_name));
        ::closedir(d);
    }
    return ids;
}

// Writes the stream to the device side, paced in 1 ms slots; blocking writes,
// so nothing is lost on the way in. Answers the frames written.
long long WriteStream(int master)
{
    const std::string frame = "#12F3.5;";
    const auto start = Clock::now();
    long long sent = 0;
    std::string chunk;
    for (int slot = 1; slot <= 100000; ++slot) {
        const auto now = Clock::now();
        if (now - start >= SerialPeriod)
            break;
        const long long due =
            SerialFramesPerSecond *
            std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() / 1000000;
        chunk.clear();
        for (; sent < due; ++sent)
            chunk += frame;
        for (size_t off = 0; off < chunk.size();) {
            const ssize_t n = ::write(master, chunk.data() + off, chunk.size() - off);
            if (n <= 0)
                return sent;
            off += size_t(n);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slot));
    }
    return sent;
}

struct TCounter : TFrameObserver
{
    void FrameDecoded(const TPXPort&, std::string_view, bool, bool) override
    {
        Count.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<long long> Count{0};
};

template <class P> void WaitUntil(P done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Starts the port's receive thread and answers its thread id.
long StartReceiving(TPXPort& port)
{
    const std::set<long> before = Threads();
    port.Start();
    long receiveThread = 0;
    WaitUntil([&] {
        for (long id : Threads())
            if (!before.count(id))
                receiveThread = id;
        return receiveThread != 0;
    });
    return receiveThread;
}

void BM_SerialPort(benchmark::State& state)
{
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty");
            return;
        }
        ::close(slave);
        TTerminal table;
        TCounter counter;
        SetPortDelivery({&table, nullptr, &counter});
        auto& port = static_cast<TComPort&>(TPXPort::AddPort(std::make_unique<TComPort>()));
        port.PortName = name;
        port.BaudRate = 921600;
        port.Connect();
        if (!port.Connected) {
            state.SkipWithError("port did not open");
            TPXPort::RemoveAllPorts();
            return;
        }
        const long receiveThread = StartReceiving(port);
        const long long cpu0 = ThreadCpuNs(receiveThread);
        const auto t0 = Clock::now();
        const long long sent = WriteStream(master);
        WaitUntil([&] { return counter.Count.load() >= sent; });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const long long cpu = ThreadCpuNs(receiveThread) - cpu0;
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        ::close(master);
        state.counters["sent_fps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent - counter.Count.load());
        state.counters["cpu_pct"] = 100.0 * double(cpu) / (seconds * 1e9);
    }
}

void BM_SerialBareLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty");
            return;
        }
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        std::atomic<bool> stop{false};
        std::atomic<long long> frames{0};
        std::atomic<long> tid{0};
        std::thread reader([&] {
            tid = long(::syscall(SYS_gettid));
            char buf[4096];
            while (!stop.load(std::memory_order_relaxed)) {
                pollfd p{slave, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = ::read(slave, buf, sizeof buf);
                long long f = 0;
                for (ssize_t i = 0; i < n; ++i)
                    f += buf[i] == ';';
                frames.fetch_add(f, std::memory_order_relaxed);
            }
        });
        WaitUntil([&] { return tid.load() != 0; });
        const long long cpu0 = ThreadCpuNs(tid);
        const auto t0 = Clock::now();
        const long long sent = WriteStream(master);
        WaitUntil([&] { return frames.load() >= sent; });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const long long cpu = ThreadCpuNs(tid) - cpu0;
        stop = true;
        reader.join();
        ::close(slave);
        ::close(master);
        state.counters["sent_fps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent - frames.load());
        state.counters["cpu_pct"] = 100.0 * double(cpu) / (seconds * 1e9);
    }
}

// --- UDP flood, CPU of the receiving thread ---

constexpr long long FloodDatagramsPerSecond = 100000;
constexpr auto FloodPeriod = std::chrono::seconds(2);

// One frame for each of the four instrument channels, values changing.
std::vector<std::string> FloodDatagrams()
{
    std::vector<std::string> out;
    for (int d = 0; d < 64; ++d) {
        std::string s;
        for (int ch = 1; ch <= 4; ++ch)
            s += "#" + std::to_string(ch) + "F" + std::to_string(d * 4 + ch) + ".5;";
        out.push_back(s);
    }
    return out;
}

// Sends the flood for one period, paced in 1 ms slots with sendmmsg so the
// sender leaves the second core to the receiver. Answers the datagrams sent.
long long SendFlood(int fd, int port)
{
    static const std::vector<std::string> payload = FloodDatagrams();
    const sockaddr_in to = Loopback(port);
    std::vector<mmsghdr> msgs(512);
    std::vector<iovec> iov(msgs.size());
    const auto start = Clock::now();
    long long sent = 0;
    for (int slot = 1; slot <= 100000; ++slot) {
        const auto now = Clock::now();
        if (now - start >= FloodPeriod)
            break;
        const long long due =
            FloodDatagramsPerSecond *
            std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() / 1000000;
        while (sent < due) {
            const size_t count = size_t(std::min<long long>(due - sent, (long long)msgs.size()));
            for (size_t i = 0; i < count; ++i) {
                const std::string& d = payload[size_t(sent + (long long)i) % payload.size()];
                iov[i] = {const_cast<char*>(d.data()), d.size()};
                msgs[i] = {};
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
                msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
                msgs[i].msg_hdr.msg_namelen = sizeof to;
            }
            const int n = ::sendmmsg(fd, msgs.data(), unsigned(count), 0);
            if (n <= 0)
                return sent;
            sent += n;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(slot));
    }
    return sent;
}

void BM_UdpFloodBareLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int port = 0;
        const int rx = BoundSocket(0, port);
        std::atomic<bool> stop{false};
        std::atomic<long long> datagrams{0};
        std::atomic<long> tid{0};
        std::thread receiver([&] {
            tid = long(::syscall(SYS_gettid));
            std::vector<char> buf(65536);
            while (!stop.load(std::memory_order_relaxed)) {
                pollfd p{rx, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                if (::recv(rx, buf.data(), buf.size(), 0) >= 0)
                    datagrams.fetch_add(1, std::memory_order_relaxed);
            }
        });
        WaitUntil([&] { return tid.load() != 0; });
        int senderPort = 0;
        const int fd = BoundSocket(0, senderPort);
        const long long cpu0 = ThreadCpuNs(tid);
        const auto t0 = Clock::now();
        const long long sent = SendFlood(fd, port);
        WaitUntil([&] { return datagrams.load() >= sent; });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const long long cpu = ThreadCpuNs(tid) - cpu0;
        ::close(fd);
        stop = true;
        receiver.join();
        ::close(rx);
        state.counters["sent_dps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent - datagrams.load());
        state.counters["cpu_pct"] = 100.0 * double(cpu) / (seconds * 1e9);
    }
}

void BM_UdpFloodPort(benchmark::State& state)
{
    for (auto _ : state) {
        TTerminal table;
        TCounter counter;
        SetPortDelivery({&table, nullptr, &counter});
        const int localPort = FreePort();
        auto& port = static_cast<TUDPPort&>(TPXPort::AddPort(std::make_unique<TUDPPort>()));
        port.LocalAddress = "127.0.0.1";
        port.LocalPort = std::to_string(localPort);
        port.RemoteAddress = "127.0.0.1";
        port.RemotePort = "9";
        port.Connect();
        if (!port.Connected) {
            state.SkipWithError("port did not open");
            TPXPort::RemoveAllPorts();
            SetPortDelivery({});
            return;
        }
        const long receiveThread = StartReceiving(port);
        int senderPort = 0;
        const int fd = BoundSocket(0, senderPort);
        const long long cpu0 = ThreadCpuNs(receiveThread);
        const auto t0 = Clock::now();
        const long long sent = SendFlood(fd, localPort);
        WaitUntil([&] { return counter.Count.load() >= sent * 4; });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const long long cpu = ThreadCpuNs(receiveThread) - cpu0;
        ::close(fd);
        TPXPort::RemoveAllPorts();
        SetPortDelivery({});
        state.counters["sent_dps"] = double(sent) / seconds;
        state.counters["lost"] = double(sent * 4 - counter.Count.load()) / 4;
        state.counters["cpu_pct"] = 100.0 * double(cpu) / (seconds * 1e9);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Each rate runs its baseline right before the port, so both meet the
    // same load on a noisy machine.
    for (long long rate : {100000LL, 200000LL, 300000LL, 400000LL, 600000LL, 800000LL, 1200000LL}) {
        for (auto [name, fn] : {std::pair{"BM_UdpBareLoop", &BM_UdpBareLoop},
                                std::pair{"BM_UdpListen", &BM_UdpListen}})
            benchmark::RegisterBenchmark(name, fn)->Arg(rate)->Iterations(1)->Unit(
                benchmark::kMillisecond);
    }
    // The flood runs its pair five times in turn, so both see the same load.
    for (int round = 0; round < 5; ++round)
        for (auto [name, fn] : {std::pair{"BM_UdpFloodBareLoop", &BM_UdpFloodBareLoop},
                                std::pair{"BM_UdpFloodPort", &BM_UdpFloodPort}})
            benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (auto [name, fn] : {std::pair{"BM_SerialBareLoop", &BM_SerialBareLoop},
                            std::pair{"BM_SerialPort", &BM_SerialPort}})
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
