#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "audio/pcm_ring.h"
#include "base/packet_ring.h"
#include "platform/sound.h"

namespace zt
{

/// The jitter control of sound output: the ring of decoded PCM, the blocks that the device holds, and the choice of
/// what it is given next. It knows neither device nor thread; its owner serialises the calls.
class CPlayoutQueue
{
public:
    static constexpr uint32_t kRingBytes = 0x20000;
    static constexpr int32_t kDefaultLowWatermark = 0;
    static constexpr int32_t kDefaultHighWatermark = 30;

    /// As IPcmRing. Memory is taken by the first Put.
    uint32_t CheckRoom(size_t pcmBytes) const;
    uint32_t Put(std::span<const uint8_t> pcm, uint64_t time);

    uint32_t SetWatermarks(int32_t low, int32_t high);
    void SetMute(bool muted) { m_muted = muted; }

    /// Has the first backlog that builds up skipped, or none.
    void ArmBacklogSkip(bool armed);

    /// The next block for the device, valid until the next call; empty when it needs none now.
    std::span<const uint8_t> NextBlock(size_t frameBytes);

    /// The device has played all but this many of the blocks it was given.
    void SetPending(size_t blocks);

    /// The device is gone. The sound that it had not played is the first that the next device gets.
    void Rewind();

    void Clear();

    uint32_t RecordCount() const { return m_ring.RecordCount(); }
    size_t PendingBlocks() const { return m_written; }

    /// The records that have left the ring and have not been played to their end.
    uint32_t HeldRecords() const;

    /// Whether there is anything but silence to play.
    bool HasSound() const;

    /// The time of the record being played; 0 during silence.
    uint64_t CurrentTime() const;

private:
    static constexpr size_t kSlots = IPcmOutput::kMaxBlocks;

    struct Block
    {
        uint64_t time;
        uint32_t length;
        bool isSilence;
        std::array<uint8_t, kMaxAudioFrameBytes> pcm;
    };

    struct Record
    {
        uint64_t time;
        std::span<const uint8_t> pcm;
    };

    struct Storage
    {
        std::array<Block, kSlots> blocks;
        std::array<uint8_t, RingRecord::kAttributeBytes + kMaxAudioFrameBytes> packet;
        std::array<uint8_t, kMaxAudioFrameBytes> zeros;
    };

    Block& BlockAt(size_t index) const { return m_storage[0].blocks[(m_first + index) % kSlots]; }
    bool Refill(size_t frameBytes);
    Record TakeRecord();
    void DropRecords(int32_t count);
    void HoldSilence();

    CPacketRing m_ring;
    CAlignedBuffer<Storage> m_storage;

    size_t m_first = 0;   ///< The slot of the oldest block.
    size_t m_held = 0;    ///< Blocks not yet played...
    size_t m_written = 0; ///< ...and those of them that the device has.

    int32_t m_lowWatermark = kDefaultLowWatermark;
    int32_t m_highWatermark = kDefaultHighWatermark;
    bool m_muted = false;
    bool m_skipArmed = false;
    size_t m_recordsBeforeSkip = 0;

    uint32_t m_silenceLength = 0; ///< That of the last record.
    uint32_t m_silenceLeft = 0;   ///< Blocks of silence until the device may run dry.
};

} // namespace zt
