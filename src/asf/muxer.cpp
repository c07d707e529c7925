#include "asf/muxer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <tuple>

#include "base/frame_desc.h"

namespace zt::asf
{
namespace
{

uint64_t TicksSince1601()
{
    using namespace std::chrono;
    using Ticks = duration<int64_t, std::ratio<1, kTicksPerSecond>>;
    const sys_days epoch = year{1601} / January / 1;
    return static_cast<uint64_t>((time_point_cast<Ticks>(system_clock::now()) - epoch).count());
}

/// The serial number tells apart the files that one process begins within a tick of the clock.
Guid NewFileId(uint64_t creationTime)
{
    static std::atomic<uint32_t> serial;
    return {.u32Data1 = ++serial, .u64Data4 = creationTime};
}

} // namespace

CMuxer::CMuxer(const Profile& profile) : m_profile(profile)
{
    m_properties.u64CreationTime = TicksSince1601();
    m_properties.stFileId = NewFileId(m_properties.u64CreationTime);
    m_properties.u64PrerollMs = kBufferWindowMs;
    m_properties.u32Flags = FileProperties::kBroadcast;
    m_properties.u32PacketBytes = CPacketWriter::kPacketBytes;
}

bool CMuxer::Create(IFileSystem& files, const std::string& path)
{
    m_file = files.Open(path, FileMode::Create);
    const std::optional<size_t> headerBytes = m_file ? StoreHeader() : std::nullopt;
    if (headerBytes)
        m_packets.Attach(*m_file, *headerBytes);
    return headerBytes.has_value();
}

bool CMuxer::WriteSample(uint32_t stream, uint64_t time, std::span<const uint8_t> bytes, bool isKey)
{
    uint8_t& lastNumber = m_objectNumbers[stream - 1];
    const uint32_t timeMs = LowWord(time / kTicksPerMs);
    const MediaObject object{.stream = static_cast<uint8_t>(stream),
                             .number = static_cast<uint8_t>(lastNumber + 1),
                             .isKey = isKey,
                             .sendTimeMs = timeMs,
                             .presentationTimeMs = timeMs + kBufferWindowMs,
                             .bytes = bytes};
    const std::optional<PacketRun> packets = m_packets.Write(object);
    if (!packets)
        return false;

    lastNumber = object.number;
    m_lastTimeMs = std::max(m_lastTimeMs, timeMs);
    if (isKey && stream == m_profile.videoStream)
        m_index.AddKeyFrame(object.presentationTimeMs, *packets);
    return true;
}

bool CMuxer::Finish()
{
    const uint64_t packetCount = m_packets.PacketCount();
    const uint64_t duration = packetCount == 0 ? 0 : m_lastTimeMs * kTicksPerMs + TimePerFrame(m_profile);
    m_properties.u64PacketCount = packetCount;
    m_properties.u64SendDuration = duration;
    m_properties.u64PlayDuration = duration + kBufferWindowMs * kTicksPerMs;
    m_properties.u64FileBytes = m_packets.End();

    // Audio alone is sought by its bit rate.
    const bool seekable = m_profile.videoStream == 0 || AppendIndex();
    m_properties.u32Flags = seekable ? FileProperties::kSeekable : 0;
    const bool completed = StoreHeader().has_value();
    return m_file->Close() && completed && seekable;
}

std::optional<size_t> CMuxer::StoreHeader()
{
    std::array<uint8_t, kMaxHeaderBytes> buffer;
    CByteWriter header(buffer);
    WriteHeader(header, m_profile, m_properties);
    if (!m_file->WriteAt(0, header.Written()))
        return std::nullopt;
    return header.Size();
}

bool CMuxer::AppendIndex()
{
    const std::span<const uint8_t> index = m_index.Finish(m_properties.stFileId, m_lastTimeMs + kBufferWindowMs);
    if (!m_file->WriteAt(m_packets.End(), index))
    {
        std::ignore = m_file->Truncate(m_packets.End());
        return false;
    }
    m_properties.u64FileBytes += index.size();
    return true;
}

} // namespace zt::asf
