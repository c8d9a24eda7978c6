#include "uFrame.h"

#include "uConvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A value that from_chars may settle alone: a digit or a minus and a digit
// first (which keeps words such as "-infinity" away from it).
bool IsPlainNumberStart(std::string_view v)
{
    return IsDigit(v.front()) || (v.size() > 1 && v.front() == '-' && IsDigit(v[1]));
}

} // namespace

TFrameCheck CheckFrame(std::string_view frame, const TChannelFilter* filter)
{
    TFrameCheck check;
    const size_t n = frame.size();
    if (n < 2 || frame.front() != '#' || frame.back() != ';')
        return check;

    // The type letter is the first 'F' or 'S' at position 3, 4 or 5 (1-based)
    // and everything between '#' and it must be a digit. Reading the digits
    // first and then expecting the letter gives the same verdict in one pass.
    size_t typePos = 1;
    int channel = 0;
    while (typePos < n && typePos <= 3 && frame[typePos] >= '0' && frame[typePos] <= '9') {
        channel = channel * 10 + (frame[typePos] - '0');
        ++typePos;
    }
    if (typePos < 2 || typePos >= n - 1 || (frame[typePos] != 'F' && frame[typePos] != 'S'))
        return check;
    if (filter && !filter->Admits(channel))
        return check;

    check.Channel = channel;
    check.Type = frame[typePos];
    if (channel == 0) {
        check.Kind = TFrameKind::Console;
        check.Value = frame.substr(typePos, n - 1 - typePos);
        return check;
    }
    check.Value = frame.substr(typePos + 1, n - 2 - typePos);
    if (check.Type == 'S') {
        check.Kind = TFrameKind::String;
        return check;
    }
    // Most devices send plain numbers; from_chars settles those at once and
    // leaves padding, commas, signs and words to the full input rule.
    const char* const vEnd = check.Value.data() + check.Value.size();
    const auto fast = std::from_chars(check.Value.data(), vEnd, check.Number);
    if ((fast.ec != std::errc() || fast.ptr != vEnd || !IsPlainNumberStart(check.Value)) &&
        !ParseFloatText(check.Value, check.Number))
        return check;
    check.Kind = TFrameKind::Number;
    return check;
}

TFrameAssembler::TFrameAssembler(FrameHandler onFrame, RawHandler onRaw)
    : OnFrame(std::move(onFrame)), OnRaw(std::move(onRaw))
{
}

void TFrameAssembler::Reset()
{
    Length = 0;
    IsActive = true;
    Previous = ' ';
}

void TFrameAssembler::StartFrame(char previous)
{
    IsActive = previous != '/';
    Buffer[0] = '#';
    Length = 1;
}

bool TFrameAssembler::StoreInFrame(char c)
{
    if (c == '#') {
        StartFrame(Previous);
        return true;
    }
    if (static_cast<unsigned char>(c) < 32 && SkipControlChar(c, Buffer[Length - 1]))
        return true;
    Buffer[Length++] = c;
    if (c == ';') {
        const int length = Length;
        Length = 0;
        if (OnFrame)
            OnFrame(std::string_view(Buffer, static_cast<size_t>(length)), IsActive);
        return true;
    }
    if (Length >= MaxFrameLength) {
        Length = 0;
        return false;
    }
    return true;
}

void TFrameAssembler::Feed(char c)
{
    if (OnRaw)
        OnRaw(c);
    if (Length > 0)
        StoreInFrame(c);
    else if (c == '#')
        StartFrame(Previous);
    Previous = c;
}

namespace {

// Characters that need the full rules inside a frame: the end, a restart and
// the control characters.
constexpr std::array<bool, 256> SpecialInFrame = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 32; ++c)
        t[size_t(c)] = true;
    t[size_t('#')] = true;
    t[size_t(';')] = true;
    return t;
}();

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x8080808080808080ull;

// Bytes of x that are below n (n <= 128) get their high bit set; the lowest
// flagged byte is exact, higher ones may be false alarms after it.
constexpr uint64_t BytesBelow(uint64_t x, uint64_t n)
{
    return (x - Ones * n) & ~x & Highs;
}

// First character in [p, limit) that needs the full rules, or limit. Eight
// characters at a time while they last: frames are short, but every frame
// of every device passes through here.
const char* FindSpecial(const char* p, const char* limit)
{
    while (limit - p >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        const uint64_t hit =
            BytesBelow(x ^ (Ones * '#'), 1) | BytesBelow(x ^ (Ones * ';'), 1) | BytesBelow(x, 32);
        if (hit)
            return p + (std::countr_zero(hit) >> 3);
        p += 8;
    }
    while (p < limit && !SpecialInFrame[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

} // namespace

void TFrameAssembler::FeedStream(std::string_view chunk)
{
    if (OnRaw) {
        for (char c : chunk)
            Feed(c);
        return;
    }
    Scan(chunk, false);
}

void TFrameAssembler::FeedDatagram(std::string_view datagram)
{
    Length = 0;
    Previous = ' ';
    if (OnRaw) {
        for (char c : datagram) {
            OnRaw(c);
            if (Length > 0) {
                if (!StoreInFrame(c))
                    break;
            } else if (c == '#') {
                StartFrame(Previous);
            }
            Previous = c;
        }
    } else {
        Scan(datagram, true);
    }
    Length = 0;
    Previous = ' ';
    if (OnRaw)
        OnRaw('|');
}

void TFrameAssembler::Scan(std::string_view chunk, bool datagram)
{
    // The rules of Feed, with the hot paths unrolled: text between frames is
    // skipped by memchr, and a frame that lies wholly inside the chunk with no
    // control character in it is handed out in place, without a copy.
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p < end) {
        if (Length > 0) {
            const char c = *p++;
            if (!StoreInFrame(c) && datagram)
                return; // too long: the rest of the datagram is discarded
            Previous = c;
            continue;
        }
        const char* hash = p;
        if (*hash != '#')
            hash = static_cast<const char*>(std::memchr(p, '#', size_t(end - p)));
        if (!hash) {
            Previous = end[-1];
            return;
        }
        const char before = hash > p ? hash[-1] : Previous;
        const char* const limit = hash + std::min<std::ptrdiff_t>(end - hash, MaxFrameLength);
        const char* const q = FindSpecial(hash + 1, limit);
        if (q < limit && *q == ';') {
            IsActive = before != '/';
            if (OnFrame)
                OnFrame(std::string_view(hash, size_t(q - hash + 1)), IsActive);
            Previous = ';';
            p = q + 1;
            continue;
        }
        // A restart, a control character, the chunk's end or the length
        // limit: the character-wise rules take over from the '#'.
        StartFrame(before);
        Previous = '#';
        p = hash + 1;
    }
}

std::string ComposeFrame(int channel, char type, std::string_view value)
{
    std::string frame;
    frame.reserve(value.size() + 7);
    frame += '#';
    frame += std::to_string(channel);
    frame += type;
    frame += value;
    frame += ';';
    return frame;
}

std::string ComposeNumberFrame(int channel, double value)
{
    return ComposeFrame(channel, 'F', FloatToText(value));
}
