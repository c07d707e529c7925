#include "input/rec_file_header.h"

#include <algorithm>
#include <string_view>

#include "base/bytes.h"

namespace zt
{
namespace
{

constexpr std::string_view kSignature = "TPLX53WG_2_R";

constexpr size_t kStartTimeAt = 40;
constexpr size_t kEndTimeAt = 46;
constexpr size_t kAudioAt = 56;
constexpr size_t kSignatureAt = 80;
constexpr size_t kChannelsAt = 96;

constexpr size_t kChannelBytes = 40;
constexpr size_t kFrameRateInChannel = 5;
constexpr size_t kSizeCodeInChannel = 6;
constexpr uint32_t kFrameRateMask = 0x1F;

uint32_t ReadTimeOfDay(CByteReader fields)
{
    const uint32_t hour = fields.U8();
    const uint32_t minute = fields.U8();
    return (hour * 60 + minute) * 60 + fields.U8();
}

ContainerAudioInfo ReadAudio(CByteReader fields)
{
    ContainerAudioInfo audio;
    audio.u32Channels = fields.U8();
    audio.u32BitsPerSample = fields.U8();
    fields.U16(); // unused
    audio.u32BitRate = fields.U32();
    audio.u32SampleRate = fields.U32();
    if (audio.u32BitRate == 0)
        audio.u32BitRate = audio.u32Channels * audio.u32BitsPerSample * audio.u32SampleRate;
    return audio;
}

ContainerVideoInfo ReadChannel(std::span<const uint8_t> record)
{
    struct Size
    {
        uint32_t width;
        uint32_t height;
    };
    constexpr Size kSizes[] = {{720, 576}, {720, 288}, {352, 288}, {176, 144}};

    const size_t code = record[kSizeCodeInChannel];
    const Size size = code < std::size(kSizes) ? kSizes[code] : Size{};
    return {AVI_VIDEO_H264, size.height, size.width, 0, record[kFrameRateInChannel] & kFrameRateMask};
}

} // namespace

std::optional<RecFileHeader> RecFileHeader::Read(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kBytes || !std::ranges::equal(bytes.subspan(kSignatureAt, kSignature.size()), kSignature))
        return std::nullopt;
    const auto at = [bytes](size_t offset) { return CByteReader(bytes.subspan(offset)); };

    RecFileHeader header;
    header.u32Duration = ReadTimeOfDay(at(kEndTimeAt)) - ReadTimeOfDay(at(kStartTimeAt));
    header.stAudio = ReadAudio(at(kAudioAt));
    for (size_t channel = 0; channel < kChannels; ++channel)
        header.astVideo[channel] = ReadChannel(bytes.subspan(kChannelsAt + channel * kChannelBytes, kChannelBytes));
    return header;
}

} // namespace zt
