/*
 * Creates decoder instances, runs a stream through one and gathers its pictures, each copied
 * inside the output handler so that it outlasts the call that delivered it. A failed creation
 * becomes an exception, so a test can use the returned instance at once. The checksum runs over
 * the samples of the pictures in output order and ends as lower-case hex text.
 */
#include "h264/decoding.h"

#include <cstring>
#include <stdexcept>

#include "base/bytes.h"

namespace zt::test
{

// The copied record still holds the decoder's own pointers, so later reads go through samples,
// stats and data.
Picture::Picture(const DecOutputPicture& output) : record(output)
{
    for (const ByteSpan plane : PlanesOf(output))
        samples.insert(samples.end(), plane.begin(), plane.end());
    std::memcpy(&stats, output.pu32Stats, sizeof stats);
    for (const DecPictureData* link = output.pstData; link != nullptr; link = link->pstNext)
        data.emplace_back(link->pu8Data, link->pu8Data + link->u32Len);
}

namespace
{

H264DecoderPtr Create(const DecConfig& config)
{
    H264DecoderPtr decoder(H264D_Create(&config));
    if (!decoder)
        throw std::runtime_error("H264D_Create failed");
    return decoder;
}

} // namespace

H264DecoderPtr MakeDecoder(uint32_t flags, uint32_t refFrames, const char* watermarkKey)
{
    const WmKeyDesc key = {0, kWatermarkKeyBytes, reinterpret_cast<const uint8_t*>(watermarkKey)};
    return Create({11, 9, refFrames, flags, &key});
}

H264DecoderPtr MakeDecoderFor(uint32_t widthMbs, uint32_t heightMbs, uint32_t flags)
{
    // No key is passed, and creation with the watermark check on fails without one, so that flag
    // is masked out.
    return Create({widthMbs, heightMbs, 2, flags & ~uint32_t{H264D_CFG_WATERMARK}, nullptr});
}

Pictures DecodeStream(H264DecContext& decoder, ByteSpan stream)
{
    Pictures pictures;
    FeedStream(decoder, stream, stream.size(), [&](const DecOutputPicture& output) { pictures.emplace_back(output); });
    return pictures;
}

Pictures DecodeFrames(H264DecContext& decoder, ByteSpan stream)
{
    Pictures pictures;
    FeedFrames(decoder, SplitFrames(stream), [&](const DecOutputPicture& output) { pictures.emplace_back(output); });
    return pictures;
}

// The compression function is the watermark's; the published checksums of the vectors vouch for it.
void CMd5::Add(ByteSpan blocks)
{
    H264WmBlock block{};
    // Each step copies a full block, so the size must be a multiple of it.
    for (size_t offset = 0; offset < blocks.size(); offset += block.size())
    {
        std::memcpy(block.data(), &blocks[offset], block.size());
        H264D_WmMd5Transform(m_digest, block);
    }
}

std::string CMd5::Finish()
{
    H264WmBlock padding = {0x80};
    // Whole blocks leave no remainder, so the padding is one block: 0x80, zeros, then the length
    // in bits. Two blocks give 1024, read before Add runs over the padding.
    StoreLe<uint64_t>(&padding[56], uint64_t{512} * m_digest.u32Blocks);
    Add(padding);
    return Hex({reinterpret_cast<const uint8_t*>(m_digest.au32State.data()), sizeof m_digest.au32State});
}

std::string Md5(const Pictures& pictures)
{
    CMd5 md5;
    for (const Picture& picture : pictures)
        md5.Add(picture.samples);
    return md5.Finish();
}

std::string Hex(ByteSpan bytes)
{
    std::string text;
    for (const uint8_t byte : bytes)
        text += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
    return text;
}

} // namespace zt::test
