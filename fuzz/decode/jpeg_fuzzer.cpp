// Decodes the input whole and then cut short, on one context. Its size chooses the inverse transform.

#include <cstdlib>
#include <span>
#include <vector>

#include "decode/jpeg/decoder.h"

namespace
{

using namespace zt;

/// Small, so that a run is short, and not whole MCUs.
constexpr JpegDecParams kLargestImage{.u32MaxWidth = 75, .u32MaxHeight = 53};

void DecodeFrame(JpegDecContext* context, std::span<const uint8_t> bytes)
{
    const std::vector<uint8_t> frame(bytes.begin(), bytes.end()); // The sanitizer guards the end of a copy.
    JpegDecOutput output;
    if (JPGD_Decode(context, frame.data(), static_cast<uint32_t>(frame.size()), 0, 0, &output) != 0)
        return;
    if (output.u32Format == JPEG_FMT_NONE || output.u32Width > output.u32StrideY ||
        output.u32Width > kLargestImage.u32MaxWidth || output.u32Height > kLargestImage.u32MaxHeight)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CCpuLevelCap cap(size % 2 != 0 ? CPU_LEVEL_CMOV : CPU_LEVEL_SSE2);
    const JpegDecoderPtr context(JPGD_Create(&kLargestImage));
    DecodeFrame(context.get(), {data, size});
    DecodeFrame(context.get(), {data, size - size / 3});
    return 0;
}
