/*
 * Drives the decoder with a stream in arbitrary pieces or frame by frame, and passes each picture
 * that comes out to a handler. By pieces, one call may release several pictures, so the decoder is
 * asked until it has no more. By frames, pictures arrive in decoding order, and FeedFramesInOrder
 * holds back copies of their samples to sort them.
 */
#include "h264dec/feed.h"

#include <algorithm>
#include <map>

#include "h264/parameter_sets.h"

namespace zt
{

void FeedPiece(H264DecContext& decoder, ByteSpan piece, const PictureHandler& onPicture)
{
    // Set once, before the piece is emptied below: the repeated calls after a piece with data
    // carry no bytes and do not flush.
    const uint32_t flags = piece.empty() ? H264D_DEC_FLUSH : 0;
    DecOutputPicture picture{};
    while (H264D_Decode(&decoder, piece.data(), static_cast<uint32_t>(piece.size()), 0, 0, &picture, flags) ==
           H264D_RET_PICTURE)
    {
        onPicture(picture);
        piece = {};
    }
}

void FeedStream(H264DecContext& decoder, ByteSpan stream, size_t pieceBytes, const PictureHandler& onPicture)
{
    // The piece size must not be 0, or the offset would never advance. With 64, a stream of 150
    // bytes goes in as 64, 64 and 22.
    for (size_t offset = 0; offset < stream.size(); offset += pieceBytes)
        FeedPiece(decoder, stream.subspan(offset, std::min(pieceBytes, stream.size() - offset)), onPicture);
    FeedPiece(decoder, {}, onPicture);
}

void FeedFrames(H264DecContext& decoder, std::span<const CodedFrame> frames, const PictureHandler& onPicture)
{
    DecOutputPicture picture{};
    for (uint32_t index = 0; index < frames.size(); ++index)
    {
        const ByteSpan bytes = frames[index].bytes;
        if (H264D_DecodeFrame(&decoder, bytes.data(), static_cast<uint32_t>(bytes.size()), index, 0, &picture) ==
            H264D_RET_PICTURE)
            onPicture(picture);
    }
}

std::array<ByteSpan, 3> PlanesOf(const DecOutputPicture& picture)
{
    // Each chroma plane has half the width and half the height: 176x144 gives 25344 bytes of luma
    // and 6336 for each of the other two.
    const size_t lumaBytes = size_t{picture.u32Width} * picture.u32Height;
    return {ByteSpan(picture.pu8Y, lumaBytes), ByteSpan(picture.pu8U, lumaBytes / 4),
            ByteSpan(picture.pu8V, lumaBytes / 4)};
}

void FeedFramesInOrder(H264DecContext& decoder, std::span<const CodedFrame> frames, const SampleHandler& onPicture,
                       const PictureHandler& onDecoded)
{
    // Sorted by picture order count; pictures with equal counts keep their decoding order.
    std::multimap<int32_t, std::vector<uint8_t>> waiting;
    const auto keepAtMost = [&](size_t count) {
        for (; waiting.size() > count; waiting.erase(waiting.begin()))
            onPicture(waiting.begin()->second);
    };
    FeedFrames(decoder, frames, [&](const DecOutputPicture& picture) {
        if (onDecoded)
            onDecoded(picture);
        // No stream can put a picture further out of order than the largest decoded picture buffer allows.
        const bool restarts = frames[picture.u32UserLow].bRestartsOrder;
        // Done before the new picture is added. A restart empties the map first, since its low
        // count would otherwise sort it ahead of pictures that must be shown earlier.
        keepAtMost(restarts ? 0 : kMaxRefFrames);

        // A picture with operation 5 is reported before its count is reset to 0.
        const int32_t poc = restarts && picture.u32Idr == 0 ? 0 : picture.s32Poc;
        std::vector<uint8_t>& samples = waiting.emplace(poc, std::vector<uint8_t>())->second;
        for (const ByteSpan plane : PlanesOf(picture))
            samples.insert(samples.end(), plane.begin(), plane.end());
    });
    // The end of the stream releases what is still held back.
    keepAtMost(0);
}

} // namespace zt
