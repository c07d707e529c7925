#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "asf/header_writer.h"
#include "asf/index_builder.h"
#include "asf/packet_writer.h"
#include "platform/file.h"

namespace zt::asf
{

/// Lays out one file: header, packets and index. Until Finish() the header carries the broadcast flag, under which a
/// reader takes the packets as it finds them, so a file that is never finished plays to its last sample.
class CMuxer
{
public:
    /// The last sample time that the 32-bit milliseconds of a payload can hold: a little under 50 days.
    static constexpr uint64_t kMaxTimeMs = UINT32_MAX - kBufferWindowMs;

    /// Takes all the memory that it will need, and throws std::bad_alloc without it.
    explicit CMuxer(const Profile& profile);

    /// Creates the file and writes its first header. The other members need that this has succeeded.
    bool Create(IFileSystem& files, const std::string& path);

    /// Takes a sample of one of the profile's streams, with its time in ticks of 100 ns.
    /// When it cannot be written, the file ends with the sample before.
    bool WriteSample(uint32_t stream, uint64_t time, std::span<const uint8_t> bytes, bool isKey);

    /// Appends the index, completes the header and closes the file. One step that fails does not stop the next.
    bool Finish();

private:
    /// Gives the header's length.
    std::optional<size_t> StoreHeader();
    bool AppendIndex();

    Profile m_profile;
    FileProperties m_properties;
    std::unique_ptr<IFile> m_file;
    CPacketWriter m_packets;
    CIndexBuilder m_index;
    std::array<uint8_t, 2> m_objectNumbers{}; ///< The last of each stream.
    uint32_t m_lastTimeMs = 0;
};

} // namespace zt::asf
