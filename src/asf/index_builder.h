#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "asf/objects.h"
#include "asf/packet_writer.h"

namespace zt::asf
{

/// Builds the Simple Index Object (6.1) of the video stream. It begins with an entry a second; whenever it is full,
/// every other entry goes and the interval doubles, so neither a long recording nor a leap of the clock makes it large.
/// Times are presentation times, and never decrease.
class CIndexBuilder
{
public:
    static constexpr uint32_t kMaxEntries = 32768;

    /// Reserves all that it will need, and throws std::bad_alloc without it.
    CIndexBuilder();

    void AddKeyFrame(uint32_t timeMs, const PacketRun& packets);

    /// The whole object, with entries up to the given time. The bytes stay the builder's.
    std::span<const uint8_t> Finish(const Guid& fileId, uint32_t endTimeMs);

private:
    void FillBefore(uint64_t timeMs);
    void DropEveryOtherEntry();
    uint32_t EntryCount() const;

    std::vector<uint8_t> m_object; ///< Room for the head, then the entries as the file holds them.
    uint32_t m_intervalMs;
    std::optional<PacketRun> m_lastKeyFrame;
    uint16_t m_maxPacketCount = 0;
};

} // namespace zt::asf
