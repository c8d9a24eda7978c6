#pragma once

// What plexato-sim sends and where: the command line turned into waves, texts
// and a link, and the waveforms themselves.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

enum class TWaveKind
{
    Sine,
    Ramp,
    Square,
    Walk
};

// One number channel. Every waveform stays within Offset - Amp .. Offset + Amp.
class TWave
{
public:
    int Channel = 1;
    TWaveKind Kind = TWaveKind::Sine;
    double Period = 1.0; // seconds
    double Amp = 1.0;
    double Offset = 0.0;

    // The value at round time t (seconds). Rounds are sampled in order, dt
    // apart; the random walk moves from the previous sample.
    double Sample(double t, double dt);
    void Seed(uint32_t seed) { Random.seed(seed); }

private:
    std::mt19937 Random{1};
    bool Started = false;
    double WalkValue = 0.0;
};

// One string channel; "{n}" in Text becomes the round number.
struct TTextSource
{
    int Channel = 0;
    std::string Text;
};

enum class TLinkKind
{
    Udp,
    Pty,
    Serial
};

struct TSimConfig
{
    TLinkKind Link = TLinkKind::Udp;
    std::string LocalIp = "127.0.0.2";
    std::string LocalPort = "15005";
    std::string RemoteIp = "127.0.0.1";
    std::string RemotePort = "15005";
    std::string PtyLink; // symbolic link to the pseudo-terminal, if asked for
    std::string Device;  // --serial
    int Baud = 115200;
    std::vector<TWave> Waves;
    std::vector<TTextSource> Texts;
    // Seconds between a console line on channel 0 and between invalid
    // frames; 0: none. Below 0: not given, which means 1 and 5 with the
    // default signals and none otherwise.
    double ConsoleEvery = -1.0;
    double BadEvery = -1.0;
    double Rate = 10.0;    // rounds per second
    int64_t Count = 0;     // rounds to send, 0 = no limit
    double Duration = 0.0; // seconds, 0 = no limit
    uint32_t Seed = 1;
    bool Pack = false; // a round's frames in one datagram / one write
    bool Echo = false;
    bool Quiet = false;
    bool Verbose = false;
    // --replay: the capture file played back instead of the signals.
    std::string ReplayFile;
    double Speed = 1.0; // replay this many times faster
    bool Loop = false;  // replay again from the start after the last record
    bool TimingReport = false;
};

// Parses the arguments after the program name. On false, `error` says why;
// `help` is set for --help.
bool ParseSimArgs(const std::vector<std::string>& args, TSimConfig& config, bool& help,
                  std::string& error);

// The frames of round n, in the order waves, texts, console line, invalid
// frame.
std::vector<std::string> RoundFrames(TSimConfig& config, int64_t round);

extern const char* const SimHelpText;
