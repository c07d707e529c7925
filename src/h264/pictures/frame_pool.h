#pragma once

#include <array>
#include <span>

#include "base/mem_util.h"
#include "h264/picture_record.h"

namespace zt
{

/// Frames of one size in one block. A smaller picture uses the start of each plane, and the rest is never touched.
class CFrameBlock
{
public:
    CFrameBlock(uint32_t mbCount, uint32_t frameCount);

    size_t LumaBytes() const { return m_lumaBytes; }
    H264Planes Planes(uint32_t frame) const;

private:
    size_t m_lumaBytes;
    CAlignedBuffer<> m_samples;
};

/// The slots that pictures are decoded into, with their three views each.
class CFramePool
{
public:
    /// A full decoded picture buffer of twice the reference frames, and room to decode and to hand out beside it.
    static constexpr uint32_t SlotsFor(uint32_t refFrames) { return 2 * refFrames + 4; }
    static constexpr uint32_t kMaxSlots = 36;

    CFramePool(uint32_t mbCount, uint32_t refFrames);

    CFramePool(const CFramePool&) = delete;
    CFramePool& operator=(const CFramePool&) = delete;

    std::span<H264PictureRecord> Frames() { return std::span(m_frames).first(m_slotCount); }

    /// Makes a free slot ready for a new frame of that sequence: it holds no field, no mark and no statistics, and its
    /// planes show black where no frame has been before.
    void Prepare(H264PictureRecord& frame, const H264SpsRecord& sps);

private:
    uint32_t m_slotCount;
    CFrameBlock m_block;
    std::array<H264PictureRecord, kMaxSlots> m_frames{};
    std::array<H264PictureRecord, kMaxSlots> m_topFields{};
    std::array<H264PictureRecord, kMaxSlots> m_bottomFields{};
    std::array<size_t, kMaxSlots> m_lumaBytesInUse{}; ///< how much of each slot's planes has been filled
};

} // namespace zt
