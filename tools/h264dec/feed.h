// Feeds a whole Annex B stream to the decoder through either entry point.
#pragma once

#include <array>
#include <functional>

#include "h264/decoder.h"
#include "h264dec/access_units.h"

namespace zt
{

using PictureHandler = std::function<void(const DecOutputPicture&)>;

/// Gives H264D_Decode the next piece of a stream. An empty piece ends the stream.
void FeedPiece(H264DecContext& decoder, ByteSpan piece, const PictureHandler& onPicture);

/// Gives H264D_Decode the stream in pieces of that size, and ends it.
void FeedStream(H264DecContext& decoder, ByteSpan stream, size_t pieceBytes, const PictureHandler& onPicture);

/// Gives H264D_DecodeFrame one frame at a time. The pictures come in decoding order, with the frame's index as their
/// first user value.
void FeedFrames(H264DecContext& decoder, std::span<const CodedFrame> frames, const PictureHandler& onPicture);

/// The three planes of a picture, uncropped; their lines have no gaps.
std::array<ByteSpan, 3> PlanesOf(const DecOutputPicture& picture);

using SampleHandler = std::function<void(ByteSpan)>;

/// Like FeedFrames, but hands on the planar samples of each picture in picture order count order. `onDecoded`, if
/// given, sees each picture first, as the decoder returns it.
void FeedFramesInOrder(H264DecContext& decoder, std::span<const CodedFrame> frames, const SampleHandler& onPicture,
                       const PictureHandler& onDecoded = {});

} // namespace zt
