#pragma once

#include <cstdint>

#include "base/container_info.h"
#include "base/frame_desc.h"
#include "ztplayer/result.h"
#include "ztplayer/types.h"

namespace zt
{

/// One kind of recorded file, in the player's records and result codes. What a kind cannot do gives ERR_UNSPECIFIED.
/// Destruction closes it.
class IFileSource
{
public:
    virtual ~IFileSource() = default;

    /// 0 when the file is of this kind.
    virtual uint32_t Open(const char* path) = 0;
    virtual uint32_t Close() = 0;

    virtual uint32_t GetFileAttr(FileAttr& attr, const PlayBackAttr& playBack) = 0;

    /// The frame's u32StreamKind is its stream number; its bytes are valid until the next read, rewind or
    /// close, or the next seek that succeeds.
    virtual uint32_t ReadFrame(FrameInfo& frame) = 0;

    virtual uint32_t SeekTime(uint32_t /*mode*/, uint64_t /*milliseconds*/) { return ERR_UNSPECIFIED; }

    /// Goes to a key frame near the byte position, and writes back where that lies.
    virtual uint32_t SeekPosition(uint64_t& /*position*/) { return ERR_UNSPECIFIED; }

    virtual uint32_t IsSeekable(uint32_t& seekable) = 0;
    virtual uint32_t GetVideoInfo(VideoInfo& video) = 0;
    virtual uint32_t GetAudioFormat(AudioFormat& audio) = 0;

    /// The number of the audio stream as the file tells it now, with its record. A recording that is still being
    /// written may gain one after it was opened; the kinds that cannot give kNoStream and leave the record alone.
    virtual uint32_t GetAudioStream(AudioFormat& /*audio*/) { return kNoStream; }
    virtual uint32_t Rewind() = 0;

    virtual uint32_t GetFileSize(uint64_t& size)
    {
        size = 0;
        return ERR_UNSPECIFIED;
    }

    virtual uint32_t GetPosition(uint64_t& position)
    {
        position = 0;
        return ERR_UNSPECIFIED;
    }
};

} // namespace zt
