#pragma once

#include <cstdint>

#include "ztplayer/types.h"

namespace zt
{

/// Writes one recording. The calls come in the order Open, SetVideoFormat and/or SetAudioFormat, Begin, Write..., End,
/// Close; after a failure before the first Write, Close follows at once. Each returns 0 or a player's result code.
///
/// A sink has no lock: its owner lets in one thread at a time.
class IRecordSink
{
public:
    virtual ~IRecordSink() = default;

    virtual uint32_t Open(const char* path) = 0;
    virtual uint32_t Close() = 0;

    /// Both declare a stream and give the number, never 0, under which Write() takes its frames.
    virtual uint32_t SetVideoFormat(const VideoInfo* format, uint32_t* stream) = 0;
    virtual uint32_t SetAudioFormat(const AudioFormat* format, uint32_t* stream) = 0;

    virtual uint32_t Begin() = 0;

    /// On success the system has the frame, so it outlives the process. On failure the file ends with the frame before.
    virtual uint32_t Write(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length,
                           uint32_t keyFlag) = 0;

    /// Finishes and closes the file. After a failure it is closed too, and as readable as the disk allows.
    virtual uint32_t End() = 0;
};

} // namespace zt
