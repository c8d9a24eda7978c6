/*
 * Writes and reads a binary capture file: a header naming the ports, then timestamped byte
 * records, with every integer stored little-endian. EncodeHeader produces the header string and
 * AppendRecord appends one record to a caller-owned string. TReader reads the same layout back
 * from a stream: ReadHeader first, then Next until it returns false. Every read goes through Read,
 * which keeps FOffset, so each error message carries the byte offset where decoding stopped.
 */
#include "uCaptureFile.h"

#include <cstring>

namespace Capture {

namespace {

// Appends the low byte first; for example, Put<uint16_t>(out, 0x1234) appends 0x34 and then 0x12.
template <class T> void Put(std::string& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

// Reverse of Put: assembles sizeof(T) bytes, lowest first, then narrows to T; p must point at that
// many readable bytes.
template <class T> T Get(const unsigned char* p)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
}

} // namespace

std::string EncodeHeader(const THeader& header)
{
    std::string out(Magic, sizeof Magic);
    Put<uint16_t>(out, Version);
    Put<uint16_t>(out, static_cast<uint16_t>(header.Ports.size()));
    Put<int64_t>(out, header.StartMicros);
    for (const TPort& port : header.Ports) {
        // Names longer than MaxNameBytes are cut here, so ReadHeader's length check accepts
        // anything this function writes.
        const std::string_view name = std::string_view(port.Name).substr(0, MaxNameBytes);
        Put<uint8_t>(out, static_cast<uint8_t>(port.Kind));
        Put<uint16_t>(out, static_cast<uint16_t>(name.size()));
        out += name;
    }
    return out;
}

// Record layout: 8 bytes of micros, 2 of port index, 4 of length, then the bytes, so a 3-byte
// record takes 17 bytes.
void AppendRecord(std::string& out, uint64_t micros, uint16_t port, std::string_view bytes)
{
    Put<uint64_t>(out, micros);
    Put<uint16_t>(out, port);
    Put<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

// Skips fread for zero bytes, so an empty name or an empty record body reads nothing and counts
// nothing.
size_t TReader::Read(void* into, size_t n)
{
    const size_t got = n == 0 ? 0 : std::fread(into, 1, n, Stream);
    FOffset += got;
    return got;
}

// Returns false so that callers can return its result directly; the non-empty FError also stops
// every later Next.
bool TReader::Fail(uint64_t offset, const std::string& what)
{
    FError = "offset " + std::to_string(offset) + ": " + what;
    return false;
}

bool TReader::ReadHeader()
{
    // The fixed part is magic, version at 8, port count at 10 and start time at 12 to 19, so the
    // magic fills bytes 0 to 7.
    unsigned char fixed[20];
    const size_t got = Read(fixed, sizeof fixed);
    if (got < sizeof Magic || std::memcmp(fixed, Magic, sizeof Magic) != 0)
        return Fail(0, got < sizeof Magic ? "too short for a capture file"
                                          : "wrong magic (not a Plexato capture file)");
    if (got < sizeof fixed)
        return Fail(got, "truncated header");
    const auto version = Get<uint16_t>(fixed + 8);
    if (version != Version)
        return Fail(8, "unknown version " + std::to_string(version) +
                           " (this program reads version " + std::to_string(Version) + ")");
    const auto count = Get<uint16_t>(fixed + 10);
    // A count of 0 is rejected, so Next can accept any record only after at least one port exists.
    if (count == 0 || count > MaxPorts)
        return Fail(10, "port count " + std::to_string(count) + " out of range (1 to " +
                            std::to_string(MaxPorts) + ")");
    FHeader.StartMicros = Get<int64_t>(fixed + 12);
    FHeader.Ports.clear();
    for (uint16_t i = 0; i < count; ++i) {
        // Each port entry starts with 3 bytes: kind, then a 2-byte name length, so the length sits
        // at at + 1 and the name at at + 3.
        const uint64_t at = FOffset;
        unsigned char entry[3];
        if (Read(entry, sizeof entry) < sizeof entry)
            return Fail(at, "truncated port table (port " + std::to_string(i) + ")");
        TPort port;
        const auto kind = entry[0];
        if (kind != uint8_t(TPortKind::Udp) && kind != uint8_t(TPortKind::Serial))
            return Fail(at, "unknown port kind " + std::to_string(kind) + " (port " +
                                std::to_string(i) + ")");
        port.Kind = static_cast<TPortKind>(kind);
        const auto length = Get<uint16_t>(entry + 1);
        if (length > MaxNameBytes)
            return Fail(at + 1, "port name length " + std::to_string(length) + " beyond " +
                                    std::to_string(MaxNameBytes));
        port.Name.resize(length);
        if (Read(port.Name.data(), length) < length)
            return Fail(at + 3, "truncated port name (port " + std::to_string(i) + ")");
        FHeader.Ports.push_back(std::move(port));
    }
    return true;
}

bool TReader::Next(TRecord& record)
{
    if (!FError.empty())
        return false;
    const uint64_t at = FOffset;
    unsigned char head[RecordHeaderBytes];
    const size_t got = Read(head, sizeof head);
    // Zero bytes at a record boundary is the normal end; FError stays empty, which is how a caller
    // tells the end from a failure.
    if (got == 0)
        return false; // the clean end
    if (got < sizeof head)
        return Fail(at, "truncated record (" + std::to_string(got) + " of " +
                            std::to_string(RecordHeaderBytes) + " header bytes)");
    record.Micros = Get<uint64_t>(head);
    record.Port = Get<uint16_t>(head + 8);
    const auto length = Get<uint32_t>(head + 10);
    if (record.Port >= FHeader.Ports.size())
        return Fail(at + 8, "port index " + std::to_string(record.Port) + " out of range (" +
                                std::to_string(FHeader.Ports.size()) + " ports)");
    // Checked before resize, so a corrupt length field cannot force a huge allocation.
    if (length > MaxRecordBytes)
        return Fail(at + 10, "record length " + std::to_string(length) + " beyond the bound of " +
                                 std::to_string(MaxRecordBytes));
    record.Bytes.resize(length);
    const size_t body = Read(record.Bytes.data(), length);
    if (body < length)
        return Fail(at, "truncated record (" + std::to_string(body) + " of " +
                            std::to_string(length) + " bytes)");
    return true;
}

} // namespace Capture
