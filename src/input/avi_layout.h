#pragma once

#include <cstdint>
#include <optional>

#include "base/container_info.h"
#include "base/read_only_file_stream.h"

namespace zt
{

/// What a walk over the outer chunks of an AVI file tells. Of several streams of one type, the last counts.
struct AviLayout
{
    /// Nothing when the file is not RIFF AVI, has no movie list, or has damaged headers or more than four streams.
    /// The file may end anywhere behind the start of the movie list.
    static std::optional<AviLayout> Read(CReadOnlyFileStream& stream);

    ContainerFileInfo file; ///< Without name and path. Seekable with an index and a video stream.
    ContainerVideoInfo video = kNoVideo;
    ContainerAudioInfo audio;

    /// The ticks that one chunk lasts.
    uint64_t videoFrameDuration = 0;
    uint64_t audioFrameDuration = 0;

    uint64_t movieStart = 0; ///< The first chunk of the movie list.
    uint64_t indexStart = 0; ///< The first entry of "idx1".
    uint32_t indexEntries = 0;
};

} // namespace zt
