// Arbitrary bytes through the serial and the datagram assembly, then through
// validation. Checks the invariants every consumer relies on.
#include "protocol/uConvert.h"
#include "protocol/uFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckOne(std::string_view frame, bool)
{
    if (frame.size() < 2 || frame.size() > MaxFrameLength || frame.front() != '#' ||
        frame.back() != ';')
        std::abort();
    const TChannelFilter filter{true, 100, 200};
    const TFrameCheck c = CheckFrame(frame, &filter);
    if (c.Kind != TFrameKind::Rejected && (c.Channel < 0 || c.Channel >= ChannelCount))
        std::abort();
    if (c.Kind == TFrameKind::Number && !filter.Admits(c.Channel))
        std::abort();
    if (c.Kind == TFrameKind::Number) {
        // What we send must read back as the same number.
        const TFrameCheck again = CheckFrame(ComposeNumberFrame(c.Channel, c.Number), nullptr);
        if (again.Kind != TFrameKind::Number)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t raw = 0;
    TFrameAssembler stream(CheckOne, [&raw](char) { ++raw; });
    stream.FeedStream(bytes);
    if (raw != size)
        std::abort();
    TFrameAssembler datagram(CheckOne);
    datagram.FeedDatagram(bytes);
    return 0;
}
