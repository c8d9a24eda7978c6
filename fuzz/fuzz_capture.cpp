// Arbitrary bytes as a capture file. The reader must either accept every
// record or stop with an error naming an offset inside the file, never read
// past it, and never hand out a record that breaks the header's bounds.
#include "protocol/uCaptureFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* stream = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (!stream)
        return 0;
    Capture::TReader reader(stream);
    Capture::TRecord record;
    uint64_t records = 0;
    if (reader.ReadHeader()) {
        const Capture::THeader& h = reader.Header();
        if (h.Ports.empty() || h.Ports.size() > Capture::MaxPorts)
            std::abort();
        while (reader.Next(record)) {
            if (record.Port >= h.Ports.size() || record.Bytes.size() > Capture::MaxRecordBytes)
                std::abort();
            ++records;
        }
        // A file the reader accepted encodes to the same header bytes.
        if (reader.Error().empty() &&
            bytes.compare(0, Capture::EncodeHeader(h).size(), Capture::EncodeHeader(h)) != 0)
            std::abort();
    }
    if (reader.Offset() > size)
        std::abort();
    if (!reader.Error().empty() && reader.Error().rfind("offset ", 0) != 0)
        std::abort();
    std::fclose(stream);
    return 0;
}
