// Gives any bytes to the decoder, through either entry point, and requires the same results of both kernel sets.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/cpu_level.h"
#include "h264dec/feed.h"

namespace zt
{
namespace
{

/// The length of the input chooses the settings, so that a plain stream is a seed and every mutation tries others.
struct Settings
{
    explicit Settings(size_t choice)
        : wholeBuffers((choice & 1) != 0), refFrames((choice & 2) != 0 ? 6 : 2),
          flags(((choice & 4) != 0 ? H264D_CFG_POC_ORDER : 0) |
                ((choice & 8) != 0 ? H264D_CFG_WATERMARK | H264D_CFG_FIELD_OUTPUT : 0) |
                (choice % 5 == 0 ? H264D_CFG_THREADS : 0)),
          pieceBytes(1 + choice % 509)
    {
    }

    bool wholeBuffers;
    uint32_t refFrames;
    uint32_t flags;
    size_t pieceBytes;
};

size_t Hash(const void* bytes, size_t size)
{
    return std::hash<std::string_view>()({static_cast<const char*>(bytes), size});
}

/// Returns hashes of all that the decoder reported.
std::vector<size_t> Decode(ByteSpan input, const Settings& settings, CpuLevel level)
{
    const CCpuLevelCap cap(level);
    const WmKeyDesc key = {0, kWatermarkKeyBytes, reinterpret_cast<const uint8_t*>("fuzz key")};
    const DecConfig config = {7, 6, settings.refFrames, settings.flags, &key};
    const H264DecoderPtr decoder(H264D_Create(&config));

    std::vector<size_t> hashes;
    const PictureHandler keep = [&](DecOutputPicture picture) {
        H264D_EnhancePicture(decoder.get(), &picture, 0);
        for (const ByteSpan plane : PlanesOf(picture))
            hashes.push_back(Hash(plane.data(), plane.size()));
        hashes.push_back(Hash(picture.pu32Stats, sizeof(DecPictureStats)));
        for (const DecPictureData* data = picture.pstData; data != nullptr; data = data->pstNext)
            hashes.push_back(Hash(data->pu8Data, data->u32Len));
    };

    if (settings.wholeBuffers)
    {
        // First as the live input would cut it, then with everything in one buffer.
        std::vector<CodedFrame> buffers = SplitFrames(input);
        buffers.push_back({input});
        FeedFrames(*decoder, buffers, keep);
    }
    else
    {
        FeedStream(*decoder, input, settings.pieceBytes, keep);
    }
    return hashes;
}

} // namespace
} // namespace zt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zt;

    const ByteSpan input(data, size);
    const Settings settings(size);
    if (Decode(input, settings, CPU_LEVEL_SSE2) != Decode(input, settings, CPU_LEVEL_SSE))
        std::abort();
    return 0;
}
