#pragma once

#include "base/frame_desc.h"

// The three interfaces through which the components report to the player. A frame or a picture goes straight on to one
// of the caller's callbacks, so it is never handed over with a lock held.

namespace zt
{

/// Receives captured blocks of sound, or coded talk frames. The frame is valid only during the call.
class IFrameSink
{
public:
    virtual ~IFrameSink() = default;
    virtual uint32_t OnFrame(const CFrameDesc* frame) = 0;
};

/// Only notes the event, to be reported later: it may be called under a lock.
class IPlayerEventSink
{
public:
    virtual ~IPlayerEventSink() = default;
    virtual uint32_t OnEvent(PlayerEventType type, uint32_t value) = 0;
};

/// Receives every picture as the decoder made it. The picture is valid only during the call.
class IDecodedFrameSink
{
public:
    virtual ~IDecodedFrameSink() = default;
    virtual uint32_t OnDecodedFrame(const DecPicture* picture, uint32_t reserved) = 0;
};

} // namespace zt
