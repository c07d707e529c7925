/*
 * Lays out the planes of all slots in one block and links the frame, top-field and bottom-field
 * view of each slot to them. The constructor sets the links once; Prepare later resets a slot for
 * a new picture but keeps its links. Offsets and fill ranges in chroma are derived from the luma
 * sizes.
 */
#include "h264/pictures/frame_pool.h"

#include <algorithm>

#include "h264/allocate.h"
#include "h264/pictures/display_ring.h"

namespace zt
{
namespace
{

constexpr size_t kCacheLineBytes = 64;
constexpr uint8_t kBlackLuma = 0;
constexpr uint8_t kNeutralChroma = 128;

static_assert(CFramePool::kMaxSlots == CFramePool::SlotsFor(kMaxRefFrames));
static_assert(CFramePool::kMaxSlots <= CDisplayRing::kCapacity);

constexpr size_t ChromaBytes(size_t lumaBytes)
{
    return lumaBytes / 4;
}

constexpr size_t FrameBytes(size_t lumaBytes)
{
    return lumaBytes + 2 * ChromaBytes(lumaBytes);
}

} // namespace

CFrameBlock::CFrameBlock(uint32_t mbCount, uint32_t frameCount)
    : m_lumaBytes(size_t{mbCount} * kLumaMbSize * kLumaMbSize),
      m_samples(H264D_AlignedCalloc(frameCount * FrameBytes(m_lumaBytes) + kCacheLineBytes))
{
}

H264Planes CFrameBlock::Planes(uint32_t frame) const
{
    const auto address = reinterpret_cast<uintptr_t>(m_samples.Data());
    // The block has kCacheLineBytes to spare so that the first frame can start at a multiple of
    // 64: an address 16 bytes past one skips 48 bytes.
    uint8_t* const luma = &m_samples[RoundUp(address, kCacheLineBytes) - address + frame * FrameBytes(m_lumaBytes)];
    return {luma, luma + m_lumaBytes, luma + m_lumaBytes + ChromaBytes(m_lumaBytes)};
}

CFramePool::CFramePool(uint32_t mbCount, uint32_t refFrames)
    : m_slotCount(SlotsFor(refFrames)), m_block(mbCount, m_slotCount)
{
    for (uint32_t slot = 0; slot < m_slotCount; ++slot)
    {
        // The pointers lead into this object's own arrays, so the views are tied to its address.
        m_frames[slot] = m_topFields[slot] = m_bottomFields[slot] = {&m_frames[slot], &m_topFields[slot],
                                                                     &m_bottomFields[slot], slot, m_block.Planes(slot)};
        m_topFields[slot].eStructure = kStructureTopField;
        m_bottomFields[slot].eStructure = kStructureBottomField;
    }
}

void CFramePool::Prepare(H264PictureRecord& frame, const H264SpsRecord& sps)
{
    // The right side reads the old links before the assignment replaces them, and members not
    // listed go back to their defaults.
    frame = {frame.pstFrame, frame.pstTop, frame.pstBottom, frame.u32Slot, frame.stPlanes};
    // The assignment above resets the frame view alone, so the marks of the field views are
    // cleared separately.
    frame.pstTop->eMark = frame.pstBottom->eMark = H264RefMark::Unused;

    // What no slice covers shows black, not green. Luma is written too, though fresh memory reads as zeros, so that a
    // picture holds nothing that the decoder did not write. Filled only now, so that an unused slot takes no memory.
    size_t& inUse = m_lumaBytesInUse[frame.u32Slot];
    // A slot filled up to 1000 luma bytes that now needs 1500 gets bytes 1000 to 1499 in luma and
    // 250 to 374 in each chroma plane. A smaller picture fills nothing.
    const size_t needed = std::max(inUse, size_t{sps.Width()} * sps.FrameHeight());
    std::fill(frame.stPlanes.pu8Y + inUse, frame.stPlanes.pu8Y + needed, kBlackLuma);
    for (uint8_t* plane : {frame.stPlanes.pu8Cb, frame.stPlanes.pu8Cr})
        std::fill(plane + ChromaBytes(inUse), plane + ChromaBytes(needed), kNeutralChroma);
    inUse = needed;
}

} // namespace zt
