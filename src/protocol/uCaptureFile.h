#pragma once

// The capture file: the raw bytes that one or more ports received, each piece
// with the microseconds since the capture started, so that a session can be
// played back later with its own timing (plexato-cli capture writes it,
// plexato-sim --replay plays it). docs/capture-format.md describes the bytes.
//
// Little-endian throughout:
//   header  "PXCAPTUR" (8 bytes), u16 version (1), u16 port count (1..64),
//           i64 start (microseconds since 1970, UTC), then per port:
//           u8 kind (1 UDP, 2 serial), u16 name length (0..255), name bytes
//   records u64 microseconds since start, u16 port index, u32 length
//           (0..MaxRecordBytes), the bytes
//
// The reader trusts nothing: every refusal names the byte offset where the
// file went wrong.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Capture {

inline constexpr char Magic[8] = {'P', 'X', 'C', 'A', 'P', 'T', 'U', 'R'};
inline constexpr uint16_t Version = 1;
inline constexpr uint16_t MaxPorts = 64;
inline constexpr uint16_t MaxNameBytes = 255;
// A UDP datagram's largest payload; serial reads are cut to this size too.
inline constexpr uint32_t MaxRecordBytes = 65535;
inline constexpr size_t RecordHeaderBytes = 14;

enum class TPortKind : uint8_t
{
    Udp = 1,
    Serial = 2
};

struct TPort
{
    TPortKind Kind = TPortKind::Udp;
    std::string Name; // "127.0.0.1:15005", "/dev/ttyUSB0"
};

struct THeader
{
    int64_t StartMicros = 0; // wall clock at the start, microseconds since 1970
    std::vector<TPort> Ports;
};

struct TRecord
{
    uint64_t Micros = 0; // since the start of the capture
    uint16_t Port = 0;   // index into THeader::Ports
    std::string Bytes;
};

// The header's bytes, and one record's bytes appended to `out`.
std::string EncodeHeader(const THeader& header);
void AppendRecord(std::string& out, uint64_t micros, uint16_t port, std::string_view bytes);

// Reads a capture from a stream (a file, or memory through fmemopen).
class TReader
{
public:
    // The stream stays the caller's.
    explicit TReader(std::FILE* stream) : Stream(stream) {}

    // Reads and checks the header; false with Error() set when it is not one.
    bool ReadHeader();
    const THeader& Header() const { return FHeader; }
    // The next record; false at the clean end of the file (Error() empty) or
    // on a damaged record (Error() says what and where).
    bool Next(TRecord& record);
    // "offset 8: unknown version 7 (this program reads version 1)"; empty
    // while all is well.
    const std::string& Error() const { return FError; }
    // Where the next read starts.
    uint64_t Offset() const { return FOffset; }

private:
    // Reads exactly n bytes; answers how many it got.
    size_t Read(void* into, size_t n);
    bool Fail(uint64_t offset, const std::string& what);

    std::FILE* Stream;
    THeader FHeader;
    std::string FError;
    uint64_t FOffset = 0;
};

} // namespace Capture
