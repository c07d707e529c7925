#include "asf/key_frame_search.h"

#include <algorithm>

namespace zt::asf
{
namespace
{

/// The last packet that begins with a payload at or before the time. Streams are interleaved loosely, so it is only
/// near the place.
uint64_t Bisect(CReadOnlyFileStream& file, const PacketLayout& layout, uint64_t timeMs)
{
    const uint64_t size = file.Size();
    uint64_t low = 0;
    uint64_t high = (size - std::min(size, layout.firstPacket)) / layout.packetBytes;
    while (high - low > 1)
    {
        const uint64_t middle = low + (high - low) / 2;
        const std::optional<Payload> payload = CPayloadReader(file, layout, middle).Next();
        (payload && payload->timeMs <= timeMs ? low : high) = middle;
    }
    return low;
}

/// Reads on until the stream has passed the time.
std::optional<CPayloadReader> LastKeyFrame(CPayloadReader reader, const SeekTarget& target)
{
    std::optional<CPayloadReader> found;
    for (CPayloadReader before = reader; const std::optional<Payload> payload = reader.Next(); before = reader)
    {
        if (payload->stream != target.stream)
            continue;
        if (payload->timeMs > target.timeMs)
            break;
        if (payload->offsetInObject == 0 && (payload->key || target.anyObjectIsKey))
            found = before;
    }
    return found;
}

} // namespace

CPayloadReader FindKeyFrame(CReadOnlyFileStream& file, const PacketLayout& layout, const SeekTarget& target)
{
    // Doubling the step back keeps the work in proportion to the distance from the key frame.
    constexpr uint64_t kFirstStep = 16;
    uint64_t packet = Bisect(file, layout, target.timeMs);
    for (uint64_t step = kFirstStep;; step *= 2)
    {
        packet -= std::min(packet, step);
        const CPayloadReader start(file, layout, packet);
        const std::optional<CPayloadReader> found = LastKeyFrame(start, target);
        if (found || packet == 0)
            return found.value_or(start);
    }
}

} // namespace zt::asf
