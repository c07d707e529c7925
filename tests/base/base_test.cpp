/*
 * Checks the basic building blocks: aligned buffers, frame descriptors, bounded byte access and
 * the reported CPU level.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/cpu_level.h"
#include "base/frame_desc.h"
#include "support/allocation_probe.h"

namespace zt::test
{

TEST(AlignedMemory, IsAlignedAndZeroOrAbsent)
{
    for (const size_t size : {0, 1, 17, 100'000, 1 << 20})
    {
        const CAlignedBuffer<> buffer(size);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 16, 0u);
        EXPECT_EQ(size_t(std::ranges::count(buffer.Span(), 0)), size);
    }
    EXPECT_EQ(CMemUtil::AlignedAlloc(SIZE_MAX - 3), nullptr);
    // The byte count would wrap: (SIZE_MAX / 4 + 2) * 4 comes to 4, so an unchecked product would
    // yield a tiny buffer.
    EXPECT_FALSE(CAlignedBuffer<uint32_t>(SIZE_MAX / 4 + 2));

    CAllocationProbe probe;
    // From here on allocations fail, and a descriptor must then have an empty buffer instead of
    // throwing.
    probe.FailAfter(0);
    EXPECT_TRUE(CFrameDesc(64).Buffer().empty());
    EXPECT_TRUE(CFrameDesc(1 << 20).Buffer().empty());
}

TEST(FrameDesc, KeepsItsBufferAcrossCopiesAndResets)
{
    CDecFrameDesc owner(32);
    uint8_t* const buffer = owner.info.pu8Data;
    {
        const CFrameDesc copy(owner);
        EXPECT_EQ(copy.info.pu8Data, buffer);
        // A copy shares the address but not the ownership, so its end must leave the owner's
        // buffer alone.
        EXPECT_TRUE(copy.Buffer().empty());
    }

    uint8_t foreign = 0;
    CDecFrameDesc view;
    view.info.pu8Data = view.picture.pu8Y = &foreign;
    owner.CopyAll(view);
    EXPECT_EQ(owner.picture.pu8Y, &foreign);

    // Reset goes back to the descriptor's own buffer, even after CopyAll has replaced the pointer.
    owner.Reset();
    EXPECT_EQ(owner.info.pu8Data, buffer);
    EXPECT_EQ(owner.picture.pu8Y, nullptr);
}

TEST(Bytes, ReaderAndWriterStopAtTheEnd)
{
    uint8_t buffer[7] = {};
    CByteWriter writer(buffer);
    writer.U32(FourCc("RIFF"));
    writer.U16Be(0x0102);
    EXPECT_TRUE(writer.Ok());
    writer.U16(0xFFFF);
    // One byte is still free, but a failed write is final, so that byte stays 0.
    writer.U8(0xFF);
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(std::string(buffer, buffer + 7), std::string("RIFF\1\2\0", 7));

    CByteReader reader(buffer);
    EXPECT_EQ(reader.U32Be(), 0x52494646u);
    EXPECT_EQ(reader.U16(), 0x0201);
    EXPECT_TRUE(reader.Ok());
    // Cut to 32 bits this count would be 0 and skip nothing.
    reader.Skip(uint64_t{1} << 32);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.Ok());
}

TEST(CpuLevel, IsSse2HereUnlessCapped)
{
    {
        const CCpuLevelCap cap(CPU_LEVEL_CMOV);
        EXPECT_EQ(CPU_GetLevel(), CPU_LEVEL_CMOV);
    }
    EXPECT_EQ(CPU_GetLevel(), CPU_LEVEL_SSE2);
}

} // namespace zt::test
