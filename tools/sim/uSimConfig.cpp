/*
 * Turns plexato-sim's command line into a TSimConfig and produces each round's frames from it.
 * ParseSimArgs reads the options, checks their combinations, adds the default signals when none
 * were given and seeds every wave. RoundFrames is then called with a round number: it samples each
 * wave at time round / rate, fills in the texts and adds the periodic console and invalid frames.
 * The random-walk state lives in the config's waves, so RoundFrames changes it, and a walk's value
 * depends on how many rounds were sampled before.
 */
#include "uSimConfig.h"

#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Printed by main for --help; the default signals it lists are the ones AddDefaultSignals sets.
const char* const SimHelpText =
    R"(plexato-sim: a small device that speaks Plexato's frame protocol.

Usage: plexato-sim [LINK] [SIGNALS] [OPTIONS]

It sends number frames ("#1F3.5;") with waveforms and string frames
("#30SSim 7;") in rounds at a fixed rate, and prints every frame it receives.

Link (UDP is the default):
  --udp                 UDP datagrams. Defaults: it listens on 127.0.0.2:15005
                        and sends to 127.0.0.1:15005, so a Plexato UDP port
                        with local address 127.0.0.1:15005 and remote address
                        127.0.0.2:15005 talks to it on one machine.
  --local IP:PORT       Address to listen on (port 0: any free port).
  --remote IP:PORT      Address to send to.
  --pty                 Create a pseudo-terminal and print its device name
                        ("pty /dev/pts/N"); open that name as a serial port
                        in Plexato (any baud rate). Frames are sent only
                        while the device side is open.
  --link PATH           With --pty: also make PATH a symbolic link to the
                        device (removed at exit), for a fixed name.
  --serial DEVICE       Use a real serial device (or COMn) instead.
  --baud N              Baud rate for --serial (default 115200, 8N1).

Signals (repeatable; without any, the defaults below are sent):
  --wave CH:KIND[:period=S][:amp=A][:offset=O]
                        Number frames on channel CH (1..999). KIND is
                        sine, ramp (rises from offset-amp to offset+amp,
                        then jumps back), square (offset+amp for the first
                        half of each period, then offset-amp) or walk (a
                        random walk within offset-amp..offset+amp that can
                        cross the range in about one period).
                        Defaults: period=1, amp=1, offset=0.
  --text CH:TEXT        String frames on channel CH (0..999, 0 is console
                        text); "{n}" in TEXT becomes the round number. TEXT
                        must not contain '#', ';' or control characters, and
                        a frame is at most 255 characters long ("{n}" counts
                        with the digits of the last round of --count, or 19).
  --console S           A console line on channel 0 every S seconds
                        ("#0SSim console, round N\n;", shown by Plexato's
                        console page); 0: none.
  --bad S               An invalid frame ("#9x9FN;", a letter in the
                        channel) every S seconds, listed without its mark
                        by Plexato's terminal page; 0: none.
  Defaults: --wave 1:sine:period=10:amp=10  --wave 2:ramp:period=20:amp=50:offset=50
            --wave 3:square:period=4:amp=0.5:offset=0.5
            --wave 4:walk:period=30:amp=100  --text 30:Sim {n}
            --console 1  --bad 5
            (--console and --bad alone keep the default signals.)

Options:
  --rate HZ             Rounds per second (default 10; up to 1000000).
                        Each round sends one frame per signal.
  --pack                Send all frames of a round in one datagram (UDP) or
                        one write; otherwise each frame goes on its own.
  --count N             Stop after N rounds.
  --duration S          Stop after S seconds.
  --seed N              Seed of the random walks (default 1). Round n is
                        sampled at time n / rate, so a run is reproducible.
  --echo                Send every received frame back to the remote side.
  --quiet               Do not print received frames.
  --verbose             Also print every frame sent.
  --help                This text.

Replay (instead of the signals):
  --replay FILE         Play a capture file of plexato-cli capture back over
                        the link with its original timing: each record's
                        bytes leave at its recorded offset from the start
                        (one datagram per record over UDP, one write over a
                        pseudo-terminal or serial device). Records of every
                        captured port go out over this one link. A damaged
                        or truncated FILE is refused before anything is sent.
  --speed X             Play X times faster (default 1; 0.01 to 1000).
  --loop                Start again from the first record after the last.
  --timing-report       At the end print how late the records left
                        (percentiles, microseconds) on standard error.

Output: a first line naming the link ("udp LOCAL -> REMOTE", "pty DEVICE" or
"serial DEVICE BAUD"), then one line per received frame: "recv", a tab and
the frame (a silent frame with its leading "/"; control characters as \r, \n,
\t or \xHH); with --verbose "send" lines likewise. At the end a summary goes
to standard error. It runs until --count, --duration, Ctrl+C or SIGTERM.

Exit status: 0 normal end, 1 the link could not be opened or was lost,
2 usage error.
)";

double TWave::Sample(double t, double dt)
{
    // Only the fractional part of t / Period matters for sine, ramp and square: with Period 4 and
    // t 5, frac is 0.25, so a square is high (Offset + Amp) and a ramp with amp 50 and offset 50
    // gives 0 + 100 × 0.25 = 25.
    const double phase = t / Period;
    const double frac = phase - std::floor(phase);
    switch (Kind) {
    case TWaveKind::Sine: {
        const double s = std::sin(2.0 * std::numbers::pi * frac);
        // sin(pi) is 1.2E-16, not 0: a device would send the clean zero.
        return Offset + (std::fabs(s) < 1e-12 ? 0.0 : Amp * s);
    }
    case TWaveKind::Ramp:
        return Offset - Amp + 2.0 * Amp * frac;
    case TWaveKind::Square:
        return frac < 0.5 ? Offset + Amp : Offset - Amp;
    case TWaveKind::Walk: {
        // The walk ignores t: its first sample is Offset, and each later one moves on from the
        // previous value, so its course depends on the call sequence and the seed.
        if (!Started) {
            Started = true;
            WalkValue = Offset;
            return WalkValue;
        }
        std::uniform_real_distribution<double> step(-1.0, 1.0);
        const double a = std::fabs(Amp);
        // Each step is at most 4 × |Amp| × dt / Period: with amp 100, period 30 and rate 10 (dt
        // 0.1) that is about 1.33.
        WalkValue += step(Random) * 4.0 * a * dt / Period;
        // Reflect at the edges so the walk never leaves its range.
        for (int i = 0; i < 4 && (WalkValue > Offset + a || WalkValue < Offset - a); ++i)
            WalkValue = WalkValue > Offset + a ? 2.0 * (Offset + a) - WalkValue
                                               : 2.0 * (Offset - a) - WalkValue;
        // The clamp catches a value the four reflections left outside, so the result always lies
        // within Offset ± |Amp|.
        WalkValue = std::fmin(Offset + a, std::fmax(Offset - a, WalkValue));
        return WalkValue;
    }
    }
    // Reached only for a Kind outside the four cases.
    return Offset;
}

namespace {

bool ParseChannel(std::string_view text, int low, int& channel)
{
    int32_t value = 0;
    // Accepts low through ChannelCount − 1; on failure channel keeps its old value.
    if (!ParseIntText(text, value) || value < low || value >= ChannelCount)
        return false;
    channel = value;
    return true;
}

bool ParseNumber(std::string_view text, double& value)
{
    // Infinities and NaN are refused even where the text parses to them.
    return ParseFloatText(text, value) && std::isfinite(value);
}

// Always returns at least one part: empty text gives one empty part, and "a::b" gives "a", "" and
// "b".
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

bool ParseWave(std::string_view option, TWave& wave, std::string& error)
{
    const std::vector<std::string_view> parts = Split(option, ':');
    // Wave channels start at 1, while texts may use channel 0.
    if (parts.size() < 2 || !ParseChannel(parts[0], 1, wave.Channel)) {
        error = "--wave needs CH:KIND with a channel of 1 to 999";
        return false;
    }
    static const std::pair<std::string_view, TWaveKind> kinds[] = {{"sine", TWaveKind::Sine},
                                                                   {"ramp", TWaveKind::Ramp},
                                                                   {"square", TWaveKind::Square},
                                                                   {"walk", TWaveKind::Walk}};
    bool known = false;
    // Kind names must match exactly, so "Sine" is unknown.
    for (const auto& [name, kind] : kinds)
        if (parts[1] == name) {
            wave.Kind = kind;
            known = true;
        }
    if (!known) {
        error = "unknown wave kind '" + std::string(parts[1]) + "' (sine, ramp, square, walk)";
        return false;
    }
    // Settings may come in any order and repeat, the last one winning: "1:sine:amp=2:period=5"
    // gives amp 2 and period 5. A part without '=', a value that is not a finite number, an
    // unknown key or a period of 0 or less is an error.
    for (size_t i = 2; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        const std::string_view key = parts[i].substr(0, eq);
        double value = 0.0;
        const bool number =
            eq != std::string_view::npos && ParseNumber(parts[i].substr(eq + 1), value);
        if (key == "period" && number && value > 0.0)
            wave.Period = value;
        else if (key == "amp" && number)
            wave.Amp = value;
        else if (key == "offset" && number)
            wave.Offset = value;
        else {
            error = "bad wave setting '" + std::string(parts[i]) +
                    "' (period=S with S > 0, amp=A, offset=O)";
            return false;
        }
    }
    return true;
}

bool ParseText(std::string_view option, TTextSource& text, std::string& error)
{
    // TEXT starts after the first colon, so it may itself contain ':' and may be empty.
    const size_t colon = option.find(':');
    if (colon == std::string_view::npos ||
        !ParseChannel(option.substr(0, colon), 0, text.Channel)) {
        error = "--text needs CH:TEXT with a channel of 0 to 999";
        return false;
    }
    text.Text = option.substr(colon + 1);
    for (const char c : text.Text)
        // '#' would start a new frame and ';' end this one on the receiving side.
        if (c == '#' || c == ';' || static_cast<unsigned char>(c) < 32) {
            error = "--text: TEXT must not contain '#', ';' or control characters";
            return false;
        }
    return true;
}

bool SplitEndpoint(std::string_view option, std::string& ip, std::string& port)
{
    // The last colon separates the port, so an IPv6 address keeps its own colons; an empty port is
    // refused, an empty IP is not.
    const size_t colon = option.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == option.size())
        return false;
    ip = option.substr(0, colon);
    // [::1]:15005 for IPv6.
    if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']')
        ip = ip.substr(1, ip.size() - 2);
    port = option.substr(colon + 1);
    return true;
}

// The longest frame `text` makes in this run. "{n}" becomes the round number,
// so it counts as wide as the last round can be: that of --count, or else the
// largest round number there is.
size_t LongestTextFrame(const TTextSource& text, int64_t count)
{
    // With no positive --count the last round counts as the largest int64_t, 19 digits wide.
    const int64_t lastRound = count > 0 ? count - 1 : std::numeric_limits<int64_t>::max();
    const size_t roundWidth = std::to_string(lastRound).size();
    // For channel 30 and "Sim {n}" without --count: 7 − 3 + 19 = 23 characters of text, plus 2
    // channel digits and 3 fixed characters, 28 in all.
    size_t length = text.Text.size();
    for (size_t at = text.Text.find("{n}"); at != std::string::npos;
         at = text.Text.find("{n}", at + 3))
        length = length - 3 + roundWidth;
    // "#", channel, "S", text, ";"
    return std::to_string(text.Channel).size() + length + 3;
}

void AddDefaultSignals(TSimConfig& config)
{
    // Appends one wave with the given settings; its random seed is set later in ParseSimArgs.
    auto add = [&](int channel, TWaveKind kind, double period, double amp, double offset) {
        TWave& w = config.Waves.emplace_back();
        w.Channel = channel;
        w.Kind = kind;
        w.Period = period;
        w.Amp = amp;
        w.Offset = offset;
    };
    add(1, TWaveKind::Sine, 10.0, 10.0, 0.0);
    add(2, TWaveKind::Ramp, 20.0, 50.0, 50.0);
    add(3, TWaveKind::Square, 4.0, 0.5, 0.5);
    add(4, TWaveKind::Walk, 30.0, 100.0, 0.0);
    config.Texts.push_back({30, "Sim {n}"});
    // A negative ConsoleEvery or BadEvery counts as not given, so an explicit --console or --bad,
    // even 0, is kept.
    if (config.ConsoleEvery < 0.0)
        config.ConsoleEvery = 1.0;
    if (config.BadEvery < 0.0)
        config.BadEvery = 5.0;
}

// Every round whose number is a multiple of `seconds` worth of rounds.
bool DueEvery(double seconds, double rate, int64_t round)
{
    if (seconds <= 0.0)
        return false;
    // Rounds seconds × rate to whole rounds, at least 1: --console 1 at rate 10 fires on rounds 0,
    // 10, 20 and so on, while 0.01 s at rate 10 gives 0.1, raised to 1, so every round.
    const auto every = std::max<int64_t>(1, std::llround(seconds * rate));
    return round % every == 0;
}

} // namespace

bool ParseSimArgs(const std::vector<std::string>& args, TSimConfig& config, bool& help,
                  std::string& error)
{
    help = false;
    // Options are read left to right; a repeated single-value option keeps its last value, while
    // each --wave or --text adds one more signal.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Advances i onto the option's value; it is called only after hasValue was checked.
        auto value = [&]() -> const std::string& {
            return args[++i];
        };
        double number = 0.0;
        int32_t integer = 0;
        // --help stops parsing at once, so nothing after it is read and none of the checks below
        // run.
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--udp") {
            config.Link = TLinkKind::Udp;
        } else if (a == "--pty") {
            config.Link = TLinkKind::Pty;
        } else if (a == "--echo") {
            config.Echo = true;
        } else if (a == "--quiet") {
            config.Quiet = true;
        } else if (a == "--verbose") {
            config.Verbose = true;
        } else if (a == "--pack") {
            config.Pack = true;
        } else if (a == "--loop") {
            config.Loop = true;
        } else if (a == "--timing-report") {
            config.TimingReport = true;
        } else if (!hasValue) {
            error = a.rfind("--", 0) == 0 ? a + " needs a value or is unknown (see --help)"
                                          : "unexpected argument '" + a + "' (see --help)";
            return false;
        } else if (a == "--local" || a == "--remote") {
            const bool local = a == "--local";
            if (!SplitEndpoint(value(), local ? config.LocalIp : config.RemoteIp,
                               local ? config.LocalPort : config.RemotePort)) {
                error = a + " needs IP:PORT";
                return false;
            }
        } else if (a == "--link") {
            config.PtyLink = value();
        } else if (a == "--serial") {
            // --serial sets the link kind as well, and a later --udp or --pty overrides it.
            config.Link = TLinkKind::Serial;
            config.Device = value();
        } else if (a == "--baud") {
            if (!ParseIntText(value(), integer) || integer <= 0) {
                error = "--baud needs a positive number";
                return false;
            }
            config.Baud = integer;
        } else if (a == "--wave") {
            TWave wave;
            if (!ParseWave(value(), wave, error))
                return false;
            config.Waves.push_back(wave);
        } else if (a == "--text") {
            TTextSource text;
            if (!ParseText(value(), text, error))
                return false;
            config.Texts.push_back(text);
        } else if (a == "--rate") {
            if (!ParseNumber(value(), number) || number <= 0.0 || number > 1e6) {
                error = "--rate needs a number above 0 and at most 1000000";
                return false;
            }
            config.Rate = number;
        } else if (a == "--count") {
            // --count 0 is accepted and sets no limit, since Run and LongestTextFrame treat only a
            // positive count as one.
            if (!ParseIntText(value(), integer) || integer < 0) {
                error = "--count needs a number of rounds";
                return false;
            }
            config.Count = integer;
        } else if (a == "--duration") {
            if (!ParseNumber(value(), number) || number <= 0.0) {
                error = "--duration needs a number of seconds above 0";
                return false;
            }
            config.Duration = number;
        } else if (a == "--console" || a == "--bad") {
            if (!ParseNumber(value(), number) || number < 0.0) {
                error = a + " needs a number of seconds, 0 or more";
                return false;
            }
            (a == "--console" ? config.ConsoleEvery : config.BadEvery) = number;
        } else if (a == "--replay") {
            config.ReplayFile = value();
        } else if (a == "--speed") {
            if (!ParseNumber(value(), number) || number < 0.01 || number > 1000.0) {
                error = "--speed needs a number from 0.01 to 1000";
                return false;
            }
            config.Speed = number;
        } else if (a == "--seed") {
            if (!ParseIntText(value(), integer)) {
                error = "--seed needs a number";
                return false;
            }
            // A negative seed wraps to a large unsigned value: --seed -1 gives 4294967295.
            config.Seed = static_cast<uint32_t>(integer);
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // These checks run after all options are read, so the options' order on the command line does
    // not matter to them.
    if (!config.PtyLink.empty() && config.Link != TLinkKind::Pty) {
        error = "--link needs --pty";
        return false;
    }
    // Every receiver drops a frame longer than MaxFrameLength.
    for (const TTextSource& text : config.Texts)
        if (LongestTextFrame(text, config.Count) > size_t(MaxFrameLength)) {
            error = "--text for channel " + std::to_string(text.Channel) +
                    " makes frames longer than " + std::to_string(MaxFrameLength) +
                    " characters (each {n} counted with the digits of the last round: " +
                    "those of --count, else 19)";
            return false;
        }
    // Speed is compared with 1.0, so --speed 1 without --replay still passes.
    if (config.ReplayFile.empty() && (config.Loop || config.TimingReport || config.Speed != 1.0)) {
        error = "--speed, --loop and --timing-report belong to --replay";
        return false;
    }
    // Defaults come only when neither --wave nor --text was given; --console and --bad alone do
    // not prevent them.
    if (config.Waves.empty() && config.Texts.empty())
        AddDefaultSignals(config);
    // An interval still negative after explicit signals becomes 0, which turns that frame off.
    config.ConsoleEvery = std::max(0.0, config.ConsoleEvery);
    config.BadEvery = std::max(0.0, config.BadEvery);
    // Wave i gets seed Seed + i, wrapping on overflow, so two walks with the same settings still
    // get different seeds.
    for (size_t i = 0; i < config.Waves.size(); ++i)
        config.Waves[i].Seed(config.Seed + static_cast<uint32_t>(i));
    return true;
}

std::vector<std::string> RoundFrames(TSimConfig& config, int64_t round)
{
    std::vector<std::string> frames;
    frames.reserve(config.Waves.size() + config.Texts.size());
    const double dt = 1.0 / config.Rate;
    // Time comes from the round number alone, never from the clock: round 25 at rate 10 is sampled
    // at t 2.5.
    const double t = static_cast<double>(round) * dt;
    // Frames come in a fixed order: waves, then texts, then the console line and the invalid frame
    // when they are due.
    for (TWave& w : config.Waves)
        frames.push_back(ComposeNumberFrame(w.Channel, w.Sample(t, dt)));
    const std::string n = std::to_string(round);
    for (const TTextSource& s : config.Texts) {
        std::string text = s.Text;
        // The search resumes after the inserted number, so each "{n}" is replaced exactly once;
        // round 7 turns "Sim {n}" into "Sim 7".
        for (size_t at = text.find("{n}"); at != std::string::npos;
             at = text.find("{n}", at + n.size()))
            text.replace(at, 3, n);
        frames.push_back(ComposeFrame(s.Channel, 'S', text));
    }
    // "\n" (backslash, n) ends the console line on Plexato's side.
    if (DueEvery(config.ConsoleEvery, config.Rate, round))
        frames.push_back(ComposeFrame(0, 'S', "Sim console, round " + n + "\\n"));
    if (DueEvery(config.BadEvery, config.Rate, round))
        frames.push_back("#9x9F" + n + ";");
    return frames;
}
