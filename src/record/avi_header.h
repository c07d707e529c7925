#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/container_info.h"

namespace zt::avi
{

/// The header has one size whatever it holds, so it can be written again in place. The first chunk follows it.
constexpr uint32_t kFileHeaderBytes = 512;

enum class IndexState
{
    Pending, ///< The file is still growing.
    Written,
    Lost ///< The file is finished, but the disk did not take the index.
};

/// What the header tells of a file. A stream is listed once it has a chunk.
struct FileSummary
{
    std::optional<ContainerVideoInfo> video; ///< Its frame rate is not 0.
    std::optional<ContainerAudioInfo> audio;
    uint32_t videoFrames = 0;
    uint32_t audioChunks = 0;
    uint32_t moviBytes = 0; ///< Of all chunks, with their heads and pad bytes.
    IndexState index = IndexState::Pending;
};

std::array<uint8_t, kFileHeaderBytes> MakeFileHeader(const FileSummary& file);

} // namespace zt::avi
