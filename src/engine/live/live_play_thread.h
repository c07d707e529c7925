#pragma once

#include <atomic>
#include <thread>

#include "base/frame_desc.h"
#include "base/packet_ring.h"
#include "engine/live/live_statistics.h"
#include "engine/play_components.h"
#include "platform/timer.h"

namespace zt
{

class CLiveStreamInput;
class IVideoDecoder;

/// The thread that takes frames from the live ring, decodes and draws them, and sets its own pace.
///
/// It runs from construction to destruction. Other threads only set the stream mode, which is atomic.
class CLivePlayThread
{
public:
    struct Setup
    {
        PlayComponents components; ///< The decode stage is open.
        const CLiveStreamInput& input;
        CPacketRing& ring;
        CLiveStatistics& statistics;
        uint32_t packetBytes;     ///< For a record of the ring at first: enough for an ordinary stream.
        uint32_t nominalInterval; ///< Milliseconds per frame.
    };

    /// Throws when memory or a thread cannot be had.
    CLivePlayThread(const Setup& setup, uint32_t streamMode);
    ~CLivePlayThread();

    void SetStreamMode(uint32_t mode) { m_streamMode = mode; }

private:
    void Run();
    uint32_t Tick(uint32_t mode);
    uint32_t NextPeriod() const;
    void DecodeStep(bool show);
    bool TakePacket();
    void OnEmptyRing(bool show);
    bool DecodeAndDraw(const CFrameDesc& frame, bool show);
    void Draw();

    const Setup m_setup;
    IVideoDecoder* m_decoder = nullptr;

    CAlignedBuffer<> m_packetBuffer;
    CFrameDesc m_packet; ///< In the packet buffer.
    CDecFrameDesc m_picture;
    CDecFrameDesc m_merged;
    uint32_t m_fieldSignal = FIELD_SIGNAL_FRAME; ///< Of the picture drawn last.
    uint32_t m_emptyTicks = 0;
    uint64_t m_previousTime = 0;
    uint64_t m_lastTime = 0;

    std::atomic<uint32_t> m_streamMode;
    std::atomic<bool> m_quit = false;
    CTimer m_timer;
    std::thread m_thread;
};

} // namespace zt
