// plexato-sim: a device simulator for Plexato. It sends waveforms and texts as
// frames in rounds at a fixed rate and prints (and optionally echoes) what it
// receives. Round n always carries the values of time n / rate, so runs are
// reproducible and tests can predict every frame.
#include "uSimConfig.h"
#include "uSimLink.h"
#include "uSimReplay.h"

#include "protocol/uFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Set by OnSignal and read by the loop in TSimulator::Run and by ReplayCapture; sig_atomic_t is
// the type a signal handler may store to.
volatile std::sig_atomic_t StopRequested = 0;

void OnSignal(int)
{
    StopRequested = 1;
}

void InstallSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a waiting poll returns at once.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Ignoring SIGPIPE turns a write to a closed peer into a failed write instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
}

// Backslash, CR, LF and tab become two-character escapes, any other byte below 32 becomes \xHH
// (0x1B gives \x1B), and every byte from 32 up is kept.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (u < 32) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else
            out += c;
    }
    return out;
}

// As main makes stdout line-buffered, each line goes out as soon as its newline is written.
void PrintLine(const char* tag, std::string_view frame)
{
    const std::string line = std::string(tag) + '\t' + Escaped(frame) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Sent and Dropped count frames, not writes, so with --pack one failed write adds the whole round
// to Dropped; Received counts frames the assembler completed.
struct TCounters
{
    long long Rounds = 0;
    long long Sent = 0;
    long long Dropped = 0;
    long long Received = 0;
};

class TSimulator
{
public:
    // The assembler's callback holds this, so every frame it completes goes to OnFrame.
    TSimulator(TSimConfig& config, TSimLink& link)
        : Config(config), Link(link),
          Assembler([this](std::string_view frame, bool isActive) { OnFrame(frame, isActive); })
    {
    }

    void Run();
    const TCounters& Counters() const { return Count; }

private:
    void SendRound(int64_t round);
    void OnFrame(std::string_view frame, bool isActive);
    void OnData(std::string_view data)
    {
        // Each read goes to FeedDatagram on a datagram link and to FeedStream on any other.
        if (Link.Datagrams())
            Assembler.FeedDatagram(data);
        else
            Assembler.FeedStream(data);
    }

    TSimConfig& Config;
    TSimLink& Link;
    TFrameAssembler Assembler;
    TCounters Count;
};

void TSimulator::SendRound(int64_t round)
{
    const std::vector<std::string> frames = RoundFrames(Config, round);
    ++Count.Rounds;
    auto account = [&](bool ok, size_t n) {
        (ok ? Count.Sent : Count.Dropped) += (long long)n;
    };
    if (Config.Pack) {
        std::string all;
        for (const std::string& f : frames)
            all += f;
        account(Link.Send(all), frames.size());
    } else {
        for (const std::string& f : frames)
            account(Link.Send(f), 1);
    }
    // Sent frames are printed after the send, whether it worked or not.
    if (Config.Verbose)
        for (const std::string& f : frames)
            PrintLine("send", f);
}

void TSimulator::OnFrame(std::string_view frame, bool isActive)
{
    ++Count.Received;
    // A frame that is not active is printed and echoed with a leading '/'; the echo's result is
    // counted in neither Sent nor Dropped.
    const std::string text = (isActive ? "" : "/") + std::string(frame);
    if (!Config.Quiet)
        PrintLine("recv", text);
    if (Config.Echo)
        Link.Send(text);
}

void TSimulator::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const double rate = Config.Rate;
    // Far behind (the machine stalled): skip to the present rather than burst.
    const int64_t maxBacklog = static_cast<int64_t>(rate) + 1;
    int64_t round = 0;
    while (!StopRequested && !Link.Lost()) {
        const double now = elapsed();
        if (Config.Duration > 0.0 && now >= Config.Duration)
            break;
        // Rounds 0 through floor(now × rate) are due, so round 0 leaves at once; at rate 10 and
        // now 0.35, due is 4, meaning rounds 0 to 3.
        int64_t due = static_cast<int64_t>(std::floor(now * rate)) + 1;
        if (Config.Count > 0)
            due = std::min<int64_t>(due, Config.Count);
        // At rate 10 the backlog limit is 11: after a 5 s stall with round 50 behind, round jumps
        // to due − 11, and the skipped rounds are never sent or counted.
        if (due - round > maxBacklog)
            round = due - maxBacklog;
        // At most 10000 rounds per pass, so even at high rates the loop still reaches Receive and
        // its stop checks.
        for (int burst = 0; round < due && burst < 10000; ++burst)
            SendRound(round++);
        if (Config.Count > 0 && round >= Config.Count)
            break;
        const double untilNext = static_cast<double>(round) / rate - elapsed();
        // The wait lasts until the next round is due, rounded up to whole milliseconds and kept
        // between 0 and 10, so the loop comes back within about 10 ms.
        const int waitMs = static_cast<int>(std::clamp(std::ceil(untilNext * 1000.0), 0.0, 10.0));
        Link.Receive(waitMs, [this](std::string_view data) { OnData(data); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering lets each recv or send line reach a pipe as soon as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TSimConfig config;
    bool help = false;
    std::string error;
    // Exit status 2 is for a usage error; 1 is for a bad capture, a link that fails to open or a
    // link that was lost.
    if (!ParseSimArgs(std::vector<std::string>(argv + 1, argv + argc), config, help, error)) {
        std::fprintf(stderr, "plexato-sim: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(SimHelpText, stdout);
        return 0;
    }
    // Signals are installed before the capture check and the link open, so a Ctrl+C from here on
    // only sets the flag.
    InstallSignals();
    // A damaged capture is refused before the link opens.
    uint64_t records = 0;
    if (!config.ReplayFile.empty() && !CheckCapture(config.ReplayFile, records, error)) {
        std::fprintf(stderr, "plexato-sim: %s\n", error.c_str());
        return 1;
    }
    const std::unique_ptr<TSimLink> link = MakeSimLink(config);
    std::string description;
    if (!link->Open(description, error)) {
        std::fprintf(stderr, "plexato-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", description.c_str());
    if (!config.ReplayFile.empty()) {
        // Flushes the link line before the replay starts; this branch always returns, so the
        // simulator never runs during a replay.
        std::fflush(stdout);
        TReplayResult result;
        const bool ok = ReplayCapture(config, *link, StopRequested, result, error);
        if (!ok)
            std::fprintf(stderr, "plexato-sim: %s\n", error.c_str());
        std::fprintf(stderr, "plexato-sim: records sent: %llu, dropped: %llu%s\n",
                     (unsigned long long)result.Sent, (unsigned long long)result.Dropped,
                     link->Lost() ? ", link lost" : "");
        if (config.TimingReport)
            std::fprintf(stderr, "plexato-sim: replay timing: %s\n",
                         TimingReport(std::move(result.Lateness)).c_str());
        return ok && !link->Lost() ? 0 : 1;
    }
    TSimulator sim(config, *link);
    sim.Run();
    // The summary goes to stderr only after stdout is flushed, so it follows every recv line.
    const TCounters& c = sim.Counters();
    std::fflush(stdout);
    std::fprintf(stderr,
                 "plexato-sim: rounds: %lld, frames sent: %lld, dropped: %lld, received: %lld%s\n",
                 c.Rounds, c.Sent, c.Dropped, c.Received, link->Lost() ? ", link lost" : "");
    return link->Lost() ? 1 : 0;
}
