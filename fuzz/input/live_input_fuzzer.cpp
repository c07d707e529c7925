// Pushes any bytes as Motion-JPEG or as H.264, and requires of H.264 the same frames whole and in small pieces.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/jpeg_tables.h"
#include "input/live_stream_input.h"

namespace zt
{
namespace
{

// The larger piece size in the H.264 comparison is half of this, 131072 bytes, so a piece fits an
// emptied ring with room to spare.
constexpr uint32_t kRingBytes = 256 * 1024;

/// Keeps every frame, followed by its key flag.
class CTranscript final : public IRecordHook
{
public:
    uint32_t GetState(uint32_t* state) override
    {
        *state = RECORD_RUNNING;
        return 0;
    }

    uint32_t WriteVideo(const uint8_t* data, uint32_t length, uint32_t, uint32_t, uint32_t keyFlag) override
    {
        // The flag becomes the last byte of the entry, so comparing two transcripts compares the
        // flags too.
        frames.emplace_back(data, data + length).push_back(static_cast<uint8_t>(keyFlag));
        return 0;
    }

    uint32_t WriteAudio(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }

    std::vector<std::vector<uint8_t>> frames;
};

auto Cut(std::span<const uint8_t> stream, uint32_t type, size_t pieceBytes)
{
    const VideoInfo video = {type, 288, 352, 1, 25};
    CPacketRing ring;
    CTranscript transcript;
    CLiveStreamInput input;
    ring.Allocate(kRingBytes);
    input.SetVideoRing(&ring);
    input.SetRecordHook(&transcript);
    input.SetStreamFormat(&video, nullptr);

    while (!stream.empty())
    {
        const size_t count = std::min(pieceBytes, stream.size());
        input.PushVideo(stream.data(), static_cast<int32_t>(count), 0, 0);
        stream = stream.subspan(count);
        // Nothing here reads the ring; left to fill, it would make the outcome depend on the piece
        // size.
        ring.Reset();
    }
    return std::move(transcript.frames);
}

} // namespace
} // namespace zt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span stream(data, size);
    // Gives 1 to 61 bytes: an input of 100 bytes is cut into pieces of 40, then 40, then 20.
    const size_t pieceBytes = 1 + size % 61;
    // The size is tested first because an empty input has no data[0]; it goes to the H.264 branch,
    // where both transcripts stay empty.
    if (size > 0 && data[0] == zt::JPEG_MARKER_PREFIX)
        zt::Cut(stream, VIDEO_TYPE_MJPEG, pieceBytes);
    else if (zt::Cut(stream, VIDEO_TYPE_H264, pieceBytes) != zt::Cut(stream, VIDEO_TYPE_H264, zt::kRingBytes / 2))
        std::abort();
    return 0;
}
