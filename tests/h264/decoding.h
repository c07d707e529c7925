// Runs the decoder for the tests and keeps what it returns.
#pragma once

#include <string>
#include <vector>

#include "h264/post/wm_digest.h"
#include "h264dec/feed.h"
#include "support/test_files.h"

namespace zt::test
{

/// A copy of a picture, with all that its record pointed to.
struct Picture
{
    explicit Picture(const DecOutputPicture& output);

    DecOutputPicture record;
    Bytes samples;
    DecPictureStats stats{};
    std::vector<Bytes> data; ///< the chain of pstData

    uint8_t Luma(uint32_t x, uint32_t y) const { return samples[y * record.u32Width + x]; }
};

using Pictures = std::vector<Picture>;

/// An instance for 176x144 pictures; throws when it cannot be created.
H264DecoderPtr MakeDecoder(uint32_t flags = 0, uint32_t refFrames = 2, const char* watermarkKey = "12345678");
/// Likewise for pictures of up to widthMbs x heightMbs macroblocks, without the watermark check.
H264DecoderPtr MakeDecoderFor(uint32_t widthMbs, uint32_t heightMbs, uint32_t flags = 0);

Pictures DecodeStream(H264DecContext& decoder, ByteSpan stream);
Pictures DecodeFrames(H264DecContext& decoder, ByteSpan stream);

/// RFC 1321, for messages of whole blocks, as planes are.
class CMd5
{
public:
    void Add(ByteSpan blocks);
    std::string Finish();

private:
    H264WmDigest m_digest;
};

std::string Md5(const Pictures& pictures);

std::string Hex(ByteSpan bytes);

} // namespace zt::test
