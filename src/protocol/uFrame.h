#pragma once

// The wire frame: "#" + 1..3 channel digits + 'F' or 'S' + value + ";".
// This file holds the single definition of what a valid frame is, how frames
// are cut out of a serial character stream or a datagram, and how outgoing
// frames are written. Storing and dispatching accepted frames is the channel
// table's business.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int MaxFrameLength = 255;
inline constexpr int ChannelCount = 1000;
// Channels below this number pass every channel filter.
inline constexpr int FirstFilteredChannel = 50;

// A port's channel filter. The same rule admits incoming and outgoing frames.
struct TChannelFilter
{
    bool Active = false;
    int32_t Low = 50;
    int32_t High = 999;

    bool Admits(int channel) const
    {
        return channel < FirstFilteredChannel || !Active || (Low <= channel && channel <= High);
    }
};

enum class TFrameKind
{
    Rejected,
    Console, // channel 0: Value holds the text from the type letter on
    Number,  // type F with a valid number in Number
    String   // type S; Value holds the string verbatim
};

struct TFrameCheck
{
    TFrameKind Kind = TFrameKind::Rejected;
    int Channel = -1;
    char Type = 0;
    std::string_view Value; // points into the checked frame
    double Number = 0.0;
};

// Applies the validation rules in their order: start and end characters, the
// type letter at position 3, 4 or 5, channel digits, the input filter of the
// port the frame came from (none for the receive simulation), the console
// hand-off of channel 0, and finally the number syntax of F frames.
// Any thread; pure.
TFrameCheck CheckFrame(std::string_view frame, const TChannelFilter* filter);

// Whether a control character c must be dropped from a frame whose last
// stored character is `last`: CR stays, LF stays unless it follows a CR,
// every other character below 32 goes.
inline bool SkipControlChar(char c, char last)
{
    if (c == '\r')
        return false;
    if (c == '\n')
        return last == '\r';
    return static_cast<unsigned char>(c) < 32;
}

// Cuts frames out of received characters. One assembler belongs to one
// receive thread; it is not shared between threads. The frame handler gets
// each complete frame with its IsActive flag (false for a silent "/#..."
// frame); the optional raw handler sees every scanned character, plus '|'
// after each datagram.
class TFrameAssembler
{
public:
    using FrameHandler = std::function<void(std::string_view frame, bool isActive)>;
    using RawHandler = std::function<void(char c)>;

    explicit TFrameAssembler(FrameHandler onFrame = {}, RawHandler onRaw = {});

    void SetFrameHandler(FrameHandler onFrame) { OnFrame = std::move(onFrame); }
    void SetRawHandler(RawHandler onRaw) { OnRaw = std::move(onRaw); }

    // Serial stream: a frame may span any number of calls.
    void Feed(char c);
    void FeedStream(std::string_view chunk);
    // One datagram: a frame never spans datagrams.
    void FeedDatagram(std::string_view datagram);

    // Forgets a frame in progress and the previous character.
    void Reset();
    bool InFrame() const { return Length > 0; }

private:
    void StartFrame(char previous);
    void Scan(std::string_view chunk, bool datagram);
    // Stores one character of an open frame; answers false when the frame
    // outgrew MaxFrameLength and was dropped.
    bool StoreInFrame(char c);

    FrameHandler OnFrame;
    RawHandler OnRaw;
    char Buffer[MaxFrameLength];
    int Length = 0; // characters stored; 0 outside a frame
    bool IsActive = true;
    char Previous = ' ';
};

// "#" + channel + type + value + ";", the channel without leading zeros.
std::string ComposeFrame(int channel, char type, std::string_view value);
// A number frame written in the general number format.
std::string ComposeNumberFrame(int channel, double value);
