#include "audio/playout_queue.h"

#include <algorithm>

#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// A drop leaves this many records, the one that is played next among them.
constexpr int32_t kRecordsKept = 4;

/// A ring that holds more than this has a backlog.
constexpr int32_t kBacklogRecords = 5;

/// Sound that arrives at its own pace would be heard in pieces from a device that has nothing in hand. So a dry device
/// is first given as much silence as it takes to have this many blocks to play.
constexpr uint32_t kStartingBlocks = 3;

/// Silence is added only when the device is down to its last block; any earlier, it would cut into sound that is late
/// but still in time.
constexpr size_t kLastBlock = 1;

/// After this many blocks of silence in a row, the sound has ended and the device is left to run dry.
constexpr uint32_t kMaxSilentBlocks = 25;

/// The ring bytes that this much PCM takes at most.
size_t RingBytesFor(size_t pcmBytes)
{
    const size_t records = (pcmBytes + kMaxAudioFrameBytes - 1) / kMaxAudioFrameBytes;
    return RoundUp(pcmBytes, sizeof(uint32_t)) + records * sizeof(RingRecord);
}

} // namespace

uint32_t CPlayoutQueue::CheckRoom(size_t pcmBytes) const
{
    const size_t needed = RingBytesFor(pcmBytes);
    if (needed >= kRingBytes)
        return ERR_INVALID_PARAM;
    return needed < kRingBytes - m_ring.UsedBytes() ? 0 : ERR_NO_BUFFER;
}

uint32_t CPlayoutQueue::Put(std::span<const uint8_t> pcm, uint64_t time)
{
    if (CheckRoom(pcm.size()) != 0)
        return ERR_OPERATE_FAILED;
    if (!m_storage && m_ring.Allocate(kRingBytes) == 0)
        m_storage = CAlignedBuffer<Storage>(1);
    if (!m_storage)
        return ERR_NULL_POINTER;

    while (!pcm.empty())
    {
        const auto length = static_cast<uint32_t>(std::min<size_t>(pcm.size(), kMaxAudioFrameBytes));
        m_ring.Put(pcm.data(), length, LowWord(time), HighWord(time));
        pcm = pcm.subspan(length);
    }
    return 0;
}

uint32_t CPlayoutQueue::SetWatermarks(int32_t low, int32_t high)
{
    if (low < 0 || low >= high)
        return ERR_INVALID_PARAM;
    m_lowWatermark = low;
    m_highWatermark = high;
    return 0;
}

void CPlayoutQueue::ArmBacklogSkip(bool armed)
{
    m_skipArmed = armed;
    // The device is opened by the first record. What an open device would have taken meanwhile is no backlog.
    m_recordsBeforeSkip = RecordCount() == 0 ? kSlots : 0;
}

std::span<const uint8_t> CPlayoutQueue::NextBlock(size_t frameBytes)
{
    if (m_written == m_held && !Refill(frameBytes))
        return {};
    const Block& block = BlockAt(m_written++);
    return std::span(m_muted || block.isSilence ? m_storage[0].zeros : block.pcm).first(block.length);
}

void CPlayoutQueue::SetPending(size_t blocks)
{
    const size_t played = m_written - std::min(blocks, m_written);
    m_first = (m_first + played) % kSlots;
    m_held -= played;
    m_written -= played;
}

void CPlayoutQueue::Rewind()
{
    size_t kept = 0;
    for (size_t index = 0; index < m_held; ++index)
    {
        if (!BlockAt(index).isSilence)
            BlockAt(kept++) = BlockAt(index);
    }
    m_held = kept;
    m_written = 0;
    m_silenceLeft = 0;
}

void CPlayoutQueue::Clear()
{
    m_ring.Reset();
    m_held = 0;
    Rewind();
}

uint32_t CPlayoutQueue::HeldRecords() const
{
    uint32_t records = 0;
    for (size_t index = 0; index < m_held; ++index)
        records += BlockAt(index).isSilence ? 0 : 1;
    return records;
}

bool CPlayoutQueue::HasSound() const
{
    return static_cast<int32_t>(RecordCount()) > m_lowWatermark || HeldRecords() != 0;
}

uint64_t CPlayoutQueue::CurrentTime() const
{
    return m_written != 0 ? BlockAt(0).time : 0;
}

bool CPlayoutQueue::Refill(size_t frameBytes)
{
    if (m_held == kSlots)
        return false;

    while (static_cast<int32_t>(RecordCount()) > m_lowWatermark)
    {
        const Record record = TakeRecord();
        const auto pcm = record.pcm.first(record.pcm.size() / frameBytes * frameBytes);
        if (pcm.empty())
            continue;

        m_silenceLength = static_cast<uint32_t>(pcm.size());
        m_silenceLeft = kMaxSilentBlocks;
        if (m_held == 0)
        {
            while (m_held + 1 + RecordCount() < kStartingBlocks)
                HoldSilence();
        }
        Block& block = BlockAt(m_held++);
        block.time = record.time;
        block.length = m_silenceLength;
        block.isSilence = false;
        std::ranges::copy(pcm, block.pcm.begin());
        return true;
    }

    if (m_held > kLastBlock || m_silenceLeft == 0)
        return false;
    --m_silenceLeft;
    HoldSilence();
    return true;
}

CPlayoutQueue::Record CPlayoutQueue::TakeRecord()
{
    const auto count = static_cast<int32_t>(RecordCount());
    if (count >= m_highWatermark)
        DropRecords(count - kRecordsKept);

    auto& packet = m_storage[0].packet;
    uint32_t length = 0;
    m_ring.Get(packet.data(), static_cast<uint32_t>(packet.size()), &length);

    if (m_recordsBeforeSkip != 0)
    {
        --m_recordsBeforeSkip;
    }
    else if (m_skipArmed && count > kBacklogRecords)
    {
        m_skipArmed = false;
        DropRecords(count - kRecordsKept);
    }

    CByteReader reader({packet.data(), length});
    const uint64_t time = reader.U64();
    return {time, reader.Rest()};
}

void CPlayoutQueue::DropRecords(int32_t count)
{
    for (; count > 0; --count)
        m_ring.DropHead();
}

void CPlayoutQueue::HoldSilence()
{
    Block& block = BlockAt(m_held++);
    block.time = 0;
    block.length = m_silenceLength;
    block.isSilence = true;
}

} // namespace zt
