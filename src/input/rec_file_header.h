#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/container_info.h"

namespace zt
{

/// What the header of a device recording tells.
struct RecFileHeader
{
    static constexpr uint32_t kBytes = 512;
    static constexpr uint32_t kChannels = 4;

    /// Nothing when the bytes are too few or lack the signature.
    static std::optional<RecFileHeader> Read(std::span<const uint8_t> bytes);

    uint32_t u32Duration = 0;   ///< Seconds, by the time of day at the start and at the end.
    ContainerAudioInfo stAudio; ///< Without the codec, which only the chunks tell.
    std::array<ContainerVideoInfo, kChannels> astVideo;
};

} // namespace zt
